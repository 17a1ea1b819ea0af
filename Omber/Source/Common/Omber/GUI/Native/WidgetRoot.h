#pragma once
// CWidgetRoot: the root of every native widget class. It keeps the state
// that exists before and independently of the Cocoa view (cached size and
// position, show and enable flags, opacity, focus and mouse settings, the
// cursor) and every event provider of the widget, and does its native work
// through Private::OSUtilsImpl. Creating the view, dispatching Cocoa events
// and drawing belong to the derived native widget, which fills these fields
// and notifies these providers.
//
// Without a view every operation does nothing or answers from the cached
// state. The root neither retains nor releases the view.
//
// Thread safety: the main thread only; nothing is locked.

#include <Omber/Core/ArgEventProvider.h>
#include <Omber/GUI/KeyEventsManager.h>
#include <Omber/GUI/WidgetBase.h>

namespace Omber::GUI {

class CWidgetRoot : public virtual IWidget, protected virtual IWindowProc {
 public:
  CWidgetRoot() = default;
  CWidgetRoot(const CWidgetRoot&) = delete;
  CWidgetRoot& operator=(const CWidgetRoot&) = delete;
  // Notifies the delete event first, while every member still lives.
  ~CWidgetRoot() override;

  // The framework widget attached to a native view (or an adapter of a
  // foreign view), null when there is none.
  static IWidget* GetGUIWidget(objc_object* view);

  // Notified first thing in the destructor.
  virtual Core::IEventProvider& GetDeleteEvent() { return deleteEvent_; }

  // ISystemObject
  void Destroy() override;
  Core::IEventProvider& GetCreateEvent() override { return createEvent_; }
  Core::IEventProvider& GetDestroyEvent() override { return destroyEvent_; }
  bool IsOpened() const override { return view_ != nullptr; }
  Core::C2DSize GetClientSize() const override;
  Core::C2DRectangle GetClientArea() const override;
  void SendNativeEvent(INativeEvent& event) override;

  // I2DSize
  Core::C2DSize GetSize() const override;
  Core::IEventProvider& GetSizeChangedEvent() override { return sizeChangedEvent_; }
  void SetSize(Core::C2DSize const& size) override;

  // IEnable
  bool IsEnabled() const override { return enabled_; }
  Core::IEventProvider& GetEnableChangedEvent() override { return enableChangedEvent_; }
  void Enable(bool enable) override;

  // IObject
  IWindow* GetOwner() const override;
  void Show(bool show) override;
  bool GetShow() const override { return shown_; }
  bool IsVisible() const override;
  Core::IEventProvider& GetShowEvent() override { return showEvent_; }
  void MoveTo(Core::C2DPoint const& point) override;
  void Move(Core::C2DVector const& vector) override;
  Core::C2DPoint GetPosition() const override;
  void BringToTop() override;
  bool IsTransparent() const override;
  void SetFocus(bool focus) override;
  bool HasFocus() const override;
  Core::IEventProvider& GetFocusEvent() override { return focusEvent_; }
  void SetOpacity(float opacity) override;
  float GetOpacity() const override { return opacity_; }
  Core::IEventProvider& GetOpacityChangedEvent() override { return opacityChangedEvent_; }
  Core::TIArgEventProvider<IEvent const&>& GetSystemEvent() override { return systemEvent_; }

  // IWidgetBase
  void SetAcceptsFocus(bool accepts) override { acceptsFocus_ = accepts; }
  bool AcceptsFocus() const override { return acceptsFocus_; }
  void SetAutoFocus(bool on) override { autoFocus_ = on; }
  bool IsAutoFocus() const override { return autoFocus_; }
  bool IsMouseOver() const override { return mouseOver_; }
  bool DoesMouseHit(Core::C2DPoint const& point) const override;
  Core::TIArgEventProvider<Core::C2DPoint const&>& GetMouseHoverEvent() override { return mouseHoverEvent_; }
  Core::IEventProvider& GetMouseEnterLeaveEvent() override { return mouseEnterLeaveEvent_; }
  Core::TIArgEventProvider<Core::C2DPoint const&>& GetMouseMovedEvent() override { return mouseMovedEvent_; }
  Core::TIArgEventProvider<IMouseEvent const&>& GetMouseButtonsChangedEvent() override {
    return mouseButtonsChangedEvent_;
  }
  Core::TIArgEventProvider<IMouseWheelEvent const&>& GetMouseWheelEvent() override {
    return mouseWheelEvent_;
  }
  void SetMouseSensitive(bool sensitive) override { mouseSensitive_ = sensitive; }
  bool IsMouseSensitive() const override { return mouseSensitive_; }
  Core::TIArgEventProvider<IKeyEvent const&>& GetKeyDownEvent(IKeyEventFilter const* filter) override;
  Core::TIArgEventProvider<IKeyEvent const&>& GetKeyUpEvent(IKeyEventFilter const* filter) override;
  void Invalidate() override;
  // Keeps a shared copy of the cursor (null: none).
  void SetCursor(ICursor const* cursor) override;
  ICursor const* GetCursor() const override { return cursor_; }
  // The widget of the superview, an adapter made for it when it has none.
  IWidget* GetParentWidget() const override;
  Core::C2DPoint GetPositionInParentWidget() const override;
  Core::IEventProvider& GetPositionInParentWidgetChangedEvent() override { return positionChangedEvent_; }

  // IWidget
  objc_object* GetOSRef() const override { return view_; }
  // A new CWidgetIterator over the subviews of the view.
  Containers::IIterator<IWidget>* BuildChildrenIterator(bool allChildren) override;
  void SetParentWidget(IWidget& parent) override;
  void BringAbove(IWidget const& other) override;
  void BringToBottom() override;
  void BringBelow(IWidget const& other) override;
  Core::C2DPoint GetPositionOnScreen() const override;
  Core::IEventProvider& GetOwnerChangedEvent() override { return ownerChangedEvent_; }
  void ClientToScreen(Core::C2DPoint& point) const override;
  bool IsInActiveWindow() const override;

 protected:
  // The fields the derived native widget fills in and notifies. None of the
  // pointers is owned except the cursor copy.
  objc_object* view_ = nullptr;
  ICursor* cursor_ = nullptr;
  Core::CEventProvider mouseEnterLeaveEvent_;
  bool mouseOver_ = false;
  Core::CEventProvider createEvent_;
  Core::CEventProvider destroyEvent_;
  Core::CEventProvider deleteEvent_;
  Core::CEventProvider sizeChangedEvent_;
  Core::CEventProvider focusEvent_;
  Core::TArgEventProvider<Core::C2DPoint const&> mouseHoverEvent_;
  Core::TArgEventProvider<Core::C2DPoint const&> mouseMovedEvent_;
  Core::TArgEventProvider<IMouseEvent const&> mouseButtonsChangedEvent_;
  Core::TArgEventProvider<IMouseWheelEvent const&> mouseWheelEvent_;
  Core::TArgEventProvider<IEvent const&> systemEvent_;
  Core::CEventProvider opacityChangedEvent_;
  Core::CEventProvider enableChangedEvent_;
  Core::CEventProvider showEvent_;
  Core::CEventProvider positionChangedEvent_;
  Core::CEventProvider ownerChangedEvent_;
  CKeyEventsManager keyDownManager_;
  CKeyEventsManager keyUpManager_;
  bool enabled_ = true;
  // The size and position to use before the view exists, and the last ones
  // read from it.
  mutable Core::C2DSize size_;
  bool shown_ = true;
  mutable Core::C2DPoint position_;
  float opacity_ = 1.0f;
  bool mouseSensitive_ = true;
  bool autoFocus_ = false;
  bool acceptsFocus_ = true;
  // The light widget whose place the widget takes when it was created inside
  // one; cleared when the view goes away.
  IWidgetBase* lightWidgetParent_ = nullptr;
};

}  // namespace Omber::GUI
