#pragma once
// TAtomicSnapshot<R>: a small plain record that one side rewrites while
// another reads it whole, without a lock on the reading side and without
// ever seeing a record that is half old and half new (a sequence lock).
//
// The record is kept as atomic 64-bit words; a writer bumps the sequence
// number to odd, stores the words and bumps it to even again; a reader copies
// the words between two reads of an even, unchanged sequence number and
// retries otherwise. The words are stored with release and loaded with
// acquire order instead of fences around relaxed ones: a reader that sees a
// word of a write under way then sees that write's odd sequence number. On
// x86-64 these are the same plain moves, and ThreadSanitizer, which does not
// model fences, follows them.
//
// Threads: Read from any thread, real-time safe (it never blocks, and only
// spins while a write is under way, which takes a few stores). Write from one
// thread at a time: writers serialise themselves (the owner's lock).

#include <Omber/Core/Lock.h>
#include <Omber/System/CriticalSection.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Omber::Audio::Plugin {

template <class R>
class TAtomicSnapshot {
  static_assert(std::is_trivially_copyable_v<R>, "a snapshot holds a plain record");
  static constexpr int kWords =
      static_cast<int>((sizeof(R) + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t));

 public:
  explicit TAtomicSnapshot(const R& initial = R()) { Store(initial); }
  TAtomicSnapshot(const TAtomicSnapshot&) = delete;
  TAtomicSnapshot& operator=(const TAtomicSnapshot&) = delete;

  R Read() const {
    std::uint64_t words[kWords];
    for (;;) {
      const std::uint32_t before = sequence_.load(std::memory_order_acquire);
      if ((before & 1u) == 0) {
        for (int i = 0; i < kWords; ++i) words[i] = words_[i].load(std::memory_order_acquire);
        if (sequence_.load(std::memory_order_relaxed) == before) break;
      }
    }
    R record;
    std::memcpy(&record, words, sizeof(R));
    return record;
  }

  // One writer at a time.
  void Write(const R& record) {
    sequence_.fetch_add(1, std::memory_order_relaxed);
    Store(record);
    sequence_.fetch_add(1, std::memory_order_release);
  }

 private:
  void Store(const R& record) {
    std::uint64_t words[kWords] = {};
    std::memcpy(words, &record, sizeof(R));
    for (int i = 0; i < kWords; ++i) words_[i].store(words[i], std::memory_order_release);
  }

  std::atomic<std::uint32_t> sequence_{0};
  std::atomic<std::uint64_t> words_[kWords];
};

// A snapshot whose writers serialise themselves on a lock of its own:
// readers stay lock-free, writers (never the audio thread) edit a copy of
// the whole record.
template <class R>
class TLockedSnapshot {
 public:
  explicit TLockedSnapshot(const R& initial = R()) : snapshot_(initial) {}

  R Read() const { return snapshot_.Read(); }
  // Applies `edit` to a copy under the lock and stores the copy when it
  // differs (R's operator==); true when it was stored.
  template <class F>
  bool Edit(F edit) {
    Core::CLockGuard guard(lock_);
    R record = snapshot_.Read();
    const R before = record;
    edit(record);
    if (record == before) return false;
    snapshot_.Write(record);
    return true;
  }
  void Assign(const R& record) {
    Core::CLockGuard guard(lock_);
    snapshot_.Write(record);
  }

 private:
  System::CCriticalSection lock_;
  TAtomicSnapshot<R> snapshot_;
};

}  // namespace Omber::Audio::Plugin
