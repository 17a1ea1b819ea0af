#pragma once
// What native widgets and light widgets share (IWidgetBase) and the small
// part of the native widget (IWidget) that a tree of light widgets relies on.
// The native widget classes that implement IWidget live with the platform's
// views; a light widget reaches its native widget only through IWidget.
//
// Thread safety: the thread that runs the native widgets only.

#include <Omber/Core/ArgEventProvider.h>
#include <Omber/Core/Enable.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/Core/Value.h>
#include <Omber/GUI/EventTargets.h>
#include <Omber/Graphics/2DGraphics.h>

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

// A native widget, as far as the light widgets it hosts need it.
class IWidget : public virtual IWidgetBase {
 public:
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
