#pragma once
// The default targets of native widgets and windows: they hand the native
// event behind a framework event back to the Cocoa implementation that the
// toolkit's class replaced (IWindowProc::CallOldWindowProc), so that what a
// widget does not handle itself behaves as Cocoa would. And the menu-item
// target class, which turns a menu item's action into a command call.
//
// Each target is built over the widget or window itself (not owned).
// Thread safety: the main thread only.

#include <Omber/Core/Command.h>
#include <Omber/GUI/WidgetBase.h>

namespace Omber::GUI {

// Buttons, clicks, hover, drags and the wheel go back to Cocoa; a drag is
// reported as not handled. Right click, enter, move and leave do nothing.
class CNativeMouseTarget : public virtual IMouseTarget {
 public:
  explicit CNativeMouseTarget(IWindowProc& proc) : proc_(proc) {}
  void OnLButtonDown(IMouseEvent const& event) override { Pass(event); }
  void OnLButtonUp(IMouseEvent const& event) override { Pass(event); }
  void OnLButtonClick(IMouseEvent const& event) override { Pass(event); }
  void OnLButtonDoubleClick(IMouseEvent const& event) override { Pass(event); }
  void OnRButtonDown(IMouseEvent const& event) override { Pass(event); }
  void OnRButtonUp(IMouseEvent const& event) override { Pass(event); }
  void OnRButtonClick(IMouseEvent const&) override {}
  void OnRButtonDoubleClick(IMouseEvent const& event) override { Pass(event); }
  void OnMouseEnter(IMouseEvent const&) override {}
  void OnMouseMove(IMouseEvent const&) override {}
  void OnMouseHover(IMouseEvent const& event) override { Pass(event); }
  void OnMouseLeave(IEvent const&) override {}
  bool OnMouseDrag(IMouseEvent const& event) override {
    Pass(event);
    return false;
  }
  void OnMouseWheel(IMouseWheelEvent const& event) override { Pass(event); }

 private:
  void Pass(IEvent const& event) {
    proc_.CallOldWindowProc(const_cast<INativeEvent&>(event.GetNativeEvent()));
  }
  IWindowProc& proc_;
};

// Keys, hot keys and focus changes go back to Cocoa; no key is claimed, so a
// widget with this target lets every key it does not keep go to Cocoa.
class CNativeKeyboardTarget : public virtual IKeyboardTarget {
 public:
  explicit CNativeKeyboardTarget(IWindowProc& proc) : proc_(proc) {}
  void OnKeyDown(IKeyEvent const& event) override { Pass(event); }
  void OnKeyUp(IKeyEvent const& event) override { Pass(event); }
  void OnHotKey(IHotKeyEvent const& event) override { Pass(event); }
  bool IsHandledKey(IKeyEvent const&) const override { return false; }
  void OnSetFocus(IEvent const& event) override { Pass(event); }
  void OnKillFocus(IEvent const& event) override { Pass(event); }

 private:
  void Pass(IEvent const& event) {
    proc_.CallOldWindowProc(const_cast<INativeEvent&>(event.GetNativeEvent()));
  }
  IWindowProc& proc_;
};

// Accepts the creation and ignores the other notifications; a custom message
// goes back to Cocoa.
class CNativeWidgetEventsHandler : public virtual IWidgetEventsTarget {
 public:
  explicit CNativeWidgetEventsHandler(IWindowProc& proc) : proc_(proc) {}
  bool OnWidgetCreate(IWindowCreateEvent const&) override { return true; }
  void OnWidgetDestroy(IEvent const&) override {}
  void OnOwnerWindowChanged(IEvent const&) override {}
  void OnWidgetSize(ISizeEvent const&) override {}
  void OnWidgetMove(IPositionEvent const&) override {}
  void OnWidgetEnable(IEnableEvent const&) override {}
  void OnWidgetSetCursor(IEvent const&) override {}
  virtual void OnWidgetCustomMessage(IEvent& event) {
    proc_.CallOldWindowProc(const_cast<INativeEvent&>(event.GetNativeEvent()));
  }

 private:
  IWindowProc& proc_;
};

namespace Private {

// A run-time Cocoa class (named "CPopupMenu_CMenuItemTarget", unique to this
// module) whose menuItemSelected: calls a command with the index of the
// chosen item in its menu. The class is built at first use and never
// disposed; the command is not owned and the menu not retained.
class COSXMenuItemTarget {
 public:
  // A new instance (the caller releases it), nil when none can be made.
  static objc_object* CreateInstance(Core::TIArgCommand<int>* command, objc_object* menu);
  static void SetMenu(objc_object* target, objc_object* menu);
  static objc_class* GetClass();
};

}  // namespace Private

}  // namespace Omber::GUI
