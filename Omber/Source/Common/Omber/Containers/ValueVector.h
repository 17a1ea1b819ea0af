#pragma once

// Value vectors over dynamic vectors.
//
// ValueVector<V, S>: an IValueVector<V> over a TDynamicVector of stored
// values S. GetValue and SetValue go through TValueVectorTraits<V, S>, which
// by default converts S to V and assigns V to S. That covers strings (a
// CCharString stores a copy of the text and hands out its text) and any
// stored type whose assignment takes the value the way it must be kept; a
// stored type that needs another rule (a reference-counted pointer that must
// retain the new item before it releases the old one) specialises the traits
// or provides that assignment. Its destructor destroys the slots, which
// releases what they hold.
//
// TPointersValueVector<T, V>: an IConstValueVector<V> (usually const T&) over
// a TDynamicVector of T pointers; GetValue(i) is the i-th pointee. The
// pointees are not owned.
//
// Thread safety: none; the owner guards them.

#include <Omber/Containers/Vector.h>
#include <Omber/Core/DynamicVector.h>
#include <Omber/Core/RefCountItem.h>

namespace Omber::Containers {

template <class V, class S>
struct TValueVectorTraits {
  static V Get(const S& stored) { return stored; }
  static void Set(S& stored, V value) { stored = value; }
};

// Slots of shared items: a slot hands out its item (it must hold one), and
// storing retains the new item before the slot's old one is released.
template <class T>
struct TValueVectorTraits<Core::IRefCountItem<T>&, Core::RefCountItemPtr<T>> {
  static Core::IRefCountItem<T>& Get(const Core::RefCountItemPtr<T>& stored) { return *stored; }
  static void Set(Core::RefCountItemPtr<T>& stored, Core::IRefCountItem<T>& value) { stored = &value; }
};

template <class V, class S = V>
class ValueVector : public IValueVector<V> {
 public:
  using Storage = Core::TDynamicVector<S, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>;

  ValueVector() = default;
  explicit ValueVector(int count) : values_(count) {}

  int GetCount() const override { return values_.GetCount(); }
  // No range check.
  V GetValue(int index) const override { return TValueVectorTraits<V, S>::Get(values_[index]); }
  // No range check.
  void SetValue(int index, V value) override { TValueVectorTraits<V, S>::Set(values_[index], value); }
  // Resizes with shrinking allowed; kept slots keep their values. Dropped
  // slots are cleared first, so that they let go of what they hold and a
  // slot that comes back into use starts empty.
  void SetCount(int count) override {
    for (int i = count < 0 ? 0 : count; i < values_.GetCount(); ++i) values_[i] = S();
    values_.SetCount(count, true);
  }

  Storage& GetValues() { return values_; }
  const Storage& GetValues() const { return values_; }

 private:
  Storage values_;
};

template <class T, class V = const T&>
class TPointersValueVector : public IConstValueVector<V> {
 public:
  using Storage = Core::TDynamicVector<T*, Core::CStepGrowthStrategy, Core::TMemoryCopier>;

  int GetCount() const override { return pointers_.GetCount(); }
  // No range check; the pointer must not be null.
  V GetValue(int index) const override { return *pointers_[index]; }

  Storage& GetPointers() { return pointers_; }
  const Storage& GetPointers() const { return pointers_; }

 private:
  Storage pointers_;
};

}  // namespace Omber::Containers
