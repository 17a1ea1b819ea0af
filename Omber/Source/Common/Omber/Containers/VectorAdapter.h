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
      : first(first), count(count), container(container) {}

  void SetContainer(Container* newContainer, int newFirst = 0, int newCount = -1) {
    container = newContainer;
    first = newFirst;
    count = newCount;
  }
  Container* GetContainer() const { return container; }
  int GetFirst() const { return first; }
  // The count as given: -1 follows the container.
  int GetRangeCount() const { return count; }

 protected:
  // -1 covers the container from the first index on.
  int RangeCount() const {
    if (count >= 0) return count;
    if (!container) return 0;
    const int rest = ContainerAccess::Count(*container) - first;
    return rest > 0 ? rest : 0;
  }

  int first = 0;
  int count = -1;
  Container* container = nullptr;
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
    return Converter::Convert(ContainerAccess::At(*this->container, this->first + index));
  }
  I& Item(int index) override {
    return Converter::Convert(ContainerAccess::At(*this->container, this->first + index));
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
    return Converter::Convert(ContainerAccess::At(*this->container, this->first + index));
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
    return Converter::Convert(this->container->GetValue(this->first + index));
  }
};

}  // namespace Omber::Containers
