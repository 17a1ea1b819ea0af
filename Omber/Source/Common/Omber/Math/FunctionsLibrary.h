#pragma once
// The scalar function library: the framework's fixed set of named functions of doubles. The
// formula language's operators and named functions, the parameter response curves and the value
// mappings of the data model all come from here; FunctionObjectsLibrary and
// BinaryFunctionObjectsLibrary wrap each of them as a storable function object.
//
// Every function follows IEEE double arithmetic and the C library, with no range checks of its
// own: out-of-domain arguments give infinities or NaN, which pass through. Truth values are 1.0 and
// 0.0; an argument read as a truth value is true when it is non-zero and not NaN. The sign s of the
// signed functions is -1 for a negative argument and +1 otherwise (zero included).
//
// Threads: every function is pure, re-entrant and real-time safe (no allocation, no lock).

namespace Omber::Math::FunctionsLibrary {

// Stored factors of the NormExp / NormLog families: ln b and 1 / ln b for b = 2, 11, 101, 1001.
inline constexpr double kL2 = 0.6931471805599453;
inline constexpr double kR2 = 1.4426950408889634;
inline constexpr double kL11 = 2.3978952727983707;
inline constexpr double kR11 = 0.4170323914242463;
inline constexpr double kL101 = 4.61512051684126;
inline constexpr double kR101 = 0.21667906533553166;
inline constexpr double kL1001 = 6.90875477931522;
inline constexpr double kR1001 = 0.1447438839476537;

// One argument.
double Identity(double x);
double Negate(double x);  // the sign bit flipped
double Not(double x);     // 1 when x equals zero (either sign), else 0 (NaN gives 0)
double Square(double x);
double SquareRoot(double x);        // 0 for a negative x
double SignedSquare(double x);      // s * x * x
double SignedSquareRoot(double x);  // s * sqrt(s * x)
// Map [0, 1] onto [0, 1] keeping 0, 0.5 and 1; inverse to each other. NormSymSquare is flat around
// 0.5 and steep at the ends, NormSymSquareRoot the opposite.
double NormSymSquare(double x);
double NormSymSquareRoot(double x);
double Exp(double x);
double Log(double x);  // natural logarithm
// Map [0, 1] onto [0, 1]; NormExpN and NormLogN are inverse to each other. NormExp is 2^x - 1,
// NormLog log2(1 + x); NormExpN is (b^x - 1) / 10^N, NormLogN log_b(10^N x + 1), b = 10^N + 1.
double NormExp(double x);
double NormLog(double x);
double NormExp1(double x);
double NormLog1(double x);
double NormExp2(double x);
double NormLog2(double x);
double NormExp3(double x);
double NormLog3(double x);
double TodB(double x);    // 20 log10(x), no floor: 0 gives minus infinity
double FromdB(double x);  // pow(10, x * 0.05)
double Sin(double x);
double Cos(double x);
double Tan(double x);
double Sinh(double x);
double Cosh(double x);
double Tanh(double x);
double Floor(double x);
double Ceil(double x);
// Halves away from zero through a 32-bit integer: x + 0.5 for a positive x, x - 0.5 otherwise,
// truncated toward zero. Results beyond the 32-bit range saturate at its ends; NaN stays NaN.
double Round(double x);
double Abs(double x);  // the sign bit cleared

// Two arguments.
double Average(double x, double y);  // (x + y) * 0.5
double Max(double x, double y);      // y only when y > x (equal or NaN: x)
double Min(double x, double y);      // y only when y < x (equal or NaN: x)
double Sum(double x, double y);
double Difference(double x, double y);
double Product(double x, double y);
double Power(double x, double y);
double Division(double x, double y);
double Module(double x, double y);    // sqrt(x * x + y * y), the length of (x, y)
double Distance(double x, double y);  // |x - y|
// Exact comparisons: with a NaN operand the ordered ones and Equality give 0, NotEqual 1.
double Equality(double x, double y);
double NotEqual(double x, double y);
double LowerThan(double x, double y);
double GreaterThan(double x, double y);
double LowerThanEqual(double x, double y);
double GreaterThanEqual(double x, double y);
double And(double x, double y);
double Or(double x, double y);
double Modulo(double x, double y);  // fmod: the sign of x; y = 0 gives NaN
double X(double x, double y);
double Y(double x, double y);
// 1 when trunc64(x) and the mask 2 * trunc32(y) (computed in 32 bits, sign-extended) share a set
// bit: the mask is twice y, not 1 shifted by y. The truncations saturate at the ends of their
// ranges; a NaN argument truncates to 0.
double BitValue(double x, double y);

// Three arguments.
// (value - min) / (max - min); when max and min compare equal, or max is NaN, value - min.
double Normalize(double value, double min, double max);
// (max - min) * value + min.
double DeNormalize(double value, double min, double max);

}  // namespace Omber::Math::FunctionsLibrary
