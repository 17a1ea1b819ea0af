/*
 * Runs one action on a left click or Enter and another on a right click, and shows the press.
 * Mouse, key, leave and enable events are reduced to calls of Push, which alone changes the
 * pressed flag, the widget state and the capture on both actions. Its mayRun argument separates a
 * real press or release from one that is merely cancelled or resumed. The first action's enable
 * state drives the widget's, and disabling the widget ends a press.
 */
#include <Omber/DataModel/GUIWidgets/ImageActionButton.h>

namespace Omber::DataModel::GUIWidgets {

CActionButtonUserControl::CActionButtonUserControl(GUI::IMouseTarget& nextMouse,
                                                   GUI::IKeyboardTarget& nextKeys, GUI::IWidgetBase& widget,
                                                   Controls::CActionControl& action,
                                                   Controls::CActionControl& rightAction,
                                                   CPushableWidgetState& state)
    : CMouseTarget(&nextMouse),
      CKeyboardTarget(&nextKeys),
      widget_(widget),
      action_(action),
      rightAction_(rightAction),
      state_(state),
      enableChanged_(this, &CActionButtonUserControl::OnWidgetEnableChanged) {
  widget_.GetEnableChangedEvent().AddListener(enableChanged_);
}

CActionButtonUserControl::~CActionButtonUserControl() {
  widget_.GetEnableChangedEvent().RemoveListener(enableChanged_);
  // Ends a press still held, so that the captures it began are closed.
  Push(false, false, pushedButton_);
}

void CActionButtonUserControl::OnWidgetEnableChanged() {
  // An action that disables itself (at the press, say) disables the widget,
  // which will not see the release: the press ends here, running nothing.
  if (!widget_.IsEnabled()) Push(false, false, pushedButton_);
}

void CActionButtonUserControl::Run(int button) {
  Controls::CActionControl& control = button == 0 ? action_ : rightAction_;
  if (Objects::IConstAction* action = control.GetAction()) action->Execute();
}

void CActionButtonUserControl::Push(bool push, bool mayRun, int button) {
  if (button != 0 && button != 1) return;
  // Only a change passes, so captures begin and end in pairs, and key-down events repeated while
  // Enter is held run nothing more.
  if (push == pushed_) return;
  // Set before any action runs: an action that disables the widget re-enters Push, which must see
  // the new value to end the press at mouse down, or to do nothing at release.
  pushed_ = push;
  if (push) {
    pushedButton_ = button;
    action_.BeginCapture();
    rightAction_.BeginCapture();
    state_.Push(true);
    // The action may disable the widget, which releases the button at once.
    if (mayRun && executeOnMouseDown_) Run(button);
    return;
  }
  if (mayRun && !executeOnMouseDown_) Run(button);
  state_.Push(false);
  action_.EndCapture();
  rightAction_.EndCapture();
}

void CActionButtonUserControl::OnLButtonDown(GUI::IMouseEvent const& event) {
  Push(true, true, 0);
  CMouseTarget::OnLButtonDown(event);
}

void CActionButtonUserControl::OnLButtonUp(GUI::IMouseEvent const& event) {
  // A release away from the button cancels the click.
  Push(false, widget_.IsMouseOver(), 0);
  // Otherwise the next entry would show a press whose button is already up.
  pushedAtLeave_ = false;
  CMouseTarget::OnLButtonUp(event);
}

// The second press of a double click arrives as this event, so a whole click is replayed and two
// quick clicks run the action twice.
void CActionButtonUserControl::OnLButtonDoubleClick(GUI::IMouseEvent const& event) {
  Push(true, true, 0);
  CMouseTarget::OnLButtonDown(event);
  Push(false, widget_.IsMouseOver(), 0);
  pushedAtLeave_ = false;
  CMouseTarget::OnLButtonUp(event);
  CMouseTarget::OnLButtonDoubleClick(event);
}

void CActionButtonUserControl::OnRButtonDown(GUI::IMouseEvent const& event) {
  Push(true, true, 1);
  CMouseTarget::OnRButtonDown(event);
}

void CActionButtonUserControl::OnRButtonUp(GUI::IMouseEvent const& event) {
  Push(false, widget_.IsMouseOver(), 1);
  pushedAtLeave_ = false;
  CMouseTarget::OnRButtonUp(event);
}

void CActionButtonUserControl::OnRButtonDoubleClick(GUI::IMouseEvent const& event) {
  Push(true, true, 1);
  CMouseTarget::OnRButtonDown(event);
  Push(false, widget_.IsMouseOver(), 1);
  pushedAtLeave_ = false;
  CMouseTarget::OnRButtonUp(event);
  CMouseTarget::OnRButtonDoubleClick(event);
}

void CActionButtonUserControl::OnMouseLeave(GUI::IEvent const& event) {
  // Read before Push clears pushed_.
  pushedAtLeave_ = pushed_;
  if (pushed_) Push(false, false, pushedButton_);
  CMouseTarget::OnMouseLeave(event);
}

void CActionButtonUserControl::OnMouseEnter(GUI::IMouseEvent const& event) {
  // Resumes a press that was carried out of the button and back; mayRun is false, so an action
  // that runs on mouse down does not run again.
  Push(pushedAtLeave_, false, 0);
  CMouseTarget::OnMouseEnter(event);
}

void CActionButtonUserControl::OnKeyDown(GUI::IKeyEvent const& event) {
  if (IsEnabled() && event.GetVirtualKey() == GUI::Keys::kEnter) Push(true, true, 0);
  CKeyboardTarget::OnKeyDown(event);
}

void CActionButtonUserControl::OnKeyUp(GUI::IKeyEvent const& event) {
  // A key release needs no pointer over the button, hence true.
  if (IsEnabled() && event.GetVirtualKey() == GUI::Keys::kEnter) Push(false, true, 0);
  CKeyboardTarget::OnKeyUp(event);
}

bool CActionButtonUserControl::IsHandledKey(GUI::IKeyEvent const& event) const {
  if (IsEnabled() && event.GetVirtualKey() == GUI::Keys::kEnter) return true;
  return CKeyboardTarget::IsHandledKey(event);
}

CGUIImageActionButton::CGUIImageActionButton(Objects::IConstAction* action,
                                             Objects::IConstAction* rightClickAction)
    : action_(action),
      rightAction_(rightClickAction),
      state_(*this),
      graphics_(state_),
      userControl_(CLightWidget::_GetMouseEventsHandler(), CLightWidget::_GetKeyboardEventsHandler(), *this,
                   action_, rightAction_, state_),
      enableCommand_(this, &CGUIImageActionButton::OnEnableChange) {
  RegisterGraphicsInvalidatedEvents();
  SetAutoFocus(true);
  action_.GetEnableChangedEvent().AddListener(enableCommand_);
  // The event reports later changes only, so the present state is taken here.
  OnEnableChange();
}

CGUIImageActionButton::~CGUIImageActionButton() {
  UnRegisterGraphicsInvalidatedEvents();
  action_.GetEnableChangedEvent().RemoveListener(enableCommand_);
}

void CGUIImageActionButton::OnEnableChange() {
  Enable(action_.IsEnabled());
}

}  // namespace Omber::DataModel::GUIWidgets
