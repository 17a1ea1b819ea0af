/*
 * Implements the scalar functions, mostly as single expressions over the C library, with no state
 * kept between calls. Three local helpers hold the rules that several functions share: the signed
 * functions take their sign from Sign, And and Or read their arguments through IsTrue, and Round
 * and BitValue convert to integers only through SaturatingTrunc.
 */
#include <Omber/Math/FunctionsLibrary.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace Omber::Math::FunctionsLibrary {

namespace {

// Zero, negative zero and NaN all give 1. The result is never 0, so Sign(x) * x is the magnitude
// of any number x.
double Sign(double x) {
  return x < 0.0 ? -1.0 : 1.0;
}

bool IsTrue(double x) {
  // NaN compares unequal to zero, so it needs its own test to count as false.
  return x != 0.0 && !std::isnan(x);
}

// Truncation toward zero into a signed integer of type I. The C++ conversion is undefined beyond
// the integer's range, so out-of-range values saturate at its ends and NaN gives 0.
template <class I>
I SaturatingTrunc(double x) {
  // Must come first: NaN fails both range comparisons below and would reach the cast.
  if (std::isnan(x)) return 0;
  // Both limits are powers of two (or one less), so these comparisons are exact.
  constexpr double kUpper = -static_cast<double>(std::numeric_limits<I>::min());
  // kUpper is one past the largest I, 2147483648 for 32 bits, hence >=. A value of 2147483647.5
  // still passes and truncates to 2147483647.
  if (x >= kUpper) return std::numeric_limits<I>::max();
  if (x <= static_cast<double>(std::numeric_limits<I>::min())) return std::numeric_limits<I>::min();
  return static_cast<I>(x);
}

}  // namespace

double Identity(double x) {
  return x;
}
double Negate(double x) {
  return -x;
}
double Not(double x) {
  return x == 0.0 ? 1.0 : 0.0;
}
double Square(double x) {
  return x * x;
}
double SquareRoot(double x) {
  return x >= 0.0 ? std::sqrt(x) : 0.0;
}
double SignedSquare(double x) {
  return Sign(x) * x * x;
}

double SignedSquareRoot(double x) {
  double const s = Sign(x);
  // s * x is never negative, so the root stays real: -9 gives -3.
  return s * std::sqrt(s * x);
}

// Works on the distance from the centre 0.5: for 0.25, u is -0.25 and the result is -2 * 0.0625 +
// 0.5 = 0.375.
double NormSymSquare(double x) {
  double const u = x - 0.5;
  return 2.0 * Sign(u) * u * u + 0.5;
}

double NormSymSquareRoot(double x) {
  // The extra halving undoes the factor 2 of NormSymSquare: 0.375 gives u = -0.0625, whose signed
  // root -0.25 leads back to 0.25.
  double const u = (x - 0.5) * 0.5;
  double const s = Sign(u);
  return s * std::sqrt(s * u) + 0.5;
}

double Exp(double x) {
  return std::exp(x);
}
double Log(double x) {
  return std::log(x);
}
double NormExp(double x) {
  return std::exp(x * kL2) - 1.0;
}
double NormLog(double x) {
  return std::log(x + 1.0) * kR2;
}
double NormExp1(double x) {
  return (std::exp(x * kL11) - 1.0) * 0.1;
}
double NormLog1(double x) {
  return std::log(x * 10.0 + 1.0) * kR11;
}
double NormExp2(double x) {
  return (std::exp(x * kL101) - 1.0) * 0.01;
}
double NormLog2(double x) {
  return std::log(x * 100.0 + 1.0) * kR101;
}
double NormExp3(double x) {
  return (std::exp(x * kL1001) - 1.0) * 0.001;
}
double NormLog3(double x) {
  return std::log(x * 1000.0 + 1.0) * kR1001;
}
double TodB(double x) {
  return std::log10(x) * 20.0;
}
double FromdB(double x) {
  return std::pow(10.0, x * 0.05);
}
double Sin(double x) {
  return std::sin(x);
}
double Cos(double x) {
  return std::cos(x);
}
double Tan(double x) {
  return std::tan(x);
}
double Sinh(double x) {
  return std::sinh(x);
}
double Cosh(double x) {
  return std::cosh(x);
}
double Tanh(double x) {
  return std::tanh(x);
}
double Floor(double x) {
  return std::floor(x);
}
double Ceil(double x) {
  return std::ceil(x);
}

double Round(double x) {
  // Returned early because the truncation would turn NaN into 0.
  if (std::isnan(x)) return x;
  return static_cast<double>(SaturatingTrunc<std::int32_t>(x > 0.0 ? x + 0.5 : x - 0.5));
}

double Abs(double x) {
  return std::fabs(x);
}

double Average(double x, double y) {
  return (x + y) * 0.5;
}
double Max(double x, double y) {
  return y > x ? y : x;
}
double Min(double x, double y) {
  return y < x ? y : x;
}
double Sum(double x, double y) {
  return x + y;
}
double Difference(double x, double y) {
  return x - y;
}
double Product(double x, double y) {
  return x * y;
}
double Power(double x, double y) {
  return std::pow(x, y);
}
double Division(double x, double y) {
  return x / y;
}
double Module(double x, double y) {
  return std::sqrt(x * x + y * y);
}
double Distance(double x, double y) {
  return std::fabs(x - y);
}
double Equality(double x, double y) {
  return x == y ? 1.0 : 0.0;
}
double NotEqual(double x, double y) {
  return x != y ? 1.0 : 0.0;
}
double LowerThan(double x, double y) {
  return x < y ? 1.0 : 0.0;
}
double GreaterThan(double x, double y) {
  return x > y ? 1.0 : 0.0;
}
double LowerThanEqual(double x, double y) {
  return x <= y ? 1.0 : 0.0;
}
double GreaterThanEqual(double x, double y) {
  return x >= y ? 1.0 : 0.0;
}
double And(double x, double y) {
  return IsTrue(x) && IsTrue(y) ? 1.0 : 0.0;
}
double Or(double x, double y) {
  return IsTrue(x) || IsTrue(y) ? 1.0 : 0.0;
}
double Modulo(double x, double y) {
  return std::fmod(x, y);
}
double X(double x, double) {
  return x;
}
double Y(double, double y) {
  return y;
}

double BitValue(double x, double y) {
  std::int64_t const value = SaturatingTrunc<std::int64_t>(x);
  // Twice k in 32 bits: doubling wraps around like the stored format's original arithmetic, and is
  // computed unsigned so that the wrap is defined.
  std::uint32_t const doubled = static_cast<std::uint32_t>(SaturatingTrunc<std::int32_t>(y)) * 2u;
  // Widening keeps the sign: y = 3 gives mask 6, so x = 4 matches and x = 1 does not; y = -1 gives
  // -2, every bit but the lowest.
  std::int64_t const mask = static_cast<std::int32_t>(doubled);
  return (value & mask) != 0 ? 1.0 : 0.0;
}

double Normalize(double value, double min, double max) {
  // Equal limits would divide by zero, so the plain offset is returned: 5 with both limits 3 gives
  // 2.
  if (max == min || std::isnan(max)) return value - min;
  return (value - min) / (max - min);
}

// Undoes Normalize when the limits differ: 0.25 between 2 and 6 gives 3.
double DeNormalize(double value, double min, double max) {
  return (max - min) * value + min;
}

}  // namespace Omber::Math::FunctionsLibrary
