// DRAWABLE_ROUNDED_RECTANGLE: an axis-parallel rectangle between two map
// positions with corners rounded by radius pixels; outlined in
// edge_color, filled with color unless set_unfilled.
#pragma once

#include "drawing/drawable_object.hpp"

namespace nestseek {

class DRAWABLE_ROUNDED_RECTANGLE : public DRAWABLE_OBJECT {
public:
    // make: green edge, black fill, radius 10.
    DRAWABLE_ROUNDED_RECTANGLE(const REAL_COORDINATE& a_point_a, const REAL_COORDINATE& a_point_b);

    const REAL_COORDINATE& point_a() const { return point_a_; }
    const REAL_COORDINATE& point_b() const { return point_b_; }
    const COLOR& edge_color() const { return edge_color_; }
    bool filled() const { return filled_; }
    int radius() const { return radius_; }

    void replace_points(const REAL_COORDINATE& a_new_point_a, const REAL_COORDINATE& a_new_point_b);
    void set_edge_color(const COLOR& a_color) { edge_color_ = a_color; }
    void set_radius(int a_radius) { radius_ = a_radius; }
    void set_unfilled() { filled_ = false; }

    REAL_RECTANGLE bounding_box() const override { return {point_a_, point_b_}; }

protected:
    void draw_object() override;

private:
    REAL_COORDINATE point_a_;
    REAL_COORDINATE point_b_;
    COLOR edge_color_ = COLOR::green_color();
    bool filled_ = true;
    int radius_ = 10;
};

}  // namespace nestseek
