/*
 * Tests the SDL media layer under a driver named by SDL_VIDEODRIVER: glyph layout arithmetic,
 * drawing through a DISPLAYER, the subsystems left running, failure texts for pictures, the font
 * and the driver, how INPUT turns queued SDL events into state, and how long EVENT_SOURCE waits
 * last. Most tests build an SDL_KIT over the fixture's sheet, then a DISPLAYER, which opens the
 * window and loads the font; pictures and event sources come after it. The fixture writes its
 * pictures into a folder named by the process id, and the signal tests rely on SDL having
 * installed its SIGTERM handler by then.
 */
#include "connect/sdl_media.hpp"

#include "connect/displayer.hpp"
#include "connect/font.hpp"
#include "connect/input.hpp"

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <iterator>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>
#include "support/test_paths.hpp"

namespace rowfall {
namespace {

namespace fs = std::filesystem;

// Layouts come from glyph_copies alone, with no SDL, so the cell arithmetic is checked on sheets
// of any size.
TEST(FONT_LAYOUT, EveryCharacterAdvancesOneCell) {
    const auto copies = glyph_copies("Current", 256, 256, 370, 50);
    ASSERT_EQ(copies.size(), 7u);
    // 'C' is code 67: column 67 % 16 = 3 and row 67 / 16 = 4, so its cell starts at (48, 64).
    EXPECT_EQ(copies[0].source_x, ('C' % 16) * 16);
    EXPECT_EQ(copies[0].source_y, ('C' / 16) * 16);
    // The right edge of the last glyph, less the start x, is the whole advance of the text.
    EXPECT_EQ(copies[6].target_x + copies[6].width - 370, 112);  // 7 cells of 16
    struct CASE {
        std::string text;
        int sheet_w, sheet_h;
        int index, source_x, source_y, target_x, w, h;
    };
    // Case two traces a 200 x 160 sheet: cells are 200 / 16 = 12 by 160 / 16 = 10; 'c' (99) sits
    // at column 3 and row 6; the fourth glyph lands at 10 + 200 * 3 / 16 = 10 + 37, not 10 + 3 *
    // 12.
    const std::vector<CASE> cases = {
        {"\xFC", 256, 256, 0, 12 * 16, 15 * 16, 10, 16, 16},  // a byte above 127 is its own code
        {"ab c", 200, 160, 3, 3 * 12, 6 * 10, 10 + 37, 12, 10},  // 200 * 3 / 16
        {"0", 256, 256, 0, 0, 3 * 16, 10, 16, 16},
    };
    for (const CASE& c : cases) {
        // Every case starts at (10, 5), so target_y must stay 5 and target_x is 10 plus the
        // advance.
        const GLYPH_COPY g = glyph_copies(c.text, c.sheet_w, c.sheet_h, 10, 5)[static_cast<std::size_t>(c.index)];
        EXPECT_EQ(g.source_x, c.source_x) << c.text;
        EXPECT_EQ(g.source_y, c.source_y) << c.text;
        EXPECT_EQ(g.target_x, c.target_x) << c.text;
        EXPECT_EQ(g.target_y, 5) << c.text;
        EXPECT_EQ(g.width, c.w) << c.text;
        EXPECT_EQ(g.height, c.h) << c.text;
    }
}

// A temporary folder with a font sheet whose cell of 'A' is white and of
// 'B' black, and a 50 x 50 red picture.
struct SDL_FIXTURE : ::testing::Test {
    fs::path folder;
    void SetUp() override {
        // The driver must come from the environment, since SDL reads it when the video subsystem
        // starts.
        ASSERT_NE(std::getenv("SDL_VIDEODRIVER"), nullptr);
        folder = fs::temp_directory_path() / ("rowfall_sdl_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        SDL_Surface* sheet = SDL_CreateRGBSurface(SDL_SWSURFACE, 256, 256, 32, 0xFF0000, 0xFF00, 0xFF, 0);
        // 'A' is code 65: column 1 and row 4, so its cell is (16, 64) to (31, 79).
        SDL_Rect cell_a{('A' % 16) * 16, ('A' / 16) * 16, 16, 16};
        SDL_FillRect(sheet, &cell_a, SDL_MapRGB(sheet->format, 255, 255, 255));
        // Saved as BMP; IMG_Load reads it like the shipped GIF, so the sheet's format does not
        // matter.
        SDL_SaveBMP(sheet, (folder / "sheet.bmp").c_str());
        SDL_FreeSurface(sheet);
        SDL_Surface* red = SDL_CreateRGBSurface(SDL_SWSURFACE, 50, 50, 32, 0xFF0000, 0xFF00, 0xFF, 0);
        SDL_FillRect(red, nullptr, SDL_MapRGB(red->format, 255, 0, 0));
        SDL_SaveBMP(red, (folder / "red.bmp").c_str());
        SDL_FreeSurface(red);
    }
    void TearDown() override { fs::remove_all(folder); }

    // Reads a pixel of the window and packs it as 0xRRGGBB, so results compare alike whatever the
    // screen's pixel layout; pitch / 4 turns the row's byte length into 32-bit pixels.
    static Uint32 pixel(int x, int y) {
        SDL_Surface* screen = SDL_GetVideoSurface();
        SDL_LockSurface(screen);
        const Uint32 value = static_cast<Uint32*>(screen->pixels)[y * screen->pitch / 4 + x];
        SDL_UnlockSurface(screen);
        Uint8 r, g, b;
        SDL_GetRGB(value, screen->format, &r, &g, &b);
        return (Uint32{r} << 16) | (Uint32{g} << 8) | b;
    }
};

// The two red pictures cover x 100 to 149 and y 100 to 199; "BA" puts 'B' on x 100 to 115 and 'A'
// on 116 to 131, rows 100 to 115.
TEST_F(SDL_FIXTURE, TheWindowDrawsPicturesAndTextWithATransparentBlack) {
    SDL_KIT kit((folder / "sheet.bmp").string());
    DISPLAYER window(kit, 490, 350, false);
    SDL_Surface* screen = SDL_GetVideoSurface();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->w, 490);
    EXPECT_EQ(screen->h, 350);
    EXPECT_EQ(screen->format->BitsPerPixel, 32);
    GRAPHIC_OBJECT red(window, (folder / "red.bmp").string());
    EXPECT_EQ(red.width(), 50);
    EXPECT_EQ(red.height(), 50);

    window.clear();
    window.draw_object(red, 100, 100);
    window.draw_object(red, 100, 150);
    window.draw_text("BA", 100, 100);  // 'B' is all black: the red stays
    window.flip();
    // Just left of the pictures the cleared black remains.
    EXPECT_EQ(pixel(99, 100), 0x000000u);
    EXPECT_EQ(pixel(100, 100), 0xFF0000u);
    EXPECT_EQ(pixel(115, 115), 0xFF0000u);
    EXPECT_EQ(pixel(116, 100), 0xFFFFFFu);
    EXPECT_EQ(pixel(131, 115), 0xFFFFFFu);
    // Past the 'A' cell the text has ended and the picture shows again.
    EXPECT_EQ(pixel(132, 100), 0xFF0000u);
    EXPECT_EQ(pixel(149, 199), 0xFF0000u);
    // x 150 is one past the 50-pixel width.
    EXPECT_EQ(pixel(150, 199), 0x000000u);
    window.clear();
    // clear fills the whole window with black, text and pictures alike.
    EXPECT_EQ(pixel(120, 105), 0x000000u);
}

// Threads of this process.
std::size_t thread_count() {
    // Linux lists one entry per thread under /proc/self/task.
    return static_cast<std::size_t>(std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator()));
}

TEST_F(SDL_FIXTURE, AnOpenWindowLeavesNoThreadThatWakesByItself) {
    const std::size_t before = thread_count();
    SDL_KIT kit((folder / "sheet.bmp").string());
    DISPLAYER window(kit, 490, 350, false);
    // The time subsystem was started and checked, and its ticking thread is gone.
    EXPECT_EQ(thread_count(), before);
    // The timer subsystem must be down and video still up, matching SDL_SCREEN's start-check-quit
    // of the timer.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_TIMER), 0u);
    EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

TEST_F(SDL_FIXTURE, PicturesThatCannotBeLoadedNameTheirFile) {
    SDL_KIT kit((folder / "sheet.bmp").string());
    DISPLAYER window(kit, 490, 350, false);
    // A missing file and a text file both fail in IMG_Load, and both texts carry the full path.
    for (const std::string name : {"missing.jpg", "sheet.txt"}) {
        const std::string file = (folder / name).string();
        if (name == "sheet.txt") {
            std::FILE* f = std::fopen(file.c_str(), "w");
            std::fputs("no picture", f);
            std::fclose(f);
        }
        try {
            GRAPHIC_OBJECT picture(window, file);
            ADD_FAILURE() << name;
        } catch (const MEDIA_FAILURE& failure) {
            EXPECT_EQ(std::string(failure.what()), "Unable to create a surface from file:.\n" + file);
        }
    }
}

// The load succeeds, so only the conversion can fail; load_display_surface frees the loaded
// surface and throws the same text as a failed load.
TEST_F(SDL_FIXTURE, AFailedConversionIsALoadFailureNotANullPicture) {
    SDL_KIT kit((folder / "sheet.bmp").string());
    DISPLAYER window(kit, 490, 350, false);
    const std::string file = (folder / "red.bmp").string();
    SDL_Surface* surface = load_display_surface(file);
    ASSERT_NE(surface, nullptr);
    SDL_FreeSurface(surface);
    try {
        surface = load_display_surface(file, [](SDL_Surface*) -> SDL_Surface* {
            SDL_SetError("Out of memory");
            return nullptr;
        });
        // Reached only if no exception came, so the surface is freed before the failure is
        // recorded.
        SDL_FreeSurface(surface);
        ADD_FAILURE();
    } catch (const MEDIA_FAILURE& failure) {
        EXPECT_EQ(std::string(failure.what()), "Unable to create a surface from file:.\n" + file);
    }
}

// SDL_SCREEN loads the font after setting the video mode, so the missing sheet's failure leaves
// the DISPLAYER's constructor.
TEST_F(SDL_FIXTURE, AMissingFontSheetFailsTheWindow) {
    const std::string file = (folder / "none.gif").string();
    SDL_KIT kit(file);
    try {
        DISPLAYER window(kit, 490, 350, false);
        ADD_FAILURE();
    } catch (const MEDIA_FAILURE& failure) {
        EXPECT_EQ(std::string(failure.what()), "Unable to create a surface from file:.\n" + file);
    }
}

TEST_F(SDL_FIXTURE, AnUnusableVideoDriverFailsTheVideoSubsystem) {
    const std::string driver = std::getenv("SDL_VIDEODRIVER");
    ::setenv("SDL_VIDEODRIVER", "no_such_driver", 1);
    try {
        SDL_KIT kit((folder / "sheet.bmp").string());
        DISPLAYER window(kit, 490, 350, false);
        ADD_FAILURE();
    } catch (const MEDIA_FAILURE& failure) {
        EXPECT_STREQ(failure.what(), "Unable to init Pixmo's video subsystem\n");
    }
    ::setenv("SDL_VIDEODRIVER", driver.c_str(), 1);
}

// Pushed events pass through SDL_EVENTS::poll, which copies the coordinates only for a mouse
// button press.
TEST_F(SDL_FIXTURE, QueuedEventsReachTheInputPass) {
    SDL_KIT kit((folder / "sheet.bmp").string());
    DISPLAYER window(kit, 490, 350, false);
    INPUT in(kit);
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    click.button.x = 123;
    click.button.y = 234;
    ASSERT_EQ(SDL_PushEvent(&click), 0);
    in.process();
    EXPECT_EQ(in.mouse_click_x(), 123);
    EXPECT_EQ(in.mouse_click_y(), 234);
    EXPECT_EQ(in.key_wait_counter(), 0);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    in.process();
    // SDL_QUIT, the close of the window, is expected to read as Esc.
    EXPECT_TRUE(in.esc_pressed());

    SDL_Event user{};
    user.type = SDL_USEREVENT;
    SDL_PushEvent(&user);
    EXPECT_NO_THROW(in.process());
    // SDL_USEREVENT is accepted, but the next type is expected to raise a MEDIA_FAILURE carrying
    // its number.
    user.type = SDL_USEREVENT + 1;
    SDL_PushEvent(&user);
    try {
        in.process();
        ADD_FAILURE();
    } catch (const MEDIA_FAILURE& failure) {
        EXPECT_EQ(std::string(failure.what()), "Error: event is unknown, # is " + std::to_string(SDL_USEREVENT + 1) + "\n");
    }
}

// Shortest of `times` runs of `work`, in milliseconds: a busy machine can
// only lengthen a run.
double best_ms(int times, const std::function<void()>& work) {
    // Starting at 1e9 makes the first run always the best; with one run the result is just its
    // time.
    double best = 1e9;
    for (int i = 0; i < times; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// SDL 1.2 event types fit in a Uint8. The ASSERT ends only push, not the calling test.
void push(Uint8 type) {
    SDL_Event event{};
    event.type = type;
    ASSERT_EQ(SDL_PushEvent(&event), 0);
}

TEST_F(SDL_FIXTURE, AQuietWaitTakesTheAskedTimeAndQueuedInputSkipsIt) {
    SDL_KIT kit((folder / "sheet.bmp").string());
    DISPLAYER window(kit, 490, 350, false);
    const std::unique_ptr<EVENT_SOURCE> events = kit.open_events();
    // With no display descriptor, pause is a ppoll over nothing that just sleeps for the timeout.
    EXPECT_FALSE(events->sees_input_come());  // the dummy driver has no input to watch
    EXPECT_GE(best_ms(1, [&] { events->pause(30); }), 29.0);
    // Best of three, so one slow run on a busy machine does not fail the bound.
    EXPECT_LT(best_ms(3, [&] { events->pause(30); }), 80.0);

    // An event already queued ends the wait before it begins and stays
    // queued for the next poll.
    push(SDL_USEREVENT);
    // The peek leaves the event queued and makes the timeout zero, so a 1000 ms pause returns at
    // once.
    EXPECT_LT(best_ms(1, [&] { events->pause(1000); }), 50.0);
    EVENT event;
    ASSERT_TRUE(events->poll(event));
    EXPECT_EQ(event.type, SDL_USEREVENT);
    EXPECT_FALSE(events->poll(event));
    EXPECT_GE(best_ms(1, [&] { events->pause(20); }), 19.0);  // nothing left: it waits again
}

TEST_F(SDL_FIXTURE, APassReturnsWithoutWaitingOnceAKeyOrTheCloseCame) {
    SDL_KIT kit((folder / "sheet.bmp").string());
    DISPLAYER window(kit, 490, 350, false);
    INPUT in(kit);
    const double quiet = best_ms(1, [&] { in.process(); });
    // The test expects a quiet process() to last about seven idle pauses.
    EXPECT_GE(quiet, 7 * INPUT::idle_pause_ms - 7);
    EXPECT_LT(quiet, 7 * INPUT::idle_pause_ms + 200);

    // A key ends the pass in its own round: that round's idle call does not wait.
    EXPECT_LT(best_ms(3, [&] { push(SDL_KEYDOWN); in.process(); }), INPUT::idle_pause_ms / 2.0);
    // The close does not end the pass, but none of its remaining rounds waits.
    EXPECT_LT(best_ms(3, [&] { push(SDL_QUIT); in.process(); }), INPUT::idle_pause_ms / 2.0);
    EXPECT_TRUE(in.esc_pressed());
}

TEST_F(SDL_FIXTURE, AWaitForADescriptorEndsWhenItIsReadyOrInputIsQueued) {
    SDL_KIT kit((folder / "sheet.bmp").string());
    DISPLAYER window(kit, 490, 350, false);
    const std::unique_ptr<EVENT_SOURCE> events = kit.open_events();
    int ends[2];
    // A connected socket pair: ends[0] is waited on, ends[1] is written to make it readable.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    WAKE_UP woke;
    // Quiet: the whole time, and nothing reported.
    EXPECT_GE(best_ms(1, [&] { woke = events->wait(ends[0], false, 30); }), 29.0);
    EXPECT_FALSE(woke.ready);
    EXPECT_FALSE(woke.input);
    // Ready for writing at once; for reading once something came.
    EXPECT_LT(best_ms(1, [&] { woke = events->wait(ends[0], true, 5000); }), 1000.0);
    EXPECT_TRUE(woke.ready);
    ASSERT_EQ(::write(ends[1], "x", 1), 1);
    EXPECT_LT(best_ms(1, [&] { woke = events->wait(ends[0], false, 5000); }), 1000.0);
    EXPECT_TRUE(woke.ready);
    EXPECT_FALSE(woke.input);
    // Queued input ends the wait unbegun and comes with the descriptor's state.
    push(SDL_USEREVENT);
    EXPECT_LT(best_ms(1, [&] { woke = events->wait(ends[0], false, 5000); }), 1000.0);
    EXPECT_TRUE(woke.input);
    EXPECT_TRUE(woke.ready);
    char byte;
    // Draining the byte and polling the event leave both the socket and the queue empty.
    ASSERT_EQ(::read(ends[0], &byte, 1), 1);
    EVENT event;
    ASSERT_TRUE(events->poll(event));
    EXPECT_EQ(event.type, SDL_USEREVENT);
    push(SDL_USEREVENT);
    woke = events->wait(ends[0], false, 5000);
    EXPECT_TRUE(woke.input);
    // Only the queue had something this time, so ready stays false.
    EXPECT_FALSE(woke.ready);
    ::close(ends[0]);
    ::close(ends[1]);
}

// Sends SIGTERM to the calling thread after 100 ms and, should that not
// end its wait within 5 s, writes a byte to `descriptor`.
class LATE_SIGTERM {
public:
    // pthread_self is taken in the constructor, so the thread that builds the object is the one
    // signalled. waiter_ and returned_ are declared before thread_, so both exist before the
    // thread starts.
    explicit LATE_SIGTERM(int descriptor)
        : waiter_(::pthread_self()), thread_([this, descriptor, done = returned_.get_future()] {
              std::this_thread::sleep_for(std::chrono::milliseconds(100));
              ::pthread_kill(waiter_, SIGTERM);
              // If finish has not been called within 5 s, the byte makes the descriptor readable,
              // so a missed signal ends the wait with ready true instead of hanging.
              if (done.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
                  EXPECT_EQ(::write(descriptor, "x", 1), 1);
              }
          }) {}
    ~LATE_SIGTERM() { finish(); }
    void finish() {
        // The join check makes finish callable twice: the destructor after an explicit finish does
        // not set the promise again.
        if (!thread_.joinable()) return;
        returned_.set_value();
        thread_.join();
    }

private:
    pthread_t waiter_;
    std::promise<void> returned_;
    std::thread thread_;
};

TEST_F(SDL_FIXTURE, SigtermEndsAWaitForADescriptorAtOnce) {
    SDL_KIT kit((folder / "sheet.bmp").string());
    DISPLAYER window(kit, 490, 350, false);
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    {
        // A wait far longer than the signal's delay ends with the signal,
        // and SDL has queued its quit.
        const std::unique_ptr<EVENT_SOURCE> events = kit.open_events();
        WAKE_UP woke;
        LATE_SIGTERM signal(ends[1]);
        // SIGTERM after 100 ms; wait lets it in only inside ppoll, whose interruption marks the
        // result as input.
        const double waited = best_ms(1, [&] { woke = events->wait(ends[0], false, 10000); });
        signal.finish();
        EXPECT_LT(waited, 2500.0);
        EXPECT_TRUE(woke.input);
        EXPECT_FALSE(woke.ready);
        EVENT event;
        ASSERT_TRUE(events->poll(event));
        // SDL's handler queued the quit that the interrupted wait reported.
        EXPECT_EQ(event.type, SDL_QUIT);
    }
    INPUT in(kit);
    // Input that is not Esc or the close does not end the wait.
    push(SDL_MOUSEBUTTONDOWN);
    push(SDL_USEREVENT);
    // Should the wait miss the signal, the descriptor gets something after
    // 5 s and the wait ends the wrong way.
    LATE_SIGTERM signal(ends[1]);
    // The test expects wait_for to keep waiting past the queued mouse and user events and end,
    // returning false, only when the signal's quit arrives.
    const bool ready = in.wait_for(ends[0]);
    signal.finish();
    EXPECT_FALSE(ready);
    EXPECT_TRUE(in.esc_pressed());
    // The next wait starts afresh.
    ASSERT_EQ(::write(ends[1], "x", 1), 1);
    EXPECT_TRUE(in.wait_for(ends[0]));
    // After a wait that ends on the descriptor, esc_pressed is expected to be false again.
    EXPECT_FALSE(in.esc_pressed());
    ::close(ends[0]);
    ::close(ends[1]);
}

TEST(SHIPPED_DATA, PicturesAreCellSizedAndTheSheetIsGlyphsOnPureBlack) {
    const fs::path data = fs::path(support::source_dir()) / "connect" / "data";
    // The real sheet and pictures from the source tree.
    SDL_KIT kit((data / "arial256.gif").string());
    DISPLAYER window(kit, 490, 350, false);
    for (const char* name : {"stein1.jpg", "stein2.jpg", "leer.jpg"}) {
        GRAPHIC_OBJECT picture(window, (data / name).string());
        EXPECT_EQ(picture.width(), 50) << name;
        EXPECT_EQ(picture.height(), 50) << name;
    }
    // Needs the window open, since the default conversion is to the display format.
    SDL_Surface* sheet = load_display_surface((data / "arial256.gif").string());
    ASSERT_EQ(sheet->w, 256);
    ASSERT_EQ(sheet->h, 256);
    // Counts the pixels of a code's 16 x 16 cell that are not pure black, the font's transparent
    // colour.
    auto lit_pixels = [&](int code) {
        int lit = 0;
        SDL_LockSurface(sheet);
        for (int y = (code / 16) * 16; y < (code / 16) * 16 + 16; ++y) {
            for (int x = (code % 16) * 16; x < (code % 16) * 16 + 16; ++x) {
                Uint8 r, g, b;
                SDL_GetRGB(static_cast<Uint32*>(sheet->pixels)[y * sheet->pitch / 4 + x], sheet->format, &r, &g, &b);
                if (r != 0 || g != 0 || b != 0) ++lit;
            }
        }
        SDL_UnlockSurface(sheet);
        return lit;
    };
    EXPECT_EQ(lit_pixels(' '), 0);
    EXPECT_EQ(lit_pixels(0), 0);
    // unsigned char keeps bytes above 127 at cells 128 to 255 rather than negative codes.
    for (const unsigned char code : std::string("CurentSpilhaGwonUd!0123456789\xe4\xf6\xdc")) {
        EXPECT_GT(lit_pixels(code), 8) << code;
    }
    SDL_FreeSurface(sheet);
}

}  // namespace
}  // namespace rowfall
