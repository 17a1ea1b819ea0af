#pragma once
// Turns executions of a command from any thread into at most one execution
// per timer tick on the timer's thread: Execute only raises a flag, and the
// next tick runs the wrapped command once when the flag is up.
//
// Thread safety: Execute may be called from any thread, including the audio
// thread (it is real-time safe: one atomic store). Every other operation,
// construction and destruction happen on the thread where the provider runs
// its callbacks.

#include <Omber/Core/Command.h>
#include <Omber/Core/Ownership.h>
#include <Omber/Core/RefreshTime.h>
#include <Omber/System/TimerProvider.h>

#include <atomic>

namespace Omber::System {

class CTimerCommandAdapter : public virtual Core::ICommand, public virtual Core::IRefreshTime {
 public:
  // Sets its timer at the provider with 50 ms.
  CTimerCommandAdapter(ITimerProvider& provider, Core::ICommand& command, Core::EOwnership ownership);
  // Kills its timer, then deletes the wrapped command when owned.
  ~CTimerCommandAdapter() override;

  // Asks for one run of the wrapped command at the next tick.
  void Execute() override;

  // Sets the timer again with the new period.
  void SetRefreshTime(int milliseconds) override;
  int GetRefreshTime() const override { return refreshTime_; }

  // The tick: runs the wrapped command when asked for and not paused.
  virtual void OnTimer();

  // While paused, ticks run nothing and keep the request.
  void Pause(bool paused) { active_.store(!paused, std::memory_order_relaxed); }
  bool IsPaused() const { return !active_.load(std::memory_order_relaxed); }

 private:
  std::atomic<bool> pending_{false};
  ITimerProvider& provider_;
  Core::TOwnership<Core::ICommand> command_;
  Core::ICommand* timerCommand_ = nullptr;
  std::atomic<bool> active_{true};
  int refreshTime_ = 50;
};

}  // namespace Omber::System
