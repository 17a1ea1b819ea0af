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
#include <Omber/DataModel/GUIWidgets/SysFineEditDialog.h>
#include <Omber/GUI/Native/NativeControls.h>
#include <Omber/GUI/Native/NativeWindow.h>
#include <Omber/GUI/Native/TextEditBoxBase.h>
#include <Omber/GUI/WidgetEventsTarget.h>

#include <memory>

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

class CGUISysStringFineEditDialog : public CGUISysFineEditDialogBase {
 public:
  // The string must outlive the dialog.
  explicit CGUISysStringFineEditDialog(ICaptureString& string);
  // Closes a window still open (which ends the gesture) and cancels a close
  // posted on focus loss.
  ~CGUISysStringFineEditDialog() override;

  CGUISysStringEditBox& GetTextEditBox() { return textBox_; }

 protected:
  void BeginEdit() override;
  void EndEdit() override;
  const char* GetEditTitle() override;

 private:
  CGUISysStringEditBox textBox_;
  ICaptureString& string_;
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
