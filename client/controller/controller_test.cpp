// The controller driven offscreen: whole Demo games on the little harbour
// map, a Seek game played by clicks, map errors, breaks, the view.
#include "client/controller/main_controller.hpp"
#include "client/controller/scripted_controller.hpp"
#include "client/window/game_dialog.hpp"
#include "client/window/main_window.hpp"
#include "client/window/player_info_box.hpp"
#include "client/window/source_folder.hpp"
#include "display/city_displayer.hpp"
#include "drawing/map_canvas.hpp"
#include "game/game.hpp"
#include "game/move.hpp"
#include "game/player.hpp"
#include "model/city.hpp"
#include "model/coordinate.hpp"
#include "model/place.hpp"

#include <QApplication>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QAction>

#include <fstream>
#include <functional>

#include <time.h>

namespace nestseek_test {
namespace {

using namespace nestseek;

// Adds to the scripted fixture a fixed random seed and the conversion from a place to the canvas
// pixel a click must hit.
class controller_fixture : public scripted_controller_fixture {
protected:
    controller_fixture() { c.game().set_random_seed(11); }

    // Converts the place's integer map position to floats and asks the canvas for its pixel, which
    // depends on the current zoom and scroll, so it has to be called after any change of the view
    // that comes before the click.
    QPoint pixel_of(const PLACE& p) const {
        const COORDINATE& at = *p.position();
        return c.main_window().canvas()->to_pixel(REAL_COORDINATE(static_cast<float>(at.x()), static_cast<float>(at.y())));
    }
};

// Before any map is loaded, a click only records its button: with no place to hit, no cursor
// position is stored.
TEST_F(controller_fixture, starts_in_the_selection_mode_with_no_game) {
    EXPECT_EQ(c.main_window().mode(), MAIN_WINDOW_CONSTANTS::selection_mode);
    EXPECT_TRUE(c.main_window().selection_button()->isChecked());
    EXPECT_FALSE(c.is_break());
    EXPECT_FALSE(c.idle_action_registered());
    EXPECT_EQ(c.city(), nullptr);
    c.center_on_current_player();  // nothing to centre on yet
    c.process_click(10, 10, 1);
    EXPECT_EQ(c.mouse_button(), 1);
    EXPECT_FALSE(c.last_cursor_position().has_value());
}

// Break is a toggle reached by the menu item and by Space, while Space with Control leaves it as
// it is. Key clicks go to the main window, which is made active first so its shortcuts can fire.
// Return opens the game dialog, and accepting it registers the idle action.
TEST_F(controller_fixture, menu_items_and_keys_reach_their_handlers) {
    c.main_window().file_break_item()->trigger();
    EXPECT_TRUE(c.is_break());
    c.main_window().file_break_item()->trigger();
    EXPECT_FALSE(c.is_break());
    QApplication::setActiveWindow(&c.main_window());
    QTest::keyClick(&c.main_window(), Qt::Key_Space);
    EXPECT_TRUE(c.is_break());
    QTest::keyClick(&c.main_window(), Qt::Key_Space, Qt::ControlModifier);
    EXPECT_TRUE(c.is_break());
    QTest::keyClick(&c.main_window(), Qt::Key_Space);
    EXPECT_FALSE(c.is_break());
    seen_mode = -1;
    QTest::keyClick(&c.main_window(), Qt::Key_Return);
    EXPECT_EQ(seen_mode, GAME::seek_game);  // the dialog was opened and run
    EXPECT_TRUE(c.idle_action_registered());
    seen_mode = -1;
    accept = false;
    c.main_window().file_start_item()->trigger();
    EXPECT_EQ(seen_mode, GAME::demo_game);
    EXPECT_FALSE(c.is_break());
    c.main_window().file_close_item()->trigger();
    EXPECT_TRUE(c.is_closed());
}

// Traces a whole Demo game. The first dialog sees its own defaults, Seek with 3 seekers, and the
// notebook has one page per player: agent plus 3 seekers is 4. Overwriting the text and calling
// end_game again checks that the end is shown once. The second dialog sees Demo and 3 from the
// last accepted game, while next's 2 seekers give 3 pages.
TEST_F(controller_fixture, a_demo_game_runs_to_its_end_and_stops_the_loop) {
    c.open_game_dialog();
    ASSERT_NE(c.city(), nullptr);
    EXPECT_EQ(c.city()->name(), "Harbor (little)");
    EXPECT_EQ(seen_mode, GAME::seek_game);  // the dialog's own defaults
    EXPECT_EQ(seen_seekers, 3);
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(c.idle_action_registered());
    EXPECT_FALSE(c.is_break());
    EXPECT_EQ(c.main_window().player_stat_notebook()->count(), 4);
    run_until_idle();
    EXPECT_TRUE(c.game().is_game_over());
    EXPECT_TRUE(c.end_game_called_once());
    EXPECT_FALSE(c.idle_action_registered());
    EXPECT_FALSE(c.idle_action_pending());
    const QString text = c.main_window().game_stat_text()->toPlainText();
    EXPECT_FALSE(text.isEmpty());
    EXPECT_EQ(text.toStdString(), c.game().info_text());
    // The end is presented once.
    c.main_window().game_stat_text()->setPlainText("x");
    c.end_game();
    EXPECT_EQ(c.main_window().game_stat_text()->toPlainText(), "x");

    // The next dialog opens with the last game's choices.
    next = {GAME::demo_game, 2, false};
    c.open_game_dialog();
    EXPECT_EQ(seen_mode, GAME::demo_game);
    EXPECT_EQ(seen_seekers, 3);
    EXPECT_EQ(c.main_window().player_stat_notebook()->count(), 3);
    run_until_idle();
    EXPECT_TRUE(c.game().is_game_over());
}

// Reopening the dialog with the map already loaded keeps the same CITY pointer instead of loading
// again.
TEST_F(controller_fixture, choosing_the_loaded_map_keeps_the_city_object) {
    c.open_game_dialog();
    CITY* first = c.city();
    c.open_game_dialog();
    EXPECT_EQ(c.city(), first);
}

// next's third field picks the big map; the second dialog, though cancelled, is offered the big
// map, 5 seekers and Demo from the accepted first one.
TEST_F(controller_fixture, the_big_map_is_opened_and_offered_again) {
    next = {GAME::demo_game, 5, true};
    c.open_game_dialog();
    ASSERT_NE(c.city(), nullptr);
    EXPECT_EQ(c.city()->name(), "Harbor (big)");
    accept = false;
    c.open_game_dialog();
    EXPECT_TRUE(seen_big);
    EXPECT_EQ(seen_seekers, 5);
    EXPECT_EQ(seen_mode, GAME::demo_game);
}

TEST_F(controller_fixture, cancelling_ends_the_break_and_the_game_goes_on) {
    c.open_game_dialog();
    accept = false;
    c.open_game_dialog();
    EXPECT_FALSE(c.is_break());
    EXPECT_TRUE(c.idle_action_pending());
}

TEST_F(controller_fixture, a_break_holds_the_game_and_its_end_lets_it_go_on) {
    c.open_game_dialog();
    // A few event rounds let the game begin before the break; the 50 rounds during it must leave
    // the round and the player unchanged.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    c.toggle_break();
    EXPECT_TRUE(c.is_break());
    EXPECT_EQ(c.main_window().windowTitle(), "NESTSEEK - paused, Space goes on");
    const int round = c.game().current_round_number();
    const int player = c.game().current_player_index();
    for (int i = 0; i < 50; ++i) QApplication::processEvents();
    EXPECT_FALSE(c.idle_action_pending());  // nothing spins during a break
    EXPECT_EQ(c.game().current_round_number(), round);
    EXPECT_EQ(c.game().current_player_index(), player);
    c.toggle_break();
    EXPECT_EQ(c.main_window().windowTitle(), "NESTSEEK");
    run_until_idle();
    EXPECT_TRUE(c.game().is_game_over());
    // With no game running there is nothing to pause.
    c.toggle_break();
    EXPECT_EQ(c.main_window().windowTitle(), "NESTSEEK");
    c.toggle_break();
}

// With one seeker in a Seek game, the human is the seeker. Each step lets the computer turns run,
// clicks at 0,0 to check that this leaves the same player waiting, then clicks the far end of the
// first possible move. pixel_of is taken after both centring calls, so the click lands on the
// target in the view as it then stands.
TEST_F(controller_fixture, a_seek_game_waits_for_clicks_and_takes_them) {
    next = {GAME::seek_game, 1, false};
    c.open_game_dialog();
    ASSERT_TRUE(c.idle_action_registered());
    int clicks = 0;
    // The 400-step bound ends the loop if the game never finishes, and the final checks then fail.
    for (int step = 0; step < 400 && !c.game().is_game_over(); ++step) {
        run_until_idle(2000);
        if (c.game().is_game_over()) break;
        ASSERT_EQ(c.game().state(), GAME::play_state);
        PLAYER* human = c.game().current_player();
        ASSERT_FALSE(human->is_estate_agent());
        EXPECT_FALSE(c.idle_action_pending());  // waiting costs nothing
        // A click beside every place selects nothing; the player keeps waiting.
        c.process_click(0, 0, 1);
        run_until_idle(50);
        EXPECT_EQ(c.game().current_player(), human);
        ASSERT_TRUE(human->possible_moves().has_value());
        ASSERT_FALSE(human->possible_moves()->empty());
        c.center_on_player(human);
        const PLACE* target = human->possible_moves()->front().other_end(human->location());
        c.center_on_player(nullptr);
        const QPoint at = pixel_of(*target);
        c.process_click(at.x(), at.y(), 1);
        ++clicks;
        run_until_idle(2000);
        // The new location is checked only while the game goes on.
        if (!c.game().is_game_over()) {
            EXPECT_EQ(human->location(), target);
        }
    }
    EXPECT_GT(clicks, 0);
    EXPECT_TRUE(c.game().is_game_over());
    EXPECT_TRUE(c.end_game_called_once());
}

// From an empty temporary folder, the default map is looked for under data of that folder. The
// working directory is restored before any assertion, so an ASSERT that returns early cannot leave
// the test process in the wrong folder.
TEST_F(controller_fixture, a_missing_map_is_reported_and_nothing_starts) {
    const auto dir = std::filesystem::temp_directory_path() / "nestseek_controller_test_missing";
    std::filesystem::create_directories(dir);
    const auto here = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    c.open_game_dialog();
    std::filesystem::current_path(here);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Map file not found! Could not load " + (dir / "data" / "harbor_little_city.xml").string());
    EXPECT_EQ(c.city(), nullptr);
    EXPECT_FALSE(c.idle_action_registered());
    EXPECT_FALSE(c.is_break());
}

// A truncated file is refused by the loader; a map without its main station loads, but the game
// refuses to start with GAME's message. Setting next.big makes the following dialog load the big
// map, which plays.
TEST_F(controller_fixture, broken_and_refused_maps_are_reported) {
    const auto dir = std::filesystem::temp_directory_path() / "nestseek_controller_test_maps";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "broken.xml") << "<city name='x'><place";
    c.open_map((dir / "broken.xml").string());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_FALSE(shown[0].empty());
    EXPECT_EQ(c.city(), nullptr);
    // The little map without its main station: it loads, the game refuses.
    c.open_map(write_map_without_main_station(dir).string());
    ASSERT_NE(c.city(), nullptr) << (shown.empty() ? "" : shown.back());
    shown.clear();
    c.open_game_dialog();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], GAME::start_refused_no_station());
    EXPECT_FALSE(c.idle_action_registered());
    EXPECT_FALSE(c.is_break());
    // A good map afterwards plays.
    next.big = true;
    c.open_game_dialog();
    EXPECT_TRUE(c.idle_action_registered());
}

TEST_F(controller_fixture, pointer_to_map_and_panning_and_zoom) {
    c.open_map("harbor_little_city.xml");
    ASSERT_NE(c.city(), nullptr);
    const REAL_RECTANGLE v = c.main_window().canvas()->visible_area();
    // Map y grows upward, so the window's top-left pixel is the visible area's lower-left x and
    // its lower-left y plus height, each rounded to whole map units.
    const REAL_COORDINATE top_left = c.client_to_map_coordinates(0, 0);
    EXPECT_FLOAT_EQ(top_left.x(), std::round(v.lower_left().x()));
    EXPECT_FLOAT_EQ(top_left.y(), std::round(v.lower_left().y() + v.height()));
    // A right drag in the selection mode pans; the grabbed point follows.
    const REAL_COORDINATE grabbed = c.client_to_map_coordinates(100, 100);
    // Button 3 is the right button here; the drag moves the view so that the grabbed map point
    // stays under the pointer within one map unit.
    c.process_click(100, 100, 3);
    c.process_motion(150, 130);
    const REAL_COORDINATE under = c.client_to_map_coordinates(150, 130);
    EXPECT_NEAR(under.x(), grabbed.x(), 1.0f);
    EXPECT_NEAR(under.y(), grabbed.y(), 1.0f);
    c.process_release();
    EXPECT_EQ(c.mouse_button(), 0);
    const REAL_RECTANGLE after = c.main_window().canvas()->visible_area();
    c.process_motion(10, 10);  // no button: the view stays
    EXPECT_EQ(c.main_window().canvas()->visible_area(), after);
    // A left press in the selection mode does not pan.
    c.process_click(100, 100, 1);
    c.process_motion(200, 200);
    EXPECT_EQ(c.main_window().canvas()->visible_area(), after);
    c.process_leave_window();
    EXPECT_EQ(c.mouse_button(), 0);
    // In the move mode the left button pans.
    c.main_window().move_button()->click();
    c.process_click(100, 100, 1);
    c.process_motion(120, 100);
    EXPECT_NE(c.main_window().canvas()->visible_area(), after);
    const float zoom = c.main_window().canvas()->zoom_factor();
    // A wheel delta of 0 leaves the zoom unchanged; -2 changes it.
    c.process_mouse_wheel(0);
    EXPECT_EQ(c.main_window().canvas()->zoom_factor(), zoom);
    c.process_mouse_wheel(-2);
    EXPECT_NE(c.main_window().canvas()->zoom_factor(), zoom);
}

// A viewport resized to 0 by 0 still gives a canvas of at least 1 by 1 pixel.
TEST_F(controller_fixture, a_tiny_viewport_gives_a_one_pixel_canvas) {
    c.main_window().viewport()->viewport()->resize(0, 0);
    c.resize_canvas();
    EXPECT_EQ(c.main_window().canvas()->pixel_width(), 1);
    EXPECT_EQ(c.main_window().canvas()->pixel_height(), 1);
}

TEST_F(controller_fixture, name_button_shows_and_hides_the_names) {
    // With no map loaded, toggling the names has nothing to act on and must simply return.
    c.toggle_name_display();  // no map: nothing
    c.open_map("harbor_little_city.xml");
    ASSERT_NE(c.city(), nullptr);
    auto* shown_city = dynamic_cast<CITY_DISPLAYER*>(c.city()->displayer());
    ASSERT_NE(shown_city, nullptr);
    EXPECT_TRUE(shown_city->names_on());
    c.main_window().name_display_button()->click();
    EXPECT_FALSE(shown_city->names_on());
    c.main_window().name_display_button()->click();
    EXPECT_TRUE(shown_city->names_on());
}

TEST_F(controller_fixture, closing_stops_the_game_and_ends_a_pause) {
    // Long pauses keep the game in a pause when the timer fires after 20 ms, so closing happens
    // during it. armed_in_pause starts true, so a timer that never fired fails the check.
    c.set_pauses(100000, 100000);
    next = {GAME::demo_game, 1, false};
    c.open_game_dialog();
    bool armed_in_pause = true;
    QTimer::singleShot(20, [this, &armed_in_pause] {
        armed_in_pause = c.idle_action_pending();  // a pause spins nothing
        c.close();
    });
    run_until_idle(200);
    EXPECT_FALSE(armed_in_pause);
    EXPECT_TRUE(c.is_closed());
    EXPECT_FALSE(c.idle_action_registered());
    EXPECT_FALSE(c.main_window().isVisible());
}

// Processor time of the calling thread, in seconds.
double thread_cpu_seconds() {
    // CLOCK_THREAD_CPUTIME_ID counts only the calling thread, the one running the event loop here,
    // so time spent by other threads is left out.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A named user action to run during the pause; the name also becomes the test's suffix.
struct pause_case {
    const char* name;
    std::function<void(MAIN_CONTROLLER&)> act;
};

void PrintTo(const pause_case& k, std::ostream* os) { *os << k.name; }

class a_pause : public controller_fixture, public ::testing::WithParamInterface<pause_case> {};

// The computer agent's play step is followed by a pause; what the user does
// in it wakes nothing that burns the processor over the second after.
TEST_P(a_pause, costs_no_processor_time_whatever_the_user_does_in_it) {
    // The watch timer polls every 5 ms for move_state; the act comes 200 ms later and the CPU is
    // read again 1000 ms after it, all within the 3000 pause. Less than 0.05 s of thread CPU over
    // that second passes, and the figure is recorded as cpu_us in the test report.
    c.set_pauses(3000, 3000);
    next = {GAME::demo_game, 1, false};
    c.open_game_dialog();
    double cpu_at_act = -1;
    double cpu_after = -1;
    // The user acts in the pause after the computer agent has chosen its
    // move (once the window has shown the choice), however late a busy
    // machine gets there; the second measured lies within the pause.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (c.game().state() != GAME::move_state) return;
        // Stopping the watch first keeps a later move_state from starting a second measurement.
        watch.stop();
        QTimer::singleShot(200, [&] {
            cpu_at_act = thread_cpu_seconds();
            GetParam().act(c);
            QTimer::singleShot(1000, [&] {
                cpu_after = thread_cpu_seconds();
                c.close();
            });
        });
    });
    watch.start(5);
    // WaitForMoreEvents sleeps until an event comes, so the loop adds no CPU of its own; the
    // 100000 bound ends it if no measurement finishes, and the ASSERTs then fail.
    for (int i = 0; i < 100000 && cpu_after < 0; ++i) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ASSERT_GE(cpu_at_act, 0);
    ASSERT_GE(cpu_after, 0);
    RecordProperty("cpu_us", static_cast<int>((cpu_after - cpu_at_act) * 1e6));
    EXPECT_LT(cpu_after - cpu_at_act, 0.05);
}

// Three acts: a click at 10,10, a break toggled on and off again, and nothing as the baseline.
INSTANTIATE_TEST_SUITE_P(
    cases, a_pause,
    ::testing::Values(pause_case{"a_click_on_the_map", [](MAIN_CONTROLLER& c) { c.process_click(10, 10, 1); }},
                      pause_case{"space_twice",
                                 [](MAIN_CONTROLLER& c) {
                                     c.toggle_break();
                                     c.toggle_break();
                                 }},
                      pause_case{"nothing", [](MAIN_CONTROLLER&) {}}),
    [](const ::testing::TestParamInfo<pause_case>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace nestseek_test
