// Rowfall on a real X display: idle CPU, key and click to redraw, and the
// time from the window's close to the program's end.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct _XDisplay;
using Display = struct _XDisplay;

namespace rowfall::bench {

struct X11_RUN {
    double idle_percent = 0.0;
    std::vector<double> key_ms;    // key press seen by the server -> move drawn
    std::vector<double> click_ms;  // button press seen by the server -> move drawn
    double close_ms = 0.0;         // close request delivered -> program ended
    bool ended_with_zero = false;
};

// A connection to the X display named by DISPLAY, held for all runs: an
// X server that loses its last client resets, and a client that connects
// meanwhile is turned away.
class X11_SESSION {
public:
    // Null when no display can be opened.
    static std::unique_ptr<X11_SESSION> open();
    ~X11_SESSION();
    X11_SESSION(const X11_SESSION&) = delete;
    X11_SESSION& operator=(const X11_SESSION&) = delete;

    // Starts `program` in `folder` with the x11 video driver, lets it idle
    // for `idle_seconds`, then (with `press_input`, through xdotool) plays
    // 14 moves by keys and clicks, and closes its window. Throws
    // std::runtime_error on a fault.
    X11_RUN measure(const std::string& program, const std::string& folder, double idle_seconds, bool press_input);

private:
    explicit X11_SESSION(Display* display) : display_(display) {}
    Display* display_;
};

// Whether xdotool is on the PATH (it presses the keys and the mouse button).
bool xdotool_available();

}  // namespace rowfall::bench
