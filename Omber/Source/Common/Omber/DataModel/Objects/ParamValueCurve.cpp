/*
 * Supplies the display names of the response curves and selects a pair of shared functions for a
 * curve; mirrored curves use the same two functions in swapped roles, so Log1 undoes Exp1.
 */
#include <Omber/DataModel/Objects/ParamValueCurve.h>

#include <Omber/Math/FunctionObjectsLibrary.h>

namespace Omber::DataModel::Objects {

namespace Library = Math::FunctionObjectsLibrary;

// The entries follow the enumerator values, so the curve itself is the index: 4 is
// kParamValueCurveSquareRoot, "Square Root". Reordering the enumeration means reordering these
// too.
const char* const EParamValueCurveUtils::EParamValueCurveStrings[kCurvesCount] = {
    "Log3", "Log2",   "Log1", "Log0", "Square Root", "Log", "Linear",
    "Exp",  "Square", "Exp0", "Exp1", "Exp2",        "Exp3"};

void EParamValueCurveUtils::GetFunctions(EParamValueCurve curve, const Math::IFunction*& positionToValue,
                                         const Math::IFunction*& valueToPosition) {
  switch (curve) {
    case kParamValueCurveLog3:
      positionToValue = &Library::NormLog3();
      valueToPosition = &Library::NormExp3();
      break;
    case kParamValueCurveLog2:
      positionToValue = &Library::NormLog2();
      valueToPosition = &Library::NormExp2();
      break;
    case kParamValueCurveLog1:
      positionToValue = &Library::NormLog1();
      valueToPosition = &Library::NormExp1();
      break;
    case kParamValueCurveSquareRoot:
      positionToValue = &Library::SquareRoot();
      valueToPosition = &Library::Square();
      break;
    case kParamValueCurveLog:
      positionToValue = &Library::NormLog();
      valueToPosition = &Library::NormExp();
      break;
    case kParamValueCurveExp:
      positionToValue = &Library::NormExp();
      valueToPosition = &Library::NormLog();
      break;
    // Position 0.5 gives the normalized value 0.25, and the square root leads 0.25 back to 0.5.
    case kParamValueCurveSquare:
      positionToValue = &Library::Square();
      valueToPosition = &Library::SquareRoot();
      break;
    case kParamValueCurveExp1:
      positionToValue = &Library::NormExp1();
      valueToPosition = &Library::NormLog1();
      break;
    case kParamValueCurveExp2:
      positionToValue = &Library::NormExp2();
      valueToPosition = &Library::NormLog2();
      break;
    case kParamValueCurveExp3:
      positionToValue = &Library::NormExp3();
      valueToPosition = &Library::NormLog3();
      break;
    // Log0, Linear and Exp0 have no case of their own and end here with out-of-range values, so
    // both pointers are set for any input; a new curve without a case would silently act as
    // linear.
    default:
      positionToValue = &Library::Identity();
      valueToPosition = &Library::Identity();
      break;
  }
}

}  // namespace Omber::DataModel::Objects
