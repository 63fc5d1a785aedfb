/*
 * Fills and outlines a closed shape through its corners, each converted to a pixel on every draw.
 * The bounding box comes from the helper shared with polylines.
 */
#include "drawing/drawable_polygon.hpp"

#include "drawing/canvas.hpp"
#include "drawing/drawable_polyline.hpp"
#include "support/contracts.hpp"

namespace nestseek {

DRAWABLE_POLYGON::DRAWABLE_POLYGON(std::shared_ptr<real_point_list> a_point_array) {
    support::require(a_point_array != nullptr, "a_point_array_not_void");
    set_color(COLOR::black());
    // The shared list itself is kept, so changes the caller makes to it appear at the next draw.
    set_points(std::move(a_point_array));
}

void DRAWABLE_POLYGON::set_points(std::shared_ptr<real_point_list> new_points) {
    support::require(new_points != nullptr, "new_points_not_void");
    points_ = std::move(new_points);
}

REAL_RECTANGLE DRAWABLE_POLYGON::bounding_box() const {
    return points_bounding_box(*points_);
}

void DRAWABLE_POLYGON::draw_object() {
    std::vector<QPoint> pixels;
    pixels.reserve(points_->size());
    for (const REAL_COORDINATE& p : *points_) pixels.push_back(real_to_integer_coordinate(p));
    // The same colour is passed for both outline and fill.
    target().draw_polygon_figure(pixels, color(), color());
}

}  // namespace nestseek
