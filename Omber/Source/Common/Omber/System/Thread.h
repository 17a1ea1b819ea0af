#pragma once
// A POSIX thread that calls a function.
//
// Life cycle: created, optionally spawned at once; `Spawn` starts one run of
// the entry; `Wait(-1)` joins it. A thread is always joined before its object
// is gone: the destructor clears the entry (a thread that has not called it
// yet then runs nothing) and joins the thread, unless it runs on that thread
// itself, in which case the thread is detached and must not touch the object
// after its entry returns. Spawning again after a run joins the previous run
// first.
//
// Stopping is cooperative: `Terminate` raises a flag that the entry reads with
// `IsTerminateRequested`; nothing cancels a running thread.
//
// Thread safety: one owning thread creates, spawns, waits for and destroys a
// CThread; `IsCurrentThread`, `GetId`, `Terminate` and `IsTerminateRequested`
// may be called from any thread.

#include <Omber/System/Threading.h>

#include <atomic>
#include <mutex>

namespace Omber::System {

class CThread {
 public:
  using EntryFunction = bool (*)(void* argument);  // the result is ignored

  CThread(EntryFunction entry, void* argument, bool spawnNow);
  virtual ~CThread();
  CThread(const CThread&) = delete;
  CThread& operator=(const CThread&) = delete;

  // Starts a joinable thread that calls entry(argument). A negative priority
  // keeps the system default; otherwise Threading::SetThreadPriority applies.
  virtual void Spawn(float priority);
  // Asks the running entry to return soon (it polls IsTerminateRequested).
  virtual void Terminate();
  virtual bool IsCurrentThread() const;
  // -1 joins the thread (at once when it has already been joined or never
  // ran); any other value returns at once without waiting.
  virtual void Wait(int milliseconds) const;
  // The thread handle, valid after Spawn.
  virtual Threading::ThreadId GetId() const;

  bool IsTerminateRequested() const { return terminateRequested_.load(std::memory_order_acquire); }

 protected:
  // Clears the entry and joins (or, on the thread itself, detaches). Derived
  // classes whose entry uses their own members call this first in their
  // destructors, before those members are gone.
  void EndBeforeDestruction();

 private:
  static void* ThreadMain(void* self) noexcept;

  // Read by other threads in IsCurrentThread while the owner may spawn again.
  std::atomic<Threading::ThreadId> handle_{};
  void* argument_;
  std::atomic<EntryFunction> entry_;
  std::atomic<bool> terminateRequested_{false};
  std::atomic<bool> hasThread_{false};
  mutable bool joinable_ = false;
  // Held by Spawn until the new thread's handle, state and priority are in
  // place; the thread takes it once before calling its entry.
  std::mutex spawnLock_;
};

}  // namespace Omber::System
