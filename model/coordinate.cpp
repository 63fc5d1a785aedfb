/*
 * Implements coordinate arithmetic. Constructor and setters assign, then check their
 * postconditions. Sum and difference run in unsigned 32-bit arithmetic and convert back to signed,
 * so results wrap. Dot product and distance widen to 64 bits before multiplying or subtracting.
 */
#include "model/coordinate.hpp"

#include "support/contracts.hpp"

#include <cmath>

namespace nestseek {

namespace {

// Two's complement wrap-around without signed overflow.
std::int32_t wrap(std::uint32_t value) {
    return static_cast<std::int32_t>(value);
}

}  // namespace

COORDINATE::COORDINATE(std::int32_t a_x, std::int32_t a_y) : x_(a_x), y_(a_y) {
    support::ensure(x_ == a_x, "x_assigned");
    support::ensure(y_ == a_y, "y_assigned");
}

void COORDINATE::set(std::int32_t a_x, std::int32_t a_y) {
    x_ = a_x;
    y_ = a_y;
    support::ensure(x_ == a_x, "x_assigned");
    support::ensure(y_ == a_y, "y_assigned");
}

void COORDINATE::set_x(std::int32_t a_x) {
    x_ = a_x;
    support::ensure(x_ == a_x, "x_assigned");
}

void COORDINATE::set_y(std::int32_t a_y) {
    y_ = a_y;
    support::ensure(y_ == a_y, "y_assigned");
}

COORDINATE COORDINATE::operator-(const COORDINATE& other) const {
    // Example: max32 + 1 gives 0x80000000 unsigned, which wrap turns into -2147483648 on that
    // axis.
    return COORDINATE(wrap(static_cast<std::uint32_t>(x_) - static_cast<std::uint32_t>(other.x_)),
                      wrap(static_cast<std::uint32_t>(y_) - static_cast<std::uint32_t>(other.y_)));
}

COORDINATE COORDINATE::operator+(const COORDINATE& other) const {
    return COORDINATE(wrap(static_cast<std::uint32_t>(x_) + static_cast<std::uint32_t>(other.x_)),
                      wrap(static_cast<std::uint32_t>(y_) + static_cast<std::uint32_t>(other.y_)));
}

std::int64_t COORDINATE::operator*(const COORDINATE& other) const {
    // Each product fits in 64 bits; the sum is taken modulo 2^64.
    const std::int64_t xx = std::int64_t{x_} * other.x_;
    const std::int64_t yy = std::int64_t{y_} * other.y_;
    // The sum goes through unsigned so the one overflowing case wraps instead of being signed
    // overflow.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(xx) + static_cast<std::uint64_t>(yy));
}

double COORDINATE::distance(const COORDINATE& other) const {
    // The differences fit in 64 bits; their squares are taken as doubles.
    const double dx = static_cast<double>(std::int64_t{other.x_} - x_);
    // For the extremes the difference is 2^32 - 1, which a double holds exactly.
    const double dy = static_cast<double>(std::int64_t{other.y_} - y_);
    return std::sqrt(std::pow(dx, 2.0) + std::pow(dy, 2.0));
}

std::string COORDINATE::out() const {
    return "(X: " + std::to_string(x_) + ", Y: " + std::to_string(y_) + ")";
}

}  // namespace nestseek
