// Real coordinates and rectangles.
#include "drawing/real_coordinate.hpp"
#include "drawing/real_rectangle.hpp"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

using nestseek::REAL_COORDINATE;
using nestseek::REAL_RECTANGLE;

// Compares both axes with float tolerance rather than exact equality.
void expect_point(const REAL_COORDINATE& p, float x, float y) {
    EXPECT_FLOAT_EQ(p.x(), x);
    EXPECT_FLOAT_EQ(p.y(), y);
}

// Output uses the general floating format with six significant digits and no trailing zeros. So
// 1234567 becomes 1.23457e+06, 0.00001 becomes 1e-05, and -3.0 becomes -3.
TEST(RealCoordinate, PrintsInGeneralFormat) {
    const std::vector<std::tuple<float, float, std::string>> table = {
        {12.5f, -3.0f, "(X: 12.5, Y: -3)"},     {0.0f, 0.0f, "(X: 0, Y: 0)"},
        {1234567.0f, 0.0f, "(X: 1.23457e+06, Y: 0)"}, {0.0001f, 0.00001f, "(X: 0.0001, Y: 1e-05)"},
    };
    for (const auto& [x, y, text] : table) EXPECT_EQ(REAL_COORDINATE(x, y).out(), text);
}

// up_by raises y and left_by lowers x. Each call returns a new point and leaves p unchanged.
TEST(RealCoordinate, MovesAnswerNewPointsAndLeaveTheReceiver) {
    const REAL_COORDINATE p(1, 1);
    expect_point(p.up_by(2), 1, 3);
    expect_point(p.down_by(2), 1, -1);
    expect_point(p.left_by(2), -1, 1);
    expect_point(p.right_by(2), 3, 1);
    expect_point(p, 1, 1);
}

// Each operator must give the same result as its named twin.
TEST(RealCoordinate, ArithmeticUnderBothNames) {
    expect_point(REAL_COORDINATE(3, -4) * 0.5f, 1.5f, -2);
    expect_point(REAL_COORDINATE(3, -4).multiply(0.5f), 1.5f, -2);
    expect_point(REAL_COORDINATE(1, 2) + REAL_COORDINATE(3, 4), 4, 6);
    expect_point(REAL_COORDINATE(1, 2).add(REAL_COORDINATE(3, 4)), 4, 6);
    expect_point(REAL_COORDINATE(1, 2) - REAL_COORDINATE(3, 4), -2, -2);
    expect_point(REAL_COORDINATE(1, 2).subtract(REAL_COORDINATE(3, 4)), -2, -2);
}

// This is the 3-4-5 triangle taken in both directions, plus the zero distance from a point to
// itself.
TEST(RealCoordinate, DistanceIsSymmetric) {
    EXPECT_DOUBLE_EQ(REAL_COORDINATE(0, 0).distance({3, 4}), 5.0);
    EXPECT_DOUBLE_EQ(REAL_COORDINATE(3, 4).distance({0, 0}), 5.0);
    EXPECT_DOUBLE_EQ(REAL_COORDINATE(7, -2).distance({7, -2}), 0.0);
}

// The two rectangles are given by opposite diagonals of the same box. Every bound, corner and the
// center must come out the same for both.
TEST(RealRectangle, QueriesDoNotDependOnCornerOrder) {
    for (const REAL_RECTANGLE& r : {REAL_RECTANGLE::make_from_reals(2, 3, 0, 1), REAL_RECTANGLE::make_from_reals(0, 1, 2, 3)}) {
        EXPECT_FLOAT_EQ(r.left_bound(), 0);
        EXPECT_FLOAT_EQ(r.right_bound(), 2);
        EXPECT_FLOAT_EQ(r.lower_bound(), 1);
        EXPECT_FLOAT_EQ(r.upper_bound(), 3);
        EXPECT_FLOAT_EQ(r.width(), 2);
        EXPECT_FLOAT_EQ(r.height(), 2);
        expect_point(r.upper_left(), 0, 3);
        expect_point(r.lower_right(), 2, 1);
        expect_point(r.upper_right(), 2, 3);
        expect_point(r.lower_left(), 0, 1);
        expect_point(r.center(), 1, 2);
    }
    // out() prints the corners in the order they were given, not sorted: X1 is 2 here, even though
    // the left bound is 0.
    EXPECT_EQ(REAL_RECTANGLE::make_from_reals(2, 3, 0, 1).out(), "(X1: 2, Y1: 3, X2: 0, Y2: 1)");
    EXPECT_EQ(REAL_RECTANGLE::make_from_reals(0, 0, 1, 0.5f).out(), "(X1: 0, Y1: 0, X2: 1, Y2: 0.5)");
}

// The box is closed: corners and edge points such as (1, 0.5) on the right edge are inside.
TEST(RealRectangle, HasIncludesBorders) {
    const auto box = REAL_RECTANGLE::make_from_reals(0, 0, 1, 1);
    const std::vector<std::tuple<float, float, bool>> table = {
        {0, 0, true}, {1, 1, true}, {1, 0.5f, true}, {1.5f, 0.5f, false}, {0.5f, -0.25f, false},
    };
    for (const auto& [x, y, inside] : table) EXPECT_EQ(box.has({x, y}), inside) << x << "," << y;
}

// Sharing just a corner, as (1,1) does, counts as meeting. Each case is checked from both sides to
// show that the test gives the same answer either way.
TEST(RealRectangle, IntersectsWhenTouchingAndSymmetrically) {
    const auto box = REAL_RECTANGLE::make_from_reals(0, 0, 1, 1);
    // The false cases miss by a gap on one axis only: 0.5 on x, 0.5 on y, 1 on x, and 0.1 below
    // the box.
    const std::vector<std::tuple<REAL_RECTANGLE, bool>> table = {
        {REAL_RECTANGLE::make_from_reals(1, 1, 2, 2), true},
        {REAL_RECTANGLE::make_from_reals(0.5f, 0.5f, 3, 3), true},
        {REAL_RECTANGLE::make_from_reals(1.5f, 0, 2, 1), false},
        {REAL_RECTANGLE::make_from_reals(0, 1.5f, 1, 2), false},
        {REAL_RECTANGLE::make_from_reals(-5, -5, -1, 0.5f), false},
        {REAL_RECTANGLE::make_from_reals(0.2f, -3, 0.4f, -0.1f), false},
    };
    for (const auto& [other, meets] : table) {
        EXPECT_EQ(box.intersects(other), meets) << other.out();
        EXPECT_EQ(other.intersects(box), meets) << other.out();
    }
}

// A rectangle whose two corners coincide still contains its point and meets any box that covers
// it.
TEST(RealRectangle, PointRectangle) {
    const auto dot = REAL_RECTANGLE::make_from_reals(4, 5, 4, 5);
    EXPECT_FLOAT_EQ(dot.width(), 0);
    EXPECT_FLOAT_EQ(dot.height(), 0);
    EXPECT_TRUE(dot.has({4, 5}));
    EXPECT_TRUE(dot.intersects(dot));
    EXPECT_TRUE(dot.intersects(REAL_RECTANGLE::make_from_reals(0, 0, 10, 10)));
    // The right bound 3.9 stops short of x = 4, so the two do not meet.
    EXPECT_FALSE(dot.intersects(REAL_RECTANGLE::make_from_reals(0, 0, 3.9f, 10)));
}

// scale multiplies both corners about the origin, not the center: (1,1)-(2,2) becomes (2,2)-(4,4),
// so the center moves from (1.5,1.5) to (3,3).
TEST(RealRectangle, MovesAndScales) {
    const auto r = REAL_RECTANGLE::make_from_reals(1, 1, 2, 2);
    const auto scaled = r.scale(2);
    expect_point(scaled.lower_left(), 2, 2);
    expect_point(scaled.upper_right(), 4, 4);
    expect_point(scaled.center(), 3, 3);
    EXPECT_EQ(r.right_by(-1), r.left_by(1));
    // Moving up and back down by 0.3 in float may not be exact, so the bounds are checked with
    // float tolerance rather than with ==.
    const auto back = r.up_by(0.3f).down_by(0.3f);
    EXPECT_FLOAT_EQ(back.lower_bound(), 1);
    EXPECT_FLOAT_EQ(back.upper_bound(), 2);
    const auto unit = REAL_RECTANGLE::make_from_reals(0, 0, 1, 1);
    // translate adds the vector to both corners, giving (0.5,-2)-(1.5,-1), and leaves unit as it
    // was.
    const auto moved = unit.translate({0.5f, -2});
    expect_point(moved.point_a(), 0.5f, -2);
    expect_point(moved.point_b(), 1.5f, -1);
    expect_point(unit.point_a(), 0, 0);
    expect_point(unit.point_b(), 1, 1);
}

}  // namespace
