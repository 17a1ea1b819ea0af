/*
 * Ties native text fields and a push button to model strings and actions. The fine-edit dialog
 * wraps a text box on the same string and brackets the editing session with a capture on it. The
 * button listens to its control and reads the control again at each event.
 */
#include <Omber/DataModel/GUIWidgets/SysStringControls.h>

namespace Omber::DataModel::GUIWidgets {

// The holder is the first base, so the string control exists by the time CTextEditBoxBase receives
// it.
CGUISysStringEditBox::CGUISysStringEditBox(ICaptureString* string)
    : Core::THolder<Controls::CStringControl>(string), CTextEditBoxBase(GetHeld()) {
  SetChangeOnType(true);
}

CGUISysStringFineEditDialog::CGUISysStringFineEditDialog(ICaptureString& string)
    : CGUISysFineEditDialogBase(textBox_), textBox_(&string), string_(string) {
  SetTextWidth(110);
}

CGUISysStringFineEditDialog::~CGUISysStringFineEditDialog() {
  // Closing has to happen here: in the base destructor a virtual EndEdit would no longer reach
  // this class, and the capture would stay open.
  Close();
}

void CGUISysStringFineEditDialog::BeginEdit() {
  string_.BeginCapture();
}

void CGUISysStringFineEditDialog::EndEdit() {
  string_.EndCapture();
}

const char* CGUISysStringFineEditDialog::GetEditTitle() {
  return string_.GetInfo().GetName();
}

CGUISysActionButton::CGUISysActionButton(Objects::IConstAction* action)
    : control_(action),
      enableChange_(this, &CGUISysActionButton::OnEnableChange),
      actionInfoChanged_(this, &CGUISysActionButton::OnActionInfoChanged) {
  control_.GetEnableChangedEvent().AddListener(enableChange_);
  control_.GetActionInfoChangedEvent().AddListener(actionInfoChanged_);
  // The events report later changes only, so the initial enabled state and title are fetched by
  // hand.
  Enable(control_.IsEnabled());
  OnActionInfoChanged();
}

CGUISysActionButton::~CGUISysActionButton() {
  control_.GetEnableChangedEvent().RemoveListener(enableChange_);
  control_.GetActionInfoChangedEvent().RemoveListener(actionInfoChanged_);
}

void CGUISysActionButton::OnEnableChange() {
  Enable(control_.IsEnabled());
}

void CGUISysActionButton::OnActionInfoChanged() {
  // With no action the previous title stays.
  if (Objects::IConstAction* action = control_.GetAction()) SetTitle(action->GetInfo().GetName());
}

void CGUISysActionButton::OnClick() {
  Objects::IConstAction* action = control_.GetAction();
  if (action != nullptr && control_.IsEnabled()) action->Execute();
}

}  // namespace Omber::DataModel::GUIWidgets
