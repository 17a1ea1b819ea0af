#pragma once
// The framework's worker thread with a queue: other threads hand it commands
// to run (waiting for the result or not), and it runs periodic timers, all on
// one thread.
//
// Commands posted with InvokeLater run in posting order, always later, never
// inside the call. A command from InvokeAndWait by another thread goes to the
// front of the queue and its caller blocks until it has run; called on the
// loop's own thread it runs at once. Commands and due timers alternate one by
// one. A timer's period is counted from the start of its previous callback;
// a timer that falls due waits for what is ahead of it and is never queued
// twice; callbacks never run early.
//
// A caller of InvokeAndWait is never left waiting for a command that will not
// run: when the loop is not running, or stops, or is cleared or destroyed
// before the command has run, the command is discarded (an owned one deleted)
// and InvokeAndWait returns false. Commands posted with InvokeLater stay
// queued across a stop and run after a relaunch.
//
// Thread safety: InvokeAndWait, InvokeLater, SetTimer, KillTimer and
// IsCurrentThread may be called from any thread. LaunchThreadedLoop, Loop,
// Stop, Clear and the destructor are called by the loop's owner, never from
// the loop's own thread (Stop and ASyncStop excepted: from a command on the
// loop they return at once and the loop ends after that command).
// KillTimer returns only when the timer's callback is not running and will not
// start again, except when called from inside that callback itself (it then
// returns at once). The serialised timer is used on the loop's thread only.
// An exception escaping a command or a timer callback ends the process.

#include <Omber/Core/Command.h>
#include <Omber/Core/Ownership.h>
#include <Omber/System/CommandThread.h>
#include <Omber/System/CriticalSection.h>
#include <Omber/System/Event.h>
#include <Omber/System/MonotonicClock.h>
#include <Omber/System/PreciseCPUWatch.h>
#include <Omber/System/ThreadInvoker.h>
#include <Omber/System/Threading.h>
#include <Omber/System/TimerProvider.h>
#include <Omber/System/TimerSerializer.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>

namespace Omber::System {

class CMessageLoop : public virtual IThreadInvoker, public virtual ITimerProvider {
 public:
  // No thread yet. The clock measures the timers and paces the waits.
  explicit CMessageLoop(IMonotonicClock& clock = GetMonotonicClock());
  // Stops the loop and joins its thread, then discards queued commands and
  // timers (owned commands deleted; timer commands never).
  ~CMessageLoop() override;
  CMessageLoop(const CMessageLoop&) = delete;
  CMessageLoop& operator=(const CMessageLoop&) = delete;

  // What runs each command and timer callback on the loop's thread: it
  // calls the command's Execute once, inside whatever scope it sets up (the
  // work budget of the input the loop works for). Empty (the default): the
  // command runs as it is. Set before the loop runs.
  using TWorkScope = std::function<void(Core::ICommand& work)>;
  void SetWorkScope(TWorkScope scope) { workScope_ = std::move(scope); }

  // Spawns the loop's thread at that priority and returns once the loop runs.
  // Nothing when it already runs. True.
  bool LaunchThreadedLoop(float priority);
  // Runs the loop on the calling thread until it stops. True.
  bool Loop();
  // Ends the loop and, unless called on the loop's thread, waits until it has ended.
  void Stop();
  // Ends the loop without waiting.
  void ASyncStop();
  // Discards all queued commands and all timers. For a loop that does not run.
  void Clear();
  bool IsRunning() const { return inLoop_.load(std::memory_order_acquire); }
  // Commands queued and not yet started (a momentary value).
  size_t GetPendingCommandsCount() const;

  bool InvokeAndWait(Core::ICommand& command, Core::EOwnership ownership) override;
  bool InvokeLater(Core::ICommand& command, Core::EOwnership ownership) override;
  // True on the thread that runs the loop, while it runs.
  bool IsCurrentThread() const override;

  // Sets the command's timer, or changes its period and restarts its count
  // from now; one timer per command. A period of 0 makes it due on every
  // pass. A null command is ignored.
  void SetTimer(int milliseconds, Core::ICommand* command) override;
  void KillTimer(Core::ICommand* command, bool deleteCommand) override;

  // The loop's timer multiplexer (enabled), for use on the loop's thread.
  CTimerSerializer& GetSerializedTimer() { return serializedTimer_; }

 private:
  struct CWaiter;
  struct CommandsData {
    Core::TOwnership<Core::ICommand> command;
    CWaiter* waiter;  // null when nobody waits
  };
  struct CTimerData;

  void DoLoop();
  void Begin();
  void End();
  bool RunOneCommand();
  bool RunOneDueTimer();
  int ScanTimers();
  void DiscardWaiters(std::deque<CommandsData*>& commands);
  void EndLoopAndJoin();

  IMonotonicClock& clock_;
  mutable CCriticalSection commandsLock_;
  std::deque<CommandsData*> commands_;
  bool acceptingWaiters_ = false;  // guarded by commandsLock_
  std::unordered_map<Core::ICommand*, std::shared_ptr<CTimerData>> timers_;
  std::deque<std::shared_ptr<CTimerData>> dueTimers_;
  CCriticalSection timersLock_;
  std::atomic<bool> running_{false};
  std::atomic<bool> inLoop_{false};
  CWaitableEvent wakeEvent_{false};
  CEvent startedEvent_{false};
  CEvent endedEvent_{true};
  Core::TCommand<CMessageLoop> loopCommand_;
  CCommandThread thread_;
  int waitTimeout_ = -1;
  CTimerSerializer serializedTimer_;
  std::atomic<Threading::ThreadId> loopThreadId_{};
  TWorkScope workScope_;

  void RunWork(Core::ICommand& command) {
    if (workScope_)
      workScope_(command);
    else
      command.Execute();
  }
};

// A message loop that starts its thread, at the default priority, when built.
class CMessageLoopThread : public CMessageLoop {
 public:
  explicit CMessageLoopThread(IMonotonicClock& clock = GetMonotonicClock());
};

}  // namespace Omber::System
