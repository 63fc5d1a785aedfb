// INTEGER_RECTANGLE: a rectangle in whole units as x, y (its top left
// corner, y counted downwards), width and height; right and bottom are
// x + width and y + height.
#pragma once

#include <cstdint>

namespace nestseek {

struct INTEGER_RECTANGLE {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    std::int32_t left() const { return x; }
    std::int32_t top() const { return y; }
    std::int32_t right() const { return x + width; }
    std::int32_t bottom() const { return y + height; }

    friend bool operator==(const INTEGER_RECTANGLE&, const INTEGER_RECTANGLE&) = default;
};

}  // namespace nestseek
