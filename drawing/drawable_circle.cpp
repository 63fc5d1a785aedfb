/*
 * Draws the circle as an ellipse inscribed in its square on the map. Both corners of the square
 * are converted to pixels, so the circle's size on the screen follows the zoom.
 */
#include "drawing/drawable_circle.hpp"

#include "drawing/canvas.hpp"

namespace nestseek {

DRAWABLE_CIRCLE::DRAWABLE_CIRCLE(const REAL_COORDINATE& a_center) {
    set_width(1);
    set_color(COLOR::black());
    set_diameter(5);
    set_center(a_center);
}

REAL_RECTANGLE DRAWABLE_CIRCLE::bounding_box() const {
    // The diameter is an int, so half may be fractional: diameter 5 gives a square from center
    // minus 2.5 to center plus 2.5 on each axis.
    const float half = static_cast<float>(diameter_ * 0.5);
    return {REAL_COORDINATE(center_.x() - half, center_.y() - half),
            REAL_COORDINATE(center_.x() + half, center_.y() + half)};
}

void DRAWABLE_CIRCLE::draw_object() {
    CANVAS& c = target();
    const REAL_RECTANGLE box = bounding_box();
    const QPoint ul = real_to_integer_coordinate(box.upper_left());
    const QPoint lr = real_to_integer_coordinate(box.lower_right());
    c.set_line_width(width_);
    if (filled_) {
        // The ellipse's pixel width and height are the differences between the converted corners.
        c.fill_ellipse(ul.x(), ul.y(), lr.x() - ul.x(), lr.y() - ul.y());
    } else {
        c.draw_ellipse(ul.x(), ul.y(), lr.x() - ul.x(), lr.y() - ul.y());
    }
}

}  // namespace nestseek
