#pragma once
// IWindow: a native top-level window (a Cocoa window that the toolkit created
// or adopted): title, content widget, default button, owner, modal loops,
// closing behaviour and the events of a window. CWindowRoot (WindowRoot.h) is
// the root of every native window class.
//
// Thread safety: the main thread only.

#include <Omber/Core/Ownership.h>
#include <Omber/GUI/WidgetBase.h>

namespace Omber::GUI {

class CDefaultButtonManager;
class ILightWidget;

class IWindow : public virtual IObject, public virtual ISystemObject {
 public:
  // The native window (an NSWindow), null before creation.
  virtual objc_object* GetOSRef() const = 0;
  // Raises the window above every other window and makes it key.
  virtual void BringToTopMost() = 0;
  // Notified when a window that the user closed goes away, just before the
  // destroy event.
  virtual Core::IEventProvider& GetUserDestroyEvent() = 0;
  // Notified when the window was moved or resized.
  virtual Core::IEventProvider& GetMovedEvent() = 0;
  // UTF-8 text; GetTitle's text stays valid until the next title call.
  virtual void SetTitle(char const* title) = 0;
  virtual char const* GetTitle() const = 0;
  virtual IWidget* GetContentWidget() = 0;
  virtual void SetContentWidget(IWidget& widget, Core::EOwnership ownership) = 0;
  virtual CDefaultButtonManager& GetDefaultButtonManager() = 0;
  // With true, Escape (and Cocoa's cancel operation) destroys the window.
  virtual void SetCloseOnEsc(bool on) = 0;
  // The native window that owns this one (null: none).
  virtual void SetOwner(objc_object* owner) = 0;
  virtual bool DoModal(bool flag) = 0;
  virtual void StopModal() = 0;
  virtual void SetModalMode(bool modal) = 0;
};

// A native window that opens on demand, owned by the window of its parent:
// the native window that hosts a light widget or a widget, a framework
// window, or a Cocoa window given directly (null: no owner). Each answers
// false when the window could not be created.
class ICreatableWindow : public virtual IWindow {
 public:
  virtual bool Create(ILightWidget& parent) = 0;
  virtual bool Create(IWindow& parent) = 0;
  virtual bool Create(IWidget& parent) = 0;
  virtual bool Create(objc_object* parentWindow) = 0;
};

}  // namespace Omber::GUI
