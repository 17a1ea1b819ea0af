#pragma once
// A shared, counted holder of one Core Foundation reference (a bitmap
// context, an image, a font, a cursor). Handles on the same native object
// share one holder; the holder releases the reference (CFRelease, when it
// owns it) and deletes itself when the last share goes.
//
// Thread safety: the count changes atomically with full barriers, so shares
// may be taken and dropped on any thread (Core Graphics may release image
// data on another thread). The event is notified on the thread that takes a
// share; nothing in the system listens to it.

#include <Omber/Core/EventProvider.h>

#include <Platform/CoreFoundation/CFBase.h>

#include <atomic>
#include <cstdint>

namespace Omber::Graphics {

template <class T>
class TOSRefReferenceCounter {
 public:
  // One share (count 1) of `reference`, released at the end when `owns`.
  explicit TOSRefReferenceCounter(T reference, bool owns = true) : owns(owns), reference(reference) {}
  TOSRefReferenceCounter(TOSRefReferenceCounter const&) = delete;
  TOSRefReferenceCounter& operator=(TOSRefReferenceCounter const&) = delete;

  // Takes one more share and notifies the event.
  void AddRef() {
    count.fetch_add(1, std::memory_order_seq_cst);
    event.Notify();
  }
  // Drops one share; the last one releases the reference (when owned) and
  // deletes the holder.
  void Release() {
    if (count.fetch_sub(1, std::memory_order_seq_cst) == 1) delete this;
  }
  std::int32_t GetCount() const { return count.load(std::memory_order_seq_cst); }

  bool owns;
  Core::CEventProvider event;
  T reference;
  std::atomic<std::int32_t> count{1};

 private:
  ~TOSRefReferenceCounter() {
    if (reference != nullptr && owns) CFRelease(reference);
  }
};

}  // namespace Omber::Graphics
