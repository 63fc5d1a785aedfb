/*
 * Exercises the game loop end to end: each test scripts window events on a FAKE_KIT, constructs a
 * GAME, whose construction plays the whole game until the script ends it, and then checks the
 * board, the kit's drawing log or the script's counters. The board's cells are read as a flat list
 * of rows seven wide, where 35 + column is that column's bottom cell and 28 + column the one above
 * it; 1 marks the first player's stone and 2 the second's. The tests lean on INPUT's passes: at
 * most one stone per pass, and a key-down ends its pass.
 */
#include "connect/game.hpp"

#include "connect/fake_media.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace rowfall {
namespace {

using testing::FAKE_KIT;
using testing::SCRIPTED_EVENT;

// Key symbol of the digit key for n; only the last decimal digit counts, so digit(10) gives the
// same key as digit(0).
int digit(int n) { return key::digit_0 + n % 10; }

// Runs a local game on the scripted events; it must use up the script.
struct PLAYED {
    FAKE_KIT kit;
    // Copied from the board once the game has ended.
    std::vector<int> cells;
    int stones = 0;
    bool over = false;
    void run() {
        // Constructing the GAME runs the whole game on the kit's script, so the board read below
        // is the final one.
        GAME game(kit, GAME_SETTINGS{});
        cells = game.board().field();
        stones = game.board().stein_counter();
        over = game.board().game_over();
        // Rounds left over mean the game stopped before the script's last events, for example at
        // an earlier Esc, so those events were never played.
        EXPECT_TRUE(kit.script.rounds.empty()) << "the game ended before its script";
    }
};

TEST(GAME_LOOP, SetUpDrawsTwiceAndEscEndsWithoutAStone) {
    PLAYED p;
    p.kit.script.idle(20).keys({key::escape});
    p.run();
    EXPECT_EQ(p.stones, 0);
    EXPECT_EQ(std::count(p.kit.log.lines.begin(), p.kit.log.lines.end(), "flip"), 2);
    EXPECT_EQ(p.kit.script.rounds_after_script, 0);  // no pass after Esc
}

TEST(GAME_LOOP, ClosingTheWindowEndsAtOnce) {
    PLAYED p;
    // The close comes in the fourth round; it does not stop its pass, so the pass still runs to
    // seven rounds, and the game ends once that pass returns.
    p.kit.script.idle(3).quit();
    p.run();
    EXPECT_EQ(p.stones, 0);
    EXPECT_FALSE(p.over);
    EXPECT_EQ(p.kit.script.pauses, 7);  // the pass of the close, nothing after it
}

TEST(GAME_LOOP, ClicksInsideTheBoardChooseTheirColumn) {
    struct CASE {
        int x, y;
        std::optional<int> column;
    };
    // The cases fix the click area: x from 11 to 359 and y from 51 to 349 choose a column, and the
    // edge between columns 0 and 1 falls between x = 59 and x = 60; x = 300 lands in column 5.
    const std::vector<CASE> cases = {
        {10, 100, {}},  {11, 100, 0},  {60, 100, 1},   {59, 100, 0},   {359, 100, 6}, {360, 100, {}},
        {200, 50, {}},  {200, 51, 3},  {200, 349, 3},  {200, 350, {}}, {0, 0, {}},    {489, 349, {}},
    };
    for (const CASE& c : cases) {
        PLAYED p;
        p.kit.script.click(c.x, c.y).idle(10).keys({key::escape});
        p.run();
        if (c.column) {
            EXPECT_EQ(p.stones, 1) << c.x << "," << c.y;
            // The first stone of an empty column lands in its bottom cell, 35 + column.
            EXPECT_EQ(p.cells[static_cast<std::size_t>(35 + *c.column)], 1) << c.x << "," << c.y;
        } else {
            EXPECT_EQ(p.stones, 0) << c.x << "," << c.y;
        }
    }
}

TEST(GAME_LOOP, DigitsOneToSevenChooseColumnsAndOthersAreIgnored) {
    for (int n = 0; n <= 9; ++n) {
        PLAYED p;
        p.kit.script.keys({digit(n)}).release_all().keys({key::escape});
        p.run();
        // The 0 key reads as number 10, and 8 and 9 lie beyond the seven columns, so these place
        // nothing.
        if (n >= 1 && n <= 7) {
            EXPECT_EQ(p.stones, 1) << n;
            EXPECT_EQ(p.cells[static_cast<std::size_t>(35 + n - 1)], 1) << n;
        } else {
            EXPECT_EQ(p.stones, 0) << n;
        }
    }
}

TEST(GAME_LOOP, ADigitWinsOverAClickOfTheSamePass) {
    PLAYED p;
    // The click at x = 300 (column 5) and the key-down come in one pass; the digit's column 1 is
    // played, filling cell 36.
    p.kit.script.click(300, 100).keys({digit(2)}).keys({key::escape});
    p.run();
    EXPECT_EQ(p.stones, 1);
    EXPECT_EQ(p.cells[36], 1);
}

TEST(GAME_LOOP, AnIgnoredDigitLeavesTheClickOfItsPass) {
    PLAYED p;
    // Digit 9 is ignored, so the pass falls back to its click at x = 300, column 5.
    p.kit.script.click(300, 100).keys({digit(9)}).keys({key::escape});
    p.run();
    EXPECT_EQ(p.stones, 1);
    EXPECT_EQ(p.cells[35 + 5], 1);
}

TEST(GAME_LOOP, OneStonePerPass) {
    PLAYED p;
    // Two clicks in one pass give one stone (the last click's column);
    // two key-downs are two passes and two stones.
    p.kit.script.click(20, 100).click(320, 100).idle(8).keys({digit(3)}).keys({digit(3)}).keys({key::escape});
    p.run();
    EXPECT_EQ(p.stones, 3);
    EXPECT_EQ(p.cells[35 + 6], 1);
    // The first 3 puts the second player's stone at the bottom of column 2 and the second 3 the
    // first player's stone above it; cell 35 stays empty because the second click of that pass
    // replaced the first click's column 0.
    EXPECT_EQ(p.cells[35 + 2], 2);
    EXPECT_EQ(p.cells[28 + 2], 1);
    EXPECT_EQ(p.cells[35], 0);
}

TEST(GAME_LOOP, AfterAWinTheGameWaitsForEscOrClose) {
    for (const bool by_close : {false, true}) {
        PLAYED p;
        // Columns 0, 0, 1, 1, 2, 2, 3 alternate between the players, so the first player fills
        // bottom cells 35 to 38 and wins on the seventh stone, with the second player's three
        // stones above.
        for (const int column : {0, 0, 1, 1, 2, 2, 3}) p.kit.script.keys({digit(column + 1)}).release_all();
        p.kit.script.keys({digit(5)}).idle(40);  // ignored: the game is over
        if (by_close) {
            p.kit.script.quit();
        } else {
            p.kit.script.keys({key::escape});
        }
        p.run();
        EXPECT_TRUE(p.over);
        EXPECT_EQ(p.stones, 7);
        // The win message is the second-to-last thing logged, drawn at (50, 10).
        EXPECT_EQ(p.kit.log.lines[p.kit.log.lines.size() - 2], "text Spieler 1 hat Gewonnen! 50 10");
    }
}

TEST(GAME_LOOP, AFullColumnIsAMoveThatPlacesNothingLocally) {
    PLAYED p;
    // Six presses fill column 0 with stones alternating 1 and 2; the seventh finds it full, so the
    // first player is still to move.
    for (int i = 0; i < 7; ++i) p.kit.script.keys({digit(1)});
    p.kit.script.keys({digit(2)}).keys({key::escape});
    p.run();
    EXPECT_EQ(p.stones, 7);
    EXPECT_EQ(p.cells[36], 1);  // red again: the full column did not pass the turn
}

TEST(GAME_LOOP, AnUnknownEventEndsTheGameWithItsText) {
    FAKE_KIT kit;
    // Type 27 lies outside the types INPUT knows, so its dispatch throws out of GAME's
    // constructor.
    kit.script.raw(27);
    try {
        GAME game(kit, GAME_SETTINGS{});
        ADD_FAILURE();
    } catch (const MEDIA_FAILURE& failure) {
        EXPECT_STREQ(failure.what(), "Error: event is unknown, # is 27\n");
    }
}

TEST(GAME_LOOP, TheProgramsSettingsAreLocalPlayByDefault) {
    // The defaults come from build-time macros, so they are checked only in a build that keeps the
    // plain values.
    if (ROWFALL_NETWORK_GAME || ROWFALL_NETWORK_SERVER || ROWFALL_NETWORK_PORT != 15000) {
        GTEST_SKIP() << "built with other network settings";
    }
    const GAME_SETTINGS settings = GAME_SETTINGS::standard();
    EXPECT_FALSE(settings.network_game);
    EXPECT_FALSE(settings.network_server);
    EXPECT_EQ(settings.host, "127.0.0.1");
    EXPECT_EQ(settings.port, 15000);
}

}  // namespace
}  // namespace rowfall
