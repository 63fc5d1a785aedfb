// The game's texts and the displayers' texts, byte for byte.
#include "game/test_support.hpp"

namespace nestseek_test {
namespace {

class texts : public ::testing::Test {
protected:
    // Each pair has only its own bus link, so every player here has exactly one possible move and
    // bounces between two places; the agent can only go from Hauptbahnhof to Z and back.
    texts() {
        for (const char* n : {"Hauptbahnhof", "Z", "X", "X2", "Y", "Y2"}) c.place(n);
        c.single("bus", "Hauptbahnhof", "Z");
        c.single("bus", "X", "X2");
        c.single("bus", "Y", "Y2");
    }
    // Plays until the given round's turn of the given player position.
    static void play_until(GAME& game, int round, int position) {
        // Position 1 is the agent and position 2 the first seeker; a turn that ends without a move
        // fails the assertion and only leaves this helper.
        while (!(game.current_round_number() == round && game.current_player_index() == position)) {
            ASSERT_TRUE(play_turn(game));
        }
    }
    city_builder c;
};

TEST_F(texts, prepare_text_in_round_5_of_a_demo_game) {
    GAME game;
    begin(game, c, GAME::demo_game, "Hauptbahnhof", {"X", "Y"}, true, true);
    // Seeker 1's turn in round 5 comes after the agent has made five moves and the seeker four.
    play_until(game, 5, 2);
    game.display_before_prepare();
    // Five bounces leave the agent at Z, while four bring each seeker back to its start, X or Y;
    // in the demo mode the agent's place is shown.
    EXPECT_EQ(game.info_text(),
              "Round: 5\nPlay: Seeker 1\n\nNestseekers: \nPlace: X\nPlace: Y\n\nEstate agent: \nPlace: Z\n");
}

TEST_F(texts, prepare_text_of_a_hidden_agent_in_the_seek_mode) {
    GAME game;
    // In the seek mode the computer agent is hidden, so its section is left out of the text.
    begin(game, c, GAME::seek_game, "Hauptbahnhof", {"X"}, true, false);
    play_until(game, 5, 2);
    game.display_before_prepare();
    EXPECT_EQ(game.info_text(), "Round: 5\nPlay: Seeker 1\n\nNestseekers: \nPlace: X\n");
}

TEST_F(texts, end_texts_of_the_three_endings_and_a_quit) {
    {
        // The extra Z-X link lets the seeker reach the agent's place.
        c.single("bus", "Z", "X");
        GAME game;
        begin(game, c, GAME::versus_game, "Hauptbahnhof", {"X"}, false, false);
        // Both humans get new ticket counts because the default six bus tickets shown in the
        // statistics test would not cover seven bus moves.
        game.player(2).set_tickets(20, 0, 0);
        game.estate_agent()->set_tickets(20, 0, 0);
        // After six rounds of bouncing, the agent is back at Hauptbahnhof and the seeker at X; in
        // round 7 the agent goes to Z and the seeker follows it there.
        for (int round = 1; round <= 6; ++round) {
            play_turn(game, round % 2 == 1 ? "Z" : "Hauptbahnhof");
            play_turn(game, round % 2 == 1 ? "X2" : "X");
        }
        play_turn(game, "Z");
        play_turn(game, "Z");
        ASSERT_EQ(game.state(), GAME::agent_caught);
        game.display_end_game();
        EXPECT_EQ(game.info_text(), "Estate agent was found in round 7\n\nRound: 7\nPlay: Seeker 1\n\nNestseekers: \n"
                                    "Place: Z\n\nEstate agent: \nPlace: Z\n");
    }
    {
        GAME game;
        begin(game, c, GAME::seek_game, "Hauptbahnhof", {"X"}, true, false);
        while (!game.is_game_over()) play_turn(game);
        ASSERT_EQ(game.state(), GAME::agent_escapes);
        game.display_end_game();
        // The human seeker's six bus tickets bring it back to X, then it is stuck.
        EXPECT_EQ(game.info_text(), "Estate agent escaped! \n\nRound: 24\nPlay: Agent\n\nNestseekers: \n"
                                    "Place: X\n\nEstate agent: \nPlace: Z\n");
    }
    {
        GAME game;
        begin(game, c, GAME::seek_game, "Hauptbahnhof", {"Z"}, true, false);
        // Before any prepare the game is not over, so the end text starts with the quit heading.
        game.display_end_game();
        EXPECT_EQ(game.info_text(), "Quit game\nRound: 1\nPlay: Agent\n\nNestseekers: \nPlace: Z\n\n"
                                    "Estate agent: \nPlace: Hauptbahnhof\n");
        // The agent's only neighbour, Z, holds the seeker, so the agent is stuck in its first
        // turn.
        game.prepare();
        ASSERT_EQ(game.state(), GAME::agent_stuck);
        game.display_end_game();
        EXPECT_EQ(game.info_text(), "Estate agent was encircled in round 1\n\nRound: 1\nPlay: Agent\n\n"
                                    "Nestseekers: \nPlace: Z\n\nEstate agent: \nPlace: Hauptbahnhof\n");
    }
}

TEST_F(texts, statistics_of_players_and_of_the_hidden_agent) {
    ESTATE_AGENT agent(false, c.at("Hauptbahnhof"));
    NESTSEEKER seeker(c.at("X"), &agent, false, "Seeker 1");
    // A human starts with 4 rail, 13 tram and 6 bus tickets; the odd "Bus tickets :" spacing is
    // part of the text being checked.
    EXPECT_EQ(seeker.displayer().statistics(), "Place: X\nRail tickets: 4\nTram tickets: 13\nBus tickets :6");
    EXPECT_EQ(seeker.displayer().print_location(), "Place: X\n");
    // While the agent is hidden its statistics leave out the place, but print_location still gives
    // it.
    EXPECT_EQ(agent.displayer().statistics(), "Rail tickets: 4\nTram tickets: 13\nBus tickets :6");
    EXPECT_EQ(agent.displayer().print_location(), "Place: Hauptbahnhof\n");
    agent.agent_displayer().set_visible(true);
    EXPECT_EQ(agent.displayer().statistics(), "Place: Hauptbahnhof\nRail tickets: 4\nTram tickets: 13\nBus tickets :6");
    seeker.set_tickets(0, 0, 0);
    EXPECT_EQ(seeker.displayer().statistics(), "Place: X\nRail tickets: 0\nTram tickets: 0\nBus tickets :0");
}

TEST_F(texts, the_move_log_newest_first_places_only_while_visible) {
    ESTATE_AGENT agent(true, c.at("Hauptbahnhof"));
    ESTATE_AGENT_DISPLAYER& d = agent.agent_displayer();
    EXPECT_EQ(d.agent_moves(), "");
    d.log_move("tram", "P -> Q");
    // Round numbers count the logged moves, and the newest move is listed first.
    EXPECT_EQ(d.agent_moves(), "Round 1: tram\n");
    d.log_move("bus", "Q -> R");
    EXPECT_EQ(d.agent_moves(), "Round 2: bus\nRound 1: tram\n");
    d.set_visible(true);
    // Once the log is visible, every move except the newest shows its route; the newest still
    // shows only its ticket type.
    EXPECT_EQ(d.agent_moves(), "Round 2: bus\nRound 1: tram; P -> Q\n");
    d.log_move("rail", "R -> S");
    EXPECT_EQ(d.agent_moves(), "Round 3: rail\nRound 2: bus; Q -> R\nRound 1: tram; P -> Q\n");
}

}  // namespace
}  // namespace nestseek_test
