/*
 * Tests INPUT's passes on a FAKE_KIT script: how many rounds a pass takes, how long its quiet
 * rounds wait, which flags each event sets, and that unknown event types throw. The fixture's
 * INPUT lives on across calls within a test, so key_wait_counter carries from one pass to the next
 * and later counts depend on earlier passes.
 */
#include "connect/input.hpp"

#include "connect/fake_media.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace rowfall {
namespace {

using testing::FAKE_KIT;
using testing::EVENT_SCRIPT;
using testing::SCRIPTED_EVENT;

struct INPUT_FIXTURE : ::testing::Test {
    FAKE_KIT kit;
    INPUT in{kit};
    // Rounds a pass used, counted as the pauses it added; each idle round pauses exactly once,
    // whether it waits or not.
    long rounds_used(const std::function<void()>& pass) {
        const long before = kit.script.pauses;
        pass();
        return kit.script.pauses - before;
    }
};

TEST_F(INPUT_FIXTURE, AQuietPassEndsAfterSevenRoundsAndResetsTheCounter) {
    EXPECT_EQ(rounds_used([&] { in.process(); }), 7);
    EXPECT_EQ(in.key_wait_counter(), 0);
    // The first pass reset the counter to 0, so the second again takes seven rounds.
    EXPECT_EQ(rounds_used([&] { in.process(); }), 7);  // every idle round yields once
}

TEST_F(INPUT_FIXTURE, OnlyQuietRoundsBeforeAnyInputWait) {
    EXPECT_GE(INPUT::idle_pause_ms, 5);   // an idle board must not spin
    EXPECT_LE(INPUT::idle_pause_ms, 16);  // nor keep input waiting longer than a frame
    EXPECT_GT(INPUT::watched_pause_ms, INPUT::idle_pause_ms);  // a wait that input ends may be longer
    struct CASE {
        const char* name;
        std::function<void(EVENT_SCRIPT&)> input;
        long rounds;
        long waiting_rounds;
    };
    // Per case: a click in round 3 stops further waits but not the pass (7 rounds, 2 waiting); a
    // key in round 3 ends the pass there (3, 2); Esc in round 1 gives one round that does not
    // wait; key up has no handler, so the pass stays quiet.
    const std::vector<CASE> cases = {
        {"quiet", [](EVENT_SCRIPT&) {}, 7, 7},
        {"click", [](EVENT_SCRIPT& s) { s.idle(2).click(100, 100); }, 7, 2},
        {"key", [](EVENT_SCRIPT& s) { s.idle(2).keys({key::digit_0 + 3}); }, 3, 2},
        {"esc", [](EVENT_SCRIPT& s) { s.keys({key::escape}); }, 1, 0},
        {"close", [](EVENT_SCRIPT& s) { s.idle(3).quit(); }, 7, 3},
        {"key up", [](EVENT_SCRIPT& s) { s.release_all(); }, 7, 7},  // no handler: still quiet
    };
    for (const bool sees_input_come : {false, true}) {
        // Length of each waiting round, chosen as INPUT chooses it from the kit.
        const long wait = sees_input_come ? INPUT::watched_pause_ms : INPUT::idle_pause_ms;
        for (const CASE& c : cases) {
            // A fresh kit and INPUT per case, so every case starts with the counter at 0.
            FAKE_KIT fresh;
            fresh.script.sees_input_come = sees_input_come;
            INPUT pass(fresh);
            c.input(fresh.script);
            pass.process();
            EXPECT_EQ(fresh.script.pauses, c.rounds) << c.name;
            EXPECT_EQ(fresh.script.paused_ms, c.waiting_rounds * wait) << c.name << " " << sees_input_come;
            // The next pass is quiet and waits in each of its rounds again.
            const long next_rounds = 7 - pass.key_wait_counter();
            fresh.script.paused_ms = 0;
            pass.process();
            EXPECT_EQ(fresh.script.paused_ms, next_rounds * wait) << c.name << " " << sees_input_come;
        }
    }
}

TEST_F(INPUT_FIXTURE, AKeyEndsThePassAtTheEndOfItsRoundAndKeepsTheCounter) {
    // Two quiet rounds, then a key-down of 4 in the third round.
    kit.script.idle(2).keys({key::digit_0 + 4});
    EXPECT_EQ(rounds_used([&] { in.process(); }), 3);
    EXPECT_TRUE(in.number_pressed());
    EXPECT_EQ(in.pressed_number(), 4);
    // Three idle rounds counted; a stop by a key leaves the count unreset.
    EXPECT_EQ(in.key_wait_counter(), 3);
    // The next pass starts from 3: four more rounds.
    EXPECT_EQ(rounds_used([&] { in.process(); }), 4);
    EXPECT_FALSE(in.number_pressed());
    EXPECT_EQ(in.pressed_number(), 0);
}

TEST_F(INPUT_FIXTURE, DigitsAreReadFromTheKeyState) {
    struct CASE {
        std::set<int> held;
        int number;
    };
    // The 0 key alone reads as 10; with several digits held, the one latest in the scan order 0 to
    // 9 wins, whatever the order listed.
    const std::vector<CASE> cases = {
        {{key::digit_0 + 1}, 1},
        {{key::digit_0 + 7}, 7},
        {{key::digit_0}, 10},
        {{key::digit_0 + 3, key::digit_0 + 5}, 5},  // the last digit examined wins
        {{key::digit_0, key::digit_0 + 2}, 2},
        {{key::digit_0 + 9, key::digit_0}, 9},
    };
    for (const CASE& c : cases) {
        kit.script.keys(c.held);
        in.process();
        EXPECT_TRUE(in.number_pressed());
        EXPECT_EQ(in.pressed_number(), c.number);
        EXPECT_FALSE(in.esc_pressed());
    }
}

TEST_F(INPUT_FIXTURE, KeyFlags) {
    // One key-down with all six keys held and no digit among them.
    kit.script.keys({key::left, key::right, key::up, key::down, key::return_key, key::full_stop});
    in.process();
    EXPECT_TRUE(in.left_pressed() && in.right_pressed() && in.up_pressed() && in.down_pressed());
    EXPECT_TRUE(in.enter_pressed() && in.dot_pressed());
    EXPECT_FALSE(in.number_pressed() || in.esc_pressed());
    // This quiet pass clears the previous pass's flags at its start.
    in.process();
    EXPECT_FALSE(in.left_pressed() || in.enter_pressed() || in.dot_pressed());
}

TEST_F(INPUT_FIXTURE, AHeldKeyCountsAtEveryKeyDown) {
    // The second key-down holds 5 and adds 3; the scan reaches 5 after 3, so 5 is read again.
    kit.script.keys({key::digit_0 + 5}).keys({key::digit_0 + 5, key::digit_0 + 3});
    in.process();
    in.process();
    EXPECT_EQ(in.pressed_number(), 5);  // pressing 3 while 5 is held
}

TEST_F(INPUT_FIXTURE, EscStopsAndCloseDoesNot) {
    kit.script.keys({key::escape});
    EXPECT_EQ(rounds_used([&] { in.process(); }), 1);
    EXPECT_TRUE(in.esc_pressed());
    // The Esc pass left the counter at 1; this quiet pass runs six rounds and resets it to 0, so
    // the close's pass below starts fresh.
    kit.script.release_all().idle(3);
    in.process();
    EXPECT_FALSE(in.esc_pressed());
    kit.script.quit();
    EXPECT_EQ(rounds_used([&] { in.process(); }), 7);  // the close does not stop the pass
    // The close sets esc_pressed even though it does not stop the pass.
    EXPECT_TRUE(in.esc_pressed());
}

TEST_F(INPUT_FIXTURE, AClickIsKeptForItsPassOnly) {
    kit.script.click(123, 77);
    EXPECT_EQ(rounds_used([&] { in.process(); }), 7);
    EXPECT_EQ(in.mouse_click_x(), 123);
    EXPECT_EQ(in.mouse_click_y(), 77);
    in.process();
    // Zero is what clear_flags leaves, not a click position.
    EXPECT_EQ(in.mouse_click_x(), 0);
    EXPECT_EQ(in.mouse_click_y(), 0);
}

TEST_F(INPUT_FIXTURE, AllPendingEventsOfARoundAreHandled) {
    // Three events queued for one round: a click, a key-down with digit 2 held, then another
    // click.
    kit.script.together({SCRIPTED_EVENT{EVENT{event_type::mouse_button_down, 30, 60}, false, {}},
                         SCRIPTED_EVENT{EVENT{event_type::key_down, 0, 0}, true, {key::digit_0 + 2}},
                         SCRIPTED_EVENT{EVENT{event_type::mouse_button_down, 80, 90}, false, {}}});
    // The key-down stops the pass after this single round, yet the click after it is still
    // handled, so x is 80.
    EXPECT_EQ(rounds_used([&] { in.process(); }), 1);
    EXPECT_EQ(in.pressed_number(), 2);
    EXPECT_EQ(in.mouse_click_x(), 80);
}

TEST_F(INPUT_FIXTURE, EventTypesWithoutAHandlerAreKnownOrAFailure) {
    // Known types without a handler; 2, 5 and 12 are left out because they have handlers.
    for (const int type : {1, 3, 4, 6, 7, 8, 9, 10, 11, 13, 16, 17, 24}) {
        kit.script.raw(type);
        EXPECT_NO_THROW(in.process()) << type;
    }
    // Types just outside the known ranges: 0; 14 and 15 between 13 and 16; 18 and 23 between 17
    // and 24; 25 and 31 above 24.
    for (const int type : {0, 14, 15, 18, 23, 25, 31}) {
        kit.script.raw(type);
        try {
            in.process();
            ADD_FAILURE() << type;
        } catch (const MEDIA_FAILURE& failure) {
            EXPECT_EQ(std::string(failure.what()), "Error: event is unknown, # is " + std::to_string(type) + "\n");
        }
        // Drops what the script still holds after the throw, so the next type's pass starts from
        // its own event.
        kit.script.rounds.clear();
    }
}

}  // namespace
}  // namespace rowfall
