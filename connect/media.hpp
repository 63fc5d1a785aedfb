// The two seams between the game and the multimedia layer: drawing
// (SCREEN, PICTURE) and events (EVENT_SOURCE), opened through a MEDIA_KIT.
// The program uses the SDL kit; tests use fakes.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace rowfall {

// A failure of the multimedia layer: its text goes to standard output and
// the program ends with status 1.
class MEDIA_FAILURE : public std::runtime_error {
public:
    explicit MEDIA_FAILURE(const std::string& text) : std::runtime_error(text) {}
};

class PICTURE {
public:
    virtual ~PICTURE() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
};

class SCREEN {
public:
    virtual ~SCREEN() = default;
    virtual std::unique_ptr<PICTURE> load_picture(const std::string& file_name) = 0;
    // Fills the whole screen with black.
    virtual void clear() = 0;
    virtual void blit(const PICTURE& picture, int x, int y) = 0;
    // Writes with the bitmap font, first character's cell at (x, y).
    virtual void draw_text(const std::string& text, int x, int y) = 0;
    virtual void flip() = 0;
};

// SDL 1.2 event types as the event loop sees them.
namespace event_type {
inline constexpr int key_down = 2;
inline constexpr int mouse_button_down = 5;
inline constexpr int quit = 12;
}  // namespace event_type

struct EVENT {
    int type = 0;
    int x = 0;  // position of a mouse button event
    int y = 0;
};

// What ended a wait for a descriptor; both may hold.
struct WAKE_UP {
    bool ready = false;  // the descriptor is ready (or failed: its next call tells)
    bool input = false;  // input is queued, or a signal came (SDL queues a quit for SIGINT and SIGTERM)
};

class EVENT_SOURCE {
public:
    virtual ~EVENT_SOURCE() = default;
    // Takes the next pending event; false when none is waiting.
    virtual bool poll(EVENT& event) = 0;
    // Whether the key with this key symbol is down now.
    virtual bool is_key_down(int key_symbol) const = 0;
    // The wait of a quiet idle round: none when input is already queued,
    // else this many milliseconds, cut short when input comes where the kit
    // can see it come; 0 does not wait.
    virtual void pause(int milliseconds) = 0;
    // Waits until `descriptor` is ready for reading (for writing when
    // `for_writing`), input is queued or comes where the kit can see it
    // come, a signal arrives, or `milliseconds` pass. Queued input ends it
    // at once; the descriptor's state is reported with it.
    virtual WAKE_UP wait(int descriptor, bool for_writing, int milliseconds) = 0;
    // Whether pause() and wait() end as soon as input comes (on X11: any
    // event from the server); otherwise they wait their whole time unless
    // a signal comes.
    virtual bool sees_input_come() const = 0;
};

class MEDIA_KIT {
public:
    virtual ~MEDIA_KIT() = default;
    // Opens the window; its font sheet is "./data/arial256.gif".
    virtual std::unique_ptr<SCREEN> open_screen(int width, int height, bool full_screen) = 0;
    virtual std::unique_ptr<EVENT_SOURCE> open_events() = 0;
};

}  // namespace rowfall
