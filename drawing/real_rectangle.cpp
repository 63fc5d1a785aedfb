/*
 * Answers bounds, corners, centre, containment and overlap from the two stored corners, taking
 * minima and maxima at every query so either corner order gives the same answers; out alone shows
 * the corners as stored.
 */
#include "drawing/real_rectangle.hpp"

#include <algorithm>
#include <cmath>

namespace nestseek {

float REAL_RECTANGLE::width() const { return std::fabs(point_a_.x() - point_b_.x()); }
float REAL_RECTANGLE::height() const { return std::fabs(point_a_.y() - point_b_.y()); }
float REAL_RECTANGLE::upper_bound() const { return std::max(point_a_.y(), point_b_.y()); }
float REAL_RECTANGLE::lower_bound() const { return std::min(point_a_.y(), point_b_.y()); }
float REAL_RECTANGLE::left_bound() const { return std::min(point_a_.x(), point_b_.x()); }
float REAL_RECTANGLE::right_bound() const { return std::max(point_a_.x(), point_b_.x()); }

REAL_COORDINATE REAL_RECTANGLE::center() const {
    // Summed in double so two coordinates near the float limit cannot overflow before halving;
    // corners (0, 0) and (3, 1) give (1.5, 0.5).
    const double cx = (static_cast<double>(point_a_.x()) + point_b_.x()) / 2.0;
    const double cy = (static_cast<double>(point_a_.y()) + point_b_.y()) / 2.0;
    return {static_cast<float>(cx), static_cast<float>(cy)};
}

bool REAL_RECTANGLE::has(const REAL_COORDINATE& c) const {
    const REAL_COORDINATE low = lower_left();
    const REAL_COORDINATE high = upper_right();
    return low.x() <= c.x() && low.y() <= c.y() && c.x() <= high.x() && c.y() <= high.y();
}

bool REAL_RECTANGLE::intersects(const REAL_RECTANGLE& other) const {
    // False only when one rectangle lies wholly beside, above or below the other; the strict
    // comparisons make shared edges count, so (0, 0)-(1, 1) meets (1, 0)-(2, 1).
    if (right_bound() < other.left_bound()) return false;
    if (left_bound() > other.right_bound()) return false;
    if (upper_bound() < other.lower_bound()) return false;
    if (lower_bound() > other.upper_bound()) return false;
    return true;
}

std::string REAL_RECTANGLE::out() const {
    return "(X1: " + real_text(point_a_.x()) + ", Y1: " + real_text(point_a_.y()) + ", X2: " +
           real_text(point_b_.x()) + ", Y2: " + real_text(point_b_.y()) + ")";
}

}  // namespace nestseek
