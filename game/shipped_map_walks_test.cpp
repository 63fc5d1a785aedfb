// The tickets fit the shipped maps: a human Nestseeker who takes one of its
// possible moves at random keeps moving for most of the game, and the kinds of transport reach places in the order of the
// tickets a human holds (tram everywhere, bus at many places, rail at few).
#include "game/test_support.hpp"

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <map>
#include <random>
#include <set>

namespace nestseek_test {
namespace {

constexpr int walks = 2000;
constexpr int turns = GAME::escape_round - 1;

// Moves made in the game's turns by one human Nestseeker alone on the map,
// starting at the given place: each turn it takes a possible move drawn at
// random and pays for it as the game does; without possible moves it loses
// the turn.
int moves_made(GAME& game, PLACE* hauptbahnhof, PLACE* start, std::mt19937& random) {
    ESTATE_AGENT agent(false, hauptbahnhof);
    NESTSEEKER seeker(start, &agent, false, "Seeker 1");
    int made = 0;
    for (int turn = 0; turn < turns; ++turn) {
        game.calculate_possible_moves(seeker);
        const std::vector<MOVE>& moves = *seeker.possible_moves();
        if (moves.empty()) continue;
        const MOVE pick = moves[random() % moves.size()];
        seeker.decrease_ticket_count(pick);
        seeker.set_location(pick.other_end(seeker.location()));
        ++made;
    }
    EXPECT_EQ(seeker.bus_tickets() + seeker.rail_tickets() + seeker.tram_tickets(),
              PLAYER::human_bus_tickets + PLAYER::human_rail_tickets + PLAYER::human_tram_tickets - made);
    return made;
}

class shipped_map_walks : public ::testing::TestWithParam<const char*> {};

TEST_P(shipped_map_walks, random_human_seeker_makes_most_of_its_moves) {
    const std::shared_ptr<CITY> city = shipped_map(GetParam());
    ASSERT_NE(city, nullptr);
    ASSERT_TRUE(city->has_place("Hauptbahnhof"));
    PLACE* hauptbahnhof = city->places().item("Hauptbahnhof");
    std::vector<PLACE*> places;
    for (const auto& [name, place] : city->places()) places.push_back(place);

    GAME game;
    game.set_city(city.get());
    std::mt19937 random(20260321);
    std::vector<int> made;
    for (int walk = 0; walk < walks; ++walk) {
        PLACE* start = places[random() % places.size()];
        made.push_back(moves_made(game, hauptbahnhof, start, random));
        if (HasFailure()) return;
    }
    std::sort(made.begin(), made.end());
    const int median = made[(made.size() - 1) / 2];
    std::map<int, int> spread;
    for (int m : made) ++spread[m];
    std::cout << GetParam() << ": median " << median << " of " << turns << " moves; moves: walks";
    for (const auto& [m, count] : spread) std::cout << "  " << m << ": " << count;
    std::cout << "\n";
    RecordProperty("median", median);
    EXPECT_GE(median, 17);
}

// Tram reaches every place, bus many, rail few.
TEST_P(shipped_map_walks, tram_everywhere_bus_at_many_places_rail_at_few) {
    const std::shared_ptr<CITY> city = shipped_map(GetParam());
    ASSERT_NE(city, nullptr);
    std::map<std::string, std::set<const PLACE*>> served;
    for (const LINK* l : city->links()) {
        served[l->type()].insert(l->from_place());
        served[l->type()].insert(l->to_place());
    }
    const std::size_t all = city->places().count();
    EXPECT_EQ(served["tram"].size(), all);
    EXPECT_GE(served["bus"].size() * 2, all);
    EXPECT_LT(served["bus"].size(), all);
    EXPECT_GE(served["rail"].size(), 4u);
    EXPECT_LE(served["rail"].size() * 3, all);
}

INSTANTIATE_TEST_SUITE_P(data, shipped_map_walks,
                         ::testing::Values("harbor_little_city.xml", "harbor_big_city.xml"),
                         [](const auto& info) {
                             const std::string f = info.param;
                             return f.substr(0, f.find('.'));
                         });

}  // namespace
}  // namespace nestseek_test
