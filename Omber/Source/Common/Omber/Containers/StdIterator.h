#pragma once

// Iterators over standard containers (lists, vectors, maps, sets). Each
// refers to its container without owning it; the container must outlive the
// iterator and must not change while it is walked. A new iterator is null
// until First (or Last). The converter maps a stored element to what the
// iterator hands out: TIdentityConverter for objects stored by value,
// TPointerToRefConverter for pointers, TMapKeyConverter for a map's keys.

#include <Omber/Containers/Converter.h>
#include <Omber/Containers/Iterator.h>

#include <iterator>

namespace Omber::Containers {

// Forward, read-write.
template <class T, class Container, class Converter = TIdentityConverter<T, typename Container::value_type>>
class TStdIterator : public IIterator<T> {
 public:
  explicit TStdIterator(Container& container) : container(&container), position(container.end()) {}

  bool IsNull() const override { return position == container->end(); }
  void Null() override { position = container->end(); }
  void First() override { position = container->begin(); }
  void Next() override {
    if (position != container->end()) ++position;
  }
  const T* Item() const override { return &Converter::Convert(*position); }
  T* Item() override { return &Converter::Convert(*position); }

 private:
  Container* container;
  typename Container::iterator position;
};

// Forward, read-only.
template <class T, class Container, class Converter = TIdentityConverter<T, typename Container::value_type>>
class TStdConstIterator : public IConstIterator<T> {
 public:
  explicit TStdConstIterator(const Container& container) : container(&container), position(container.end()) {}

  bool IsNull() const override { return position == container->end(); }
  void Null() override { position = container->end(); }
  void First() override { position = container->begin(); }
  void Next() override {
    if (position != container->end()) ++position;
  }
  const T* Item() const override { return &Converter::Convert(*position); }

 private:
  const Container* container;
  typename Container::const_iterator position;
};

// Forward over values computed from the elements (a map's keys as texts, say).
template <class V, class Container,
          class Converter = TValueIdentityConverter<V, typename Container::value_type>>
class TStdConstValueIterator : public IConstValueIterator<V> {
 public:
  explicit TStdConstValueIterator(const Container& container)
      : container(&container), position(container.end()) {}

  bool IsNull() const override { return position == container->end(); }
  void Null() override { position = container->end(); }
  void First() override { position = container->begin(); }
  void Next() override {
    if (position != container->end()) ++position;
  }
  V Item() const override { return Converter::Convert(*position); }

 private:
  const Container* container;
  typename Container::const_iterator position;
};

// Both ways, read-write. Null is the container's end: Previous from null
// reaches the last element, Previous from the first element gives null.
template <class T, class Container, class Converter = TIdentityConverter<T, typename Container::value_type>>
class TStd2WaysIterator : public I2WaysIterator<T> {
 public:
  explicit TStd2WaysIterator(Container& container) : container(&container), position(container.end()) {}

  bool IsNull() const override { return position == container->end(); }
  void Null() override { position = container->end(); }
  void First() override { position = container->begin(); }
  void Next() override {
    if (position != container->end()) ++position;
  }
  const T* Item() const override { return &Converter::Convert(*position); }
  T* Item() override { return &Converter::Convert(*position); }
  void Last() override {
    position = container->end();
    if (position != container->begin()) --position;
  }
  void Previous() override {
    if (position == container->end())
      Last();
    else if (position == container->begin())
      position = container->end();
    else
      --position;
  }

 private:
  Container* container;
  typename Container::iterator position;
};

// Forward from the container's last element to its first, read-write.
template <class T, class Container, class Converter = TIdentityConverter<T, typename Container::value_type>>
class TStdReverseIterator : public IIterator<T> {
 public:
  explicit TStdReverseIterator(Container& container) : container(&container), position(container.rend()) {}

  bool IsNull() const override { return position == container->rend(); }
  void Null() override { position = container->rend(); }
  void First() override { position = container->rbegin(); }
  void Next() override {
    if (position != container->rend()) ++position;
  }
  const T* Item() const override { return &Converter::Convert(*position); }
  T* Item() override { return &Converter::Convert(*position); }

 private:
  Container* container;
  typename Container::reverse_iterator position;
};

}  // namespace Omber::Containers
