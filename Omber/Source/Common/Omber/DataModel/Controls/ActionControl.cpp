/*
 * Attaches one pair of listeners to the current action and passes its enable and info events on as
 * the control's own. The constructor and ConnectTo both go through Connect, which detaches the old
 * action, subscribes to the new one, then notifies. Disconnect does nothing when no action is
 * held.
 */
#include <Omber/DataModel/Controls/ActionControl.h>

namespace Omber::DataModel::Controls {

CActionControl::CActionControl(Objects::IConstAction* action)
    : enabledChangedListener_(this, &CActionControl::OnEnabledChanged),
      infoChangedListener_(this, &CActionControl::OnInfoChanged) {
  Connect(action);
}

CActionControl::~CActionControl() {
  Disconnect();
}

bool CActionControl::IsEnabled() const {
  return action_ != nullptr && action_->IsEnabled();
}

void CActionControl::ConnectTo(Objects::IConstAction& action) {
  Connect(&action);
}

void CActionControl::Connect(Objects::IConstAction* action) {
  // Read before Disconnect clears action_, after which IsEnabled is false; swapping one enabled
  // action for another thus raises no enable-changed event.
  bool wasEnabled = IsEnabled();
  Disconnect();
  action_ = action;
  if (action_ == nullptr) return;
  action_->GetEnableChangedEvent().AddListener(enabledChangedListener_);
  action_->GetInfo().GetInfoChangedEvent().AddListener(infoChangedListener_);
  actionChangedEvent_.Notify();
  if (IsEnabled() != wasEnabled) enableChangedEvent_.Notify();
  actionInfoChangedEvent_.Notify();
}

void CActionControl::Disconnect() {
  if (action_ == nullptr) return;
  action_->GetEnableChangedEvent().RemoveListener(enabledChangedListener_);
  action_->GetInfo().GetInfoChangedEvent().RemoveListener(infoChangedListener_);
  action_ = nullptr;
}

}  // namespace Omber::DataModel::Controls
