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

namespace {

// Pixel positions stay within +-2^24: far beyond any screen, far from
// the limits of int and of the rasteriser.
constexpr float pixel_limit = 16777216.0f;

int rounded_pixel(float value) {
    if (std::isnan(value)) return 0;
    value = std::clamp(value, -pixel_limit, pixel_limit);
    return static_cast<int>(std::lround(value));
}

// Keeps a painting session open for the walk of a list.
struct painting_session {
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
        clear();
        // Hold the list: a figure may not drop it while it is walked.
        const std::shared_ptr<DRAWABLE_LIST> list = object_list_;
        for (std::size_t i = 0; i < list->count(); ++i) {
            const drawable_ref figure = list->item(i);
            draw_item(figure.get());
        }
    }
    done_with_painter();
    update();
}

void CANVAS::draw_item(DRAWABLE_OBJECT* an_item) {
    support::require(an_item != nullptr, "an_item_not_void");
    if (an_item->bounding_box().intersects(visible_area_)) an_item->draw(this);
}

QPoint CANVAS::to_pixel(const REAL_COORDINATE& p) const {
    const float w = static_cast<float>(pixel_width());
    const float h = static_cast<float>(pixel_height());
    const float sx = (p.x() - visible_area_.left_bound()) * w / visible_area_.width();
    const float sy = (visible_area_.lower_bound() - p.y()) * h / visible_area_.height();
    return {rounded_pixel(sx), pixel_height() + rounded_pixel(sy)};
}

REAL_COORDINATE CANVAS::to_map(const QPoint& q) const {
    const float w = static_cast<float>(pixel_width());
    const float h = static_cast<float>(pixel_height());
    const float x = static_cast<float>(q.x()) * visible_area_.width() / w + visible_area_.left_bound();
    const float y = static_cast<float>(pixel_height() - q.y()) * visible_area_.height() / h + visible_area_.lower_bound();
    return {x, y};
}

QPainter& CANVAS::painter() {
    if (!painter_) {
        painter_ = std::make_unique<QPainter>(&buffer_);
        painter_->setRenderHint(QPainter::Antialiasing, true);
        painter_font_.reset();
    }
    return *painter_;
}

void CANVAS::done_with_painter() {
    if (painting_depth_ == 0 && painter_) {
        painter_->end();
        painter_.reset();
        update();
    }
}

void CANVAS::apply_pen(QPainter& p) const {
    QPen pen(foreground_color_.to_qcolor());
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
        painter_->setCompositionMode(QPainter::CompositionMode_Source);
        painter_->fillRect(buffer_.rect(), background_color_.to_qcolor());
        painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else {
        buffer_.fill(background_color_.to_qcolor());
        update();
    }
}

void CANVAS::draw_polyline(const std::vector<QPoint>& points) {
    if (points.empty()) return;
    QPainter& p = painter();
    apply_pen(p);
    p.setBrush(Qt::NoBrush);
    if (points.size() == 1) {
        p.drawPoint(points.front());
    } else {
        p.drawPolyline(points.data(), static_cast<int>(points.size()));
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
    line_width_ = 1;
    if (points.empty()) return;
    QPainter& p = painter();
    p.setPen(solid_outline_pen());
    p.setBrush(fill.to_qcolor());
    p.setRenderHint(QPainter::Antialiasing, false);
    p.drawPolygon(points.data(), static_cast<int>(points.size()));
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
    const qreal rr = std::max(0, radius);
    const QRectF r(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(a.x() - b.x()), std::abs(a.y() - b.y()));
    p.setRenderHint(QPainter::Antialiasing, false);
    p.drawRoundedRect(r, rr, rr);
    p.setRenderHint(QPainter::Antialiasing, true);
    done_with_painter();
}

void CANVAS::draw_text(const QPoint& upper_left, const QString& text) {
    QPainter& p = painter();
    p.setPen(foreground_color_.to_qcolor());
    // Setting a font and measuring it is costly: only when it changes.
    if (!painter_font_ || !(*painter_font_ == drawing_font_)) {
        p.setFont(drawing_font_);
        painter_font_ = drawing_font_;
        painter_ascent_ = p.fontMetrics().ascent();
    }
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
    painter_.reset();
    buffer_ = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    buffer_.fill(background_color_.to_qcolor());
    resize(w, h);
    update();
}

void CANVAS::paintEvent(QPaintEvent* event) {
    QPainter screen(this);
    screen.drawImage(event->rect().topLeft(), buffer_, event->rect());
    const QRegion outside = QRegion(rect()).subtracted(QRegion(buffer_.rect()));
    for (const QRect& r : outside) screen.fillRect(r, background_color_.to_qcolor());
}

void CANVAS::mousePressEvent(QMouseEvent* event) { emit mouse_pressed(event); }
void CANVAS::mouseMoveEvent(QMouseEvent* event) { emit mouse_moved(event); }
void CANVAS::mouseReleaseEvent(QMouseEvent* event) { emit mouse_released(event); }
void CANVAS::wheelEvent(QWheelEvent* event) { emit wheel_turned(event); }

}  // namespace nestseek
