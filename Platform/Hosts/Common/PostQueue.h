#pragma once
// A bounded queue that any number of threads post to and one thread takes
// from (a host's main or render thread), for what a plug-in sends its host
// from threads of its own: automation requests, MIDI. Post and Take never
// wait and never allocate (the cells are allocated once, at construction).
// A post that finds the queue full is refused: it returns false and is
// counted, so that nothing is dropped unseen. Requests come out in the order
// their posts claimed their places.
//
// The cells follow D. Vyukov's bounded queue: each cell's sequence says whose
// turn it is. Equal to a position, the cell is free for the post that claims
// that position; one past it, the cell holds that post's item for the taker,
// which hands it back for the next lap (position + capacity).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

namespace HostCommon {

template <typename T>
class TPostQueue {
  static_assert(std::is_trivially_copyable_v<T>, "items are copied into and out of the cells");

 public:
  // `capacity` is rounded up to a power of two (at least 2).
  explicit TPostQueue(std::size_t capacity = 1024) {
    std::size_t size = 2;
    while (size < capacity) size *= 2;
    cells_ = std::make_unique<CCell[]>(size);
    mask_ = size - 1;
    for (std::size_t i = 0; i < size; ++i) cells_[i].sequence.store(i, std::memory_order_relaxed);
  }
  TPostQueue(const TPostQueue&) = delete;
  TPostQueue& operator=(const TPostQueue&) = delete;

  // Any thread.
  bool Post(const T& item) {
    std::size_t position = tail_.load(std::memory_order_relaxed);
    CCell* cell = nullptr;
    for (;;) {
      cell = &cells_[position & mask_];
      const std::size_t sequence = cell->sequence.load(std::memory_order_acquire);
      const auto lap = static_cast<std::ptrdiff_t>(sequence - position);
      if (lap == 0) {
        if (tail_.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) break;
      } else if (lap < 0) {
        refused_.fetch_add(1, std::memory_order_relaxed);
        return false;
      } else {
        position = tail_.load(std::memory_order_relaxed);
      }
    }
    cell->item = item;
    cell->sequence.store(position + 1, std::memory_order_release);
    return true;
  }
  // Posts refused so far (any thread).
  std::uint64_t GetRefused() const { return refused_.load(std::memory_order_relaxed); }
  // Items taken so far (any thread).
  std::uint64_t GetTaken() const { return taken_.load(std::memory_order_relaxed); }

  // The taking thread only: the items whose posts have claimed a place
  // (some may still be being written).
  std::size_t GetWaiting() const { return tail_.load(std::memory_order_acquire) - head_; }
  // The taking thread only: the oldest item; false when there is none or
  // when its post has not finished (a later call takes it).
  bool Take(T& item) {
    CCell& cell = cells_[head_ & mask_];
    if (cell.sequence.load(std::memory_order_acquire) != head_ + 1) return false;
    item = cell.item;
    cell.sequence.store(head_ + mask_ + 1, std::memory_order_release);
    ++head_;
    taken_.fetch_add(1, std::memory_order_relaxed);
    return true;
  }

 private:
  struct CCell {
    std::atomic<std::size_t> sequence{0};
    T item{};
  };

  std::unique_ptr<CCell[]> cells_;
  std::size_t mask_ = 0;
  alignas(64) std::atomic<std::size_t> tail_{0};
  alignas(64) std::size_t head_ = 0;
  std::atomic<std::uint64_t> refused_{0};
  std::atomic<std::uint64_t> taken_{0};
};

}  // namespace HostCommon
