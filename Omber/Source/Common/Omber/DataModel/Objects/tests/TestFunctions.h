#pragma once
// Small function objects for the tests of the objects that read curves,
// surfaces and constants. They are not registered types: nothing here is
// stored.

#include <Omber/Math/Function.h>

namespace Omber::DataModel::Testing {

// f(x) = slope * x
class CSlopeCurve : public virtual Math::IFunction {
 public:
  explicit CSlopeCurve(double slope) : slope_(slope) {}
  double f(double x) const override { return slope_ * x; }
  Math::IFunction* Clone() const override { return new CSlopeCurve(*this); }
  const char* GetType() const override { return "test slope curve"; }
  bool SerializeTo(Serialization::IWriteDataStream&) const override { return false; }
  bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return false; }

 private:
  double slope_;
};

// f(x, y) = x + 10 y
class CPlaneSurface : public virtual Math::IBinaryFunction {
 public:
  double f(double x, double y) const override { return x + 10.0 * y; }
  Math::IBinaryFunction* Clone() const override { return new CPlaneSurface(*this); }
  const char* GetType() const override { return "test plane surface"; }
  bool SerializeTo(Serialization::IWriteDataStream&) const override { return false; }
  bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return false; }
};

// A constant that counts its live instances and can be changed in place.
class CCountedConstant : public virtual Math::IConstant {
 public:
  explicit CCountedConstant(double value) : value_(value) { ++live; }
  CCountedConstant(const CCountedConstant& other) : value_(other.value_) { ++live; }
  ~CCountedConstant() override { --live; }
  void Set(double value) { value_ = value; }
  double f() const override { return value_; }
  Math::IConstant* Clone() const override { return new CCountedConstant(*this); }
  const char* GetType() const override { return "test counted constant"; }
  bool SerializeTo(Serialization::IWriteDataStream&) const override { return false; }
  bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return false; }

  static inline int live = 0;

 private:
  double value_;
};

}  // namespace Omber::DataModel::Testing
