#pragma once
// CConstant: a constant holding one double, returned exactly by f() (infinities and NaN included).
// Formulas without variables and the parameters of parametrised formulas are made of it.
//
// Stored form: "value" (double). Default: 0.0. A full stream without "value" resets it to 0.0 and
// fails; an incremental one keeps it and succeeds.
//
// Threads: f() is real-time safe; no locking (the owner guards shared objects).

#include <Omber/Math/Function.h>

namespace Omber::Math {

class CConstant : public virtual IConstant {
 public:
  explicit CConstant(double value = 0.0) : value_(value) {}
  CConstant(CConstant const&) = default;
  CConstant& operator=(CConstant const&) = default;

  void SetValue(double value) { value_ = value; }
  double GetValue() const { return value_; }

  double f() const override { return value_; }
  IConstant* Clone() const override { return new CConstant(*this); }
  char const* GetType() const override;
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(Serialization::IReadDataStream const& stream) override;

 private:
  double value_;
};

}  // namespace Omber::Math

OMBER_DECLARE_TYPE_INFO(Omber::Math::CConstant);
