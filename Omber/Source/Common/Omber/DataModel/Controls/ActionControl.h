#pragma once
// What a widget (a button, a menu item) uses to follow an action: its
// enabled state, and changes of the action itself and of its info. The
// control brackets the user's gesture with its own capture state.
//
// The control does not own the action, which must outlive the connection:
// the control removes its listeners on Disconnect, on reconnection and in
// its destructor.
//
// Thread safety: the action's thread only. Real-time safety: none.

#include <Omber/Core/Capture.h>
#include <Omber/Core/Command.h>
#include <Omber/Core/Connect.h>
#include <Omber/Core/Disconnect.h>
#include <Omber/Core/Enable.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/DataModel/Objects/Action.h>

namespace Omber::DataModel::Controls {

class CActionControl : public Core::CCapture,
                       public virtual Core::TIConnect<Objects::IConstAction>,
                       public virtual Core::IConstEnable,
                       public virtual Core::IDisconnect {
 public:
  // Connects the action when there is one.
  explicit CActionControl(Objects::IConstAction* action = nullptr);
  ~CActionControl() override;
  CActionControl(const CActionControl&) = delete;
  CActionControl& operator=(const CActionControl&) = delete;

  // False without an action.
  bool IsEnabled() const override;
  Core::IEventProvider& GetEnableChangedEvent() override { return enableChangedEvent_; }
  // Follows the action: notifies action-changed, then enable-changed when
  // IsEnabled changed, then action-info-changed.
  void ConnectTo(Objects::IConstAction& action) override;
  // Stops following the action, without notifying.
  void Disconnect() override;

  Objects::IConstAction* GetAction() { return action_; }
  const Objects::IConstAction* GetAction() const { return action_; }
  Core::IEventProvider& GetActionChangedEvent() { return actionChangedEvent_; }
  Core::IEventProvider& GetActionInfoChangedEvent() { return actionInfoChangedEvent_; }

 private:
  void Connect(Objects::IConstAction* action);
  void OnEnabledChanged() { enableChangedEvent_.Notify(); }
  void OnInfoChanged() { actionInfoChangedEvent_.Notify(); }

  Core::TCommand<CActionControl> enabledChangedListener_;
  Core::TCommand<CActionControl> infoChangedListener_;
  Objects::IConstAction* action_ = nullptr;
  Core::CEventProvider actionChangedEvent_;
  Core::CEventProvider enableChangedEvent_;
  Core::CEventProvider actionInfoChangedEvent_;
};

}  // namespace Omber::DataModel::Controls
