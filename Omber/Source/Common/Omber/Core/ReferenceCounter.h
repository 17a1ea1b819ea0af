#pragma once
// A counted owner of one object that announces every change of its count
// (entries shared between snapshots, skin models shared between instances,
// script handles). It is an event provider: listeners run after each AddRef
// and Release, on the calling thread, the last Release included, before the
// object is deleted.
//
// Life cycle: built on the heap with count 1 (the creator's reference); the
// Release that leaves the count at 0 deletes the object (through its virtual
// destructor; null means no object) and then the counter itself.
// Thread safety: one thread at a time; the count is not atomic.

#include <Omber/Core/EventProvider.h>

#include <cstdint>

namespace Omber::Core {

template <class T>
class TReferenceCounter : public CEventProvider {
 public:
  // Takes ownership of the object (null allowed).
  explicit TReferenceCounter(T* owned) : object(owned) {}
  TReferenceCounter(const TReferenceCounter&) = delete;
  TReferenceCounter& operator=(const TReferenceCounter&) = delete;
  ~TReferenceCounter() override { delete object; }

  void AddRef() {
    ++count_;
    Notify();
  }

  void Release() {
    --count_;
    Notify();
    // Read after the listeners ran: one of them may have taken a reference.
    if (count_ == 0) delete this;
  }

  int GetCount() const { return count_; }

  // Read directly by the users; owned.
  T* object;

 private:
  std::int32_t count_ = 1;
};

}  // namespace Omber::Core
