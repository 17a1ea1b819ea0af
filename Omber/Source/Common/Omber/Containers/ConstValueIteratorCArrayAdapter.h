#pragma once

// TConstValueIteratorCArrayAdapter<V, E>: an iterator of values over a C
// array of `count` elements of type E (not owned; it must outlive the
// iterator), each handed out through the converter (a CCharString as its
// text, say). It is null until First, and whenever the array is null or the
// index lies outside 0 to count - 1.

#include <Omber/Containers/Converter.h>
#include <Omber/Containers/Iterator.h>

namespace Omber::Containers {

template <class V, class E = V, class Converter = TValueIdentityConverter<V, E>>
class TConstValueIteratorCArrayAdapter : public IConstValueIterator<V> {
 public:
  TConstValueIteratorCArrayAdapter(const E* array, int count) : array(array), count(count) {}

  bool IsNull() const override { return !array || index < 0 || index >= count; }
  void Null() override { index = -1; }
  void First() override { index = 0; }
  void Next() override {
    if (index >= 0 && index < count) ++index;
  }
  V Item() const override { return Converter::Convert(array[index]); }

 private:
  const E* array;
  int index = -1;
  int count;
};

}  // namespace Omber::Containers
