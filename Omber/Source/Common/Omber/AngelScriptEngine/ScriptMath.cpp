/*
 * Gives scripts floating-point functions: thin wrappers over the C math library, bit-level
 * conversions between numbers and their IEEE 754 encodings, and a tolerant equality test. The
 * functions at the top keep no state, and RegisterScriptMath binds them to an engine by a script
 * declaration paired with a C++ function. It picks between native and generic calling conventions
 * from the options the script library was built with. Scripts that use these names can compile
 * only after registration on their engine.
 */
#include <Omber/AngelScriptEngine/ScriptMath.h>

#include <angelscript.h>
#include <angelscript/aswrappedcall.h>

#include <cmath>
#include <cstring>

using namespace AngelScript;

namespace Omber::AngelScriptEngine {
namespace {

// The result keeps the sign of the input, because modf truncates toward zero: 2.75 gives 0.75 and
// -2.75 gives -0.75, whereas v - floor(v) would give 0.25 for the latter.
double Fraction(double v) {
  double intPart;
  return std::modf(v, &intPart);
}

// Reinterprets the bits rather than converting the value: 0x3F800000 gives 1.0f, not
// 1065353216.0f. Copying with memcpy avoids the undefined behaviour of reading an integer through
// a float pointer, and relies on both types being 32 bits wide.
float FpFromIEEE(asUINT raw) {
  float f;
  std::memcpy(&f, &raw, sizeof(f));
  return f;
}
asUINT FpToIEEE(float f) {
  asUINT raw;
  std::memcpy(&raw, &f, sizeof(raw));
  return raw;
}
double FpFromIEEE64(asQWORD raw) {
  double d;
  std::memcpy(&d, &raw, sizeof(d));
  return d;
}
asQWORD FpToIEEE64(double d) {
  asQWORD raw;
  std::memcpy(&raw, &d, sizeof(raw));
  return raw;
}

// Relative comparison with an absolute fallback near zero, as the add-on does.
template <typename T>
bool CloseTo(T a, T b, T epsilon) {
  // Also settles two cases the division below cannot: two zeros would give 0/0, and two equal
  // infinities would give NaN, which compares false.
  if (a == b) return true;
  T diff = std::abs(a - b);
  // With one side exactly zero the ratio below is always 1, so the plain difference is tested
  // instead: 0 and 0.000001 are close under an epsilon of 0.00001.
  if ((a == 0 || b == 0) && diff < epsilon) return true;
  // The difference is scaled by the sum of the magnitudes: 100 and 100.001 give about 0.001 / 200
  // = 0.000005, which passes 0.00001. Values of opposite sign give about 1, and a NaN argument
  // makes every test here false.
  return diff / (std::abs(a) + std::abs(b)) < epsilon;
}

// The standard functions are overloaded, so their bare names would be ambiguous to asFUNCTION and
// WRAP_FN; each wrapper here has a single double signature. Angles are in radians.
double Cos(double v) {
  return std::cos(v);
}
double Sin(double v) {
  return std::sin(v);
}
double Tan(double v) {
  return std::tan(v);
}
double Acos(double v) {
  return std::acos(v);
}
double Asin(double v) {
  return std::asin(v);
}
double Atan(double v) {
  return std::atan(v);
}
// Takes y first and uses both signs to find the quadrant: (1, -1) gives about 2.356, while atan(1
// / -1) gives about -0.785.
double Atan2(double y, double x) {
  return std::atan2(y, x);
}
double Cosh(double v) {
  return std::cosh(v);
}
double Sinh(double v) {
  return std::sinh(v);
}
double Tanh(double v) {
  return std::tanh(v);
}
// Arguments outside the domain raise no script exception: zero gives negative infinity and a
// negative number gives NaN.
double Log(double v) {
  return std::log(v);
}
double Log10(double v) {
  return std::log10(v);
}
double Pow(double x, double y) {
  return std::pow(x, y);
}
double Exp(double v) {
  return std::exp(v);
}
double Sqrt(double v) {
  return std::sqrt(v);
}
double Ceil(double v) {
  return std::ceil(v);
}
double Abs(double v) {
  return std::fabs(v);
}
double Floor(double v) {
  return std::floor(v);
}

}  // namespace

void RegisterScriptMath_Native(asIScriptEngine* engine) {
  engine->RegisterGlobalFunction("float fpFromIEEE(uint)", asFUNCTION(FpFromIEEE), asCALL_CDECL);
  engine->RegisterGlobalFunction("uint fpToIEEE(float)", asFUNCTION(FpToIEEE), asCALL_CDECL);
  // Scripts see one name for both widths, and the argument type selects the 32-bit or 64-bit
  // function.
  engine->RegisterGlobalFunction("double fpFromIEEE(uint64)", asFUNCTION(FpFromIEEE64), asCALL_CDECL);
  engine->RegisterGlobalFunction("uint64 fpToIEEE(double)", asFUNCTION(FpToIEEE64), asCALL_CDECL);
  // The explicit parameter list and return type select the template instance. The default epsilon
  // exists only in the script declaration; the C++ function always receives three arguments.
  engine->RegisterGlobalFunction("bool closeTo(float, float, float = 0.00001f)",
                                 asFUNCTIONPR(CloseTo<float>, (float, float, float), bool), asCALL_CDECL);
  engine->RegisterGlobalFunction("bool closeTo(double, double, double = 0.0000000001)",
                                 asFUNCTIONPR(CloseTo<double>, (double, double, double), bool), asCALL_CDECL);

  engine->RegisterGlobalFunction("double cos(double)", asFUNCTION(Cos), asCALL_CDECL);
  engine->RegisterGlobalFunction("double sin(double)", asFUNCTION(Sin), asCALL_CDECL);
  engine->RegisterGlobalFunction("double tan(double)", asFUNCTION(Tan), asCALL_CDECL);
  engine->RegisterGlobalFunction("double acos(double)", asFUNCTION(Acos), asCALL_CDECL);
  engine->RegisterGlobalFunction("double asin(double)", asFUNCTION(Asin), asCALL_CDECL);
  engine->RegisterGlobalFunction("double atan(double)", asFUNCTION(Atan), asCALL_CDECL);
  engine->RegisterGlobalFunction("double atan2(double,double)", asFUNCTION(Atan2), asCALL_CDECL);
  engine->RegisterGlobalFunction("double cosh(double)", asFUNCTION(Cosh), asCALL_CDECL);
  engine->RegisterGlobalFunction("double sinh(double)", asFUNCTION(Sinh), asCALL_CDECL);
  engine->RegisterGlobalFunction("double tanh(double)", asFUNCTION(Tanh), asCALL_CDECL);
  engine->RegisterGlobalFunction("double log(double)", asFUNCTION(Log), asCALL_CDECL);
  engine->RegisterGlobalFunction("double log10(double)", asFUNCTION(Log10), asCALL_CDECL);
  engine->RegisterGlobalFunction("double pow(double, double)", asFUNCTION(Pow), asCALL_CDECL);
  engine->RegisterGlobalFunction("double exp(double)", asFUNCTION(Exp), asCALL_CDECL);
  engine->RegisterGlobalFunction("double sqrt(double)", asFUNCTION(Sqrt), asCALL_CDECL);
  engine->RegisterGlobalFunction("double ceil(double)", asFUNCTION(Ceil), asCALL_CDECL);
  engine->RegisterGlobalFunction("double abs(double)", asFUNCTION(Abs), asCALL_CDECL);
  engine->RegisterGlobalFunction("double floor(double)", asFUNCTION(Floor), asCALL_CDECL);
  engine->RegisterGlobalFunction("double fraction(double)", asFUNCTION(Fraction), asCALL_CDECL);
}

// WRAP_FN generates an adapter that reads the arguments from the engine's generic call object and
// stores the result there, so no platform-specific native call is needed.
void RegisterScriptMath_Generic(asIScriptEngine* engine) {
  engine->RegisterGlobalFunction("float fpFromIEEE(uint)", WRAP_FN(FpFromIEEE), asCALL_GENERIC);
  engine->RegisterGlobalFunction("uint fpToIEEE(float)", WRAP_FN(FpToIEEE), asCALL_GENERIC);
  engine->RegisterGlobalFunction("double fpFromIEEE(uint64)", WRAP_FN(FpFromIEEE64), asCALL_GENERIC);
  engine->RegisterGlobalFunction("uint64 fpToIEEE(double)", WRAP_FN(FpToIEEE64), asCALL_GENERIC);
  engine->RegisterGlobalFunction("bool closeTo(float, float, float = 0.00001f)",
                                 WRAP_FN_PR(CloseTo<float>, (float, float, float), bool), asCALL_GENERIC);
  engine->RegisterGlobalFunction("bool closeTo(double, double, double = 0.0000000001)",
                                 WRAP_FN_PR(CloseTo<double>, (double, double, double), bool), asCALL_GENERIC);

  engine->RegisterGlobalFunction("double cos(double)", WRAP_FN(Cos), asCALL_GENERIC);
  engine->RegisterGlobalFunction("double sin(double)", WRAP_FN(Sin), asCALL_GENERIC);
  engine->RegisterGlobalFunction("double tan(double)", WRAP_FN(Tan), asCALL_GENERIC);
  engine->RegisterGlobalFunction("double acos(double)", WRAP_FN(Acos), asCALL_GENERIC);
  engine->RegisterGlobalFunction("double asin(double)", WRAP_FN(Asin), asCALL_GENERIC);
  engine->RegisterGlobalFunction("double atan(double)", WRAP_FN(Atan), asCALL_GENERIC);
  engine->RegisterGlobalFunction("double atan2(double,double)", WRAP_FN(Atan2), asCALL_GENERIC);
  engine->RegisterGlobalFunction("double cosh(double)", WRAP_FN(Cosh), asCALL_GENERIC);
  engine->RegisterGlobalFunction("double sinh(double)", WRAP_FN(Sinh), asCALL_GENERIC);
  engine->RegisterGlobalFunction("double tanh(double)", WRAP_FN(Tanh), asCALL_GENERIC);
  engine->RegisterGlobalFunction("double log(double)", WRAP_FN(Log), asCALL_GENERIC);
  engine->RegisterGlobalFunction("double log10(double)", WRAP_FN(Log10), asCALL_GENERIC);
  engine->RegisterGlobalFunction("double pow(double, double)", WRAP_FN(Pow), asCALL_GENERIC);
  engine->RegisterGlobalFunction("double sqrt(double)", WRAP_FN(Sqrt), asCALL_GENERIC);
  engine->RegisterGlobalFunction("double ceil(double)", WRAP_FN(Ceil), asCALL_GENERIC);
  engine->RegisterGlobalFunction("double abs(double)", WRAP_FN(Abs), asCALL_GENERIC);
  engine->RegisterGlobalFunction("double floor(double)", WRAP_FN(Floor), asCALL_GENERIC);
  engine->RegisterGlobalFunction("double fraction(double)", WRAP_FN(Fraction), asCALL_GENERIC);
}

void RegisterScriptMath(asIScriptEngine* engine) {
  // A script library built with AS_MAX_PORTABILITY has no native calling conventions and rejects
  // asCALL_CDECL, so the choice follows the linked library's own options string at run time.
  if (std::strstr(asGetLibraryOptions(), "AS_MAX_PORTABILITY"))
    RegisterScriptMath_Generic(engine);
  else
    RegisterScriptMath_Native(engine);
}

}  // namespace Omber::AngelScriptEngine
