/*
 * Maps values to positions and back with a stored reciprocal of the range, which the constructor
 * and both bound setters refresh through UpdateInverseRange.
 */
#include <Omber/DataModel/Objects/ParamPositionMapper.h>

namespace Omber::DataModel::Objects {

using ParamPositionMappingUtils::ConstrainValue;

CLinearPositionMapper::CLinearPositionMapper(EParamType type, double minimum, double maximum)
    : type_(type), min_(minimum), max_(maximum) {
  UpdateInverseRange();
}

double CLinearPositionMapper::ValueToPosition(double value) const {
  // The value is constrained first: an integer 2.6 between 0 and 8 becomes 3, at position 0.375.
  return (ConstrainValue(value, min_, max_, type_) - min_) * inverseRange_;
}

double CLinearPositionMapper::PositionToValue(double position) const {
  return ConstrainValue(min_ + (max_ - min_) * position, min_, max_, type_);
}

IParamPositionMapper* CLinearPositionMapper::Clone() const {
  return new CLinearPositionMapper(*this);
}

void CLinearPositionMapper::SetMin(double minimum) {
  min_ = minimum;
  UpdateInverseRange();
}

void CLinearPositionMapper::SetMax(double maximum) {
  max_ = maximum;
  UpdateInverseRange();
}

void CLinearPositionMapper::UpdateInverseRange() {
  const double range = max_ - min_;
  // With both bounds at 5, a real value 7 maps to 2 instead of infinity.
  inverseRange_ = (range < 0.0 || range > 0.0) ? 1.0 / range : 1.0;
}

}  // namespace Omber::DataModel::Objects
