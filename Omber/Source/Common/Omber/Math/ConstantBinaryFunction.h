#pragma once
// CConstantBinaryFunction: a surface whose f(x, y) is one stored double everywhere.
//
// Stored form: "value" (double). Default: 0.0; a full stream without "value" resets it to 0.0.
// Threads: f is real-time safe; no locking.

#include <Omber/Math/Function.h>

namespace Omber::Math {

class CConstantBinaryFunction : public virtual IBinaryFunction {
 public:
  explicit CConstantBinaryFunction(double value = 0.0) : value_(value) {}
  CConstantBinaryFunction(CConstantBinaryFunction const&) = default;
  CConstantBinaryFunction& operator=(CConstantBinaryFunction const&) = default;

  void SetValue(double value) { value_ = value; }
  double GetValue() const { return value_; }

  double f(double, double) const override { return value_; }
  IBinaryFunction* Clone() const override { return new CConstantBinaryFunction(*this); }
  char const* GetType() const override;
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(Serialization::IReadDataStream const& stream) override;

 private:
  double value_;
};

}  // namespace Omber::Math

OMBER_DECLARE_TYPE_INFO(Omber::Math::CConstantBinaryFunction);
