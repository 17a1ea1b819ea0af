#include <Plugins/Filters/ScriptThread.h>

#include <Omber/System/Threading.h>
#include <Platform/Darwin/Darwin.h>

#include <algorithm>
#include <cstdio>

namespace PluginsFilters::QuillonFilter {
namespace {

inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Monotonic nanoseconds, the clock of the timed waits.
std::int64_t Now() {
  return static_cast<std::int64_t>(mach_absolute_time());
}

// Calls `done` until it answers true or `microseconds` have passed; its last
// answer. The first look comes before any reading of the clock (a reading
// costs tens of nanoseconds, and a hand-off usually finds its condition met
// or met within a few looks); with no time at all it looks once. `seen`, when
// given, receives the last reading of the clock, taken at most 32 looks
// before the answer (0 when none was taken). After the pure spin it yields
// between its looks: a real-time thread spinning on the processor where the
// other side waits to run (same priority, first in first out) would hold it
// off for the whole spin.
template <class F>
bool SpinUntil(F&& done, int microseconds, std::int64_t* seen = nullptr) {
  if (seen) *seen = 0;
  if (done()) return true;
  if (microseconds <= 0) return false;
  const std::int64_t start = Now();
  const std::int64_t end = start + std::int64_t{1000} * microseconds;
  const std::int64_t pureEnd =
      start + std::int64_t{1000} * std::min(microseconds, CScriptThread::kPureSpinMicroseconds);
  if (seen) *seen = start;
  for (;;) {
    for (int i = 0; i < 32; ++i) {
      if (done()) return true;
      Pause();
    }
    const std::int64_t now = Now();
    if (seen) *seen = now;
    if (now >= end) return done();
    if (now >= pureEnd) std::this_thread::yield();
  }
}

void SleepWhile(std::atomic<std::uint32_t>& word, std::uint32_t value) {
  os_sync_wait_on_address(static_cast<void*>(&word), value, sizeof(std::uint32_t),
                          OS_SYNC_WAIT_ON_ADDRESS_NONE);
}

void WakeAll(std::atomic<std::uint32_t>& word) {
  os_sync_wake_by_address_all(static_cast<void*>(&word), sizeof(std::uint32_t), OS_SYNC_WAKE_BY_ADDRESS_NONE);
}

void WakeOne(std::atomic<std::uint32_t>& word) {
  os_sync_wake_by_address_any(static_cast<void*>(&word), sizeof(std::uint32_t), OS_SYNC_WAKE_BY_ADDRESS_NONE);
}

const char* ActivityName(std::uint32_t activity) {
  static const char* const names[] = {"outside the slot",
                                      "running a command",
                                      "spinning on the state word",
                                      "asleep on the state word",
                                      "spinning for the lock",
                                      "asleep on the lock",
                                      "stopped"};
  return activity < sizeof(names) / sizeof(names[0]) ? names[activity] : "unknown";
}

}  // namespace

CScriptThread::CScriptThread(float priority, int callerSpinMicroseconds, int threadSpinMicroseconds,
                             int leadMicroseconds)
    : callerSpin_(callerSpinMicroseconds < 0 ? 0 : callerSpinMicroseconds),
      threadSpin_(threadSpinMicroseconds < 0 ? 0 : threadSpinMicroseconds),
      lead_(leadMicroseconds < 0 ? 0 : std::int64_t{leadMicroseconds} * 1000) {
  thread_ = std::thread([this] { Loop(); });
  id_.store(thread_.get_id());
  Omber::System::Threading::SetThreadPriority(thread_.native_handle(), priority);
}

CScriptThread::~CScriptThread() {
  Lock();
  WaitWhile(kRequested, callerSpin_, callerActivity_);
  Publish(kStop);
  Unlock();
  thread_.join();
}

void CScriptThread::Lock() {
  auto acquired = [this] {
    std::uint32_t expected = 0;
    return callers_.load(std::memory_order_relaxed) == 0 &&
           callers_.compare_exchange_weak(expected, 1, std::memory_order_acquire, std::memory_order_relaxed);
  };
  callerActivity_.store(kSpinningForLock, std::memory_order_relaxed);
  if (SpinUntil(acquired, callerSpin_)) return;
  callerActivity_.store(kSleepingForLock, std::memory_order_relaxed);
  // Held from here on with "another caller sleeps" said, so that the unlock
  // that follows wakes one of them.
  while (callers_.exchange(2, std::memory_order_acquire) != 0) SleepWhile(callers_, 2);
}

void CScriptThread::Unlock() {
  callerActivity_.store(kNone, std::memory_order_relaxed);
  if (callers_.exchange(0, std::memory_order_release) == 2) WakeOne(callers_);
}

void CScriptThread::Publish(std::uint32_t phase) {
  if (state_.exchange(phase, std::memory_order_acq_rel) & kSleeper) WakeAll(state_);
}

void CScriptThread::WaitWhile(std::uint32_t phase, int spinMicroseconds, std::atomic<std::uint32_t>& activity,
                              std::int64_t* seen) {
  auto changed = [this, phase] { return (state_.load(std::memory_order_acquire) & kPhaseMask) != phase; };
  activity.store(kSpinning, std::memory_order_relaxed);
  if (SpinUntil(changed, spinMicroseconds, seen)) return;
  if (seen) *seen = 0;
  activity.store(kSleeping, std::memory_order_relaxed);
  std::uint32_t word = state_.load(std::memory_order_acquire);
  while ((word & kPhaseMask) == phase) {
    // Announce the sleep only while the phase is still the awaited one; a
    // failed exchange has reloaded `word`.
    if (!(word & kSleeper) && !state_.compare_exchange_weak(word, word | kSleeper, std::memory_order_acq_rel,
                                                            std::memory_order_acquire))
      continue;
    SleepWhile(state_, word | kSleeper);
    word = state_.load(std::memory_order_acquire);
  }
}

bool CScriptThread::SleepWhileUntil(std::uint32_t phase, std::int64_t until) {
  std::uint32_t word = state_.load(std::memory_order_acquire);
  while ((word & kPhaseMask) == phase) {
    const std::int64_t now = Now();
    if (now >= until) {
      // Nobody else sleeps on this phase: take the announcement back, so that
      // the next hand-off makes no needless wake call.
      if (word & kSleeper)
        state_.compare_exchange_strong(word, word & ~kSleeper, std::memory_order_acq_rel,
                                       std::memory_order_acquire);
      return (state_.load(std::memory_order_acquire) & kPhaseMask) != phase;
    }
    if (!(word & kSleeper) && !state_.compare_exchange_weak(word, word | kSleeper, std::memory_order_acq_rel,
                                                            std::memory_order_acquire))
      continue;
    os_sync_wait_on_address_with_timeout(static_cast<void*>(&state_), word | kSleeper, sizeof(std::uint32_t),
                                         OS_SYNC_WAIT_ON_ADDRESS_NONE, OS_CLOCK_MACH_ABSOLUTE_TIME,
                                         static_cast<std::uint64_t>(until - now));
    word = state_.load(std::memory_order_acquire);
  }
  return true;
}

void CScriptThread::WaitForCommand(std::int64_t& deadline, std::int64_t& seen) {
  auto changed = [this] { return (state_.load(std::memory_order_acquire) & kPhaseMask) != kIdle; };
  if (deadline != 0) {
    threadActivity_.store(kSpinning, std::memory_order_relaxed);
    // The next command of the same block, if any, comes at once.
    if (SpinUntil(changed, std::min(threadSpin_, kFollowUpSpinMicroseconds), &seen)) return;
    if (Now() < deadline - lead_) {
      threadActivity_.store(kSleeping, std::memory_order_relaxed);
      if (SleepWhileUntil(kIdle, deadline - lead_)) {
        seen = 0;
        return;
      }
    }
    threadActivity_.store(kSpinning, std::memory_order_relaxed);
    const std::int64_t left = deadline + lead_ - Now();
    deadline = 0;
    if (left > 0 && SpinUntil(changed, static_cast<int>(left / 1000), &seen)) return;
  }
  WaitWhile(kIdle, threadSpin_, threadActivity_, &seen);
}

void CScriptThread::HandOver(Omber::Core::ICommand& command, Omber::Core::EOwnership ownership) {
  WaitWhile(kRequested, callerSpin_, callerActivity_);
  command_ = &command;
  owned_ = ownership == Omber::Core::kOwned;
  handedInterval_ = expectedInterval_.exchange(0, std::memory_order_relaxed);
  callerActivity_.store(kNone, std::memory_order_relaxed);
  Publish(kRequested);
}

bool CScriptThread::InvokeAndWait(Omber::Core::ICommand& command, Omber::Core::EOwnership ownership) {
  if (IsCurrentThread()) {
    command.Execute();
    if (ownership == Omber::Core::kOwned) delete &command;
    return true;
  }
  Lock();
  HandOver(command, ownership);
  WaitWhile(kRequested, callerSpin_, callerActivity_);
  Unlock();
  return true;
}

bool CScriptThread::InvokeLater(Omber::Core::ICommand& command, Omber::Core::EOwnership ownership) {
  Lock();
  HandOver(command, ownership);
  Unlock();
  return true;
}

void CScriptThread::Wait() {
  if (IsCurrentThread()) return;
  std::atomic<std::uint32_t> activity{kNone};
  WaitWhile(kRequested, callerSpin_, activity);
}

std::string CScriptThread::DescribeState() const {
  const std::uint32_t word = state_.load();
  static const char* const phases[] = {"idle", "requested", "stop", "invalid"};
  char text[400];
  std::snprintf(text, sizeof(text),
                "state word 0x%x (%s%s); callers' lock %u; script thread %s; caller %s; commands run %llu",
                static_cast<unsigned>(word), phases[word & kPhaseMask],
                (word & kSleeper) ? ", sleeper announced" : "", static_cast<unsigned>(callers_.load()),
                ActivityName(threadActivity_.load()), ActivityName(callerActivity_.load()),
                static_cast<unsigned long long>(completed_.load()));
  return text;
}

void CScriptThread::Loop() {
  std::int64_t deadline = 0;
  for (;;) {
    std::int64_t seen = 0;
    WaitForCommand(deadline, seen);
    if ((state_.load(std::memory_order_acquire) & kPhaseMask) == kStop) {
      threadActivity_.store(kStopped, std::memory_order_relaxed);
      return;
    }
    threadActivity_.store(kRunning, std::memory_order_relaxed);
    // The slot is only read here: a store to its line would take the line
    // from the caller spinning on it, once more per hand-off.
    Omber::Core::ICommand* command = command_;
    const bool owned = owned_;
    // The expected time counts from when the command was seen: the clock
    // read while spinning, a few looks stale at most, else read now.
    if (handedInterval_ > 0 && lead_ > 0) deadline = (seen != 0 ? seen : Now()) + handedInterval_;
    command->Execute();
    if (owned) delete command;
    // Only this thread writes the count.
    completed_.store(completed_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    Publish(kIdle);
  }
}

}  // namespace PluginsFilters::QuillonFilter
