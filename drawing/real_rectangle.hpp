// REAL_RECTANGLE: an axis-parallel rectangle of the map given by two
// opposite corners in either order; never normalised, every query takes
// minima and maxima. Upper means larger y. A value: moves and scales
// answer new rectangles.
#pragma once

#include "drawing/real_coordinate.hpp"

#include <string>

namespace nestseek {

class REAL_RECTANGLE {
public:
    // make
    REAL_RECTANGLE(const REAL_COORDINATE& a_point_a, const REAL_COORDINATE& a_point_b)
        : point_a_(a_point_a), point_b_(a_point_b) {}
    static REAL_RECTANGLE make_from_reals(float x1, float y1, float x2, float y2) {
        return REAL_RECTANGLE({x1, y1}, {x2, y2});
    }

    const REAL_COORDINATE& point_a() const { return point_a_; }
    const REAL_COORDINATE& point_b() const { return point_b_; }

    float width() const;
    float height() const;
    float upper_bound() const;
    float lower_bound() const;
    float left_bound() const;
    float right_bound() const;

    REAL_COORDINATE upper_left() const { return {left_bound(), upper_bound()}; }
    REAL_COORDINATE upper_right() const { return {right_bound(), upper_bound()}; }
    REAL_COORDINATE lower_left() const { return {left_bound(), lower_bound()}; }
    REAL_COORDINATE lower_right() const { return {right_bound(), lower_bound()}; }
    REAL_COORDINATE center() const;

    REAL_RECTANGLE right_by(float d) const { return {point_a_.right_by(d), point_b_.right_by(d)}; }
    REAL_RECTANGLE left_by(float d) const { return {point_a_.left_by(d), point_b_.left_by(d)}; }
    REAL_RECTANGLE up_by(float d) const { return {point_a_.up_by(d), point_b_.up_by(d)}; }
    REAL_RECTANGLE down_by(float d) const { return {point_a_.down_by(d), point_b_.down_by(d)}; }
    REAL_RECTANGLE translate(const REAL_COORDINATE& a_distance) const {
        return {point_a_ + a_distance, point_b_ + a_distance};
    }
    // About the map origin, not the centre.
    REAL_RECTANGLE scale(float f) const { return {point_a_ * f, point_b_ * f}; }

    // Borders included.
    bool has(const REAL_COORDINATE& a_coordinate) const;
    // Sharing one point suffices (touching edges or corners).
    bool intersects(const REAL_RECTANGLE& other) const;

    // "(X1: 2, Y1: 3, X2: 0, Y2: 1)", corners in their stored order.
    std::string out() const;

    friend bool operator==(const REAL_RECTANGLE&, const REAL_RECTANGLE&) = default;

private:
    REAL_COORDINATE point_a_;
    REAL_COORDINATE point_b_;
};

}  // namespace nestseek
