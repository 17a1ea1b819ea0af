#pragma once

// TConstVectorMux<T, V>: one read-only vector made of two: the first
// source's items, then the second's. The sources are not owned and must
// outlive the mux; a missing source counts as empty.

#include <Omber/Containers/Vector.h>

#include <utility>

namespace Omber::Containers {

template <class T, class V = IConstVector<T>>
class TConstVectorMux : public IConstVector<T> {
 public:
  TConstVectorMux() = default;
  TConstVectorMux(const V* first, const V* second) : first_(first), second_(second) {}
  TConstVectorMux(const V& first, const V& second) : first_(&first), second_(&second) {}

  int GetCount() const override { return CountOf(first_) + CountOf(second_); }
  // No range check.
  const T& Item(int index) const override {
    const int firstCount = CountOf(first_);
    return index < firstCount ? first_->Item(index) : second_->Item(index - firstCount);
  }

  void Swap() { std::swap(first_, second_); }
  void SetSources(const V* newFirst, const V* newSecond) {
    first_ = newFirst;
    second_ = newSecond;
  }
  const V* GetFirst() const { return first_; }
  const V* GetSecond() const { return second_; }

 private:
  static int CountOf(const V* source) { return source ? source->GetCount() : 0; }

  const V* first_ = nullptr;
  const V* second_ = nullptr;
};

}  // namespace Omber::Containers
