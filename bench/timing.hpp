// What the benchmarks share to time their runs: the median of figures,
// the calling thread's CPU clock, one run timed on both clocks, and the
// short run.
#pragma once

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

// A short run (BENCH_SHORT set and not "0"): sizes and rounds shrink to a
// few seconds, the figures and goals are printed as usual, and a missed
// goal is not judged. A failure of the run itself still ends with status 1.
inline bool short_run() {
    const char* value = std::getenv("BENCH_SHORT");
    return value != nullptr && *value != '\0' && std::string_view(value) != "0";
}

// The full run's figure, or the short run's.
template <typename T>
T full_or_short(T full, T in_short_run) {
    return short_run() ? in_short_run : full;
}

// Said after a missed goal: nothing in a full run.
inline const char* not_judged() { return short_run() ? " (not judged in a short run)" : ""; }

// A goal's verdict: `good`, or `bad` with what a short run adds to it.
inline std::string verdict(bool met, std::string_view good = "met", std::string_view bad = "MISSED") {
    return met ? std::string(good) : std::string(bad) + not_judged();
}

// The status a benchmark ends with once its goals are judged: 1 when one
// was missed, except in a short run.
inline int goals_status(bool met) {
    if (met) return 0;
    if (!short_run()) return 1;
    std::printf("a goal was missed, not judged in a short run\n");
    return 0;
}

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
