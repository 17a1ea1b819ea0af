#pragma once
// What native widgets and light widgets share (IWidgetBase), what native
// widgets and windows share (IObject, ISystemObject) and the native widget
// (IWidget). CWidgetRoot (WidgetRoot.h) is the root of every native widget
// class; a light widget reaches its native widget only through IWidget.
//
// Thread safety: the thread that runs the native widgets only.

#include <Omber/Containers/Iterator.h>
#include <Omber/Core/ArgEventProvider.h>
#include <Omber/Core/Enable.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/Core/Value.h>
#include <Omber/GUI/EventTargets.h>
#include <Omber/Graphics/2DGraphics.h>
#include <Omber/Runtime/TypeInfo.h>
#include <Omber/System/ThreadInvoker.h>
#include <Omber/System/TimerProvider.h>

struct objc_object;

namespace Omber::GUI {

class IWindow;
class IWidget;
class IDragDropSource;
class IDragDropTarget;

// A mouse cursor; copies are counted handles that their receiver deletes.
class ICursor {
 public:
  // The native cursor (an NSCursor), or null.
  virtual objc_object* GetOSRef() const = 0;
  virtual ICursor* GetSharedCopy() const = 0;
  virtual ~ICursor() = default;
};

// What native widgets and windows share.
class IObject : public virtual Core::IEnable, public virtual Graphics::I2DSize {
 public:
  // The window that owns the object, or null.
  virtual IWindow* GetOwner() const = 0;
  virtual void Show(bool show) = 0;
  // The object's own visibility flag.
  virtual bool GetShow() const = 0;
  // Shown, and every ancestor shown.
  virtual bool IsVisible() const = 0;
  virtual Core::IEventProvider& GetShowEvent() = 0;
  virtual void MoveTo(Core::C2DPoint const& point) = 0;
  virtual void Move(Core::C2DVector const& vector) = 0;
  virtual Core::C2DPoint GetPosition() const = 0;
  virtual void BringToTop() = 0;
  virtual bool IsTransparent() const = 0;
  virtual void SetFocus(bool focus) = 0;
  virtual bool HasFocus() const = 0;
  virtual Core::IEventProvider& GetFocusEvent() = 0;
  // Clamped to 0 .. 1.
  virtual void SetOpacity(float opacity) = 0;
  virtual float GetOpacity() const = 0;
  virtual Core::IEventProvider& GetOpacityChangedEvent() = 0;
  // Sees every input event the object receives.
  virtual Core::TIArgEventProvider<IEvent const&>& GetSystemEvent() = 0;
};

class IWidgetBase : public virtual IObject {
 public:
  enum EWidgetState : int { kDisabled = 0, kNormal = 1, kFocused = 2, kMouseOver = 3 };

  virtual void SetAcceptsFocus(bool accepts) = 0;
  virtual bool AcceptsFocus() const = 0;
  // An auto-focus widget takes the focus when the mouse enters it.
  virtual void SetAutoFocus(bool on) = 0;
  virtual bool IsAutoFocus() const = 0;
  virtual bool IsMouseOver() const = 0;
  virtual bool HasMouseCapture() const = 0;
  // Whether a point of the widget's coordinates hits the widget itself.
  virtual bool DoesMouseHit(Core::C2DPoint const& point) const = 0;
  virtual Core::TIArgEventProvider<Core::C2DPoint const&>& GetMouseHoverEvent() = 0;
  virtual Core::IEventProvider& GetMouseEnterLeaveEvent() = 0;
  virtual Core::TIArgEventProvider<Core::C2DPoint const&>& GetMouseMovedEvent() = 0;
  virtual Core::TIArgEventProvider<IMouseEvent const&>& GetMouseButtonsChangedEvent() = 0;
  virtual Core::TIArgEventProvider<IMouseWheelEvent const&>& GetMouseWheelEvent() = 0;
  // A widget that is not mouse-sensitive is skipped by hit tests.
  virtual void SetMouseSensitive(bool sensitive) = 0;
  virtual bool IsMouseSensitive() const = 0;
  // Keys that pass the filter (all keys for null) while the widget has the
  // keyboard focus.
  virtual Core::TIArgEventProvider<IKeyEvent const&>& GetKeyDownEvent(IKeyEventFilter const* filter) = 0;
  virtual Core::TIArgEventProvider<IKeyEvent const&>& GetKeyUpEvent(IKeyEventFilter const* filter) = 0;
  virtual bool RegisterDragSource(IDragDropSource& source) = 0;
  virtual bool UnRegisterDragSource(IDragDropSource& source) = 0;
  virtual bool RegisterDropTarget(IDragDropTarget& target) = 0;
  virtual bool UnRegisterDropTarget(IDragDropTarget& target) = 0;
  // Marks a rectangle of the widget's coordinates for redrawing.
  virtual void InvalidateRect(Core::C2DRectangle const& rectangle) = 0;
  virtual void Invalidate() = 0;
  // Keeps a copy of the cursor (null: none).
  virtual void SetCursor(ICursor const* cursor) = 0;
  virtual ICursor const* GetCursor() const = 0;
  // The native widget that hosts the widget, or null.
  virtual IWidget* GetParentWidget() const = 0;
  // The widget's top-left corner in the native widget's coordinates.
  virtual Core::C2DPoint GetPositionInParentWidget() const = 0;
  virtual Core::IEventProvider& GetPositionInParentWidgetChangedEvent() = 0;
};

class ISystemObjectDestroy {
 public:
  // Destroys the native object (the framework object stays).
  virtual void Destroy() = 0;
  virtual ~ISystemObjectDestroy() = default;
};

// What native widgets and windows share beyond IObject.
class ISystemObject : public virtual ISystemObjectDestroy {
 public:
  // Notified once the native object exists, and when it goes away.
  virtual Core::IEventProvider& GetCreateEvent() = 0;
  virtual Core::IEventProvider& GetDestroyEvent() = 0;
  // Whether the native object exists.
  virtual bool IsOpened() const = 0;
  virtual Core::C2DSize GetClientSize() const = 0;
  virtual Core::C2DRectangle GetClientArea() const = 0;
  // The timers and the invoker of the object's (the main) thread.
  virtual System::ITimerProvider& GetTimer() = 0;
  virtual System::IThreadInvoker& GetThreadInvoker() = 0;
  // Delivers a native event to the native object, when it exists.
  virtual void SendNativeEvent(INativeEvent& event) = 0;
};

// Sends a native event to the Cocoa implementation that the toolkit's class
// of a view or window replaced.
class IWindowProc {
 public:
  virtual void CallOldWindowProc(INativeEvent& event) = 0;
  virtual ~IWindowProc() = default;
};

// A native widget: a Cocoa view that the toolkit created or adopted.
class IWidget : public virtual IWidgetBase, public virtual ISystemObject {
 public:
  // How a native widget buffers its picture: kOwnBuffer keeps an offscreen
  // bitmap of it, the other modes keep none.
  enum EDrawMode : int { kNoBuffer = 0, kSystemBuffer = 1, kOwnBuffer = 2 };

  // The native view (an NSView), null before creation.
  virtual objc_object* GetOSRef() const = 0;
  virtual void SubInvalidateRect(Core::C2DRectangle const& rectangle, bool children) = 0;
  virtual void SetParentWidget(IWidget& parent) = 0;
  // A new iterator over the child widgets, owned by the caller.
  virtual Containers::IIterator<IWidget>* BuildChildrenIterator(bool allChildren) = 0;
  virtual void BringAbove(IWidget const& other) = 0;
  virtual void BringToBottom() = 0;
  virtual void BringBelow(IWidget const& other) = 0;
  virtual bool IsTabStop() const = 0;
  virtual void SetTabStop(bool tabStop) = 0;
  virtual Core::C2DPoint GetPositionOnScreen() const = 0;
  // The view moved to another window.
  virtual Core::IEventProvider& GetOwnerChangedEvent() = 0;
  virtual void ForceEraseBackGround(bool erase) = 0;
  virtual void SetDoubleBuffering(EDrawMode mode) = 0;
  virtual void SetHighPriorityPaint(bool highPriority) = 0;
  // The drawer of the widget with its children.
  virtual Graphics::I2DDrawer& GetDrawerWithChildren() = 0;

  // Converts a point of the widget's client coordinates to the screen.
  virtual void ClientToScreen(Core::C2DPoint& point) const = 0;
  // Whether the widget's window is the key window.
  virtual bool IsInActiveWindow() const = 0;
};

// A native widget that is created on demand inside a parent.
class ICreatableWidget : public virtual IWidget {
 public:
  // Creates the native object as a child of `parent`; false on failure.
  virtual bool Create(IWidget& parent) = 0;
};

}  // namespace Omber::GUI

// A native widget offered by a dynamic object (a skin offers its root widget so).
OMBER_DECLARE_TYPE_INFO(Omber::GUI::IWidget);
