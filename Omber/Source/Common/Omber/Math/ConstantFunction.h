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
  explicit CConstantFunction(double value = 0.0) : m_value(value) {}
  CConstantFunction(CConstantFunction const&) = default;
  CConstantFunction& operator=(CConstantFunction const&) = default;

  void SetValue(double value) { m_value = value; }
  double GetValue() const { return m_value; }

  // Equal when neither value is less than nor greater than the other, so a NaN compares equal to
  // every value.
  bool operator==(CConstantFunction const& other) const {
    return !(m_value < other.m_value) && !(m_value > other.m_value);
  }
  bool operator!=(CConstantFunction const& other) const { return !(*this == other); }

  double f(double) const override { return m_value; }
  IFunction* Clone() const override { return new CConstantFunction(*this); }
  char const* GetType() const override;
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(Serialization::IReadDataStream const& stream) override;

 private:
  double m_value;
};

}  // namespace Omber::Math

OMBER_DECLARE_TYPE_INFO(Omber::Math::CConstantFunction);
