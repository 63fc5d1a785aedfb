#include "connect/sdl_media.hpp"

#include "connect/font.hpp"

#include <SDL/SDL.h>
#include <SDL/SDL_image.h>
#include <SDL/SDL_syswm.h>

#include <algorithm>
#include <csignal>
#include <poll.h>
#include <pthread.h>
#include <string>

namespace rowfall {
namespace {

const char* const blit_failure = "Error blitting the surface\n";

class SURFACE_PICTURE : public PICTURE {
public:
    explicit SURFACE_PICTURE(SDL_Surface* a_surface) : surface(a_surface) {}
    ~SURFACE_PICTURE() override { SDL_FreeSurface(surface); }
    SURFACE_PICTURE(const SURFACE_PICTURE&) = delete;
    SURFACE_PICTURE& operator=(const SURFACE_PICTURE&) = delete;
    int width() const override { return surface->w; }
    int height() const override { return surface->h; }
    SDL_Surface* surface;
};

// The bitmap font over its 16 x 16 glyph sheet; black is transparent.
class FONT {
public:
    explicit FONT(const std::string& file_name) : font_grafik_(load_display_surface(file_name)) {
        if (SDL_SetColorKey(font_grafik_.surface, SDL_SRCCOLORKEY, SDL_MapRGB(font_grafik_.surface->format, 0, 0, 0)) <
            0) {
            throw MEDIA_FAILURE("Error setting the transparency color.\n");
        }
    }

    void draw(SDL_Surface* screen, const std::string& text, int x, int y) {
        for (const GLYPH_COPY& g : glyph_copies(text, font_grafik_.width(), font_grafik_.height(), x, y)) {
            SDL_Rect source{static_cast<Sint16>(g.source_x), static_cast<Sint16>(g.source_y),
                            static_cast<Uint16>(g.width), static_cast<Uint16>(g.height)};
            SDL_Rect target{static_cast<Sint16>(g.target_x), static_cast<Sint16>(g.target_y), 0, 0};
            if (SDL_BlitSurface(font_grafik_.surface, &source, screen, &target) < 0) throw MEDIA_FAILURE(blit_failure);
        }
    }

private:
    SURFACE_PICTURE font_grafik_;
};

class SDL_SCREEN : public SCREEN {
public:
    SDL_SCREEN(int width, int height, bool full_screen, const std::string& font_file) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) < 0) throw MEDIA_FAILURE("Unable to init Pixmo's video subsystem\n");
        video_started_ = true;
        if (SDL_InitSubSystem(SDL_INIT_TIMER) < 0) throw MEDIA_FAILURE("Unable to init Pixmo's time subsystem\n");
        // The game sets no SDL timer, and SDL 1.2 runs its timers on a thread
        // that wakes every millisecond for as long as the subsystem is up:
        // it is started and checked, then let go (SDL_Delay needs none).
        SDL_QuitSubSystem(SDL_INIT_TIMER);
        screen_ = SDL_SetVideoMode(width, height, 32, full_screen ? SDL_FULLSCREEN : 0);
        if (screen_ == nullptr) throw MEDIA_FAILURE("Could not initialze video surface. Exiting.\n");
        font_ = std::make_unique<FONT>(font_file);
    }
    ~SDL_SCREEN() override {
        font_.reset();
        if (video_started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    std::unique_ptr<PICTURE> load_picture(const std::string& file_name) override {
        return std::make_unique<SURFACE_PICTURE>(load_display_surface(file_name));
    }
    void clear() override {
        if (SDL_FillRect(screen_, nullptr, 0) < 0) throw MEDIA_FAILURE(blit_failure);
    }
    void blit(const PICTURE& picture, int x, int y) override {
        SDL_Rect target{static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
        if (SDL_BlitSurface(static_cast<const SURFACE_PICTURE&>(picture).surface, nullptr, screen_, &target) < 0) {
            throw MEDIA_FAILURE(blit_failure);
        }
    }
    void draw_text(const std::string& text, int x, int y) override { font_->draw(screen_, text, x, y); }
    void flip() override {
        if (SDL_Flip(screen_) < 0) throw MEDIA_FAILURE("Error redrawing the surface.\n");
    }

private:
    bool video_started_ = false;
    SDL_Surface* screen_ = nullptr;  // owned by SDL
    std::unique_ptr<FONT> font_;
};

// Blocks SIGINT and SIGTERM on this thread while it lives.
struct QUIT_SIGNALS_HELD {
    sigset_t previous;
    QUIT_SIGNALS_HELD() {
        sigset_t quit_signals;
        sigemptyset(&quit_signals);
        sigaddset(&quit_signals, SIGINT);
        sigaddset(&quit_signals, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &quit_signals, &previous);
    }
    ~QUIT_SIGNALS_HELD() { pthread_sigmask(SIG_SETMASK, &previous, nullptr); }
    QUIT_SIGNALS_HELD(const QUIT_SIGNALS_HELD&) = delete;
    QUIT_SIGNALS_HELD& operator=(const QUIT_SIGNALS_HELD&) = delete;
};

class SDL_EVENTS : public EVENT_SOURCE {
public:
    SDL_EVENTS() {
        // On X11 input arrives on the display connection, whose descriptor
        // a quiet round waits on; other drivers (dummy in tests) just sleep.
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWMInfo(&info) > 0 && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display != nullptr) {
            display_fd_ = ConnectionNumber(info.info.x11.display);
        }
    }

    bool poll(EVENT& event) override {
        SDL_Event e;
        if (SDL_PollEvent(&e) == 0) return false;
        event.type = e.type;
        event.x = event.y = 0;
        if (e.type == SDL_MOUSEBUTTONDOWN) {
            event.x = e.button.x;
            event.y = e.button.y;
        }
        return true;
    }
    bool is_key_down(int key_symbol) const override {
        int count = 0;
        const Uint8* state = SDL_GetKeyState(&count);
        return state != nullptr && key_symbol >= 0 && key_symbol < count && state[key_symbol] != 0;
    }
    void pause(int milliseconds) override {
        if (milliseconds > 0) wait(-1, false, milliseconds);
    }

    WAKE_UP wait(int descriptor, bool for_writing, int milliseconds) override {
        // SDL's handlers of SIGINT and SIGTERM queue a quit event. Here they
        // are held off while SDL's queue is pumped and looked at, and let in
        // only inside ppoll, which a handler that runs ends: a signal that
        // comes after the look still ends the wait at once. Outside this
        // routine they run whenever they come.
        const QUIT_SIGNALS_HELD held;
        // Pumping moves what Xlib has already read from the connection into
        // SDL's queue, where a wait on the connection would not see it;
        // anything queued ends the wait unbegun.
        SDL_PumpEvents();
        SDL_Event pending;
        WAKE_UP woke;
        woke.input = SDL_PeepEvents(&pending, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) > 0;
        pollfd watched[2];
        nfds_t count = 0;
        if (descriptor >= 0) {
            watched[count++] = pollfd{descriptor, static_cast<short>(for_writing ? POLLOUT : POLLIN), 0};
        }
        const nfds_t display = count;
        // On X11 any event from the server ends the wait.
        if (display_fd_ >= 0) watched[count++] = pollfd{display_fd_, POLLIN, 0};
        const int wait_ms = woke.input ? 0 : std::max(milliseconds, 0);
        const timespec timeout{wait_ms / 1000, (wait_ms % 1000) * 1000000L};
        if (::ppoll(watched, count, &timeout, &held.previous) < 0) {
            // A signal (its handler has run): what it queued is input.
            woke.input = true;
            return woke;
        }
        woke.ready = descriptor >= 0 && watched[0].revents != 0;
        if (display_fd_ >= 0 && watched[display].revents != 0) woke.input = true;
        return woke;
    }
    bool sees_input_come() const override { return display_fd_ >= 0; }

private:
    int display_fd_ = -1;
};

}  // namespace

SDL_Surface* load_display_surface(const std::string& file_name, SURFACE_CONVERSION convert) {
    const std::string failure = "Unable to create a surface from file:.\n" + file_name;
    SDL_Surface* loaded = IMG_Load(file_name.c_str());
    if (loaded == nullptr) throw MEDIA_FAILURE(failure);
    SDL_Surface* converted = convert != nullptr ? convert(loaded) : SDL_DisplayFormat(loaded);
    SDL_FreeSurface(loaded);
    if (converted == nullptr) throw MEDIA_FAILURE(failure);
    return converted;
}

SDL_KIT::~SDL_KIT() { SDL_Quit(); }

std::unique_ptr<SCREEN> SDL_KIT::open_screen(int width, int height, bool full_screen) {
    return std::make_unique<SDL_SCREEN>(width, height, full_screen, font_file_);
}

std::unique_ptr<EVENT_SOURCE> SDL_KIT::open_events() { return std::make_unique<SDL_EVENTS>(); }

}  // namespace rowfall
