/*
 * Turns mouse and key events into capture gestures on one parameter control, and shows the press
 * through the shared widget state. Events of both user controls come down to a Push method that
 * ignores a repeat of the current state, so key repeats, a late release or a press already ended
 * by leaving do no harm. After its own work a handler passes the event on to the next target in
 * the chain. The widgets at the end only wire control, state, graphics and user control together.
 */
#include <Omber/DataModel/GUIWidgets/ParamButton.h>

namespace Omber::DataModel::GUIWidgets {

// The key handlers and IsHandledKey share this list, so the keys claimed and the keys acted on
// stay the same.
bool IsButtonKey(GUI::IKeyEvent const& event) {
  switch (event.GetVirtualKey()) {
    case GUI::Keys::kEnter:
    case GUI::Keys::kArrowUp:
    case GUI::Keys::kArrowDown:
    case GUI::Keys::kArrowLeft:
    case GUI::Keys::kArrowRight:
    case GUI::Keys::kPgUp:
    case GUI::Keys::kPgDn:
      return true;
    default:
      return false;
  }
}

namespace {

bool IsResetKey(GUI::IKeyEvent const& event) {
  return event.GetVirtualKey() == GUI::Keys::kCharacter && (event.GetChar() == 'd' || event.GetChar() == 'D');
}

}  // namespace

CPushUserControl::CPushUserControl(GUI::IMouseTarget& nextMouse, GUI::IKeyboardTarget& nextKeys,
                                   GUI::ILightWidget& widget, Controls::IParamControl& control,
                                   CPushableWidgetState& state)
    : CMouseTarget(&nextMouse),
      CKeyboardTarget(&nextKeys),
      widget_(widget),
      control_(control),
      state_(state),
      enableChanged_(this, &CPushUserControl::OnWidgetEnableChanged) {
  widget_.GetEnableChangedEvent().AddListener(enableChanged_);
}

// A press cannot be ended here: the derived part is gone and SetPushed is pure at this level, so
// each derived destructor closes its own.
CPushUserControl::~CPushUserControl() {
  widget_.GetEnableChangedEvent().RemoveListener(enableChanged_);
}

void CPushUserControl::OnWidgetEnableChanged() {
  // A widget disabled while pressed (an action that disables itself, say)
  // will not see the release: the press ends here.
  if (!widget_.IsEnabled()) SetPushed(false);
}

void CPushUserControl::OnMouseLeave(GUI::IEvent const& event) {
  // Saved first, because SetPushed(false) clears pushed_; OnMouseEnter restores the press from
  // this copy.
  pushedAtLeave_ = pushed_;
  if (pushed_) SetPushed(false);
  CMouseTarget::OnMouseLeave(event);
}

void CPushUserControl::OnMouseEnter(GUI::IMouseEvent const& event) {
  if (pushedAtLeave_ != pushed_) SetPushed(pushedAtLeave_);
  CMouseTarget::OnMouseEnter(event);
}

// --- button

CButtonUserControl::CButtonUserControl(GUI::IMouseTarget& nextMouse, GUI::IKeyboardTarget& nextKeys,
                                       GUI::ILightWidget& widget, Controls::IParamControl& control,
                                       CPushableWidgetState& state)
    : CPushUserControl(nextMouse, nextKeys, widget, control, state) {}

CButtonUserControl::~CButtonUserControl() {
  Push(false, false);
}

// pushed_ changes before anything else. If the step disables the widget, the nested
// SetPushed(false) finds the flag already clear and returns, so the gesture is not ended twice.
void CButtonUserControl::Push(bool push, bool step) {
  if (push == pushed_) return;
  pushed_ = push;
  if (push) {
    // A single position has no next one: the button shows the press, but no
    // gesture starts.
    BeginMove(control_);
    state_.Push(true);
    return;
  }
  // The step comes before EndCapture, so that the new value belongs to the gesture.
  if (step) Step();
  state_.Push(false);
  control_.EndCapture();
}

// Rounds the position to the nearest step, then goes one further. With 5 positions last is 4:
// position 0.5 gives nearest 2 and moves to 3/4 = 0.75; position 1.0 gives nearest 4, which is the
// end, and goes to 0 with loop on or stays at 1. Fewer than two positions return early, which also
// keeps last from being a zero divisor.
void CButtonUserControl::Step() {
  const int count = static_cast<int>(control_.GetVisiblePositionsCount());
  if (count < 2) return;
  const float last = static_cast<float>(count - 1);
  const double position = control_.GetPosition();
  const int nearest = static_cast<int>(last * position + 0.5);
  if (last > static_cast<float>(nearest))
    control_.SetPosition(static_cast<float>(nearest + 1) / last);
  else
    control_.SetPosition(loop_ ? 0.0 : 1.0);
}

// With the reset modifier held pushed_ stays false, so the release that follows neither steps nor
// ends a gesture.
void CButtonUserControl::Press(GUI::IMouseEvent const& event) {
  control_.SetFineMode(event.IsKeyDown(GUI::Keys::kModifierShift));
  if (event.IsKeyDown(resetModifierKey_))
    ResetToDefault(control_);
  else
    Push(true, false);
}

// A release steps only with the pointer still over the widget. Clearing pushedAtLeave_ keeps a
// release outside from turning into a new press on re-entry.
void CButtonUserControl::Release(GUI::IMouseEvent const& event) {
  control_.SetFineMode(event.IsKeyDown(GUI::Keys::kModifierShift));
  Push(false, widget_.IsMouseOver());
  pushedAtLeave_ = false;
}

void CButtonUserControl::OnLButtonDown(GUI::IMouseEvent const& event) {
  Press(event);
  CMouseTarget::OnLButtonDown(event);
}

void CButtonUserControl::OnLButtonUp(GUI::IMouseEvent const& event) {
  Release(event);
  CMouseTarget::OnLButtonUp(event);
}

void CButtonUserControl::OnLButtonDoubleClick(GUI::IMouseEvent const& event) {
  // The second click of a double click is a full click.
  Press(event);
  Release(event);
  CMouseTarget::OnLButtonDoubleClick(event);
}

// The right button has a gesture of its own, open from button down to button up, and leaves
// pushed_ alone.
void CButtonUserControl::OnRButtonDown(GUI::IMouseEvent const& event) {
  control_.BeginCapture();
  control_.SetDefaultPosition();
  CMouseTarget::OnRButtonDown(event);
}

void CButtonUserControl::OnRButtonUp(GUI::IMouseEvent const& event) {
  control_.EndCapture();
  CMouseTarget::OnRButtonUp(event);
}

// Key repeats while the key is held are dropped by Push, so a held key gives one step, at its
// release.
void CButtonUserControl::OnKeyDown(GUI::IKeyEvent const& event) {
  if (IsEnabled()) {
    if (IsButtonKey(event))
      Push(true, false);
    else if (IsResetKey(event))
      ResetToDefault(control_);
  }
  CKeyboardTarget::OnKeyDown(event);
}

void CButtonUserControl::OnKeyUp(GUI::IKeyEvent const& event) {
  // Unlike a mouse release, a key release steps wherever the pointer is.
  if (IsEnabled() && IsButtonKey(event)) Push(false, true);
  CKeyboardTarget::OnKeyUp(event);
}

bool CButtonUserControl::IsHandledKey(GUI::IKeyEvent const& event) const {
  if (IsEnabled() && (IsButtonKey(event) || IsResetKey(event))) return true;
  return CKeyboardTarget::IsHandledKey(event);
}

// --- toggle switch

CToggleSwitchUserControl::CToggleSwitchUserControl(GUI::IMouseTarget& nextMouse,
                                                   GUI::IKeyboardTarget& nextKeys, GUI::ILightWidget& widget,
                                                   Controls::IParamControl& control,
                                                   CPushableWidgetState& state)
    : CPushUserControl(nextMouse, nextKeys, widget, control, state) {}

// Does not go through Push(false), which would write position 0 to the parameter.
CToggleSwitchUserControl::~CToggleSwitchUserControl() {
  if (pushed_) {
    pushed_ = false;
    state_.Push(false);
    control_.EndCapture();
  }
}

void CToggleSwitchUserControl::Push(bool push) {
  if (push == pushed_) return;
  pushed_ = push;
  // With a single position both ends are the same one: the switch shows the
  // press, but the value stays and no gesture starts.
  if (push) {
    const bool moves = BeginMove(control_);
    state_.Push(true);
    if (moves) control_.SetPosition(1.0);
  } else {
    // Back to 0 before EndCapture, so that both moves fall in one gesture.
    if (!HasSinglePosition(control_)) control_.SetPosition(0.0);
    state_.Push(false);
    control_.EndCapture();
  }
}

void CToggleSwitchUserControl::OnLButtonDown(GUI::IMouseEvent const& event) {
  Push(true);
  CMouseTarget::OnLButtonDown(event);
}

void CToggleSwitchUserControl::OnLButtonUp(GUI::IMouseEvent const& event) {
  Push(false);
  pushedAtLeave_ = false;
  CMouseTarget::OnLButtonUp(event);
}

// The parameter goes to 1 and back to 0 within this one call, and the real button release later
// finds nothing pushed. The next target gets a down and an up before the double click, whereas the
// button above passes on the double click alone.
void CToggleSwitchUserControl::OnLButtonDoubleClick(GUI::IMouseEvent const& event) {
  Push(true);
  CMouseTarget::OnLButtonDown(event);
  Push(false);
  CMouseTarget::OnLButtonUp(event);
  pushedAtLeave_ = false;
  CMouseTarget::OnLButtonDoubleClick(event);
}

void CToggleSwitchUserControl::OnKeyDown(GUI::IKeyEvent const& event) {
  if (IsEnabled() && IsButtonKey(event)) Push(true);
  CKeyboardTarget::OnKeyDown(event);
}

void CToggleSwitchUserControl::OnKeyUp(GUI::IKeyEvent const& event) {
  if (IsEnabled() && IsButtonKey(event)) Push(false);
  CKeyboardTarget::OnKeyUp(event);
}

bool CToggleSwitchUserControl::IsHandledKey(GUI::IKeyEvent const& event) const {
  if (IsEnabled() && IsButtonKey(event)) return true;
  return CKeyboardTarget::IsHandledKey(event);
}

// --- widgets

CGUIImageParamButton::CGUIImageParamButton(ICaptureParam* param)
    : control_(param),
      state_(*this),
      graphics_(control_, state_),
      userControl_(CLightWidget::_GetMouseEventsHandler(), CLightWidget::_GetKeyboardEventsHandler(), *this,
                   control_, state_) {
  // The initialisers above name CLightWidget explicitly: this class's own overrides return
  // userControl_, which would then become its own next target.
  SetAutoFocus(true);
  RegisterGraphicsInvalidatedEvents();
}

// Done here and not left to the base destructor, because graphics_ and the GetGraphics override
// are gone by then.
CGUIImageParamButton::~CGUIImageParamButton() {
  UnRegisterGraphicsInvalidatedEvents();
}

// Wired like the button, but the graphics take the state alone, so the parameter's position does
// not choose the image.
CGUIImageParamToggleSwitch::CGUIImageParamToggleSwitch(ICaptureParam* param)
    : control_(param),
      state_(*this),
      graphics_(state_),
      userControl_(CLightWidget::_GetMouseEventsHandler(), CLightWidget::_GetKeyboardEventsHandler(), *this,
                   control_, state_) {
  SetAutoFocus(true);
  RegisterGraphicsInvalidatedEvents();
}

CGUIImageParamToggleSwitch::~CGUIImageParamToggleSwitch() {
  UnRegisterGraphicsInvalidatedEvents();
}

}  // namespace Omber::DataModel::GUIWidgets
