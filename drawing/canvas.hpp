// CANVAS: the drawing surface of the map. It keeps an off-screen back
// buffer (a QImage) that shows one rectangle of the map, its visible
// area, and paints a list of figures into it: clear, then every figure
// whose bounding box meets the visible area, in list order. The widget
// only copies the back buffer to the screen. Figures draw through the
// drawing state and operations below, which work in pixels.
#pragma once

#include "drawing/color.hpp"
#include "drawing/drawable_list.hpp"
#include "drawing/real_rectangle.hpp"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QPen;

namespace nestseek {

struct pixel_box;

// DejaVu Sans (sans-serif), regular, upright, 10 pixels high.
QFont default_map_font();

class CANVAS : public QWidget {
    Q_OBJECT

public:
    // make: a 1 x 1 pixel buffer showing (0, 0)-(1, 1), no list.
    explicit CANVAS(QWidget* parent = nullptr);
    ~CANVAS() override;

    const REAL_RECTANGLE& visible_area() const { return visible_area_; }
    // Repaints nothing by itself.
    void set_visible_area(const REAL_RECTANGLE& an_area);

    // Clears, keeps the list (the very object) and draws it.
    void draw_all_items(std::shared_ptr<DRAWABLE_LIST> objects_to_draw);
    // Clears and draws the kept list again.
    void refresh();
    // Draws the figure when its box meets the visible area.
    void draw_item(DRAWABLE_OBJECT* an_item);
    const std::shared_ptr<DRAWABLE_LIST>& object_list() const { return object_list_; }

    // Size of the back buffer in pixels.
    int pixel_width() const { return buffer_.width(); }
    int pixel_height() const { return buffer_.height(); }
    const QImage& image() const { return buffer_; }

    // Map position to pixel: rounding halves away from zero, y turned
    // over; far-away positions are clamped, never overflow.
    QPoint to_pixel(const REAL_COORDINATE& p) const;
    // Pixel to map position.
    REAL_COORDINATE to_map(const QPoint& q) const;

    // Drawing state.
    const COLOR& background_color() const { return background_color_; }
    void set_background_color(const COLOR& c) { background_color_ = c; }
    const COLOR& foreground_color() const { return foreground_color_; }
    void set_foreground_color(const COLOR& c) { foreground_color_ = c; }
    int line_width() const { return line_width_; }
    // Widths below 0 are taken as 0 (a one-pixel line).
    void set_line_width(int w) { line_width_ = w < 0 ? 0 : w; }
    bool dashed_line_style() const { return dashed_; }
    void enable_dashed_line_style() { dashed_ = true; }
    void disable_dashed_line_style() { dashed_ = false; }
    const QFont& drawing_font() const { return drawing_font_; }
    void set_drawing_font(const QFont& f) { drawing_font_ = f; }

    // Drawing operations, in pixels. Lines and polygons reaching far beyond
    // the buffer are cut to it (widened by the pen) before they are drawn.
    void clear();
    void draw_polyline(const std::vector<QPoint>& points);
    void draw_ellipse(int x, int y, int w, int h);
    void fill_ellipse(int x, int y, int w, int h);
    // Filled with fill, outlined one pixel wide in outline; leaves the
    // line width at 1 and the foreground colour at outline.
    void draw_polygon_figure(const std::vector<QPoint>& points, const COLOR& outline, const COLOR& fill);
    void draw_rounded_rectangle_figure(const QPoint& a, const QPoint& b, const COLOR& outline,
                                       const std::optional<COLOR>& fill, int radius);
    // Text with its upper left corner at the pixel.
    void draw_text(const QPoint& upper_left, const QString& text);
    // The same on a plate of the given colour and opacity (0 to 255), as
    // high as the font and one pixel wider on either side than the text's
    // pixel width, which the caller measured.
    void draw_text_on_plate(const QPoint& upper_left, const QString& text, int text_pixels, const COLOR& plate,
                            int opacity);
    // The part area of the picture with its upper left corner at the pixel.
    void draw_sub_image(const QImage& picture, const QRect& area, const QPoint& upper_left);

signals:
    void mouse_pressed(QMouseEvent* event);
    void mouse_moved(QMouseEvent* event);
    void mouse_released(QMouseEvent* event);
    void wheel_turned(QWheelEvent* event);

protected:
    // Gives the back buffer a new size (contents cleared).
    void resize_buffer(int w, int h);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QPainter& painter();
    void apply_pen(QPainter& p) const;
    QPen solid_outline_pen() const;
    void done_with_painter();
    // Puts the drawing font on the painter when it changed.
    void apply_font(QPainter& p);
    void paint_list();
    // The pixels a figure drawn with this pen width may touch the buffer from.
    pixel_box drawn_box(int pen_width) const;

    QImage buffer_;
    REAL_RECTANGLE visible_area_;
    std::shared_ptr<DRAWABLE_LIST> object_list_;

    COLOR background_color_ = COLOR::white();
    COLOR foreground_color_ = COLOR::black();
    int line_width_ = 1;
    bool dashed_ = false;
    QFont drawing_font_;

    std::unique_ptr<QPainter> painter_;
    int painting_depth_ = 0;
    // The font set on the painter, and its ascent.
    std::optional<QFont> painter_font_;
    int painter_ascent_ = 0;
    int painter_descent_ = 0;
};

}  // namespace nestseek
