// The input side of a light widget: focus, auto-focus, capture, hit test
// and the two targets through which the input manager delivers events. The
// targets keep the mouse-over flag and the state value, raise the widget's
// input events and hand every event to the widget's own handlers.

#include <Omber/GUI/LightWidget.h>

namespace Omber::GUI {

void CLightWidget::UpdateState() {
  EWidgetState state = kNormal;
  // The order of the tests is the priority: disabled hides everything else, and mouse-over hides
  // focus. An enabled widget that has both the focus and the mouse over it gets kMouseOver, and
  // falls back to kFocused once the mouse leaves.
  if (!enabled_) {
    state = kDisabled;
  } else if (mouseTarget_.mouseOver_) {
    state = kMouseOver;
  } else if (HasFocus()) {
    state = kFocused;
  }
  state_.SetValue(state);
}

void CLightWidget::SetFocus(bool focus) {
  IInputManager* manager = GetInputManager();
  // The guard covers both directions: a widget that does not accept focus, or has no input
  // manager, neither takes the focus nor gives it up here.
  if (!acceptsFocus_ || manager == nullptr) return;
  if (focus) {
    manager->SetFocus(this);
  } else if (manager->GetCurrentFocus() == this) {
    // Reached only when this widget holds the focus; clearing it without that test would take the
    // focus away from another widget.
    manager->SetFocus(nullptr);
  }
}

bool CLightWidget::HasFocus() const {
  IInputManager* manager = GetInputManager();
  return manager != nullptr && manager->GetCurrentFocus() == this;
}

void CLightWidget::SetAutoFocus(bool on) {
  if (on == mouseTarget_.autoFocus_) return;
  mouseTarget_.autoFocus_ = on;
  // With the mouse already inside, the focus is requested at once instead of waiting for the next
  // OnMouseEnter.
  if (on && mouseTarget_.mouseOver_) SetFocus(true);
}

bool CLightWidget::HasMouseCapture() const {
  IInputManager* manager = GetInputManager();
  return manager != nullptr && manager->HasWidgetCapture(this);
}

bool CLightWidget::DoesMouseHit(Core::C2DPoint const& point) const {
  const Core::C2DSize size = GetSize();
  // The point is in the widget's own coordinates and the right and bottom edges lie outside: with
  // a width of 100, x = 99 can hit and x = 100 cannot. The cheap bounds test comes first, then the
  // graphics decide about the points inside.
  if (point.x < 0 || point.x >= size.width || point.y < 0 || point.y >= size.height) return false;
  return GetGraphics().ContainsPoint(point);
}

// The provider comes from the same manager that the keyboard target notifies in OnKeyDown and asks
// in IsHandledKey.
Core::TIArgEventProvider<IKeyEvent const&>& CLightWidget::GetKeyDownEvent(IKeyEventFilter const* filter) {
  return keyDownManager_.GetKeyEvent(filter);
}

Core::TIArgEventProvider<IKeyEvent const&>& CLightWidget::GetKeyUpEvent(IKeyEventFilter const* filter) {
  return keyUpManager_.GetKeyEvent(filter);
}

// ---------------------------------------------------------------------------
// Mouse

void CLightWidget::CLightMouseTarget::ButtonDown(IMouseEvent const& event,
                                                 void (IMouseTarget::*handler)(IMouseEvent const&)) {
  // A press also counts as proof that the mouse is over the widget, so the flag and the state are
  // right even if no OnMouseEnter came before.
  mouseOver_ = true;
  widget_.UpdateState();
  // A press reaches the system event before the focus request and the widget's own handler;
  // AfterButton runs the handler first. Listeners that depend on the order must allow for both.
  widget_.systemEvent_.Notify(event);
  widget_.SetFocus(true);
  (widget_._GetMouseEventsHandler().*handler)(event);
  widget_.mouseButtons_.Notify(event);
}

void CLightWidget::CLightMouseTarget::AfterButton(IMouseEvent const& event,
                                                  void (IMouseTarget::*handler)(IMouseEvent const&),
                                                  bool buttons) {
  (widget_._GetMouseEventsHandler().*handler)(event);
  // The widget's events are raised after its handler has returned, so the widget must still exist
  // at that point. The same holds for the other methods here that notify after the handler.
  widget_.systemEvent_.Notify(event);
  // Right click and right double-click pass false: they reach the handler and the system event,
  // but not the mouse button event. Right button down and up do raise it.
  if (buttons) widget_.mouseButtons_.Notify(event);
}

void CLightWidget::CLightMouseTarget::OnLButtonDown(IMouseEvent const& event) {
  // The member pointer names the interface method, so one shared routine serves both buttons and
  // the call still ends in the override of the actual handler.
  ButtonDown(event, &IMouseTarget::OnLButtonDown);
}
void CLightWidget::CLightMouseTarget::OnRButtonDown(IMouseEvent const& event) {
  ButtonDown(event, &IMouseTarget::OnRButtonDown);
}
void CLightWidget::CLightMouseTarget::OnLButtonUp(IMouseEvent const& event) {
  AfterButton(event, &IMouseTarget::OnLButtonUp, true);
}
void CLightWidget::CLightMouseTarget::OnRButtonUp(IMouseEvent const& event) {
  AfterButton(event, &IMouseTarget::OnRButtonUp, true);
}
void CLightWidget::CLightMouseTarget::OnLButtonClick(IMouseEvent const& event) {
  AfterButton(event, &IMouseTarget::OnLButtonClick, true);
}
void CLightWidget::CLightMouseTarget::OnLButtonDoubleClick(IMouseEvent const& event) {
  AfterButton(event, &IMouseTarget::OnLButtonDoubleClick, true);
}
void CLightWidget::CLightMouseTarget::OnRButtonClick(IMouseEvent const& event) {
  AfterButton(event, &IMouseTarget::OnRButtonClick, false);
}
void CLightWidget::CLightMouseTarget::OnRButtonDoubleClick(IMouseEvent const& event) {
  AfterButton(event, &IMouseTarget::OnRButtonDoubleClick, false);
}

void CLightWidget::CLightMouseTarget::OnMouseEnter(IMouseEvent const& event) {
  mouseOver_ = true;
  // The state is brought up to date before any listener runs. This matters for mouseEnterLeave_,
  // which carries no argument and is raised for leaving too: a listener has to ask the widget
  // which of the two happened.
  widget_.UpdateState();
  widget_.systemEvent_.Notify(event);
  widget_.mouseEnterLeave_.Notify();
  if (autoFocus_) {
    IWidget* native = widget_.GetParentWidget();
    // Auto-focus works only within the active window, so moving the mouse across a background
    // window does not pull the focus there. A widget without a native parent is skipped.
    if (native != nullptr && native->IsInActiveWindow()) widget_.SetFocus(true);
  }
  widget_._GetMouseEventsHandler().OnMouseEnter(event);
}

void CLightWidget::CLightMouseTarget::OnMouseMove(IMouseEvent const& event) {
  // Moves leave the mouse-over flag and the state alone; entering, hovering, leaving and button
  // presses maintain them.
  widget_._GetMouseEventsHandler().OnMouseMove(event);
  widget_.systemEvent_.Notify(event);
  widget_.mouseMoved_.Notify(event.GetPoint());
}

void CLightWidget::CLightMouseTarget::OnMouseHover(IMouseEvent const& event) {
  // Hovering sets the flag again, as a press does, so the state does not depend on an earlier
  // OnMouseEnter.
  mouseOver_ = true;
  widget_.UpdateState();
  widget_._GetMouseEventsHandler().OnMouseHover(event);
  widget_.systemEvent_.Notify(event);
  widget_.mouseHover_.Notify(event.GetPoint());
}

void CLightWidget::CLightMouseTarget::OnMouseLeave(IEvent const& event) {
  // The flag must be cleared before UpdateState, which would otherwise choose kMouseOver again for
  // an enabled widget.
  mouseOver_ = false;
  widget_.UpdateState();
  widget_._GetMouseEventsHandler().OnMouseLeave(event);
  widget_.systemEvent_.Notify(event);
  widget_.mouseEnterLeave_.Notify();
}

bool CLightWidget::CLightMouseTarget::OnMouseDrag(IMouseEvent const& event) {
  // The handler's answer is kept while the system event is raised; listeners are told of the drag
  // but have no say in the result.
  const bool handled = widget_._GetMouseEventsHandler().OnMouseDrag(event);
  widget_.systemEvent_.Notify(event);
  return handled;
}

void CLightWidget::CLightMouseTarget::OnMouseWheel(IMouseWheelEvent const& event) {
  widget_._GetMouseEventsHandler().OnMouseWheel(event);
  widget_.systemEvent_.Notify(event);
  widget_.mouseWheel_.Notify(event);
}

// ---------------------------------------------------------------------------
// Keyboard

void CLightWidget::CLightKeyboardTarget::OnKeyDown(IKeyEvent const& event) {
  // The order for keys is the widget's handler, then the system event for every key, then the
  // manager that serves the filtered key events.
  widget_._GetKeyboardEventsHandler().OnKeyDown(event);
  widget_.systemEvent_.Notify(event);
  widget_.keyDownManager_.Notify(event);
}

void CLightWidget::CLightKeyboardTarget::OnKeyUp(IKeyEvent const& event) {
  widget_._GetKeyboardEventsHandler().OnKeyUp(event);
  widget_.systemEvent_.Notify(event);
  widget_.keyUpManager_.Notify(event);
}

void CLightWidget::CLightKeyboardTarget::OnHotKey(IHotKeyEvent const& event) {
  widget_._GetKeyboardEventsHandler().OnHotKey(event);
  // Hot keys raise no event of their own here; besides the handler, listeners can see them through
  // the system event.
  widget_.systemEvent_.Notify(event);
}

bool CLightWidget::CLightKeyboardTarget::IsHandledKey(IKeyEvent const& event) const {
  // The tests stop at the first that claims the key: the handler, then the key-down and key-up
  // managers. A key that matters only on release therefore counts as handled too.
  const bool handled = widget_._GetKeyboardEventsHandler().IsHandledKey(event) ||
                       widget_.keyDownManager_.IsHandledKey(event) ||
                       widget_.keyUpManager_.IsHandledKey(event);
  // The question itself is reported, whatever the answer. A listener of the system event can thus
  // get a key once for this query and again when OnKeyDown delivers it.
  widget_.systemEvent_.Notify(event);
  return handled;
}

void CLightWidget::CLightKeyboardTarget::OnSetFocus(IEvent const& event) {
  // UpdateState asks the input manager who has the focus instead of relying on this call, so the
  // manager has to name the new focus before it delivers the event. The same applies to
  // OnKillFocus.
  widget_.UpdateState();
  widget_._GetKeyboardEventsHandler().OnSetFocus(event);
  widget_.systemEvent_.Notify(event);
  widget_.focusEvent_.Notify();
}

void CLightWidget::CLightKeyboardTarget::OnKillFocus(IEvent const& event) {
  widget_.UpdateState();
  widget_._GetKeyboardEventsHandler().OnKillFocus(event);
  widget_.systemEvent_.Notify(event);
  // Gain and loss raise the same event without an argument; listeners use HasFocus to tell them
  // apart.
  widget_.focusEvent_.Notify();
}

}  // namespace Omber::GUI
