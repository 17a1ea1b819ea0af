#pragma once
// Response curves bend a normalized position before it is mapped to a value:
// a control or link with a curve turns a position p into the normalized
// value first(p) and a normalized value n into the position second(n), where
// first and second are the pair that EParamValueCurveUtils::GetFunctions
// gives. Every pair maps 0 to 0 and 1 to 1, and its two functions are
// inverse to each other. Skins name the curves "log3", "log2", "log1",
// "square_root", "log", "exp", "square", "exp1", "exp2" and "exp3".
//
// Thread safety: the function objects are shared process-wide instances,
// built once on first use (thread-safe) and only read afterwards; `f` may be
// called on any thread and is real-time safe.

#include <Omber/Math/Function.h>

namespace Omber::DataModel::Objects {

enum EParamValueCurve : int {
  kParamValueCurveLog3 = 0,
  kParamValueCurveLog2 = 1,
  kParamValueCurveLog1 = 2,
  kParamValueCurveLog0 = 3,  // the identity
  kParamValueCurveSquareRoot = 4,
  kParamValueCurveLog = 5,
  kParamValueCurveLinear = 6,  // the identity, the default
  kParamValueCurveExp = 7,
  kParamValueCurveSquare = 8,
  kParamValueCurveExp0 = 9,  // the identity
  kParamValueCurveExp1 = 10,
  kParamValueCurveExp2 = 11,
  kParamValueCurveExp3 = 12,
};

class EParamValueCurveUtils {
 public:
  static constexpr int kCurvesCount = 13;
  // The display names of the curves, by value: "Log3", "Log2", "Log1",
  // "Log0", "Square Root", "Log", "Linear", "Exp", "Square", "Exp0", "Exp1",
  // "Exp2", "Exp3".
  static const char* const EParamValueCurveStrings[kCurvesCount];

  // Stores the curve's position-to-normalized-value function in
  // `positionToValue` and its inverse in `valueToPosition`. Values outside
  // 0 to 12 give the identity twice. The caller neither owns nor deletes them.
  static void GetFunctions(EParamValueCurve curve, const Math::IFunction*& positionToValue,
                           const Math::IFunction*& valueToPosition);
};

}  // namespace Omber::DataModel::Objects
