#pragma once
// The stock action "DisplayMessageBox": a modal alert with a title, a message, a style and up to
// four buttons, closing itself after a time-out when one is set; the answer goes to a parameter
// and the model action bound to the pressed button runs.
//
// Attributes: "title", "message", "style" ("none", "info", "error", "warning"; information
// otherwise), "timeout" (seconds; none by default), "button0" to "button3" (the buttons are those
// present in a row from "button0"), "button0_action_id" to "button3_action_id", "close_button"
// ("button0" to "button3": the answer when the time-out closes the box; -1 otherwise),
// "result_param_id" (a writable parameter receiving the answer as one capture gesture).
//
// Thread safety: the thread that runs the skin's actions (the GUI thread); Execute blocks in the
// modal alert, while the main run loop's timers and invokers keep running.

#include <Omber/AppEngine/SkinModel/CustomAction.h>
#include <Omber/Core/CharString.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/DataModel/Objects/Action.h>

namespace Omber::AppEngine::GUIActions {

class CShowMessageBoxAction : public CBaseCustomAction {
 public:
  CShowMessageBoxAction(char const* title, char const* message);
  void Execute() override;
  // Finds the actions of the buttons shown and the result parameter; false when one is missing.
  bool Connect(IAppModelConnect const& model) override;
  void Disconnect() override;

  Core::CCharString buttonTexts[4];
  Core::CCharString buttonActionIds[4];
  int buttonCount = 0;
  int closeButton = -1;
  int style = 1;  // 0 none, 1 information, 2 error, 3 warning
  int timeOut = -1;
  Core::CCharString resultParamId;

 private:
  DataModel::Objects::IConstAction* buttonActions_[4] = {nullptr, nullptr, nullptr, nullptr};
  DataModel::ICaptureParam* resultParam_ = nullptr;
  Core::CCharString title_;
  Core::CCharString message_;
};

class CShowMessageBoxActionFactory : public CBaseCustomActionFactory {
 public:
  ICustomAction* BuildCustomAction(Containers::IConstNamedAttributes const& attributes) const override;
};

}  // namespace Omber::AppEngine::GUIActions
