/*
 * Checks the integer rectangle, circle, segment and vector helpers and the rounding of doubles
 * against fixed results, many of them in tables. The cases fix the conventions that callers depend
 * on: right and bottom edges lie outside a rectangle, empty results keep a position, and sums near
 * INT_MAX do not wrap. PrintTo sits in the namespace of C2DRectangle so that GoogleTest finds it
 * and prints coordinates when a comparison fails.
 */
#include <Omber/Core/2DGeometry.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <ostream>

using namespace Omber::Core;

namespace Omber::Core {
// Readable failures.
void PrintTo(const C2DRectangle& r, std::ostream* os) {
  *os << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}
}  // namespace Omber::Core

TEST(Geometry, RectangleFromCornersTakesLastPixelInside) {
  const C2DRectangle r(C2DPoint(10, 10), C2DPoint(19, 29));
  // Both corners are pixels of the rectangle, so the width is 19 - 10 + 1 = 10 and the height 29 -
  // 10 + 1 = 20.
  EXPECT_EQ(r, C2DRectangle(10, 10, 10, 20));
  EXPECT_TRUE(IsPointInRectangle(C2DPoint(19, 29), r));
  EXPECT_TRUE(IsPointInRectangle(C2DPoint(10, 10), r));
  EXPECT_FALSE(IsPointInRectangle(C2DPoint(20, 29), r));
  EXPECT_FALSE(IsPointInRectangle(C2DPoint(19, 30), r));
  EXPECT_FALSE(IsPointInRectangle(C2DPoint(9, 10), r));
  // A rectangle of zero width contains no point, not even its own corner.
  EXPECT_FALSE(IsPointInRectangle(C2DPoint(10, 10), C2DRectangle(10, 10, 0, 5)));
  // Edges beyond the int range do not wrap around.
  EXPECT_TRUE(IsPointInRectangle(C2DPoint(INT_MAX - 1, 0), C2DRectangle(INT_MAX - 10, 0, 100, 1)));
}

TEST(Geometry, IntersectRectangles) {
  const struct {
    C2DRectangle a, b, expected;
  } cases[] = {
      {{0, 0, 10, 10}, {10, 0, 10, 10}, {10, 0, 0, 10}},  // touching: empty
      {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
      {{0, 0, 10, 10}, {20, 30, 5, 5}, {20, 30, 0, 0}},
      {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},
      {{INT_MAX - 5, 0, 100, 10}, {INT_MAX - 3, 0, 100, 10}, {INT_MAX - 3, 0, 98, 10}},
  };
  for (const auto& c : cases) {
    // Both orders are checked because the result must not depend on which rectangle comes first.
    // In the last case the left edge is INT_MAX - 3 and the right edge INT_MAX + 95, which gives
    // the width 98 only if the sum is not done in int.
    EXPECT_EQ(IntersectRectangles(c.a, c.b), c.expected);
    EXPECT_EQ(IntersectRectangles(c.b, c.a), c.expected);
  }
}

TEST(Geometry, AddBoundingRectangle) {
  C2DRectangle a(0, 0, 10, 10);
  AddBoundingRectangle(a, C2DRectangle(20, 20, 5, 5));
  EXPECT_EQ(a, C2DRectangle(0, 0, 25, 25));
  AddBoundingRectangle(a, C2DRectangle(-5, 40, 0, 0));  // empty, but its position counts
  // The left edge moves to -5 while the right stays at 25, so the width is 30; the bottom moves to
  // 40.
  EXPECT_EQ(a, C2DRectangle(-5, 0, 30, 40));
}

// The result is the bounding box of what remains, so only a band that covers a whole side shrinks
// the square. A hole, a notch or a middle band leaves parts at all four edges. When everything is
// covered the height is 0 and y is the bottom of b, -10 + 200 = 190.
TEST(Geometry, SubstractBoundingRectangle) {
  const C2DRectangle square(0, 0, 100, 100);
  const struct {
    const char* name;
    C2DRectangle b, expected;
  } cases[] = {
      {"top band", {-10, -10, 200, 50}, {0, 40, 100, 60}},
      {"bottom band", {-10, 70, 200, 50}, {0, 0, 100, 70}},
      {"left band", {-10, -10, 30, 200}, {20, 0, 80, 100}},
      {"right band", {50, -10, 100, 200}, {0, 0, 50, 100}},
      {"hole", {20, 20, 10, 10}, square},
      {"notch", {-10, -10, 50, 50}, square},
      {"middle band", {-10, 40, 200, 10}, square},
      {"band above", {-10, -60, 200, 50}, square},
      {"band touching the top", {-10, -10, 200, 10}, square},
      {"everything", {-10, -10, 200, 200}, {0, 190, 100, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    C2DRectangle a = square;
    SubstractBoundingRectangle(a, c.b);
    EXPECT_EQ(a, c.expected);
  }
}

TEST(Geometry, NormalizeMoveAndCircle) {
  C2DRectangle r(10, 10, -5, 20);
  r.Normalize();
  // The negative width moves x to 10 - 5 = 5 and then turns positive, so the same area stays
  // covered.
  EXPECT_EQ(r, C2DRectangle(5, 10, 5, 20));
  C2DRectangle both(10, 10, -5, -20);
  both.Normalize();
  EXPECT_EQ(both, C2DRectangle(5, -10, 5, 20));
  r.Move(C2DVector(1, -1));
  EXPECT_EQ(r, C2DRectangle(6, 9, 5, 20));

  C2DCircle circle(C2DPoint(5, 5), 3);
  // The box starts at 5 - 3 = 2 and its side is twice the radius, without the extra pixel that the
  // corner constructor adds.
  EXPECT_EQ(circle.GetRectangle(), C2DRectangle(2, 2, 6, 6));
  circle.Move(C2DVector(1, 2));
  EXPECT_EQ(circle.GetCentre(), C2DPoint(6, 7));

  C2DSegment segment(C2DPoint(0, 0), C2DPoint(3, 4));
  segment.Move(C2DVector(1, 1));
  EXPECT_EQ(segment.GetFirst(), C2DPoint(1, 1));
  EXPECT_EQ(segment.GetSecond(), C2DPoint(4, 5));

  C2DVector v(C2DPoint(1, 2), C2DPoint(4, 0));
  EXPECT_EQ(v, C2DVector(3, -2));
  v.Reverse();
  C2DPoint p(10, 10);
  p.Move(v);
  // The vector runs from the first point to the second, (3, -2); reversed it is (-3, 2), which
  // takes (10, 10) to (7, 12).
  EXPECT_EQ(p, C2DPoint(7, 12));
}

TEST(Geometry, FloatPointEqualityTreatsNaNAsEqual) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(C2DFloatPoint(1.5, 2.0), C2DFloatPoint(1.5, 2.0));
  EXPECT_NE(C2DFloatPoint(1.5, 2.0), C2DFloatPoint(1.5, 2.5));
  // Plain == would be false for a NaN; here it matches 7.0, and the equal y values complete the
  // match.
  EXPECT_EQ(C2DFloatPoint(nan, 2.0), C2DFloatPoint(7.0, 2.0));
}

TEST(Geometry, RoundDoubleToIntHalvesAwayFromZeroAndSaturates) {
  const struct {
    double value;
    int expected;
  } cases[] = {{2.5, 3},
               {-2.5, -3},
               {1.4999, 1},
               {-1.4999, -1},
               {0.0, 0},
               {-0.4, 0},
               {2147483646.6, INT_MAX},
               {3e9, INT_MAX},
               {-3e9, INT_MIN},
               {-2147483648.4, INT_MIN},
               {std::numeric_limits<double>::infinity(), INT_MAX},
               {-std::numeric_limits<double>::infinity(), INT_MIN},
               {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // Converting an out-of-range double to int is undefined in C++, so the limits, infinities and
    // NaN need defined results. 2147483646.6 reaches INT_MAX by rounding alone, while 3e9 has to
    // be clamped.
    EXPECT_EQ(RoundDoubleToInt(c.value), c.expected);
  }
}
