#pragma once

// Array<T>: a resizable array whose capacity is always exactly what was asked
// for, whose memory may come from an allocator object that the array owns,
// and whose element-construction flag decides which slots hold live elements:
//   flag set   - exactly the first count slots; elements are constructed and
//                destroyed one by one as the count moves;
//   flag clear - every slot up to the capacity; the count only says how many
//                are in use, so slots past it keep their values.
// New elements are value-initialised (numbers become 0).
//
// The array publishes the addresses of its own count and data fields, so that
// a peer that reads a {data, count} view of it sees the current values.
//
// Contract: an array is used by one thread at a time. SetCount, Reserve and
// assignment allocate only when the count passes the capacity; call Reserve
// ahead of real-time use. Destruction ends the process if the allocator
// throws while freeing.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace Omber::Core {

// Source of raw memory for arrays.
class IMemAllocator {
 public:
  // A block of `size` bytes.
  virtual void* Allocate(std::size_t size) = 0;
  // Frees a block obtained from Allocate with the same size.
  virtual void Free(void* block, std::size_t size) = 0;
  // The allocator object that an array built with this allocator keeps and
  // owns (a new object, or null for plain new[] memory).
  virtual IMemAllocator* GetArrayAllocator() = 0;
  virtual ~IMemAllocator() = default;
};

template <class T>
class Array {
 public:
  // An empty array that constructs its elements one by one.
  Array() = default;
  // `count` live elements, value-initialised; with `constructElements` clear
  // the array behaves as described at the top. The array owns `allocator`.
  explicit Array(int count, bool constructElements = true, IMemAllocator* allocator = nullptr)
      : constructElements_(constructElements), allocator_(allocator) {
    if (count > 0) {
      data_ = Allocate(count);
      ConstructDefault(data_, 0, count);
      capacity_ = this->count_ = count;
    }
  }
  // capacity = count = the source's count, its flag, copies of its used
  // elements, and the allocator object that `allocator` supplies.
  Array(const Array& other, IMemAllocator* allocator = nullptr)
      : constructElements_(other.constructElements_),
        allocator_(allocator ? allocator->GetArrayAllocator() : nullptr) {
    if (other.count_ > 0) {
      data_ = Allocate(other.count_);
      CopyConstruct(data_, other.data_, other.count_);
      capacity_ = count_ = other.count_;
    }
  }
  Array& operator=(const Array& other) {
    Assign(other);
    return *this;
  }
  ~Array() {
    DestroyAll();
    Release(data_, capacity_);
    delete allocator_;
  }

  int GetCount() const { return count_; }
  int GetCapacity() const { return capacity_; }
  bool IsConstructingElements() const { return constructElements_; }
  T* GetData() { return data_; }
  const T* GetData() const { return data_; }
  // No range check: callers stay below GetCount().
  T& operator[](int index) { return data_[index]; }
  const T& operator[](int index) const { return data_[index]; }
  T* begin() { return data_; }
  T* end() { return data_ + count_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + count_; }

  // Addresses of the array's own count and data fields; fixed for its lifetime.
  const std::int32_t* GetCountAddress() const { return countAddress_; }
  T* const* GetDataAddress() const { return dataAddress_; }

  // Resizes to n elements (a negative n counts as 0); new elements are
  // value-initialised. Reallocates to exactly n when n passes the capacity.
  void SetCount(int n) { Resize(n, nullptr); }
  // The same, new elements being copies of `fill` (which may be an element
  // of this array). With the flag clear, slots coming back into use are
  // assigned `fill`.
  void SetCount(int n, const T& fill) { Resize(n, &fill); }

  // Makes the capacity at least n (exactly n when it grows); the count stays.
  void Reserve(int n) {
    if (capacity_ >= n) return;
    T* fresh = Allocate(n);
    const int kept = LiveCount();
    MoveOver(fresh, kept);
    if (!constructElements_) ConstructDefault(fresh, kept, n);
    data_ = fresh;
    capacity_ = n;
  }

  // Appends one element (a copy of `item`, which may be an element of this array).
  void Add(const T& item) { SetCount(count_ + 1, item); }

 private:
  // Slots holding live elements.
  int LiveCount() const { return constructElements_ ? count_ : capacity_; }

  T* Allocate(int n) {
    const std::size_t size = sizeof(T) * std::size_t(n);
    if (allocator_) return static_cast<T*>(allocator_->Allocate(size));
    return static_cast<T*>(::operator new[](size, std::align_val_t(alignof(T))));
  }
  void Release(T* block, int n) {
    if (!block) return;
    if (allocator_)
      allocator_->Free(block, sizeof(T) * std::size_t(n));
    else
      ::operator delete[](block, std::align_val_t(alignof(T)));
  }

  static void ConstructDefault(T* at, int from, int to) {
    for (int i = from; i < to; ++i) new (at + i) T();
  }
  static void ConstructFill(T* at, int from, int to, const T& fill) {
    for (int i = from; i < to; ++i) new (at + i) T(fill);
  }
  static void CopyConstruct(T* to, const T* from, int n) {
    for (int i = 0; i < n; ++i) new (to + i) T(from[i]);
  }
  static void Destroy(T* at, int from, int to) {
    for (int i = from; i < to; ++i) at[i].~T();
  }
  void DestroyAll() {
    if (data_) Destroy(data_, 0, LiveCount());
  }

  // Copy-constructs the first `kept` live elements into `fresh`, then destroys
  // every old live element and frees the old buffer.
  void MoveOver(T* fresh, int kept) {
    CopyConstruct(fresh, data_, kept);
    DestroyAll();
    Release(data_, capacity_);
  }

  void Resize(int n, const T* fill) {
    if (n < 0) n = 0;
    if (n == count_) return;
    if (n <= capacity_) {
      if (constructElements_) {
        if (n < count_) {
          Destroy(data_, n, count_);
        } else if (fill) {
          ConstructFill(data_, count_, n, *fill);
        } else {
          ConstructDefault(data_, count_, n);
        }
      } else if (fill) {
        for (int i = count_; i < n; ++i) data_[i] = *fill;
      }
      count_ = n;
      return;
    }
    // n passes the capacity: a buffer of exactly n elements. Everything is
    // built in it before the old buffer goes, since `fill` may live there.
    T* fresh = Allocate(n);
    const int kept = LiveCount();
    CopyConstruct(fresh, data_, kept);
    if (!constructElements_ && fill)
      for (int i = count_; i < kept; ++i) fresh[i] = *fill;
    if (fill)
      ConstructFill(fresh, kept, n, *fill);
    else
      ConstructDefault(fresh, kept, n);
    DestroyAll();
    Release(data_, capacity_);
    data_ = fresh;
    capacity_ = count_ = n;
  }

  void Assign(const Array& other) {
    // Read the source into a temporary first: it may be this array.
    const int n = other.count_;
    T* copy =
        n > 0 ? static_cast<T*>(::operator new[](sizeof(T) * std::size_t(n), std::align_val_t(alignof(T))))
              : nullptr;
    CopyConstruct(copy, other.data_, n);
    const bool newFlag = other.constructElements_;

    if (n > capacity_) {
      T* fresh = Allocate(n);
      CopyConstruct(fresh, copy, n);
      DestroyAll();
      Release(data_, capacity_);
      data_ = fresh;
      capacity_ = count_ = n;
    } else {
      const int live = LiveCount();
      for (int i = 0; i < n; ++i) {
        if (i < live)
          data_[i] = copy[i];
        else
          new (data_ + i) T(copy[i]);
      }
      if (constructElements_ && count_ > n) Destroy(data_, n, count_);
      count_ = n;
    }

    if (constructElements_ && !newFlag) {
      // Every slot becomes live.
      ConstructDefault(data_, count_, capacity_);
    } else if (!constructElements_ && newFlag) {
      // Only the counted slots stay live.
      Destroy(data_, count_, capacity_);
    }
    constructElements_ = newFlag;

    Destroy(copy, 0, n);
    if (copy) ::operator delete[](copy, std::align_val_t(alignof(T)));
  }

  std::int32_t capacity_ = 0;
  std::int32_t count_ = 0;
  bool constructElements_ = true;
  T* data_ = nullptr;
  IMemAllocator* allocator_ = nullptr;
  std::int32_t* const countAddress_ = &count_;
  T* const* const dataAddress_ = &data_;
};

}  // namespace Omber::Core
