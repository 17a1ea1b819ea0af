#pragma once
// CParamsValues: a fixed number of double values, as filters hand over their
// output parameter values and the plug-in internals keep per-parameter
// values. An index outside the set reads 0.0 and writes nothing.
//
// Threads: no lock; the owner serialises every call. Real-time safety:
// GetValue, SetValue, Equals, ComputeDerivative and CopyFrom allocate nothing
// and are real-time safe; construction and growing the count allocate.

#include <Omber/Containers/Vector.h>
#include <Omber/Core/Array.h>

namespace Omber::Audio::DSP {

class CParamsValues : public virtual Containers::IValueVector<double> {
 public:
  // `count` values copied from `values` when given, else all 0.0. A count
  // below 1 allocates nothing.
  explicit CParamsValues(int count = 0, const double* values = nullptr);
  // The other vector's count, each value copied.
  explicit CParamsValues(const Containers::IConstValueVector<double>& other);
  CParamsValues(const CParamsValues& other);
  CParamsValues& operator=(const CParamsValues& other);

  int GetCount() const override { return values_.GetCount(); }
  double GetValue(int index) const override;
  void SetValue(int index, double value) override;
  // Values gained by growing are 0.0; kept values keep their value.
  void SetCount(int count) override { values_.SetCount(count); }

  // False when the counts differ; a pair counts as equal unless one value is
  // less or greater than the other, so NaN matches anything.
  bool Equals(const Containers::IConstValueVector<double>& other) const;
  // With equal counts: value i = (value i - previous i) / samplesCount, or
  // 0 when samplesCount is 0. Nothing when the counts differ.
  void ComputeDerivative(const Containers::IConstValueVector<double>& previous, int samplesCount);
  // With equal counts copies every value; nothing otherwise.
  void CopyFrom(const Containers::IConstValueVector<double>& other);

  Core::Array<double>& GetValues() { return values_; }
  const Core::Array<double>& GetValues() const { return values_; }

 private:
  Core::Array<double> values_;
};

}  // namespace Omber::Audio::DSP
