#pragma once
// CWorkBudget: the processor time that one stretch of work done for outside
// input may spend (a skin's whole load, or one piece of work after it: a
// paint, a trigger, a link cascade, a collection rebuild), and the memory
// account that work charges.
//
// The deadline is the backstop for every route that no count sees: code that
// loops over outside input (element dispatch, template replays, change
// propagation, layout passes, script line callbacks) calls
// CheckCurrentDeadline at each step and stops its work when it answers false.
// A check is cheap: a per-thread step counter, and a read of the clock every
// kStepsPerClockRead steps.
//
// The clock is the processor time of the threads working for the budget
// (CLOCK_THREAD_CPUTIME_ID), not the wall clock: the figure then bounds what
// the input costs, whatever else the machine does, so that a good skin does
// not fail on a loaded machine (a CI runner building with four jobs) where
// its thread waits for a processor. Each thread charges its own time, from
// the moment a CScope makes the budget its current one, so that worker
// threads add to the same deadline. Waiting (on a lock, a worker, a file)
// costs no processor time; the code that waits bounds its waits itself.
//
// Limits are given as the plain build's figures; sanitized builds, whose code
// runs several times slower, get kBuildSlowdown times as much.
//
// Thread safety: every function may be called from any thread; the spent
// time and the past-deadline flag are atomic, the current budget and the
// step counter are per thread. Real-time safety: none needed (no audio
// thread works for outside input); CheckDeadline never allocates.

#include <Omber/Core/CoreShare.h>
#include <Omber/Core/MemoryAccount.h>

#include <Platform/BuildSlowdown.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

namespace Omber::Core {

class CWorkBudget : public std::enable_shared_from_this<CWorkBudget> {
 public:
  // How many times slower this build runs than the plain one.
  static constexpr int kBuildSlowdown = LinuxSpecifics::kBuildSlowdown;
  // Steps counted between two reads of the clock.
  static constexpr int kStepsPerClockRead = 1024;

  // A budget of `limit` processor time in the plain build (scaled by
  // kBuildSlowdown here) that charges `memory` (may be null: nothing is
  // charged). `what` names the work in messages ("the skin's load").
  CWorkBudget(std::chrono::nanoseconds limit, std::shared_ptr<CMemoryAccount> memory, std::string what);
  CWorkBudget(CWorkBudget const&) = delete;
  CWorkBudget& operator=(CWorkBudget const&) = delete;

  // Counts one step of the calling thread's work and, every
  // kStepsPerClockRead steps, charges the time its thread spent since the
  // last read. False once the budget is past its deadline, and from then on.
  bool CheckDeadline();
  // Counts `steps` steps at once, for one piece of work that costs as much
  // as that many (an element of many attributes, say).
  bool CheckDeadline(int steps);
  // Charges the calling thread's time now and tells whether the deadline is
  // still ahead.
  bool CheckDeadlineNow();
  // Charges time spent for the work elsewhere (a child process the work
  // waited for) to the budget.
  void Charge(std::chrono::nanoseconds time) { Add(time.count()); }
  bool IsPastDeadline() const { return past_.load(std::memory_order_relaxed); }
  // Marks the budget past its deadline: the work drawing on it stops.
  void Stop() { past_.store(true, std::memory_order_relaxed); }

  std::chrono::nanoseconds GetLimit() const { return limit_; }
  // The time charged so far (what the calling thread spent since its last
  // read is charged first when the budget is its current one).
  std::chrono::nanoseconds GetSpent();
  std::shared_ptr<CMemoryAccount> const& GetMemory() const { return memory_; }
  std::string const& GetWhat() const { return what_; }
  // The share of a core of the skin this work belongs to (null: none), and
  // whether the work's processor time is charged to it (the work after a
  // skin's load is; the load itself is not). Set before the work starts.
  void SetCoreShare(std::shared_ptr<CCoreShare> share, bool charged) {
    share_ = std::move(share);
    chargesShare_ = charged && share_ != nullptr;
  }
  std::shared_ptr<CCoreShare> const& GetCoreShare() const { return share_; }
  bool ChargesCoreShare() const { return chargesShare_; }
  // "<what> needs more than <limit> ms of processor time", for messages.
  std::string DescribeDeadline() const;
  // True for the first caller only once the deadline has passed: the one
  // that says so in a message (the others stay quiet, so that a load past
  // its deadline gives one Error however many of its parts stop).
  bool TakeReport() { return IsPastDeadline() && !reported_.exchange(true); }

  // The calling thread's current budget, or null.
  static CWorkBudget* GetCurrent();
  // The current budget's CheckDeadline and IsPastDeadline; without a
  // current budget nothing is bounded: true and false.
  static bool CheckCurrentDeadline();
  static bool IsCurrentPastDeadline();

  // Makes `budget` (null: none) the calling thread's current budget and
  // `memory` (by default the budget's own account) its current memory
  // account for the scope's life, and charges the thread's processor time
  // meanwhile to the budget (and to its share of a core when it charges
  // one). The enclosing scope's budget is charged up to the start of this
  // scope, and from its end on again.
  class CScope {
   public:
    explicit CScope(CWorkBudget* budget);
    CScope(CWorkBudget* budget, CMemoryAccount* memory);
    ~CScope();
    CScope(CScope const&) = delete;
    CScope& operator=(CScope const&) = delete;

   private:
    friend class CWorkBudget;
    // Charges the time since the last read to the budget.
    void Charge(long long now);

    CWorkBudget* budget_;
    CMemoryAccount::CScope memory_;
    CScope* previous_;
    // Ends after the destructor has charged the thread's time.
    CCoreShare::CChargedHere here_;
    long long lastRead_;
  };

  // The calling thread's processor time in nanoseconds.
  static long long ReadThreadClock();

 private:
  void Add(long long nanoseconds);

  std::chrono::nanoseconds const limit_;
  std::shared_ptr<CMemoryAccount> const memory_;
  std::string const what_;
  std::shared_ptr<CCoreShare> share_;
  bool chargesShare_ = false;
  std::atomic<long long> spent_{0};
  std::atomic<bool> past_{false};
  std::atomic<bool> reported_{false};
  static inline thread_local CScope* current_ = nullptr;
  static inline thread_local int steps_ = 0;
};

// The deadline of the work a paint belongs to (the paint's own, or the
// load's for the first one), checked while the paint samples a curve, a
// surface or a formula, or draws the shapes of a picture: every few samples
// the thread's processor time is charged, and once the work is past its
// deadline no more samples are taken. The caller draws what was sampled and
// leaves the rest blank; the paint's owner says that it stopped. Without a
// current work nothing is bounded.
class CPaintDeadline {
 public:
  static constexpr int kSamplesPerCheck = 4;
  CPaintDeadline() : work_(CWorkBudget::GetCurrent()), stopped_(CWorkBudget::IsCurrentPastDeadline()) {}
  // Counts one sample; false once the paint's work is past its deadline.
  bool Sample() {
    if (!stopped_ && work_ != nullptr && ++samples_ % kSamplesPerCheck == 0 && !work_->CheckDeadlineNow())
      stopped_ = true;
    return !stopped_;
  }
  bool Stopped() const { return stopped_; }

 private:
  CWorkBudget* work_;
  int samples_ = 0;
  bool stopped_;
};

}  // namespace Omber::Core
