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
  TConstValueIteratorCArrayAdapter(const E* array, int count) : array_(array), count_(count) {}

  bool IsNull() const override { return !array_ || index_ < 0 || index_ >= count_; }
  void Null() override { index_ = -1; }
  void First() override { index_ = 0; }
  void Next() override {
    if (index_ >= 0 && index_ < count_) ++index_;
  }
  V Item() const override { return Converter::Convert(array_[index_]); }

 private:
  const E* array_;
  int index_ = -1;
  int count_;
};

}  // namespace Omber::Containers
