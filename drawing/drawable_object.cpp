/*
 * Holds the drawing cycle shared by every figure. draw records the canvas and sets the canvas
 * colour, then calls the subclass's draw_object. Inside it, target() and the coordinate
 * conversions use that recorded canvas.
 */
#include "drawing/drawable_object.hpp"

#include "drawing/canvas.hpp"
#include "support/contracts.hpp"

namespace nestseek {

DRAWABLE_OBJECT::~DRAWABLE_OBJECT() = default;

void DRAWABLE_OBJECT::draw(CANVAS* a_target) {
    support::require(a_target != nullptr, "a_target_not_void");
    // The canvas must be recorded before draw_object runs, because target() and the conversions
    // read it. It stays recorded after drawing.
    canvas_ = a_target;
    // Because the colour is set here, subclasses draw in color() without setting it themselves.
    a_target->set_foreground_color(color_);
    draw_object();
    support::ensure(canvas_ == a_target, "canvas_set");
}

CANVAS& DRAWABLE_OBJECT::target() const {
    // Before the first draw canvas_ is null, and this fails the "canvas_not_void" check.
    return support::attached(canvas_, "canvas_not_void");
}

QPoint DRAWABLE_OBJECT::real_to_integer_coordinate(const REAL_COORDINATE& a_real_coordinate) const {
    const CANVAS& c = target();
    // A zero-width or zero-height visible area is rejected before any map point is mapped to a
    // pixel.
    support::require(c.visible_area().width() != 0.0f, "canvas_visible_area_width_not_zero");
    support::require(c.visible_area().height() != 0.0f, "canvas_visible_area_height_not_zero");
    return c.to_pixel(a_real_coordinate);
}

REAL_COORDINATE DRAWABLE_OBJECT::integer_to_real_coordinate(const QPoint& an_integer_coordinate) const {
    const CANVAS& c = target();
    // The reverse conversion checks the canvas's pixel size instead of its visible area.
    support::require(c.pixel_width() != 0, "canvas_width_not_zero");
    support::require(c.pixel_height() != 0, "canvas_height_not_zero");
    return c.to_map(an_integer_coordinate);
}

}  // namespace nestseek
