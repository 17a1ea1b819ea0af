#pragma once
// CCoreShare: the processor time that one skin's work after its load took over
// the last second (its scripts' runs and what is spent around them, timer
// ticks, the worker models' threads, every paint of its views), so
// that together it takes at most kPercent of a core over any second. One share
// serves the root skin, its sub-skins however often they reload, and its
// worker models' threads.
//
// The second is kept as kSlots slots of the steady clock; work is charged to
// the slot in which it ended, and every slot that overlaps the last second
// counts, so that the figure is never less than what the work of any second
// took. Work that took more than the share had left (a paint, a worker's
// wake-ups, a tick: work that is charged when it ends, not set aside before)
// leaves a debt: the second holds at most the share, the rest is owed and
// takes the room that the second frees first, so that over a longer span
// the work still takes at most the share, however its pieces fall.
//
// Who charges: a work deadline made with the share (Core::CWorkBudget) charges
// its threads' processor time; a CCharge scope (a timer's tick) charges the
// steady time it lasts, which is never less than its thread's processor time
// and costs no system call. Code inside either asks IsChargedHere and charges
// nothing of its own, so that nothing is charged twice.
//
// Runs on several threads (worker models): a run sets aside its part of what
// is left before it starts (ReserveLeft) and gives it back when it ends
// (Release). Together, what is charged and what is set aside never exceed the
// share: a run takes only what no other run has set aside, and a run whose
// time the work around it charges keeps what it spent set aside until that
// work has charged it, so that no other thread takes that time again in the
// meantime.
//
// A share used up delays or drops work: Refuse says so on the skin's log, which
// says a message once and then counts it; the skin's work after its load
// says there too when it stopped at its deadline.
//
// Thread safety: every function may be called from any thread (worker models
// charge from theirs); the slots are atomic, so two threads starting the same
// slot at once may lose one charge, no more. Real-time safe: no allocation,
// no lock, except Refuse (the log's).

#include <Omber/Core/MessageLog.h>

#include <atomic>
#include <chrono>
#include <cstdint>

namespace Omber::Core {

class CCoreShare {
 public:
  static constexpr int kPercent = 25;
  static constexpr std::chrono::nanoseconds kWindow = std::chrono::seconds(1);
  static constexpr int kSlots = 20;

  CCoreShare() = default;
  CCoreShare(CCoreShare const&) = delete;
  CCoreShare& operator=(CCoreShare const&) = delete;

  // The steady clock in nanoseconds (read without a system call).
  static std::uint64_t Now();

  // The time the work may still take in the second that ends at `now`
  // (steady nanoseconds); zero when it took its share. What the second holds
  // beyond the share becomes owed; what is owed is paid from what is left
  // first (charged at `now`).
  std::uint64_t GetAvailable(std::uint64_t now);
  std::uint64_t GetAvailable() { return GetAvailable(Now()); }
  // What is owed: work charged beyond what the share had left, not paid yet.
  std::uint64_t GetOwed() const { return owed_.load(std::memory_order_relaxed); }
  // Sets aside `time` of what is available for a run about to start (its
  // time budget), so that runs starting meanwhile on other threads (worker
  // models) know how much of it is taken (GetReserved); Release gives it back
  // when the run has ended and been charged.
  void Reserve(std::uint64_t time) { reserved_.fetch_add(time, std::memory_order_relaxed); }
  // Sets aside, in one step, a run's part of what of `available` no other
  // run has set aside (the free part), and answers how much: all of the free
  // part less an eighth of it, which stays for the runs that other threads of
  // the skin start meanwhile, and at least `least` while that much is free.
  // Zero when nothing is free: the run waits.
  std::uint64_t ReserveLeft(std::uint64_t available, std::uint64_t least);
  // Gives back `time` that a run set aside. `pending` (at most what the run
  // spent) is time of the run that the work around it charges only when that
  // work ends (IsChargedHere): it stays set aside until then.
  void Release(std::uint64_t time, std::uint64_t pending = 0);
  std::uint64_t GetReserved() const { return reserved_.load(std::memory_order_relaxed); }
  // What of the share is free now: what is left less what runs set aside.
  std::uint64_t GetFree() {
    std::uint64_t const available = GetAvailable(), reserved = GetReserved();
    return available > reserved ? available - reserved : 0;
  }
  // Whether nothing of the share is free now (ReserveLeft would grant
  // nothing).
  bool IsUsedUp() { return GetFree() == 0; }
  // The share itself: the processor time the work may take in a second.
  static constexpr std::uint64_t GetShareTime() {
    return static_cast<std::uint64_t>(kWindow.count()) / 100 * kPercent;
  }
  // Charges `spent` nanoseconds of work that ended at `now` (what passes the
  // share is owed from the next GetAvailable on).
  void Charge(std::uint64_t now, std::uint64_t spent);

  // The skin's log (not owned; null: none), which counts repeated messages.
  void SetLog(IMessageLog* log) { log_.store(log, std::memory_order_release); }
  bool HasLog() const { return log_.load(std::memory_order_acquire) != nullptr; }
  // Says on the skin's log that work was delayed or dropped because the share
  // is used up, or stopped at its deadline (each time: the log counts); false
  // without a log.
  bool Refuse(char const* text);

  // Whether the calling thread's work is being charged to `share` now (by a
  // work deadline of that share or a CCharge scope).
  static bool IsChargedHere(CCoreShare const* share);

  // Makes `share` the one the calling thread's work is charged to (null:
  // none) for the scope's life, by the owner, which charges that work
  // before the scope ends; the scope's end gives back what runs inside it
  // kept set aside until then (Release's `pending`) and restores the share
  // before. `mark` false: the scope changes nothing.
  class CChargedHere {
   public:
    explicit CChargedHere(CCoreShare* share, bool mark = true);
    ~CChargedHere();
    CChargedHere(CChargedHere const&) = delete;
    CChargedHere& operator=(CChargedHere const&) = delete;

   private:
    bool mark_;
    CCoreShare* previous_ = nullptr;
    std::uint64_t previousPending_ = 0;
  };

  // Charges the steady time from its construction to its end to the share
  // (null: nothing), and marks the thread's work charged meanwhile; nothing
  // when the thread's work is charged to that share already.
  class CCharge {
   public:
    explicit CCharge(CCoreShare* share);
    ~CCharge();
    CCharge(CCharge const&) = delete;
    CCharge& operator=(CCharge const&) = delete;

   private:
    CCoreShare* share_;
    CChargedHere here_;
    std::uint64_t start_ = 0;
  };

 private:
  static constexpr std::uint64_t kSlotLength = static_cast<std::uint64_t>(kWindow.count()) / kSlots;

  // Adds `spent` to slot `current`.
  void Book(std::uint64_t current, std::uint64_t spent);

  // The slot's number (its start divided by kSlotLength) and its time.
  std::atomic<std::uint64_t> number_[kSlots] = {};
  std::atomic<std::uint64_t> spent_[kSlots] = {};
  std::atomic<std::uint64_t> reserved_{0};
  std::atomic<std::uint64_t> owed_{0};
  std::atomic<IMessageLog*> log_{nullptr};
  // The share that the calling thread's work is charged to now, and what runs
  // of the thread set aside of it until that work is charged.
  static inline thread_local CCoreShare* charged_ = nullptr;
  static inline thread_local std::uint64_t pending_ = 0;
};

}  // namespace Omber::Core
