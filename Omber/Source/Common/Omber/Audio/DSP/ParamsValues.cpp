/*
 * Stores doubles in one array behind the vector interface. Operations that combine two sets work
 * index by index and leave this set alone when the counts differ; none of them resizes it to fit.
 */
#include <Omber/Audio/DSP/ParamsValues.h>

namespace Omber::Audio::DSP {

// A given source must hold at least count values, as every one of them is read.
CParamsValues::CParamsValues(int count, const double* source) : values_(count > 0 ? count : 0, true) {
  if (source)
    for (int i = 0; i < values_.GetCount(); ++i) values_[i] = source[i];
}

CParamsValues::CParamsValues(const Containers::IConstValueVector<double>& other)
    : values_(other.GetCount() > 0 ? other.GetCount() : 0, true) {
  for (int i = 0; i < values_.GetCount(); ++i) values_[i] = other.GetValue(i);
}

CParamsValues::CParamsValues(const CParamsValues& other) : values_(other.values_) {}

CParamsValues& CParamsValues::operator=(const CParamsValues& other) {
  values_ = other.values_;
  return *this;
}

double CParamsValues::GetValue(int index) const {
  if (index < 0 || index >= values_.GetCount()) return 0.0;
  return values_[index];
}

void CParamsValues::SetValue(int index, double value) {
  if (index < 0 || index >= values_.GetCount()) return;
  values_[index] = value;
}

bool CParamsValues::Equals(const Containers::IConstValueVector<double>& other) const {
  const int count = values_.GetCount();
  if (other.GetCount() != count) return false;
  for (int i = 0; i < count; ++i) {
    // Both comparisons are false when either side is NaN, so such a pair does not end the loop.
    const double a = values_[i];
    const double b = other.GetValue(i);
    if (a < b || a > b) return false;
  }
  return true;
}

// Replaces the current values with their slope per sample, so a second call would work on slopes.
// A value going from 2.0 to 5.0 over 4 samples becomes 0.75.
void CParamsValues::ComputeDerivative(const Containers::IConstValueVector<double>& previous,
                                      int samplesCount) {
  const int count = values_.GetCount();
  if (previous.GetCount() != count) return;
  const double factor = samplesCount == 0 ? 0.0 : 1.0 / samplesCount;
  for (int i = 0; i < count; ++i) values_[i] = (values_[i] - previous.GetValue(i)) * factor;
}

void CParamsValues::CopyFrom(const Containers::IConstValueVector<double>& other) {
  const int count = values_.GetCount();
  if (other.GetCount() != count) return;
  for (int i = 0; i < count; ++i) values_[i] = other.GetValue(i);
}

}  // namespace Omber::Audio::DSP
