// The texts of the "Versus" mode: written and read back, and refused when
// they could name a file, a count or a seed that the game must not take.
#include "client/message/versus_text.hpp"

#include <gtest/gtest.h>

namespace {

using namespace nestseek::versus;

const std::vector<std::string> maps{"harbor_little_city.xml", "harbor_big_city.xml"};

TEST(versus_text, a_setup_is_read_back_as_written) {
    for (const setup& s : {setup{"harbor_little_city.xml", 1, 0}, setup{"harbor_big_city.xml", 8, 4294967295u},
                          setup{"harbor_little_city.xml", 3, 12345}}) {
        EXPECT_EQ(read_setup(setup_text(s), maps), s) << setup_text(s);
    }
}

TEST(versus_text, a_setup_that_makes_no_sense_is_refused) {
    for (const char* text : {"", "Setup: ", "Setup: harbor_little_city.xml 3", "Setup: harbor_little_city.xml 3 1 2",
                             "Setup: /etc/passwd 3 1", "Setup: ../data/harbor_little_city.xml 3 1",
                             "Setup: harbor_little_city.xml 0 1", "Setup: harbor_little_city.xml 9 1",
                             "Setup: harbor_little_city.xml -3 1", "Setup: harbor_little_city.xml 3 4294967296",
                             "Setup: harbor_little_city.xml 3 +1", "Setup: harbor_little_city.xml  3 1",
                             "Setup: harbor_little_city.xml 3 1 ", "setup: harbor_little_city.xml 3 1",
                             "Move: harbor_little_city.xml 3 1"}) {
        EXPECT_EQ(read_setup(text, maps), std::nullopt) << '"' << text << '"';
    }
}

TEST(versus_text, a_move_names_its_place_and_nothing_else_is_a_move) {
    EXPECT_EQ(read_move(move_text("Hauptbahnhof")), "Hauptbahnhof");
    EXPECT_EQ(read_move(move_text("Platz der Republik")), "Platz der Republik");
    for (const std::string& text : {std::string(""), std::string("Move: "), std::string("Move:Hauptbahnhof"),
                                   std::string("Hauptbahnhof"), std::string("Move: ") + std::string(201, 'x')}) {
        EXPECT_EQ(read_move(text), std::nullopt) << text.substr(0, 20);
    }
}

TEST(versus_text, no_text_of_the_game_reads_as_a_word_of_the_relay) {
    for (const std::string& text : {move_text("Halleluja"), move_text("Nestseeker"), leave_text("Estate Agent"),
                                   join_text("Nestseeker"), join_text(""),
                                   setup_text({"harbor_little_city.xml", 1, 1})}) {
        for (const char* word : {"Estate Agent", "Nestseeker", "Halleluja", "Down", ""}) EXPECT_NE(text, word);
    }
    EXPECT_TRUE(is_leave(leave_text("Nestseeker")));
    EXPECT_FALSE(is_leave(move_text("Leave")));
    EXPECT_TRUE(is_join(join_text("Nestseeker")));
    for (const std::string& text : {move_text("Join"), leave_text("Nestseeker"), std::string("Join:Nestseeker"),
                                   std::string("Nestseeker"), std::string("join: Nestseeker")}) {
        EXPECT_FALSE(is_join(text)) << text;
    }
}

}  // namespace
