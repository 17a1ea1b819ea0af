#pragma once
// Native controls bound to model strings and actions: a text field that
// edits a string as the user types (one gesture per editing session), the
// string fine-edit dialog (the editable text's small frameless window, whose
// typed text stays in the string however it closes), and a push button that
// shows an action's name, follows its enabled state and runs it when clicked.
//
// Thread safety: the main thread only.
// Lifetime: the strings and actions are not owned; disconnect before they die.

#include <Omber/Core/Command.h>
#include <Omber/Core/Holder.h>
#include <Omber/DataModel/Controls/ActionControl.h>
#include <Omber/DataModel/Controls/StringViewer.h>
#include <Omber/GUI/NativeControls.h>
#include <Omber/GUI/NativeWindow.h>
#include <Omber/GUI/TextEditBoxBase.h>
#include <Omber/GUI/WidgetEventsTarget.h>

#include <memory>

namespace Omber::GUI {
class CWidgetLayoutCell;
}

namespace Omber::DataModel::GUIWidgets {

using Controls::ICaptureString;

// Skin element "TEXT_EDIT_BOX".
class CGUISysStringEditBox : public Core::THolder<Controls::CStringControl>,
                             public GUI::Widgets::CTextEditBoxBase {
 public:
  explicit CGUISysStringEditBox(ICaptureString* string = nullptr);
  ~CGUISysStringEditBox() override = default;
  Controls::CStringControl& GetStringControl() { return GetHeld(); }
};

class CGUISysStringFineEditDialog : public GUI::CWindow, public GUI::CWidgetEventsTarget {
 public:
  // The string must outlive the dialog.
  explicit CGUISysStringFineEditDialog(ICaptureString& string);
  CGUISysStringFineEditDialog(const CGUISysStringFineEditDialog&) = delete;
  CGUISysStringFineEditDialog& operator=(const CGUISysStringFineEditDialog&) = delete;
  // Closes a window still open (which ends the gesture) and cancels a close
  // posted on focus loss.
  ~CGUISysStringFineEditDialog() override;

  void SetTextWidth(int width);
  bool CreateWithOSRef(objc_object* owner) override;
  GUI::IWidgetEventsTarget& GetWindowEventsHandler() override { return *this; }
  bool OnWidgetCreate(GUI::IWindowCreateEvent const& event) override;
  void OnWidgetDestroy(GUI::IEvent const& event) override;
  void OnEdit();
  void OnFocusChanged();
  CGUISysStringEditBox& GetTextEditBox() { return textBox_; }

 private:
  void OnTextFocus();
  void RemoveListeners();

  CGUISysStringEditBox textBox_;
  Core::TCommand<CGUISysStringFineEditDialog> focusChanged_;
  Core::TCommand<CGUISysStringFineEditDialog> edit_;
  Core::TCommand<CGUISysStringFineEditDialog> textFocus_;
  ICaptureString& string_;
  std::unique_ptr<GUI::CWidgetLayoutCell> layout_;
  std::shared_ptr<CGUISysStringFineEditDialog*> self_;
};

// Skin element "SYSTEM_ACTION_BUTTON".
class CGUISysActionButton : public GUI::Widgets::CButton {
 public:
  explicit CGUISysActionButton(Objects::IConstAction* action = nullptr);
  ~CGUISysActionButton() override;

  void OnEnableChange();
  void OnActionInfoChanged();
  // Runs the action when it is there and enabled.
  void OnClick() override;
  Controls::CActionControl& GetActionControl() { return control_; }

 private:
  Controls::CActionControl control_;
  Core::TCommand<CGUISysActionButton> enableChange_;
  Core::TCommand<CGUISysActionButton> actionInfoChanged_;
};

}  // namespace Omber::DataModel::GUIWidgets
