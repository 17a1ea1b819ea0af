#pragma once

// Owning collections seen through vector interfaces.
//
// TDynamicCollection<C, I, V, DV>: the vector interface V (IVector<I> or
// IConstVector<I>) over a dynamic vector DV of concrete elements C held by
// value. The owner resizes it through SetCount (or the vector itself).
//
// TCollection<C, I, V>: the vector interface V over an array of pointers to
// elements allocated with new, which it owns: its destructor deletes every
// non-null element, then the array.
//
// Thread safety: none; the owner guards them.

#include <Omber/Containers/Vector.h>
#include <Omber/Core/DynamicVector.h>

#include <type_traits>

namespace Omber::CoreUtilities {

template <class C, class I, class V = Containers::IVector<I>,
          class DV = Core::TDynamicVector<C, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>>
class TDynamicCollection : public V {
 public:
  using Vector = DV;

  TDynamicCollection() = default;
  explicit TDynamicCollection(int count) : elements_(count) {}
  TDynamicCollection(const TDynamicCollection& other) : elements_(other.elements_) {}
  // A copy of every element of `source`, each built from the source's item.
  explicit TDynamicCollection(const Containers::IConstVector<I>& source) { CopyFrom(source); }
  TDynamicCollection& operator=(const TDynamicCollection& other) {
    elements_ = other.elements_;
    return *this;
  }

  int GetCount() const override { return elements_.GetCount(); }
  // No range check.
  const I& Item(int index) const override { return elements_[index]; }
  I& Item(int index) { return elements_[index]; }

  // Takes the source's count (with shrinking), then makes element i a copy of
  // the source's item i.
  void CopyFrom(const Containers::IConstVector<I>& source) {
    const int count = source.GetCount();
    elements_.SetCount(count, true);
    for (int i = 0; i < count; ++i) {
      if constexpr (std::is_constructible_v<C, const I&>)
        elements_[i] = C(source.Item(i));
      else
        elements_[i] = source.Item(i);
    }
  }

  void SetCount(int count, bool shrink = false) { elements_.SetCount(count, shrink); }
  // The concrete elements.
  C& operator[](int index) { return elements_[index]; }
  const C& operator[](int index) const { return elements_[index]; }
  DV& GetVector() { return elements_; }
  const DV& GetVector() const { return elements_; }

 private:
  DV elements_;
};

template <class C, class I, class V = Containers::IVector<I>>
class TCollection : public V {
 public:
  TCollection() = default;
  // Adopts `items`, an array from new[] of `count` pointers from new (null
  // entries allowed).
  TCollection(C** items, int count) : items_(items), count_(items ? count : 0) {}
  ~TCollection() override { Clear(); }
  TCollection(const TCollection&) = delete;
  TCollection& operator=(const TCollection&) = delete;

  int GetCount() const override { return count_; }
  // No range check; the slot must not be null.
  const I& Item(int index) const override { return *items_[index]; }
  I& Item(int index) { return *items_[index]; }

  // Appends an element allocated with new and takes ownership of it.
  void Add(C* item) {
    C** grown = new C*[count_ + 1];
    for (int i = 0; i < count_; ++i) grown[i] = items_[i];
    grown[count_] = item;
    delete[] items_;
    items_ = grown;
    ++count_;
  }
  // Deletes every element and the array.
  void Clear() {
    for (int i = 0; i < count_; ++i) delete items_[i];
    delete[] items_;
    items_ = nullptr;
    count_ = 0;
  }
  C* GetItem(int index) const { return items_[index]; }

 private:
  C** items_ = nullptr;
  int count_ = 0;
};

}  // namespace Omber::CoreUtilities
