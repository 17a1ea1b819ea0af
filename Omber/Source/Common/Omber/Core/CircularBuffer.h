#pragma once

// TCircularBuffer<T>: a ring of a power-of-two number of elements. Users keep
// the position and index the buffer with (position & mask), so wrapping
// costs one AND.
//
// SetCount(n) rounds n up to a power of two (n itself when it is a power of
// two of 2 or more; 1 for 0 and 2 for 1). Only when the size changes is the
// buffer replaced (old contents are not kept; new elements are zero); the
// position is never touched. A new buffer has one element, mask 0, position 0.
//
// Thread safety: none. SetCount allocates when the size changes; everything
// else is real-time safe.

#include <Omber/Containers/Vector.h>

#include <cstdint>

namespace Omber::Core {

template <class T>
class TCircularBuffer : public virtual Containers::ICount {
 public:
  TCircularBuffer() : buffer(new T[1]()) {}
  TCircularBuffer(const TCircularBuffer&) = delete;
  TCircularBuffer& operator=(const TCircularBuffer&) = delete;
  ~TCircularBuffer() override { delete[] buffer; }

  // The size.
  int GetCount() const override { return size; }
  virtual void SetCount(int n) {
    const int newSize = RoundUpToPowerOfTwo(n);
    if (newSize == size) return;
    T* fresh = new T[newSize]();
    delete[] buffer;
    buffer = fresh;
    size = newSize;
    mask = newSize - 1;
  }

  T* GetBuffer() { return buffer; }
  const T* GetBuffer() const { return buffer; }
  int GetMask() const { return mask; }
  int GetPosition() const { return position; }
  void SetPosition(int newPosition) { position = newPosition; }
  // The element at (index & mask).
  T& operator[](int index) { return buffer[index & mask]; }
  const T& operator[](int index) const { return buffer[index & mask]; }

  // The size SetCount gives for n: 1 for n <= 0, 2 for 1, else the smallest
  // power of two not below n (saturating at 2^30).
  static int RoundUpToPowerOfTwo(int n) {
    if (n <= 0) return 1;
    if (n == 1) return 2;
    if (n > (1 << 30)) return 1 << 30;
    int size = 2;
    while (size < n) size <<= 1;
    return size;
  }

 private:
  T* buffer;
  std::int32_t mask = 0;
  std::int32_t position = 0;
  std::int32_t size = 1;
};

}  // namespace Omber::Core
