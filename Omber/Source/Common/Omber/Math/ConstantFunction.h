#pragma once
// CConstantFunction: a curve whose f(x) is one stored double for every x (flat default curves,
// the parameters of parametrised curve formulas).
//
// Stored form: "value" (double). Default: 0.0; a full stream without "value" resets it to 0.0.
// Threads: f is real-time safe; no locking.

#include <Omber/Math/Function.h>

namespace Omber::Math {

class CConstantFunction : public virtual IFunction {
 public:
  explicit CConstantFunction(double value = 0.0) : value_(value) {}
  CConstantFunction(CConstantFunction const&) = default;
  CConstantFunction& operator=(CConstantFunction const&) = default;

  void SetValue(double value) { value_ = value; }
  double GetValue() const { return value_; }

  // Equal when neither value is less than nor greater than the other, so a NaN compares equal to
  // every value.
  bool operator==(CConstantFunction const& other) const {
    return !(value_ < other.value_) && !(value_ > other.value_);
  }
  bool operator!=(CConstantFunction const& other) const { return !(*this == other); }

  double f(double) const override { return value_; }
  IFunction* Clone() const override { return new CConstantFunction(*this); }
  char const* GetType() const override;
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(Serialization::IReadDataStream const& stream) override;

 private:
  double value_;
};

}  // namespace Omber::Math

OMBER_DECLARE_TYPE_INFO(Omber::Math::CConstantFunction);
