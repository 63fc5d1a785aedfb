/*
 * Tests the board against the fake media kit, whose screen logs each call as text, so draw output
 * is compared line by line with a log rebuilt from the grid. A fixture builds a 7 x 6 board that
 * needs four in a row and plays moves given as column digits. A parameterised table plays move
 * strings and checks that the game ends, with the right text, exactly at the last stone.
 */
#include "connect/board.hpp"

#include "connect/fake_media.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rowfall {
namespace {

using testing::FAKE_KIT;

struct BOARD_FIXTURE : ::testing::Test {
    FAKE_KIT kit;
    BOARD board{kit, 7, 6, 4};

    // Plays a string of column digits.
    void play(const std::string& columns) {
        for (const char c : columns) board.put_move(MOVE(c - '0'));
    }
    // Rebuilds the log of one draw(): clear, the 42 cell blits row by row, the label, the
    // indicator, seven column numbers and flip, 53 lines in all. The argument is the player who
    // placed the last stone.
    std::vector<std::string> draw_lines(int next_player_after_last) const {
        std::vector<std::string> out{"clear"};
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 7; ++x) {
                const int v = board.cell(x, y);
                out.push_back(std::string("blit ") + (v == 0 ? "leer.jpg" : v == 2 ? "stein2.jpg" : "stein1.jpg") +
                              " " + std::to_string(x * 50 + 10) + " " + std::to_string(y * 50 + 50));
            }
        }
        out.push_back("text Current 370 50");
        out.push_back(std::string("blit ") + (next_player_after_last == 2 ? "stein1.jpg" : "stein2.jpg") + " 400 75");
        for (int i = 1; i <= 7; ++i) out.push_back("text " + std::to_string(i) + " " + std::to_string(i * 50 - 30) + " 20");
        out.push_back("flip");
        return out;
    }
};

TEST_F(BOARD_FIXTURE, CreationOpensTheWindowAndDrawsTheEmptyBoardExactly) {
    // 7*50+140 = 490 and 6*50+50 = 350.
    ASSERT_EQ(kit.opened, std::vector<std::string>{"490x350"});
    EXPECT_EQ(kit.log.lines, draw_lines(2));
    EXPECT_EQ(kit.log.lines[1], "blit leer.jpg 10 50");
    // Entry 42 is the last cell blit, (6, 5), at 6*50+10 = 310 and 5*50+50 = 300.
    EXPECT_EQ(kit.log.lines[42], "blit leer.jpg 310 300");
    EXPECT_FALSE(board.game_over());
    EXPECT_EQ(board.aktueller_spieler(), 2);
    // 43 = 7*6+1.
    EXPECT_EQ(board.field().size(), 43u);
}

TEST_F(BOARD_FIXTURE, StonesDropToTheLowestFreeCellAndAlternate) {
    struct STEP {
        int column, cell, player;
    };
    // Column 6 on the bottom row is 6+5*7 = 41. A second stone in column 0 lands one row higher,
    // at 35-7 = 28.
    const std::vector<STEP> steps = {{0, 35, 1}, {0, 28, 2}, {6, 41, 1}, {0, 21, 2}, {3, 38, 1}, {3, 31, 2}};
    int placed = 0;
    for (const STEP& step : steps) {
        EXPECT_EQ(board.free_cell(step.column), step.cell);
        board.put_move(MOVE(step.column));
        ++placed;
        EXPECT_EQ(board.field()[static_cast<std::size_t>(step.cell)], step.player);
        EXPECT_EQ(board.aktueller_spieler(), step.player);
        EXPECT_EQ(board.stein_counter(), placed);
        EXPECT_EQ(board.zuletzt_gesetzter_stein_x(), step.column);
        EXPECT_EQ(board.zuletzt_gesetzter_stein_y(), (step.cell - step.column) / 7);
    }
}

TEST_F(BOARD_FIXTURE, IndicatorShowsTheNextPlayer) {
    board.put_move(MOVE(2));
    EXPECT_EQ(kit.log.lines.back(), "flip");
    // The indicator is ninth from the end, before the seven numbers and the flip. After player 1's
    // stone it shows stein2 for player 2.
    EXPECT_EQ(kit.log.lines[kit.log.lines.size() - 9], "blit stein2.jpg 400 75");
    board.put_move(MOVE(2));
    EXPECT_EQ(kit.log.lines[kit.log.lines.size() - 9], "blit stein1.jpg 400 75");
}

TEST_F(BOARD_FIXTURE, MovesThatPlaceNothingRedrawAndKeepThePlayer) {
    // Six alternating stones fill column 0 without a run of four and leave player 2 as the last to
    // move.
    play("000000");
    EXPECT_EQ(board.free_cell(0), -1);
    // A full column or an out-of-range column must log the same single draw and change nothing.
    for (const int column : {0, -1, 7, 100, -100}) {
        kit.log.lines.clear();
        board.put_move(MOVE(column));
        EXPECT_EQ(board.stein_counter(), 6) << column;
        EXPECT_EQ(board.aktueller_spieler(), 2) << column;
        EXPECT_FALSE(board.game_over()) << column;
        EXPECT_EQ(kit.log.lines, draw_lines(2)) << column;
    }
    // The next valid move still goes to player 1.
    board.put_move(MOVE(1));
    EXPECT_EQ(board.cell(1, 5), 1);
}

struct END_CASE {
    const char* name;
    const char* columns;
    bool over;
    const char* text;  // written at the end, if any
};

class BOARD_ENDS : public BOARD_FIXTURE, public ::testing::WithParamInterface<END_CASE> {};

TEST_P(BOARD_ENDS, EndsExactlyAtTheLastStone) {
    const END_CASE& c = GetParam();
    const std::string columns = c.columns;
    // Every move but the last is played first, so a game that ends too early fails here.
    play(columns.substr(0, columns.size() - 1));
    ASSERT_FALSE(board.game_over()) << "ended early";
    kit.log.lines.clear();
    board.put_move(MOVE(columns.back() - '0'));
    EXPECT_EQ(board.game_over(), c.over);
    if (c.text != nullptr) {
        ASSERT_GE(kit.log.lines.size(), 2u);
        // The result text comes just before the final flip.
        EXPECT_EQ(kit.log.lines[kit.log.lines.size() - 2], std::string("text ") + c.text + " 50 10");
    } else {
        for (const std::string& line : kit.log.lines) EXPECT_EQ(line.find("50 10"), std::string::npos) << line;
    }
}

// no_win_across_the_row_wrap puts player 1 on (5,4), (6,4), (0,5) and (1,5), flat indices 33 to
// 36, which are adjacent in the vector but do not lie in one row. win_with_the_42nd shows that a
// win beats the draw.
INSTANTIATE_TEST_SUITE_P(
    Table, BOARD_ENDS,
    ::testing::Values(END_CASE{"horizontal", "0011223", true, "Spieler 1 hat Gewonnen!"},
                      END_CASE{"vertical", "0101010", true, "Spieler 1 hat Gewonnen!"},
                      END_CASE{"rising_diagonal", "01122323363", true, "Spieler 1 hat Gewonnen!"},
                      END_CASE{"falling_diagonal", "65544343303", true, "Spieler 1 hat Gewonnen!"},
                      END_CASE{"completed_in_the_middle", "0011332", true, "Spieler 1 hat Gewonnen!"},
                      END_CASE{"row_of_five", "001133442", true, "Spieler 1 hat Gewonnen!"},
                      END_CASE{"player_two_vertical", "01010161", true, "Spieler 2 hat Gewonnen!"},
                      END_CASE{"no_win_across_the_row_wrap", "0516536", false, nullptr},
                      END_CASE{"three_only", "001122", false, nullptr},
                      END_CASE{"draw_at_42", "532315310141250566206042303423260411544566", true, "Unentschieden!"},
                      END_CASE{"win_with_the_42nd", "416210144241363310466123232265505465550003", true,
                               "Spieler 2 hat Gewonnen!"}),
    [](const ::testing::TestParamInfo<END_CASE>& info) { return std::string(info.param.name); });

TEST_F(BOARD_FIXTURE, AWinIsDrawnTwiceThenTheTextStays) {
    play("001122");
    kit.log.lines.clear();
    // The winning stone logs put_move's draw, then show_result's draw, the text and a flip.
    board.put_move(MOVE(3));
    std::vector<std::string> expected = draw_lines(1);
    const std::vector<std::string> again = draw_lines(1);
    expected.insert(expected.end(), again.begin(), again.end());
    expected.push_back("text Spieler 1 hat Gewonnen! 50 10");
    expected.push_back("flip");
    EXPECT_EQ(kit.log.lines, expected);
}

TEST_F(BOARD_FIXTURE, CountsAStraightRunWithoutTheStartCell) {
    // From (2, 5) going left, (1, 5) and (0, 5) are player 1's, so the count is 2. From (0, 5)
    // with 5 already counted, (1, 5) adds one to make 6.
    play("0011");  // red (0,5) (1,5), blue (0,4) (1,4)
    EXPECT_EQ(board.count_in_direction(2, 5, -1, 0, 1, 0), 2);
    EXPECT_EQ(board.count_in_direction(2, 5, -1, 0, 2, 0), 0);
    EXPECT_EQ(board.count_in_direction(0, 5, 1, 0, 1, 5), 6);
    EXPECT_EQ(board.count_in_direction(6, 5, 1, 0, 0, 0), 0);  // off the board at once
}

// Each picture file is made missing in turn, and construction must throw that file's load failure
// instead of finishing.
TEST(BOARD_PICTURES, AMissingPictureIsAMediaFailureNamingTheFile) {
    for (const char* file : {BOARD::stone_red_file, BOARD::stone_blue_file, BOARD::stone_none_file}) {
        FAKE_KIT kit;
        kit.log.missing_files.insert(file);
        try {
            BOARD board(kit, 7, 6, 4);
            ADD_FAILURE() << file;
        } catch (const MEDIA_FAILURE& failure) {
            EXPECT_EQ(std::string(failure.what()), std::string("Unable to create a surface from file:.\n") + file);
        }
    }
}

}  // namespace
}  // namespace rowfall
