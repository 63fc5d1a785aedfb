/*
 * Tests failure reporting: an escaping failure gives status 1 and is appended to the log, a normal
 * end leaves no log, nested failures print outermost first, and an uncatchable failure still ends
 * with the trace.
 */
#include "support/failure_trace.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <unistd.h>

#include "support/contracts.hpp"

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the test inside an empty temporary working directory.
class InTempDir : public ::testing::Test {
protected:
    // The log name is relative, so tests move into their own directory; TearDown returns to the
    // old one before deleting it.
    void SetUp() override {
        old_ = fs::current_path();
        // Named by process id so that concurrent test processes do not share it; emptied first in
        // case an earlier run left it behind.
        dir_ = fs::temp_directory_path() / ("trace_test_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::current_path(dir_);
    }
    void TearDown() override {
        fs::current_path(old_);
        fs::remove_all(dir_);
    }
    fs::path old_, dir_;
};

void failing_routine() { support::require(false, "place_exists"); }

TEST_F(InTempDir, UnhandledFailureGivesStatusOneAndAppendsTrace) {
    std::ostringstream ignored;
    // stderr goes to a buffer so the traces stay out of the output yet can be checked; it is
    // restored before the assertions.
    auto* old_buf = std::cerr.rdbuf(ignored.rdbuf());
    int first = support::run_program("Tester", [] { failing_routine(); return 0; });
    // The unreachable return gives the lambda an int result, as std::function<int()> needs.
    int second = support::run_program("Tester", [] { throw std::runtime_error("socket gone"); return 0; });
    std::cerr.rdbuf(old_buf);

    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    std::string log = read_file(support::trace_log_name);
    // Appended, not replaced: both failures are in the log, in order.
    auto a = log.find("Precondition violated.");
    auto b = log.find("socket gone");
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(b, std::string::npos);
    EXPECT_LT(a, b);
    EXPECT_NE(log.find("place_exists"), std::string::npos);
    // The routine name taken from the require call's code location must reach the log.
    EXPECT_NE(log.find("failing_routine"), std::string::npos);
    EXPECT_NE(ignored.str().find("place_exists"), std::string::npos);
}

TEST_F(InTempDir, NormalEndWritesNothing) {
    EXPECT_EQ(support::run_program("Tester", [] { return 0; }), 0);
    // The log file is opened only when a failure is reported.
    EXPECT_FALSE(fs::exists(support::trace_log_name));
}

TEST(FailureTrace, NestedFailuresAreListedOutermostFirst) {
    std::exception_ptr failure;
    try {
        try {
            support::check(false, "inner_tag");
        } catch (...) {
            std::throw_with_nested(std::runtime_error("outer routine failed"));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    std::string text = support::failure_trace_text("Tester", failure);
    auto outer = text.find("outer routine failed");
    auto inner = text.find("Assertion violated.");
    ASSERT_NE(outer, std::string::npos);
    ASSERT_NE(inner, std::string::npos);
    EXPECT_LT(outer, inner);
    EXPECT_NE(text.find("inner_tag"), std::string::npos);
}

TEST_F(InTempDir, FailureWhereNobodyCatchesStillEndsWithTrace) {
    EXPECT_EXIT(
        {
            support::run_program("Tester", [] {
                // noexcept keeps the violation from reaching run_program's catch, so
                // std::terminate runs the installed handler; EXPECT_EXIT runs this in a child
                // process and looks for the tag in its stderr.
                auto boom = []() noexcept { support::invariant(false, "count_non_negative"); };
                boom();
                return 0;
            });
        },
        ::testing::ExitedWithCode(1), "count_non_negative");
}

}  // namespace
