#pragma once
// Reference-counted items: one value shared by several holders, deleted by
// the Release that brings its count to 0.
//
//   IRefCountItem<T>     the interface; T is the item as handed out: a
//                        pointer (X*), a reference (X&, X const&) or char const*.
//   RefCountItem<T, P>   plain count: one thread at a time.
//   MTRefCountItem<T, P> atomic count: Retain and Release from any thread; the
//                        item is deleted on the thread of the last Release.
//   RefCountItemPtr<T>   a holder of one reference (element of value vectors).
//
// P is the item's storage: OwnedPtr<X> (deletes its X through X's virtual
// destructor) or CCharString (a copy of a text; Item() returns its characters).
//
// Real-time safety: Retain never allocates or blocks; the last Release frees
// the item and its storage. A new item has count 1 (the creator's reference).

#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace Omber::Core {

// Storage that owns one object and deletes it with itself.
template <class X>
class OwnedPtr {
 public:
  OwnedPtr() = default;
  explicit OwnedPtr(X* p) : pointer_(p) {}
  OwnedPtr(const OwnedPtr&) = delete;
  OwnedPtr& operator=(const OwnedPtr&) = delete;
  OwnedPtr(OwnedPtr&& other) noexcept : pointer_(other.pointer_) { other.pointer_ = nullptr; }
  OwnedPtr& operator=(OwnedPtr&& other) noexcept {
    if (this != &other) {
      delete pointer_;
      pointer_ = other.pointer_;
      other.pointer_ = nullptr;
    }
    return *this;
  }
  ~OwnedPtr() { delete pointer_; }

  X* Get() const { return pointer_; }
  X* operator->() const { return pointer_; }
  X& operator*() const { return *pointer_; }

 private:
  X* pointer_ = nullptr;
};

template <class T>
class IRefCountItem {
 public:
  // What the item designates: X for X* and X&, char const for char const*.
  using Element = std::remove_pointer_t<std::remove_reference_t<T>>;

  virtual void Retain() = 0;
  // Gives one reference back; the item deletes itself when none is left.
  virtual void Release() = 0;
  virtual int GetRefCount() const = 0;
  virtual T Item() = 0;
  virtual Element* operator->() = 0;
  virtual operator Element&() = 0;  // NOLINT(google-explicit-constructor)
  virtual operator Element*() = 0;  // NOLINT(google-explicit-constructor)
  virtual ~IRefCountItem() = default;
};

namespace Detail {

// Reads the item as T out of its storage.
template <class T, class P>
T ItemFromStorage(P& storage) {
  if constexpr (std::is_reference_v<T>) {
    return *storage.Get();
  } else if constexpr (requires { storage.Get(); }) {
    return storage.Get();
  } else {
    return static_cast<T>(storage);  // a string converts to its characters
  }
}

template <class T>
std::remove_pointer_t<std::remove_reference_t<T>>* AddressOfItem(T item) {
  if constexpr (std::is_reference_v<T>) {
    return &item;
  } else {
    return item;
  }
}

// The storage and the item accessors shared by both counting policies.
template <class T, class P>
class TRefCountItemBase : public IRefCountItem<T> {
 public:
  using Element = typename IRefCountItem<T>::Element;

  T Item() override { return ItemFromStorage<T>(item_); }
  Element* operator->() override { return AddressOfItem<T>(Item()); }
  operator Element&() override { return *AddressOfItem<T>(Item()); }
  operator Element*() override { return AddressOfItem<T>(Item()); }

 protected:
  template <class... A>
  explicit TRefCountItemBase(A&&... args) : item_(std::forward<A>(args)...) {}

  P item_;
};

}  // namespace Detail

// Count without synchronisation: all Retain and Release calls come from one
// thread at a time.
template <class T, class P>
class RefCountItem : public Detail::TRefCountItemBase<T, P> {
 public:
  // Builds the storage from the arguments (a new X* for OwnedPtr<X>, a text
  // for CCharString).
  template <class... A>
  explicit RefCountItem(A&&... args) : Detail::TRefCountItemBase<T, P>(std::forward<A>(args)...) {}
  RefCountItem(const RefCountItem&) = delete;
  RefCountItem& operator=(const RefCountItem&) = delete;

  void Retain() override { ++count_; }
  void Release() override {
    if (--count_ == 0) delete this;
  }
  int GetRefCount() const override { return count_; }

 private:
  std::int32_t count_ = 1;
};

// Count changed by atomic read-modify-write with a full barrier, so that
// holders on different threads may share the item. GetRefCount gives a
// momentary value while others change it.
template <class T, class P>
class MTRefCountItem : public Detail::TRefCountItemBase<T, P> {
 public:
  template <class... A>
  explicit MTRefCountItem(A&&... args) : Detail::TRefCountItemBase<T, P>(std::forward<A>(args)...) {}
  MTRefCountItem(const MTRefCountItem&) = delete;
  MTRefCountItem& operator=(const MTRefCountItem&) = delete;

  void Retain() override { count_.fetch_add(1, std::memory_order_seq_cst); }
  void Release() override {
    // The full barrier orders every use of the item by this holder before
    // the deletion that another thread's last Release may perform.
    if (count_.fetch_sub(1, std::memory_order_seq_cst) == 1) delete this;
  }
  int GetRefCount() const override { return count_.load(std::memory_order_relaxed); }

 private:
  std::atomic<std::int32_t> count_{1};
};

// Holds one reference on an item, or nothing. Not thread-safe itself (the
// item may be; see MTRefCountItem).
template <class T>
class RefCountItemPtr {
 public:
  RefCountItemPtr() = default;
  // Takes a reference of its own: the item is retained.
  explicit RefCountItemPtr(IRefCountItem<T>* item) { Assign(item); }
  RefCountItemPtr(const RefCountItemPtr& other) { Assign(other.item_); }
  RefCountItemPtr(RefCountItemPtr&& other) noexcept : item_(other.item_) { other.item_ = nullptr; }
  ~RefCountItemPtr() { Assign(nullptr); }

  RefCountItemPtr& operator=(const RefCountItemPtr& other) {
    Assign(other.item_);
    return *this;
  }
  RefCountItemPtr& operator=(RefCountItemPtr&& other) noexcept {
    if (this != &other) {
      IRefCountItem<T>* old = item_;
      item_ = other.item_;
      other.item_ = nullptr;
      if (old != nullptr) old->Release();
    }
    return *this;
  }
  RefCountItemPtr& operator=(IRefCountItem<T>* item) {
    Assign(item);
    return *this;
  }

  IRefCountItem<T>* Get() const { return item_; }
  IRefCountItem<T>* operator->() const { return item_; }
  IRefCountItem<T>& operator*() const { return *item_; }
  bool IsNull() const { return item_ == nullptr; }
  explicit operator bool() const { return item_ != nullptr; }

 private:
  // Retains the incoming item before the held one is released, so that
  // assigning an item to the holder that already has it keeps it alive. The
  // field is updated before the old item is released, so code run by that
  // release never sees a dangling pointer here.
  void Assign(IRefCountItem<T>* item) {
    if (item != nullptr) item->Retain();
    IRefCountItem<T>* old = item_;
    item_ = item;
    if (old != nullptr) old->Release();
  }

  IRefCountItem<T>* item_ = nullptr;
};

}  // namespace Omber::Core
