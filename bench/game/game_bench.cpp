// Prints how long whole Demo games and single possible-move computations
// take on sample towns of growing size. Goals, against the smallest town of
// the same run: a game step in the largest town within 2 times as long,
// and a possible-move computation within 3 times.
#include "game/game.hpp"
#include "game/game_runner.hpp"
#include "game/player.hpp"
#include "game/sample_city.hpp"
#include "model/city.hpp"

#include <chrono>
#include <cstdio>
#include <utility>

namespace {

using namespace nestseek;
using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start) {
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

}  // namespace

int main() {
    constexpr double step_goal = 2.0;
    constexpr double calc_goal = 3.0;
    double first_step_us = 0.0, first_calc_us = 0.0, last_step_us = 0.0, last_calc_us = 0.0;
    std::printf("%8s %8s %14s %14s %16s\n", "side", "places", "games/s", "steps/game", "moves calc (us)");
    // More games in small towns, so that every size runs long enough to time.
    for (const auto& [side, games] : {std::pair{5, 6000}, std::pair{10, 2000}, std::pair{20, 600}, std::pair{40, 300}}) {
        const std::shared_ptr<CITY> city = make_sample_city(side);
        long steps = 0;
        const auto start = clock_type::now();
        for (int g = 0; g < games; ++g) {
            GAME game;
            game.set_city(city.get());
            game.set_game_mode(GAME::demo_game);
            game.set_number_of_seekers(8);
            game.set_random_seed(static_cast<std::uint32_t>(g));
            if (game.start_game()) return 1;
            steps += play_to_end(game);
        }
        const double elapsed = seconds_since(start);

        GAME game;
        game.set_city(city.get());
        game.set_game_mode(GAME::demo_game);
        game.set_number_of_seekers(8);
        game.set_random_seed(1);
        if (game.start_game()) return 1;
        const int rounds = 200000;
        const auto calc_start = clock_type::now();
        for (int i = 0; i < rounds; ++i) game.calculate_possible_moves(*game.current_player());
        const double per_calc = seconds_since(calc_start) / rounds * 1e6;

        std::printf("%8d %8zu %14.0f %14.1f %16.2f\n", side, city->places().count(), games / elapsed,
                    static_cast<double>(steps) / games, per_calc);
        const double per_step = elapsed / static_cast<double>(steps) * 1e6;
        if (first_step_us == 0.0) {
            first_step_us = per_step;
            first_calc_us = per_calc;
        }
        last_step_us = per_step;
        last_calc_us = per_calc;
    }
    const double step_ratio = last_step_us / first_step_us;
    const double calc_ratio = last_calc_us / first_calc_us;
    const bool step_met = step_ratio <= step_goal;
    const bool calc_met = calc_ratio <= calc_goal;
    std::printf("game step, largest / smallest town:  %.3f us / %.3f us = %.2f (goal <= %.0f): %s\n", last_step_us,
                first_step_us, step_ratio, step_goal, step_met ? "met" : "MISSED");
    std::printf("moves calc, largest / smallest town: %.3f us / %.3f us = %.2f (goal <= %.0f): %s\n", last_calc_us,
                first_calc_us, calc_ratio, calc_goal, calc_met ? "met" : "MISSED");
    return step_met && calc_met ? 0 : 1;
}
