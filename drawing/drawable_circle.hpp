// DRAWABLE_CIRCLE: a circle around a map position, outlined or filled;
// its diameter is in map units and follows the zoom.
#pragma once

#include "drawing/drawable_object.hpp"

namespace nestseek {

class DRAWABLE_CIRCLE : public DRAWABLE_OBJECT {
public:
    // make: outline 1 pixel wide, black, diameter 5, not filled.
    explicit DRAWABLE_CIRCLE(const REAL_COORDINATE& a_center);

    const REAL_COORDINATE& center() const { return center_; }
    bool filled() const { return filled_; }
    int width() const { return width_; }
    int diameter() const { return diameter_; }

    void set_diameter(int a_diameter) { diameter_ = a_diameter; }
    void set_center(const REAL_COORDINATE& a_center) { center_ = a_center; }
    void set_filled() { filled_ = true; }
    void set_width(int a_width) { width_ = a_width; }

    // The square around the circle.
    REAL_RECTANGLE bounding_box() const override;

protected:
    void draw_object() override;

private:
    REAL_COORDINATE center_;
    bool filled_ = false;
    int width_ = 1;
    int diameter_ = 5;
};

}  // namespace nestseek
