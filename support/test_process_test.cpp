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

TEST(ChildProcess, AChildDiesWithTheProcessThatStartedIt) {
    // A middle process starts a child that would sleep for ever, reports its
    // pid and ends.
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    const pid_t middle = ::fork();
    if (middle == 0) {
        const pid_t child = fork_tied_child();
        if (child == 0) {
            for (;;) ::pause();
        }
        ::_exit(::write(pipe_ends[1], &child, sizeof child) == sizeof child ? 0 : 1);
    }
    ::close(pipe_ends[1]);
    pid_t child = 0;
    ASSERT_EQ(::read(pipe_ends[0], &child, sizeof child), static_cast<ssize_t>(sizeof child));
    ::close(pipe_ends[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(middle, &status, 0), middle);
    ASSERT_GT(child, 0);
    for (int i = 0; i < 500 && !process_gone(child); ++i) std::this_thread::sleep_for(10ms);
    const bool gone = process_gone(child);
    if (!gone) ::kill(child, SIGKILL);
    EXPECT_TRUE(gone) << "the child outlived the process that started it";
}

}  // namespace
