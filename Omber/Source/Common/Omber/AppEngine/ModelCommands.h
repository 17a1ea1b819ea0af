#pragma once
// The run-time objects behind small model elements, owned by the model they serve:
//
// CEventConnector keeps a command subscribed to an event until Disconnect (the script that a
// parameter's "on_value_changed_script" runs on each change). Its destructor touches nothing, so
// the model may delete it after the event's owner, once it is disconnected.
//
// Thread safety: the thread of the model.

#include <Omber/Core/Command.h>
#include <Omber/Core/Disconnect.h>
#include <Omber/Core/EventProvider.h>

namespace Omber::AppEngine {

class CEventConnector : public virtual Core::IDisconnect {
 public:
  CEventConnector(Core::IEventProvider& event, Core::ICommand& command) : event_(&event), command_(&command) {
    event_->AddListener(*command_);
  }
  CEventConnector(CEventConnector const&) = delete;
  CEventConnector& operator=(CEventConnector const&) = delete;

  void Disconnect() override {
    if (event_ != nullptr) event_->RemoveListener(*command_);
    event_ = nullptr;
  }

 private:
  Core::IEventProvider* event_;
  Core::ICommand* command_;
};

}  // namespace Omber::AppEngine
