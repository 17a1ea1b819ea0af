#pragma once
// CScriptWatchdog: aborts script runs that outlast their time budget, from a
// thread of its own, so that the thread running the script never reads a
// clock and the script pays nothing but the engine's own suspend check at
// each loop iteration and function call.
//
// Each engine wrapper with a budget owns one CWatch on its context. Around
// each outermost run the running thread marks the watch running (BeginRun)
// and idle again (EndRun): two atomic operations. The watchdog thread wakes
// every few milliseconds while any watch is armed, notes when it first sees
// a run, and asks the context to abort once the run has lasted the budget by
// the watch's clock; it asks again at each later wake-up until the run ends,
// so that a run nested inside the aborted one cannot keep its caller going.
// A run is therefore aborted after at least its budget and at most the
// budget plus one wake-up period (an eighth of the smallest budget, between
// 1 and 20 ms).
//
// The library forgets an abort once the innermost execution it reached has
// ended, so a native function that calls back into scripts (an array's sort
// with its comparisons, a find with opEquals, a destructor run by a
// release) would go on calling. An abort therefore also seals the context's
// engine until the run ends: every execution that starts meanwhile, nested
// or in a context of its own, fails at once ("Too many nested calls"), so
// the native call that made the callback ends after its next call and the
// run around it at its next suspension point.
//
// The watchdog bounds time only: memory is charged where a script allocates
// it (CScriptHeap, and the string type's own charges), never read from the
// process, whose other threads grow it too.
//
// Threads: Arm and Disarm on the thread that owns the watch's context, never
// during a run; BeginRun and EndRun on the thread that runs the context. The
// watchdog thread calls only asIScriptContext::Abort, which the script
// library allows from another thread, and holds its lock meanwhile, so a
// watch that Disarm has removed is never touched again; AbortRun calls it
// on the running thread. Real-time safety: BeginRun, EndRun and AbortRun
// are lock-free; Arm and Disarm take the watchdog's lock and may start its
// thread.

#include <Omber/AngelScriptEngine/AngelScriptForward.h>

#include <atomic>
#include <chrono>
#include <cstdint>

namespace Omber::AngelScriptEngine {

class CScriptWatchdog {
 public:
  // Monotonic time in nanoseconds.
  using TClock = std::uint64_t (*)();

  class CWatch {
   public:
    CWatch() = default;
    ~CWatch() { Disarm(); }
    CWatch(const CWatch&) = delete;
    CWatch& operator=(const CWatch&) = delete;

    // Watches the context's runs with that budget (0 or less disarms) and
    // clock (null: the steady clock).
    void Arm(AngelScript::asIScriptContext* context, std::chrono::nanoseconds budget, TClock clock);
    void Disarm();
    bool IsArmed() const { return armed_; }

    void BeginRun() {
      if (!armed_) return;
      state_.store(((++sequence_) << 2) | kRunning, std::memory_order_release);
    }
    // True when the watchdog asked the context to abort during this run.
    bool EndRun() {
      if (!armed_) return false;
      std::uint64_t state = state_.load(std::memory_order_acquire);
      for (;;) {
        if ((state & 3) == kAborting) {
          // The watchdog is inside Abort: wait the few instructions it takes.
          state = state_.load(std::memory_order_acquire);
          continue;
        }
        if (state_.compare_exchange_weak(state, kIdle, std::memory_order_acq_rel)) break;
      }
      if (sealed_.load(std::memory_order_acquire)) Unseal();
      return (state & 3) == kAborted;
    }
    // On the running thread: whether the current run was asked to abort.
    bool IsStopping() const {
      const std::uint64_t state = state_.load(std::memory_order_acquire) & 3;
      return state == kAborting || state == kAborted;
    }

    // Watchdog thread only, under its lock: aborts the current run when it
    // has lasted the budget.
    void Check() {
      const std::uint64_t state = state_.load(std::memory_order_acquire);
      if ((state & 3) == kIdle) return;
      Check(state);
    }
    std::uint64_t GetBudget() const { return budget_.load(std::memory_order_relaxed); }
    // What the current run has left of its budget by the watchdog's measure
    // (all of it until the watchdog has seen the run); 0 when it is spent.
    // On the running thread, for work inside the run that no abort reaches
    // (a native call that waits).
    std::uint64_t GetLeft() const {
      const std::uint64_t state = state_.load(std::memory_order_acquire);
      const std::uint64_t budget = budget_.load(std::memory_order_relaxed);
      if (!armed_ || (state & 3) == kIdle || seenSequence_.load(std::memory_order_acquire) != state >> 2)
        return budget;
      const std::uint64_t now = clock_();
      const std::uint64_t start = start_.load(std::memory_order_relaxed);
      const std::uint64_t elapsed = now > start ? now - start : 0;
      return elapsed < budget ? budget - elapsed : 0;
    }
    // On the running thread, for work inside the run that finds its budget
    // spent (GetLeft() is 0) before the watchdog has woken to end it: asks
    // the context to abort now, as the watchdog would, so that the run stops
    // at the next point the script library checks and EndRun says it was
    // aborted. Does nothing between runs or while the watchdog is asking.
    void AbortRun();
    // Gives an armed watch a new budget (above 0) between runs, without the
    // watchdog's lock; the watchdog keeps the wake-up period of the budget it
    // was armed with, so a budget far from that one (under a quarter of it,
    // or over eight times it) is refused: Arm it instead. False when the
    // watch is not armed.
    bool SetBudget(std::chrono::nanoseconds budget) {
      const auto wanted = static_cast<std::uint64_t>(budget.count());
      if (!armed_ || budget.count() <= 0 || wanted < armedBudget_ / 4 || wanted / 8 > armedBudget_)
        return false;
      budget_.store(wanted, std::memory_order_relaxed);
      return true;
    }

   private:
    enum : std::uint64_t { kIdle = 0, kRunning = 1, kAborting = 2, kAborted = 3 };

    void Check(std::uint64_t state);
    // Makes every execution of the engine that starts from now on fail, and
    // lets them start again (on the running thread, once the run is idle).
    void Seal();
    void Unseal();

    std::atomic<std::uint64_t> state_{kIdle};
    std::uint64_t sequence_ = 0;
    bool armed_ = false;
    // Read by the watchdog thread under its lock.
    AngelScript::asIScriptContext* context_ = nullptr;
    AngelScript::asIScriptEngine* engine_ = nullptr;
    // The engine's depth of nested executions when it is not sealed.
    std::uintptr_t nestedCalls_ = 0;
    std::atomic<bool> sealed_{false};
    std::atomic<std::uint64_t> budget_{0};
    // The budget of the last Arm, which set the watchdog's period.
    std::uint64_t armedBudget_ = 0;
    TClock clock_ = nullptr;
    // Written by the watchdog thread (start first), read by GetLeft.
    std::atomic<std::uint64_t> seenSequence_{0};
    std::atomic<std::uint64_t> start_{0};
  };

  // The script library's own depth of nested executions.
  static constexpr std::uintptr_t kLibraryNestedCalls = 100;

  // The steady clock in nanoseconds.
  static std::uint64_t SteadyNanoseconds();
};

}  // namespace Omber::AngelScriptEngine
