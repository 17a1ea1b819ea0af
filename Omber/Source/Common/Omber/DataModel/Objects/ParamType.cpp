/*
 * Fits a value to its parameter type; the bounds matter only for the two-state types.
 */
#include <Omber/DataModel/Objects/ParamType.h>

#include <Omber/Core/Round.h>

namespace Omber::DataModel::Objects::ParamPositionMappingUtils {

double ConstrainValue(double value, double minimum, double maximum, EParamType type) {
  switch (type) {
    case kParamTypeBoolean:
    case kParamTypeTrigger:
      // A NaN value fails the comparison and gives the minimum.
      return (value - minimum) > (maximum - minimum) * 0.5 ? maximum : minimum;
    case kParamTypeInteger:
      return Core::Round(value, 0);
    default:
      return value;
  }
}

}  // namespace Omber::DataModel::Objects::ParamPositionMappingUtils
