// The test helper that starts programs: without a running child it neither
// signals nor waits for anything.
#include "support/test_process.hpp"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using namespace support::testing;

TEST(ChildProcess, WithoutARunningChildNothingIsSignalledOrWaitedFor) {
    scratch_dir dir;
    // A sibling that reports a SIGWINCH (ignored by default, so a broken
    // guard harms no other process) and must not be reaped by anyone else;
    // it ends by itself after a few seconds, so a broken wait cannot hang.
    child witness;
    start(witness,
          {"/bin/sh", "-c",
           "trap 'echo signalled > winch' WINCH; echo ready; i=0; "
           "while [ $i -lt 150 ]; do sleep 0.02; i=$((i+1)); done"},
          dir.path(), "witness");
    ASSERT_TRUE(wait_for(witness.out, "ready"));

    child missing;
    EXPECT_NONFATAL_FAILURE(start(missing, {(dir.path() / "no_such_program").string()}, dir.path(), "missing"),
                            "cannot start");
    EXPECT_FALSE(missing.running());
    EXPECT_EQ(missing.stop(SIGWINCH), -1);
    EXPECT_EQ(missing.stop(SIGWINCH), -1);
    EXPECT_EQ(missing.wait(), -1);

    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "winch")) << "the witness was signalled";
    EXPECT_EQ(::waitpid(witness.pid, nullptr, WNOHANG), 0) << "the witness was waited for";

    // Stopped once, a child is not stopped again.
    EXPECT_EQ(witness.stop(SIGTERM), 128 + SIGTERM);
    EXPECT_FALSE(witness.running());
    EXPECT_EQ(witness.stop(SIGWINCH), -1);
}

}  // namespace
