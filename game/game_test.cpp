// The turn cycle, the endings, the agent's visibility and the start.
#include "game/test_support.hpp"

#include "support/contract_expect.hpp"

namespace nestseek_test {
namespace {

using support::testing::expect_precondition;

// Islands: Hauptbahnhof-Z, X-X2, Y-Y2 by bus; a place "Stuck" with a
// walking path only; a tram line S-T-Z and a bus Z-X.
class islands : public ::testing::Test {
protected:
    // Hauptbahnhof's only neighbour is Z, by bus, and the tram runs S-T-Z, so a two-stop ride from
    // S passes T and ends at Z.
    islands() {
        c.place("Hauptbahnhof", 0, 100);
        c.place("Z", 0, 0);
        c.place("T", 10, 0);
        c.place("S", 20, 0);
        for (const char* n : {"X", "X2", "Y", "Y2", "Stuck", "Path"}) c.place(n, 500, 500);
        c.single("bus", "Hauptbahnhof", "Z");
        c.single("bus", "X", "X2");
        c.single("bus", "Y", "Y2");
        c.single("walking", "Stuck", "Path");
        LINE* t = c.line("Tram", "tram");
        c.link("S", "T", t);
        c.link("T", "Z", t);
    }
    // Plays whole turns until the game is over; at most a safe number.
    static int play_out(GAME& game) {
        // The cap of 1000 turns makes a game that never ends fail its checks rather than hang the
        // test.
        int turns = 0;
        while (!game.is_game_over() && turns < 1000) {
            play_turn(game);
            ++turns;
        }
        return turns;
    }
    city_builder c;
};

// The fixed seed makes the start places the same on every run.
TEST_F(islands, start_gives_round_one_and_the_agents_turn) {
    GAME game;
    game.set_city(c.city());
    game.set_game_mode(GAME::demo_game);
    game.set_number_of_seekers(3);
    game.set_random_seed(42);
    ASSERT_FALSE(game.start_game().has_value());
    EXPECT_EQ(game.current_round_number(), 1);
    EXPECT_EQ(game.current_player_index(), 1);
    EXPECT_EQ(game.current_player(), game.estate_agent());
    EXPECT_EQ(game.estate_agent(), &game.player(1));
    EXPECT_EQ(game.state(), GAME::prepare_state);
    // No turn has ended yet, so there is no last player.
    EXPECT_EQ(game.last_player(), nullptr);
}

// Eight turns with three seekers span two rounds. The round number goes up only when the turn
// comes back to the agent.
TEST_F(islands, turns_go_agent_then_each_seeker_and_rounds_grow_at_the_agent) {
    GAME game;
    begin(game, c, GAME::demo_game, "Hauptbahnhof", {"X", "Y", "Stuck"}, true, true);
    std::vector<std::string> order;
    for (int i = 0; i < 8; ++i) {
        order.push_back(std::to_string(game.current_round_number()) + " " + game.current_player()->name());
        play_turn(game);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"1 Agent", "1 Seeker 1", "1 Seeker 2", "1 Seeker 3", "2 Agent",
                                               "2 Seeker 1", "2 Seeker 2", "2 Seeker 3"}));
    EXPECT_EQ(game.last_player()->name(), "Seeker 3");
}

// With one seeker, the agent takes one transport in each of rounds 1 to 23. Round 24 begins after
// Seeker 1's move in round 23, and the agent escapes.
TEST_F(islands, the_agent_escapes_as_round_24_begins_after_the_last_seekers_move) {
    GAME game;
    begin(game, c, GAME::demo_game, "Hauptbahnhof", {"X"}, true, true);
    play_out(game);
    EXPECT_EQ(game.state(), GAME::agent_escapes);
    EXPECT_EQ(game.current_round_number(), 24);
    EXPECT_EQ(game.current_player(), game.estate_agent());
    EXPECT_EQ(game.last_player()->name(), "Seeker 1");
    EXPECT_EQ(game.estate_agent()->agent_displayer().transports_taken().size(), 23u);
    // Seeker 1 can only shuttle by bus between X and X2, and by the end it has no bus tickets
    // left.
    EXPECT_EQ(game.player(2).bus_tickets(), 0);
}

// Seeker 2 starts on Stuck, whose only link is a walking path, so it never has a move.
TEST_F(islands, a_stuck_seeker_loses_its_turn_and_a_stuck_last_seeker_lets_round_24_begin) {
    GAME game;
    begin(game, c, GAME::demo_game, "Hauptbahnhof", {"X", "Stuck"}, true, true);
    PLAYER& stuck = game.player(3);
    play_turn(game);
    play_turn(game);
    ASSERT_EQ(game.current_player(), &stuck);
    // Its turn is lost: play_turn answers false. As the last seeker, it hands round 2 to the
    // agent.
    EXPECT_FALSE(play_turn(game));
    EXPECT_EQ(game.state(), GAME::prepare_state);
    EXPECT_EQ(game.current_player(), game.estate_agent());
    EXPECT_EQ(game.current_round_number(), 2);
    EXPECT_EQ(stuck.location(), c.at("Stuck"));
    // The seeker never moved, so all 69 of its tickets are untouched.
    EXPECT_EQ(stuck.bus_tickets() + stuck.rail_tickets() + stuck.tram_tickets(), 69);
    while (!(game.current_round_number() == 23 && game.current_player() == &stuck)) play_turn(game);
    // The prepare step is run by hand here so the state can be checked right after it. The stuck
    // last seeker's prepare in round 23 begins round 24, and the agent escapes.
    game.display_before_prepare();
    game.prepare();
    EXPECT_EQ(game.state(), GAME::agent_escapes);
    EXPECT_EQ(game.current_round_number(), 24);
}

struct stuck_case {
    const char* name;
    std::vector<std::string> seekers;
    int bus;
};

void PrintTo(const stuck_case& c, std::ostream* os) { *os << c.name; }

class stuck_agent : public islands, public ::testing::WithParamInterface<stuck_case> {};

// Either the seeker holds Z, the agent's only neighbour, or the agent has no bus ticket for its
// only, bus, link. Both ways, prepare finds the agent encircled and the game ends.
TEST_P(stuck_agent, is_encircled_at_the_start_of_its_turn) {
    GAME game;
    begin(game, c, GAME::demo_game, "Hauptbahnhof", GetParam().seekers, true, true);
    game.estate_agent()->set_tickets(GetParam().bus, 5, 5);
    game.prepare();
    EXPECT_EQ(game.state(), GAME::agent_stuck);
    EXPECT_TRUE(game.is_game_over());
}

// Each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(table, stuck_agent,
                         ::testing::Values(stuck_case{"neighbour_held", {"Z"}, 5},
                                           stuck_case{"no_bus_ticket", {"X"}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The extra bus from Z to X lets Seeker 1 reach Z. The agent moves to Z and Seeker 1 follows, so
// the game ends in round 1. The turn stays with the catcher, and Seeker 2 never moves from Y.
TEST_F(islands, a_catch_in_mid_round_ends_at_once_and_names_the_catcher) {
    c.single("bus", "Z", "X");
    GAME game;
    begin(game, c, GAME::versus_game, "Hauptbahnhof", {"X", "Y"}, false, false);
    play_turn(game, "Z");
    play_turn(game, "Z");
    EXPECT_EQ(game.state(), GAME::agent_caught);
    EXPECT_EQ(game.current_round_number(), 1);
    EXPECT_EQ(game.current_player()->name(), "Seeker 1");
    EXPECT_EQ(game.last_player(), game.current_player());
    EXPECT_EQ(game.player(3).location(), c.at("Y"));
}

// In escape_game the agent is human and the seekers are computers. The computer seeker takes the
// S-T-Z tram ride in one move and lands on the agent at Z.
TEST_F(islands, a_two_stop_ride_onto_the_agent_catches_it) {
    GAME game;
    begin(game, c, GAME::escape_game, "Hauptbahnhof", {"S"}, false, true);
    play_turn(game, "Z");
    play_turn(game);
    EXPECT_EQ(game.state(), GAME::agent_caught);
    EXPECT_TRUE(game.player(2).next_move()->is_ride());
    EXPECT_EQ(game.player(2).location(), c.at("Z"));
    EXPECT_EQ(game.last_player(), &game.player(2));
}

// The agent waits at T, and the seeker rides from S through T to Z. Only the place where the ride
// ends counts, so the game goes on.
TEST_F(islands, riding_past_the_agent_does_not_catch_it) {
    c.single("bus", "Hauptbahnhof", "T");
    GAME game;
    begin(game, c, GAME::versus_game, "Hauptbahnhof", {"S"}, false, false);
    play_turn(game, "T");
    play_turn(game, "Z");
    EXPECT_EQ(game.state(), GAME::prepare_state);
    EXPECT_EQ(game.player(2).location(), c.at("Z"));
}

// With no selected place, play does nothing. Y is not reachable from Hauptbahnhof, so selecting it
// is dropped and no move is set.
TEST_F(islands, a_human_without_a_usable_click_stays_in_play_state) {
    GAME game;
    begin(game, c, GAME::versus_game, "Hauptbahnhof", {"X"}, false, false);
    game.prepare();
    game.play();
    EXPECT_EQ(game.state(), GAME::play_state);
    game.set_selected_place(c.at("Y"));
    game.play();
    EXPECT_EQ(game.state(), GAME::play_state);
    EXPECT_EQ(game.place(), nullptr);
    EXPECT_FALSE(game.estate_agent()->next_move().has_value());
}

class visibility : public islands, public ::testing::WithParamInterface<int> {};

// Records, at every agent's turn, whether the agent is shown and where it
// was last revealed, over a whole game.
TEST_P(visibility, per_mode_and_round) {
    // seek_game has a computer agent and human seekers. escape_game has a human agent and computer
    // seekers. versus_game is human against human, and demo_game is all computers.
    const int mode = GetParam();
    const bool computer_agent = mode == GAME::seek_game || mode == GAME::demo_game;
    const bool computer_seekers = mode == GAME::escape_game || mode == GAME::demo_game;
    GAME game;
    begin(game, c, mode, "Hauptbahnhof", {"X"}, computer_agent, computer_seekers);
    for (const auto& p : game.players()) p->set_tickets(23, 0, 0);  // enough to play all rounds
    ESTATE_AGENT& agent = *game.estate_agent();
    const PLACE* revealed = c.at("Hauptbahnhof");
    while (!game.is_game_over()) {
        const int round = game.current_round_number();
        const bool agents_turn = game.current_player() == &agent;
        const bool checkpoint = round == 3 || round == 8 || round == 13 || round == 18 || round == 23;
        // At a checkpoint round, the agent's place at the start of its turn becomes the place last
        // revealed.
        if (agents_turn && checkpoint) revealed = agent.location();
        game.display_before_prepare();
        // Outside seek_game the agent is always shown. In seek_game it is shown only in the
        // checkpoint rounds, both on the map and in the game text.
        EXPECT_EQ(agent.agent_displayer().visible(), mode != GAME::seek_game || checkpoint) << "round " << round;
        EXPECT_EQ(game.info_text().find("Estate agent") != std::string::npos, mode != GAME::seek_game || checkpoint);
        // Between checkpoints the last revealed place stays where it was, starting from
        // Hauptbahnhof.
        EXPECT_EQ(agent.last_estate_agent_location(), revealed) << "round " << round;
        play_turn(game);
    }
    EXPECT_EQ(game.state(), GAME::agent_escapes);
    EXPECT_EQ(agent.agent_displayer().seek(), mode == GAME::seek_game);
}

INSTANTIATE_TEST_SUITE_P(modes, visibility,
                         ::testing::Values(GAME::seek_game, GAME::escape_game, GAME::versus_game, GAME::demo_game));

// Seed 3 fixes the first game, which has three players and one turn played.
TEST_F(islands, a_refused_start_leaves_the_running_game_alone) {
    GAME game;
    game.set_city(c.city());
    game.set_game_mode(GAME::demo_game);
    game.set_number_of_seekers(2);
    game.set_random_seed(3);
    ASSERT_FALSE(game.start_game().has_value());
    play_turn(game);
    const PLAYER* agent = game.estate_agent();
    const int state = game.state();
    const PLAYER* current = game.current_player();

    // Refused: there is no Hauptbahnhof.
    city_builder no_station("No station");
    for (const char* n : {"A", "B", "C"}) no_station.place(n);
    game.set_city(no_station.city());
    EXPECT_EQ(game.start_game(),
              std::optional<std::string>("The game cannot start: the map has no place \"Hauptbahnhof\" for the estate agent."));

    // Three places cannot hold the agent and three seekers, so this is refused too.
    city_builder small("Small");
    for (const char* n : {"Hauptbahnhof", "A", "B"}) small.place(n);
    game.set_city(small.city());
    game.set_number_of_seekers(3);
    EXPECT_EQ(game.start_game(), std::optional<std::string>(
                                     "The game cannot start: the map has 3 places, too few for the estate agent and 3 "
                                     "Nestseekers."));
    // Neither refusal touched the running game: same agent, state, current player, players and
    // round.
    EXPECT_EQ(game.estate_agent(), agent);
    EXPECT_EQ(game.state(), state);
    EXPECT_EQ(game.current_player(), current);
    EXPECT_EQ(game.player_count(), 3);
    EXPECT_EQ(game.current_round_number(), 1);

    // With two seekers, three places are enough, so a fresh game of three players begins at round
    // 1.
    game.set_number_of_seekers(2);
    EXPECT_FALSE(game.start_game().has_value());
    EXPECT_EQ(game.player_count(), 3);
    EXPECT_EQ(game.current_round_number(), 1);
}

TEST_F(islands, contracts_of_the_turn_cycle) {
    GAME game;
    // Both 0 and 9 seekers are refused.
    expect_precondition([&] { game.set_number_of_seekers(0); }, "correct_number");
    expect_precondition([&] { game.set_number_of_seekers(9); }, "correct_number");
    game.set_city(c.city());
    // Mode 5 is none of the game modes, so start_game refuses it.
    game.set_game_mode(5);
    expect_precondition([&] { (void)game.start_game(); }, "correct_game_mode");
    begin(game, c, GAME::demo_game, "Hauptbahnhof", {"X"}, true, true);
    game.prepare();
    // After prepare the state has left prepare_state, so next_turn and update_agent_visibility
    // break their precondition.
    expect_precondition([&] { game.next_turn(); }, "prepare_state");
    expect_precondition([&] { game.update_agent_visibility(); }, "prepare_state");
}

}  // namespace
}  // namespace nestseek_test
