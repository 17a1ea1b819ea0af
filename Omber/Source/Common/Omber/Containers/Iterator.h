#pragma once

// Iterator interfaces. An iterator is "null" when it points at nothing:
// before First, after the last element, or after Null. Callers start with
// First (or Last for two-way iterators) and stop when IsNull is true. An
// iterator returned by an operation named Build...Iterator belongs to the
// caller, who deletes it.
//
// An iterator refers to its container without owning it (unless said
// otherwise); the container must outlive it and must not change while it is
// walked. Thread safety: none of their own.

namespace Omber::Containers {

// Forward iterator over objects of type T, read-only.
template <class T>
class IConstIterator {
 public:
  virtual bool IsNull() const = 0;
  virtual void Null() = 0;
  virtual void First() = 0;
  virtual void Next() = 0;
  // The current element; valid only while the iterator is not null.
  virtual const T* Item() const = 0;
  virtual ~IConstIterator() = default;
};

// Forward iterator over values of type V (texts, numbers, ...).
template <class V>
class IConstValueIterator {
 public:
  virtual bool IsNull() const = 0;
  virtual void Null() = 0;
  virtual void First() = 0;
  virtual void Next() = 0;
  // The current value; valid only while the iterator is not null.
  virtual V Item() const = 0;
  virtual ~IConstValueIterator() = default;
};

// Forward iterator over objects of type T, read-write.
template <class T>
class IIterator : public virtual IConstIterator<T> {
 public:
  using IConstIterator<T>::Item;
  virtual T* Item() = 0;
};

// Iterator that also walks backwards. Stepping back from the first element
// makes it null; stepping back from null reaches the last element.
template <class T>
class I2WaysIterator : public virtual IIterator<T> {
 public:
  // The last element (null when the sequence is empty).
  virtual void Last() = 0;
  virtual void Previous() = 0;
};

}  // namespace Omber::Containers
