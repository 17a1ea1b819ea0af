/*
 * Turns mouse, wheel and key events into moves of one `IParamControl`, each made between
 * `BeginCapture` and `EndCapture`. The free functions at the top hold the arithmetic and the
 * single-position rule, and the mouse and keyboard controls call them. `MoveTo` and `MoveBy` leave
 * the capture open, so whoever calls them has to close it: the wheel at once, a key on its
 * release, a drag in `OnDragEnd`. The knob widget owns the control, the state and the graphics
 * that its two input controls share by reference, so their declaration order matters.
 */
#include <Omber/DataModel/GUIWidgets/ParamKnob.h>
#include <Omber/GUI/LightWidgetUtils.h>

#include <algorithm>

namespace Omber::DataModel::GUIWidgets {

// With a ratio of 10, fine mode gives 1.0 / 10 = 0.1. A ratio of 0 or less counts as no fine mode,
// which also keeps the division valid.
double FineFactor(Controls::IParamControl const& control, bool fine) {
  const int ratio = control.GetFineModeRatio();
  return fine && ratio > 0 ? 1.0 / ratio : 1.0;
}

// Drag distances are taken between two such points, so they stay right even if the widget itself
// moves under the pointer.
Core::C2DPoint PointOnScreen(GUI::IMouseEvent const& event, GUI::ILightWidget const& widget) {
  Core::C2DPoint point = event.GetPoint();
  point.Move(Core::C2DVector(widget.GetPositionOnScreen()));
  return point;
}

void ResetToDefault(Controls::IParamControl& control) {
  control.BeginCapture();
  control.SetDefaultPosition();
  control.EndCapture();
}

bool HasSinglePosition(Controls::IParamControl const& control) {
  return control.GetTotalPositionsCount() == 1;
}

// When this returns true the caller owes the control an `EndCapture`; when it returns false
// nothing was opened.
bool BeginMove(Controls::IParamControl& control) {
  if (HasSinglePosition(control)) return false;
  control.BeginCapture();
  return true;
}

void MoveTo(Controls::IParamControl& control, double position) {
  if (BeginMove(control)) control.SetPosition(position);
}

void MoveBy(Controls::IParamControl& control, double delta) {
  if (BeginMove(control)) control.SetPosition(control.GetPosition() + delta);
}

bool IsMoveKey(GUI::IKeyEvent const& event) {
  switch (event.GetVirtualKey()) {
    case GUI::Keys::kArrowUp:
    case GUI::Keys::kArrowDown:
    case GUI::Keys::kArrowLeft:
    case GUI::Keys::kArrowRight:
    case GUI::Keys::kPgUp:
    case GUI::Keys::kPgDn:
      return true;
    case GUI::Keys::kCharacter:
      return event.GetChar() == '+' || event.GetChar() == '-';
    default:
      return false;
  }
}

bool IsMoveOrEditKey(GUI::IKeyEvent const& event) {
  if (IsMoveKey(event)) return true;
  if (event.GetVirtualKey() != GUI::Keys::kCharacter) return false;
  const char c = event.GetChar();
  return c == 'd' || c == 'D' || c == 'e' || c == 'E';
}

// Fine mode is set before the step is computed, because `ComputeStep` reads it from the control.
// It is switched off at the end, whatever it was before the turn.
void WheelMove(Controls::IParamControl& control, int notches, double pixelRange, bool fine) {
  if (HasSinglePosition(control)) return;
  control.SetFineMode(fine);
  MoveBy(control, notches * ComputeStep(control, pixelRange));
  control.EndCapture();
  control.SetFineMode(false);
}

// Positions are fractions of the range from 0 to 1. Five visible positions give a step of 1 / 4 =
// 0.25. With no positions count and 60 pixels the step is 1/60, or 1/600 in fine mode with a ratio
// of 10. No positions and a zero pixel range give 0, so the control stays put.
double ComputeStep(Controls::IParamControl const& control, double pixelRange) {
  const double visible = control.GetVisiblePositionsCount();
  // With positions, one position: fine mode has already multiplied them. A
  // single position leaves nowhere to go.
  if (visible > 0) return visible > 1 ? 1.0 / (visible - 1) : 0.0;
  if (pixelRange != 0) return FineFactor(control, control.IsFineMode()) / pixelRange;
  return 0.0;
}

// --- graphics

CParamKnobGraphics::CParamKnobGraphics(Controls::IParamViewer& viewer,
                                       Core::TIConstValue<PushableWidget::EStateValue>& state)
    : TFilmStripParamGraphics(viewer, state, PushableWidget::kStatesCount, 1) {}

void CParamKnobGraphics::SetStatesCount(int count) {
  count = std::max(count, 1);
  drawer_.catalog.SetCount(PushableWidget::kStatesCount);
  viewer_.SetPositionsCount(count);
  // The viewer gets its count on each call, but the strip is set up again only when the number of
  // frames really changes.
  if (count != GetStatesCount()) ApplyStatesCount(count);
}

// --- mouse

CParamDragMouseControl::CParamDragMouseControl(GUI::IMouseTarget& next, GUI::ILightWidget& widget)
    : CMouseTarget(&next),
      widget_(widget),
      enableChanged_(this, &CParamDragMouseControl::OnWidgetEnableChanged) {
  widget_.GetEnableChangedEvent().AddListener(enableChanged_);
}

CParamDragMouseControl::~CParamDragMouseControl() {
  widget_.GetEnableChangedEvent().RemoveListener(enableChanged_);
}

// Has to run from the derived destructor: `EndDrag` calls the pure virtual `OnDragEnd`, and by the
// time this base destructor runs the derived part is gone.
void CParamDragMouseControl::Shutdown() {
  fineEditDialog_.reset();
  if (dragging_) EndDrag();
}

// The last point starts equal to the start point, so a change of fine mode on the very first drag
// event anchors at the press. The caller takes the matching positions itself with
// `AnchorPositions`.
void CParamDragMouseControl::BeginDrag(GUI::IMouseEvent const& event, bool fine) {
  dragging_ = true;
  dragStartPoint_ = PointOnScreen(event, widget_);
  lastPoint_ = dragStartPoint_;
  lastFineMode_ = fine;
}

void CParamDragMouseControl::EndDrag() {
  // Cleared first, so that a disable set off by `OnDragEnd` does not find the drag still open and
  // end it twice.
  dragging_ = false;
  OnDragEnd();
}

void CParamDragMouseControl::OnWidgetEnableChanged() {
  if (!widget_.IsEnabled()) OnWidgetDisabled();
}

void CParamDragMouseControl::OnWidgetDisabled() {
  if (dragging_) EndDrag();
}

bool CParamDragMouseControl::OnMouseDrag(GUI::IMouseEvent const& event) {
  const bool handled = CMouseTarget::OnMouseDrag(event);
  if (!dragging_) return handled;
  const bool fine = ApplyFineMode(event);
  if (fine != lastFineMode_) {
    // Re-anchored where the pointer is, so that the value does not jump.
    dragStartPoint_ = lastPoint_;
    // Example with 60 pixels and a ratio of 10: 30 pixels up takes position 0.2 to 0.7. Shift then
    // anchors at 0.7, and 30 more pixels add 0.05. With the old anchor all 60 pixels would be
    // scaled by 0.1 and the value would fall back to 0.3.
    AnchorPositions();
  }
  const Core::C2DPoint point = PointOnScreen(event, widget_);
  DragTo(point, fine);
  // Stored after the move, so that it is the point the current positions belong to when the next
  // event has to anchor again.
  lastPoint_ = point;
  lastFineMode_ = fine;
  return true;
}

void CParamDragMouseControl::OpenFineEdit(Controls::IParamControl& control, GUI::IMouseEvent const& event) {
  Core::C2DPoint point = event.GetPoint();
  GUI::LightWidgetUtils::ClientToScreen(widget_, point);
  FineEdit::Reopen(fineEditDialog_, control, widget_, point);
}

int CParamDragMouseControl::GetWheelDelta(GUI::IMouseWheelEvent const& event) const {
  const int delta = event.GetDelta();
  return mouseWheelReverse_ ? -delta : delta;
}

CParamKnobMouseControl::CParamKnobMouseControl(GUI::IMouseTarget& next, GUI::ILightWidget& widget,
                                               CPushableWidgetState& state, Controls::IParamControl& control)
    : CParamDragMouseControl(next, widget), control_(control), state_(state) {}

CParamKnobMouseControl::~CParamKnobMouseControl() {
  Shutdown();
}

void CParamKnobMouseControl::OnDragEnd() {
  state_.Push(false);
  control_.EndCapture();
}

// The other branch closes whatever capture is open on the control, including one a held key
// opened, since the keyboard control works on the same `control_`.
void CParamKnobMouseControl::OnWidgetDisabled() {
  // A widget disabled in the middle of a gesture ends it: nothing will.
  if (IsDragging())
    EndDrag();
  else
    control_.EndCapture();
}

bool CParamKnobMouseControl::ApplyFineMode(GUI::IMouseEvent const& event) {
  control_.SetFineMode(event.IsKeyDown(GUI::Keys::kModifierShift));
  // The control's own answer is returned rather than the key's state, so the drag scale follows
  // the mode the control is really in.
  return control_.IsFineMode();
}

void CParamKnobMouseControl::AnchorPositions() {
  dragStartPosition_ = control_.GetPosition();
}

// Computed from the anchor and not from the previous event, so rounding does not add up. Screen y
// grows downwards, hence start minus current: with 60 pixels, 15 pixels up adds 0.25, or 0.025 in
// fine mode with a ratio of 10.
void CParamKnobMouseControl::DragTo(Core::C2DPoint const& point, bool fine) {
  if (pixelRange_ == 0 || HasSinglePosition(control_)) return;
  const double f = FineFactor(control_, fine);
  const double d = horizontal_ ? f * (point.x - dragStartPoint_.x) : f * (dragStartPoint_.y - point.y);
  control_.SetPosition(dragStartPosition_ + d / pixelRange_);
}

void CParamKnobMouseControl::OnLButtonDown(GUI::IMouseEvent const& event) {
  CMouseTarget::OnLButtonDown(event);
  const bool fine = ApplyFineMode(event);
  if (event.IsKeyDown(resetModifierKey_)) {
    // Returns before `BeginDrag`, so moving the mouse with the button still held changes nothing
    // after a reset.
    ResetToDefault(control_);
    return;
  }
  // The anchor position and the start point form a pair and must be taken at the same moment. Fine
  // mode is already applied, so the first drag event sees no change of mode.
  AnchorPositions();
  BeginDrag(event, fine);
  // A single position has nowhere to go: the knob shows the press, but no
  // gesture starts.
  BeginMove(control_);
  state_.Push(true);
}

void CParamKnobMouseControl::OnLButtonUp(GUI::IMouseEvent const& event) {
  CMouseTarget::OnLButtonUp(event);
  control_.SetFineMode(event.IsKeyDown(GUI::Keys::kModifierShift));
  // Also reached after a reset click, which began no drag, so `OnDragEnd` must not assume one.
  EndDrag();
}

void CParamKnobMouseControl::OnRButtonDown(GUI::IMouseEvent const& event) {
  CMouseTarget::OnRButtonDown(event);
  // Unlike `ResetToDefault`, the capture stays open until the right button is released.
  control_.BeginCapture();
  control_.SetDefaultPosition();
}

void CParamKnobMouseControl::OnRButtonUp(GUI::IMouseEvent const& event) {
  CMouseTarget::OnRButtonUp(event);
  control_.EndCapture();
}

void CParamKnobMouseControl::OnLButtonDoubleClick(GUI::IMouseEvent const& event) {
  CMouseTarget::OnLButtonDoubleClick(event);
  OpenFineEdit(control_, event);
}

void CParamKnobMouseControl::OnMouseWheel(GUI::IMouseWheelEvent const& event) {
  CMouseTarget::OnMouseWheel(event);
  WheelMove(control_, GetWheelDelta(event), pixelRange_, event.IsKeyDown(GUI::Keys::kModifierShift));
}

// --- keyboard

CParamKnobKeyboardControl::CParamKnobKeyboardControl(GUI::IKeyboardTarget& next, GUI::ILightWidget& widget,
                                                     Controls::IParamControl& control)
    : CKeyboardTarget(&next), control_(control), widget_(widget) {}

CParamKnobKeyboardControl::~CParamKnobKeyboardControl() {
  fineEditDialog_.reset();
}

// Shift counts as handled because pressing or releasing it switches fine mode.
bool CParamKnobKeyboardControl::IsHandledKey(GUI::IKeyEvent const& event) const {
  if (IsEnabled() && (event.GetVirtualKey() == GUI::Keys::kShift || IsMoveOrEditKey(event))) return true;
  return CKeyboardTarget::IsHandledKey(event);
}

void CParamKnobKeyboardControl::Increment(int count) {
  MoveBy(control_, count * ComputeIncrement());
}

void CParamKnobKeyboardControl::LargeIncrement(int count) {
  // With five positions and a factor of 2, one page key moves 0.25 * 2 = 0.5.
  MoveBy(control_, count * ComputeIncrement() * control_.GetLargeIncrementFactor());
}

void CParamKnobKeyboardControl::OnKeyDown(GUI::IKeyEvent const& event) {
  if (IsEnabled()) {
    // Set before any move, since the size of the increment depends on it.
    control_.SetFineMode(event.IsKeyDown(GUI::Keys::kModifierShift));
    // An event that reports no repetitions still moves one step.
    const int n = std::max(event.GetRepetitionCount(), 1);
    const bool reverse = control_.IsReverse();
    // 'd' and 'e' are left out: the reset closes its own capture, and the dialog's is not for a
    // key release to end.
    if (IsMoveKey(event)) keyGesture_ = true;
    switch (event.GetVirtualKey()) {
      case GUI::Keys::kArrowUp:
      case GUI::Keys::kArrowRight:
        Increment(n);
        break;
      case GUI::Keys::kArrowDown:
      case GUI::Keys::kArrowLeft:
        Increment(-n);
        break;
      case GUI::Keys::kPgUp:
        LargeIncrement(n);
        break;
      case GUI::Keys::kPgDn:
        LargeIncrement(-n);
        break;
      case GUI::Keys::kCharacter:
        switch (event.GetChar()) {
          // '+' and '-' move the value; the arrows move the position.
          case '+':
            // On a reversed control the value rises as the position falls, so '+' has to step the
            // position down.
            Increment(reverse ? -n : n);
            break;
          case '-':
            Increment(reverse ? n : -n);
            break;
          case 'd':
          case 'D':
            ResetToDefault(control_);
            break;
          case 'e':
          case 'E':
            FineEdit::Reopen(fineEditDialog_, control_, widget_,
                             GUI::LightWidgetUtils::GetScreenPosition(widget_));
            break;
          default:
            break;
        }
        break;
      default:
        break;
    }
  }
  CKeyboardTarget::OnKeyDown(event);
}

void CParamKnobKeyboardControl::OnKeyUp(GUI::IKeyEvent const& event) {
  if (IsEnabled()) {
    control_.SetFineMode(event.IsKeyDown(GUI::Keys::kModifierShift));
    // Only the gesture a key press opened: a key typed elsewhere (into the
    // value-entry window, say) whose release reaches the knob ends none, and
    // above all not the value-entry window's own.
    if (keyGesture_ && IsHandledKey(event)) {
      // A Shift release counts too: it ends the gesture of an arrow still held, and the arrow's
      // next repeat opens another.
      keyGesture_ = false;
      control_.EndCapture();
    }
  }
  CKeyboardTarget::OnKeyUp(event);
}

// --- widget

CGUIImageParamKnob::CGUIImageParamKnob(ICaptureParam* param)
    : control_(param),
      state_(*this),
      graphics_(control_, state_),
      mouseControl_(CLightWidget::_GetMouseEventsHandler(), *this, state_, control_),
      keyboardControl_(CLightWidget::_GetKeyboardEventsHandler(), *this, control_) {
  // The initialisers must name `CLightWidget::` to get the next targets; the overridden handlers
  // would return the very members being built.
  RegisterGraphicsInvalidatedEvents();
  SetAutoFocus(true);
  // With two positions one key step is 1 / (2 - 1) = 1, the whole range, until a longer strip is
  // set.
  control_.SetPositionsCount(2);
  graphics_.SetStatesCount(2);
}

// The members then go in reverse order, so the mouse control can still end a drag on a living
// state and control.
CGUIImageParamKnob::~CGUIImageParamKnob() {
  UnRegisterGraphicsInvalidatedEvents();
}

// Both get the same range so that a key step matches one pixel of drag when there is no positions
// count.
void CGUIImageParamKnob::SetPixelsRange(int pixels) {
  mouseControl_.SetPixelRange(pixels);
  keyboardControl_.SetPixelRange(pixels);
}

}  // namespace Omber::DataModel::GUIWidgets
