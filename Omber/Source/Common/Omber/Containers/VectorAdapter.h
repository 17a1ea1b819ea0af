#pragma once

// Views that present part of a container as a vector of an interface type.
//
// Each holds a first index, a count (-1 meaning "the rest of the container,
// following its count as it changes") and a pointer to the container, which
// it does not own and which must outlive it. The container may be a dynamic
// vector, an Array or an abstract vector; the converter maps a stored element
// to what the view hands out (see Converter.h).

#include <Omber/Containers/ContainerAccess.h>
#include <Omber/Containers/Converter.h>
#include <Omber/Containers/Vector.h>

namespace Omber::Containers {

namespace VectorAdapterDetail {
// Common state of the views: the container, the first index and the count.
template <class Container>
class CRange {
 public:
  CRange() = default;
  explicit CRange(Container* container, int first = 0, int count = -1)
      : first_(first), count_(count), container_(container) {}

  void SetContainer(Container* newContainer, int newFirst = 0, int newCount = -1) {
    container_ = newContainer;
    first_ = newFirst;
    count_ = newCount;
  }
  Container* GetContainer() const { return container_; }
  int GetFirst() const { return first_; }
  // The count as given: -1 follows the container.
  int GetRangeCount() const { return count_; }

 protected:
  // -1 covers the container from the first index on.
  int RangeCount() const {
    if (count_ >= 0) return count_;
    if (!container_) return 0;
    const int rest = ContainerAccess::Count(*container_) - first_;
    return rest > 0 ? rest : 0;
  }

  int first_ = 0;
  int count_ = -1;
  Container* container_ = nullptr;
};
}  // namespace VectorAdapterDetail

// Read-write view: an IVector<I> over elements of type C in `Container`.
template <class C, class I, class Container, class Converter = TIdentityConverter<I, C>>
class TVectorAdapter : public IVector<I>, public VectorAdapterDetail::CRange<Container> {
  using Range = VectorAdapterDetail::CRange<Container>;

 public:
  TVectorAdapter() = default;
  explicit TVectorAdapter(Container* container, int first = 0, int count = -1)
      : Range(container, first, count) {}
  explicit TVectorAdapter(Container& container, int first = 0, int count = -1)
      : Range(&container, first, count) {}

  int GetCount() const override { return this->RangeCount(); }
  const I& Item(int index) const override {
    return Converter::Convert(ContainerAccess::At(*this->container_, this->first_ + index));
  }
  I& Item(int index) override {
    return Converter::Convert(ContainerAccess::At(*this->container_, this->first_ + index));
  }
};

// Read-only view: an IConstVector<I> over elements of type C in `Container`.
template <class C, class I, class Container, class Converter = TIdentityConverter<I, C>>
class TConstVectorAdapter : public IConstVector<I>, public VectorAdapterDetail::CRange<const Container> {
  using Range = VectorAdapterDetail::CRange<const Container>;

 public:
  TConstVectorAdapter() = default;
  explicit TConstVectorAdapter(const Container* container, int first = 0, int count = -1)
      : Range(container, first, count) {}
  explicit TConstVectorAdapter(const Container& container, int first = 0, int count = -1)
      : Range(&container, first, count) {}

  int GetCount() const override { return this->RangeCount(); }
  const I& Item(int index) const override {
    return Converter::Convert(ContainerAccess::At(*this->container_, this->first_ + index));
  }
};

// Read-only view of values over another value vector: GetValue(i) is the
// source's GetValue(first + i), converted.
template <class V, class Source = IConstValueVector<V>, class Converter = TValueIdentityConverter<V, V>>
class TConstValueVectorAdapter : public IConstValueVector<V>,
                                 public VectorAdapterDetail::CRange<const Source> {
  using Range = VectorAdapterDetail::CRange<const Source>;

 public:
  TConstValueVectorAdapter() = default;
  explicit TConstValueVectorAdapter(const Source* source, int first = 0, int count = -1)
      : Range(source, first, count) {}
  explicit TConstValueVectorAdapter(const Source& source, int first = 0, int count = -1)
      : Range(&source, first, count) {}

  int GetCount() const override { return this->RangeCount(); }
  V GetValue(int index) const override {
    return Converter::Convert(this->container_->GetValue(this->first_ + index));
  }
};

}  // namespace Omber::Containers
