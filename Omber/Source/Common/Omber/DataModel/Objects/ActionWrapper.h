#pragma once
// An action over a member function of an ordinary object: something that skins, scripts and
// buttons can execute, enable and disable, and watch while it runs, without the object knowing
// the data model. The object may also lend its own enable state (a getter, a setter and the event
// it raises when the state changes); without them the wrapper keeps the state itself, true at
// first, and notifies each change.
//
// Execute runs the function whatever the enable state: whoever runs the action checks IsEnabled
// first when it should. The running-changed event fires when the outermost Execute starts and when
// it ends; nested runs notify nothing.
//
// The skin model factory publishes two of them over the user's capture, "gui.BeginCapture" and
// "gui.EndCapture".
//
// Thread safety: none; the thread of the model it belongs to. The object outlives the wrapper.

#include <Omber/Core/Command.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/DataModel/Objects/Action.h>

namespace Omber::DataModel::Objects {

template <class T>
class TActionWrapper : public virtual IAction {
 public:
  using Execute_ = void (T::*)();
  using IsEnabled_ = bool (T::*)() const;
  using GetEnableChangedEvent_ = Core::IEventProvider& (T::*)();
  using Enable_ = void (T::*)(bool);

  // `execute` is required; the enable members may be null.
  TActionWrapper(T& object, Execute_ execute, IsEnabled_ isEnabled = nullptr,
                 GetEnableChangedEvent_ getEnableChangedEvent = nullptr, Enable_ enable = nullptr)
      : execute_(execute),
        object_(object),
        isEnabled_(isEnabled),
        enable_(enable),
        getEnableChangedEvent_(getEnableChangedEvent),
        enableListener_(this, &TActionWrapper::OnEnableEvent) {
    if (getEnableChangedEvent_ != nullptr) (object_.*getEnableChangedEvent_)().AddListener(enableListener_);
  }
  TActionWrapper(TActionWrapper const&) = delete;
  TActionWrapper& operator=(TActionWrapper const&) = delete;
  ~TActionWrapper() override {
    if (getEnableChangedEvent_ != nullptr)
      (object_.*getEnableChangedEvent_)().RemoveListener(enableListener_);
  }

  // The object's state when it lends one (which then becomes the cached state), else the cached one.
  bool IsEnabled() const override {
    if (isEnabled_ != nullptr) enabled_ = (object_.*isEnabled_)();
    return enabled_;
  }
  Core::IEventProvider& GetEnableChangedEvent() override { return enableChangedEvent_; }
  void Enable(bool enable) override {
    if (enable == enabled_) return;
    enabled_ = enable;
    if (enable_ != nullptr) {
      (object_.*enable_)(enable);
      // The object's own event reaches the listeners.
      if (getEnableChangedEvent_ != nullptr) return;
    }
    enableChangedEvent_.Notify();
  }

  bool IsRunning() const override { return running_ != 0; }
  Core::IEventProvider& GetRunningChangedEvent() override { return runningChangedEvent_; }
  IActionInfo& GetInfo() override { return info_; }

  void Execute() override {
    if (running_++ == 0) runningChangedEvent_.Notify();
    (object_.*execute_)();
    if (--running_ == 0) runningChangedEvent_.Notify();
  }

  void OnEnableEvent() { enableChangedEvent_.Notify(); }

 private:
  CActionInfo info_;
  Execute_ execute_;
  T& object_;
  IsEnabled_ isEnabled_;
  Enable_ enable_;
  GetEnableChangedEvent_ getEnableChangedEvent_;
  Core::CEventProvider enableChangedEvent_;
  Core::CEventProvider runningChangedEvent_;
  Core::TCommand<TActionWrapper> enableListener_;
  mutable bool enabled_ = true;
  int running_ = 0;
};

}  // namespace Omber::DataModel::Objects
