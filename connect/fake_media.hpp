// Test doubles of the drawing and event seams. The screen logs every call
// as a line of text; the events play a script of rounds.
#pragma once

#include "connect/media.hpp"

#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <poll.h>

namespace rowfall::testing {

struct FAKE_PICTURE : PICTURE {
    std::string name;
    int w, h;
    FAKE_PICTURE(std::string a_name, int a_w, int a_h) : name(std::move(a_name)), w(a_w), h(a_h) {}
    int width() const override { return w; }
    int height() const override { return h; }
};

struct FAKE_LOG {
    std::vector<std::string> lines;
    std::set<std::string> missing_files;
    int picture_size = 50;
};

class FAKE_SCREEN : public SCREEN {
public:
    explicit FAKE_SCREEN(FAKE_LOG& log) : log_(log) {}
    std::unique_ptr<PICTURE> load_picture(const std::string& file_name) override {
        if (log_.missing_files.count(file_name) != 0) {
            throw MEDIA_FAILURE("Unable to create a surface from file:.\n" + file_name);
        }
        const std::size_t slash = file_name.find_last_of('/');
        return std::make_unique<FAKE_PICTURE>(file_name.substr(slash + 1), log_.picture_size, log_.picture_size);
    }
    void clear() override { log_.lines.push_back("clear"); }
    void blit(const PICTURE& picture, int x, int y) override {
        log_.lines.push_back("blit " + static_cast<const FAKE_PICTURE&>(picture).name + " " + std::to_string(x) +
                             " " + std::to_string(y));
    }
    void draw_text(const std::string& text, int x, int y) override {
        log_.lines.push_back("text " + text + " " + std::to_string(x) + " " + std::to_string(y));
    }
    void flip() override { log_.lines.push_back("flip"); }

private:
    FAKE_LOG& log_;
};

// A scripted event: when polled it also sets the keys that are down.
struct SCRIPTED_EVENT {
    EVENT event;
    bool sets_keys = false;
    std::set<int> keys;
};

struct EVENT_SCRIPT {
    // Each round is the list of events pending at that round.
    std::deque<std::vector<SCRIPTED_EVENT>> rounds;
    std::set<int> keys_down;
    long pauses = 0;
    long paused_ms = 0;
    long rounds_after_script = 0;
    long dry_limit = 100000;
    // Whether the events claim that a wait ends when input comes.
    bool sees_input_come = false;
    // Rounds of input that come during waits for a descriptor: a wait that
    // finds its descriptor quiet for its whole time takes the first of them
    // as input that came (put before the pending rounds).
    std::deque<std::vector<SCRIPTED_EVENT>> wait_rounds;
    // Called when a wait takes one of the wait rounds.
    std::function<void()> on_wait_round;

    EVENT_SCRIPT& idle(int count = 1) {
        for (int i = 0; i < count; ++i) rounds.emplace_back();
        return *this;
    }
    // Key down with the given keys held (state replaced), in a round of its own.
    EVENT_SCRIPT& keys(std::set<int> held) {
        rounds.push_back({SCRIPTED_EVENT{EVENT{event_type::key_down, 0, 0}, true, std::move(held)}});
        return *this;
    }
    EVENT_SCRIPT& release_all() {
        rounds.push_back({SCRIPTED_EVENT{EVENT{3, 0, 0}, true, {}}});
        return *this;
    }
    EVENT_SCRIPT& click(int x, int y) {
        rounds.push_back({SCRIPTED_EVENT{EVENT{event_type::mouse_button_down, x, y}, false, {}}});
        return *this;
    }
    EVENT_SCRIPT& quit() {
        rounds.push_back({SCRIPTED_EVENT{EVENT{event_type::quit, 0, 0}, false, {}}});
        return *this;
    }
    EVENT_SCRIPT& raw(int type) {
        rounds.push_back({SCRIPTED_EVENT{EVENT{type, 0, 0}, false, {}}});
        return *this;
    }
    // One round of input during a wait: the close, Esc, a click, keys.
    EVENT_SCRIPT& quit_while_waiting() {
        wait_rounds.push_back({SCRIPTED_EVENT{EVENT{event_type::quit, 0, 0}, false, {}}});
        return *this;
    }
    EVENT_SCRIPT& keys_while_waiting(std::set<int> held) {
        wait_rounds.push_back({SCRIPTED_EVENT{EVENT{event_type::key_down, 0, 0}, true, std::move(held)}});
        return *this;
    }
    EVENT_SCRIPT& click_while_waiting(int x, int y) {
        wait_rounds.push_back({SCRIPTED_EVENT{EVENT{event_type::mouse_button_down, x, y}, false, {}}});
        return *this;
    }
    // Several events pending in one round.
    EVENT_SCRIPT& together(std::vector<SCRIPTED_EVENT> events) {
        rounds.push_back(std::move(events));
        return *this;
    }
};

class FAKE_EVENTS : public EVENT_SOURCE {
public:
    explicit FAKE_EVENTS(EVENT_SCRIPT& script) : script_(script) {}
    bool poll(EVENT& event) override {
        if (script_.rounds.empty()) {
            if (++script_.rounds_after_script > script_.dry_limit) throw std::runtime_error("fake events ran dry");
            return false;
        }
        auto& round = script_.rounds.front();
        if (round.empty()) {
            script_.rounds.pop_front();  // this round's events are all handed out
            return false;
        }
        SCRIPTED_EVENT next = round.front();
        round.erase(round.begin());
        if (next.sets_keys) script_.keys_down = next.keys;
        event = next.event;
        return true;
    }
    bool is_key_down(int key_symbol) const override { return script_.keys_down.count(key_symbol) != 0; }
    void pause(int milliseconds) override {
        ++script_.pauses;
        script_.paused_ms += milliseconds;
    }
    bool sees_input_come() const override { return script_.sees_input_come; }
    // Really waits for the descriptor, for the whole time.
    WAKE_UP wait(int descriptor, bool for_writing, int milliseconds) override {
        WAKE_UP woke;
        pollfd watched{descriptor, static_cast<short>(for_writing ? POLLOUT : POLLIN), 0};
        woke.ready = ::poll(&watched, 1, milliseconds) > 0;
        if (!woke.ready && !script_.wait_rounds.empty()) {
            script_.rounds.push_front(std::move(script_.wait_rounds.front()));
            script_.wait_rounds.pop_front();
            woke.input = true;
            if (script_.on_wait_round) script_.on_wait_round();
        }
        return woke;
    }

private:
    EVENT_SCRIPT& script_;
};

class FAKE_KIT : public MEDIA_KIT {
public:
    FAKE_LOG log;
    EVENT_SCRIPT script;
    std::vector<std::string> opened;

    std::unique_ptr<SCREEN> open_screen(int width, int height, bool full_screen) override {
        opened.push_back(std::to_string(width) + "x" + std::to_string(height) + (full_screen ? " full" : ""));
        return std::make_unique<FAKE_SCREEN>(log);
    }
    std::unique_ptr<EVENT_SOURCE> open_events() override { return std::make_unique<FAKE_EVENTS>(script); }
};

}  // namespace rowfall::testing
