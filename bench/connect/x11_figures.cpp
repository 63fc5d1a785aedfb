/*
 * Measures the game on a live X display. It starts the program as a child with the x11 video
 * driver, finds its top-level window by _NET_WM_PID and samples its CPU over an idle span. It then
 * has xdotool play moves while polling key or button state and one pixel to time each press to its
 * redraw. Last, it sends a window-close request and times the exit. CHILD owns every process
 * started here and kills and reaps it on scope exit, so a throw partway through measure leaves no
 * process behind.
 */
#include "x11_figures.hpp"

#include "process_cpu.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace rowfall::bench {
namespace {

using clock_type = std::chrono::steady_clock;

double ms_between(clock_type::time_point from, clock_type::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// A child process; killed and reaped unless it was waited for.
class CHILD {
public:
    // In the child, stdout and stderr go to /dev/null, the folder is entered unless empty, and the
    // given variables override inherited ones. The exit code is 97 when chdir fails and 98 when
    // execvp fails, so the two failures show apart in the status.
    CHILD(const std::string& folder, const std::vector<std::string>& argv,
          const std::vector<std::pair<std::string, std::string>>& environment) {
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(97);
            for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
            std::vector<char*> args;
            // The pointers stay valid because `argv` outlives the exec call in the child.
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            ::execvp(args[0], args.data());
            ::_exit(98);
        }
    }
    // Only a child not yet reaped is killed; the blocking waitpid afterwards leaves no zombie.
    ~CHILD() {
        if (running()) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    CHILD(const CHILD&) = delete;
    CHILD& operator=(const CHILD&) = delete;

    pid_t pid() const { return pid_; }
    bool running() const { return pid_ > 0 && !ended_; }
    // Whether the child has ended; its exit status goes to `status`.
    bool ended(int& status) {
        // WNOHANG makes waitpid return 0 while the child runs, so only a return equal to pid_
        // marks it ended; until then status_ stays 0.
        if (!ended_ && ::waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
        status = status_;
        return ended_;
    }
    int wait() {
        // If waitpid fails here, status_ keeps its last value, 0 when the child was never reaped.
        if (!ended_ && ::waitpid(pid_, &status_, 0) == pid_) ended_ = true;
        return status_;
    }

private:
    pid_t pid_ = -1;
    bool ended_ = false;
    int status_ = 0;
};

// X errors (a window that went away) are not fatal; the reads that fail
// return nothing.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

// The viewable top-level window whose _NET_WM_PID is `pid`, or 0.
Window window_of(Display* display, pid_t pid) {
    // With only_if_exists set, None means no client has interned the atom, so no window can carry
    // it.
    const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", True);
    if (pid_atom == None) return 0;
    Window root_return, parent_return, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root_return, &parent_return, &children, &count) == 0) {
        return 0;
    }
    Window found = 0;
    // Only direct children of the root are searched, and the loop stops at the first match.
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        Atom type;
        int format;
        unsigned long items, after;
        unsigned char* data = nullptr;
        // One 32-bit item is asked for; Xlib hands format-32 data back as longs, hence the
        // unsigned long read below.
        if (XGetWindowProperty(display, children[i], pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                               &after, &data) == Success &&
            data != nullptr && items == 1 && format == 32) {
            XWindowAttributes attributes;
            if (static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid &&
                XGetWindowAttributes(display, children[i], &attributes) != 0 &&
                attributes.map_state == IsViewable) {
                found = children[i];
            }
        }
        if (data != nullptr) XFree(data);
    }
    if (children != nullptr) XFree(children);
    return found;
}

unsigned long pixel_at(Display* display, Window window, int x, int y) {
    // Reads a 1x1 image; because X errors are ignored, a window that went away shows up here as a
    // null image and is turned into a throw.
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) throw std::runtime_error("cannot read the window's pixels");
    const unsigned long value = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return value;
}

bool key_is_down(Display* display, KeyCode code) {
    char keys[32];
    XQueryKeymap(display, keys);
    // The keymap holds one bit per keycode, 256 in 32 bytes: keycode 10 is bit 2 of byte 1.
    return (keys[code / 8] & (1 << (code % 8))) != 0;
}

bool button_is_down(Display* display, Window window) {
    Window root, child;
    int root_x, root_y, x, y;
    unsigned int mask = 0;
    XQueryPointer(display, window, &root, &child, &root_x, &root_y, &x, &y, &mask);
    return (mask & Button1Mask) != 0;
}

// Presses and releases (50 ms apart) through xdotool, and returns the time
// from the server seeing the press to the pixel at (x, y) changing.
double press_to_redraw_ms(Display* display, Window window, bool by_key, int column, int x, int y) {
    // The baseline is taken before xdotool starts, so any later difference counts as the redraw.
    const unsigned long before = pixel_at(display, window, x, y);
    const std::string digit = std::to_string(column + 1);
    // The digit keysyms are consecutive, so column 0 maps to the 1 key.
    const KeyCode code = XKeysymToKeycode(display, static_cast<KeySym>(XK_1 + column));
    if (!by_key) {
        // Clicks land wherever the pointer is, so it is moved onto the watched cell of that column
        // first.
        XWarpPointer(display, None, window, 0, 0, 0, 0, x, y);
        XSync(display, False);
    }
    const std::vector<std::string> argv =
        by_key ? std::vector<std::string>{"xdotool", "keydown", digit, "sleep", "0.05", "keyup", digit}
               : std::vector<std::string>{"xdotool", "mousedown", "1", "sleep", "0.05", "mouseup", "1"};
    CHILD xdotool("", argv, {});
    auto is_down = [&] { return by_key ? key_is_down(display, code) : button_is_down(display, window); };
    const auto deadline = clock_type::now() + std::chrono::seconds(3);
    bool pressed = false;
    clock_type::time_point pressed_at;
    for (;;) {
        const auto checked = clock_type::now();
        if (checked > deadline) throw std::runtime_error(std::string("no redraw after the ") + (by_key ? "key" : "click"));
        // pressed_at is the first poll that sees the server report the key or button down.
        if (!pressed && is_down()) {
            pressed = true;
            pressed_at = checked;
        }
        if (pixel_at(display, window, x, y) != before) {
            const auto drawn = clock_type::now();
            // A press and its redraw between two looks: the press came
            // after the look at `checked`.
            if (!pressed && !is_down()) throw std::runtime_error("a move was drawn without a press");
            // Timing from `checked` when the press was missed can only overstate the latency,
            // since the press came later.
            const double latency = ms_between(pressed ? pressed_at : checked, drawn);
            // Waiting lets xdotool finish its release; otherwise the CHILD destructor would kill
            // it while the key or button is still held.
            xdotool.wait();
            return latency;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void ask_to_close(Display* display, Window window) {
    XEvent close{};
    // This is the WM_PROTOCOLS / WM_DELETE_WINDOW message a window manager sends when its close
    // button is used.
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &close);
    // XSync makes sure the request has reached the server before the caller starts its clock.
    XSync(display, False);
}

}  // namespace

std::unique_ptr<X11_SESSION> X11_SESSION::open() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return nullptr;
    // The handler is process-wide and stays set for every later X call here.
    XSetErrorHandler(ignore_x_error);
    return std::unique_ptr<X11_SESSION>(new X11_SESSION(display));
}

X11_SESSION::~X11_SESSION() { XCloseDisplay(display_); }

// std::system returns the shell's status, which is 0 only when command -v finds xdotool.
bool xdotool_available() { return std::system("command -v xdotool >/dev/null 2>&1") == 0; }

X11_RUN X11_SESSION::measure(const std::string& program, const std::string& folder, double idle_seconds,
                             bool press_input) {
    Display* display = display_;
    // SDL_VIDEODRIVER is overridden to x11 even though main set it to dummy for this process.
    CHILD rowfall(folder, {program}, {{"SDL_VIDEODRIVER", "x11"}});
    Window window = 0;
    // The window is polled every 10 ms for up to 10 s; a child that ends first is reported rather
    // than waited on.
    for (int waited_ms = 0; (window = window_of(display, rowfall.pid())) == 0; waited_ms += 10) {
        int status = 0;
        if (rowfall.ended(status)) throw std::runtime_error("Rowfall ended before its window showed");
        if (waited_ms > 10000) throw std::runtime_error("Rowfall's window did not show");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    X11_RUN run;
    std::this_thread::sleep_for(std::chrono::seconds(1));  // start-up
    const double before = cpu_seconds(rowfall.pid());
    const auto idle_start = clock_type::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(idle_seconds));
    // The CPU used over the wall span gives a share of one core: 0.03 s over 3.0 s is 1.0 %.
    run.idle_percent =
        100.0 * (cpu_seconds(rowfall.pid()) - before) / (ms_between(idle_start, clock_type::now()) / 1e3);

    if (press_input) {
        // Keys go to the focused window; the pointer rests on the board.
        XWarpPointer(display, None, window, 0, 0, 0, 0, 245, 175);
        XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
        XSync(display, False);
        // Two rows, columns 1 to 7 twice: the colours alternate and nobody
        // wins. Keys and clicks take turns; the watched pixel is the middle
        // of the cell the stone falls into.
        for (int move = 0; move < 14; ++move) {
            const int column = move % 7;
            // Moves 0 to 6 fill row 5 and moves 7 to 13 fill row 4; move 2 (column 2, row 5)
            // watches pixel (135, 325).
            const int row = 5 - move / 7;
            // Even moves use keys and odd ones clicks, seven of each.
            const bool by_key = move % 2 == 0;
            const double latency =
                press_to_redraw_ms(display, window, by_key, column, 35 + 50 * column, 75 + 50 * row);
            (by_key ? run.key_ms : run.click_ms).push_back(latency);
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
        }
    }

    ask_to_close(display, window);
    const auto asked = clock_type::now();
    int status = 0;
    // The exit is polled every 200 µs, which bounds the resolution of close_ms.
    while (!rowfall.ended(status)) {
        if (ms_between(asked, clock_type::now()) > 10000) throw std::runtime_error("Rowfall did not end on close");
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    run.close_ms = ms_between(asked, clock_type::now());
    // A child ended by a signal, or exiting with a nonzero code, counts as not ending with zero.
    run.ended_with_zero = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

}  // namespace rowfall::bench
