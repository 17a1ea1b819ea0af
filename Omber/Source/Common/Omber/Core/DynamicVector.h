#pragma once

// Growable arrays with a pluggable growth strategy and element copier.
//
// TNCDynamicVector<T, G> holds a buffer made with new T[capacity]: every slot,
// used or not, holds a constructed (value-initialised) element, and slots past
// the count keep whatever they held. When SetCount reallocates, the new buffer
// holds fresh elements only; TDynamicVector<T, G, C> overrides SetCount so that
// the first min(old count, new capacity) elements are copied over with C.
//
// Growth strategies compute the capacity wanted for a new count:
//   CExpGrowthStrategy  - 3/2 growth in multiples of 4 elements (the string's)
//   CStepGrowthStrategy - growth by a fixed step (1 unless set otherwise)
// Copiers: TMemoryCopier (raw bytes, trivially copyable types only) and
// TEqualOperatorCopier (element assignment).
//
// Contract: a vector is used by one thread at a time. SetCount allocates when
// it reallocates; a vector whose capacity was reserved ahead does not allocate
// for counts up to that capacity (shrinking not asked for), which is what code
// on the audio thread relies on.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Omber::Core {

namespace DynamicVectorDetail {
// Capacities are signed 32-bit; growth arithmetic is done in 64 bits and
// saturated so that huge counts never wrap around to small or negative sizes.
inline int SaturateToInt(std::int64_t value) {
  if (value > INT_MAX) return INT_MAX;
  if (value < 0) return 0;
  return static_cast<int>(value);
}
}  // namespace DynamicVectorDetail

// 3/2 growth, rounded up to multiples of 4 elements; shrinks only when the
// count falls below two thirds of the capacity.
class CExpGrowthStrategy {
 public:
  // The capacity wanted for `count` elements in a buffer of `capacity`; the
  // current capacity itself means "nothing to do".
  int ComputeCapacity(int count, int capacity) const {
    using DynamicVectorDetail::SaturateToInt;
    std::int64_t wanted;
    if (count > capacity) {
      wanted = std::max<std::int64_t>(std::int64_t(capacity) * 3 / 2, count);
    } else if (count >= std::int64_t(capacity) * 2 / 3) {
      return capacity;
    } else {
      wanted = count;
    }
    if (wanted == 0) return 0;
    return SaturateToInt((wanted + 3) / 4 * 4);
  }
};

// Growth by a fixed step; shrinks to the count when it falls below the
// capacity minus the step.
class CStepGrowthStrategy {
 public:
  explicit CStepGrowthStrategy(int step = 1) : step_(step < 0 ? 0 : step) {}

  int GetGrowthStep() const { return step_; }
  // A negative step counts as 0 (capacity follows the count exactly).
  void SetGrowthStep(int newStep) { step_ = newStep < 0 ? 0 : newStep; }

  int ComputeCapacity(int count, int capacity) const {
    if (count > capacity)
      return std::max(DynamicVectorDetail::SaturateToInt(std::int64_t(capacity) + step_), count);
    if (std::int64_t(count) < std::int64_t(capacity) - step_) return count;
    return capacity;
  }

 private:
  std::int32_t step_;
};

// Copies elements as raw bytes; only for types whose bytes can be copied.
class TMemoryCopier {
 public:
  template <class T>
  static void Copy(T* destination, const T* source, int count) {
    static_assert(std::is_trivially_copyable_v<T>, "TMemoryCopier needs a trivially copyable type");
    if (count > 0) std::memmove(destination, source, sizeof(T) * std::size_t(count));
  }
};

// Copies elements one by one with their assignment operator.
class TEqualOperatorCopier {
 public:
  template <class T>
  static void Copy(T* destination, const T* source, int count) {
    for (int i = 0; i < count; ++i) destination[i] = source[i];
  }
};

// Growable array that does not keep its elements when it reallocates.
template <class T, class G = CStepGrowthStrategy>
class TNCDynamicVector {
 public:
  TNCDynamicVector() = default;
  // A buffer of n fresh elements (none for 0); count = capacity = n.
  explicit TNCDynamicVector(int n) {
    if (n > 0) {
      data_ = new T[n]();
      count_ = capacity_ = n;
    }
  }
  TNCDynamicVector(const TNCDynamicVector&) = delete;
  TNCDynamicVector& operator=(const TNCDynamicVector&) = delete;

  virtual ~TNCDynamicVector() {
    delete[] data_;
    data_ = nullptr;
    count_ = capacity_ = 0;
  }

  // Sets the count to n (a negative n counts as 0), then reallocates when the
  // growth strategy wants a larger buffer, or a smaller one and `shrink` is
  // true. Not real-time safe when it reallocates.
  virtual void SetCount(int n, bool shrink = false) {
    int wanted;
    if (PrepareCount(n, shrink, wanted)) {
      T* old = data_;
      data_ = wanted > 0 ? new T[wanted]() : nullptr;
      capacity_ = wanted;
      delete[] old;
    }
  }

  int GetCount() const { return count_; }
  int GetCapacity() const { return capacity_; }
  T* GetData() { return data_; }
  const T* GetData() const { return data_; }
  // No range check: callers stay below GetCount() (or GetCapacity()).
  T& operator[](int index) { return data_[index]; }
  const T& operator[](int index) const { return data_[index]; }

  G& GetGrowthStrategy() { return growth_; }
  const G& GetGrowthStrategy() const { return growth_; }
  // Only for step strategies.
  void SetGrowthStep(int step) { growth_.SetGrowthStep(step); }

 protected:
  // Sets the count and tells whether the buffer must be replaced by one of
  // `wanted` elements.
  bool PrepareCount(int n, bool shrink, int& wanted) {
    if (n < 0) n = 0;
    count_ = n;
    wanted = growth_.ComputeCapacity(n, capacity_);
    return wanted > capacity_ || (wanted < capacity_ && shrink);
  }

  T* data_ = nullptr;
  std::int32_t count_ = 0;
  std::int32_t capacity_ = 0;
  G growth_;
};

// Growable array that keeps its first elements across reallocations, copying
// them with the copier C.
template <class T, class G = CStepGrowthStrategy, class C = TEqualOperatorCopier>
class TDynamicVector : public TNCDynamicVector<T, G> {
  using Base = TNCDynamicVector<T, G>;

 public:
  TDynamicVector() = default;
  // n fresh elements; when `items` is given, its n elements are copied in.
  explicit TDynamicVector(int n, const T* items = nullptr) : Base(n) {
    if (items && n > 0) C::Copy(this->data_, items, n);
  }
  // count = capacity = the source's count; the growth state is not taken.
  TDynamicVector(const TDynamicVector& other) : Base(other.count_) {
    if (other.count_ > 0) C::Copy(this->data_, other.data_, other.count_);
  }
  // Takes the source's count (with shrinking) and copies its used elements.
  TDynamicVector& operator=(const TDynamicVector& other) {
    if (this != &other) {
      Base::SetCount(other.count_, true);
      C::Copy(this->data_, other.data_, other.count_);
    }
    return *this;
  }

  void SetCount(int n, bool shrink = false) override {
    const int oldCount = this->count_;
    int wanted;
    if (this->PrepareCount(n, shrink, wanted)) {
      T* old = this->data_;
      T* fresh = wanted > 0 ? new T[wanted]() : nullptr;
      C::Copy(fresh, old, std::min(oldCount, wanted));
      this->data_ = fresh;
      this->capacity_ = wanted;
      delete[] old;
    }
  }
};

}  // namespace Omber::Core
