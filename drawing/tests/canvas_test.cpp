// The canvas: conversions, painting order, visibility, deferred repaint.
#include "drawing/drawable_circle.hpp"
#include "drawing/drawable_list.hpp"
#include "drawing/map_canvas.hpp"
#include "support/contract_expect.hpp"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

namespace {

using namespace nestseek;
using support::testing::expect_precondition;

// A figure that counts its drawings and fills its box.
class counting_figure : public DRAWABLE_OBJECT {
public:
    explicit counting_figure(REAL_RECTANGLE box) : box_(box) {}
    REAL_RECTANGLE bounding_box() const override { return box_; }
    // Counts calls of draw_object; tests reset it to zero after the drawing done during setup.
    int drawn = 0;

protected:
    // Fills the box with its colour as a rounded rectangle of radius 0, outline and fill alike, so
    // pixel checks see solid colour.
    void draw_object() override {
        ++drawn;
        // The upper left map corner goes to the smaller pixel y because the canvas turns y; on the
        // example canvas (0, 200) becomes pixel (0, 0).
        const QPoint a = real_to_integer_coordinate(box_.upper_left());
        const QPoint b = real_to_integer_coordinate(box_.lower_right());
        target().draw_rounded_rectangle_figure(a, b, color(), color(), 0);
    }

private:
    REAL_RECTANGLE box_;
};

// 200 x 100 pixels showing (0, 0)-(400, 200).
std::unique_ptr<MAP_CANVAS> example_canvas() {
    auto canvas = std::make_unique<MAP_CANVAS>();
    // Two map units per pixel both ways; set_size comes first because it recomputes the visible
    // area, which set_visible_area then replaces.
    canvas->set_size(200, 100);
    canvas->set_visible_area(REAL_RECTANGLE::make_from_reals(0, 0, 400, 200));
    return canvas;
}

// Two passes of processEvents, used to let the zero-interval timer started by redraw fire and run
// any pending repaint.
void run_idle_pass() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

TEST(Canvas, MapToPixelRoundsHalvesAwayAndTurnsY) {
    auto canvas = example_canvas();
    // Two map units per pixel, y counted down from 100: (1, 1) gives 0.5 rounded to 1 and 100 - 1
    // = 99; (5, -1) gives 2.5 to 3 and 100 + 1 = 101; (-3, 0) gives -1.5 to -2; 0.99999994 halves
    // to just under 0.5 and rounds to 0.
    const std::vector<std::tuple<float, float, int, int>> table = {
        {0, 0, 0, 100}, {400, 200, 200, 0}, {100, 50, 50, 75}, {1, 1, 1, 99}, {-3, 0, -2, 100},
        {5, -1, 3, 101}, {0.99999994f, 0, 0, 100},
    };
    for (const auto& [x, y, px, py] : table) {
        EXPECT_EQ(canvas->to_pixel({x, y}), QPoint(px, py)) << x << "," << y;
    }
}

TEST(Canvas, PixelToMap) {
    auto canvas = example_canvas();
    // The inverse here is x = 2 * px and y = 200 - 2 * py, so pixel (50, 75) gives (100, 50).
    const std::vector<std::tuple<int, int, float, float>> table = {
        {0, 0, 0, 200}, {200, 100, 400, 0}, {50, 75, 100, 50},
    };
    for (const auto& [px, py, x, y] : table) {
        const REAL_COORDINATE m = canvas->to_map({px, py});
        EXPECT_FLOAT_EQ(m.x(), x);
        EXPECT_FLOAT_EQ(m.y(), y);
    }
}

TEST(Canvas, FarAwayPositionsAreClampedNotOverflowed) {
    auto canvas = example_canvas();
    // Half of 3e38 is far beyond int range; the expected values show each axis clamped to 16777216
    // pixels either way, y still measured from 100.
    const QPoint far = canvas->to_pixel({3.0e38f, -3.0e38f});
    EXPECT_EQ(far.x(), 16777216);
    EXPECT_EQ(far.y(), 100 + 16777216);
    const QPoint near = canvas->to_pixel({-3.0e38f, 3.0e38f});
    EXPECT_EQ(near.x(), -16777216);
    EXPECT_EQ(near.y(), 100 - 16777216);
    // A figure that far away still draws without failing.
    auto list = std::make_shared<DRAWABLE_LIST>();
    auto circle = std::make_shared<DRAWABLE_CIRCLE>(REAL_COORDINATE(100, 50));
    // A diameter of 2e9 map units gives a box that meets the visible area, so the circle is drawn
    // and takes the canvas.
    circle->set_diameter(2000000000);
    list->extend(circle);
    canvas->draw_all_items(list);
    EXPECT_EQ(circle->canvas(), canvas.get());
}

TEST(Canvas, ConversionsNeedAnAreaAndPixels) {
    auto canvas = example_canvas();
    // Drawn once so the figure holds the canvas whose area the conversions below read.
    counting_figure f(REAL_RECTANGLE::make_from_reals(0, 0, 1, 1));
    f.draw(canvas.get());
    // Both corners share x, so the width is 0; the next area has equal y and height 0.
    canvas->set_visible_area(REAL_RECTANGLE::make_from_reals(0, 0, 0, 10));
    expect_precondition([&] { (void)f.real_to_integer_coordinate({1, 1}); }, "canvas_visible_area_width_not_zero");
    canvas->set_visible_area(REAL_RECTANGLE::make_from_reals(0, 5, 10, 5));
    expect_precondition([&] { (void)f.real_to_integer_coordinate({1, 1}); }, "canvas_visible_area_height_not_zero");
    expect_precondition([&] { f.draw(nullptr); }, "a_target_not_void");
}

TEST(Canvas, NewCanvasShowsTheUnitSquareAndHoldsNoList) {
    // A plain CANVAS, not the map canvas, starts on the unit square with no list held.
    CANVAS canvas;
    EXPECT_EQ(canvas.visible_area(), REAL_RECTANGLE::make_from_reals(0, 0, 1, 1));
    EXPECT_EQ(canvas.object_list(), nullptr);
    expect_precondition([&] { canvas.draw_all_items(nullptr); }, "objects_to_draw_not_void");
    expect_precondition([&] { canvas.draw_item(nullptr); }, "an_item_not_void");
}

TEST(Canvas, DrawSetsCanvasAndForegroundColour) {
    auto canvas = example_canvas();
    // Drawing a figure sets the canvas foreground to the figure's colour, replacing this one.
    canvas->set_foreground_color({1, 2, 3});
    counting_figure f(REAL_RECTANGLE::make_from_reals(0, 0, 10, 10));
    f.set_color({200, 10, 20});
    f.draw(canvas.get());
    EXPECT_EQ(f.canvas(), canvas.get());
    EXPECT_EQ(canvas->foreground_color(), COLOR(200, 10, 20));
}

TEST(Canvas, DrawsOnlyFiguresMeetingTheVisibleArea) {
    auto canvas = example_canvas();
    auto list = std::make_shared<DRAWABLE_LIST>();
    // Its box shares only the edge x = 400 with the area (0, 0)-(400, 200), which counts as
    // meeting; the other starts one unit beyond and is neither drawn nor given the canvas.
    auto touching = std::make_shared<counting_figure>(REAL_RECTANGLE::make_from_reals(400, 0, 500, 100));
    auto outside = std::make_shared<counting_figure>(REAL_RECTANGLE::make_from_reals(401, 0, 500, 100));
    list->extend(touching);
    list->extend(outside);
    canvas->draw_all_items(list);
    EXPECT_EQ(touching->drawn, 1);
    EXPECT_EQ(outside->drawn, 0);
    EXPECT_EQ(outside->canvas(), nullptr);
    EXPECT_EQ(canvas->object_list(), list);
}

TEST(Canvas, LaterFiguresCoverEarlierOnes) {
    for (bool red_first : {true, false}) {
        auto canvas = example_canvas();
        // Red covers pixels x 0..100, y 50..100; blue x 50..150, y 25..75.
        auto red = std::make_shared<counting_figure>(REAL_RECTANGLE::make_from_reals(0, 0, 200, 100));
        auto blue = std::make_shared<counting_figure>(REAL_RECTANGLE::make_from_reals(100, 50, 300, 150));
        red->set_color({255, 0, 0});
        blue->set_color({0, 0, 255});
        auto list = std::make_shared<DRAWABLE_LIST>();
        list->extend(red_first ? red : blue);
        list->extend(red_first ? blue : red);
        canvas->draw_all_items(list);
        // Pixel (75, 62) is map (150, 76), inside both boxes, so it shows whichever came later in
        // the list; (25, 90) is map (50, 20), red only.
        const QColor overlap = canvas->image().pixelColor(75, 62);
        EXPECT_EQ(overlap, red_first ? QColor(0, 0, 255) : QColor(255, 0, 0));
        EXPECT_EQ(canvas->image().pixelColor(25, 90), QColor(255, 0, 0));
    }
}

TEST(Canvas, EmptyListClearsAndLaterAdditionsShowAtRefresh) {
    auto canvas = example_canvas();
    auto list = std::make_shared<DRAWABLE_LIST>();
    canvas->draw_all_items(list);
    EXPECT_EQ(canvas->image().pixelColor(50, 50), QColor(Qt::white));
    auto f = std::make_shared<counting_figure>(REAL_RECTANGLE::make_from_reals(0, 0, 400, 200));
    f->set_color({0, 128, 0});
    // The canvas holds this same list, so the new figure appears at the next refresh and not
    // before.
    list->extend(f);
    EXPECT_EQ(canvas->image().pixelColor(50, 50), QColor(Qt::white));
    canvas->refresh();
    EXPECT_EQ(canvas->image().pixelColor(50, 50), QColor(0, 128, 0));
}

TEST(Canvas, NewVisibleAreaShowsOnlyAfterRepaint) {
    auto canvas = example_canvas();
    auto list = std::make_shared<DRAWABLE_LIST>();
    auto f = std::make_shared<counting_figure>(REAL_RECTANGLE::make_from_reals(0, 0, 100, 100));
    list->extend(f);
    canvas->draw_all_items(list);
    EXPECT_EQ(canvas->image().pixelColor(10, 90), QColor(Qt::black));
    // Only the area changes; the image keeps the old picture until refresh repaints, and then the
    // figure lies outside the new area and is skipped, so drawn stays 1.
    canvas->set_visible_area(REAL_RECTANGLE::make_from_reals(1000, 1000, 1400, 1200));
    EXPECT_EQ(canvas->image().pixelColor(10, 90), QColor(Qt::black));
    canvas->refresh();
    EXPECT_EQ(canvas->image().pixelColor(10, 90), QColor(Qt::white));
    EXPECT_EQ(f->drawn, 1);
}

TEST(MapCanvas, StartsWithItsLimitsAndNothingPending) {
    MAP_CANVAS canvas;
    EXPECT_FLOAT_EQ(canvas.zoom_factor(), 1.0f);
    EXPECT_FLOAT_EQ(canvas.zoom_minimum(), 0.5f);
    EXPECT_FLOAT_EQ(canvas.zoom_maximum(), 2.0f);
    EXPECT_FALSE(canvas.has_pending_redraw());
    EXPECT_EQ(canvas.visible_area(), REAL_RECTANGLE::make_from_reals(0, 0, 1, 1));
}

TEST(MapCanvas, SizeAndZoomKeepTheCentre) {
    MAP_CANVAS canvas;
    // At zoom 1 the area becomes 200 by 100 map units around the unit square's centre (0.5, 0.5);
    // setting the size also asks for a repaint.
    canvas.set_size(200, 100);
    EXPECT_EQ(canvas.pixel_width(), 200);
    EXPECT_EQ(canvas.pixel_height(), 100);
    EXPECT_EQ(canvas.visible_area(), REAL_RECTANGLE::make_from_reals(-99.5f, -49.5f, 100.5f, 50.5f));
    EXPECT_TRUE(canvas.has_pending_redraw());
    // Factor 0.75 gives 150 by 75 units: 0.5 +- 75 across and 0.5 +- 37.5 up and down.
    canvas.zoom_in(0.25f);
    EXPECT_FLOAT_EQ(canvas.zoom_factor(), 0.75f);
    EXPECT_EQ(canvas.visible_area(), REAL_RECTANGLE::make_from_reals(-74.5f, -37, 75.5f, 38));
}

TEST(MapCanvas, ZoomStopsAtItsLimits) {
    // start factor 1.0, limits, operation (true: in), step, result
    const std::vector<std::tuple<float, float, bool, float, float>> table = {
        {0.5f, 2.0f, true, 1.0f, 0.5f},  {0.5f, 2.0f, false, 5.0f, 2.0f}, {0.5f, 2.0f, false, 0.25f, 1.25f},
        {1.5f, 3.0f, false, 0.0f, 1.0f}, {1.5f, 3.0f, true, 0.0f, 1.5f},
    };
    // zoom_in lowers the factor by the step and stops at the minimum, zoom_out raises it and stops
    // at the maximum; with limits 1.5 to 3 the factor 1.0 survives set_zoom_limits and zoom_out 0,
    // but zoom_in 0 lifts it to 1.5.
    for (const auto& [lo, hi, in, step, result] : table) {
        MAP_CANVAS canvas;
        canvas.set_zoom_limits(lo, hi);
        EXPECT_FLOAT_EQ(canvas.zoom_factor(), 1.0f);
        if (in) canvas.zoom_in(step); else canvas.zoom_out(step);
        EXPECT_FLOAT_EQ(canvas.zoom_factor(), result);
    }
    MAP_CANVAS canvas;
    expect_precondition([&] { canvas.set_zoom_limits(2.0f, 2.0f); }, "min_smaller_than_max");
    expect_precondition([&] { canvas.set_zoom_limits(0.0f, 1.0f); }, "min_greater_than_zero");
    expect_precondition([&] { canvas.set_size(0, 10); }, "a_width_positive");
    expect_precondition([&] { canvas.set_size(10, 0); }, "a_height_positive");
}

TEST(MapCanvas, ScrollsInFourDirections) {
    // go_left moves the map left on screen, so the visible area moves right by 10; go_up likewise
    // moves the area down.
    const std::vector<std::tuple<void (MAP_CANVAS::*)(float), REAL_RECTANGLE>> table = {
        {&MAP_CANVAS::go_left, REAL_RECTANGLE::make_from_reals(10, 0, 110, 50)},
        {&MAP_CANVAS::go_right, REAL_RECTANGLE::make_from_reals(-10, 0, 90, 50)},
        {&MAP_CANVAS::go_up, REAL_RECTANGLE::make_from_reals(0, -10, 100, 40)},
        {&MAP_CANVAS::go_down, REAL_RECTANGLE::make_from_reals(0, 10, 100, 60)},
    };
    for (const auto& [go, result] : table) {
        MAP_CANVAS canvas;
        canvas.set_visible_area(REAL_RECTANGLE::make_from_reals(0, 0, 100, 50));
        (canvas.*go)(10);
        EXPECT_EQ(canvas.visible_area(), result);
        EXPECT_TRUE(canvas.has_pending_redraw());
    }
}

TEST(MapCanvas, RequestsBeforeAnIdlePassCostOneRepaint) {
    auto canvas = example_canvas();
    auto list = std::make_shared<DRAWABLE_LIST>();
    auto f = std::make_shared<counting_figure>(REAL_RECTANGLE::make_from_reals(0, 0, 10, 10));
    list->extend(f);
    canvas->draw_all_items(list);
    // Lets repaints requested during setup run now, so they are not counted below.
    run_idle_pass();
    f->drawn = 0;
    // Three requests before the loop runs leave one pending flag and one timer, so the figure is
    // drawn once; a further idle pass draws nothing.
    canvas->redraw();
    canvas->redraw();
    canvas->redraw();
    EXPECT_TRUE(canvas->has_pending_redraw());
    EXPECT_EQ(f->drawn, 0);
    run_idle_pass();
    EXPECT_EQ(f->drawn, 1);
    EXPECT_FALSE(canvas->has_pending_redraw());
    run_idle_pass();
    EXPECT_EQ(f->drawn, 1);
}

TEST(MapCanvas, RepaintsInsideANestedEventLoop) {
    auto canvas = example_canvas();
    auto list = std::make_shared<DRAWABLE_LIST>();
    auto f = std::make_shared<counting_figure>(REAL_RECTANGLE::make_from_reals(0, 0, 10, 10));
    list->extend(f);
    canvas->draw_all_items(list);
    run_idle_pass();
    f->drawn = 0;
    int seen = -1;
    // The repaint must come from the nested loop: seen is read inside this callback after
    // nested.exec returns, before control goes back to the outer loop.
    QTimer::singleShot(0, [&] {
        canvas->redraw();
        QEventLoop nested;
        // Ends the nested loop after 30 ms, time for the zero-interval repaint timer to fire
        // inside it.
        QTimer::singleShot(30, &nested, &QEventLoop::quit);
        nested.exec();
        seen = f->drawn;
    });
    run_idle_pass();
    EXPECT_EQ(seen, 1);
}

TEST(MapCanvas, ForceRedrawWithoutListChangesNothing) {
    MAP_CANVAS canvas;
    // No list was ever handed over, so the expected image is unchanged after force_redraw and
    // after the repaint pending from set_size, even with a new background colour.
    canvas.set_size(20, 10);
    const QImage before = canvas.image();
    canvas.set_background_color({9, 9, 9});
    canvas.force_redraw();
    run_idle_pass();
    EXPECT_EQ(canvas.image(), before);
    EXPECT_FALSE(canvas.has_pending_redraw());
}

}  // namespace
