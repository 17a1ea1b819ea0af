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
      : first(first), second(second), current(first), ownership(ownership) {}
  ~TTwoIterators() override {
    if (ownership == Core::kOwned) {
      delete first;
      delete second;
    }
  }
  TTwoIterators(const TTwoIterators&) = delete;
  TTwoIterators& operator=(const TTwoIterators&) = delete;

  bool IsNull() const override { return !current || current->IsNull(); }
  void Null() override {
    if (first) first->Null();
    if (second) second->Null();
  }
  void First() override {
    current = first;
    if (first) first->First();
    if (!first || first->IsNull()) StartSecond();
  }
  void Next() override {
    if (!current) return;
    current->Next();
    if (current == first && first->IsNull()) StartSecond();
  }

  I* GetFirst() const { return first; }
  I* GetSecond() const { return second; }

 protected:
  void StartSecond() {
    current = second;
    if (second) second->First();
  }

  I* first;
  I* second;
  I* current;
  Core::EOwnership ownership;
};
}  // namespace IteratorMuxDetail

template <class T, class I = IIterator<T>>
class TIteratorMux : public IteratorMuxDetail::TTwoIterators<I> {
 public:
  TIteratorMux(I* first, I* second, Core::EOwnership ownership = Core::kNotOwned)
      : IteratorMuxDetail::TTwoIterators<I>(first, second, ownership) {}
  const T* Item() const override { return static_cast<const I*>(this->current)->Item(); }
  T* Item() override { return this->current->Item(); }
};

template <class T, class I = IConstIterator<T>>
class TConstIteratorMux : public IteratorMuxDetail::TTwoIterators<I> {
 public:
  TConstIteratorMux(I* first, I* second, Core::EOwnership ownership = Core::kNotOwned)
      : IteratorMuxDetail::TTwoIterators<I>(first, second, ownership) {}
  const T* Item() const override { return this->current->Item(); }
};

template <class T, class I = IConstValueIterator<T>>
class TConstValueIteratorMux : public IteratorMuxDetail::TTwoIterators<I> {
 public:
  TConstValueIteratorMux(I* first, I* second, Core::EOwnership ownership = Core::kNotOwned)
      : IteratorMuxDetail::TTwoIterators<I>(first, second, ownership) {}
  T Item() const override { return this->current->Item(); }
};

template <class T, class I = IConstValueIterator<T>>
class TConstValueIteratorStdMux : public I {
 public:
  TConstValueIteratorStdMux() = default;
  ~TConstValueIteratorStdMux() override {
    for (I* iterator : iterators) delete iterator;
  }
  TConstValueIteratorStdMux(const TConstValueIteratorStdMux&) = delete;
  TConstValueIteratorStdMux& operator=(const TConstValueIteratorStdMux&) = delete;

  // Appends an entry (null allowed) and takes ownership of the iterator.
  void Add(I* iterator) {
    iterators.push_back(iterator);
    current = iterators.size();
  }
  std::size_t GetEntriesCount() const { return iterators.size(); }

  bool IsNull() const override {
    return current >= iterators.size() || !iterators[current] || iterators[current]->IsNull();
  }
  void Null() override {
    for (I* iterator : iterators)
      if (iterator) iterator->Null();
    current = iterators.size();
  }
  // The first item of the first entry that has one.
  void First() override { StartFrom(0); }
  void Next() override {
    if (current >= iterators.size()) return;
    I* iterator = iterators[current];
    if (iterator) {
      iterator->Next();
      if (!iterator->IsNull()) return;
    }
    StartFrom(current + 1);
  }
  T Item() const override { return iterators[current]->Item(); }

 private:
  void StartFrom(std::size_t entry) {
    for (current = entry; current < iterators.size(); ++current) {
      I* iterator = iterators[current];
      if (!iterator) continue;
      iterator->First();
      if (!iterator->IsNull()) return;
    }
  }

  std::vector<I*> iterators;
  std::size_t current = 0;
};

}  // namespace Omber::Containers
