// Players: tickets at creation, moving, the agent's log, the factory.
#include "game/player_factory.hpp"
#include "game/test_support.hpp"

#include "support/contract_expect.hpp"

#include <set>

namespace nestseek_test {
namespace {

using support::testing::expect_precondition;
using support::testing::expect_violation;

// Each combination of player kind and brain is built once. Computers get 23 tickets of every kind,
// humans 6 bus, 4 rail and 13 tram, and each displayer must point back to its player.
TEST(players, tickets_brains_and_places_at_creation) {
    city_builder c;
    PLACE* hbf = c.place("Hauptbahnhof");
    PLACE* x = c.place("X");
    for (bool computer : {true, false}) {
        ESTATE_AGENT agent(computer, hbf);
        NESTSEEKER seeker(x, &agent, computer, "Seeker 1");
        for (const PLAYER* p : {static_cast<const PLAYER*>(&agent), static_cast<const PLAYER*>(&seeker)}) {
            EXPECT_EQ(p->bus_tickets(), computer ? 23 : 6);
            EXPECT_EQ(p->rail_tickets(), computer ? 23 : 4);
            EXPECT_EQ(p->tram_tickets(), computer ? 23 : 13);
            EXPECT_EQ(p->brain().class_name(), computer ? "BOT" : "HUMAN");
            EXPECT_EQ(&p->displayer().player(), p);
            EXPECT_FALSE(p->possible_moves().has_value());
            EXPECT_EQ(p->old_location(), nullptr);
        }
        EXPECT_EQ(agent.name(), "Agent");
        EXPECT_EQ(agent.location(), hbf);
        EXPECT_EQ(agent.last_estate_agent_location(), hbf);
        EXPECT_FALSE(agent.agent_displayer().visible());
        EXPECT_FALSE(agent.agent_displayer().seek());
        EXPECT_EQ(&seeker.estate_agent(), &agent);
        EXPECT_EQ(seeker.location(), x);
    }
}

TEST(players, creation_contracts) {
    city_builder c;
    PLACE* hbf = c.place("Hauptbahnhof");
    PLACE* x = c.place("X");
    ESTATE_AGENT agent(true, hbf);
    // The start place is checked after construction, so the wrong place shows up as a
    // postcondition, while the seeker's checks below are preconditions.
    expect_violation([&] { ESTATE_AGENT wrong(true, x); }, support::violation_kind::postcondition,
                     "location_is_hauptbahnhof");
    expect_precondition([&] { NESTSEEKER s(nullptr, &agent, true, "S"); }, "has_location");
    expect_precondition([&] { NESTSEEKER s(x, nullptr, true, "S"); }, "knows_an_agent");
    expect_precondition([&] { NESTSEEKER s(x, &agent, true, ""); }, "name_not_empty");
}

class moving : public ::testing::Test {
protected:
    // Hauptbahnhof, X and Y lie on one tram line T, and Z is reached from Hauptbahnhof by a single
    // bus link, so the agent has both tram and bus choices.
    moving() {
        c.place("Hauptbahnhof");
        c.place("X");
        c.place("Y");
        c.place("Z");
        LINE* t = c.line("T", "tram");
        c.link("Hauptbahnhof", "X", t);
        c.link("X", "Y", t);
        c.single("bus", "Hauptbahnhof", "Z");
    }
    city_builder c;
};

// Clicking X gets the tram link chosen. After moving, one tram ticket is spent (13 to 12), the old
// place is Hauptbahnhof, the same move is still held, and the last revealed place is unchanged.
TEST_F(moving, location_old_location_and_next_move_after_a_move) {
    GAME game;
    begin(game, c, GAME::versus_game, "Hauptbahnhof", {"Z"}, false, false);
    ESTATE_AGENT& agent = *game.estate_agent();
    game.prepare();
    game.set_selected_place(c.at("X"));
    game.play();
    ASSERT_TRUE(agent.next_move().has_value());
    const LINK* chosen = &agent.next_move()->link();
    game.move();
    EXPECT_EQ(agent.location(), c.at("X"));
    EXPECT_EQ(agent.old_location(), c.at("Hauptbahnhof"));
    ASSERT_TRUE(agent.next_move().has_value());
    EXPECT_EQ(&agent.next_move()->link(), chosen);
    EXPECT_EQ(agent.tram_tickets(), 12);
    EXPECT_EQ(agent.last_estate_agent_location(), c.at("Hauptbahnhof"));
}

// Y is two stops along line T, so clicking it selects a ride. That ride is logged once, with
// "tram" and its first and last place.
TEST_F(moving, the_agent_logs_every_chosen_move_and_rides_name_the_second_stop) {
    GAME game;
    begin(game, c, GAME::versus_game, "Hauptbahnhof", {"Z"}, false, false);
    ESTATE_AGENT& agent = *game.estate_agent();
    game.prepare();
    game.play();  // no click: nothing chosen, nothing logged
    EXPECT_EQ(game.state(), GAME::play_state);
    EXPECT_TRUE(agent.agent_displayer().transports_taken().empty());
    game.set_selected_place(c.at("Y"));
    game.play();
    ASSERT_EQ(game.state(), GAME::move_state);
    // next_move is set here, because the state already moved on to the move state.
    EXPECT_TRUE(agent.next_move()->is_ride());
    EXPECT_EQ(agent.agent_displayer().transports_taken(), std::vector<std::string>{"tram"});
    EXPECT_EQ(agent.agent_displayer().places_visited(), std::vector<std::string>{"Hauptbahnhof -> Y"});
    game.move();
    EXPECT_EQ(agent.location(), c.at("Y"));
}

TEST_F(moving, a_seeker_without_moves_chooses_nothing) {
    GAME game;
    begin(game, c, GAME::demo_game, "Hauptbahnhof", {"Z"}, true, true);
    // Player 2 is the first seeker, and playing with a null place leaves the choice to its
    // computer brain.
    NESTSEEKER& seeker = dynamic_cast<NESTSEEKER&>(game.player(2));
    game.calculate_possible_moves(seeker);
    seeker.play(nullptr);
    ASSERT_TRUE(seeker.next_move().has_value());
    EXPECT_FALSE(seeker.nestseeker_stuck());
    // An empty but set list is the stuck case, which clears the previous move.
    seeker.set_possible_moves({});
    seeker.play(nullptr);
    EXPECT_FALSE(seeker.next_move().has_value());
    EXPECT_TRUE(seeker.nestseeker_stuck());
}

TEST_F(moving, a_computer_agent_logs_one_entry_per_move) {
    GAME game;
    begin(game, c, GAME::demo_game, "Hauptbahnhof", {"Z"}, true, true);
    ESTATE_AGENT& agent = *game.estate_agent();
    // A whole turn must add exactly one entry to each of the two parallel logs.
    play_turn(game);
    EXPECT_EQ(agent.agent_displayer().transports_taken().size(), 1u);
    EXPECT_EQ(agent.agent_displayer().places_visited().size(), 1u);
}

// Nine places in insertion order; the start places for a seed follow from
// the standard minimal-standard generator, whose sequence is fixed.
class factory : public ::testing::Test {
protected:
    factory() {
        // Hauptbahnhof is the fourth place, so place number 4 always belongs to the agent.
        for (const char* n : {"P1", "P2", "P3", "Hauptbahnhof", "P5", "P6", "P7", "P8", "P9"}) c.place(n);
    }
    // Lists each player as "name@place", agent first, for a fresh factory with the given seed.
    std::vector<std::string> start_places(std::uint32_t seed, int seekers) {
        PLAYER_FACTORY f(c.city(), seed);
        f.build_players(true, true, seekers);
        std::vector<std::string> out;
        for (const auto& p : f.players()) out.push_back(p->name() + "@" + p->location()->name());
        return out;
    }
    city_builder c;
};

TEST_F(factory, a_fixed_seed_gives_fixed_start_places) {
    // seed 1: 48271, 182605794, 1291394886, 1914720637, 2078669041 give the
    // place numbers 5, 7, 7 (drawn again), 5 (drawn again), 8
    EXPECT_EQ(start_places(1, 3), (std::vector<std::string>{"Agent@Hauptbahnhof", "Seeker 1@P5", "Seeker 2@P7",
                                                            "Seeker 3@P8"}));
    // Two factories with the same seed must give the same places.
    EXPECT_EQ(start_places(1, 3), start_places(1, 3));
}

TEST_F(factory, eight_seekers_fill_nine_places_for_every_millisecond_seed) {
    // Every seed the millisecond clock can yield, 0 to 999, must put nine players on nine distinct
    // places, even when the random draws run out and the fallback fills the rest.
    for (std::uint32_t seed = 0; seed < 1000; ++seed) {
        PLAYER_FACTORY f(c.city(), seed);
        f.build_players(false, true, 8);
        std::set<const PLACE*> used;
        for (const auto& p : f.players()) used.insert(p->location());
        ASSERT_EQ(used.size(), 9u) << "seed " << seed;
        EXPECT_EQ(f.players().front()->location()->name(), "Hauptbahnhof");
        EXPECT_EQ(f.players().back()->name(), "Seeker 8");
    }
}

TEST_F(factory, out_of_draws_the_lowest_free_places_are_taken_in_order) {
    PLAYER_FACTORY f(c.city(), 1);
    // With zero draws allowed the random loop never runs: numbers 1, 2 and 3 are taken, 4 is
    // rejected as the agent's place, and 5 is taken next.
    f.set_draws_per_place(0);
    f.build_players(true, true, 4);
    std::vector<std::string> places;
    for (const auto& p : f.players()) places.push_back(p->location()->name());
    // Number 4 is the agent's place: spent, and the next one taken.
    EXPECT_EQ(places, (std::vector<std::string>{"Hauptbahnhof", "P1", "P2", "P3", "P5"}));
    EXPECT_EQ(f.occupied_numbers(), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(factory, draws_end_when_every_place_is_used) {
    PLAYER_FACTORY f(c.city(), 7);
    // Eight seekers use all nine numbers, so a further draw stops at once and the fallback finds
    // nothing free.
    f.build_players(true, true, 8);
    f.calculate_random_place();
    EXPECT_EQ(f.random_place(), nullptr);
    EXPECT_EQ(f.occupied_numbers().size(), 9u);
    expect_precondition([&] { f.build_players(true, true, 9); }, "correct_number_of_seekers");
}

TEST_F(factory, mode_decides_brains_and_tickets) {
    struct mode_case { int mode; const char* agent; const char* seekers; int agent_bus; int seeker_rail; };
    // Each mode sets which side is a computer, and so its tickets: 23 for a computer, 6 bus or 4
    // rail for a human. Only the seek mode hides the agent and puts its displayer in seek mode.
    for (const mode_case& t : {mode_case{GAME::seek_game, "BOT", "HUMAN", 23, 4},
                               mode_case{GAME::escape_game, "HUMAN", "BOT", 6, 23},
                               mode_case{GAME::versus_game, "HUMAN", "HUMAN", 6, 4},
                               mode_case{GAME::demo_game, "BOT", "BOT", 23, 23}}) {
        GAME game;
        game.set_city(c.city());
        game.set_game_mode(t.mode);
        game.set_number_of_seekers(3);
        game.set_random_seed(11);
        ASSERT_FALSE(game.start_game().has_value());
        ASSERT_EQ(game.player_count(), 4);
        EXPECT_EQ(game.player(1).brain().class_name(), t.agent);
        EXPECT_EQ(game.player(1).bus_tickets(), t.agent_bus);
        for (int i = 2; i <= 4; ++i) {
            EXPECT_EQ(game.player(i).brain().class_name(), t.seekers);
            EXPECT_EQ(game.player(i).rail_tickets(), t.seeker_rail);
            EXPECT_EQ(game.player(i).name(), "Seeker " + std::to_string(i - 1));
        }
        EXPECT_EQ(game.estate_agent()->agent_displayer().seek(), t.mode == GAME::seek_game);
        EXPECT_EQ(game.estate_agent()->agent_displayer().visible(), t.mode != GAME::seek_game);
    }
}

}  // namespace
}  // namespace nestseek_test
