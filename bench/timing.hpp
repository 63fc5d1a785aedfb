// What the benchmarks share to time their runs: the median of figures,
// the calling thread's CPU clock, and one run timed on both clocks.
#pragma once

#include <time.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

// The middle value; the mean of the two middle ones for an even count.
inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// Milliseconds of processor time the calling thread has used: the time it
// ran, not the time it waited for a processor.
inline double thread_cpu_ms() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// One timed run: milliseconds of the thread's CPU and on the clock.
struct run_time {
    double cpu = 0.0;
    double clock = 0.0;
};

template <typename Work>
run_time time_run(Work&& work) {
    const double cpu_start = thread_cpu_ms();
    const auto start = std::chrono::steady_clock::now();
    work();
    const double on_clock = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return {thread_cpu_ms() - cpu_start, on_clock};
}

}  // namespace bench
