#include <Omber/System/TimerCommandAdapter.h>

namespace Omber::System {

CTimerCommandAdapter::CTimerCommandAdapter(ITimerProvider& provider, Core::ICommand& command,
                                           Core::EOwnership ownership)
    : provider_(provider), command_(&command, ownership) {
  timerCommand_ = new Core::TCommand<CTimerCommandAdapter>(this, &CTimerCommandAdapter::OnTimer);
  provider_.SetTimer(refreshTime_, timerCommand_);
}

CTimerCommandAdapter::~CTimerCommandAdapter() {
  provider_.KillTimer(timerCommand_, true);
  timerCommand_ = nullptr;
}

void CTimerCommandAdapter::Execute() {
  pending_.store(true, std::memory_order_release);
}

void CTimerCommandAdapter::OnTimer() {
  if (!active_.load(std::memory_order_relaxed)) return;
  // exchange, not load-then-store: a request raised while the command runs
  // is kept for the next tick.
  if (!pending_.exchange(false, std::memory_order_acq_rel)) return;
  if (command_.pointer != nullptr) command_.pointer->Execute();
}

void CTimerCommandAdapter::SetRefreshTime(int milliseconds) {
  provider_.KillTimer(timerCommand_, true);
  timerCommand_ = new Core::TCommand<CTimerCommandAdapter>(this, &CTimerCommandAdapter::OnTimer);
  provider_.SetTimer(milliseconds, timerCommand_);
  refreshTime_ = milliseconds;
}

}  // namespace Omber::System
