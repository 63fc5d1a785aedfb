// COORDINATE: a point of the city map in whole map units. A small mutable
// object shared by reference (a place keeps the very object it was given);
// the operators leave their operands alone and answer new values.
#pragma once

#include <cstdint>
#include <string>

namespace nestseek {

class COORDINATE {
public:
    COORDINATE() = default;
    // make
    COORDINATE(std::int32_t a_x, std::int32_t a_y);

    std::int32_t x() const { return x_; }
    std::int32_t y() const { return y_; }

    void set(std::int32_t a_x, std::int32_t a_y);
    void set_x(std::int32_t a_x);
    void set_y(std::int32_t a_y);

    // Component-wise difference and sum; 32-bit results wrap around
    // (two's complement) instead of overflowing.
    COORDINATE operator-(const COORDINATE& other) const;
    COORDINATE operator+(const COORDINATE& other) const;
    // Dot product in 64 bits: exact for every pair of 32-bit coordinates
    // but the one sum 2^63 (both points at (-2^31, -2^31)), which wraps.
    std::int64_t operator*(const COORDINATE& other) const;

    // Euclidean distance, computed without any integer overflow.
    double distance(const COORDINATE& other) const;

    // "(X: 3, Y: -4)"
    std::string out() const;

private:
    std::int32_t x_ = 0;
    std::int32_t y_ = 0;
};

}  // namespace nestseek
