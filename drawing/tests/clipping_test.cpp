// Lines and polygons reaching beyond the canvas are cut before drawing:
// the pixels must be those of the whole figure drawn straight.
#include "drawing/drawable_list.hpp"
#include "drawing/drawable_polyline.hpp"
#include "drawing/map_canvas.hpp"

#include <QPainter>
#include <QPen>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace nestseek;

constexpr int width = 200;
constexpr int height = 100;
const COLOR ink(20, 90, 200);

std::unique_ptr<MAP_CANVAS> blank_canvas() {
    auto canvas = std::make_unique<MAP_CANVAS>();
    canvas->set_size(width, height);
    canvas->clear();
    return canvas;
}

// The figure drawn straight with the canvas's pens, nothing cut.
QImage straight_polyline(const std::vector<QPoint>& points, int pen_width, bool dashed) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(ink.to_qcolor());
    pen.setWidth(pen_width);
    pen.setStyle(dashed ? Qt::DashLine : Qt::SolidLine);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.drawPolyline(points.data(), static_cast<int>(points.size()));
    return image;
}

QImage straight_polygon(const std::vector<QPoint>& points, const COLOR& outline, const COLOR& fill) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(outline.to_qcolor(), 1));
    p.setBrush(fill.to_qcolor());
    p.drawPolygon(points.data(), static_cast<int>(points.size()));
    return image;
}

struct difference {
    int largest = 0;   // largest difference of one colour channel
    int pixels = 0;    // pixels differing by more than a rounding step
};

difference compare(const QImage& a, const QImage& b) {
    difference d;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int channel = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                          std::abs(qBlue(p) - qBlue(q))});
            d.largest = std::max(d.largest, channel);
            if (channel > 2) ++d.pixels;
        }
    }
    return d;
}

int ink_pixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) ++count;
    return count;
}

TEST(Clipping, PolylinesLookAsIfDrawnWhole) {
    struct CASE {
        std::string name;
        std::vector<QPoint> points;
        int pen_width;
        bool dashed;
        // Pixels allowed to differ by a little antialiasing: none for figures
        // inside the canvas, which are drawn unchanged.
        int allowed_pixels;
    };
    const std::vector<CASE> cases = {
        {"inside", {{10, 10}, {190, 90}, {100, 20}}, 4, false, 0},
        {"inside dashed", {{5, 50}, {195, 50}, {195, 95}}, 2, true, 0},
        {"touching the edge", {{0, 0}, {200, 100}}, 3, false, 0},
        {"crossing", {{-500, -300}, {700, 400}}, 4, false, 2},
        {"leaving and coming back", {{-50, 20}, {100, 50}, {400, 10}, {150, 90}, {150, 300}}, 5, false, 2},
        {"far corner to corner", {{-30000, 50}, {30000, 60}}, 4, false, 2},
        {"dashed from far outside", {{-1000, 50}, {1000, 50}}, 3, true, 2},
        {"dashed, leaving and coming back", {{-40, 30}, {60, 30}, {60, -300}, {120, -300}, {120, 80}, {500, 80}}, 2,
         true, 2},
        {"wholly outside", {{-100, -100}, {-10, 300}, {500, 300}}, 4, false, 0},
    };
    for (const CASE& c : cases) {
        auto canvas = blank_canvas();
        canvas->set_foreground_color(ink);
        canvas->set_line_width(c.pen_width);
        if (c.dashed) canvas->enable_dashed_line_style();
        canvas->draw_polyline(c.points);
        const QImage expected = straight_polyline(c.points, c.pen_width, c.dashed);
        const difference d = compare(canvas->image(), expected);
        EXPECT_LE(d.pixels, c.allowed_pixels) << c.name;
        EXPECT_LE(d.largest, c.allowed_pixels == 0 ? 0 : 8) << c.name;
        EXPECT_EQ(ink_pixels(canvas->image()) == 0, ink_pixels(expected) == 0) << c.name;
    }
}

TEST(Clipping, PolygonsLookAsIfDrawnWhole) {
    struct CASE {
        std::string name;
        std::vector<QPoint> points;
    };
    const std::vector<CASE> cases = {
        {"inside", {{10, 10}, {150, 20}, {120, 90}, {30, 70}}},
        {"covering the canvas", {{-5000, -5000}, {9000, -3000}, {100, 8000}}},
        {"half outside", {{-100, 50}, {100, -80}, {150, 60}, {60, 200}}},
        // A star: its middle is outside under the odd-even rule.
        {"self-crossing star", {{100, -60}, {160, 160}, {-20, 20}, {220, 20}, {40, 160}}},
        {"concave, re-entering", {{-50, 10}, {250, 10}, {250, 90}, {120, 90}, {120, -500}, {80, -500}, {80, 90},
                                  {-50, 90}}},
        {"wholly outside", {{-100, -100}, {-10, -100}, {-10, -10}}},
    };
    const COLOR outline(200, 30, 30);
    for (const CASE& c : cases) {
        auto canvas = blank_canvas();
        canvas->draw_polygon_figure(c.points, outline, ink);
        const difference d = compare(canvas->image(), straight_polygon(c.points, outline, ink));
        EXPECT_EQ(d.pixels, 0) << c.name;
    }
}

// A link from (0, 0) to (1000000, 1000000) on a map shown at zoom 0.2:
// its visible stretch is drawn, and only that is worked on.
TEST(Clipping, AHugeLinkIsDrawnWhereItIsVisible) {
    auto canvas = blank_canvas();
    // 1 map unit = 5 pixels; the link enters at the lower left corner.
    canvas->set_visible_area(REAL_RECTANGLE::make_from_reals(0, 0, 40, 20));
    auto points = std::make_shared<real_point_list>(real_point_list{{0, 0}, {1000000, 1000000}});
    auto link = std::make_shared<DRAWABLE_POLYLINE>(points, 10000.0f);
    auto list = std::make_shared<DRAWABLE_LIST>();
    list->extend(link);
    canvas->draw_all_items(list);
    const QImage& image = canvas->image();
    // Along the diagonal through the visible part, and nowhere far from it.
    for (int x = 5; x < 100; x += 10) EXPECT_EQ(image.pixel(x, height - x), qRgb(0, 0, 0)) << x;
    EXPECT_EQ(image.pixel(150, 90), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(20, 20), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(199, 0), qRgb(255, 255, 255));
}

}  // namespace
