#pragma once
// CConstantBinaryFunction: a surface whose f(x, y) is one stored double everywhere.
//
// Stored form: "value" (double). Default: 0.0; a full stream without "value" resets it to 0.0.
// Threads: f is real-time safe; no locking.

#include <Omber/Math/Function.h>

namespace Omber::Math {

class CConstantBinaryFunction : public virtual IBinaryFunction {
 public:
  explicit CConstantBinaryFunction(double value = 0.0) : m_value(value) {}
  CConstantBinaryFunction(CConstantBinaryFunction const&) = default;
  CConstantBinaryFunction& operator=(CConstantBinaryFunction const&) = default;

  void SetValue(double value) { m_value = value; }
  double GetValue() const { return m_value; }

  double f(double, double) const override { return m_value; }
  IBinaryFunction* Clone() const override { return new CConstantBinaryFunction(*this); }
  char const* GetType() const override;
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(Serialization::IReadDataStream const& stream) override;

 private:
  double m_value;
};

}  // namespace Omber::Math

OMBER_DECLARE_TYPE_INFO(Omber::Math::CConstantBinaryFunction);
