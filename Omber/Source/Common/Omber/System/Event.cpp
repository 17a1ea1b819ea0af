#include <Omber/System/Event.h>

#include <cerrno>
#include <ctime>

namespace Omber::System {

namespace {

void InitCondition(pthread_cond_t& condition) {
  // Deadlines are measured on the monotonic clock: a wall-clock change must
  // not stall or cut short a timed wait (the message loop's timers rely on it).
  pthread_condattr_t attributes;
  pthread_condattr_init(&attributes);
  pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
  pthread_cond_init(&condition, &attributes);
  pthread_condattr_destroy(&attributes);
}

timespec DeadlineAfter(int milliseconds) {
  timespec deadline{};
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += milliseconds / 1000;
  deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
  if (deadline.tv_nsec >= 1000000000L) {
    deadline.tv_nsec -= 1000000000L;
    deadline.tv_sec += 1;
  }
  return deadline;
}

// Waits under `mutex` until `signaled` is set or the time-out elapsed.
// Returns false only when a wait call failed with an error other than the
// time-out.
bool WaitForFlag(pthread_cond_t& condition, pthread_mutex_t& mutex, const bool& signaled, int milliseconds) {
  if (milliseconds < 0) {
    while (!signaled) {
      if (pthread_cond_wait(&condition, &mutex) != 0) return false;
    }
    return true;
  }
  const timespec deadline = DeadlineAfter(milliseconds);
  while (!signaled) {
    const int result = pthread_cond_timedwait(&condition, &mutex, &deadline);
    if (result == ETIMEDOUT) return true;
    if (result != 0) return false;
  }
  return true;
}

}  // namespace

CEvent::CEvent(bool signaled) : signaled_(signaled) {
  InitCondition(condition_);
  pthread_mutex_init(&mutex_, nullptr);
}

CEvent::~CEvent() {
  pthread_cond_destroy(&condition_);
  pthread_mutex_destroy(&mutex_);
}

bool CEvent::Wait(int milliseconds) const {
  pthread_mutex_lock(&mutex_);
  const bool result = WaitForFlag(condition_, mutex_, signaled_, milliseconds);
  pthread_mutex_unlock(&mutex_);
  return result;
}

bool CEvent::Signal() {
  // The broadcast happens while the mutex is held: a waiter cannot return and
  // destroy the event before this call has stopped touching it.
  pthread_mutex_lock(&mutex_);
  signaled_ = true;
  const bool result = pthread_cond_broadcast(&condition_) == 0;
  pthread_mutex_unlock(&mutex_);
  return result;
}

bool CEvent::UnSignal() {
  pthread_mutex_lock(&mutex_);
  signaled_ = false;
  pthread_mutex_unlock(&mutex_);
  return true;
}

CWaitableEvent::CWaitableEvent(bool signaled) : signaled_(signaled) {
  InitCondition(condition_);
  pthread_mutex_init(&mutex_, nullptr);
}

CWaitableEvent::~CWaitableEvent() {
  pthread_cond_destroy(&condition_);
  pthread_mutex_destroy(&mutex_);
}

bool CWaitableEvent::Wait(int milliseconds) const {
  pthread_mutex_lock(&mutex_);
  const bool result = WaitForFlag(condition_, mutex_, signaled_, milliseconds);
  signaled_ = false;
  pthread_mutex_unlock(&mutex_);
  return result;
}

bool CWaitableEvent::Signal() {
  pthread_mutex_lock(&mutex_);
  signaled_ = true;
  const bool result = pthread_cond_signal(&condition_) == 0;
  pthread_mutex_unlock(&mutex_);
  return result;
}

}  // namespace Omber::System
