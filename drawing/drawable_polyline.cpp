/*
 * Draws an open line through shared points whose width follows the zoom. Each draw converts the
 * points to pixels and computes the width for the current visible height. It also records that
 * width and switches the dashed style on for this line only. points_bounding_box is also used by
 * polygons.
 */
#include "drawing/drawable_polyline.hpp"

#include "drawing/canvas.hpp"
#include "support/contracts.hpp"

#include <cmath>

namespace nestseek {

REAL_RECTANGLE points_bounding_box(const real_point_list& points) {
    // An empty list gives the zero rectangle rather than reading front().
    if (points.empty()) return REAL_RECTANGLE::make_from_reals(0.0f, 0.0f, 0.0f, 0.0f);
    REAL_COORDINATE hi = points.front();
    REAL_COORDINATE lo = points.front();
    for (const REAL_COORDINATE& p : points) {
        // Maximum and minimum are tracked per axis, so the corners need not be actual points of
        // the line.
        if (p.x() > hi.x()) hi = {p.x(), hi.y()};
        if (p.y() > hi.y()) hi = {hi.x(), p.y()};
        if (p.x() <= lo.x()) lo = {p.x(), lo.y()};
        if (p.y() <= lo.y()) lo = {lo.x(), p.y()};
    }
    // The rectangle is built with the maximum corner first and the minimum second.
    return {hi, lo};
}

DRAWABLE_POLYLINE::DRAWABLE_POLYLINE(std::shared_ptr<real_point_list> a_point_array, float a_scaling_reference)
    : scaling_reference_(a_scaling_reference) {
    support::require(a_point_array != nullptr, "a_point_array_not_void");
    set_points(std::move(a_point_array));
    set_width(4);
    // Until the first draw, current_width equals the set width.
    current_width_ = width_;
    dashed_ = false;
    set_color(COLOR::black());
}

void DRAWABLE_POLYLINE::set_points(std::shared_ptr<real_point_list> new_points) {
    support::require(new_points != nullptr, "new_points_not_void");
    points_ = std::move(new_points);
}

REAL_RECTANGLE DRAWABLE_POLYLINE::bounding_box() const {
    return points_bounding_box(*points_);
}

int DRAWABLE_POLYLINE::width_for_height(float visible_height) const {
    // The factor is reference divided by visible height, capped at 1. Width 4, reference 1000 and
    // height 4000 give 0.25, so the width is 1.
    float factor = scaling_reference_ / visible_height;
    if (factor > 1.0f) factor = 1.0f;
    const float scaled = static_cast<float>(width_) * factor;
    // A NaN (0 over 0) becomes 0, and huge values are capped before lround. A zero height gives
    // infinity, which the cap at 1 has already turned into full width.
    long result = std::isnan(scaled) ? 0 : std::lround(std::min(scaled, 1.0e6f));
    // Rounding to zero is raised to one pixel: width 4 at factor 0.1 gives 0.4, so the width is 1.
    if (result == 0) result = 1;
    return static_cast<int>(result);
}

void DRAWABLE_POLYLINE::draw_object() {
    CANVAS& c = target();
    std::vector<QPoint> pixels;
    pixels.reserve(points_->size());
    for (const REAL_COORDINATE& p : *points_) pixels.push_back(real_to_integer_coordinate(p));
    current_width_ = width_for_height(c.visible_area().height());
    c.set_line_width(current_width_);
    // The dashed style is switched off again right after, so figures drawn later are solid.
    if (dashed_) c.enable_dashed_line_style();
    c.draw_polyline(pixels);
    if (dashed_) c.disable_dashed_line_style();
}

}  // namespace nestseek
