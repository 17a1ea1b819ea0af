#pragma once
// Position mappers turn parameter values into normalized positions (0 at the
// minimum, 1 at the maximum) for controls, and positions back into values.
//
// CLinearPositionMapper is the standard one, built into every parameter info:
// linear between the bounds, with the type's constraint applied to values.
// Positions are not clamped: a value outside the range maps outside 0 to 1.
//
// Thread safety: no lock; the mapping operations are const and keep no
// state, so several threads may map through a mapper that nobody changes.
// Real-time safety: mapping is; Clone allocates.

#include <Omber/DataModel/Objects/ParamType.h>

namespace Omber::DataModel::Objects {

class IParamPositionMapper {
 public:
  virtual double ValueToPosition(double value) const = 0;
  virtual double PositionToValue(double position) const = 0;
  // A new mapper with the same settings, owned by the caller.
  virtual IParamPositionMapper* Clone() const = 0;
  virtual ~IParamPositionMapper() = default;
};

class CLinearPositionMapper : public virtual IParamPositionMapper {
 public:
  CLinearPositionMapper(EParamType type, double minimum, double maximum);
  CLinearPositionMapper(const CLinearPositionMapper& other) = default;
  CLinearPositionMapper& operator=(const CLinearPositionMapper& other) = default;

  // (constrained value - minimum) / (maximum - minimum).
  double ValueToPosition(double value) const override;
  // minimum + (maximum - minimum) x position, then constrained.
  double PositionToValue(double position) const override;
  IParamPositionMapper* Clone() const override;

  void SetParamType(EParamType type) { type_ = type; }
  EParamType GetParamType() const { return type_; }
  void SetMin(double minimum);
  void SetMax(double maximum);
  double GetMin() const { return min_; }
  double GetMax() const { return max_; }
  // 1 / (maximum - minimum); 1 when the range is neither below nor above 0
  // (equal bounds or a NaN bound).
  double GetInverseRange() const { return inverseRange_; }

 private:
  void UpdateInverseRange();

  EParamType type_;
  double min_;
  double max_;
  double inverseRange_ = 1.0;
};

}  // namespace Omber::DataModel::Objects
