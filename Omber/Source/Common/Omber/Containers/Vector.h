#pragma once

// Abstract sequences that cross interfaces. A caller sees a vector of an
// interface type while the owner keeps concrete objects in a dynamic vector,
// a standard container or an Array. Indices are 0-based; Item and GetValue do
// not check their index (callers stay below GetCount()).
//
// Thread safety: none of their own; an implementation is guarded, if at all,
// by its owner.

namespace Omber::Containers {

// Something with a count.
class ICount {
 public:
  virtual int GetCount() const = 0;
  virtual ~ICount() = default;
};
using IConstCount = ICount;

// Read-only vector of T, seen by reference.
template <class T>
class IConstVector : public virtual ICount {
 public:
  virtual const T& Item(int index) const = 0;
};

// Read-write vector of T, seen by reference.
template <class T>
class IVector : public virtual IConstVector<T> {
 public:
  using IConstVector<T>::Item;
  virtual T& Item(int index) = 0;
};

// Read-only vector of values of type V.
template <class V>
class IConstValueVector : public virtual ICount {
 public:
  virtual V GetValue(int index) const = 0;
};

// Read-write vector of values of type V, resizable.
template <class V>
class IValueVector : public virtual IConstValueVector<V> {
 public:
  virtual void SetValue(int index, V value) = 0;
  virtual void SetCount(int count) = 0;
};

}  // namespace Omber::Containers
