#include <Omber/DataModel/GUIWidgets/ParamKnob.h>
#include <Omber/GUI/LightWidgetUtils.h>

#include <algorithm>

namespace Omber::DataModel::GUIWidgets {

double FineFactor(Controls::IParamControl const& control, bool fine) {
  const int ratio = control.GetFineModeRatio();
  return fine && ratio > 0 ? 1.0 / ratio : 1.0;
}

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
  if (count != GetStatesCount()) ApplyStatesCount(count);
}

// --- mouse

CParamKnobMouseControl::CParamKnobMouseControl(GUI::IMouseTarget& next, GUI::ILightWidget& widget,
                                               CPushableWidgetState& state, Controls::IParamControl& control)
    : CMouseTarget(&next),
      widget_(widget),
      control_(control),
      state_(state),
      enableChanged_(this, &CParamKnobMouseControl::OnWidgetEnableChanged) {
  widget_.GetEnableChangedEvent().AddListener(enableChanged_);
}

CParamKnobMouseControl::~CParamKnobMouseControl() {
  widget_.GetEnableChangedEvent().RemoveListener(enableChanged_);
  fineEditDialog_.reset();
  if (dragging_) EndDrag();
}

void CParamKnobMouseControl::EndDrag() {
  dragging_ = false;
  state_.Push(false);
  control_.EndCapture();
}

void CParamKnobMouseControl::OnWidgetEnableChanged() {
  // A widget disabled in the middle of a gesture ends it: nothing will.
  if (widget_.IsEnabled()) return;
  if (dragging_)
    EndDrag();
  else
    control_.EndCapture();
}

void CParamKnobMouseControl::OnLButtonDown(GUI::IMouseEvent const& event) {
  CMouseTarget::OnLButtonDown(event);
  control_.SetFineMode(event.IsKeyDown(GUI::Keys::kModifierShift));
  if (event.IsKeyDown(resetModifierKey_)) {
    ResetToDefault(control_);
    return;
  }
  dragging_ = true;
  dragStartPosition_ = control_.GetPosition();
  dragStartPoint_ = PointOnScreen(event, widget_);
  lastPoint_ = dragStartPoint_;
  lastFineMode_ = control_.IsFineMode();
  control_.BeginCapture();
  state_.Push(true);
}

bool CParamKnobMouseControl::OnMouseDrag(GUI::IMouseEvent const& event) {
  const bool handled = CMouseTarget::OnMouseDrag(event);
  if (!dragging_) return handled;
  control_.SetFineMode(event.IsKeyDown(GUI::Keys::kModifierShift));
  const bool fine = control_.IsFineMode();
  if (fine != lastFineMode_) {
    // Re-anchored where the pointer is, so that the value does not jump.
    dragStartPoint_ = lastPoint_;
    dragStartPosition_ = control_.GetPosition();
  }
  const Core::C2DPoint point = PointOnScreen(event, widget_);
  if (pixelRange_ != 0) {
    const double f = FineFactor(control_, control_.IsFineMode());
    const double d = horizontal_ ? f * (point.x - dragStartPoint_.x) : f * (dragStartPoint_.y - point.y);
    control_.SetPosition(dragStartPosition_ + d / pixelRange_);
  }
  lastPoint_ = point;
  lastFineMode_ = fine;
  return true;
}

void CParamKnobMouseControl::OnLButtonUp(GUI::IMouseEvent const& event) {
  CMouseTarget::OnLButtonUp(event);
  control_.SetFineMode(event.IsKeyDown(GUI::Keys::kModifierShift));
  EndDrag();
}

void CParamKnobMouseControl::OnRButtonDown(GUI::IMouseEvent const& event) {
  CMouseTarget::OnRButtonDown(event);
  control_.BeginCapture();
  control_.SetDefaultPosition();
}

void CParamKnobMouseControl::OnRButtonUp(GUI::IMouseEvent const& event) {
  CMouseTarget::OnRButtonUp(event);
  control_.EndCapture();
}

void CParamKnobMouseControl::OnLButtonDoubleClick(GUI::IMouseEvent const& event) {
  CMouseTarget::OnLButtonDoubleClick(event);
  Core::C2DPoint point = event.GetPoint();
  GUI::LightWidgetUtils::ClientToScreen(widget_, point);
  FineEdit::Reopen(fineEditDialog_, control_, widget_, point);
}

void CParamKnobMouseControl::OnMouseWheel(GUI::IMouseWheelEvent const& event) {
  CMouseTarget::OnMouseWheel(event);
  control_.SetFineMode(event.IsKeyDown(GUI::Keys::kModifierShift));
  int delta = event.GetDelta();
  if (mouseWheelReverse_) delta = -delta;
  const double step = delta * ComputeStep(control_, pixelRange_);
  control_.BeginCapture();
  control_.SetPosition(control_.GetPosition() + step);
  control_.EndCapture();
  control_.SetFineMode(false);
}

// --- keyboard

CParamKnobKeyboardControl::CParamKnobKeyboardControl(GUI::IKeyboardTarget& next, GUI::ILightWidget& widget,
                                                     Controls::IParamControl& control)
    : CKeyboardTarget(&next), control_(control), widget_(widget) {}

CParamKnobKeyboardControl::~CParamKnobKeyboardControl() {
  fineEditDialog_.reset();
}

bool CParamKnobKeyboardControl::IsHandledKey(GUI::IKeyEvent const& event) const {
  if (IsEnabled()) {
    switch (event.GetVirtualKey()) {
      case GUI::Keys::kShift:
      case GUI::Keys::kArrowUp:
      case GUI::Keys::kArrowDown:
      case GUI::Keys::kArrowLeft:
      case GUI::Keys::kArrowRight:
      case GUI::Keys::kPgUp:
      case GUI::Keys::kPgDn:
        return true;
      case GUI::Keys::kCharacter:
        switch (event.GetChar()) {
          case '+':
          case '-':
          case 'd':
          case 'D':
          case 'e':
          case 'E':
            return true;
          default:
            break;
        }
        break;
      default:
        break;
    }
  }
  return CKeyboardTarget::IsHandledKey(event);
}

void CParamKnobKeyboardControl::Increment(int count) {
  control_.BeginCapture();
  control_.SetPosition(control_.GetPosition() + count * ComputeIncrement());
}

void CParamKnobKeyboardControl::LargeIncrement(int count) {
  control_.BeginCapture();
  control_.SetPosition(control_.GetPosition() +
                       count * ComputeIncrement() * control_.GetLargeIncrementFactor());
}

void CParamKnobKeyboardControl::OnKeyDown(GUI::IKeyEvent const& event) {
  if (IsEnabled()) {
    control_.SetFineMode(event.IsKeyDown(GUI::Keys::kModifierShift));
    const int n = std::max(event.GetRepetitionCount(), 1);
    const bool reverse = control_.IsReverse();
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
    if (IsHandledKey(event)) control_.EndCapture();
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
  RegisterGraphicsInvalidatedEvents();
  SetAutoFocus(true);
  control_.SetPositionsCount(2);
  graphics_.SetStatesCount(2);
}

CGUIImageParamKnob::~CGUIImageParamKnob() {
  UnRegisterGraphicsInvalidatedEvents();
}

void CGUIImageParamKnob::SetPixelsRange(int pixels) {
  mouseControl_.SetPixelRange(pixels);
  keyboardControl_.SetPixelRange(pixels);
}

}  // namespace Omber::DataModel::GUIWidgets
