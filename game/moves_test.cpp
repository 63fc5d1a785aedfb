// Possible moves: which links count, blocked places, the two-stop tram ride.
#include "game/test_support.hpp"

#include "support/contract_expect.hpp"

namespace nestseek_test {
namespace {

using support::testing::expect_precondition;

// Tram W-X-Y-Z (undirected), a bus X-Y beside it, metro X-V, walking V-U,
// rail W-U; a directed tram line A->B->C->E; a ring P-Q-R closed by a
// second tram line R-P.
class moves_city : public ::testing::Test {
protected:
    // All fourteen places are added first without positions, then the three tram lines and the
    // single links.
    moves_city() {
        for (const char* n : {"Hauptbahnhof", "W", "X", "Y", "Z", "V", "U", "A", "B", "C", "E", "P", "Q", "R"}) {
            c.place(n);
        }
        LINE* t = c.line("T1", "tram");
        c.link("W", "X", t);
        c.link("X", "Y", t);
        c.link("Y", "Z", t);
        c.single("bus", "X", "Y");
        c.single("metro", "X", "V");
        c.single("walking", "V", "U");
        c.single("rail", "W", "U");
        LINE* d = c.line("T2", "tram");
        // The final true makes the T2 links directed, so moves along them only go from A towards
        // E.
        c.link("A", "B", d, true);
        c.link("B", "C", d, true);
        c.link("C", "E", d, true);
        LINE* ring = c.line("T3", "tram");
        c.link("P", "Q", ring);
        c.link("Q", "R", ring);
        // The direct tram R-P is a separate link, so from P both the ride over Q and this link
        // reach R, and both are listed.
        c.single("tram", "R", "P");
    }
    city_builder c;
};

struct moves_case {
    const char* name;
    const char* agent_at;
    std::vector<std::string> seekers_at;
    // 1 is the estate agent and 2 the first Nestseeker; tram_tickets is the third count given to
    // set_tickets, while bus and rail get 5 each.
    int mover;  // position in the players
    int tram_tickets;
    std::vector<std::string> expected;
};

void PrintTo(const moves_case& c, std::ostream* os) { *os << c.name; }

class possible_moves : public moves_city, public ::testing::WithParamInterface<moves_case> {};

// describe lists "type place" strings in the order calculate_possible_moves made the moves, so
// each expectation fixes the order too.
TEST_P(possible_moves, follow_the_network_order) {
    const moves_case& t = GetParam();
    GAME game;
    begin(game, c, GAME::demo_game, t.agent_at, t.seekers_at, true, true);
    PLAYER& p = game.player(t.mover);
    p.set_tickets(5, 5, t.tram_tickets);
    game.calculate_possible_moves(p);
    EXPECT_EQ(describe(p), t.expected);
}

// From X: tram W and Y by one stop, tram Z by the two-stop ride over Y, and bus Y, while metro and
// walking give no move; a seeker on Y removes the ride through it as well, a seeker on Z only the
// ride; one tram ticket pays for both kinds of tram move; from P the ring gives R twice, by the
// ride over Q and by the direct link.
INSTANTIATE_TEST_SUITE_P(
    table, possible_moves,
    ::testing::Values(
        moves_case{"middle_stop", "X", {"U"}, 1, 5, {"tram W", "tram Y", "tram Z", "bus Y"}},
        moves_case{"end_stop_z", "Z", {"U"}, 1, 5, {"tram Y", "tram X"}},
        moves_case{"end_stop_w", "W", {"V"}, 1, 5, {"tram X", "tram Y", "rail U"}},
        moves_case{"first_stop_occupied", "X", {"Y"}, 1, 5, {"tram W"}},
        moves_case{"second_stop_occupied", "X", {"Z"}, 1, 5, {"tram W", "tram Y", "bus Y"}},
        moves_case{"no_tram_ticket", "X", {"U"}, 1, 0, {"bus Y"}},
        moves_case{"one_tram_ticket_both_rides", "X", {"U"}, 1, 1, {"tram W", "tram Y", "tram Z", "bus Y"}},
        moves_case{"metro_and_walking_only", "V", {"U"}, 1, 5, {}},
        moves_case{"agent_place_not_occupied", "Y", {"X"}, 2, 5, {"tram W", "tram Y", "tram Z", "bus Y"}},
        moves_case{"other_seeker_blocks", "U", {"X", "Y"}, 2, 5, {"tram W"}},
        moves_case{"directed_line_middle", "B", {"U"}, 1, 5, {"tram C", "tram E"}},
        moves_case{"directed_line_before_end", "C", {"U"}, 1, 5, {"tram E"}},
        moves_case{"directed_line_end", "E", {"U"}, 1, 5, {}},
        moves_case{"ring_of_two_lines", "P", {"U"}, 1, 5, {"tram Q", "tram R", "tram R"}},
        moves_case{"ring_from_r", "R", {"U"}, 1, 5, {"tram Q", "tram P", "tram P"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(moves_city, a_ride_is_a_fresh_undirected_tram_link_outside_the_city) {
    GAME game;
    begin(game, c, GAME::demo_game, "X", {"U"}, true, true);
    const std::size_t links = c.city()->links().size();
    // The ride starts at X over the first X-Y link, the tram, and reaches Z two stops on; it
    // belongs to no line and is not added to the city, whose link count and network stay as they
    // were.
    std::unique_ptr<LINK> ride = game.two_station_tram_link(c.at("X"), c.city()->transport_network().links_between(c.at("X"), c.at("Y")).front());
    ASSERT_NE(ride, nullptr);
    EXPECT_EQ(ride->type(), "tram");
    EXPECT_FALSE(ride->directed());
    EXPECT_EQ(ride->from_place(), c.at("X"));
    EXPECT_EQ(ride->to_place(), c.at("Z"));
    EXPECT_EQ(ride->line(), nullptr);
    EXPECT_EQ(c.city()->links().size(), links);
    EXPECT_TRUE(c.city()->transport_network().links_between(c.at("X"), c.at("Z")).empty());
}

TEST_F(moves_city, no_ride_for_other_types_and_a_foreign_link_breaks_the_contract) {
    GAME game;
    begin(game, c, GAME::demo_game, "X", {"U"}, true, true);
    // The bus is the later X-Y link; a bus gives no ride, and asking for a ride from W over it
    // breaks the a_link_from_origin precondition.
    LINK* bus = c.city()->transport_network().links_between(c.at("X"), c.at("Y")).back();
    ASSERT_EQ(bus->type(), "bus");
    EXPECT_EQ(game.two_station_tram_link(c.at("X"), bus), nullptr);
    expect_precondition([&] { (void)game.two_station_tram_link(c.at("W"), bus); }, "a_link_from_origin");
}

TEST_F(moves_city, is_occupied_counts_only_nestseekers) {
    GAME game;
    begin(game, c, GAME::demo_game, "X", {"Y", "Z"}, true, true);
    // The agent on X leaves X free; only the seekers' places Y and Z count.
    EXPECT_FALSE(game.is_occupied(c.at("X")));
    EXPECT_TRUE(game.is_occupied(c.at("Y")));
    EXPECT_TRUE(game.is_occupied(c.at("Z")));
    EXPECT_FALSE(game.is_occupied(c.at("W")));
}

TEST_F(moves_city, possible_moves_need_a_city) {
    GAME game;
    begin(game, c, GAME::demo_game, "X", {"U"}, true, true);
    game.set_city(nullptr);
    expect_precondition([&] { game.calculate_possible_moves(*game.current_player()); }, "city_exists");
}

struct pay_case {
    const char* name;
    int mover;
    const char* to;
    int type_index;  // 0 bus, 1 rail, 2 tram
};

void PrintTo(const pay_case& c, std::ostream* os) { *os << c.name; }

class paying : public moves_city, public ::testing::WithParamInterface<pay_case> {};

// A Nestseeker's ticket goes to the agent; the agent's own are gone.
TEST_P(paying, one_ticket_of_the_kind) {
    // The mover plays to the given place and moves, and the kind of ticket spent follows from the
    // move chosen: seeker_rail, W to U, spends one rail ticket.
    const pay_case& t = GetParam();
    GAME game;
    begin(game, c, GAME::versus_game, "X", {"W"}, false, false);
    PLAYER& p = game.player(t.mover);
    PLAYER& agent = game.player(1);
    const auto counts = [](const PLAYER& q) { return std::vector<int>{q.bus_tickets(), q.rail_tickets(), q.tram_tickets()}; };
    const std::vector<int> before = counts(p);
    const std::vector<int> agent_before = counts(agent);
    game.calculate_possible_moves(p);
    p.play(c.at(t.to));
    ASSERT_TRUE(p.next_move().has_value());
    p.move();
    std::vector<int> expected = before;
    --expected[static_cast<std::size_t>(t.type_index)];
    EXPECT_EQ(counts(p), expected);
    // Only a Nestseeker's spent ticket is handed to the agent; when the agent moves, counts(p)
    // already shows its loss.
    if (t.mover != 1) {
        std::vector<int> gained = agent_before;
        ++gained[static_cast<std::size_t>(t.type_index)];
        EXPECT_EQ(counts(agent), gained);
    }
    EXPECT_EQ(p.location(), c.at(t.to));
}

INSTANTIATE_TEST_SUITE_P(table, paying,
                         ::testing::Values(pay_case{"agent_bus", 1, "Y", 0},     // bus X-Y comes after the tram
                                           pay_case{"agent_ride", 1, "Z", 2},
                                           pay_case{"seeker_rail", 2, "U", 1},
                                           pay_case{"seeker_ride", 2, "Y", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// is_valid_type matches exactly "bus", "rail" and "tram", so "Bus" and "busy" fail; with tickets
// 0, 1, 0 only rail is enough, and an invalid type breaks the precondition.
TEST(player_tickets, ticket_types_and_counts) {
    EXPECT_TRUE(PLAYER::is_valid_type("bus"));
    EXPECT_TRUE(PLAYER::is_valid_type("rail"));
    EXPECT_TRUE(PLAYER::is_valid_type("tram"));
    for (const char* t : {"metro", "street", "walking", "taxi", "", "Bus", "busy"}) {
        EXPECT_FALSE(PLAYER::is_valid_type(t)) << t;
    }
    city_builder c;
    ESTATE_AGENT agent(false, c.place("Hauptbahnhof"));
    agent.set_tickets(0, 1, 0);
    EXPECT_FALSE(agent.enough_tickets("bus"));
    EXPECT_TRUE(agent.enough_tickets("rail"));
    EXPECT_FALSE(agent.enough_tickets("tram"));
    expect_precondition([&] { (void)agent.enough_tickets("metro"); }, "a_type_is_valid");
}

}  // namespace
}  // namespace nestseek_test
