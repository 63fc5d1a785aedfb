/*
 * Turns window input into flags for the game. process() drains all pending events in rounds, each
 * followed by one idle round that pauses and counts, until a key-down, Esc or the seventh round in
 * a row ends the pass. wait_for() instead watches a descriptor and the window together, with the
 * same handlers. Flags are cleared at the start of each pass or wait, while key_wait_counter_
 * carries over from pass to pass.
 */
#include "connect/input.hpp"

#include <string>

namespace rowfall {

bool is_handled_event_type(int type) {
    return (type >= 1 && type <= 13) || type == 16 || type == 17 || type == 24;
}

INPUT::INPUT(MEDIA_KIT& kit)
    : event_loop_(kit.open_events()),
      quiet_wait_ms_(event_loop_->sees_input_come() ? watched_pause_ms : idle_pause_ms) {}

// key_wait_counter_ is left alone here, so a pass ended early by a key resumes the count in the
// next pass.
void INPUT::clear_flags() {
    left_pressed_ = right_pressed_ = up_pressed_ = down_pressed_ = false;
    enter_pressed_ = esc_pressed_ = number_pressed_ = dot_pressed_ = false;
    pressed_number_ = 0;
    mouse_click_x_ = 0;
    mouse_click_y_ = 0;
    stop_requested_ = false;
    input_came_ = false;
}

void INPUT::process() {
    clear_flags();
    while (!stop_requested_) {
        EVENT event;
        while (event_loop_->poll(event)) dispatch(event);
        on_idle();
    }
}

bool INPUT::wait_for(int descriptor, bool for_writing) {
    clear_flags();
    for (;;) {
        // Each wait ends on input or a signal at once; its time only bounds
        // how often a quiet wait wakes.
        const WAKE_UP woke = event_loop_->wait(descriptor, for_writing, quiet_wait_ms_);
        if (woke.input) {
            EVENT event;
            while (event_loop_->poll(event)) dispatch(event);
            // Checked before ready, so Esc or a close wins when the descriptor became ready in the
            // same wake-up.
            if (esc_pressed_) return false;
        }
        if (woke.ready) return true;
    }
}

void INPUT::dispatch(const EVENT& event) {
    if (!is_handled_event_type(event.type)) {
        throw MEDIA_FAILURE("Error: event is unknown, # is " + std::to_string(event.type) + "\n");
    }
    switch (event.type) {
        case event_type::key_down: on_key_down(); break;
        case event_type::quit: on_quit(); break;
        case event_type::mouse_button_down: on_mouse_button_down(event); break;
        // Types such as key up (3) pass without effect.
        default: break;  // known, no handler attached
    }
}

void INPUT::on_key_down() {
    // Keys are read from the current key state, not from the event, so every key-down counts all
    // keys held at that moment.
    const EVENT_SOURCE& keys = *event_loop_;
    if (keys.is_key_down(key::escape)) {
        esc_pressed_ = true;
        stop_requested_ = true;
    }
    if (keys.is_key_down(key::left)) left_pressed_ = true;
    if (keys.is_key_down(key::right)) right_pressed_ = true;
    if (keys.is_key_down(key::up)) up_pressed_ = true;
    if (keys.is_key_down(key::down)) down_pressed_ = true;
    if (keys.is_key_down(key::return_key)) enter_pressed_ = true;
    if (keys.is_key_down(key::full_stop)) dot_pressed_ = true;
    for (int digit = 0; digit <= 9; ++digit) {
        if (keys.is_key_down(key::digit_0 + digit)) {
            number_pressed_ = true;
            // Digits are scanned from 0 to 9 and the last one down wins; the 0 key maps to 10, so
            // with 0 and 2 held the number is 2.
            pressed_number_ = digit == 0 ? 10 : digit;
        }
    }
    stop_requested_ = true;
}

// No stop flag: the pass keeps running its rounds, only without waiting.
void INPUT::on_quit() {
    esc_pressed_ = true;
    input_came_ = true;
}

void INPUT::on_mouse_button_down(const EVENT& event) {
    mouse_click_x_ = event.x;
    mouse_click_y_ = event.y;
    input_came_ = true;
}

void INPUT::on_idle() {
    // Only a quiet round waits: a key (which stops the loop), a click or
    // the close goes to the game without a wait.
    event_loop_->pause(stop_requested_ || input_came_ ? 0 : quiet_wait_ms_);
    // From a counter of 0, six rounds raise it and the seventh stops the pass and resets it,
    // giving seven rounds; a pass begun at 3 stops after four.
    if (key_wait_counter_ < idle_rounds) {
        ++key_wait_counter_;
    } else {
        stop_requested_ = true;
        key_wait_counter_ = 0;
    }
}

}  // namespace rowfall
