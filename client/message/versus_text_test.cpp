// The texts of the "Versus" mode: written and read back, and refused when
// they could name a file, a count, a turn or a number that the game must
// not take.
#include "client/message/versus_text.hpp"

#include <gtest/gtest.h>

namespace {

using namespace nestseek::versus;

// The only map files that read_setup accepts in these tests; any other name, or a known name
// behind a path, must be refused.
const std::vector<std::string> maps{"harbor_little_city.xml", "harbor_big_city.xml"};

TEST(versus_text, a_setup_is_read_back_as_written) {
    // The limits of each field: the smallest valid numbers, the largest 32-bit game and seed with
    // the most Nestseekers (8), and values in between.
    for (const setup& s : {setup{1, 1, "harbor_little_city.xml", 1, 0},
                          setup{4294967295u, 77, "harbor_big_city.xml", 8, 4294967295u},
                          setup{12, 34, "harbor_little_city.xml", 3, 12345}}) {
        EXPECT_EQ(read_setup(setup_text(s), maps), s) << setup_text(s);
        // The head of a valid set-up yields the same game and ticket as the full read.
        EXPECT_EQ(read_setup_head(setup_text(s)), (setup_head{s.game, s.ticket})) << setup_text(s);
    }
}

TEST(versus_text, a_setup_that_makes_no_sense_is_refused) {
    // Each text breaks one rule: too few or too many fields, a path or a file outside `maps`, 0, 9
    // or a signed count, a seed of 2^32 that does not fit 32 bits, a plus sign, a double or
    // trailing blank, a lower-case prefix, game or ticket 0, missing numbers, or another prefix.
    for (const char* text :
         {"", "Setup: ", "Setup: 5 6 harbor_little_city.xml 3", "Setup: 5 6 harbor_little_city.xml 3 1 2",
          "Setup: 5 6 /etc/passwd 3 1", "Setup: 5 6 ../data/harbor_little_city.xml 3 1",
          "Setup: 5 6 harbor_little_city.xml 0 1", "Setup: 5 6 harbor_little_city.xml 9 1",
          "Setup: 5 6 harbor_little_city.xml -3 1", "Setup: 5 6 harbor_little_city.xml 3 4294967296",
          "Setup: 5 6 harbor_little_city.xml 3 +1", "Setup: 5 6 harbor_little_city.xml  3 1",
          "Setup: 5 6 harbor_little_city.xml 3 1 ", "setup: 5 6 harbor_little_city.xml 3 1",
          "Setup: 0 6 harbor_little_city.xml 3 1", "Setup: 5 0 harbor_little_city.xml 3 1",
          "Setup: harbor_little_city.xml 3 1", "Move: 5 6 harbor_little_city.xml 3 1"}) {
        EXPECT_EQ(read_setup(text, maps), std::nullopt) << '"' << text << '"';
    }
    // Whom a set-up answers is read even when the rest makes no sense.
    EXPECT_EQ(read_setup_head("Setup: 5 6 /etc/passwd 3 1"), (setup_head{5, 6}));
    // The head still needs a non-zero game and a numeric ticket after exactly one blank, and the
    // set-up prefix itself.
    for (const char* text : {"Setup: 5", "Setup: 5 x rest", "Setup: 0 6 rest", "Setup:  5 6 rest", "Join: 5 6"}) {
        EXPECT_EQ(read_setup_head(text), std::nullopt) << text;
    }
}

TEST(versus_text, a_move_names_its_game_turn_and_place_and_nothing_else_is_a_move) {
    // Values at the bounds are still valid: round 1000 is max_round, player 9 is max_player, a
    // place of 200 characters is max_place_name, and a place with blanks reads back whole.
    for (const move& m : {move{1, 1, 1, "Hauptbahnhof"}, move{4294967295u, 23, 9, "Platz der Republik"},
                         move{7, 1000, 2, std::string(200, 'x')}}) {
        EXPECT_EQ(read_move(move_text(m)), m) << move_text(m);
    }
    // Refused: no place or an empty place, a place without round or player, game 0, round 0 or
    // 1001, player 0 or 10, a negative round, no blank after the colon, a place of 201 characters.
    for (const std::string& text :
         {std::string(""), std::string("Move: "), std::string("Move: 7 1 1"), std::string("Move: 7 1 1 "),
          std::string("Move: Hauptbahnhof"), std::string("Move: 7 1 Hauptbahnhof"), std::string("Move: 0 1 1 Zoo"),
          std::string("Move: 7 0 1 Zoo"), std::string("Move: 7 1001 1 Zoo"), std::string("Move: 7 1 0 Zoo"),
          std::string("Move: 7 1 10 Zoo"), std::string("Move: 7 -1 1 Zoo"), std::string("Move:7 1 1 Zoo"),
          std::string("Move: 7 1 1 ") + std::string(201, 'x')}) {
        // Only the first 30 characters are printed, so the long place name does not flood the
        // failure message.
        EXPECT_EQ(read_move(text), std::nullopt) << text.substr(0, 30);
    }
}

TEST(versus_text, joins_leaves_and_probes_carry_their_numbers) {
    EXPECT_EQ(read_join(join_text(42)), 42u);
    // A ticket of 0 with a game, and a game of 0 with a ticket (a join that has no set-up yet),
    // are both leaves, as are both numbers at 2^32 - 1.
    for (const leave& l : {leave{42, 7, leave_reason::differ}, leave{42, 0, leave_reason::exit},
                           leave{0, 7, leave_reason::cancel}, leave{4294967295u, 4294967295u, leave_reason::told}}) {
        // The role at the end, given or empty, changes nothing that is read back.
        EXPECT_EQ(read_leave(leave_text(l, "Estate Agent")), l) << leave_text(l, "Estate Agent");
        EXPECT_EQ(read_leave(leave_text(l, "")), l) << leave_text(l, "");
    }
    // Every reason has a word of its own that reads back as that reason.
    for (leave_reason r : {leave_reason::differ, leave_reason::new_game, leave_reason::exit, leave_reason::cancel,
                           leave_reason::lost, leave_reason::told, leave_reason::silent, leave_reason::unable}) {
        EXPECT_NE(reason_word(r), "unknown");
        EXPECT_EQ(reason_of_word(reason_word(r)), r) << reason_word(r);
    }
    // A reason this window does not know, or none, is still a leave.
    EXPECT_EQ(read_leave("Leave: 5 6 tired Nestseeker"), (leave{5, 6, leave_reason::unknown}));
    // Neither a reason nor a role is needed after the two numbers.
    EXPECT_EQ(read_leave("Leave: 5 6"), (leave{5, 6, leave_reason::unknown}));
    EXPECT_EQ(read_probe(probe_text({3, 4})), (probe{3, 4}));
    EXPECT_EQ(read_answer(answer_text({3, 4})), (probe{3, 4}));
    // A probe is no answer and the other way round.
    EXPECT_EQ(read_answer(probe_text({3, 4})), std::nullopt);
    EXPECT_EQ(read_probe(answer_text({3, 4})), std::nullopt);
    for (const char* text : {"Join: ", "Join: 0", "Join: Nestseeker", "Join: 4 5", "join: 4"}) {
        EXPECT_EQ(read_join(text), std::nullopt) << text;
    }
    // Refused: no numbers, one number only, game and ticket both 0, a negative or non-numeric
    // ticket, a plus sign, no blank after the colon.
    for (const char* text : {"Leave: ", "Leave: Nestseeker", "Leave: 0 Nestseeker", "Leave:4", "Leave: 4",
                             "Leave: 0 0 exit Nestseeker", "Leave: 4 -1 exit", "Leave: 4 x exit", "Leave: +4 1"}) {
        EXPECT_EQ(read_leave(text), std::nullopt) << text;
    }
    // A probe needs exactly two numbers and a non-zero serial.
    for (const char* text : {"Here? ", "Here? 3", "Here? 3 0", "Here? 3 4 5", "Here? x 4"}) {
        EXPECT_EQ(read_probe(text), std::nullopt) << text;
    }
}

// The relay's own words are the role names, "Halleluja", "Down", "Gone" and the empty text;
// because of its prefix, no text of the game equals one, even when the place name is such a word.
TEST(versus_text, no_text_of_the_game_reads_as_a_word_of_the_relay) {
    for (const std::string& text :
         {move_text({1, 1, 1, "Halleluja"}), move_text({1, 1, 1, "Nestseeker"}), leave_text({1, 1, leave_reason::exit}, "Estate Agent"),
          join_text(1), setup_text({1, 1, "harbor_little_city.xml", 1, 1}), probe_text({1, 1}), answer_text({1, 1})}) {
        for (const char* word : {"Estate Agent", "Nestseeker", "Halleluja", "Down", "Gone", ""}) EXPECT_NE(text, word);
    }
}

}  // namespace
