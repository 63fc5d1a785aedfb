// REAL_COORDINATE: a point of the map in single-precision map units.
// x grows to the right, y upwards. A value: every operation answers a new
// coordinate and leaves its operands alone.
#pragma once

#include <string>
#include <vector>

namespace nestseek {

class REAL_COORDINATE {
public:
    REAL_COORDINATE() = default;
    // make
    REAL_COORDINATE(float a_x, float a_y) : x_(a_x), y_(a_y) {}

    float x() const { return x_; }
    float y() const { return y_; }

    REAL_COORDINATE operator+(const REAL_COORDINATE& other) const { return {x_ + other.x_, y_ + other.y_}; }
    REAL_COORDINATE operator-(const REAL_COORDINATE& other) const { return {x_ - other.x_, y_ - other.y_}; }
    REAL_COORDINATE operator*(float factor) const { return {x_ * factor, y_ * factor}; }
    REAL_COORDINATE add(const REAL_COORDINATE& other) const { return *this + other; }
    REAL_COORDINATE subtract(const REAL_COORDINATE& other) const { return *this - other; }
    REAL_COORDINATE multiply(float factor) const { return *this * factor; }

    REAL_COORDINATE left_by(float amount) const { return {x_ - amount, y_}; }
    REAL_COORDINATE right_by(float amount) const { return {x_ + amount, y_}; }
    REAL_COORDINATE up_by(float amount) const { return {x_, y_ + amount}; }
    REAL_COORDINATE down_by(float amount) const { return {x_, y_ - amount}; }

    // Euclidean distance, in double precision.
    double distance(const REAL_COORDINATE& other) const;

    // "(X: 12.5, Y: -3)", each number as "%g".
    std::string out() const;

    friend bool operator==(const REAL_COORDINATE&, const REAL_COORDINATE&) = default;

private:
    float x_ = 0.0f;
    float y_ = 0.0f;
};

// The points of a polyline or polygon; figures share the caller's list.
using real_point_list = std::vector<REAL_COORDINATE>;

// "%g" of a single-precision real widened to double.
std::string real_text(float value);

}  // namespace nestseek
