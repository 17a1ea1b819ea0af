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
  TCircularBuffer() : buffer_(new T[1]()) {}
  TCircularBuffer(const TCircularBuffer&) = delete;
  TCircularBuffer& operator=(const TCircularBuffer&) = delete;
  ~TCircularBuffer() override { delete[] buffer_; }

  // The size.
  int GetCount() const override { return size_; }
  virtual void SetCount(int n) {
    const int newSize = RoundUpToPowerOfTwo(n);
    if (newSize == size_) return;
    T* fresh = new T[newSize]();
    delete[] buffer_;
    buffer_ = fresh;
    size_ = newSize;
    mask_ = newSize - 1;
  }

  T* GetBuffer() { return buffer_; }
  const T* GetBuffer() const { return buffer_; }
  int GetMask() const { return mask_; }
  int GetPosition() const { return position_; }
  void SetPosition(int newPosition) { position_ = newPosition; }
  // The element at (index & mask).
  T& operator[](int index) { return buffer_[index & mask_]; }
  const T& operator[](int index) const { return buffer_[index & mask_]; }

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
  T* buffer_;
  std::int32_t mask_ = 0;
  std::int32_t position_ = 0;
  std::int32_t size_ = 1;
};

}  // namespace Omber::Core
