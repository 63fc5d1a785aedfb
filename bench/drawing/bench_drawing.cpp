// Repaint speed of the map canvas: a 1024 x 560 canvas with a city of
// 200 places and about 300 links with labels, at zoom 0.2, 1.0 and 2.0.
// The same primitives are drawn straight with QPainter into a QImage (no
// figures, no display list) as the yardstick. Both repaint in turns, and
// each repaint is timed on its thread's CPU clock, which counts the time
// it ran and not the time it waited for a processor on a busy machine;
// the time on the clock is printed beside it.
// Goals: the median of the rounds' ratios of canvas to straight under
// 1.5, and the canvas's median repaint under 16 ms of CPU.
// Then a map whose one link runs from (0, 0) to (1000000, 1000000),
// loaded by the map loader and shown at zoom 0.2 at both ends and in the
// middle, next to a map holding only the visible stretch of that link;
// goal: the same 16 ms of CPU, and within 1.5 times the visible stretch.
// With BENCH_SHORT=1, a short run: 10 repaints each, goals not judged; a
// link not drawn alike still fails.
#include "bench/timing.hpp"
#include "display/city_displayer.hpp"
#include "display/concrete_displayer_factory.hpp"
#include "display/link_displayer.hpp"
#include "display/place_displayer.hpp"
#include "drawing/canvas.hpp"
#include "drawing/map_canvas.hpp"
#include "maploader/displayer_map_settings.hpp"
#include "maploader/map_file.hpp"
#include "model/city.hpp"
#include "model/city_factory.hpp"
#include "model/link.hpp"
#include "model/place.hpp"
#include "sample_city.hpp"

#include <QApplication>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace nestseek;

constexpr int canvas_width = 1024;
constexpr int canvas_height = 560;
const int rounds = bench::full_or_short(60, 10);

// Two repaints timed in turns, so that both see the same load on a
// shared machine: their median times on the thread's CPU clock and on
// the clock, and the median of the rounds' ratios of CPU time.
struct repaint_times {
    double first_cpu_ms = 0.0;
    double second_cpu_ms = 0.0;
    double first_clock_ms = 0.0;
    double second_clock_ms = 0.0;
    double ratio = 0.0;
};

repaint_times time_repaints(const std::function<void()>& first, const std::function<void()>& second) {
    first();  // warm up
    second();
    std::vector<double> a_cpu, b_cpu, a_clock, b_clock, ratios;
    auto time = [](const std::function<void()>& repaint, std::vector<double>& cpu, std::vector<double>& clock) {
        const bench::run_time t = bench::time_run(repaint);
        cpu.push_back(t.cpu);
        clock.push_back(t.clock);
    };
    for (int i = 0; i < rounds; ++i) {
        time(first, a_cpu, a_clock);
        time(second, b_cpu, b_clock);
        ratios.push_back(a_cpu.back() / b_cpu.back());
    }
    using bench::median;
    return {median(a_cpu), median(b_cpu), median(a_clock), median(b_clock), median(ratios)};
}

// The city as plain data, for the straight drawing.
struct plain_city {
    struct line_item { std::vector<QPointF> points; QRectF box; QColor color; int width; };
    struct rect_item { QPointF a, b; QColor color; };
    struct text_item { QPointF at; QString text; float width, height; };
    struct polygon_item { std::vector<QPointF> points; QRectF box; QColor color; };
    std::vector<polygon_item> polygons;
    std::vector<line_item> lines;
    std::vector<rect_item> places;
    std::vector<text_item> labels;
};

plain_city take_apart(CITY& city, CITY_DISPLAYER& displayer) {
    plain_city plain;
    auto box_of = [](const std::vector<QPointF>& ps) {
        QRectF box(ps.front(), ps.front());
        for (const auto& p : ps) box |= QRectF(p, p);
        return box;
    };
    for (const auto& polygon : displayer.background_polygon_list()) {
        std::vector<QPointF> ps;
        for (const auto& p : *polygon->points()) ps.emplace_back(p.x(), p.y());
        plain.polygons.push_back({ps, box_of(ps), polygon->color().to_qcolor()});
    }
    for (LINK* link : city.links()) {
        std::vector<QPointF> ps;
        for (const auto& c : *link->polypoints()) ps.emplace_back(c.x(), c.y());
        const auto& d = dynamic_cast<LINK_DISPLAYER&>(*link->displayer());
        plain.lines.push_back({ps, box_of(ps), d.standard_color().to_qcolor(), d.drawn_thickness()});
    }
    for (const auto& [name, place] : city.places()) {
        const auto& d = dynamic_cast<PLACE_DISPLAYER&>(*place->displayer());
        const REAL_RECTANGLE box = *d.bounding_box();
        plain.places.push_back({QPointF(box.left_bound(), box.lower_bound()), QPointF(box.right_bound(), box.upper_bound()),
                                d.standard_color().to_qcolor()});
        plain.labels.push_back({QPointF(d.label()->position().x(), d.label()->position().y()),
                                QString::fromStdString(name), static_cast<float>(d.label()->text_width()),
                                static_cast<float>(d.label()->text_height())});
    }
    return plain;
}

// Boxes meet when they share a point; QRectF::intersects misses the
// zero-width boxes of straight vertical or horizontal links.
bool meets(const QRectF& a, const QRectF& b) {
    return !(a.right() < b.left() || a.left() > b.right() || a.bottom() < b.top() || a.top() > b.bottom());
}

// Straight drawing of the plain city into an image through one visible area.
class straight_painter {
public:
    straight_painter(const plain_city& city, const REAL_RECTANGLE& area)
        : city_(city), image_(canvas_width, canvas_height, QImage::Format_ARGB32_Premultiplied), area_(area) {
        font_ = default_map_font();
    }

    void repaint() {
        QPainter p(&image_);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.fillRect(image_.rect(), Qt::white);
        const QRectF view(area_.left_bound(), area_.lower_bound(), area_.width(), area_.height());
        std::vector<QPoint> pixels;
        p.setRenderHint(QPainter::Antialiasing, false);
        for (const auto& polygon : city_.polygons) {
            if (!meets(polygon.box, view)) continue;
            pixels.clear();
            for (const auto& m : polygon.points) pixels.push_back(to_pixel(m));
            p.setPen(polygon.color);
            p.setBrush(polygon.color);
            p.drawPolygon(pixels.data(), static_cast<int>(pixels.size()));
        }
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setBrush(Qt::NoBrush);
        const float factor = std::min(1.0f, 634.0f / area_.height());
        for (const auto& line : city_.lines) {
            if (!meets(line.box, view)) continue;
            pixels.clear();
            for (const auto& m : line.points) pixels.push_back(to_pixel(m));
            QPen pen(line.color);
            pen.setWidth(std::max(1L, std::lround(static_cast<float>(line.width) * factor)));
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
            p.setPen(pen);
            p.drawPolyline(pixels.data(), static_cast<int>(pixels.size()));
        }
        p.setRenderHint(QPainter::Antialiasing, false);
        for (const auto& place : city_.places) {
            if (!meets(QRectF(place.a, place.b), view)) continue;
            const QPoint a = to_pixel(place.a);
            const QPoint b = to_pixel(place.b);
            p.setPen(place.color);
            p.setBrush(place.color);
            p.drawRoundedRect(QRectF(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(a.x() - b.x()),
                                     std::abs(a.y() - b.y())), 10, 10);
        }
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setFont(font_);
        p.setPen(Qt::black);
        const int ascent = p.fontMetrics().ascent();
        for (const auto& label : city_.labels) {
            const QRectF box(label.at.x(), label.at.y() - label.height, label.width, label.height);
            if (!meets(box, view)) continue;
            const QPoint at = to_pixel(label.at);
            p.drawText(QPoint(at.x(), at.y() + ascent), label.text);
        }
    }

private:
    QPoint to_pixel(const QPointF& m) const {
        const float sx = (static_cast<float>(m.x()) - area_.left_bound()) * canvas_width / area_.width();
        const float sy = (area_.lower_bound() - static_cast<float>(m.y())) * canvas_height / area_.height();
        return {static_cast<int>(std::lround(sx)), canvas_height + static_cast<int>(std::lround(sy))};
    }

    const plain_city& city_;
    QImage image_;
    REAL_RECTANGLE area_;
    QFont font_;
};

// A map of two places and one bus link between them, default thickness.
std::string one_link_map(long x0, long y0, long x1, long y1) {
    auto point = [](long x, long y) {
        return "        <point x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"/>\n";
    };
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<city name=\"Far\">\n  <places>\n"
           "    <place name=\"Start\"/>\n    <place name=\"End\"/>\n  </places>\n  <lines>\n"
           "    <line name=\"Long\" type=\"bus\">\n"
           "      <link from=\"Start\" to=\"End\" direction=\"undirected\">\n" +
           point(x0, y0) + point(x1, y1) + "      </link>\n    </line>\n  </lines>\n</city>\n";
}

// The map loaded as the program loads it, its figures in the list.
std::shared_ptr<CITY> load_drawn(const std::string& text, const std::shared_ptr<DRAWABLE_LIST>& list) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("bench_drawing_" + std::to_string(::getpid()) + ".xml");
    std::ofstream(file) << text;
    auto loaded = load_map_city(file.string(), std::make_shared<CONCRETE_DISPLAYER_FACTORY>(list),
                                std::make_shared<DISPLAYER_MAP_SETTINGS>(list));
    std::filesystem::remove(file);
    if (const std::string* message = std::get_if<std::string>(&loaded)) {
        std::fprintf(stderr, "map not loaded: %s\n", message->c_str());
        std::exit(1);
    }
    std::shared_ptr<CITY> city = std::get<std::shared_ptr<CITY>>(loaded);
    dynamic_cast<CITY_DISPLAYER&>(*city->displayer()).build();
    return city;
}

// A canvas of the bench's size at a zoom, its visible area centred there.
void show(MAP_CANVAS& canvas, float zoom, const REAL_COORDINATE& centre) {
    canvas.set_zoom_limits(0.1f, 4.0f);
    canvas.set_size(canvas_width, canvas_height);
    if (zoom < 1.0f) canvas.zoom_in(1.0f - zoom); else canvas.zoom_out(zoom - 1.0f);
    const REAL_COORDINATE now = canvas.visible_area().center();
    canvas.go_left(centre.x() - now.x());
    canvas.go_down(centre.y() - now.y());
}

// Pixels that differ from the top left one (the background).
long drawn_pixels(const QImage& image) {
    long count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != image.pixel(0, 0)) ++count;
    return count;
}

// Whether the goals were met; `drawn` turns false when the link is not
// drawn alike.
bool huge_link(bool& drawn) {
    std::printf("\none link from (0, 0) to (1000000, 1000000) at zoom 0.2, next to its visible stretch alone\n");
    std::printf("%18s %11s %12s %8s %13s %14s %s\n", "centre", "canvas CPU", "stretch CPU", "ratio", "canvas clock",
                "stretch clock", "verdict");
    auto whole_list = std::make_shared<DRAWABLE_LIST>();
    const std::shared_ptr<CITY> whole = load_drawn(one_link_map(0, 0, 1000000, 1000000), whole_list);
    bool all_good = true;
    for (const float at : {100.0f, 500000.0f, 999900.0f}) {
        const REAL_COORDINATE centre(at, at);
        MAP_CANVAS canvas;
        show(canvas, 0.2f, centre);
        canvas.draw_all_items(whole_list);
        // The stretch of the link over the visible area and some way beyond.
        const REAL_RECTANGLE area = canvas.visible_area();
        const long reach = std::lround(3.0f * std::max(area.width(), area.height()));
        const long from = std::max(0L, std::lround(at) - reach);
        const long to = std::min(1000000L, std::lround(at) + reach);
        auto stretch_list = std::make_shared<DRAWABLE_LIST>();
        const std::shared_ptr<CITY> stretch = load_drawn(one_link_map(from, from, to, to), stretch_list);
        MAP_CANVAS stretch_canvas;
        show(stretch_canvas, 0.2f, centre);
        stretch_canvas.draw_all_items(stretch_list);
        const repaint_times t =
            time_repaints([&] { canvas.force_redraw(); }, [&] { stretch_canvas.force_redraw(); });
        // Both must show the link, and about the same of it (the far end of
        // the whole link is a float pixel position: its slope may differ a little).
        const long ink = drawn_pixels(canvas.image());
        const long stretch_ink = drawn_pixels(stretch_canvas.image());
        const bool shown = ink > 1000 && std::labs(ink - stretch_ink) <= ink / 20;
        if (!shown) std::printf("the link is not shown alike: %ld and %ld pixels drawn\n", ink, stretch_ink);
        drawn = drawn && shown;
        const bool good = t.ratio <= 1.5 && t.first_cpu_ms < 16.0;
        all_good = all_good && good;
        std::printf("%18s %11.3f %12.3f %8.2f %13.3f %14.3f %s\n",
                    ("(" + std::to_string(std::lround(at)) + ", same)").c_str(), t.first_cpu_ms, t.second_cpu_ms,
                    t.ratio, t.first_clock_ms, t.second_clock_ms, bench::verdict(good, "ok", "SLOW").c_str());
    }
    return all_good;
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);

    auto list = std::make_shared<DRAWABLE_LIST>();
    CITY_FACTORY builder;
    builder.set_displayer_factory(std::make_shared<CONCRETE_DISPLAYER_FACTORY>(list));
    CITY* city = sample::build_sample_city(builder, {200, 7, true});
    auto& displayer = dynamic_cast<CITY_DISPLAYER&>(*city->displayer());
    displayer.build();
    const plain_city plain = take_apart(*city, displayer);
    const INTEGER_RECTANGLE box = displayer.bounding_box();
    const REAL_COORDINATE middle(static_cast<float>(box.width) / 2.0f, static_cast<float>(box.height) / 2.0f);

    std::printf("city: %zu places, %zu links, %zu figures; canvas %dx%d; median of %d repaints\n",
                city->places().count(), city->links().size(), list->count(), canvas_width, canvas_height, rounds);
    std::printf("CPU time of the thread; goals: ratio within 1.5, canvas under 16 ms\n");
    std::printf("%6s %11s %13s %8s %13s %15s %s\n", "zoom", "canvas CPU", "straight CPU", "ratio", "canvas clock",
                "straight clock", "verdict");
    bool all_good = true;
    for (float zoom : {0.2f, 1.0f, 2.0f}) {
        MAP_CANVAS canvas;
        canvas.set_zoom_limits(0.1f, 4.0f);
        canvas.set_size(canvas_width, canvas_height);
        if (zoom < 1.0f) canvas.zoom_in(1.0f - zoom); else canvas.zoom_out(zoom - 1.0f);
        const REAL_COORDINATE now = canvas.visible_area().center();
        canvas.go_left(middle.x() - now.x());
        canvas.go_down(middle.y() - now.y());
        canvas.draw_all_items(list);
        straight_painter straight(plain, canvas.visible_area());
        const repaint_times t = time_repaints([&] { canvas.force_redraw(); }, [&] { straight.repaint(); });
        const bool good = t.ratio <= 1.5 && t.first_cpu_ms < 16.0;
        all_good = all_good && good;
        std::printf("%6.1f %11.3f %13.3f %8.2f %13.3f %15.3f %s\n", zoom, t.first_cpu_ms, t.second_cpu_ms, t.ratio,
                    t.first_clock_ms, t.second_clock_ms, bench::verdict(good, "ok", "SLOW").c_str());
    }
    bool drawn = true;
    const bool huge_good = huge_link(drawn);
    if (!drawn) return 1;
    return bench::goals_status(all_good && huge_good);
}
