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
  TConstVectorMux(const V* first, const V* second) : first(first), second(second) {}
  TConstVectorMux(const V& first, const V& second) : first(&first), second(&second) {}

  int GetCount() const override { return CountOf(first) + CountOf(second); }
  // No range check.
  const T& Item(int index) const override {
    const int firstCount = CountOf(first);
    return index < firstCount ? first->Item(index) : second->Item(index - firstCount);
  }

  void Swap() { std::swap(first, second); }
  void SetSources(const V* newFirst, const V* newSecond) {
    first = newFirst;
    second = newSecond;
  }
  const V* GetFirst() const { return first; }
  const V* GetSecond() const { return second; }

 private:
  static int CountOf(const V* source) { return source ? source->GetCount() : 0; }

  const V* first = nullptr;
  const V* second = nullptr;
};

}  // namespace Omber::Containers
