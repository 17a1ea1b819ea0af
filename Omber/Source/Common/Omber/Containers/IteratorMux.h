#pragma once

// Iterators that chain others.
//
// TIteratorMux, TConstIteratorMux, TConstValueIteratorMux: the items of a
// first iterator, then those of a second. A missing iterator counts as empty.
// They delete their two iterators when built with kOwned.
//
// TConstValueIteratorStdMux: the items of a list of iterators, in list order,
// passing over missing iterators and iterators without items. It owns the
// iterators it is given.
//
// Thread safety: none.

#include <Omber/Containers/Iterator.h>
#include <Omber/Core/Ownership.h>

#include <cstddef>
#include <vector>

namespace Omber::Containers {

namespace IteratorMuxDetail {
// Walk of two iterators of the interface I, first then second.
template <class I>
class TTwoIterators : public I {
 public:
  TTwoIterators(I* first, I* second, Core::EOwnership ownership)
      : first_(first), second_(second), current_(first), ownership_(ownership) {}
  ~TTwoIterators() override {
    if (ownership_ == Core::kOwned) {
      delete first_;
      delete second_;
    }
  }
  TTwoIterators(const TTwoIterators&) = delete;
  TTwoIterators& operator=(const TTwoIterators&) = delete;

  bool IsNull() const override { return !current_ || current_->IsNull(); }
  void Null() override {
    if (first_) first_->Null();
    if (second_) second_->Null();
  }
  void First() override {
    current_ = first_;
    if (first_) first_->First();
    if (!first_ || first_->IsNull()) StartSecond();
  }
  void Next() override {
    if (!current_) return;
    current_->Next();
    if (current_ == first_ && first_->IsNull()) StartSecond();
  }

  I* GetFirst() const { return first_; }
  I* GetSecond() const { return second_; }

 protected:
  void StartSecond() {
    current_ = second_;
    if (second_) second_->First();
  }

  I* first_;
  I* second_;
  I* current_;
  Core::EOwnership ownership_;
};
}  // namespace IteratorMuxDetail

template <class T, class I = IIterator<T>>
class TIteratorMux : public IteratorMuxDetail::TTwoIterators<I> {
 public:
  TIteratorMux(I* first, I* second, Core::EOwnership ownership = Core::kNotOwned)
      : IteratorMuxDetail::TTwoIterators<I>(first, second, ownership) {}
  const T* Item() const override { return static_cast<const I*>(this->current_)->Item(); }
  T* Item() override { return this->current_->Item(); }
};

template <class T, class I = IConstIterator<T>>
class TConstIteratorMux : public IteratorMuxDetail::TTwoIterators<I> {
 public:
  TConstIteratorMux(I* first, I* second, Core::EOwnership ownership = Core::kNotOwned)
      : IteratorMuxDetail::TTwoIterators<I>(first, second, ownership) {}
  const T* Item() const override { return this->current_->Item(); }
};

template <class T, class I = IConstValueIterator<T>>
class TConstValueIteratorMux : public IteratorMuxDetail::TTwoIterators<I> {
 public:
  TConstValueIteratorMux(I* first, I* second, Core::EOwnership ownership = Core::kNotOwned)
      : IteratorMuxDetail::TTwoIterators<I>(first, second, ownership) {}
  T Item() const override { return this->current_->Item(); }
};

template <class T, class I = IConstValueIterator<T>>
class TConstValueIteratorStdMux : public I {
 public:
  TConstValueIteratorStdMux() = default;
  ~TConstValueIteratorStdMux() override {
    for (I* iterator : iterators_) delete iterator;
  }
  TConstValueIteratorStdMux(const TConstValueIteratorStdMux&) = delete;
  TConstValueIteratorStdMux& operator=(const TConstValueIteratorStdMux&) = delete;

  // Appends an entry (null allowed) and takes ownership of the iterator.
  void Add(I* iterator) {
    iterators_.push_back(iterator);
    current_ = iterators_.size();
  }
  std::size_t GetEntriesCount() const { return iterators_.size(); }

  bool IsNull() const override {
    return current_ >= iterators_.size() || !iterators_[current_] || iterators_[current_]->IsNull();
  }
  void Null() override {
    for (I* iterator : iterators_)
      if (iterator) iterator->Null();
    current_ = iterators_.size();
  }
  // The first item of the first entry that has one.
  void First() override { StartFrom(0); }
  void Next() override {
    if (current_ >= iterators_.size()) return;
    I* iterator = iterators_[current_];
    if (iterator) {
      iterator->Next();
      if (!iterator->IsNull()) return;
    }
    StartFrom(current_ + 1);
  }
  T Item() const override { return iterators_[current_]->Item(); }

 private:
  void StartFrom(std::size_t entry) {
    for (current_ = entry; current_ < iterators_.size(); ++current_) {
      I* iterator = iterators_[current_];
      if (!iterator) continue;
      iterator->First();
      if (!iterator->IsNull()) return;
    }
  }

  std::vector<I*> iterators_;
  std::size_t current_ = 0;
};

}  // namespace Omber::Containers
