#pragma once
// CWindowRoot: the root of every native window class. Like the root widget it
// keeps the state that exists before and independently of the Cocoa window
// (title, cached size and position, show and enable flags, opacity, the
// content widget, the default-button manager, the closing options) and every
// event provider of the window, and does its native work through
// Private::OSUtilsImpl. Creating the Cocoa window, receiving its delegate
// messages, honouring the closing options and running modal loops belong to
// the derived window classes, which fill these fields and notify these
// providers.
//
// Without a Cocoa window every operation does nothing, or answers from the
// cached state or with zero. The root neither retains nor releases the window.
//
// Thread safety: the main thread only; nothing is locked.

#include <Omber/Core/ArgEventProvider.h>
#include <Omber/Core/CharString.h>
#include <Omber/Core/Command.h>
#include <Omber/GUI/DefaultButtonManager.h>
#include <Omber/GUI/Window.h>

namespace Omber::GUI {

class CWindowRoot : public virtual IWindow, protected virtual IWindowProc {
 public:
  CWindowRoot();
  CWindowRoot(const CWindowRoot&) = delete;
  CWindowRoot& operator=(const CWindowRoot&) = delete;
  // Clears the default-button manager, then notifies the delete event; the
  // content widget is deleted when the window owns it.
  ~CWindowRoot() override;

  // The framework window attached to a native window (or an adapter of a
  // foreign window), null when there is none.
  static IWindow* GetGUIWindow(objc_object* window);

  // With true, the user's close request hides the window instead (and ends
  // a modal run); handled by the derived window.
  virtual void SetHideOnClose(bool on) { hideOnClose_ = on; }
  // Notified in the destructor.
  virtual Core::IEventProvider& GetDeleteEvent() { return deleteEvent_; }
  // Sets the window's content size to the content widget's size, so that a
  // window always wraps its content (the derived window makes the content
  // size command listen to the content widget's size changes).
  void OnContentChildSizeChanged();

  // ISystemObject
  void Destroy() override;
  Core::IEventProvider& GetCreateEvent() override { return createEvent_; }
  Core::IEventProvider& GetDestroyEvent() override { return destroyEvent_; }
  bool IsOpened() const override { return window_ != nullptr; }
  Core::C2DSize GetClientSize() const override;
  Core::C2DRectangle GetClientArea() const override;
  void SendNativeEvent(INativeEvent& event) override;

  // I2DSize: without a Cocoa window the size reads (0, 0); the size given
  // before is kept for the window's creation.
  Core::C2DSize GetSize() const override;
  Core::IEventProvider& GetSizeChangedEvent() override { return sizeChangedEvent_; }
  // Keeps the window's top edge.
  void SetSize(Core::C2DSize const& size) override;

  // IEnable
  bool IsEnabled() const override { return enabled_; }
  Core::IEventProvider& GetEnableChangedEvent() override { return enableChangedEvent_; }
  void Enable(bool enable) override;

  // IObject: points are the window's top-left corner in screen coordinates.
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

  // IWindow
  objc_object* GetOSRef() const override { return window_; }
  void BringToTopMost() override;
  Core::IEventProvider& GetUserDestroyEvent() override { return userDestroyEvent_; }
  Core::IEventProvider& GetMovedEvent() override { return movedEvent_; }
  void SetTitle(char const* title) override;
  char const* GetTitle() const override;
  CDefaultButtonManager& GetDefaultButtonManager() override { return defaultButtons_; }
  void SetCloseOnEsc(bool on) override { closeOnEsc_ = on; }

 protected:
  // The fields the derived window fills in and notifies.
  objc_object* window_ = nullptr;
  Core::CEventProvider createEvent_;
  Core::CEventProvider destroyEvent_;
  Core::CEventProvider deleteEvent_;
  Core::CEventProvider sizeChangedEvent_;
  Core::CEventProvider focusEvent_;
  Core::CEventProvider opacityChangedEvent_;
  Core::CEventProvider enableChangedEvent_;
  Core::CEventProvider showEvent_;
  Core::CEventProvider userDestroyEvent_;
  Core::CEventProvider movedEvent_;
  Core::TArgEventProvider<IEvent const&> systemEvent_;
  mutable Core::CCharString title_;
  bool enabled_ = true;
  mutable Core::C2DSize size_;
  bool shown_ = true;
  mutable Core::C2DPoint position_;
  float opacity_ = 1.0f;
  Core::TOwnership<IWidget> contentWidget_;
  Core::TCommand<CWindowRoot> contentSizeCommand_;
  CDefaultButtonManager defaultButtons_;
  bool closeOnEsc_ = false;
  // Set when the user's close request was accepted; cleared once the
  // user-destroy event was notified.
  bool closedByUser_ = false;
  bool hideOnClose_ = false;
};

}  // namespace Omber::GUI
