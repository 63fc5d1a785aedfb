// Whole Demo games: every game ends with one of the three endings, and the
// rules hold at every step.
#include "game/game_runner.hpp"
#include "maploader/map_file.hpp"
#include "game/sample_city.hpp"
#include "game/test_support.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>
#include <variant>
#include "support/test_paths.hpp"

namespace nestseek_test {
namespace {

// Nestseekers on distinct places, no ticket count below zero, no round
// beyond 24.
void expect_sound(const GAME& game, const std::string& where) {
    // Player 1 is the agent and is left out of the distinct-place check, because a game ends with
    // the agent on a seeker's place.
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

// A map file as the map editor writes them: 4 x 4 places, each row a tram
// line of directed links (the map default, alternating in direction), the
// columns undirected bus lines, the diagonal an undirected rail line.
std::shared_ptr<CITY> grid_map_city() {
    // The names are unique for a 4 x 4 grid, for example P23 for row 2, column 3, and cell (1,1)
    // is Hauptbahnhof.
    const auto name = [](int r, int c) {
        return r == 1 && c == 1 ? std::string("Hauptbahnhof") : "P" + std::to_string(r) + std::to_string(c);
    };
    // Places take their positions from the end points of their links.
    const auto points = [](int r1, int c1, int r2, int c2) {
        // The column sets x and the row sets y, both times 100: (1,2) to (1,3) gives points
        // (200,100) and (300,100).
        return "<point x='" + std::to_string(100 * c1) + "' y='" + std::to_string(100 * r1) + "'/><point x='" +
               std::to_string(100 * c2) + "' y='" + std::to_string(100 * r2) + "'/>";
    };
    std::string xml = "<city name='Grid'><places>";
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) xml += "<place name='" + name(r, c) + "'/>";
    }
    xml += "</places><lines>";
    for (int r = 0; r < 4; ++r) {
        xml += "<line name='Tram " + std::to_string(r) + "' type='tram'>";
        for (int i = 0; i < 3; ++i) {
            // Even rows run from column 0 to 3; odd rows run from 3 down to 0 (i=0 gives 3 to 2,
            // i=2 gives 1 to 0). The tram links have no direction attribute, so they take the map
            // default.
            const int from = r % 2 == 0 ? i : 3 - i;
            const int to = r % 2 == 0 ? i + 1 : 2 - i;
            xml += "<link from='" + name(r, from) + "' to='" + name(r, to) + "'>" + points(r, from, r, to) + "</link>";
        }
        xml += "</line>";
    }
    for (int c = 0; c < 4; ++c) {
        xml += "<line name='Bus " + std::to_string(c) + "' type='bus'>";
        for (int r = 0; r < 3; ++r) {
            xml += "<link from='" + name(r, c) + "' to='" + name(r + 1, c) + "' direction='undirected'>" +
                   points(r, c, r + 1, c) + "</link>";
        }
        xml += "</line>";
    }
    xml += "<line name='Rail' type='rail'>";
    for (int i = 0; i < 3; ++i) {
        xml += "<link from='" + name(i, i) + "' to='" + name(i + 1, i + 1) + "' direction='undirected'>" +
               points(i, i, i + 1, i + 1) + "</link>";
    }
    xml += "</line></lines></city>";
    // The process id in the name keeps test processes running at the same time from writing to the
    // same file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("grid_map_" + std::to_string(::getpid()) + ".xml");
    std::ofstream(file) << xml;
    auto loaded = load_map_city(file.string());
    // The file is deleted right after loading, whether or not the load worked.
    std::filesystem::remove(file);
    // A load error becomes a test failure and a null city, which the test's ASSERT_NE then stops
    // on.
    if (const auto* message = std::get_if<std::string>(&loaded)) {
        ADD_FAILURE() << *message;
        return nullptr;
    }
    return std::get<std::shared_ptr<CITY>>(loaded);
}

// The name labels the test and its messages, and make builds a new city each time the test asks
// for one.
struct city_case {
    std::string name;
    std::function<std::shared_ptr<CITY>()> make;
};

// Lets gtest print a case by its name instead of by its bytes.
void PrintTo(const city_case& c, std::ostream* os) { *os << c.name; }

class demo_games : public ::testing::TestWithParam<city_case> {};

TEST_P(demo_games, end_with_one_of_three_endings_for_every_seed) {
    const std::shared_ptr<CITY> city = GetParam().make();
    ASSERT_NE(city, nullptr);
    // Counts are indexed by the ending state, agent_stuck (1) to agent_escapes (3); index 0 is
    // never used.
    int endings[4] = {0, 0, 0, 0};
    // Three seeker counts with 1000 seeds each make 3000 games for every city.
    for (int seekers : {1, 3, 8}) {
        for (std::uint32_t seed = 0; seed < 1000; ++seed) {
            const std::string where = GetParam().name + ", seed " + std::to_string(seed) + ", " +
                                      std::to_string(seekers) + " seekers";
            GAME game;
            game.set_city(city.get());
            game.set_game_mode(GAME::demo_game);
            game.set_number_of_seekers(seekers);
            game.set_random_seed(seed);
            // An empty optional means the game started; a value would be the reason it did not.
            ASSERT_FALSE(game.start_game().has_value()) << where;
            // The callback checks the rules during play, and the call after it checks the final
            // state too.
            play_to_end(game, [&](const GAME& g) { expect_sound(g, where); });
            expect_sound(game, where);
            ASSERT_TRUE(game.is_game_over()) << where;
            ++endings[game.state()];
            const std::string& text = game.info_text();
            // Each of the three endings starts its end text with a different heading, so the
            // heading shows which ending was written.
            const bool known_heading = text.starts_with("Estate agent was found in round ") ||
                                       text.starts_with("Estate agent was encircled in round ") ||
                                       text.starts_with("Estate agent escaped! \n\n");
            ASSERT_TRUE(known_heading) << where << "\n" << text;
            // Fatal failures raised inside the play_to_end callback do not stop this loop, so they
            // are checked here to end the test at the first bad game.
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
    RecordProperty("found", endings[GAME::agent_caught]);
    RecordProperty("encircled", endings[GAME::agent_stuck]);
    RecordProperty("escaped", endings[GAME::agent_escapes]);
    EXPECT_GT(endings[GAME::agent_caught] + endings[GAME::agent_stuck] + endings[GAME::agent_escapes], 0);
}

// The two sample sizes cover a roomy map and the smallest allowed one, next to a loaded grid with
// directed trams and both shipped maps.
INSTANTIATE_TEST_SUITE_P(cities, demo_games,
                         ::testing::Values(city_case{"sample_town", [] { return make_sample_city(7); }},
                                           city_case{"small_sample_town", [] { return make_sample_city(3); }},
                                           city_case{"grid_map_with_directed_trams", grid_map_city},
                                           city_case{"harbor_little_city",
                                                     [] { return shipped_map("harbor_little_city.xml"); }},
                                           city_case{"harbor_big_city",
                                                     [] { return shipped_map("harbor_big_city.xml"); }}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace nestseek_test
