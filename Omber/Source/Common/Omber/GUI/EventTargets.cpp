/*
 * Chains input targets: each handler hands the same event object to the target behind it, and the
 * last link ends the chain quietly. The void handlers share one body generated by a macro, while
 * the two that return an answer are written out below. A derived target that overrides a handler
 * stops the event there unless it calls this version too.
 */
#include <Omber/GUI/EventTargets.h>

namespace Omber::GUI {

// Event is a parameter because handlers differ in it: OnMouseLeave takes a plain IEvent,
// OnMouseWheel an IMouseWheelEvent.
#define OMBER_FORWARD(Class, Method, Event)     \
  void Class::Method(Event const& event) {      \
    if (next_ != nullptr) next_->Method(event); \
  }

OMBER_FORWARD(CMouseTarget, OnLButtonDown, IMouseEvent)
OMBER_FORWARD(CMouseTarget, OnLButtonUp, IMouseEvent)
OMBER_FORWARD(CMouseTarget, OnLButtonClick, IMouseEvent)
OMBER_FORWARD(CMouseTarget, OnLButtonDoubleClick, IMouseEvent)
OMBER_FORWARD(CMouseTarget, OnRButtonDown, IMouseEvent)
OMBER_FORWARD(CMouseTarget, OnRButtonUp, IMouseEvent)
OMBER_FORWARD(CMouseTarget, OnRButtonClick, IMouseEvent)
OMBER_FORWARD(CMouseTarget, OnRButtonDoubleClick, IMouseEvent)
OMBER_FORWARD(CMouseTarget, OnMouseEnter, IMouseEvent)
OMBER_FORWARD(CMouseTarget, OnMouseMove, IMouseEvent)
OMBER_FORWARD(CMouseTarget, OnMouseHover, IMouseEvent)
OMBER_FORWARD(CMouseTarget, OnMouseLeave, IEvent)
OMBER_FORWARD(CMouseTarget, OnMouseWheel, IMouseWheelEvent)
OMBER_FORWARD(CKeyboardTarget, OnKeyDown, IKeyEvent)
OMBER_FORWARD(CKeyboardTarget, OnKeyUp, IKeyEvent)
OMBER_FORWARD(CKeyboardTarget, OnHotKey, IHotKeyEvent)
OMBER_FORWARD(CKeyboardTarget, OnSetFocus, IEvent)
OMBER_FORWARD(CKeyboardTarget, OnKillFocus, IEvent)

#undef OMBER_FORWARD

bool CMouseTarget::OnMouseDrag(IMouseEvent const& event) {
  return next_ != nullptr && next_->OnMouseDrag(event);
}

bool CKeyboardTarget::IsHandledKey(IKeyEvent const& event) const {
  return next_ != nullptr && next_->IsHandledKey(event);
}

}  // namespace Omber::GUI
