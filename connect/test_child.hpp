// Test support: a forked child that dies with the test process, however
// the test process ends (also by SIGKILL).
#pragma once

#include <csignal>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

namespace rowfall::testing {

// fork(), and in the child: SIGKILL once the parent dies, or _exit(99) at
// once when the parent died before that was asked for. The child goes on
// only with async-signal-safe calls up to exec or _exit, unless the parent
// runs no other thread.
inline pid_t fork_tied_child() {
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(99);
    }
    return pid;
}

}  // namespace rowfall::testing
