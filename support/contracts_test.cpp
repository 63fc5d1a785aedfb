/*
 * Checks that each contract helper throws a contract_violation carrying its kind, nature sentence,
 * tag and stating routine, and that contracts which hold let the routine finish unchanged.
 */
#include "support/contracts.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct sample {
    int value = 0;
    void set_positive(int v) {
        // Checked before the assignment, so a rejected value leaves value as it was.
        support::require(v > 0, "value_positive");
        value = v;
        support::ensure(value == v, "value_assigned");
    }
};

struct kind_case {
    std::function<void()> call;
    support::violation_kind kind;
    const char* nature;
    const char* tag;
};

TEST(Contracts, EachKindReportsNatureTagAndRoutine) {
    const kind_case cases[] = {
        {[] { support::require(false, "index_valid"); }, support::violation_kind::precondition,
         "Precondition violated.", "index_valid"},
        {[] { support::ensure(false, "count_increased"); }, support::violation_kind::postcondition,
         "Postcondition violated.", "count_increased"},
        {[] { support::invariant(false, "name_exists"); }, support::violation_kind::invariant,
         "Class invariant violated.", "name_exists"},
        {[] { support::check(false); }, support::violation_kind::check, "Assertion violated.", ""},
        {[] { support::attached<int>(nullptr, "city"); }, support::violation_kind::void_target,
         "Feature call on void target.", "city"},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            // ADD_FAILURE rather than FAIL, so a case that throws nothing does not stop the
            // remaining cases from being tried.
            ADD_FAILURE() << "no violation for " << c.nature;
        } catch (const support::contract_violation& v) {
            EXPECT_EQ(v.kind(), c.kind);
            EXPECT_STREQ(v.nature(), c.nature);
            EXPECT_EQ(v.tag(), c.tag);
            // The message from what() must contain the nature sentence.
            EXPECT_NE(std::string(v.what()).find(c.nature), std::string::npos);
        }
    }
}

TEST(Contracts, HoldingContractsLetTheRoutineRun) {
    sample s;
    s.set_positive(4);
    EXPECT_EQ(s.value, 4);
    int x = 3;
    // attached returns a reference to the very object pointed at.
    EXPECT_EQ(&support::attached(&x), &x);
}

TEST(Contracts, ViolationNamesTheRoutineThatStatedIt) {
    sample s;
    try {
        s.set_positive(0);
        FAIL() << "precondition not checked";
    } catch (const support::contract_violation& v) {
        // The expected spelling, with "{anonymous}", follows the compiler's function_name() output
        // for members of an unnamed namespace.
        EXPECT_EQ(v.routine(), "{anonymous}::sample::set_positive");
        EXPECT_EQ(std::string(v.what()),
                  "Precondition violated. value_positive (in {anonymous}::sample::set_positive)");
        EXPECT_EQ(s.value, 0);
    }
}

TEST(Contracts, RoutineNameStripsReturnTypeAndParameters) {
    // Only substrings are checked, since the routine here is the body Google Test generates around
    // the test name.
    auto here = support::code_location::current();
    std::string name = support::routine_name(here);
    EXPECT_EQ(name.find('('), std::string::npos);
    EXPECT_NE(name.find("RoutineNameStripsReturnTypeAndParameters"), std::string::npos);
}

}  // namespace
