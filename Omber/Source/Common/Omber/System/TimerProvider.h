#pragma once
// Periodic callbacks. The command pointer identifies the timer and is never
// owned by the provider; KillTimer deletes it only when asked. Callbacks run
// on the provider's thread, one at a time.
//
// Implementations: CMessageLoop, CTimerSerializer,
// CTimerWithThreadSynchronization, CThreadedTimer. Each states which threads
// may call it.

#include <Omber/Core/Command.h>

namespace Omber::System {

class ITimerProvider {
 public:
  // From now on, executes the command every `milliseconds`.
  virtual void SetTimer(int milliseconds, Core::ICommand* command) = 0;
  // Stops that timer; with deleteCommand the provider also deletes the command.
  virtual void KillTimer(Core::ICommand* command, bool deleteCommand) = 0;
  virtual ~ITimerProvider() = default;
};

}  // namespace Omber::System
