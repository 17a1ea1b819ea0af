#pragma once
// A timer provider whose timers tick on one thread (at an underlying
// provider) while their callbacks run on another (through an invoker), never
// letting callbacks pile up on a busy target thread: while a posted callback
// has not run yet, following ticks are skipped, at most 16 in a row.
//
// Thread safety: SetTimer, KillTimer and the destructor are called on the
// target thread; ticks run on the provider's thread and touch only their own
// adapter's state under its lock. User callbacks run on the target thread,
// one at a time. Callbacks already posted when a timer is killed, or when the
// object is destroyed, run nothing.

#include <Omber/Core/Command.h>
#include <Omber/System/CriticalSection.h>
#include <Omber/System/ThreadInvoker.h>
#include <Omber/System/TimerProvider.h>

#include <memory>
#include <unordered_map>

namespace Omber::System {

class CTimerWithThreadSynchronization : public virtual ITimerProvider {
 public:
  // At most this many ticks in a row are skipped while a callback waits.
  static constexpr int kMaxSkippedTicks = 16;

  CTimerWithThreadSynchronization(ITimerProvider& provider, IThreadInvoker& invoker);
  // Kills every timer still set at the provider.
  ~CTimerWithThreadSynchronization() override;

  // A null command does nothing; a command already set gets its period changed.
  void SetTimer(int milliseconds, Core::ICommand* command) override;
  void KillTimer(Core::ICommand* command, bool deleteCommand) override;

 private:
  class CThreadSyncCommandAdapter;
  class CPostedCallback;
  struct CShared;

  ITimerProvider& provider_;
  IThreadInvoker& invoker_;
  // The adapters map, shared with posted callbacks so that they can tell
  // whether their timer (and this object) still exist.
  std::shared_ptr<CShared> shared_;
};

}  // namespace Omber::System
