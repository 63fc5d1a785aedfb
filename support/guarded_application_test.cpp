#include "support/guarded_application.hpp"

#include <QTimer>
#include <cstdlib>
#include <gtest/gtest.h>

#include "support/contracts.hpp"

namespace {

// Runs in the death test's child: a guarded application whose slot fails.
void run_failing_slot() {
    int argc = 1;
    char name[] = "guarded";
    char* argv[] = {name, nullptr};
    support::guarded_application app(argc, argv, "Guarded");
    QTimer::singleShot(0, [] { support::require(false, "slot_tag"); });
    app.exec();
    std::exit(0);
}

TEST(GuardedApplication, FailureInSlotEndsWithStatusOneAndTrace) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(run_failing_slot(), ::testing::ExitedWithCode(1), "slot_tag");
}

}  // namespace
