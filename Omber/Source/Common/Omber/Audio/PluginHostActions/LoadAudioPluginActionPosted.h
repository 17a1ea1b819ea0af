#pragma once
// Calls of the slot action posted to the model's invoker: each holds the
// action's link, which the action clears when it disconnects or goes, so
// that a call still queued then does nothing. And the listener of one
// hosted parameter's changes, which the action owns.

#include <Omber/Audio/PluginHostActions/LoadAudioPluginAction.h>

#include <memory>

namespace Omber::Audio::PluginHost {

struct CLoadAudioPluginAction::CLink {
  CLoadAudioPluginAction* action = nullptr;
};

class CLoadAudioPluginAction::CPostedCall : public virtual Core::ICommand {
 public:
  using Method = void (CLoadAudioPluginAction::*)();
  CPostedCall(std::shared_ptr<CLink> link, Method method) : link_(std::move(link)), method_(method) {}
  void Execute() override {
    if (link_->action != nullptr) (link_->action->*method_)();
  }

 private:
  std::shared_ptr<CLink> link_;
  Method method_;
};

// The value-changed listener of one hosted parameter: it tells the action
// which parameter changed.
class CLoadAudioPluginAction::CModifiedListener : public virtual Core::ICommand {
 public:
  CModifiedListener(CLoadAudioPluginAction& action, int index) : action_(action), index_(index) {}
  void Execute() override { action_.OnParamModified(index_); }

 private:
  CLoadAudioPluginAction& action_;
  int index_;
};

}  // namespace Omber::Audio::PluginHost
