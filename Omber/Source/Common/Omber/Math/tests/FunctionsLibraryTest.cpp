/*
 * Calls the free functions of FunctionsLibrary with fixed arguments and checks the results, with
 * much of the weight on NaN, infinities, signed zeros and values beyond the integer ranges. Tables
 * pair a function pointer with its arguments and expected value, and a loop sends each row through
 * ExpectValue, which prints the row's text on failure. Further tests cover what a table of single
 * values shows poorly: inverse pairs, saturation and mapping to and from a range. The tests share
 * constants but no changing state, so their order does not matter.
 */
#include <Omber/Math/FunctionsLibrary.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Omber::Math {
namespace {

namespace FL = FunctionsLibrary;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Compares exactly; NaN matches NaN. A positive tolerance allows that much absolute error.
void ExpectValue(double actual, double expected, double tolerance, char const* what) {
  // NaN compares unequal to itself, so a plain equality check would fail even when both values are
  // NaN.
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(actual)) << what << " gave " << actual;
  } else if (tolerance > 0.0) {
    EXPECT_NEAR(actual, expected, tolerance) << what;
  } else {
    // Equality treats -0.0 and 0.0 as the same value. A case that depends on the sign of zero
    // needs a separate signbit check.
    EXPECT_EQ(actual, expected) << what;
  }
}

struct UnaryCase {
  char const* what;
  double (*function)(double);
  double x;
  double expected;
  // A row that leaves this out is compared exactly. The tolerance is absolute, so it has to suit
  // the size of the expected value.
  double tolerance = 0.0;
};

TEST(FunctionsLibrary, OneArgumentFunctionsGiveTheirValues) {
  // Some results are easy to get wrong. SquareRoot(-4) is 0 and not NaN, while the signed version
  // gives -2. Round moves halves away from zero, so 2.5 gives 3 and -2.5 gives -3. Not(NaN) is 0,
  // so NaN counts as non-zero there. FromdB(-6) is 10^(-6/20), about 0.501187.
  UnaryCase const cases[] = {
      {"SquareRoot(-4)", FL::SquareRoot, -4.0, 0.0},
      {"SquareRoot(9)", FL::SquareRoot, 9.0, 3.0},
      {"SignedSquareRoot(-4)", FL::SignedSquareRoot, -4.0, -2.0},
      {"SignedSquare(-3)", FL::SignedSquare, -3.0, -9.0},
      {"Square(-3)", FL::Square, -3.0, 9.0},
      {"NormSymSquare(0.25)", FL::NormSymSquare, 0.25, 0.375},
      {"NormSymSquare(0)", FL::NormSymSquare, 0.0, 0.0},
      {"NormSymSquare(0.5)", FL::NormSymSquare, 0.5, 0.5},
      {"NormSymSquare(1)", FL::NormSymSquare, 1.0, 1.0},
      {"NormSymSquareRoot(0.375)", FL::NormSymSquareRoot, 0.375, 0.25},
      {"NormSymSquareRoot(0)", FL::NormSymSquareRoot, 0.0, 0.0},
      {"NormSymSquareRoot(0.5)", FL::NormSymSquareRoot, 0.5, 0.5},
      {"NormSymSquareRoot(1)", FL::NormSymSquareRoot, 1.0, 1.0},
      {"NormExp(1)", FL::NormExp, 1.0, 1.0, 1e-15},
      {"NormLog(1)", FL::NormLog, 1.0, 1.0, 1e-15},
      {"NormExp1(1)", FL::NormExp1, 1.0, 1.0, 1e-14},
      {"NormLog1(1)", FL::NormLog1, 1.0, 1.0, 1e-14},
      {"NormExp3(1)", FL::NormExp3, 1.0, 1.0, 1e-13},
      {"NormLog3(1)", FL::NormLog3, 1.0, 1.0, 1e-13},
      {"NormExp2(0)", FL::NormExp2, 0.0, 0.0},
      {"TodB(1)", FL::TodB, 1.0, 0.0},
      {"TodB(0)", FL::TodB, 0.0, -kInf},
      {"TodB(-1)", FL::TodB, -1.0, kNaN},
      {"FromdB(-6)", FL::FromdB, -6.0, 0.501187, 1e-6},
      {"FromdB(20)", FL::FromdB, 20.0, 10.0, 1e-14},
      {"Round(2.5)", FL::Round, 2.5, 3.0},
      {"Round(-2.5)", FL::Round, -2.5, -3.0},
      {"Round(0)", FL::Round, 0.0, 0.0},
      {"Round(-0.3)", FL::Round, -0.3, 0.0},
      {"Round(0.4999)", FL::Round, 0.4999, 0.0},
      {"Not(0)", FL::Not, 0.0, 1.0},
      {"Not(-0)", FL::Not, -0.0, 1.0},
      {"Not(NaN)", FL::Not, kNaN, 0.0},
      {"Not(2)", FL::Not, 2.0, 0.0},
      {"Negate(0)", FL::Negate, 0.0, -0.0},
      {"Abs(-2)", FL::Abs, -2.0, 2.0},
      {"Log(0)", FL::Log, 0.0, -kInf},
      {"Floor(-1.5)", FL::Floor, -1.5, -2.0},
      {"Ceil(-1.5)", FL::Ceil, -1.5, -1.0},
      {"Identity(NaN)", FL::Identity, kNaN, kNaN},
      {"Exp(inf)", FL::Exp, kInf, kInf},
  };
  for (UnaryCase const& c : cases) ExpectValue(c.function(c.x), c.expected, c.tolerance, c.what);
  // The table accepts either zero for Negate(0) and does not cover Abs(-0.0), so the sign bits are
  // checked here.
  EXPECT_TRUE(std::signbit(FL::Negate(0.0)));
  EXPECT_FALSE(std::signbit(FL::Abs(-0.0)));
}

TEST(FunctionsLibrary, NormalizedPairsAreInverse) {
  struct Pair {
    double (*forward)(double);
    double (*inverse)(double);
  };
  Pair const pairs[] = {{FL::NormExp, FL::NormLog},
                        {FL::NormExp1, FL::NormLog1},
                        {FL::NormExp2, FL::NormLog2},
                        {FL::NormExp3, FL::NormLog3},
                        {FL::NormSymSquare, FL::NormSymSquareRoot},
                        {FL::SignedSquare, FL::SignedSquareRoot}};
  // Each x goes through forward and then inverse. The points cover 0 to 1, including both ends, so
  // the signed pair is not tried with negative input here. For NormExp2 the value table has just
  // the zero, so the rest of its curve is covered by this loop.
  for (Pair const& pair : pairs)
    for (double x : {0.0, 0.1, 0.3, 0.5, 0.77, 1.0})
      EXPECT_NEAR(pair.inverse(pair.forward(x)), x, 1e-12) << x;
}

// Has no tolerance field: the loop passes 0.0, so every row must match exactly.
struct BinaryCase {
  char const* what;
  double (*function)(double, double);
  double x;
  double y;
  double expected;
};

TEST(FunctionsLibrary, TwoArgumentFunctionsGiveTheirValues) {
  // Argument order matters for NaN: Max(1, NaN) is 1 but Max(NaN, 1) is NaN, so the first argument
  // is kept when the comparison fails. Modulo takes the sign of the dividend, hence -1 for (-7,
  // 3). And and Or count NaN as false but a negative number as true. BitValue(5, 2) tests 5 & 4,
  // which is non-zero and gives 1; BitValue(8, 3) tests 8 & 6, which is 0.
  BinaryCase const cases[] = {
      {"Max(1, NaN)", FL::Max, 1.0, kNaN, 1.0},
      {"Max(NaN, 1)", FL::Max, kNaN, 1.0, kNaN},
      {"Max(1, 2)", FL::Max, 1.0, 2.0, 2.0},
      {"Min(2, 2)", FL::Min, 2.0, 2.0, 2.0},
      {"Min(2, 1)", FL::Min, 2.0, 1.0, 1.0},
      {"Modulo(-7, 3)", FL::Modulo, -7.0, 3.0, -1.0},
      {"Modulo(1, 0)", FL::Modulo, 1.0, 0.0, kNaN},
      {"Module(3, 4)", FL::Module, 3.0, 4.0, 5.0},
      {"Distance(3, -1)", FL::Distance, 3.0, -1.0, 4.0},
      {"Division(1, 0)", FL::Division, 1.0, 0.0, kInf},
      {"Average(1, 2)", FL::Average, 1.0, 2.0, 1.5},
      {"Difference(1, 3)", FL::Difference, 1.0, 3.0, -2.0},
      {"Power(2, 10)", FL::Power, 2.0, 10.0, 1024.0},
      {"And(NaN, 1)", FL::And, kNaN, 1.0, 0.0},
      {"And(2, -1)", FL::And, 2.0, -1.0, 1.0},
      {"Or(NaN, 0)", FL::Or, kNaN, 0.0, 0.0},
      {"Or(0, 3)", FL::Or, 0.0, 3.0, 1.0},
      {"NotEqual(NaN, NaN)", FL::NotEqual, kNaN, kNaN, 1.0},
      {"Equality(NaN, NaN)", FL::Equality, kNaN, kNaN, 0.0},
      {"Equality(-0, 0)", FL::Equality, -0.0, 0.0, 1.0},
      {"LowerThan(NaN, 1)", FL::LowerThan, kNaN, 1.0, 0.0},
      {"LowerThanEqual(1, 1)", FL::LowerThanEqual, 1.0, 1.0, 1.0},
      {"GreaterThan(2, 1)", FL::GreaterThan, 2.0, 1.0, 1.0},
      {"GreaterThanEqual(1, NaN)", FL::GreaterThanEqual, 1.0, kNaN, 0.0},
      {"X(4, 5)", FL::X, 4.0, 5.0, 4.0},
      {"Y(4, 5)", FL::Y, 4.0, 5.0, 5.0},
      // The mask is twice the second argument.
      {"BitValue(5, 0)", FL::BitValue, 5.0, 0.0, 0.0},
      {"BitValue(5, 2)", FL::BitValue, 5.0, 2.0, 1.0},
      {"BitValue(8, 3)", FL::BitValue, 8.0, 3.0, 0.0},
      {"BitValue(6, 1)", FL::BitValue, 6.0, 1.0, 1.0},
      {"BitValue(6, 2)", FL::BitValue, 6.0, 2.0, 1.0},
      {"BitValue(6, 3)", FL::BitValue, 6.0, 3.0, 1.0},
      {"BitValue(6.9, 1.9)", FL::BitValue, 6.9, 1.9, 1.0},
  };
  for (BinaryCase const& c : cases) ExpectValue(c.function(c.x, c.y), c.expected, 0.0, c.what);
}

TEST(FunctionsLibrary, IntegerConversionsSaturateInsteadOfOverflowing) {
  // Round limits its result to the range of a 32-bit integer although it returns a double;
  // infinities end at the same limits.
  EXPECT_EQ(FL::Round(3e9), 2147483647.0);
  EXPECT_EQ(FL::Round(-3e9), -2147483648.0);
  EXPECT_EQ(FL::Round(kInf), 2147483647.0);
  EXPECT_EQ(FL::Round(-kInf), -2147483648.0);
  // This value reaches the upper limit by ordinary rounding and not by saturation.
  EXPECT_EQ(FL::Round(2147483646.6), 2147483647.0);
  // NaN has no integer counterpart and is passed through, unlike in BitValue, where NaN in either
  // argument gives 0.
  EXPECT_TRUE(std::isnan(FL::Round(kNaN)));
  // x saturates at the largest 64-bit value, whose low bits are all set.
  EXPECT_EQ(FL::BitValue(1e300, 1.0), 1.0);
  EXPECT_EQ(FL::BitValue(-1e300, 1.0), 0.0);  // the smallest value has only the sign bit
  EXPECT_EQ(FL::BitValue(kNaN, 1.0), 0.0);
  EXPECT_EQ(FL::BitValue(5.0, kNaN), 0.0);
  // y = 2^30 doubles to 2^31, which wraps to the sign bit in 32 bits and sign-extends.
  EXPECT_EQ(FL::BitValue(-1.0, 1073741824.0), 1.0);
  // The sign-extended mask has bit 31 and everything above it set, while 2147483647 has just bits
  // 0 to 30, so nothing overlaps. The -1 before it has every bit set and gives 1.
  EXPECT_EQ(FL::BitValue(2147483647.0, 1073741824.0), 0.0);
  // Just one of the mask's bits is set in 4, and that is enough for a result of 1.
  EXPECT_EQ(FL::BitValue(4.0, 1e20), 1.0);  // y saturates at 2^31 - 1: mask ...11111110
}

TEST(FunctionsLibrary, RangeFunctionsMapIntoAndOutOfTheRange) {
  // With an empty range there is nothing to divide by, so the plain offset 5 - 2 = 3 comes back.
  EXPECT_EQ(FL::Normalize(5.0, 2.0, 2.0), 3.0);
  EXPECT_EQ(FL::Normalize(3.0, 2.0, 4.0), 0.5);
  // A NaN bound takes the same route as an empty range: 3 - 2 = 1, not NaN.
  EXPECT_EQ(FL::Normalize(3.0, 2.0, kNaN), 1.0);
  EXPECT_EQ(FL::DeNormalize(0.5, 2.0, 4.0), 3.0);
  // (7 + 1) / 10 = 0.8 and 0.8 * 10 - 1 = 7, so DeNormalize undoes Normalize when both get the
  // same bounds.
  EXPECT_EQ(FL::DeNormalize(FL::Normalize(7.0, -1.0, 9.0), -1.0, 9.0), 7.0);
}

}  // namespace
}  // namespace Omber::Math
