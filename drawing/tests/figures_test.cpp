// The seven figures: boxes, widths, placement and a few pixels each.
#include "drawing/drawable_circle.hpp"
#include "drawing/drawable_icon.hpp"
#include "drawing/drawable_pixmap.hpp"
#include "drawing/drawable_polygon.hpp"
#include "drawing/drawable_polyline.hpp"
#include "drawing/drawable_rounded_rectangle.hpp"
#include "drawing/drawable_text.hpp"
#include "drawing/map_canvas.hpp"
#include "support/contract_expect.hpp"

#include <QFontMetrics>
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

namespace {

using namespace nestseek;
using support::testing::expect_precondition;

// set_size goes first: on a map canvas it recomputes the visible area from size and zoom, which
// set_visible_area then overrides.
std::unique_ptr<MAP_CANVAS> canvas_showing(int w, int h, REAL_RECTANGLE area) {
    auto canvas = std::make_unique<MAP_CANVAS>();
    canvas->set_size(w, h);
    canvas->set_visible_area(area);
    return canvas;
}

// 200 x 100 pixels showing (0, 0)-(400, 200).
std::unique_ptr<MAP_CANVAS> example_canvas() {
    return canvas_showing(200, 100, REAL_RECTANGLE::make_from_reals(0, 0, 400, 200));
}

// Hands a fresh list to the canvas in the given order, so later figures paint over earlier ones.
void paint(MAP_CANVAS& canvas, std::initializer_list<drawable_ref> figures) {
    auto list = std::make_shared<DRAWABLE_LIST>();
    for (const auto& f : figures) list->extend(f);
    canvas.draw_all_items(list);
}

// Shared so a test can still change points that a figure reads.
std::shared_ptr<real_point_list> points(std::initializer_list<REAL_COORDINATE> ps) {
    return std::make_shared<real_point_list>(ps);
}

TEST(Polyline, StartsSolidBlackFourWide) {
    DRAWABLE_POLYLINE line(points({{0, 0}, {1, 1}}), 634.0f);
    EXPECT_FALSE(line.dashed());
    EXPECT_EQ(line.color(), COLOR::black());
    EXPECT_EQ(line.width(), 4);
    // Before any drawing the current width equals the set width of 4.
    EXPECT_EQ(line.current_width(), 4);
    EXPECT_FLOAT_EQ(line.scaling_reference(), 634.0f);
    expect_precondition([] { DRAWABLE_POLYLINE(nullptr, 1.0f); }, "a_point_array_not_void");
}

TEST(Polyline, BoundingBoxSpansThePoints) {
    DRAWABLE_POLYLINE line(points({{1, 5}, {3, 2}, {0, 4}}), 634.0f);
    // point_a holds the largest x and y, point_b the smallest: (3, 5) and (0, 2).
    EXPECT_EQ(line.bounding_box().point_a(), REAL_COORDINATE(3, 5));
    EXPECT_EQ(line.bounding_box().point_b(), REAL_COORDINATE(0, 2));
    // A single point gives an empty box at that point.
    DRAWABLE_POLYGON single(points({{2, 7}}));
    EXPECT_EQ(single.bounding_box(), REAL_RECTANGLE::make_from_reals(2, 7, 2, 7));
}

TEST(Polyline, WidthFollowsTheVisibleHeight) {
    // width, visible height, drawn width
    const std::vector<std::tuple<int, float, int>> table = {
        {4, 634, 4}, {4, 300, 4}, {4, 1268, 2}, {4, 2536, 1}, {4, 10000, 1}, {10, 2536, 3},
    };
    // The rows fit width * 634 / visible height, rounded, no more than the set width and at least
    // 1: 4 * 634 / 1268 = 2, 10 * 634 / 2536 = 2.5 gives 3, 4 * 634 / 10000 = 0.25 gives 1, and
    // height 300 would give more than 4 but stays 4.
    for (const auto& [width, height, drawn] : table) {
        auto canvas = canvas_showing(100, 100, REAL_RECTANGLE::make_from_reals(0, 0, 100, height));
        auto line = std::make_shared<DRAWABLE_POLYLINE>(points({{0, 0}, {100, height}}), 634.0f);
        line->set_width(width);
        paint(*canvas, {line});
        EXPECT_EQ(line->current_width(), drawn) << width << " at " << height;
        // The canvas is left with the width last drawn.
        EXPECT_EQ(canvas->line_width(), drawn);
    }
}

TEST(Polyline, DashedStyleIsSwitchedOffAfterDrawing) {
    auto canvas = example_canvas();
    auto dashed = std::make_shared<DRAWABLE_POLYLINE>(points({{0, 100}, {400, 100}}), 634.0f);
    dashed->enable_dashed_line();
    paint(*canvas, {dashed});
    // The dashed style is switched off on the canvas after the line, so later figures are drawn
    // solid.
    EXPECT_FALSE(canvas->dashed_line_style());
    // Along a dashed line some pixels stay white; a solid one covers all.
    auto count_dark = [&] {
        int dark = 0;
        // Row 50 is map y 100, where both lines run; x from 10 to 189 is 180 pixels.
        for (int x = 10; x < 190; ++x) dark += canvas->image().pixelColor(x, 50).value() < 128;
        return dark;
    };
    const int dashed_dark = count_dark();
    auto solid = std::make_shared<DRAWABLE_POLYLINE>(points({{0, 100}, {400, 100}}), 634.0f);
    // The solid line drawn after the dashed one darkens all 180 pixels.
    paint(*canvas, {dashed, solid});
    EXPECT_EQ(count_dark(), 180);
    EXPECT_LT(dashed_dark, 170);
    EXPECT_GT(dashed_dark, 40);
}

TEST(Polyline, SharesThePointListWithItsOwner) {
    auto canvas = example_canvas();
    auto list = points({{0, 100}, {200, 100}});
    auto line = std::make_shared<DRAWABLE_POLYLINE>(list, 634.0f);
    line->set_color({255, 0, 0});
    (*list)[1] = REAL_COORDINATE(400, 100);
    paint(*canvas, {line});
    EXPECT_EQ(canvas->image().pixelColor(180, 50), QColor(255, 0, 0));
}

TEST(Polygon, DrawsAFilledTriangle) {
    // One map unit per pixel, y turned: pixel (70, 90) is map (70, 10), inside the triangle; (20,
    // 40) is map (20, 60), above its edge y = x.
    auto canvas = canvas_showing(100, 100, REAL_RECTANGLE::make_from_reals(0, 0, 100, 100));
    auto triangle = std::make_shared<DRAWABLE_POLYGON>(points({{0, 0}, {80, 0}, {80, 80}}));
    triangle->set_color({0, 0, 200});
    paint(*canvas, {triangle});
    EXPECT_EQ(canvas->image().pixelColor(70, 90), QColor(0, 0, 200));
    EXPECT_EQ(canvas->image().pixelColor(20, 40), QColor(Qt::white));
    // Drawing a polygon leaves its colour as foreground and a line width of 1.
    EXPECT_EQ(canvas->foreground_color(), COLOR(0, 0, 200));
    EXPECT_EQ(canvas->line_width(), 1);
    expect_precondition([] { DRAWABLE_POLYGON(nullptr); }, "a_point_array_not_void");
}

TEST(Circle, DefaultsAndBox) {
    DRAWABLE_CIRCLE circle({100, 50});
    EXPECT_EQ(circle.width(), 1);
    EXPECT_EQ(circle.diameter(), 5);
    EXPECT_FALSE(circle.filled());
    EXPECT_EQ(circle.color(), COLOR::black());
    // Diameter in map units: 5 around (100, 50) spans 97.5 to 102.5 and 47.5 to 52.5.
    EXPECT_EQ(circle.bounding_box(), REAL_RECTANGLE::make_from_reals(97.5f, 47.5f, 102.5f, 52.5f));
}

TEST(Circle, DrawnInItsPixelRectangle) {
    for (bool filled : {false, true}) {
        auto canvas = example_canvas();
        auto circle = std::make_shared<DRAWABLE_CIRCLE>(REAL_COORDINATE(100, 50));
        circle->set_diameter(40);
        circle->set_color({255, 0, 0});
        if (filled) circle->set_filled();
        // Radius 20 map units each way, 10 pixels at two units per pixel, around pixel (50, 75).
        EXPECT_EQ(circle->bounding_box(), REAL_RECTANGLE::make_from_reals(80, 30, 120, 70));
        paint(*canvas, {circle});
        // The ellipse fits into (40, 65)-(60, 85).
        const QImage& img = canvas->image();
        // The centre is coloured only when filled; the left rim is inked either way, and points 13
        // pixels from the centre stay white.
        EXPECT_EQ(img.pixelColor(50, 75), filled ? QColor(255, 0, 0) : QColor(Qt::white));
        EXPECT_NE(img.pixelColor(40, 75), QColor(Qt::white));
        EXPECT_EQ(img.pixelColor(37, 75), QColor(Qt::white));
        EXPECT_EQ(img.pixelColor(63, 75), QColor(Qt::white));
        EXPECT_EQ(img.pixelColor(50, 62), QColor(Qt::white));
    }
}

TEST(Circle, ZoomingOutHalvesItsDrawnSize) {
    // Four units per pixel: diameter 40 becomes 10 pixels, so pixel (44, 75), six from the centre,
    // is white, while the stored diameter stays 40.
    auto canvas = canvas_showing(200, 100, REAL_RECTANGLE::make_from_reals(0, 0, 800, 400));
    auto circle = std::make_shared<DRAWABLE_CIRCLE>(REAL_COORDINATE(200, 100));
    circle->set_diameter(40);
    circle->set_filled();
    paint(*canvas, {circle});
    // 10 pixels across now, centred on (50, 75).
    EXPECT_EQ(canvas->image().pixelColor(50, 75), QColor(Qt::black));
    EXPECT_EQ(canvas->image().pixelColor(44, 75), QColor(Qt::white));
    EXPECT_EQ(circle->diameter(), 40);
}

TEST(RoundedRectangle, GreenEdgedBlackFilledUnlessUnfilled) {
    DRAWABLE_ROUNDED_RECTANGLE r({0, 0}, {50, 20});
    EXPECT_EQ(r.edge_color(), COLOR(0, 255, 0));
    EXPECT_EQ(r.color(), COLOR::black());
    EXPECT_EQ(r.radius(), 10);
    EXPECT_TRUE(r.filled());
    EXPECT_EQ(r.bounding_box(), REAL_RECTANGLE::make_from_reals(0, 0, 50, 20));
    for (bool filled : {true, false}) {
        // Area (-10, -10)-(90, 90) at one unit per pixel puts (0, 0)-(50, 20) at pixels x 10..60,
        // y 70..90.
        auto canvas = canvas_showing(100, 100, REAL_RECTANGLE::make_from_reals(-10, -10, 90, 90));
        auto rect = std::make_shared<DRAWABLE_ROUNDED_RECTANGLE>(REAL_COORDINATE(0, 0), REAL_COORDINATE(50, 20));
        if (!filled) rect->set_unfilled();
        paint(*canvas, {rect});
        // Pixels: x 10..60, y 70..90; the left edge at x 10.
        EXPECT_EQ(canvas->image().pixelColor(35, 80), filled ? QColor(Qt::black) : QColor(Qt::white));
        // The edge pixel keeps full green with red equal to blue, allowing some blending but no
        // other hue.
        EXPECT_EQ(canvas->image().pixelColor(10, 80).green(), 255);
        EXPECT_EQ(canvas->image().pixelColor(10, 80).red(), canvas->image().pixelColor(10, 80).blue());
        // The canvas is left with the edge colour as foreground.
        EXPECT_EQ(canvas->foreground_color(), COLOR(0, 255, 0));
    }
}

TEST(Text, MeasuresCharactersTimesTheWidthOfX) {
    DRAWABLE_TEXT text("Hauptbahnhof", {100, 200});
    // Width is the character count times the advance of 'x' in the figure's font, not a measure of
    // the actual glyphs; height is fixed at 10.
    const int x_width = QFontMetrics(text.font()).horizontalAdvance(QLatin1Char('x'));
    EXPECT_EQ(text.text_height(), 10);
    EXPECT_EQ(text.text_width(), 12 * x_width);
    // The box runs right from the position by the width and down by the height, to y 190.
    EXPECT_EQ(text.bounding_box(),
              REAL_RECTANGLE::make_from_reals(100, 200, 100 + 12.0f * static_cast<float>(x_width), 190));
    DRAWABLE_TEXT empty("", {0, 0});
    EXPECT_EQ(empty.text_width(), 0);
    EXPECT_FLOAT_EQ(empty.bounding_box().width(), 0);
    DRAWABLE_TEXT umlaut("Brücke", {0, 0});
    // Counted as 6 characters, the same as its letters.
    EXPECT_EQ(umlaut.text_width(), 6 * x_width);
}

TEST(Text, DrawnBelowAndRightOfItsPosition) {
    auto canvas = example_canvas();
    auto text = std::make_shared<DRAWABLE_TEXT>("MMMM", REAL_COORDINATE(100, 50));
    text->set_color({255, 0, 0});
    paint(*canvas, {text});
    // Upper left corner at pixel (50, 75): ink only right of and below it.
    const QImage& img = canvas->image();
    int ink = 0;
    // Scans a window around the corner; every inked pixel must lie at x 50 or more and in rows 75
    // to 85, and there must be more than 20.
    for (int y = 60; y < 95; ++y) {
        for (int x = 40; x < 90; ++x) {
            if (img.pixelColor(x, y) != QColor(Qt::white)) {
                ++ink;
                EXPECT_GE(x, 50);
                EXPECT_GE(y, 75);
                EXPECT_LT(y, 86);
            }
        }
    }
    EXPECT_GT(ink, 20);
}

TEST(Icon, BoxAndPlacement) {
    auto picture = std::make_shared<QImage>(32, 20, QImage::Format_ARGB32_Premultiplied);
    picture->fill(QColor(0, 0, 255));
    auto icon = std::make_shared<DRAWABLE_ICON>(picture, REAL_COORDINATE(84, 110));
    // The position is the box's upper left; the picture's 32 by 20 pixels become map units, so the
    // centre is (100, 100).
    EXPECT_EQ(icon->bounding_box(), REAL_RECTANGLE::make_from_reals(84, 110, 116, 90));
    // One map unit per pixel, (100, 100) at pixel (150, 80).
    auto canvas = canvas_showing(300, 200, REAL_RECTANGLE::make_from_reals(-50, -20, 250, 180));
    ASSERT_EQ(canvas->to_pixel({100, 100}), QPoint(150, 80));
    paint(*canvas, {icon});
    const QImage& img = canvas->image();
    // Drawn 1:1 around the centre's pixel (150, 80): x 134 to 165 and y 70 to 89, 16 and 10 before
    // the centre, 15 and 9 after; the white checks sit just outside.
    EXPECT_EQ(img.pixelColor(134, 70), QColor(0, 0, 255));
    EXPECT_EQ(img.pixelColor(165, 89), QColor(0, 0, 255));
    EXPECT_EQ(img.pixelColor(133, 70), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(134, 69), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(166, 89), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(165, 90), QColor(Qt::white));
}

TEST(Icon, OddSizeAndPositionCopy) {
    auto picture = std::make_shared<QImage>(31, 21, QImage::Format_ARGB32_Premultiplied);
    picture->fill(QColor(0, 0, 255));
    auto canvas = canvas_showing(300, 200, REAL_RECTANGLE::make_from_reals(-50, 20, 250, 220));
    REAL_COORDINATE where(0, 0);
    auto icon = std::make_shared<DRAWABLE_ICON>(picture, REAL_COORDINATE(0, 0));
    // set_position keeps its own copy; changing where afterwards does not move the icon.
    icon->set_position(where);
    where = REAL_COORDINATE(500, 500);
    EXPECT_EQ(icon->position(), REAL_COORDINATE(0, 0));
    paint(*canvas, {icon});
    // Centre (15.5, -10.5) is pixel (66, 231) rounded; upper left (51, 221).
    const QPoint centre = canvas->to_pixel({15.5f, -10.5f});
    EXPECT_EQ(centre, QPoint(66, 231));
    // Off the canvas below; draw at a visible spot instead.
    canvas->set_visible_area(REAL_RECTANGLE::make_from_reals(-50, -180, 250, 20));
    canvas->refresh();
    const QPoint c2 = canvas->to_pixel({15.5f, -10.5f});
    // The odd sizes 31 by 21 are drawn from centre - 15 to centre + 15 across and centre - 10 to
    // centre + 10 down; the pixels one beyond stay white.
    EXPECT_EQ(canvas->image().pixelColor(c2.x() - 15, c2.y() - 10), QColor(0, 0, 255));
    EXPECT_EQ(canvas->image().pixelColor(c2.x() - 16, c2.y() - 10), QColor(Qt::white));
    EXPECT_EQ(canvas->image().pixelColor(c2.x() + 15, c2.y() + 10), QColor(0, 0, 255));
    EXPECT_EQ(canvas->image().pixelColor(c2.x() + 16, c2.y() + 10), QColor(Qt::white));
    expect_precondition([] { DRAWABLE_ICON(nullptr, {0, 0}); }, "a_sub_pixmap_not_void");
}

// A 400 x 300 picture: red left half, blue right half, a green top row.
std::shared_ptr<QImage> test_picture() {
    auto picture = std::make_shared<QImage>(400, 300, QImage::Format_ARGB32_Premultiplied);
    picture->fill(QColor(255, 0, 0));
    for (int y = 0; y < 300; ++y)
        for (int x = 200; x < 400; ++x) picture->setPixelColor(x, y, QColor(0, 0, 255));
    for (int x = 0; x < 400; ++x) picture->setPixelColor(x, 0, QColor(0, 255, 0));
    return picture;
}

TEST(Pixmap, CutsOutOnlyTheVisiblePart) {
    DRAWABLE_PIXMAP pixmap(test_picture(), {0, 0});
    EXPECT_EQ(pixmap.bounding_box(), REAL_RECTANGLE::make_from_reals(0, 0, 400, 300));
    // canvas w, h, visible area; source rect, origin, stretched size, drawn at
    struct row {
        int w, h;
        REAL_RECTANGLE area;
        QRect source;
        REAL_COORDINATE origin;
        int sw, sh;
        QPoint at;
    };
    // Row 1: the picture top is y 300 and the area top y 200, so the cut starts at picture row 100
    // and spans 200 rows, halved to 200 by 100 pixels. Row 2: x floors 50.5 to 50 and ceils 150.5
    // to 151, 101 columns; y ceils 70.25 to 71, row 300 - 71 = 229, and floors 20.25 to 20, 51
    // rows; origin (50, 71) lies just up-left of the canvas corner and rounds to (-1, -1).
    const std::vector<row> table = {
        {200, 100, REAL_RECTANGLE::make_from_reals(0, 0, 400, 200), QRect(0, 100, 400, 200), {0, 200}, 200, 100, {0, 0}},
        {100, 50, REAL_RECTANGLE::make_from_reals(50.5f, 20.25f, 150.5f, 70.25f), QRect(50, 229, 101, 51), {50, 71}, 101, 51, {-1, -1}},
        {200, 100, REAL_RECTANGLE::make_from_reals(-100, -100, 700, 300), QRect(0, 0, 400, 300), {0, 300}, 100, 75, {25, 0}},
    };
    for (const row& r : table) {
        const auto part = pixmap.cut_out_for(r.area, r.w, r.h);
        EXPECT_EQ(part.source, r.source);
        EXPECT_EQ(part.origin, r.origin);
        EXPECT_EQ(part.stretched_width, r.sw);
        EXPECT_EQ(part.stretched_height, r.sh);
        auto canvas = canvas_showing(r.w, r.h, r.area);
        // Row 3 shrinks the whole picture to a quarter, 100 by 75; its origin (0, 300) lands at x
        // (0 + 100) / 4 = 25, y 100 - (300 + 100) / 4 = 0.
        EXPECT_EQ(canvas->to_pixel(part.origin), r.at);
    }
}

TEST(Pixmap, DrawsTheStretchedPartWhereItBelongs) {
    auto canvas = canvas_showing(200, 100, REAL_RECTANGLE::make_from_reals(-100, -100, 700, 300));
    auto pixmap = std::make_shared<DRAWABLE_PIXMAP>(test_picture(), REAL_COORDINATE(0, 0));
    paint(*canvas, {pixmap});
    // The working image is the stretched cut, 100 by 75 here.
    EXPECT_EQ(pixmap->stretched_pixmap().size(), QSize(100, 75));
    const QImage& img = canvas->image();
    // The picture covers pixels x 25 to 124 and y 0 to 74: red up to 74, blue from 75; (24, 40)
    // and (126, 40) lie beside it and (60, 80) below.
    EXPECT_EQ(img.pixelColor(30, 40), QColor(255, 0, 0));
    EXPECT_EQ(img.pixelColor(110, 40), QColor(0, 0, 255));
    EXPECT_EQ(img.pixelColor(24, 40), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(126, 40), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(60, 80), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(30, 5), QColor(255, 0, 0));
}

TEST(Pixmap, CentredPictureAndConversions) {
    DRAWABLE_PIXMAP pixmap(test_picture(), {-200, -150});
    EXPECT_EQ(pixmap.bounding_box(), REAL_RECTANGLE::make_from_reals(-200, -150, 200, 150));
    // One map unit per picture pixel; floor and ceiling round toward minus and plus infinity, also
    // for negatives.
    EXPECT_FLOAT_EQ(pixmap.integer_to_real_x(7), 7.0f);
    EXPECT_FLOAT_EQ(pixmap.integer_to_real_y(7), 7.0f);
    EXPECT_EQ(pixmap.real_to_integer_x_floor(2.5f), 2);
    EXPECT_EQ(pixmap.real_to_integer_x_ceiling(2.5f), 3);
    EXPECT_EQ(pixmap.real_to_integer_y_floor(-0.5f), -1);
    EXPECT_EQ(pixmap.real_to_integer_y_ceiling(-0.5f), 0);
    // An empty image is refused just like a null pointer.
    expect_precondition([] { DRAWABLE_PIXMAP(std::make_shared<QImage>(), {0, 0}); }, "a_sub_pixmap_not_void");
    expect_precondition([] { DRAWABLE_PIXMAP(nullptr, {0, 0}); }, "a_sub_pixmap_not_void");
}

TEST(Pixmap, FarZoomKeepsTheWorkingImageSmall) {
    // One picture pixel would span 100000 screen pixels.
    auto canvas = canvas_showing(100, 50, REAL_RECTANGLE::make_from_reals(10, 10, 10.001f, 10.0005f));
    auto pixmap = std::make_shared<DRAWABLE_PIXMAP>(test_picture(), REAL_COORDINATE(0, 0));
    paint(*canvas, {pixmap});
    EXPECT_LE(pixmap->stretched_pixmap().width(), 264);
    EXPECT_LE(pixmap->stretched_pixmap().height(), 164);
    // A zero-width area is refused when drawing.
    canvas->set_visible_area(REAL_RECTANGLE::make_from_reals(10, 10, 10, 20));
    expect_precondition([&] { pixmap->draw(canvas.get()); }, "canvas_visible_area_width_not_zero");
}

TEST(Pixmap, TouchingTheVisibleAreaDrawsNothing) {
    // The picture's box ends at x 400, where the area starts: enough to be drawn and take the
    // canvas, yet no pixel appears.
    auto canvas = canvas_showing(100, 100, REAL_RECTANGLE::make_from_reals(400, 0, 500, 100));
    auto pixmap = std::make_shared<DRAWABLE_PIXMAP>(test_picture(), REAL_COORDINATE(0, 0));
    paint(*canvas, {pixmap});
    EXPECT_EQ(pixmap->canvas(), canvas.get());
    EXPECT_EQ(canvas->image().pixelColor(0, 50), QColor(Qt::white));
}

}  // namespace
