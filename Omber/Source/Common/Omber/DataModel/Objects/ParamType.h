#pragma once
// The type of a parameter, which decides how its values are constrained,
// printed and read, and the constraint rule itself.
//
// Thread safety: no state; real-time safe.

namespace Omber::DataModel::Objects {

// A plain integer enumeration: any other value is handled as real.
enum EParamType : int {
  kParamTypeBoolean = 0,  // snapped to the minimum or the maximum; printed "%.0f"
  kParamTypeInteger = 1,  // rounded to a whole number (also enumerations); printed "%.0f"
  kParamTypeReal = 2,     // unchanged; printed "%.2f"
  kParamTypeTrigger = 3,  // two states whose changes start an action; snapped and printed as boolean
};

namespace ParamPositionMappingUtils {

// The value that a parameter of the type can hold:
// - boolean and trigger: the maximum when (value - minimum) exceeds half the
//   range, else the minimum (the midpoint gives the minimum);
// - integer: rounded half away from zero, not clamped;
// - real and any other type: unchanged.
// Never clamps into [minimum, maximum].
double ConstrainValue(double value, double minimum, double maximum, EParamType type);

}  // namespace ParamPositionMappingUtils

}  // namespace Omber::DataModel::Objects
