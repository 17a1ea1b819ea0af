#pragma once
// Wake-up signals over a condition variable: the manual-reset CEvent and the
// auto-reset CWaitableEvent. The state is one flag, not a count: signals given
// while the flag is set are not accumulated.
//
// Thread safety: every operation may be called from any thread.
// Real-time safety: Signal and UnSignal take the event's own mutex only for a
// few instructions; Wait blocks.
//
// Time-outs are milliseconds; a negative time-out waits without limit. A timed
// wait measures its deadline on the monotonic clock, so a change of the wall
// clock neither stalls nor shortens it. Wait returns true when released by a
// signal and also when its time-out elapsed; false only when the underlying
// wait call failed. A wait returns only when the flag is set or the deadline
// has passed, so an owner may destroy an event as soon as an untimed Wait
// returns.

#include <pthread.h>

namespace Omber::System {

class CEvent {
 public:
  explicit CEvent(bool signaled = false);
  virtual ~CEvent();
  CEvent(const CEvent&) = delete;
  CEvent& operator=(const CEvent&) = delete;

  // Returns once the flag is set or the time-out elapsed; never changes the flag.
  bool Wait(int milliseconds) const;
  // Sets the flag and wakes every waiter; true when the wake-up call succeeded.
  bool Signal();
  // Clears the flag; always true.
  bool UnSignal();

 private:
  mutable pthread_cond_t condition_;
  mutable pthread_mutex_t mutex_;
  bool signaled_;
};

class CWaitableEvent {
 public:
  explicit CWaitableEvent(bool signaled = false);
  virtual ~CWaitableEvent();
  CWaitableEvent(const CWaitableEvent&) = delete;
  CWaitableEvent& operator=(const CWaitableEvent&) = delete;

  // Returns once the flag is set (and clears it) or the time-out elapsed:
  // exactly one released wait consumes each set state of the flag.
  bool Wait(int milliseconds) const;
  // Sets the flag and wakes one waiter; true when the wake-up call succeeded.
  bool Signal();

 private:
  mutable pthread_cond_t condition_;
  mutable pthread_mutex_t mutex_;
  mutable bool signaled_;
};

}  // namespace Omber::System
