#pragma once
// The targets through which widgets receive input: a mouse target, a
// keyboard target and a widget-events target, and the forwarding targets
// CMouseTarget and CKeyboardTarget that pass every call on to a next target
// (none: nothing happens, OnMouseDrag and IsHandledKey answer false).
// Widgets derive their own targets from these and override what they handle.
//
// A forwarding target never owns its next target; the owner keeps it alive
// or clears the chain first.
//
// Thread safety: the thread that runs the native widgets only.

#include <Omber/GUI/Events.h>

namespace Omber::GUI {

class IMouseTarget {
 public:
  virtual void OnLButtonDown(IMouseEvent const& event) = 0;
  virtual void OnLButtonUp(IMouseEvent const& event) = 0;
  virtual void OnLButtonClick(IMouseEvent const& event) = 0;
  virtual void OnLButtonDoubleClick(IMouseEvent const& event) = 0;
  virtual void OnRButtonDown(IMouseEvent const& event) = 0;
  virtual void OnRButtonUp(IMouseEvent const& event) = 0;
  virtual void OnRButtonClick(IMouseEvent const& event) = 0;
  virtual void OnRButtonDoubleClick(IMouseEvent const& event) = 0;
  virtual void OnMouseEnter(IMouseEvent const& event) = 0;
  virtual void OnMouseMove(IMouseEvent const& event) = 0;
  virtual void OnMouseHover(IMouseEvent const& event) = 0;
  // The leave carries no position.
  virtual void OnMouseLeave(IEvent const& event) = 0;
  // True when the target handled the drag itself, so that no drag-and-drop
  // operation starts for this movement.
  virtual bool OnMouseDrag(IMouseEvent const& event) = 0;
  virtual void OnMouseWheel(IMouseWheelEvent const& event) = 0;
  virtual ~IMouseTarget() = default;
};

class IKeyboardTarget {
 public:
  virtual void OnKeyDown(IKeyEvent const& event) = 0;
  virtual void OnKeyUp(IKeyEvent const& event) = 0;
  virtual void OnHotKey(IHotKeyEvent const& event) = 0;
  // True when the target wants this key; a native widget offers a key to
  // OnKeyDown or OnKeyUp only then.
  virtual bool IsHandledKey(IKeyEvent const& event) const = 0;
  virtual void OnSetFocus(IEvent const& event) = 0;
  virtual void OnKillFocus(IEvent const& event) = 0;
  virtual ~IKeyboardTarget() = default;
};

class IWidgetBaseEventsTarget {
 public:
  virtual void OnWidgetSize(ISizeEvent const& event) = 0;
  virtual void OnWidgetMove(IPositionEvent const& event) = 0;
  virtual void OnWidgetEnable(IEnableEvent const& event) = 0;
  virtual void OnWidgetSetCursor(IEvent const& event) = 0;
  virtual ~IWidgetBaseEventsTarget() = default;
};

class IWidgetEventsTarget : public virtual IWidgetBaseEventsTarget {
 public:
  // Called once the native object exists; false makes the creator destroy
  // it again and the creation fail.
  virtual bool OnWidgetCreate(IWindowCreateEvent const& event) = 0;
  virtual void OnWidgetDestroy(IEvent const& event) = 0;
  // The widget's native view moved to another window.
  virtual void OnOwnerWindowChanged(IEvent const& event) = 0;
};

// Selects the keys that a key-event provider passes on.
class IKeyEventFilter {
 public:
  virtual bool IsHandledKey(IKeyEvent const& event) const = 0;
  virtual ~IKeyEventFilter() = default;
};

class CMouseTarget : public virtual IMouseTarget {
 public:
  explicit CMouseTarget(IMouseTarget* next = nullptr) : next_(next) {}
  void OnLButtonDown(IMouseEvent const& event) override;
  void OnLButtonUp(IMouseEvent const& event) override;
  void OnLButtonClick(IMouseEvent const& event) override;
  void OnLButtonDoubleClick(IMouseEvent const& event) override;
  void OnRButtonDown(IMouseEvent const& event) override;
  void OnRButtonUp(IMouseEvent const& event) override;
  void OnRButtonClick(IMouseEvent const& event) override;
  void OnRButtonDoubleClick(IMouseEvent const& event) override;
  void OnMouseEnter(IMouseEvent const& event) override;
  void OnMouseMove(IMouseEvent const& event) override;
  void OnMouseHover(IMouseEvent const& event) override;
  void OnMouseLeave(IEvent const& event) override;
  bool OnMouseDrag(IMouseEvent const& event) override;
  void OnMouseWheel(IMouseWheelEvent const& event) override;

 private:
  IMouseTarget* next_;
};

class CKeyboardTarget : public virtual IKeyboardTarget {
 public:
  explicit CKeyboardTarget(IKeyboardTarget* next = nullptr) : next_(next) {}
  void OnKeyDown(IKeyEvent const& event) override;
  void OnKeyUp(IKeyEvent const& event) override;
  void OnHotKey(IHotKeyEvent const& event) override;
  bool IsHandledKey(IKeyEvent const& event) const override;
  void OnSetFocus(IEvent const& event) override;
  void OnKillFocus(IEvent const& event) override;

 private:
  IKeyboardTarget* next_;
};

}  // namespace Omber::GUI
