/*
 * Checks coordinate printing, arithmetic, distance and sharing, including the extreme 32-bit
 * values where wrap-around and widening matter.
 */
#include "model/coordinate.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

using nestseek::COORDINATE;

namespace {

constexpr std::int32_t max32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t min32 = std::numeric_limits<std::int32_t>::min();

}  // namespace

TEST(Coordinate, OutPrintsSignedDecimals) {
    const struct {
        COORDINATE c;
        const char* text;
    } cases[] = {
        {COORDINATE(), "(X: 0, Y: 0)"},
        {COORDINATE(-5, 12), "(X: -5, Y: 12)"},
        {COORDINATE(1000, -7), "(X: 1000, Y: -7)"},
        {COORDINATE(min32, max32), "(X: -2147483648, Y: 2147483647)"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.c.out(), c.text);
}

TEST(Coordinate, OperatorsAnswerNewValuesAndKeepOperands) {
    const COORDINATE a(1, 2);
    const COORDINATE b(3, 4);
    const COORDINATE sum = a + b;
    const COORDINATE difference = a - b;
    EXPECT_EQ(sum.out(), "(X: 4, Y: 6)");
    EXPECT_EQ(difference.out(), "(X: -2, Y: -2)");
    // Dot product 1*3 + 2*4 = 11.
    EXPECT_EQ(a * b, 11);
    EXPECT_EQ(a.out(), "(X: 1, Y: 2)");
    EXPECT_EQ(b.out(), "(X: 3, Y: 4)");
}

TEST(Coordinate, DistanceIsEuclideanAndSymmetric) {
    const struct {
        COORDINATE a, b;
        double expected;
    } cases[] = {
        {COORDINATE(0, 0), COORDINATE(3, 4), 5.0},
        {COORDINATE(3, 4), COORDINATE(0, 0), 5.0},
        {COORDINATE(7, -2), COORDINATE(7, -2), 0.0},
        {COORDINATE(-1, -1), COORDINATE(2, 3), 5.0},
        {COORDINATE(0, 0), COORDINATE(1, 1), std::sqrt(2.0)},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(c.a.distance(c.b), c.expected) << c.a.out() << c.b.out();
        EXPECT_DOUBLE_EQ(c.b.distance(c.a), c.expected);
    }
}

TEST(Coordinate, ExtremeValuesNeitherOverflowNorLoseTheDistance) {
    const COORDINATE low(min32, min32);
    const COORDINATE high(max32, max32);
    // 2^32 - 1 apart on each axis.
    const double span = 4294967295.0;
    // Each axis differs by 2^32 - 1, so the distance is sqrt(2) times that span in either
    // direction.
    EXPECT_DOUBLE_EQ(low.distance(high), std::sqrt(2.0) * span);
    EXPECT_DOUBLE_EQ(high.distance(low), std::sqrt(2.0) * span);
    // Sums and differences wrap around like 32-bit machine arithmetic.
    EXPECT_EQ((high + COORDINATE(1, 1)).out(), "(X: -2147483648, Y: -2147483648)");
    // min32 - 1 wraps to max32 on both axes.
    EXPECT_EQ((low - COORDINATE(1, 1)).out(), "(X: 2147483647, Y: 2147483647)");
    // The dot product is exact in 64 bits.
    EXPECT_EQ(high * high, 2 * std::int64_t{max32} * max32);
    EXPECT_EQ(low * high, 2 * std::int64_t{min32} * max32);
    // One product of 2^62 plus zero from the y axis.
    EXPECT_EQ(COORDINATE(min32, 0) * COORDINATE(min32, 0), std::int64_t{1} << 62);
}

TEST(Coordinate, SettersChangeOnlyTheirFieldAndAllHoldersSeeIt) {
    auto shared = std::make_shared<COORDINATE>(1, 2);
    // Both pointers share one object, so a setter called through either is seen through the other.
    const std::shared_ptr<COORDINATE> holder = shared;
    shared->set_x(10);
    EXPECT_EQ(holder->out(), "(X: 10, Y: 2)");
    shared->set_y(-3);
    EXPECT_EQ(holder->out(), "(X: 10, Y: -3)");
    shared->set(7, 8);
    EXPECT_EQ(holder->x(), 7);
    EXPECT_EQ(holder->y(), 8);
}
