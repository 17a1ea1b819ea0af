#include <Omber/System/MessageLoop.h>

#include <algorithm>
#include <optional>

namespace Omber::System {

// A caller blocked in InvokeAndWait, on the caller's stack.
struct CMessageLoop::CWaiter {
  CEvent done{false};
  bool ran = false;
};

struct CMessageLoop::CTimerData {
  CTimerData(IMonotonicClock& clock, Core::ICommand* c) : watch(clock), command(c) {}
  CPreciseCPUWatch watch;  // since the command last started; guarded by timersLock_
  uint64_t period = 0;     // in clock ticks; guarded by timersLock_
  Core::ICommand* command;
  // Held while the command runs, so that KillTimer can wait for a running callback.
  CCriticalSection lock;
  // Set under timersLock_ by KillTimer and Clear; checked under `lock` before
  // the command starts.
  std::atomic<bool> killed{false};
};

CMessageLoop::CMessageLoop(IMonotonicClock& clock)
    : clock_(clock),
      loopCommand_(this, &CMessageLoop::DoLoop),
      thread_(loopCommand_, Core::kNotOwned, false),
      serializedTimer_(*this, true) {}

CMessageLoop::~CMessageLoop() {
  EndLoopAndJoin();
  Clear();
}

CMessageLoopThread::CMessageLoopThread(IMonotonicClock& clock) : CMessageLoop(clock) {
  LaunchThreadedLoop(-1.0f);
}

// ---------------------------------------------------------------------------
// Life cycle

bool CMessageLoop::LaunchThreadedLoop(float priority) {
  if (inLoop_.load(std::memory_order_acquire)) {
    if (running_.load(std::memory_order_acquire)) return true;
    // Stopped without waiting and still ending: let it end first (Spawn then
    // joins its thread before the new one starts).
    endedEvent_.Wait(-1);
  }
  running_.store(true, std::memory_order_release);
  {
    Core::CLockGuard guard(commandsLock_);
    acceptingWaiters_ = true;
  }
  thread_.Spawn(priority);
  startedEvent_.Wait(-1);
  return true;
}

bool CMessageLoop::Loop() {
  running_.store(true, std::memory_order_release);
  {
    Core::CLockGuard guard(commandsLock_);
    acceptingWaiters_ = true;
  }
  DoLoop();
  return true;
}

void CMessageLoop::ASyncStop() {
  if (!inLoop_.load(std::memory_order_acquire)) return;
  running_.store(false, std::memory_order_release);
  clock_.Wake(wakeEvent_);
}

void CMessageLoop::Stop() {
  if (!inLoop_.load(std::memory_order_acquire)) return;
  running_.store(false, std::memory_order_release);
  clock_.Wake(wakeEvent_);
  if (IsCurrentThread()) return;
  endedEvent_.Wait(-1);
  thread_.Wait(-1);
}

void CMessageLoop::EndLoopAndJoin() {
  running_.store(false, std::memory_order_release);
  clock_.Wake(wakeEvent_);
  if (IsCurrentThread()) return;
  endedEvent_.Wait(-1);
  thread_.Wait(-1);  // also after ASyncStop: the thread is always joined
}

void CMessageLoop::Clear() {
  std::deque<CommandsData*> discarded;
  {
    Core::CLockGuard guard(commandsLock_);
    discarded.swap(commands_);
  }
  DiscardWaiters(discarded);
  for (CommandsData* data : discarded) delete data;

  std::unordered_map<Core::ICommand*, std::shared_ptr<CTimerData>> timers;
  {
    Core::CLockGuard guard(timersLock_);
    timers.swap(timers_);
    dueTimers_.clear();
    for (auto& entry : timers) entry.second->killed.store(true, std::memory_order_release);
  }
  // A callback still running (Clear on a running loop) ends before its record goes.
  if (!IsCurrentThread()) {
    for (auto& entry : timers) {
      entry.second->lock.Lock();
      entry.second->lock.UnLock();
    }
  }
}

void CMessageLoop::DiscardWaiters(std::deque<CommandsData*>& commands) {
  // Waiting callers are released first, told that their command did not run;
  // owned commands are deleted after that, with the entries.
  for (auto it = commands.begin(); it != commands.end();) {
    CommandsData* data = *it;
    if (data->waiter == nullptr) {
      ++it;
      continue;
    }
    CWaiter* waiter = data->waiter;
    data->waiter = nullptr;
    waiter->ran = false;
    waiter->done.Signal();
    it = commands.erase(it);
    delete data;
  }
}

// ---------------------------------------------------------------------------
// Commands

bool CMessageLoop::IsCurrentThread() const {
  return inLoop_.load(std::memory_order_acquire) &&
         Threading::CompareThreads(loopThreadId_.load(std::memory_order_acquire),
                                   Threading::GetCurrentThreadId());
}

bool CMessageLoop::InvokeAndWait(Core::ICommand& command, Core::EOwnership ownership) {
  if (IsCurrentThread()) {
    command.Execute();
    if (ownership == Core::kOwned) delete &command;
    return true;
  }
  CWaiter waiter;
  {
    Core::CLockGuard guard(commandsLock_);
    if (!acceptingWaiters_) {
      // Nothing would run it: refuse rather than block.
      if (ownership == Core::kOwned) delete &command;
      return false;
    }
    commands_.push_front(new CommandsData{{&command, ownership}, &waiter});
  }
  clock_.Wake(wakeEvent_);
  waiter.done.Wait(-1);
  return waiter.ran;
}

bool CMessageLoop::InvokeLater(Core::ICommand& command, Core::EOwnership ownership) {
  {
    Core::CLockGuard guard(commandsLock_);
    commands_.push_back(new CommandsData{{&command, ownership}, nullptr});
  }
  clock_.Wake(wakeEvent_);
  return true;
}

size_t CMessageLoop::GetPendingCommandsCount() const {
  Core::CLockGuard guard(commandsLock_);
  return commands_.size();
}

bool CMessageLoop::RunOneCommand() {
  CommandsData* data = nullptr;
  {
    Core::CLockGuard guard(commandsLock_);
    if (commands_.empty()) return false;
    data = commands_.front();
    commands_.pop_front();
  }
  if (data->command.pointer != nullptr) RunWork(*data->command.pointer);
  if (data->waiter != nullptr) {
    data->waiter->ran = true;
    data->waiter->done.Signal();
  }
  delete data;  // deletes an owned command, after the waiter was released
  return true;
}

// ---------------------------------------------------------------------------
// Timers

void CMessageLoop::SetTimer(int milliseconds, Core::ICommand* command) {
  if (command == nullptr) return;
  {
    Core::CLockGuard guard(timersLock_);
    auto found = timers_.find(command);
    if (found == timers_.end()) {
      auto timer = std::make_shared<CTimerData>(clock_, command);
      timer->period = timer->watch.MillisecondsToTicks(milliseconds);
      timer->watch.Start();
      timers_.emplace(command, std::move(timer));
    } else {
      CTimerData& timer = *found->second;
      timer.period = timer.watch.MillisecondsToTicks(milliseconds);
      timer.watch.Start();
      dueTimers_.erase(std::remove(dueTimers_.begin(), dueTimers_.end(), found->second), dueTimers_.end());
    }
  }
  clock_.Wake(wakeEvent_);  // the loop recomputes its wait
}

void CMessageLoop::KillTimer(Core::ICommand* command, bool deleteCommand) {
  std::shared_ptr<CTimerData> timer;
  {
    Core::CLockGuard guard(timersLock_);
    auto found = timers_.find(command);
    if (found != timers_.end()) {
      timer = std::move(found->second);
      timers_.erase(found);
      dueTimers_.erase(std::remove(dueTimers_.begin(), dueTimers_.end(), timer), dueTimers_.end());
      timer->killed.store(true, std::memory_order_release);
    }
  }
  // Waits, without timersLock_, for a callback of this timer that runs on the
  // loop (the callback may itself set or kill timers). On the loop's own
  // thread no other callback can be running; from inside its own callback the
  // record lives on until that callback has returned.
  if (timer != nullptr && !IsCurrentThread()) {
    timer->lock.Lock();
    timer->lock.UnLock();
  }
  if (deleteCommand && command != nullptr) delete command;
}

bool CMessageLoop::RunOneDueTimer() {
  std::shared_ptr<CTimerData> timer;
  {
    Core::CLockGuard guard(timersLock_);
    if (dueTimers_.empty()) return false;
    timer = std::move(dueTimers_.front());
    dueTimers_.pop_front();
  }
  Core::CLockGuard running(timer->lock);
  if (timer->killed.load(std::memory_order_acquire)) return true;
  {
    Core::CLockGuard guard(timersLock_);
    timer->watch.Start();  // the period counts from the start of the callback
  }
  RunWork(*timer->command);
  return true;
}

int CMessageLoop::ScanTimers() {
  CPreciseCPUWatch scan(clock_);
  scan.Start();
  std::optional<int64_t> next;
  {
    Core::CLockGuard guard(timersLock_);
    for (auto& entry : timers_) {
      CTimerData& timer = *entry.second;
      int64_t left = static_cast<int64_t>(timer.period) - static_cast<int64_t>(timer.watch.GetElapsedTicks());
      if (left <= 0) {
        // Stopped at 0 until it has run, so that it cannot fall due again.
        timer.watch.Reset();
        dueTimers_.push_back(entry.second);
        left = 0;
      }
      const int64_t candidate = left + static_cast<int64_t>(scan.GetElapsedTicks());
      if (!next || candidate < *next) next = candidate;
    }
    if (!dueTimers_.empty()) next = 0;
  }
  if (!next) return -1;
  const int64_t waitTicks = std::max<int64_t>(0, *next - static_cast<int64_t>(scan.GetElapsedTicks()));
  // Whole milliseconds, truncated: the last fraction before a timer falls due
  // is covered by zero-length waits, so callbacks never run early.
  const double milliseconds = scan.TicksToMilliseconds(static_cast<uint64_t>(waitTicks));
  return milliseconds < 1.0 ? 0 : static_cast<int>(milliseconds);
}

// ---------------------------------------------------------------------------
// The loop

void CMessageLoop::Begin() {
  loopThreadId_.store(Threading::GetCurrentThreadId(), std::memory_order_release);
  inLoop_.store(true, std::memory_order_release);
  endedEvent_.UnSignal();
  startedEvent_.Signal();
}

void CMessageLoop::End() {
  std::deque<CommandsData*> waiting;
  {
    Core::CLockGuard guard(commandsLock_);
    acceptingWaiters_ = false;
    // Callers waiting for a command that will not run now are released.
    for (auto it = commands_.begin(); it != commands_.end();) {
      if ((*it)->waiter != nullptr) {
        waiting.push_back(*it);
        it = commands_.erase(it);
      } else {
        ++it;
      }
    }
  }
  DiscardWaiters(waiting);
  startedEvent_.UnSignal();
  inLoop_.store(false, std::memory_order_release);
  endedEvent_.Signal();
}

void CMessageLoop::DoLoop() {
  Begin();
  int timeout = waitTimeout_;
  while (running_.load(std::memory_order_acquire)) {
    clock_.WaitForWake(wakeEvent_, timeout);
    if (!running_.load(std::memory_order_acquire)) break;

    bool stop = false;
    for (;;) {
      const bool ranCommand = RunOneCommand();
      const bool ranTimer = RunOneDueTimer();
      if (ranTimer || ranCommand) {
        if (!running_.load(std::memory_order_acquire)) {
          stop = true;
          break;
        }
        continue;
      }
      break;
    }
    if (stop) break;

    timeout = ScanTimers();
    waitTimeout_ = timeout;
  }
  End();
}

}  // namespace Omber::System
