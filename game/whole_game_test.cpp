// Whole Demo games: every game ends with one of the three endings, and the
// rules hold at every step.
#include "game/game_runner.hpp"
#include "game/sample_city.hpp"
#include "game/test_support.hpp"

#include <set>

namespace nestseek_test {
namespace {

// Nestseekers on distinct places, no ticket count below zero, no round
// beyond 24.
void expect_sound(const GAME& game, const std::string& where) {
    std::set<const PLACE*> places;
    for (int i = 1; i <= game.player_count(); ++i) {
        const PLAYER& p = game.player(i);
        ASSERT_GE(p.bus_tickets(), 0) << where;
        ASSERT_GE(p.rail_tickets(), 0) << where;
        ASSERT_GE(p.tram_tickets(), 0) << where;
        if (i > 1) {
            ASSERT_TRUE(places.insert(p.location()).second) << where << ": two seekers share a place";
        }
    }
    ASSERT_GE(game.current_round_number(), 1) << where;
    ASSERT_LE(game.current_round_number(), GAME::escape_round) << where;
}

struct city_case {
    std::string name;
    std::function<std::shared_ptr<CITY>()> make;
};

void PrintTo(const city_case& c, std::ostream* os) { *os << c.name; }

class demo_games : public ::testing::TestWithParam<city_case> {};

TEST_P(demo_games, end_with_one_of_three_endings_for_every_seed) {
    const std::shared_ptr<CITY> city = GetParam().make();
    int endings[4] = {0, 0, 0, 0};
    for (int seekers : {1, 3, 8}) {
        for (std::uint32_t seed = 0; seed < 1000; ++seed) {
            const std::string where = GetParam().name + ", seed " + std::to_string(seed) + ", " +
                                      std::to_string(seekers) + " seekers";
            GAME game;
            game.set_city(city.get());
            game.set_game_mode(GAME::demo_game);
            game.set_number_of_seekers(seekers);
            game.set_random_seed(seed);
            ASSERT_FALSE(game.start_game().has_value()) << where;
            play_to_end(game, [&](const GAME& g) { expect_sound(g, where); });
            expect_sound(game, where);
            ASSERT_TRUE(game.is_game_over()) << where;
            ++endings[game.state()];
            const std::string& text = game.info_text();
            const bool known_heading = text.starts_with("Estate agent was found in round ") ||
                                       text.starts_with("Estate agent was encircled in round ") ||
                                       text.starts_with("Estate agent escaped! \n\n");
            ASSERT_TRUE(known_heading) << where << "\n" << text;
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
    RecordProperty("found", endings[GAME::agent_caught]);
    RecordProperty("encircled", endings[GAME::agent_stuck]);
    RecordProperty("escaped", endings[GAME::agent_escapes]);
    EXPECT_GT(endings[GAME::agent_caught] + endings[GAME::agent_stuck] + endings[GAME::agent_escapes], 0);
}

INSTANTIATE_TEST_SUITE_P(cities, demo_games,
                         ::testing::Values(city_case{"sample_town", [] { return make_sample_city(7); }},
                                           city_case{"small_sample_town", [] { return make_sample_city(3); }}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace nestseek_test
