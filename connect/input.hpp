// INPUT: one polling pass over the window's events, recording which keys
// were down, the last mouse press and whether the window was closed.
#pragma once

#include "connect/media.hpp"

#include <memory>

namespace rowfall {

// SDL 1.2 key symbols read by the key-down handler.
namespace key {
inline constexpr int escape = 27;
inline constexpr int return_key = 13;
inline constexpr int full_stop = 46;
inline constexpr int digit_0 = 48;
inline constexpr int up = 273;
inline constexpr int down = 274;
inline constexpr int right = 275;
inline constexpr int left = 276;
}  // namespace key

class INPUT {
public:
    // Idle rounds counted before a pass ends by itself.
    static constexpr int idle_rounds = 6;
    // Wait of a quiet idle round where the kit cannot see input come: an
    // idle board wakes about 100 times a second, and input waits at most
    // this long for its round.
    static constexpr int idle_pause_ms = 10;
    // Wait of a quiet idle round where the kit sees input come (X11): input
    // ends the wait at once, so this bound only sets how often an idle
    // board wakes: 10 times a second.
    static constexpr int watched_pause_ms = 100;

    // make
    explicit INPUT(MEDIA_KIT& kit);

    // One polling pass: rounds of (every pending event, then one idle call)
    // until a round ends with the stop flag set.
    void process();
    // Waits until `descriptor` is ready for reading (for writing when
    // `for_writing`) and watches the window meanwhile: true once it is
    // ready; false when Esc, the window's close or SIGINT or SIGTERM came
    // first (esc_pressed() then holds). Other input is handled as in a pass
    // and ends nothing; the flags start cleared as in a pass.
    bool wait_for(int descriptor, bool for_writing = false);

    bool left_pressed() const { return left_pressed_; }
    bool right_pressed() const { return right_pressed_; }
    bool up_pressed() const { return up_pressed_; }
    bool down_pressed() const { return down_pressed_; }
    bool enter_pressed() const { return enter_pressed_; }
    bool esc_pressed() const { return esc_pressed_; }
    bool number_pressed() const { return number_pressed_; }
    bool dot_pressed() const { return dot_pressed_; }
    int key_wait_counter() const { return key_wait_counter_; }
    int pressed_number() const { return pressed_number_; }
    int mouse_click_x() const { return mouse_click_x_; }
    int mouse_click_y() const { return mouse_click_y_; }

private:
    void on_key_down();
    void on_quit();
    void on_mouse_button_down(const EVENT& event);
    void on_idle();
    void dispatch(const EVENT& event);
    void clear_flags();

    std::unique_ptr<EVENT_SOURCE> event_loop_;
    int quiet_wait_ms_;  // idle_pause_ms or watched_pause_ms, as the kit allows
    bool stop_requested_ = false;
    // A click or the window's close came in this pass: its remaining
    // rounds do not wait.
    bool input_came_ = false;
    bool left_pressed_ = false;
    bool right_pressed_ = false;
    bool up_pressed_ = false;
    bool down_pressed_ = false;
    bool enter_pressed_ = false;
    bool esc_pressed_ = false;
    bool number_pressed_ = false;
    bool dot_pressed_ = false;
    int key_wait_counter_ = 0;
    int pressed_number_ = 0;
    int mouse_click_x_ = 0;
    int mouse_click_y_ = 0;
};

// Whether the event loop knows an SDL 1.2 event type (1 to 13, 16, 17, 24).
bool is_handled_event_type(int type);

}  // namespace rowfall
