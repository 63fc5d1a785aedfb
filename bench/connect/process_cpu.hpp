// CPU time used by another process, read from /proc.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/types.h>

namespace rowfall::bench {

// Seconds on a CPU of all threads of `pid` so far (the scheduler's count in
// nanoseconds, finer than the clock ticks of /proc/PID/stat).
inline double cpu_seconds(pid_t pid) {
    double total = 0.0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        long long nanoseconds = 0;
        if (schedstat >> nanoseconds) total += static_cast<double>(nanoseconds) / 1e9;
    }
    return total;
}

}  // namespace rowfall::bench
