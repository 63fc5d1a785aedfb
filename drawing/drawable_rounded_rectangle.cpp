/*
 * Draws a rectangle with rounded corners between two map points. Both corners are converted to
 * pixels each time, while the radius stays in pixels and ignores the zoom.
 */
#include "drawing/drawable_rounded_rectangle.hpp"

#include "drawing/canvas.hpp"

namespace nestseek {

DRAWABLE_ROUNDED_RECTANGLE::DRAWABLE_ROUNDED_RECTANGLE(const REAL_COORDINATE& a_point_a,
                                                       const REAL_COORDINATE& a_point_b) {
    replace_points(a_point_a, a_point_b);
    set_edge_color(COLOR::green_color());
    set_color(COLOR::black());
    set_radius(10);
    // Filled by default; only set_unfilled clears it.
    filled_ = true;
}

void DRAWABLE_ROUNDED_RECTANGLE::replace_points(const REAL_COORDINATE& a_new_point_a,
                                                const REAL_COORDINATE& a_new_point_b) {
    point_a_ = a_new_point_a;
    point_b_ = a_new_point_b;
}

void DRAWABLE_ROUNDED_RECTANGLE::draw_object() {
    const QPoint pa = real_to_integer_coordinate(point_a_);
    const QPoint pb = real_to_integer_coordinate(point_b_);
    std::optional<COLOR> fill;
    // When unfilled, no fill colour is passed, so the canvas gets only the edge colour.
    if (filled_) fill = color();
    target().draw_rounded_rectangle_figure(pa, pb, edge_color_, fill, radius_);
}

}  // namespace nestseek
