/*
 * Builds colours from integer or fractional components, each checked against its range before
 * conversion, so the casts to 8 bits never wrap.
 */
#include "drawing/color.hpp"

#include "support/contracts.hpp"

#include <cmath>

namespace nestseek {

COLOR COLOR::from_integers(int a_red, int a_green, int a_blue) {
    auto in_range = [](int v) { return v >= 0 && v <= 255; };
    support::require(in_range(a_red) && in_range(a_green) && in_range(a_blue), "component_in_range");
    return {static_cast<std::uint8_t>(a_red), static_cast<std::uint8_t>(a_green), static_cast<std::uint8_t>(a_blue)};
}

COLOR COLOR::from_fractions(double a_red, double a_green, double a_blue) {
    auto in_range = [](double v) { return v >= 0.0 && v <= 1.0; };
    support::require(in_range(a_red) && in_range(a_green) && in_range(a_blue), "fraction_in_range");
    // lround rounds halves away from zero: 0.5 gives 127.5, stored as 128.
    auto component = [](double v) { return static_cast<std::uint8_t>(std::lround(v * 255.0)); };
    return {component(a_red), component(a_green), component(a_blue)};
}

}  // namespace nestseek
