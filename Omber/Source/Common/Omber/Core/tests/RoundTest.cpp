/*
 * Checks rounding to a number of significant digits, or to a whole number when the digit count is
 * zero or negative.
 */
#include <Omber/Core/Round.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Omber::Core::Round;

TEST(Round, SignificantDigitsAndWholeNumbers) {
  struct Case {
    double value;
    int digits;
    double expected;
  };
  // 1234.5678 with 3 digits gives 1230, but 0.0123 with 2 gives 0.01 and not 0.012. Halves go away
  // from zero: -2.5 becomes -3. The tiny 1e-310 comes back unchanged.
  const Case cases[] = {
      {1234.5678, 3, 1230.0}, {1234.5678, 1, 1000.0},   {0.0123, 2, 0.01},
      {0.123, 2, 0.12},       {-1234.5678, 2, -1200.0}, {2.5, 0, 3.0},
      {-2.5, 0, -3.0},        {2.4999, -1, 2.0},        {0.5, 1, 0.5},
      {15.0, 1, 20.0},        {-15.0, 1, -20.0},        {999.96, 4, 1000.0},
      {12500.0, 3, 12500.0},  {1e-310, 2, 1e-310},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(Round(c.value, c.digits), c.expected) << c.value << " digits " << c.digits;
}

TEST(Round, ZeroNanAndInfinitiesAreUnchanged) {
  EXPECT_EQ(Round(0.0, 3), 0.0);
  EXPECT_TRUE(std::isnan(Round(std::nan(""), 3)));
  EXPECT_TRUE(std::isnan(Round(std::nan(""), 0)));
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(Round(inf, 2), inf);
  EXPECT_EQ(Round(-inf, 0), -inf);
}
