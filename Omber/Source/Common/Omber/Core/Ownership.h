#pragma once
// Ownership vocabulary: every interface that receives an object says who
// deletes it, with an EOwnership flag, and keeps the object in a TOwnership
// holder (pointer plus flag).
//
// Thread safety: holders are plain values; one thread at a time.
// Real-time safety: destroying or resetting an owning holder deletes its
// pointee, which may free memory; non-owning holders never allocate or free.

#include <utility>

namespace Omber::Core {

// Passed by value with every object handed over. Only these two values are
// used; every holder treats any value other than kOwned as not owned.
enum EOwnership : int {
  kNotOwned = 0,  // the receiver keeps a reference only; the caller deletes the object
  kOwned = 1,     // the receiver deletes the object when it no longer needs it
};

// An object that can be deleted without knowing its type.
class IDestroy {
 public:
  virtual ~IDestroy() = default;
};

// A type-erased holder: heterogeneous containers (the dynamic object keeps
// one per interface) store IVoid and get the held object's address back.
class IVoid : public virtual IDestroy {
 public:
  virtual void* ToVoid() = 0;
  virtual const void* ToVoid() const = 0;
};

// A pointer and whether the holder deletes it. Code reads and writes both
// fields directly (for example, setting `ownership` to kNotOwned takes the
// object back out before the holder is destroyed).
template <class T>
class TOwnership : public virtual IVoid {
 public:
  TOwnership() = default;
  TOwnership(T* p, EOwnership o) : pointer(p), ownership(o) {}
  // Holders transfer their object; a copy would delete it twice.
  TOwnership(const TOwnership&) = delete;
  TOwnership& operator=(const TOwnership&) = delete;
  TOwnership(TOwnership&& other) noexcept : pointer(other.pointer), ownership(other.ownership) {
    other.pointer = nullptr;
    other.ownership = kOwned;
  }
  TOwnership& operator=(TOwnership&& other) noexcept {
    if (this != &other) {
      Reset(other.pointer, other.ownership);
      other.pointer = nullptr;
      other.ownership = kOwned;
    }
    return *this;
  }
  ~TOwnership() override {
    DeleteIfOwned();
    ownership = kOwned;
    pointer = nullptr;
  }

  // Stores another pointer; the old pointee is deleted when it was owned and
  // differs from the new one.
  void Reset(T* p = nullptr, EOwnership o = kNotOwned) {
    if (p != pointer) DeleteIfOwned();
    pointer = p;
    ownership = o;
  }

  bool IsOwned() const { return ownership == kOwned; }
  T* Get() const { return pointer; }
  T* operator->() const { return pointer; }
  T& operator*() const { return *pointer; }

  void* ToVoid() override { return const_cast<void*>(static_cast<const void*>(pointer)); }
  const void* ToVoid() const override { return pointer; }

  T* pointer = nullptr;
  EOwnership ownership = kNotOwned;

 protected:
  void DeleteIfOwned() {
    if (ownership == kOwned && pointer != nullptr) delete pointer;
  }
};

// A holder for objects with a `Clone()` operation that returns a new object:
// copying the holder copies the object, and the copy always owns its clone.
template <class T>
class TOwnershipWithClone : public TOwnership<T> {
 public:
  TOwnershipWithClone() = default;
  TOwnershipWithClone(T* p, EOwnership o) : TOwnership<T>(p, o) {}
  TOwnershipWithClone(const TOwnershipWithClone& other)
      : TOwnership<T>(other.pointer != nullptr ? other.pointer->Clone() : nullptr, kOwned) {}
  TOwnershipWithClone(TOwnershipWithClone&& other) noexcept = default;
  TOwnershipWithClone& operator=(const TOwnershipWithClone& other) {
    if (this != &other) {
      // Clone first: the source may be reached through our own pointee.
      T* copy = other.pointer != nullptr ? other.pointer->Clone() : nullptr;
      this->Reset(copy, kOwned);
    }
    return *this;
  }
  TOwnershipWithClone& operator=(TOwnershipWithClone&& other) noexcept {
    TOwnership<T>::operator=(std::move(other));
    return *this;
  }
  ~TOwnershipWithClone() override = default;
};

}  // namespace Omber::Core
