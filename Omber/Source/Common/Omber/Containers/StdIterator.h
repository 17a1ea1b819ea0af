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
  explicit TStdIterator(Container& container) : container_(&container), position_(container.end()) {}

  bool IsNull() const override { return position_ == container_->end(); }
  void Null() override { position_ = container_->end(); }
  void First() override { position_ = container_->begin(); }
  void Next() override {
    if (position_ != container_->end()) ++position_;
  }
  const T* Item() const override { return &Converter::Convert(*position_); }
  T* Item() override { return &Converter::Convert(*position_); }

 private:
  Container* container_;
  typename Container::iterator position_;
};

// Forward, read-only.
template <class T, class Container, class Converter = TIdentityConverter<T, typename Container::value_type>>
class TStdConstIterator : public IConstIterator<T> {
 public:
  explicit TStdConstIterator(const Container& container)
      : container_(&container), position_(container.end()) {}

  bool IsNull() const override { return position_ == container_->end(); }
  void Null() override { position_ = container_->end(); }
  void First() override { position_ = container_->begin(); }
  void Next() override {
    if (position_ != container_->end()) ++position_;
  }
  const T* Item() const override { return &Converter::Convert(*position_); }

 private:
  const Container* container_;
  typename Container::const_iterator position_;
};

// Forward over values computed from the elements (a map's keys as texts, say).
template <class V, class Container,
          class Converter = TValueIdentityConverter<V, typename Container::value_type>>
class TStdConstValueIterator : public IConstValueIterator<V> {
 public:
  explicit TStdConstValueIterator(const Container& container)
      : container_(&container), position_(container.end()) {}

  bool IsNull() const override { return position_ == container_->end(); }
  void Null() override { position_ = container_->end(); }
  void First() override { position_ = container_->begin(); }
  void Next() override {
    if (position_ != container_->end()) ++position_;
  }
  V Item() const override { return Converter::Convert(*position_); }

 private:
  const Container* container_;
  typename Container::const_iterator position_;
};

// Both ways, read-write. Null is the container's end: Previous from null
// reaches the last element, Previous from the first element gives null.
template <class T, class Container, class Converter = TIdentityConverter<T, typename Container::value_type>>
class TStd2WaysIterator : public I2WaysIterator<T> {
 public:
  explicit TStd2WaysIterator(Container& container) : container_(&container), position_(container.end()) {}

  bool IsNull() const override { return position_ == container_->end(); }
  void Null() override { position_ = container_->end(); }
  void First() override { position_ = container_->begin(); }
  void Next() override {
    if (position_ != container_->end()) ++position_;
  }
  const T* Item() const override { return &Converter::Convert(*position_); }
  T* Item() override { return &Converter::Convert(*position_); }
  void Last() override {
    position_ = container_->end();
    if (position_ != container_->begin()) --position_;
  }
  void Previous() override {
    if (position_ == container_->end())
      Last();
    else if (position_ == container_->begin())
      position_ = container_->end();
    else
      --position_;
  }

 private:
  Container* container_;
  typename Container::iterator position_;
};

// Forward from the container's last element to its first, read-write.
template <class T, class Container, class Converter = TIdentityConverter<T, typename Container::value_type>>
class TStdReverseIterator : public IIterator<T> {
 public:
  explicit TStdReverseIterator(Container& container) : container_(&container), position_(container.rend()) {}

  bool IsNull() const override { return position_ == container_->rend(); }
  void Null() override { position_ = container_->rend(); }
  void First() override { position_ = container_->rbegin(); }
  void Next() override {
    if (position_ != container_->rend()) ++position_;
  }
  const T* Item() const override { return &Converter::Convert(*position_); }
  T* Item() override { return &Converter::Convert(*position_); }

 private:
  Container* container_;
  typename Container::reverse_iterator position_;
};

}  // namespace Omber::Containers
