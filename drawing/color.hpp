// COLOR: a drawing colour as 8-bit red, green and blue. A plain value:
// figures and displayers keep their own copies.
#pragma once

#include <QColor>

#include <cstdint>

namespace nestseek {

struct COLOR {
    constexpr COLOR() = default;
    constexpr COLOR(std::uint8_t a_red, std::uint8_t a_green, std::uint8_t a_blue)
        : red(a_red), green(a_green), blue(a_blue) {}

    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    // Components 0..255; precondition "component_in_range".
    static COLOR from_integers(int a_red, int a_green, int a_blue);
    // Fractions of full intensity 0.0..1.0, rounded (0.8 gives 204);
    // precondition "fraction_in_range".
    static COLOR from_fractions(double a_red, double a_green, double a_blue);

    static COLOR black() { return {0, 0, 0}; }
    static COLOR white() { return {255, 255, 255}; }
    static COLOR green_color() { return {0, 255, 0}; }

    QColor to_qcolor() const { return QColor(red, green, blue); }

    friend bool operator==(const COLOR&, const COLOR&) = default;
};

}  // namespace nestseek
