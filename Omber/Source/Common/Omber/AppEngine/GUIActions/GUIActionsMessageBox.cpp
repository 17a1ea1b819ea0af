/*
 * Shows a modal message box built from skin attributes and turns the user's answer into a
 * parameter value and a follow-up action. The factory fills the button texts, action ids, style
 * and time-out; Connect then resolves the ids to model objects, and Execute uses whatever was
 * resolved. The button index, 0 to 3, ties the text, the id, the action and the answer together.
 */
#include <Omber/AppEngine/GUIActions/GUIActionsMessageBox.h>
#include <Omber/AppEngine/GUIActions/GUIActionsUtils.h>
#include <Omber/AppEngine/SkinAttributes/NamedAttributesUtils.h>
#include <Omber/GUI/Native/OSUtils.h>

#include <string>

namespace Omber::AppEngine::GUIActions {

CShowMessageBoxAction::CShowMessageBoxAction(char const* title, char const* message)
    : title_(title != nullptr ? title : ""), message_(message != nullptr ? message : "") {}

bool CShowMessageBoxAction::Connect(IAppModelConnect const& model) {
  // Clearing first keeps a second Connect from leaving stale pointers: buttons skipped below for
  // an empty id rely on being null already.
  Disconnect();
  Core::IMessageLog* const log = _GetMessageLog();
  bool result = true;
  for (int i = 0; i < buttonCount && i < 4; ++i) {
    if (buttonActionIds[i].IsEmpty()) continue;
    buttonActions_[i] = AppEngineUtils::FindObject<DataModel::Objects::IConstAction>(
        model, buttonActionIds[i], log, "action");
    if (buttonActions_[i] == nullptr) result = false;
  }
  if (!resultParamId.IsEmpty()) {
    resultParam_ =
        AppEngineUtils::FindObject<DataModel::ICaptureParam>(model, resultParamId, log, "writable parameter");
    if (resultParam_ == nullptr) result = false;
  }
  return result;
}

void CShowMessageBoxAction::Disconnect() {
  for (auto*& action : buttonActions_) action = nullptr;
  resultParam_ = nullptr;
}

void CShowMessageBoxAction::Execute() {
  GUI::OSUtils::CustomMessageBox box;
  box.text = message_;
  box.title = title_;
  int const count = buttonCount < 0 ? 0 : (buttonCount > 4 ? 4 : buttonCount);
  for (int i = 0; i < count; ++i) box.buttons[i] = buttonTexts[i];
  box.buttonsCount = count;
  box.timeOut = timeOut;
  box.style = style;
  int answer = GUI::OSUtils::DisplayMessageBox(box);
  // A negative answer becomes closeButton, so with "button2" as close button the parameter gets 2
  // and that button's action runs. If closeButton is still -1, the parameter gets -1 and no action
  // runs.
  if (answer < 0) answer = closeButton;
  // Set before the button's action runs, so that action already sees the answer.
  Utils::SetParamAsGesture(resultParam_, answer);
  if (answer >= 0 && answer < 4 && buttonActions_[answer] != nullptr) buttonActions_[answer]->Execute();
}

ICustomAction* CShowMessageBoxActionFactory::BuildCustomAction(
    Containers::IConstNamedAttributes const& attributes) const {
  auto* action =
      new CShowMessageBoxAction(attributes.GetAttribute("title"), attributes.GetAttribute("message"));
  static constexpr char const* kStyles[] = {"none", "info", "error", "warning"};
  for (int i = 0; i < 4; ++i) {
    if (NamedAttributesUtils::GetAttributeEquals(attributes, "style", kStyles[i])) action->style = i;
  }
  if (attributes.GetAttribute("timeout") != nullptr)
    action->timeOut = NamedAttributesUtils::GetIntAttribute(attributes, "timeout", -1);
  for (int i = 0; i < 4; ++i) {
    std::string const button = "button" + std::to_string(i);
    char const* text = attributes.GetAttribute(button.c_str());
    // The first gap ends the row: with "button0" and "button2" but no "button1", buttonCount is 1.
    if (text == nullptr) break;
    action->buttonTexts[i] = text;
    action->buttonActionIds[i] = Utils::GetAttributeOr(attributes, (button + "_action_id").c_str());
    action->buttonCount = i + 1;
  }
  for (int i = 0; i < 4; ++i) {
    if (NamedAttributesUtils::GetAttributeEquals(attributes, "close_button",
                                                 ("button" + std::to_string(i)).c_str()))
      action->closeButton = i;
  }
  action->resultParamId = Utils::GetAttributeOr(attributes, "result_param_id");
  return action;
}

}  // namespace Omber::AppEngine::GUIActions
