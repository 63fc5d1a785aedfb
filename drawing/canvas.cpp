/*
 * Renders a list of figures into an off-screen image and shows that image in a widget. paint_list
 * clears the image and walks the list inside a painting session. While the session depth is above
 * zero, every drawing operation reuses one lazily created QPainter, and done_with_painter ends
 * that painter only once the depth is back to zero. Map positions become pixels through to_pixel.
 * Lines or polygons that reach well past the image are first cut to a box around it, by
 * Liang–Barsky segment clipping or Sutherland–Hodgman polygon clipping, while paintEvent only
 * copies the image to the screen.
 */
#include "drawing/canvas.hpp"

#include "drawing/drawable_object.hpp"
#include "support/contracts.hpp"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QRegion>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <cmath>

namespace nestseek {

// A rectangle of pixel positions, bounds included.
struct pixel_box {
    double left, top, right, bottom;
    bool holds(const QPoint& p) const { return p.x() >= left && p.x() <= right && p.y() >= top && p.y() <= bottom; }
};

namespace {

// Pixel positions stay within +-2^24: far beyond any screen, far from
// the limits of int and of the rasteriser.
constexpr float pixel_limit = 16777216.0f;

int rounded_pixel(float value) {
    // NaN passes through std::clamp unchanged and has no integer value, so it maps to pixel 0
    // first; infinities are clamped to the limit like any large value.
    if (std::isnan(value)) return 0;
    value = std::clamp(value, -pixel_limit, pixel_limit);
    return static_cast<int>(std::lround(value));
}

// The part of the segment a-b inside the box as parameters 0 <= t0 <= t1 <= 1
// along it; false when it misses the box.
bool clip_segment(const QPointF& a, const QPointF& b, const pixel_box& box, double& t0, double& t1) {
    // Each box edge gives p, the rate at which the segment moves out across that edge, and q, the
    // distance from a to the edge (positive when a is inside). Where p < 0 the segment enters at t
    // = q / p and t0 rises; where p > 0 it leaves and t1 falls. Example: a (-10, 5), b (10, 5),
    // box 0..20 by 0..10: the left edge gives t0 = -10 / -20 = 0.5, the right edge 30 / 20 = 1.5,
    // kept at 1, so (0, 5) to (10, 5) is visible.
    t0 = 0.0;
    t1 = 1.0;
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - box.left, box.right - a.x(), a.y() - box.top, box.bottom - a.y()};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this edge: wholly outside it when q < 0, otherwise this edge sets no limit.
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) {
            // Entering after the segment has already left means the two never overlap.
            if (t > t1) return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0) return false;
            t1 = std::min(t1, t);
        }
    }
    return true;
}

QPointF along(const QPointF& a, const QPointF& b, double t) { return a + (b - a) * t; }

// One visible stretch of a clipped polyline and how far along the whole
// line it starts (for the dash pattern).
struct polyline_run {
    std::vector<QPointF> points;
    double start_length = 0.0;
};

std::vector<polyline_run> clip_polyline(const std::vector<QPoint>& points, const pixel_box& box) {
    std::vector<polyline_run> runs;
    // open is true while the last visible stretch reached its segment's end b, so the next segment
    // extends the same run; it is only set after a push, so runs.back() below always has a run.
    bool open = false;
    double travelled = 0.0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const QPointF a = points[i];
        const QPointF b = points[i + 1];
        const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
        double t0 = 0.0, t1 = 1.0;
        if (clip_segment(a, b, box, t0, t1)) {
            // A new run starts after a gap or where this segment enters partway. Example: segments
            // 30 and 40 long, the second entering at t0 = 0.25, give start_length 30 + 10 = 40.
            if (!open || t0 > 0.0) {
                runs.push_back({{along(a, b, t0)}, travelled + t0 * length});
            }
            runs.back().points.push_back(t1 < 1.0 ? along(a, b, t1) : b);
            open = t1 >= 1.0;
        } else {
            open = false;
        }
        travelled += length;
    }
    return runs;
}

// The polygon cut to the box, edge by edge of the box. Inside the box it
// covers the same pixels under either fill rule; the new edges run along
// the box, outside what is shown.
std::vector<QPointF> clip_polygon(const std::vector<QPoint>& points, const pixel_box& box) {
    std::vector<QPointF> result(points.begin(), points.end());
    std::vector<QPointF> input;
    // Inside tests and crossings for the four edges: left, right, top, bottom.
    for (int edge = 0; edge < 4 && !result.empty(); ++edge) {
        const auto inside = [&](const QPointF& p) {
            switch (edge) {
                case 0: return p.x() >= box.left;
                case 1: return p.x() <= box.right;
                case 2: return p.y() >= box.top;
                default: return p.y() <= box.bottom;
            }
        };
        // Only called for an edge joining an inside and an outside vertex, so the coordinate
        // differs across it and the divisor is never zero.
        const auto crossing = [&](const QPointF& a, const QPointF& b) {
            double t = 0.0;
            switch (edge) {
                case 0: t = (box.left - a.x()) / (b.x() - a.x()); break;
                case 1: t = (box.right - a.x()) / (b.x() - a.x()); break;
                case 2: t = (box.top - a.y()) / (b.y() - a.y()); break;
                default: t = (box.bottom - a.y()) / (b.y() - a.y()); break;
            }
            return along(a, b, t);
        };
        input.swap(result);
        result.clear();
        // Starting from the last vertex makes the closing edge, last to first, get clipped too.
        QPointF previous = input.back();
        for (const QPointF& current : input) {
            // Inside to inside keeps current; outside to inside adds the crossing and then
            // current; inside to outside adds only the crossing; outside to outside adds nothing.
            if (inside(current)) {
                if (!inside(previous)) result.push_back(crossing(previous, current));
                result.push_back(current);
            } else if (inside(previous)) {
                result.push_back(crossing(previous, current));
            }
            previous = current;
        }
    }
    return result;
}

// Keeps a painting session open for the walk of a list.
struct painting_session {
    // Raises painting_depth_ for its lifetime, also when unwinding, so done_with_painter keeps the
    // painter open until the outermost session ends.
    explicit painting_session(int& depth) : depth_(depth) { ++depth_; }
    ~painting_session() { --depth_; }
    int& depth_;
};

}  // namespace

QFont default_map_font() {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setWeight(QFont::Normal);
    f.setStyle(QFont::StyleNormal);
    f.setPixelSize(10);
    return f;
}

CANVAS::CANVAS(QWidget* parent)
    : QWidget(parent), buffer_(1, 1, QImage::Format_ARGB32_Premultiplied),
      visible_area_(REAL_COORDINATE(0.0f, 0.0f), REAL_COORDINATE(1.0f, 1.0f)) {
    drawing_font_ = default_map_font();
    buffer_.fill(background_color_.to_qcolor());
    // Qt does not erase the widget before paintEvent, which fills every pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(1, 1);
}

CANVAS::~CANVAS() = default;

void CANVAS::set_visible_area(const REAL_RECTANGLE& an_area) {
    visible_area_ = an_area;
}

void CANVAS::draw_all_items(std::shared_ptr<DRAWABLE_LIST> objects_to_draw) {
    support::require(objects_to_draw != nullptr, "objects_to_draw_not_void");
    object_list_ = std::move(objects_to_draw);
    paint_list();
}

void CANVAS::refresh() {
    support::require(object_list_ != nullptr, "object_list_set");
    paint_list();
}

void CANVAS::paint_list() {
    {
        painting_session session(painting_depth_);
        // At top level no painter is open here, so clear fills the image directly; inside a nested
        // walk it goes through the shared painter.
        clear();
        // Hold the list: a figure may not drop it while it is walked.
        const std::shared_ptr<DRAWABLE_LIST> list = object_list_;
        for (std::size_t i = 0; i < list->count(); ++i) {
            const drawable_ref figure = list->item(i);
            draw_item(figure.get());
        }
    }
    // Runs after the session has closed, so the painter is ended only when this walk was not
    // itself nested.
    done_with_painter();
    update();
}

void CANVAS::draw_item(DRAWABLE_OBJECT* an_item) {
    support::require(an_item != nullptr, "an_item_not_void");
    // Culls in map units: figures whose box misses the visible area are not drawn at all.
    if (an_item->bounding_box().intersects(visible_area_)) an_item->draw(this);
}

QPoint CANVAS::to_pixel(const REAL_COORDINATE& p) const {
    const float w = static_cast<float>(pixel_width());
    const float h = static_cast<float>(pixel_height());
    // Map y grows upward and pixel y downward. Example: visible area (0, 0)-(10, 10), 100 × 100
    // buffer, p (2.5, 7.5): sx = 25, sy = -75, pixel (25, 100 - 75 = 25).
    const float sx = (p.x() - visible_area_.left_bound()) * w / visible_area_.width();
    const float sy = (visible_area_.lower_bound() - p.y()) * h / visible_area_.height();
    // sy is clamped before the height is added, so the sum stays far from int overflow.
    return {rounded_pixel(sx), pixel_height() + rounded_pixel(sy)};
}

REAL_COORDINATE CANVAS::to_map(const QPoint& q) const {
    const float w = static_cast<float>(pixel_width());
    const float h = static_cast<float>(pixel_height());
    // Inverse of to_pixel without rounding: pixel (25, 25) in that example gives 25 × 10 / 100 =
    // 2.5 and (100 - 25) × 10 / 100 = 7.5.
    const float x = static_cast<float>(q.x()) * visible_area_.width() / w + visible_area_.left_bound();
    const float y = static_cast<float>(pixel_height() - q.y()) * visible_area_.height() / h + visible_area_.lower_bound();
    return {x, y};
}

QPainter& CANVAS::painter() {
    // A new painter starts with its own font, so the cached font is dropped and apply_font sets it
    // again.
    if (!painter_) {
        painter_ = std::make_unique<QPainter>(&buffer_);
        painter_->setRenderHint(QPainter::Antialiasing, true);
        painter_font_.reset();
    }
    return *painter_;
}

void CANVAS::done_with_painter() {
    // Within a list walk the painter stays open for the next figure; otherwise each operation ends
    // it and schedules a repaint.
    if (painting_depth_ == 0 && painter_) {
        painter_->end();
        painter_.reset();
        update();
    }
}

void CANVAS::apply_pen(QPainter& p) const {
    QPen pen(foreground_color_.to_qcolor());
    // Width 0 gives Qt's one-pixel cosmetic pen.
    pen.setWidth(line_width_);
    pen.setStyle(dashed_ ? Qt::DashLine : Qt::SolidLine);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
}

QPen CANVAS::solid_outline_pen() const {
    QPen pen(foreground_color_.to_qcolor());
    pen.setWidth(1);
    pen.setStyle(Qt::SolidLine);
    return pen;
}

void CANVAS::clear() {
    if (painter_) {
        // Source mode writes the background over the pixels instead of blending; SourceOver is
        // restored for the figures drawn next.
        painter_->setCompositionMode(QPainter::CompositionMode_Source);
        painter_->fillRect(buffer_.rect(), background_color_.to_qcolor());
        painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else {
        buffer_.fill(background_color_.to_qcolor());
        update();
    }
}

pixel_box CANVAS::drawn_box(int pen_width) const {
    // Wide enough that nothing drawn outside it, pen and antialiasing
    // included, can reach the buffer.
    const double margin = std::max(pen_width, 1) + 2.0;
    // Pen width 3 gives margin 5, so on a 100 × 80 buffer the box spans -5..105 by -5..85.
    return {-margin, -margin, buffer_.width() + margin, buffer_.height() + margin};
}

void CANVAS::draw_polyline(const std::vector<QPoint>& points) {
    if (points.empty()) return;
    const pixel_box box = drawn_box(line_width_);
    const bool all_inside = std::all_of(points.begin(), points.end(), [&](const QPoint& q) { return box.holds(q); });
    // A lone point outside cannot reach the buffer; a longer line may cross it even with every
    // vertex outside, so it goes on to clipping.
    if (points.size() == 1 && !all_inside) return;
    QPainter& p = painter();
    apply_pen(p);
    p.setBrush(Qt::NoBrush);
    if (points.size() == 1) {
        p.drawPoint(points.front());
    } else if (all_inside) {
        p.drawPolyline(points.data(), static_cast<int>(points.size()));
    } else {
        // Stroking a line far beyond the buffer costs its whole length:
        // only the stretches near the buffer are drawn, each dash pattern
        // resumed where the whole line would have it.
        const double dash_unit = std::max(line_width_, 1);
        for (const polyline_run& run : clip_polyline(points, box)) {
            if (dashed_) {
                QPen pen = p.pen();
                pen.setDashOffset(run.start_length / dash_unit);
                p.setPen(pen);
            }
            p.drawPolyline(run.points.data(), static_cast<int>(run.points.size()));
        }
    }
    done_with_painter();
}

void CANVAS::draw_ellipse(int x, int y, int w, int h) {
    QPainter& p = painter();
    apply_pen(p);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRect(x, y, w, h));
    done_with_painter();
}

void CANVAS::fill_ellipse(int x, int y, int w, int h) {
    QPainter& p = painter();
    p.setPen(Qt::NoPen);
    p.setBrush(foreground_color_.to_qcolor());
    p.drawEllipse(QRect(x, y, w, h));
    done_with_painter();
}

void CANVAS::draw_polygon_figure(const std::vector<QPoint>& points, const COLOR& outline, const COLOR& fill) {
    foreground_color_ = outline;
    // Set before the empty check, so the state changes even when nothing is drawn.
    line_width_ = 1;
    if (points.empty()) return;
    const pixel_box box = drawn_box(1);
    const bool all_inside = std::all_of(points.begin(), points.end(), [&](const QPoint& q) { return box.holds(q); });
    std::vector<QPointF> clipped;
    if (!all_inside) {
        clipped = clip_polygon(points, box);
        // Vertices all outside can still leave part of the polygon over the buffer; only an empty
        // clip result means it misses.
        if (clipped.empty()) return;
    }
    QPainter& p = painter();
    p.setPen(solid_outline_pen());
    p.setBrush(fill.to_qcolor());
    // Off for the filled polygon and its one-pixel outline, then back on, as painter() set it, for
    // later operations.
    p.setRenderHint(QPainter::Antialiasing, false);
    if (all_inside) {
        p.drawPolygon(points.data(), static_cast<int>(points.size()));
    } else {
        p.drawPolygon(clipped.data(), static_cast<int>(clipped.size()));
    }
    p.setRenderHint(QPainter::Antialiasing, true);
    done_with_painter();
}

void CANVAS::draw_rounded_rectangle_figure(const QPoint& a, const QPoint& b, const COLOR& outline,
                                           const std::optional<COLOR>& fill, int radius) {
    foreground_color_ = outline;
    line_width_ = 1;
    QPainter& p = painter();
    p.setPen(solid_outline_pen());
    if (fill) {
        p.setBrush(fill->to_qcolor());
    } else {
        p.setBrush(Qt::NoBrush);
    }
    // A negative radius draws square corners.
    const qreal rr = std::max(0, radius);
    // a and b may be any two opposite corners: a (10, 20) and b (4, 8) give the rectangle at (4,
    // 8), 6 wide and 12 high.
    const QRectF r(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(a.x() - b.x()), std::abs(a.y() - b.y()));
    p.setRenderHint(QPainter::Antialiasing, false);
    p.drawRoundedRect(r, rr, rr);
    p.setRenderHint(QPainter::Antialiasing, true);
    done_with_painter();
}

void CANVAS::apply_font(QPainter& p) {
    // Setting a font and measuring it is costly: only when it changes.
    if (!painter_font_ || !(*painter_font_ == drawing_font_)) {
        p.setFont(drawing_font_);
        painter_font_ = drawing_font_;
        painter_ascent_ = p.fontMetrics().ascent();
        painter_descent_ = p.fontMetrics().descent();
    }
}

void CANVAS::draw_text(const QPoint& upper_left, const QString& text) {
    QPainter& p = painter();
    p.setPen(foreground_color_.to_qcolor());
    apply_font(p);
    // drawText puts the point on the baseline, so adding the ascent puts the text's top at
    // upper_left.
    p.drawText(QPoint(upper_left.x(), upper_left.y() + painter_ascent_), text);
    done_with_painter();
}

void CANVAS::draw_text_on_plate(const QPoint& upper_left, const QString& text, int text_pixels, const COLOR& plate,
                                int opacity) {
    QPainter& p = painter();
    apply_font(p);
    QColor c = plate.to_qcolor();
    c.setAlpha(std::clamp(opacity, 0, 255));
    // The alpha blends the plate over what the buffer already holds; opacity 300 is clamped to
    // 255.
    p.fillRect(QRect(upper_left.x() - 1, upper_left.y(), text_pixels + 2, painter_ascent_ + painter_descent_), c);
    p.setPen(foreground_color_.to_qcolor());
    p.drawText(QPoint(upper_left.x(), upper_left.y() + painter_ascent_), text);
    done_with_painter();
}

void CANVAS::draw_sub_image(const QImage& picture, const QRect& area, const QPoint& upper_left) {
    QPainter& p = painter();
    p.drawImage(upper_left, picture, area);
    done_with_painter();
}

void CANVAS::resize_buffer(int w, int h) {
    support::require(painting_depth_ == 0, "not_painting");
    // The painter targets the old image, so it is dropped before the image is replaced.
    painter_.reset();
    buffer_ = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    buffer_.fill(background_color_.to_qcolor());
    resize(w, h);
    update();
}

void CANVAS::paintEvent(QPaintEvent* event) {
    QPainter screen(this);
    screen.drawImage(event->rect().topLeft(), buffer_, event->rect());
    // The widget may be larger than the buffer and is not erased by Qt, so the area beyond the
    // buffer gets the background.
    const QRegion outside = QRegion(rect()).subtracted(QRegion(buffer_.rect()));
    for (const QRect& r : outside) screen.fillRect(r, background_color_.to_qcolor());
}

void CANVAS::mousePressEvent(QMouseEvent* event) { emit mouse_pressed(event); }
void CANVAS::mouseMoveEvent(QMouseEvent* event) { emit mouse_moved(event); }
void CANVAS::mouseReleaseEvent(QMouseEvent* event) { emit mouse_released(event); }
void CANVAS::wheelEvent(QWheelEvent* event) { emit wheel_turned(event); }

}  // namespace nestseek
