// Prints how long the steps of Demo games, the start of a game and single
// possible-move computations take on sample towns of growing size. Goals,
// against the smallest town of the same run: a game step in the largest
// town within 2 times as long, and a possible-move computation within 3
// times. A step's time leaves the start of its game out: a game in the
// smallest town has only about 7 steps to spread it over. The sizes take
// turns in several trials (after one untimed warm-up trial); each ratio is
// taken within a trial and the median over the trials counts, so a change
// in the machine's speed during the run does not fall on one size alone.
// With BENCH_SHORT=1, a short run: two trials of fewer games, goals not
// judged.
#include "bench/timing.hpp"
#include "game/game.hpp"
#include "game/game_runner.hpp"
#include "game/player.hpp"
#include "game/sample_city.hpp"
#include "model/city.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using namespace nestseek;
using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start) {
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

struct TIMES {
    double step_us = 0.0;
    double start_us = 0.0;
    double calc_us = 0.0;
};

struct TOWN {
    int side;
    int games;  // per trial; more in small towns, so that each runs long enough to time
    std::shared_ptr<CITY> city;
    double steps_per_game = 0.0;
    std::vector<TIMES> trials;
};

using bench::median;

// The median over the trials of `of` (a time, or a ratio of two towns).
double median_over(std::size_t trials, const std::function<double(std::size_t)>& of) {
    std::vector<double> values;
    for (std::size_t t = 0; t < trials; ++t) values.push_back(of(t));
    return median(values);
}

void start_demo(GAME& game, CITY& city, std::uint32_t seed) {
    game.set_city(&city);
    game.set_game_mode(GAME::demo_game);
    game.set_number_of_seekers(8);
    game.set_random_seed(seed);
    if (game.start_game()) throw std::runtime_error("a Demo game did not start");
}

// One trial of a town: its games (start and steps timed apart) and the
// possible moves of the first player of one game.
TIMES trial(TOWN& town) {
    TIMES times;
    long steps = 0;
    double starting = 0.0, stepping = 0.0;
    for (int g = 0; g < town.games; ++g) {
        GAME game;
        const auto start = clock_type::now();
        start_demo(game, *town.city, static_cast<std::uint32_t>(g));
        const auto started = clock_type::now();
        steps += play_to_end(game);
        stepping += seconds_since(started);
        starting += std::chrono::duration<double>(started - start).count();
    }
    town.steps_per_game = static_cast<double>(steps) / town.games;
    times.step_us = stepping / static_cast<double>(steps) * 1e6;
    times.start_us = starting / town.games * 1e6;

    GAME game;
    start_demo(game, *town.city, 1);
    const int rounds = bench::full_or_short(40000, 4000);
    const auto calc_start = clock_type::now();
    for (int i = 0; i < rounds; ++i) game.calculate_possible_moves(*game.current_player());
    times.calc_us = seconds_since(calc_start) / rounds * 1e6;
    return times;
}

}  // namespace

int main() {
    constexpr double step_goal = 2.0;
    constexpr double calc_goal = 3.0;
    const int trials = bench::full_or_short(7, 2);
    const int shrink = bench::full_or_short(1, 10);
    std::array<TOWN, 4> towns = {TOWN{5, 1200, nullptr, 0.0, {}}, TOWN{10, 400, nullptr, 0.0, {}},
                                 TOWN{20, 120, nullptr, 0.0, {}}, TOWN{40, 60, nullptr, 0.0, {}}};
    for (TOWN& town : towns) town.games /= shrink;
    try {
        for (TOWN& town : towns) town.city = make_sample_city(town.side);
        for (TOWN& town : towns) trial(town);  // warm-up
        for (int t = 0; t < trials; ++t) {
            for (TOWN& town : towns) town.trials.push_back(trial(town));
        }
    } catch (const std::exception& failure) {
        std::printf("bench failed: %s\n", failure.what());
        return 1;
    }
    std::printf("medians of %d trials\n", trials);
    std::printf("%8s %8s %12s %12s %12s %16s\n", "side", "places", "steps/game", "step (us)", "start (us)",
                "moves calc (us)");
    for (const TOWN& town : towns) {
        const auto& t = town.trials;
        std::printf("%8d %8zu %12.1f %12.3f %12.2f %16.2f\n", town.side, town.city->places().count(),
                    town.steps_per_game, median_over(trials, [&](std::size_t i) { return t[i].step_us; }),
                    median_over(trials, [&](std::size_t i) { return t[i].start_us; }),
                    median_over(trials, [&](std::size_t i) { return t[i].calc_us; }));
    }
    const auto& first = towns.front().trials;
    const auto& last = towns.back().trials;
    auto report = [&](const char* what, double TIMES::*time, double goal) {
        const double ratio = median_over(trials, [&](std::size_t i) { return last[i].*time / first[i].*time; });
        const bool met = ratio <= goal;
        std::printf("%-11s largest / smallest town: %.3f us / %.3f us, ratio %.2f (medians over the trials; goal <= %.0f): "
                    "%s\n",
                    what, median_over(trials, [&](std::size_t i) { return last[i].*time; }),
                    median_over(trials, [&](std::size_t i) { return first[i].*time; }), ratio, goal,
                    bench::verdict(met).c_str());
        return met;
    };
    const bool step_met = report("game step:", &TIMES::step_us, step_goal);
    const bool calc_met = report("moves calc:", &TIMES::calc_us, calc_goal);
    return bench::goals_status(step_met && calc_met);
}
