// DRAWABLE_POLYLINE: an open line through its points (the caller's list
// itself). Its drawn width follows the zoom: full width while the visible
// area is at most scaling_reference map units high, proportionally
// thinner above that, never below one pixel.
#pragma once

#include "drawing/drawable_object.hpp"

#include <memory>

namespace nestseek {

class DRAWABLE_POLYLINE : public DRAWABLE_OBJECT {
public:
    // make: solid, black, 4 wide. Preconditions "a_point_array_not_void".
    DRAWABLE_POLYLINE(std::shared_ptr<real_point_list> a_point_array, float a_scaling_reference);

    const std::shared_ptr<real_point_list>& points() const { return points_; }
    bool dashed() const { return dashed_; }
    int width() const { return width_; }
    int current_width() const { return current_width_; }
    float scaling_reference() const { return scaling_reference_; }

    void set_points(std::shared_ptr<real_point_list> new_points);
    void set_width(int a_width) { width_ = a_width; }
    void enable_dashed_line() { dashed_ = true; }

    // Spanned by the points; (0, 0)-(0, 0) for no points.
    REAL_RECTANGLE bounding_box() const override;

    // The width drawn while the visible area is that high.
    int width_for_height(float visible_height) const;

protected:
    void draw_object() override;

private:
    std::shared_ptr<real_point_list> points_;
    bool dashed_ = false;
    int width_ = 4;
    int current_width_ = 4;
    float scaling_reference_;
};

// The box spanned by points (shared by polylines and polygons).
REAL_RECTANGLE points_bounding_box(const real_point_list& points);

}  // namespace nestseek
