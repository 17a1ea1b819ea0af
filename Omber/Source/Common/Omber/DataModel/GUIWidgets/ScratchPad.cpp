/*
 * Lets one pad edit three parameters by mouse and keyboard. Dragging moves x and y together, the
 * wheel and double click act on z, and the keys reach all three. The widget hands the same three
 * controls to both handlers and forwards its settings to each, so the two input paths stay in
 * step. Edits are bracketed by captures, and each press that opens one relies on the matching
 * release to close it.
 */
#include <Omber/DataModel/GUIWidgets/ScratchPad.h>
#include <Omber/GUI/LightWidgetUtils.h>

#include <algorithm>

namespace Omber::DataModel::GUIWidgets {

namespace {

// All three captures are open before any value moves and close only after the last has moved, so
// the resets overlap as one gesture.
void ResetAll(Controls::IParamControl& x, Controls::IParamControl& y, Controls::IParamControl& z) {
  for (Controls::IParamControl* c : {&x, &y, &z}) c->BeginCapture();
  for (Controls::IParamControl* c : {&x, &y, &z}) c->SetDefaultPosition();
  for (Controls::IParamControl* c : {&x, &y, &z}) c->EndCapture();
}

}  // namespace

// --- mouse

CScratchPadMouseControl::CScratchPadMouseControl(GUI::IMouseTarget& next, GUI::ILightWidget& widget,
                                                 Controls::IParamControl& x, Controls::IParamControl& y,
                                                 Controls::IParamControl& z, CPushableWidgetState* state)
    : CParamDragMouseControl(next, widget), x_(x), y_(y), z_(z), state_(state) {}

CScratchPadMouseControl::~CScratchPadMouseControl() {
  // Called from this destructor because virtual calls made by the base destructor would no longer
  // reach this class's overrides.
  Shutdown();
}

// Undoes what OnLButtonDown() set up for a drag. z takes no part in dragging, so it has no capture
// to end here.
void CScratchPadMouseControl::OnDragEnd() {
  if (state_ != nullptr) state_->Push(false);
  x_.EndCapture();
  y_.EndCapture();
}

bool CScratchPadMouseControl::ApplyFineMode(GUI::IMouseEvent const& event) {
  const bool shift = event.IsKeyDown(GUI::Keys::kModifierShift);
  x_.SetFineMode(shift);
  y_.SetFineMode(shift);
  // Reports what the controls say after the change, not the state of Shift; one axis in fine mode
  // is enough.
  return x_.IsFineMode() || y_.IsFineMode();
}

void CScratchPadMouseControl::AnchorPositions() {
  dragStartX_ = x_.GetPosition();
  dragStartY_ = y_.GetPosition();
}

// Positions are computed from the drag's start, not from the previous move, so rounding does not
// build up. With a start of 0.5, a range of 200 pixels and a factor of 1, moving 50 pixels right
// gives 0.75. A pixel range of 0 switches that axis off and avoids the division.
void CScratchPadMouseControl::DragTo(Core::C2DPoint const& point, bool fine) {
  // Axis by axis: one with a single position stays where it is.
  const double fx = FineFactor(x_, fine), fy = FineFactor(y_, fine);
  if (xPixelRange_ != 0 && !HasSinglePosition(x_))
    x_.SetPosition(dragStartX_ + fx * (point.x - dragStartPoint_.x) / xPixelRange_);
  // The subtraction is reversed because screen y grows downwards, while dragging up should raise
  // the value.
  if (yPixelRange_ != 0 && !HasSinglePosition(y_))
    y_.SetPosition(dragStartY_ + fy * (dragStartPoint_.y - point.y) / yPixelRange_);
}

void CScratchPadMouseControl::OnLButtonDown(GUI::IMouseEvent const& event) {
  CMouseTarget::OnLButtonDown(event);
  // A reset click returns before a drag begins, and ResetAll() has already closed its captures, so
  // the button's release has nothing to end.
  if (event.IsKeyDown(resetModifierKey_)) {
    ResetAll(x_, y_, z_);
    return;
  }
  // The anchors are read before the drag starts, since DragTo() measures every move from them.
  AnchorPositions();
  BeginDrag(event, ApplyFineMode(event));
  BeginMove(x_);
  BeginMove(y_);
  if (state_ != nullptr) state_->Push(true);
}

void CScratchPadMouseControl::OnLButtonUp(GUI::IMouseEvent const& event) {
  CMouseTarget::OnLButtonUp(event);
  // False after a reset click, which never started a drag.
  if (IsDragging()) EndDrag();
  const bool shift = event.IsKeyDown(GUI::Keys::kModifierShift);
  x_.SetFineMode(shift);
  y_.SetFineMode(shift);
}

void CScratchPadMouseControl::OnRButtonDown(GUI::IMouseEvent const& event) {
  CMouseTarget::OnRButtonDown(event);
  // Unlike ResetAll(), the captures stay open while the button is held; OnRButtonUp() closes them.
  for (Controls::IParamControl* c : {&x_, &y_, &z_}) {
    c->BeginCapture();
    c->SetDefaultPosition();
  }
}

void CScratchPadMouseControl::OnRButtonUp(GUI::IMouseEvent const& event) {
  CMouseTarget::OnRButtonUp(event);
  for (Controls::IParamControl* c : {&x_, &y_, &z_}) c->EndCapture();
}

void CScratchPadMouseControl::OnLButtonDoubleClick(GUI::IMouseEvent const& event) {
  CMouseTarget::OnLButtonDoubleClick(event);
  if (fineEditEnabled_) OpenFineEdit(z_, event);
}

void CScratchPadMouseControl::OnMouseWheel(GUI::IMouseWheelEvent const& event) {
  CMouseTarget::OnMouseWheel(event);
  WheelMove(z_, GetWheelDelta(event), zPixelRange_, event.IsKeyDown(GUI::Keys::kModifierShift));
}

// --- keyboard

CScratchPadKeyboardControl::CScratchPadKeyboardControl(GUI::IKeyboardTarget& next, GUI::ILightWidget& widget,
                                                       Controls::IParamControl& x, Controls::IParamControl& y,
                                                       Controls::IParamControl& z)
    : CKeyboardTarget(&next), widget_(widget), x_(x), y_(y), z_(z) {}

CScratchPadKeyboardControl::~CScratchPadKeyboardControl() {
  // The dialog was opened on z_ and widget_, so it goes before anything else here is torn down.
  fineEditDialog_.reset();
}

// The sign of count gives the direction.
void CScratchPadKeyboardControl::Increment(Controls::IParamControl& control, int count, double pixelRange) {
  MoveBy(control, count * ComputeIncrement(control, pixelRange));
}

void CScratchPadKeyboardControl::LargeIncrement(Controls::IParamControl& control, int count,
                                                double pixelRange) {
  MoveBy(control, count * ComputeIncrement(control, pixelRange) * control.GetLargeIncrementFactor());
}

bool CScratchPadKeyboardControl::IsHandledKey(GUI::IKeyEvent const& event) const {
  if (IsEnabled() && IsMoveOrEditKey(event)) return true;
  return CKeyboardTarget::IsHandledKey(event);
}

void CScratchPadKeyboardControl::OnKeyDown(GUI::IKeyEvent const& event) {
  if (IsEnabled()) {
    const bool shift = event.IsKeyDown(GUI::Keys::kModifierShift);
    // Fine mode is set before the key is acted on, so a Shift pressed in the meantime already
    // counts for this move.
    for (Controls::IParamControl* c : {&x_, &y_, &z_}) c->SetFineMode(shift);
    // At least one step is taken even if the event reports no repetitions; a held key may deliver
    // several at once.
    const int n = std::max(event.GetRepetitionCount(), 1);
    // Tells OnKeyUp() that there is a gesture to close.
    if (IsMoveKey(event)) keyGesture_ = true;
    switch (event.GetVirtualKey()) {
      case GUI::Keys::kArrowUp:
        Increment(y_, n, yPixelRange_);
        break;
      case GUI::Keys::kArrowDown:
        Increment(y_, -n, yPixelRange_);
        break;
      case GUI::Keys::kArrowRight:
        Increment(x_, n, xPixelRange_);
        break;
      case GUI::Keys::kArrowLeft:
        Increment(x_, -n, xPixelRange_);
        break;
      case GUI::Keys::kPgUp:
        LargeIncrement(y_, n, yPixelRange_);
        break;
      case GUI::Keys::kPgDn:
        LargeIncrement(y_, -n, yPixelRange_);
        break;
      case GUI::Keys::kCharacter:
        switch (event.GetChar()) {
          case '+':
            // On a reversed z the sign is flipped, so '+' with n = 2 moves by -2 increments.
            Increment(z_, z_.IsReverse() ? -n : n, zPixelRange_);
            break;
          case '-':
            Increment(z_, z_.IsReverse() ? n : -n, zPixelRange_);
            break;
          case 'd':
          case 'D':
            ResetAll(x_, y_, z_);
            break;
          case 'e':
          case 'E':
            if (fineEditEnabled_) {
              // The dialog is placed at the pad's centre: a 60 x 30 pad at (100, 40) gives (130,
              // 55).
              Core::C2DPoint centre = GUI::LightWidgetUtils::GetScreenPosition(widget_);
              const Core::C2DSize size = widget_.GetGraphics().GetSize();
              centre.x += size.width / 2;
              centre.y += size.height / 2;
              FineEdit::Reopen(fineEditDialog_, z_, widget_, centre);
            }
            break;
          default:
            break;
        }
        break;
      default:
        break;
    }
  }
  // The base class sees the key in every case, whether it was acted on here or the control is
  // disabled.
  CKeyboardTarget::OnKeyDown(event);
}

void CScratchPadKeyboardControl::OnKeyUp(GUI::IKeyEvent const& event) {
  if (IsEnabled()) {
    // Only the gesture a key press opened (see the knob's keys).
    if (keyGesture_ && IsHandledKey(event)) {
      // Cleared first, so releasing a second key does not end the captures again. All three are
      // ended because the flag does not record which axis moved.
      keyGesture_ = false;
      for (Controls::IParamControl* c : {&x_, &y_, &z_}) c->EndCapture();
    }
    const bool shift = event.IsKeyDown(GUI::Keys::kModifierShift);
    for (Controls::IParamControl* c : {&x_, &y_, &z_}) c->SetFineMode(shift);
  }
  CKeyboardTarget::OnKeyUp(event);
}

// --- widget

CParamScratchPad::CParamScratchPad(ICaptureParam* x, ICaptureParam* y, ICaptureParam* z)
    : x_(x),
      y_(y),
      z_(z),
      state_(*this),
      mouseControl_(CLightWidget::_GetMouseEventsHandler(), *this, x_, y_, z_, &state_),
      keyboardControl_(CLightWidget::_GetKeyboardEventsHandler(), *this, x_, y_, z_) {
  SetAutoFocus(true);
}

CParamScratchPad::~CParamScratchPad() = default;

// Both handlers get the same range, so a drag and the arrow keys work to the same scale.
void CParamScratchPad::SetXPixelsRange(int pixels) {
  mouseControl_.SetXPixelRange(pixels);
  keyboardControl_.SetXPixelRange(pixels);
}

void CParamScratchPad::SetYPixelsRange(int pixels) {
  mouseControl_.SetYPixelRange(pixels);
  keyboardControl_.SetYPixelRange(pixels);
}

void CParamScratchPad::SetZPixelsRange(int pixels) {
  mouseControl_.SetZPixelRange(pixels);
  keyboardControl_.SetZPixelRange(pixels);
}

void CParamScratchPad::EnableFineEdit(bool enable) {
  mouseControl_.EnableFineEdit(enable);
  keyboardControl_.EnableFineEdit(enable);
}

}  // namespace Omber::DataModel::GUIWidgets
