// Prints how long whole Demo games and single possible-move computations
// take on sample towns of growing size.
#include "game/game.hpp"
#include "game/game_runner.hpp"
#include "game/player.hpp"
#include "game/sample_city.hpp"
#include "model/city.hpp"

#include <chrono>
#include <cstdio>

namespace {

using namespace nestseek;
using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start) {
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

}  // namespace

int main() {
    std::printf("%8s %8s %14s %14s %16s\n", "side", "places", "games/s", "steps/game", "moves calc (us)");
    for (int side : {5, 10, 20, 40}) {
        const std::shared_ptr<CITY> city = make_sample_city(side);
        const int games = 300;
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
        const int rounds = 20000;
        const auto calc_start = clock_type::now();
        for (int i = 0; i < rounds; ++i) game.calculate_possible_moves(*game.current_player());
        const double per_calc = seconds_since(calc_start) / rounds * 1e6;

        std::printf("%8d %8zu %14.0f %14.1f %16.2f\n", side, city->places().count(), games / elapsed,
                    static_cast<double>(steps) / games, per_calc);
    }
    return 0;
}
