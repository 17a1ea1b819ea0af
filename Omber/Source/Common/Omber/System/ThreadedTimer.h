#pragma once
// A dedicated timer thread whose callbacks run on a target thread: a private
// message loop ticks the timers, and each tick is carried to the target
// invoker as CTimerWithThreadSynchronization does. Enabled and disabled as a
// whole: while disabled no thread runs and no callback comes; timers stay set
// and tick again once it is enabled.
//
// Thread safety: SetTimer, KillTimer, Enable and the destructor are called on
// the target thread. The enable-changed event is thread-safe.
// Life cycle: the destructor stops and joins the timer thread before it kills
// the timers, so no tick runs while the object goes.

#include <Omber/Core/Enable.h>
#include <Omber/System/MTEventProvider.h>
#include <Omber/System/MessageLoop.h>
#include <Omber/System/ThreadInvoker.h>
#include <Omber/System/TimerProvider.h>
#include <Omber/System/TimerWithThreadSynchronization.h>

namespace Omber::System {

class CThreadedTimer : public virtual ITimerProvider, public virtual Core::IEnable {
 public:
  // Launches the timer thread at the default priority when enabled.
  CThreadedTimer(IThreadInvoker& target, bool enabled, IMonotonicClock& clock = GetMonotonicClock());
  ~CThreadedTimer() override;

  void SetTimer(int milliseconds, Core::ICommand* command) override;
  void KillTimer(Core::ICommand* command, bool deleteCommand) override;

  // false stops the timer thread (joining it); true launches it again.
  // Notifies the enable-changed event when the state changes.
  void Enable(bool enabled) override;
  bool IsEnabled() const override { return enabled_; }
  Core::IEventProvider& GetEnableChangedEvent() override { return enableChangedEvent_; }

 private:
  IThreadInvoker& targetInvoker_;
  CMessageLoop loop_;
  CTimerWithThreadSynchronization syncTimer_;
  bool enabled_;
  CMTEventProvider enableChangedEvent_;
};

}  // namespace Omber::System
