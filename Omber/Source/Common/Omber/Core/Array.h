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
      : constructElements(constructElements), allocator(allocator) {
    if (count > 0) {
      data = Allocate(count);
      ConstructDefault(data, 0, count);
      capacity = this->count = count;
    }
  }
  // capacity = count = the source's count, its flag, copies of its used
  // elements, and the allocator object that `allocator` supplies.
  Array(const Array& other, IMemAllocator* allocator = nullptr)
      : constructElements(other.constructElements),
        allocator(allocator ? allocator->GetArrayAllocator() : nullptr) {
    if (other.count > 0) {
      data = Allocate(other.count);
      CopyConstruct(data, other.data, other.count);
      capacity = count = other.count;
    }
  }
  Array& operator=(const Array& other) {
    Assign(other);
    return *this;
  }
  ~Array() {
    DestroyAll();
    Release(data, capacity);
    delete allocator;
  }

  int GetCount() const { return count; }
  int GetCapacity() const { return capacity; }
  bool IsConstructingElements() const { return constructElements; }
  T* GetData() { return data; }
  const T* GetData() const { return data; }
  // No range check: callers stay below GetCount().
  T& operator[](int index) { return data[index]; }
  const T& operator[](int index) const { return data[index]; }
  T* begin() { return data; }
  T* end() { return data + count; }
  const T* begin() const { return data; }
  const T* end() const { return data + count; }

  // Addresses of the array's own count and data fields; fixed for its lifetime.
  const std::int32_t* GetCountAddress() const { return countAddress; }
  T* const* GetDataAddress() const { return dataAddress; }

  // Resizes to n elements (a negative n counts as 0); new elements are
  // value-initialised. Reallocates to exactly n when n passes the capacity.
  void SetCount(int n) { Resize(n, nullptr); }
  // The same, new elements being copies of `fill` (which may be an element
  // of this array). With the flag clear, slots coming back into use are
  // assigned `fill`.
  void SetCount(int n, const T& fill) { Resize(n, &fill); }

  // Makes the capacity at least n (exactly n when it grows); the count stays.
  void Reserve(int n) {
    if (capacity >= n) return;
    T* fresh = Allocate(n);
    const int kept = LiveCount();
    MoveOver(fresh, kept);
    if (!constructElements) ConstructDefault(fresh, kept, n);
    data = fresh;
    capacity = n;
  }

  // Appends one element (a copy of `item`, which may be an element of this array).
  void Add(const T& item) { SetCount(count + 1, item); }

 private:
  // Slots holding live elements.
  int LiveCount() const { return constructElements ? count : capacity; }

  T* Allocate(int n) {
    const std::size_t size = sizeof(T) * std::size_t(n);
    if (allocator) return static_cast<T*>(allocator->Allocate(size));
    return static_cast<T*>(::operator new[](size, std::align_val_t(alignof(T))));
  }
  void Release(T* block, int n) {
    if (!block) return;
    if (allocator)
      allocator->Free(block, sizeof(T) * std::size_t(n));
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
    if (data) Destroy(data, 0, LiveCount());
  }

  // Copy-constructs the first `kept` live elements into `fresh`, then destroys
  // every old live element and frees the old buffer.
  void MoveOver(T* fresh, int kept) {
    CopyConstruct(fresh, data, kept);
    DestroyAll();
    Release(data, capacity);
  }

  void Resize(int n, const T* fill) {
    if (n < 0) n = 0;
    if (n == count) return;
    if (n <= capacity) {
      if (constructElements) {
        if (n < count) {
          Destroy(data, n, count);
        } else if (fill) {
          ConstructFill(data, count, n, *fill);
        } else {
          ConstructDefault(data, count, n);
        }
      } else if (fill) {
        for (int i = count; i < n; ++i) data[i] = *fill;
      }
      count = n;
      return;
    }
    // n passes the capacity: a buffer of exactly n elements. Everything is
    // built in it before the old buffer goes, since `fill` may live there.
    T* fresh = Allocate(n);
    const int kept = LiveCount();
    CopyConstruct(fresh, data, kept);
    if (!constructElements && fill)
      for (int i = count; i < kept; ++i) fresh[i] = *fill;
    if (fill)
      ConstructFill(fresh, kept, n, *fill);
    else
      ConstructDefault(fresh, kept, n);
    DestroyAll();
    Release(data, capacity);
    data = fresh;
    capacity = count = n;
  }

  void Assign(const Array& other) {
    // Read the source into a temporary first: it may be this array.
    const int n = other.count;
    T* copy =
        n > 0 ? static_cast<T*>(::operator new[](sizeof(T) * std::size_t(n), std::align_val_t(alignof(T))))
              : nullptr;
    CopyConstruct(copy, other.data, n);
    const bool newFlag = other.constructElements;

    if (n > capacity) {
      T* fresh = Allocate(n);
      CopyConstruct(fresh, copy, n);
      DestroyAll();
      Release(data, capacity);
      data = fresh;
      capacity = count = n;
    } else {
      const int live = LiveCount();
      for (int i = 0; i < n; ++i) {
        if (i < live)
          data[i] = copy[i];
        else
          new (data + i) T(copy[i]);
      }
      if (constructElements && count > n) Destroy(data, n, count);
      count = n;
    }

    if (constructElements && !newFlag) {
      // Every slot becomes live.
      ConstructDefault(data, count, capacity);
    } else if (!constructElements && newFlag) {
      // Only the counted slots stay live.
      Destroy(data, count, capacity);
    }
    constructElements = newFlag;

    Destroy(copy, 0, n);
    if (copy) ::operator delete[](copy, std::align_val_t(alignof(T)));
  }

  std::int32_t capacity = 0;
  std::int32_t count = 0;
  bool constructElements = true;
  T* data = nullptr;
  IMemAllocator* allocator = nullptr;
  std::int32_t* const countAddress = &count;
  T* const* const dataAddress = &data;
};

}  // namespace Omber::Core
