#include <Omber/System/ThreadedTimer.h>

namespace Omber::System {

CThreadedTimer::CThreadedTimer(IThreadInvoker& target, bool enabled, IMonotonicClock& clock)
    : targetInvoker_(target), loop_(clock), syncTimer_(loop_, targetInvoker_), enabled_(enabled) {
  if (enabled_) loop_.LaunchThreadedLoop(-1.0f);
}

CThreadedTimer::~CThreadedTimer() {
  // No tick may run while the timers are killed and the members go.
  loop_.Stop();
}

void CThreadedTimer::SetTimer(int milliseconds, Core::ICommand* command) {
  syncTimer_.SetTimer(milliseconds, command);
}

void CThreadedTimer::KillTimer(Core::ICommand* command, bool deleteCommand) {
  syncTimer_.KillTimer(command, deleteCommand);
}

void CThreadedTimer::Enable(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (!enabled_) {
    loop_.Stop();
  } else if (!loop_.IsRunning()) {
    loop_.LaunchThreadedLoop(-1.0f);
  }
  enableChangedEvent_.Notify();
}

}  // namespace Omber::System
