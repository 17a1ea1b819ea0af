/*
 * Ties native controls to a parameter in both directions. Position changes run Invalidate of the
 * check box or list, which sets the native state from the parameter; user actions reach the nested
 * handlers, which write positions inside a capture. List items map linearly onto positions 0 to 1.
 * The fine-edit dialog instead holds one capture for as long as its window is open, while its text
 * field follows the control's parameter.
 */
#include <Omber/DataModel/GUIWidgets/ParamKnob.h>
#include <Omber/DataModel/GUIWidgets/SysParamControls.h>
#include <Omber/GUI/LightWidgetUtils.h>

#include <cmath>

namespace Omber::DataModel::GUIWidgets {

// --- check box

CGUISysParamCheckBox::CGUISysParamCheckBox(ICaptureParam* param)
    : control_(param), invalidation_(this, &CGUISysParamCheckBox::Invalidate) {
  control_.GetPositionChangedEvent().AddListener(invalidation_);
}

CGUISysParamCheckBox::~CGUISysParamCheckBox() {
  control_.GetPositionChangedEvent().RemoveListener(invalidation_);
}

void CGUISysParamCheckBox::Invalidate() {
  // Exactly 0.5 counts as unchecked.
  const bool checked = control_.GetPosition() > 0.5;
  if (checked != IsChecked()) SetChecked(checked);
  CCheckBoxBase::Invalidate();
}

void CGUISysParamCheckBox::CGUISysParamCheckBoxEventsHandler::OnButtonClicked() {
  Controls::CParamControl& control = box_.control_;
  // With a single position both states are one value: the value stays, no
  // gesture opens, and the box shows it again.
  if (!BeginMove(control)) {
    box_.Invalidate();
    return;
  }
  control.SetPosition(control.GetPosition());
  control.SetPosition(box_.IsChecked() ? 1.0 : 0.0);
  control.EndCapture();
}

// --- drop-down list

int CGUISysParamDropDownList::PositionToItem(double position, int count) {
  if (count < 1) return -1;
  // Rounds to the nearest item: with 5 items, position 0.6 gives 4 * 0.6 + 0.5 = 2.9, so item 2.
  return static_cast<int>((count - 1) * position + 0.5);
}

double CGUISysParamDropDownList::ItemToPosition(int item, int count) {
  // A single item would make the divisor below zero-valued. Otherwise the last item lands on 1.0:
  // of 5 items, item 2 gives 2 / 4 = 0.5 and item 4 gives 1.0.
  if (count < 2) return 0.0;
  return static_cast<double>(item) / (count - 1);
}

CGUISysParamDropDownList::CGUISysParamDropDownList(ICaptureParam* param, bool autoFill)
    : control_(param),
      viewer_(param),
      infoListener_(this, &CGUISysParamDropDownList::OnInfoChanged),
      invalidation_(this, &CGUISysParamDropDownList::Invalidate),
      autoFill_(autoFill) {
  control_.GetPositionChangedEvent().AddListener(invalidation_);
  if (autoFill_) {
    control_.GetConfigChangedEvent().AddListener(infoListener_);
    viewer_.GetTextBuilder().GetModifiedEvent().AddListener(infoListener_);
  }
}

CGUISysParamDropDownList::~CGUISysParamDropDownList() {
  control_.GetPositionChangedEvent().RemoveListener(invalidation_);
  if (autoFill_) {
    control_.GetConfigChangedEvent().RemoveListener(infoListener_);
    viewer_.GetTextBuilder().GetModifiedEvent().RemoveListener(infoListener_);
  }
}

bool CGUISysParamDropDownList::CreateWithWidget(GUI::IWidget& parent) {
  if (!CDropDownListWidgetBase::CreateWithWidget(parent)) return false;
  // The first fill has to wait until here, as OnInfoChanged does nothing before the native list
  // exists.
  if (autoFill_) OnInfoChanged();
  return true;
}

void CGUISysParamDropDownList::OnInfoChanged() {
  if (!autoFill_ || GetOSRef() == nullptr) return;
  // Selections raised while refilling are not the user's.
  const bool enabled = handler_.enabled;
  handler_.enabled = false;
  const int count = control_.GetTotalPositionsCount();
  // A count below 1 leaves the present items and selection alone.
  if (count >= 1) {
    RemoveAll();
    PreAllocate(count, 128);
    for (int i = 0; i < count; ++i) {
      char* text = nullptr;
      viewer_.GetTextBuilder().ParamValueToText(control_.PositionToValue(ItemToPosition(i, count)), text);
      AddString(text != nullptr ? text : "");
      // The builder's text is an array this loop must free; deleting null does nothing.
      delete[] text;
    }
    SetSelectedItem(PositionToItem(control_.GetPosition(), count));
  }
  // Puts back the earlier state, not plain true, so that a refill nested in another leaves the
  // handler muted.
  handler_.enabled = enabled;
}

void CGUISysParamDropDownList::Invalidate() {
  const int count = GetCount();
  // Uses the list's own item count, not the parameter's, so a list filled without auto-fill maps
  // too.
  if (count > 0) SetSelectedItem(PositionToItem(control_.GetPosition(), count));
  CDropDownListWidgetBase::Invalidate();
}

void CGUISysParamDropDownList::CGUISysParamDropDownListEventsHandler::OnBeginSelectionChange() {
  if (enabled) BeginMove(list_.control_);
}

void CGUISysParamDropDownList::CGUISysParamDropDownListEventsHandler::OnSelectionChanged(int index) {
  // OnBeginSelectionChange tests the same flag, so a muted selection has no gesture to end.
  if (!enabled) return;
  const int count = list_.GetCount();
  // With a single position every item is one value: the value stays, and
  // the list shows it again.
  if (HasSinglePosition(list_.control_))
    list_.Invalidate();
  else if (count > 0)
    list_.control_.SetPosition(ItemToPosition(index, count));
  list_.control_.EndCapture();
}

void CGUISysParamDropDownList::CGUISysParamDropDownListEventsHandler::OnEndSelectionChange() {
  if (enabled) list_.control_.EndCapture();
}

// --- text edit box

CGUISysParamTextEditBox::CGUISysParamTextEditBox(ICaptureParam* param)
    : Core::THolder<Controls::CParamTextControl>(param), CTextEditBoxBase(GetHeld()) {
  // THolder is the first base, so the text control is built before the edit box base receives it.
  SetChangeOnType(false);
  // A value typed here is read as the fine-edit dialog reads it: in the
  // parameter's unit, its prefixes taken, another unit or a decimal comma
  // refused with the reason.
  GetHeld().SetReadsTypedValues(true);
}

// --- fine-edit dialog

CGUISysParamFineEditDialog::CGUISysParamFineEditDialog(Controls::IParamControl& control)
    : CGUISysFineEditDialogBase(textBox_),
      targetChanged_(this, &CGUISysParamFineEditDialog::OnTargetChanged),
      control_(control) {
  control_.GetParamChangedEvent().AddListener(targetChanged_);
  SetTextWidth(110);
}

CGUISysParamFineEditDialog::~CGUISysParamFineEditDialog() {
  // Must come first: destroying an open window calls EndEdit, which uses textBox_ and control_
  // and, being virtual, is out of reach once the base destructor runs.
  Close();
  control_.GetParamChangedEvent().RemoveListener(targetChanged_);
}

void CGUISysParamFineEditDialog::BeginEdit() {
  // Connects the field afresh at each opening, since EndEdit disconnects it.
  OnTargetChanged();
  control_.BeginCapture();
}

void CGUISysParamFineEditDialog::EndEdit() {
  // The field lets go of the parameter before the gesture ends, so it cannot write outside it.
  textBox_.GetTextControl().Disconnect();
  control_.EndCapture();
}

const char* CGUISysParamFineEditDialog::GetEditTitle() {
  Objects::IConstParamInfo* info = control_.GetParamInfo();
  return info != nullptr ? info->GetName() : nullptr;
}

void CGUISysParamFineEditDialog::OnTargetChanged() {
  Controls::CParamTextControl& text = textBox_.GetTextControl();
  if (ICaptureParam* param = control_.GetParam())
    text.ConnectTo(*param);
  else
    text.Disconnect();
}

namespace FineEdit {

bool Open(GUI::CWindow& dialog, GUI::ILightWidget& widget, Core::C2DPoint const& screenPoint) {
  // Kept hidden until moved, so that it does not show at its first place.
  dialog.Show(false);
  if (!dialog.Create(widget)) return false;
  dialog.MoveTo(screenPoint);
  dialog.BringToTopMost();
  dialog.Show(true);
  return true;
}

void Reopen(std::unique_ptr<CGUISysParamFineEditDialog>& dialog, Controls::IParamControl& control,
            GUI::ILightWidget& widget, Core::C2DPoint const& screenPoint) {
  // Ends the old dialog's gesture before the new one begins on what may be the same control.
  dialog.reset();
  dialog = std::make_unique<CGUISysParamFineEditDialog>(control);
  if (!Open(*dialog, widget, screenPoint)) dialog.reset();
}

}  // namespace FineEdit

}  // namespace Omber::DataModel::GUIWidgets
