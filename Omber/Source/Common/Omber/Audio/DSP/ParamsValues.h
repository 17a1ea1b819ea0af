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

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>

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

// CChangeTrackingParamsValues: values that remember which of them changed
// (a bit per value, set by SetValue when the new value differs in any bit),
// so that a reader that copies them elsewhere visits only those. Every value
// counts as changed after construction, copying and SetCount.
//
// Threads: one writer (SetValue, SetCount; construction and copying before
// readers start) and one taker (TakeChanged) at a time, on any threads: the
// bits are atomic, and a value written before its bit is set is read by the
// taker that takes that bit. Real-time safety: SetValue and TakeChanged are
// real-time safe; SetCount allocates.
class CChangeTrackingParamsValues : public CParamsValues {
 public:
  explicit CChangeTrackingParamsValues(int count = 0) : CParamsValues(count) { ResizeBits(); }
  CChangeTrackingParamsValues(const CChangeTrackingParamsValues& other) : CParamsValues(other) {
    ResizeBits();
  }
  CChangeTrackingParamsValues& operator=(const CChangeTrackingParamsValues& other) {
    CParamsValues::operator=(other);
    ResizeBits();
    return *this;
  }

  void SetValue(int index, double value) override {
    if (index < 0 || index >= GetCount()) return;
    const double previous = GetValues()[index];
    if (std::memcmp(&previous, &value, sizeof(double)) == 0) return;
    GetValues()[index] = value;
    std::atomic<std::uint64_t>& word = bits_[static_cast<size_t>(index / 64)];
    const std::uint64_t mask = std::uint64_t{1} << (index % 64);
    if (!(word.load(std::memory_order_relaxed) & mask)) word.fetch_or(mask, std::memory_order_release);
  }
  void SetCount(int count) override {
    CParamsValues::SetCount(count);
    ResizeBits();
  }

  // Calls visit(index, value) for every value changed since the last call,
  // in index order, and forgets those changes.
  template <class Visit>
  void TakeChanged(Visit&& visit) const {
    const int count = GetCount();
    for (int w = 0; w * 64 < count; ++w) {
      if (bits_[static_cast<size_t>(w)].load(std::memory_order_relaxed) == 0) continue;
      std::uint64_t bits = bits_[static_cast<size_t>(w)].exchange(0, std::memory_order_acquire);
      while (bits != 0) {
        const int index = w * 64 + __builtin_ctzll(bits);
        bits &= bits - 1;
        if (index < count) visit(index, GetValues()[index]);
      }
    }
  }

 private:
  // Sized for the count (kept when the size fits), every bit set.
  void ResizeBits() {
    const size_t words = static_cast<size_t>(GetCount() / 64 + 1);
    if (words != words_) {
      bits_.reset(new std::atomic<std::uint64_t>[words]);
      words_ = words;
    }
    for (size_t w = 0; w < words; ++w) bits_[w].store(~std::uint64_t{0}, std::memory_order_release);
  }

  std::unique_ptr<std::atomic<std::uint64_t>[]> bits_;
  size_t words_ = 0;
};

}  // namespace Omber::Audio::DSP
