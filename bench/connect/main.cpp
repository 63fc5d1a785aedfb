// Rowfall's figures: a full redraw, the CPU of an idle game, on an X
// display the X11 driver's figures, and a move's round trip. With
// BENCH_SHORT=1, a short run: fewer and shorter rounds, goals not judged;
// a game that ends by itself or not with status 0 still fails.
#include "bench/timing.hpp"
#include "connect/board.hpp"
#include "connect/net.hpp"
#include "connect/sdl_media.hpp"
#include "process_cpu.hpp"
#include "x11_figures.hpp"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start) {
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

void redraw() {
    rowfall::SDL_KIT kit;
    rowfall::BOARD board(kit, 7, 6, 4);
    for (const char c : std::string("33241566")) board.put_move(rowfall::MOVE(c - '0'));
    const int rounds = bench::full_or_short(2000, 200);
    const auto start = clock_type::now();
    for (int i = 0; i < rounds; ++i) board.draw();
    std::printf("full redraw (dummy driver):      %8.1f us\n", seconds_since(start) / rounds * 1e6);
}

// Share of a core an idle game may use, in per cent.
constexpr double idle_goal_percent = 1.0;
// A move's round trip next to bare TCP of the same bytes.
constexpr double round_trip_goal_ratio = 2.0;

// Whether the goal was met; `sound` turns false when the game ended by
// itself.
bool idle_cpu(bool& sound) {
    const std::string program = std::string(ROWFALL_BINARY_DIR) + "/connect/Rowfall";
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(ROWFALL_SOURCE_DIR "/connect") != 0) ::_exit(97);
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::execl(program.c_str(), "Rowfall", static_cast<char*>(nullptr));
        ::_exit(98);
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));  // start-up
    const int seconds = bench::full_or_short(5, 1);
    const double before = rowfall::bench::cpu_seconds(pid);
    const auto start = clock_type::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double used = rowfall::bench::cpu_seconds(pid) - before;
    const double wall = seconds_since(start);
    int early = 0;
    const bool ran = ::waitpid(pid, &early, WNOHANG) == 0;  // still running when measured
    ::kill(pid, SIGTERM);
    if (ran) ::waitpid(pid, nullptr, 0);
    const double percent = 100.0 * used / wall;
    const bool met = percent < idle_goal_percent;
    sound = sound && ran;
    std::printf("idle game, %d s (dummy driver):   %8.2f %% of a core (goal < %.0f %%)%s: %s\n", seconds, percent,
                idle_goal_percent, ran ? "" : ", the game had ended", bench::verdict(met).c_str());
    return met;
}

using bench::median;

// A key's move drawn within a frame; the window's close ends the program.
constexpr double key_goal_ms = 20.0;
constexpr double close_goal_ms = 100.0;

// The game on the X display named by DISPLAY (under Xvfb: `xvfb-run -a`):
// the X11 driver's wait is the one the program uses there. Several runs of
// the program; medians count. `sound` turns false when a run did not end
// with status 0.
bool x11_path(bool& sound) {
    const std::unique_ptr<rowfall::bench::X11_SESSION> session = rowfall::bench::X11_SESSION::open();
    if (session == nullptr) {
        std::printf("X11 path: skipped, no X display (set DISPLAY, or run under xvfb-run -a)\n");
        return true;
    }
    const bool press_input = rowfall::bench::xdotool_available();
    if (!press_input) std::printf("X11 path: xdotool not found, keys and clicks are not measured\n");
    const std::string program = std::string(ROWFALL_BINARY_DIR) + "/connect/Rowfall";
    const int runs = bench::full_or_short(5, 1);
    const int idle_seconds = bench::full_or_short(3, 1);
    std::vector<double> idle, keys, clicks, closes;
    bool ended_with_zero = true;
    for (int i = 0; i < runs; ++i) {
        const rowfall::bench::X11_RUN run =
            session->measure(program, ROWFALL_SOURCE_DIR "/connect", idle_seconds, press_input);
        idle.push_back(run.idle_percent);
        keys.insert(keys.end(), run.key_ms.begin(), run.key_ms.end());
        clicks.insert(clicks.end(), run.click_ms.begin(), run.click_ms.end());
        closes.push_back(run.close_ms);
        ended_with_zero = ended_with_zero && run.ended_with_zero;
    }
    sound = sound && ended_with_zero;
    const double idle_median = median(idle);
    const bool idle_met = idle_median < idle_goal_percent;
    std::printf("idle game, %d s (x11), %d runs:    %8.2f %% of a core median, %.2f %% max (goal < %.0f %%): %s\n",
                idle_seconds, runs, idle_median, *std::max_element(idle.begin(), idle.end()), idle_goal_percent,
                bench::verdict(idle_met).c_str());
    bool met = idle_met;
    if (press_input) {
        const double key = median(keys), click = median(clicks);
        const bool key_met = key < key_goal_ms;
        std::printf("key press -> move drawn (x11):   %8.2f ms median of %zu, %.2f ms max\n", key, keys.size(),
                    *std::max_element(keys.begin(), keys.end()));
        std::printf("click -> move drawn (x11):       %8.2f ms median of %zu, %.2f ms max\n", click, clicks.size(),
                    *std::max_element(clicks.begin(), clicks.end()));
        std::printf("key / click:                     %8.2f (goal: key < %.0f ms): %s\n", key / click, key_goal_ms,
                    bench::verdict(key_met).c_str());
        met = met && key_met;
    }
    const double close = median(closes);
    const bool close_met = close < close_goal_ms;
    std::printf("close -> program ended (x11):    %8.2f ms median of %d, %.2f ms max (goal < %.0f ms)%s: %s\n",
                close, runs, *std::max_element(closes.begin(), closes.end()), close_goal_ms,
                ended_with_zero ? "" : ", not always with status 0", bench::verdict(close_met).c_str());
    return met && close_met;
}

// Connected loopback pair.
std::pair<rowfall::SOCKET_CONNECTION, rowfall::SOCKET_CONNECTION> loopback_pair() {
    std::promise<std::uint16_t> listening;
    rowfall::SOCKET_CONNECTION accepted;
    std::thread server([&] {
        accepted = rowfall::accept_one("127.0.0.1", 0, [&](std::uint16_t p) { listening.set_value(p); });
    });
    rowfall::SOCKET_CONNECTION client = rowfall::connect_to("127.0.0.1", listening.get_future().get());
    server.join();
    return {std::move(client), std::move(accepted)};
}

void read_exact(rowfall::SOCKET_CONNECTION& from, std::string& buffer) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        const std::size_t got = from.read_some(buffer.data() + done, buffer.size() - done);
        if (got == 0) throw std::runtime_error("peer left");
        done += got;
    }
}

bool round_trips() {
    // Alternating trials on the same two connections; the best trial of
    // each counts, so a busy machine hurts both sides alike.
    const int trials = bench::full_or_short(7, 2);
    const int rounds = bench::full_or_short(3000, 300);
    const std::string bytes = rowfall::move_stream::transmission(rowfall::MOVE(3));
    auto [stream_a, stream_b] = loopback_pair();
    auto [bare_a, bare_b] = loopback_pair();
    const int moves = trials * rounds;
    std::thread stream_echo([&b = stream_b, moves] {
        for (int i = 0; i < moves; ++i)
            b.send_all(rowfall::move_stream::transmission(rowfall::move_stream::read_move(b)));
    });
    std::thread bare_echo([&b = bare_b, &bytes, moves] {
        std::string buffer(bytes.size(), '\0');
        for (int i = 0; i < moves; ++i) {
            read_exact(b, buffer);
            b.send_all(buffer);
        }
    });
    double with_stream = 1e9, bare = 1e9;
    std::string buffer(bytes.size(), '\0');
    for (int trial = 0; trial < trials; ++trial) {
        auto start = clock_type::now();
        for (int i = 0; i < rounds; ++i) {
            stream_a.send_all(rowfall::move_stream::transmission(rowfall::MOVE(i % 7)));
            rowfall::move_stream::read_move(stream_a);
        }
        with_stream = std::min(with_stream, seconds_since(start) / rounds);
        start = clock_type::now();
        for (int i = 0; i < rounds; ++i) {
            bare_a.send_all(bytes);
            read_exact(bare_a, buffer);
        }
        bare = std::min(bare, seconds_since(start) / rounds);
    }
    stream_echo.join();
    bare_echo.join();
    std::printf("move round trip (loopback):      %8.1f us\n", with_stream * 1e6);
    std::printf("bare TCP round trip, %zu bytes:  %8.1f us\n", bytes.size(), bare * 1e6);
    const bool met = with_stream / bare <= round_trip_goal_ratio;
    std::printf("ratio:                           %8.2f (goal <= %.0f): %s\n", with_stream / bare,
                round_trip_goal_ratio, bench::verdict(met).c_str());
    return met;
}

}  // namespace

int main() {
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (::chdir(ROWFALL_SOURCE_DIR "/connect") != 0) {
        std::perror("chdir");
        return 1;
    }
    try {
        redraw();
        bool sound = true;
        const bool idle_met = idle_cpu(sound);
        const bool x11_met = x11_path(sound);
        const bool round_trip_met = round_trips();
        if (!sound) return 1;
        return bench::goals_status(idle_met && x11_met && round_trip_met);
    } catch (const std::exception& failure) {
        std::printf("bench failed: %s\n", failure.what());
        return 1;
    }
}
