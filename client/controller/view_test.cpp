// What the player sees of a game, offscreen: the opening view, the defeat
// circle at the end, the end text and the move log, and the window after a
// start that failed or was refused.
#include "client/controller/main_controller.hpp"
#include "client/controller/scripted_controller.hpp"
#include "client/window/game_dialog.hpp"
#include "client/window/main_window.hpp"
#include "client/window/source_folder.hpp"
#include "drawing/drawable_circle.hpp"
#include "drawing/drawable_icon.hpp"
#include "drawing/drawable_list.hpp"
#include "drawing/map_canvas.hpp"
#include "display/place_displayer.hpp"
#include "drawing/drawable_text.hpp"
#include "game/game.hpp"
#include "game/map/map_player_figures.hpp"
#include "game/player.hpp"
#include "model/city.hpp"
#include "model/coordinate.hpp"
#include "model/place.hpp"

#include <QApplication>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QAbstractTextDocumentLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QToolButton>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

namespace nestseek_test {
namespace {

using namespace nestseek;

class view_fixture : public scripted_controller_fixture {
protected:
    view_fixture() { std::filesystem::current_path(source_folder()); }
    ~view_fixture() override {
        c.close();
        std::filesystem::current_path(source_folder());
    }

    MAP_CANVAS& canvas() const { return *c.main_window().canvas(); }
    void run_until_idle(int budget = 200000) { scripted_controller_fixture::run_until_idle(budget); }
    // Passes of the event loop with nothing from the player: pending
    // redraws and idle calls run.
    static void idle_passes(int n = 30) {
        for (int i = 0; i < n; ++i) QApplication::processEvents();
    }
    // How many of 24 points on the defeat circle around the place are dark
    // on the back buffer (the thin ring is smoothed: within a pixel).
    int dark_points_on_ring(const PLACE& a_place) const {
        const COORDINATE& at = *a_place.position();
        const double r = MAP_PLAYER_FIGURES::defeat_diameter / 2.0;
        const QImage& image = canvas().image();
        int dark = 0;
        for (int k = 0; k < 24; ++k) {
            const double a = k * std::numbers::pi / 12;
            const QPoint p = canvas().to_pixel(REAL_COORDINATE(static_cast<float>(at.x() + r * std::cos(a)),
                                                               static_cast<float>(at.y() + r * std::sin(a))));
            bool found = false;
            for (int dx = -1; dx <= 1 && !found; ++dx) {
                for (int dy = -1; dy <= 1 && !found; ++dy) {
                    const QPoint q(p.x() + dx, p.y() + dy);
                    found = image.rect().contains(q) && qGray(image.pixel(q)) < 100;
                }
            }
            if (found) ++dark;
        }
        return dark;
    }
    // Demo games on the little map until one ends with the agent found or
    // encircled, so that the agent carries the defeat circle.
    void play_to_a_caught_agent() {
        next = {GAME::demo_game, 3, false};
        for (std::uint32_t seed = 1; seed < 40; ++seed) {
            c.game().set_random_seed(seed);
            c.open_game_dialog();
            run_until_idle();
            ASSERT_TRUE(c.game().is_game_over());
            if (c.game().state() != GAME::agent_escapes) return;
        }
        FAIL() << "no game ended with the agent found";
    }
    const MAP_PLAYER_FIGURES& agent_figures() const {
        return dynamic_cast<const MAP_PLAYER_FIGURES&>(c.game().estate_agent()->displayer().figures());
    }
    bool circle_centred_in_view(const PLACE& a_place) const {
        const REAL_RECTANGLE v = canvas().visible_area();
        const COORDINATE& at = *a_place.position();
        return at.x() - 30 > v.left_bound() && at.x() + 30 < v.left_bound() + v.width() &&
               at.y() - 30 > v.lower_bound() && at.y() + 30 < v.lower_bound() + v.height();
    }

};

// The smallest rectangle round the city's places.
REAL_RECTANGLE places_box(const CITY& a_city) {
    int left = INT32_MAX, right = INT32_MIN, low = INT32_MAX, high = INT32_MIN;
    for (const auto& [name, place] : a_city.places()) {
        left = std::min(left, place->position()->x());
        right = std::max(right, place->position()->x());
        low = std::min(low, place->position()->y());
        high = std::max(high, place->position()->y());
    }
    return REAL_RECTANGLE::make_from_reals(static_cast<float>(left), static_cast<float>(low),
                                           static_cast<float>(right), static_cast<float>(high));
}

bool inside(const REAL_RECTANGLE& view, const REAL_RECTANGLE& r) {
    return view.left_bound() <= r.left_bound() && r.right_bound() <= view.right_bound() &&
           view.lower_bound() <= r.lower_bound() && r.upper_bound() <= view.upper_bound();
}

// The opening view lies on the middle of the places, which on both maps
// lie far from the map's origin: the main station with its name is in
// view, and a city smaller than the view is seen whole.
TEST_F(view_fixture, a_game_opens_on_the_middle_of_the_city) {
    struct view_case {
        bool big;
        float zoom;
        bool whole;  // the whole city in view
    };
    for (const view_case& v : {view_case{false, 1.0f, false}, view_case{true, 1.0f, false},
                               view_case{false, 2.0f, true}, view_case{true, 2.0f, false}}) {
        const std::string where = std::string(v.big ? "big" : "little") + " map at zoom " + std::to_string(v.zoom);
        canvas().zoom_out(v.zoom - canvas().zoom_factor());
        next = {GAME::seek_game, 3, v.big};
        c.game().set_random_seed(3);
        c.open_game_dialog();
        ASSERT_NE(c.city(), nullptr);
        ASSERT_TRUE(shown.empty()) << shown.front();
        // The first frame: nothing has moved the view since the start.
        const REAL_RECTANGLE box = places_box(*c.city());
        const REAL_RECTANGLE view = canvas().visible_area();
        const REAL_COORDINATE middle = view.center();
        EXPECT_NEAR(middle.x(), box.center().x(), 1.5f) << where;
        EXPECT_NEAR(middle.y(), box.center().y(), 1.5f) << where;
        const PLACE* main = c.city()->places().item("Hauptbahnhof");
        const auto& shown_main = dynamic_cast<const PLACE_DISPLAYER&>(*main->displayer());
        EXPECT_TRUE(inside(view, *shown_main.bounding_box())) << where;
        EXPECT_TRUE(inside(view, shown_main.label()->bounding_box())) << where;
        EXPECT_EQ(inside(view, box), v.whole) << where;
        // The hidden agent's turn leaves the view where it is.
        ASSERT_EQ(c.game().current_player(), c.game().estate_agent());
        c.prepare();
        EXPECT_EQ(canvas().visible_area().center(), middle) << where;
        c.take_a_break(true);
    }
}

TEST_F(view_fixture, the_defeat_circle_stays_until_the_player_moves_the_view) {
    ASSERT_NO_FATAL_FAILURE(play_to_a_caught_agent());
    const PLACE& caught = *c.game().estate_agent()->location();
    ASSERT_TRUE(circle_centred_in_view(caught));
    // Above every player's picture: the last figure of the display list.
    const DRAWABLE_LIST& list = *c.display_list();
    ASSERT_NE(agent_figures().defeat(), nullptr);
    const auto defeat_at = list.index_of(agent_figures().defeat().get());
    ASSERT_TRUE(defeat_at.has_value());
    EXPECT_EQ(*defeat_at + 1, list.count());
    // The caught agent is not hidden under the catcher's picture.
    for (const auto& p : c.game().players()) {
        if (p->is_estate_agent() || p->location() != &caught) continue;
        const auto& f = dynamic_cast<const MAP_PLAYER_FIGURES&>(p->displayer().figures());
        EXPECT_LT(list.index_of(f.pixmap().get()), list.index_of(agent_figures().pixmap().get()));
    }
    // On the back buffer after end_game and after the passes that follow,
    // also through a redraw the player did not ask for.
    EXPECT_GE(dark_points_on_ring(caught), 22);
    idle_passes();
    EXPECT_GE(dark_points_on_ring(caught), 22);
    canvas().redraw();
    idle_passes();
    EXPECT_GE(dark_points_on_ring(caught), 22);
    c.main_window().name_display_button()->click();
    idle_passes();
    EXPECT_GE(dark_points_on_ring(caught), 22);
    // The end text is shown from its first line.
    const QPlainTextEdit& text = *c.main_window().game_stat_text();
    EXPECT_TRUE(text.toPlainText().startsWith("Estate agent was "));
    EXPECT_EQ(text.verticalScrollBar()->value(), 0);

    // A drag with the right button: the circle leaves the map.
    c.process_click(200, 200, 3);
    c.process_motion(201, 200);
    c.process_motion(200, 200);
    c.process_release();
    idle_passes();
    EXPECT_EQ(agent_figures().defeat(), nullptr);
    EXPECT_LT(dark_points_on_ring(caught), 12);
}

TEST_F(view_fixture, zooming_or_a_new_game_takes_the_defeat_circle_away) {
    ASSERT_NO_FATAL_FAILURE(play_to_a_caught_agent());
    ASSERT_NE(agent_figures().defeat(), nullptr);
    c.process_mouse_wheel(1);
    EXPECT_EQ(agent_figures().defeat(), nullptr);

    ASSERT_NO_FATAL_FAILURE(play_to_a_caught_agent());
    ASSERT_NE(agent_figures().defeat(), nullptr);
    c.main_window().zoom_out_button()->click();
    EXPECT_EQ(agent_figures().defeat(), nullptr);

    ASSERT_NO_FATAL_FAILURE(play_to_a_caught_agent());
    const auto defeat = agent_figures().defeat();
    ASSERT_NE(defeat, nullptr);
    c.take_a_break(true);
    next = {GAME::demo_game, 2, false};
    c.open_game_dialog();
    EXPECT_FALSE(c.display_list()->has(defeat.get()));
}

TEST_F(view_fixture, after_an_escape_every_nestseeker_keeps_its_defeat_circle) {
    next = {GAME::demo_game, 1, false};
    for (std::uint32_t seed = 1; seed < 60 && c.game().state() != GAME::agent_escapes; ++seed) {
        c.game().set_random_seed(seed);
        c.open_game_dialog();
        run_until_idle();
        ASSERT_TRUE(c.game().is_game_over());
    }
    ASSERT_EQ(c.game().state(), GAME::agent_escapes);
    idle_passes();
    const PLAYER& seeker = c.game().player(2);
    const auto& f = dynamic_cast<const MAP_PLAYER_FIGURES&>(seeker.displayer().figures());
    ASSERT_NE(f.defeat(), nullptr);
    EXPECT_TRUE(c.display_list()->has(f.defeat().get()));
    EXPECT_EQ(agent_figures().defeat(), nullptr);
    // Brought into view by the player: the circle is drawn with the map.
    c.center_on_player(&seeker);
    EXPECT_NE(f.defeat(), nullptr);
    idle_passes();
    EXPECT_GE(dark_points_on_ring(*seeker.location()), 22);
}

// The block's text lies whole in the visible part of the pane, as it is now.
bool in_view(const QPlainTextEdit& a_text, const QTextBlock& a_block) {
    QTextCursor at(a_block);
    const QRect first = a_text.cursorRect(at);
    at.movePosition(QTextCursor::EndOfBlock);
    const QRect last = a_text.cursorRect(at);
    return a_text.viewport()->rect().contains(first) && a_text.viewport()->rect().contains(last);
}

// Blocks of the pane that its width breaks into more than one line.
QStringList wrapped_lines(const QPlainTextEdit& a_text) {
    QStringList wrapped;
    for (QTextBlock b = a_text.document()->begin(); b.isValid(); b = b.next()) {
        a_text.document()->documentLayout()->blockBoundingRect(b);  // lays the block out
        if (b.layout()->lineCount() > 1) wrapped << b.text();
    }
    return wrapped;
}

// At the end of a Demo game the player reads, without scrolling, how the
// game ended and where the agent stood, and the agent's moves one to a
// line: with one to eight Nestseekers, in the window's first size and a
// larger one.
TEST_F(view_fixture, the_end_of_a_game_shows_how_it_ended_and_where_the_agent_stood) {
    struct end_case {
        int seekers;
        QSize window;
        bool big;
    };
    std::vector<end_case> cases;
    for (int seekers = 1; seekers <= 8; ++seekers) {
        cases.push_back({seekers, QSize(1024, 768), seekers % 2 == 0});
        cases.push_back({seekers, QSize(1600, 1000), seekers % 2 == 1});
    }
    for (const end_case& e : cases) {
        const std::string where = std::to_string(e.seekers) + " Nestseekers, " + std::to_string(e.window.width()) +
                                  "x" + std::to_string(e.window.height()) + (e.big ? ", big map" : ", little map");
        c.main_window().resize(e.window);
        idle_passes();
        // A game long enough for a move log whose older lines name places.
        next = {GAME::demo_game, e.seekers, e.big};
        std::size_t moves = 0;
        for (std::uint32_t seed = 1; seed < 40 && moves < 3; ++seed) {
            c.take_a_break(true);
            c.game().set_random_seed(seed);
            c.open_game_dialog();
            run_until_idle();
            ASSERT_TRUE(c.game().is_game_over()) << where;
            moves = c.game().estate_agent()->agent_displayer().transports_taken().size();
        }
        ASSERT_GE(moves, 3u) << where;
        idle_passes();
        ASSERT_EQ(c.main_window().size(), e.window) << where;

        const QPlainTextEdit& text = *c.main_window().game_stat_text();
        ASSERT_EQ(text.toPlainText().toStdString(), c.game().info_text()) << where;
        const QTextBlock end_line = text.document()->firstBlock();
        EXPECT_TRUE(end_line.text().startsWith("Estate agent ")) << where;
        EXPECT_TRUE(in_view(text, end_line)) << where;
        // The agent's place is the last line; the text's last line break
        // leaves an empty block after it.
        const QTextBlock agent_place = text.document()->lastBlock().previous();
        EXPECT_EQ(agent_place.text().toStdString(), "Place: " + c.game().estate_agent()->location()->name()) << where;
        EXPECT_EQ(agent_place.previous().text(), "Estate agent: ") << where;
        EXPECT_TRUE(in_view(text, agent_place)) << where;
        EXPECT_TRUE(wrapped_lines(text).isEmpty()) << where << ": " << wrapped_lines(text).join(" | ").toStdString();

        const QPlainTextEdit& log = *c.main_window().agent_moves_text();
        ASSERT_TRUE(log.toPlainText().contains(" -> ")) << where;
        EXPECT_TRUE(wrapped_lines(log).isEmpty()) << where << ": " << wrapped_lines(log).join(" | ").toStdString();
        // The map keeps the height it was given.
        EXPECT_GE(c.main_window().viewport()->height(), 400) << where;
    }
}

TEST_F(view_fixture, after_a_failed_first_start_the_dialog_keeps_the_choices) {
    const auto dir = std::filesystem::temp_directory_path() / "nestseek_view_test_no_maps";
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    next = {GAME::demo_game, 6, true};
    c.open_game_dialog();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(c.city(), nullptr);
    accept = false;
    c.open_game_dialog();
    EXPECT_EQ(seen_seekers, 6);
    EXPECT_EQ(seen_mode, GAME::demo_game);
}

TEST_F(view_fixture, a_refused_start_leaves_nothing_of_the_last_game) {
    next = {GAME::demo_game, 3, false};
    c.game().set_random_seed(5);
    c.open_game_dialog();
    idle_passes(200);
    ASSERT_FALSE(c.main_window().game_stat_text()->toPlainText().isEmpty());
    c.take_a_break(true);
    // The little map again, without its main station: it loads under the
    // same city name, and the game refuses to start on it.
    const auto dir = std::filesystem::temp_directory_path() / "nestseek_view_test_refused";
    std::filesystem::create_directories(dir);
    c.open_map(write_map_without_main_station(dir).string());
    ASSERT_NE(c.city(), nullptr);
    shown.clear();
    c.open_game_dialog();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], GAME::start_refused_no_station());
    EXPECT_EQ(c.main_window().player_stat_notebook()->count(), 0);
    EXPECT_TRUE(c.main_window().agent_moves_text()->toPlainText().isEmpty());
    EXPECT_TRUE(c.main_window().game_stat_text()->toPlainText().isEmpty());
    for (const auto& p : c.game().players()) {
        const auto& f = dynamic_cast<const MAP_PLAYER_FIGURES&>(p->displayer().figures());
        EXPECT_FALSE(c.display_list()->has(f.pixmap().get())) << p->name();
    }
    // The centre button has no player to centre on.
    canvas().go_left(137);
    idle_passes();
    const REAL_RECTANGLE before = canvas().visible_area();
    c.main_window().center_button()->click();
    EXPECT_EQ(canvas().visible_area(), before);
    // The dialog still offers what was chosen.
    accept = false;
    c.open_game_dialog();
    EXPECT_EQ(seen_seekers, 3);
    EXPECT_EQ(seen_mode, GAME::demo_game);
}

}  // namespace
}  // namespace nestseek_test
