/*
 * Distances and text forms of coordinates; out builds on real_text, which prints one float with
 * "%g" into a 64-byte buffer.
 */
#include "drawing/real_coordinate.hpp"

#include <cmath>
#include <cstdio>

namespace nestseek {

double REAL_COORDINATE::distance(const REAL_COORDINATE& other) const {
    // Subtracts in float and only then widens to double; (0, 0) to (3, 4) gives 5.
    const REAL_COORDINATE d = other - *this;
    const double dx = d.x();
    const double dy = d.y();
    return std::sqrt(std::pow(dx, 2.0) + std::pow(dy, 2.0));
}

std::string real_text(float value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
    return buffer;
}

std::string REAL_COORDINATE::out() const {
    return "(X: " + real_text(x_) + ", Y: " + real_text(y_) + ")";
}

}  // namespace nestseek
