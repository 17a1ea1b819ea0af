#pragma once
// CWindowBase: the framework's native top-level window, one framework object
// bound to one NSWindow (or NSPanel) whose class is a run-time subclass of
// the window's own class. The class's methods find the framework window and
// turn AppKit's key events, closing, focus, resizing and moving into the
// root's events and virtual "Process" operations; the window runs modal
// loops, holds a content widget, follows a parent window and owns the
// invoker and timers of the thread that created it.
//
// CWindow creates such windows in five styles (frame, dialog, mini frame,
// micro frame, generic) inside a parent given as light widget, widget,
// window or Cocoa window, and adds a window events target, a keyboard target,
// Escape handling and the forwarding of keys it does not handle to its owner
// window (once: a key that comes back is not sent on again).
//
// The framework object outlives its native window and may create a new one
// later. Closing ends the binding in every way a window can end: by the user
// (the user-destroy event, then the destroy event), by Destroy (the destroy
// event only), with the parent window that it observes, or by deallocation.
// A listener of these events, a close handler (ProcessWindowCloseEvent, the
// show listeners of a hiding close) or a listener of the destroy event raised
// when the object creates a new window may delete the object: the closing
// then stops touching it and only finishes the native window's part (a
// deallocation still reaches the window's class), and the creation fails.
//
// Thread safety: the main thread only. Other threads reach the window through
// GetThreadInvoker() and GetTimer().

#include <Omber/Core/Lifetime.h>
#include <Omber/GUI/Native/NativeTargets.h>
#include <Omber/GUI/Native/OSXEvents.h>
#include <Omber/GUI/Native/OSXThreadInvoker.h>
#include <Omber/GUI/Native/OSXTimerProvider.h>
#include <Omber/GUI/Native/WidgetRoot.h>
#include <Omber/GUI/Native/WindowRoot.h>

struct objc_class;
struct __CFRunLoopTimer;

namespace Omber::GUI {

class CWindowBase : public CWindowRoot {
 public:
  CWindowBase();
  CWindowBase(const CWindowBase&) = delete;
  CWindowBase& operator=(const CWindowBase&) = delete;
  // Stops listening to the content widget's deletion; lets go of the window
  // (it finds no framework object while it closes), then closes it; deleted
  // from inside its own closing, it leaves the rest of the closing to the
  // closing that runs.
  ~CWindowBase() override;

  // The instance variables of the run-time window classes: the framework
  // window (unique to this module) and the null-window mark (the same in
  // every module).
  static const char* GetOSXGUIWindowBaseAttributeName();
  static const char* GetOSXIsNullWindowAttributeName();

  // The run-time class for windows of `windowBaseClass`, named after
  // `baseName` (made unique to the module), "_" and the base class's name:
  // found by name, else built by BuildWindowClass and registered. Records the
  // window base class.
  objc_class* SpecifyWindowClass(objc_class* windowBaseClass, const char* baseName);

  // Binds the invoker to the current thread and the timers to its run loop.
  void SetThreadToCurrent();

  // Lets go of the native window without closing it.
  void UnSubclassWindow();

  bool IsCloseOnEsc() const { return closeOnEsc_; }
  bool IsModalRunning() const { return modalRunning_; }

  // IWindow
  // The framework widget of the window's content view, which adopts a
  // foreign content view (null without a window).
  IWidget* GetContentWidget() override;
  void SetContentWidget(IWidget& widget, Core::EOwnership ownership) override;
  void SetOwner(objc_object* window) override { SetParentWindow(window, false); }
  // Runs a modal loop for the window until StopModal (false without a window).
  bool DoModal(bool flag) override;
  void StopModal() override;
  // True starts an application-modal run for the window at the next turn of
  // the main run loop (the call returns at once); false ends it, or calls
  // off a run asked for that has not begun.
  void SetModalMode(bool modal) override;
  void Destroy() override;
  System::ITimerProvider& GetTimer() override { return timer_; }
  System::IThreadInvoker& GetThreadInvoker() override { return invoker_; }

  // A child window moves with its parent; otherwise the window follows the
  // parent's closing (it is destroyed with it) and moves freely. Either way a
  // window below its parent's level rises to it.
  virtual void SetParentWindow(objc_object* parent, bool asChildWindow);
  // The observed parent, else the window's parentWindow, else null.
  virtual objc_object* GetParentWindow() const;

  // Dispatch entries, called from the window class's methods (or by a caller
  // that holds the framework window).
  void DispatchNSEvent(Private::COSXNativeNSEvent& event);
  virtual void DispatchDeallocEvent(Private::COSXNativeEvent& event);
  void DispatchResizedEvent();
  void DispatchMovedEvent();
  void DispatchWindowShouldCloseEvent(Private::COSXNativeShouldCloseEvent& event);
  void DispatchWindowFocusEvent(bool focus);
  // Runs as the window closes; false when ProcessWindowCloseEvent deleted
  // the object, which must then not be touched.
  bool DispatchWindowWillCloseEvent();
  void DispatchAcceptsFirstResponderEvent(Private::COSXNativeBoolReturnEvent& event) {
    ProcessAcceptsFirstResponderEvent(event);
  }
  void DispatchCanBecomeKeyWindowEvent(Private::COSXNativeBoolReturnEvent& event) {
    ProcessCanBecomeKeyWindowEvent(event);
  }

 protected:
  // Allocates the window class under `className` with the window base class
  // as superclass and adds the base methods. It adds no instance variable, so
  // that an existing window can take a subclass of its own class; classes
  // whose windows are made as instances of it add the framework pointer and
  // the null-window mark.
  virtual objc_class* BuildWindowClass(objc_class* windowBaseClass, const char* className);
  // Observes the window's resizing, moving and closing.
  virtual void RegisterBaseEvents();
  // Stops those observations, stops listening to the content widget's size
  // and leaves the parent window.
  virtual void UnRegisterBaseEvents();
  // Sends the event to the window base class, so that AppKit's own behaviour
  // runs (only for an event with a receiver).
  void CallOldWindowProc(INativeEvent& event) override;
  virtual void ProcessDeallocEvent(INativeEvent& event);
  virtual void ProcessNSEvent(Private::COSXNativeNSEvent& event) { CallOldWindowProc(event); }
  virtual void ProcessResizedEvent() {}
  virtual void ProcessMovedEvent() {}
  virtual void ProcessAcceptsFirstResponderEvent(Private::COSXNativeBoolReturnEvent& event) {
    CallOldWindowProc(event);
  }
  virtual void ProcessCanBecomeKeyWindowEvent(Private::COSXNativeBoolReturnEvent& event) {
    CallOldWindowProc(event);
  }
  virtual void ProcessWindowCloseEvent() {}

  // Forgets the window, its base class and the observed parent.
  void ForgetWindow();
  // For a derived class's own watch across a call that may delete the
  // object; watched, the destructor leaves the window to the closing.
  const Core::CLifetime& GetLifetime() const { return lifetime_; }

  objc_class* windowBaseClass_ = nullptr;

 private:
  COSXTimerProvider timer_;
  COSXThreadInvoker invoker_;
  bool contentListenerRegistered_ = false;
  objc_object* observedParent_ = nullptr;
  bool modalRunning_ = false;
  bool modalMode_ = false;
  bool baseEventsRegistered_ = false;
  // Watched while the window closes, whose listeners may delete the object.
  Core::CLifetime lifetime_;
  // The content widget whose delete event the window listens to (null when
  // the content is no framework widget): one deleted first, while the window
  // does not own it, is forgotten and never reached again.
  CWidgetRoot* watchedContent_ = nullptr;
  Core::TCommand<CWindowBase> contentDeletedCommand_;

  void OnContentWidgetDeleted();
  void StopWatchingContentWidget();
  // The modal run SetModalMode asked for: a one-shot timer of the run loop.
  static void OnModalRequest(__CFRunLoopTimer* timer, void* info);
  void CancelModalRequest();
  __CFRunLoopTimer* modalRequest_ = nullptr;
};

class CWindow : public CWindowBase, public virtual ICreatableWindow {
 public:
  // The bits of CreateGeneric's style.
  enum EGenericStyle : int {
    kClose = 1,
    kMinimize = 2,
    kMaximize = 4,
    kBorderless = 8,
    kSystemMenu = 16,
    kTitleBar = 32,
    kFloating = 64,
    kResize = 128,
  };

  CWindow();

  // ICreatableWindow: each ends in CreateWithOSRef with the parent's native
  // window.
  bool Create(ILightWidget& parent) override { return CreateWithLightWidget(parent); }
  bool Create(IWindow& parent) override { return CreateWithWindow(parent); }
  bool Create(IWidget& parent) override { return CreateWithWidget(parent); }
  bool Create(objc_object* parentWindow) override { return CreateWithOSRef(parentWindow); }

  // The five styles; `parent` may be null. Frame and dialog windows are
  // titled and closable NSWindows (the ints carry no meaning here); mini frame
  // (titled, closable, utility) and micro frame (titled, utility) windows are
  // NSPanels without zoom and miniaturize buttons.
  bool CreateFrameWindow(objc_object* parent, int, int);
  bool CreateDialogWindow(objc_object* parent, int);
  bool CreateMiniFrameWindow(objc_object* parent);
  bool CreateMicroFrameWindow(objc_object* parent);
  // An NSWindow, or with kFloating a utility NSPanel, of the style mask that
  // the bits give (kTitleBar titled, kClose closable, kMinimize
  // miniaturizable, kMaximize or kResize resizable). Without kMaximize a
  // window's zoom button is disabled, and a panel's is hidden with the
  // miniaturize and close buttons that the bits do not ask for.
  bool CreateGeneric(objc_object* parent, int styleBits);
  // Creates the window (destroying the current one first) as an instance of
  // the run-time class of `cocoaClass` named after `baseName`, at the stored
  // position and outer size, with the stored state applied once the window
  // events target accepted the creation. False when the parent is the null
  // window, when the target refused, or when no window could be made.
  bool OSXCreateOSWindowWithBaseClass(objc_object* parent, objc_class* cocoaClass, const char* baseName,
                                      int styleMask);

  // False when the light widget has no native parent widget.
  virtual bool CreateWithLightWidget(ILightWidget& parent);
  // False when the window has no native window.
  virtual bool CreateWithWindow(IWindow& parent);
  // False when the widget has no owner window.
  virtual bool CreateWithWidget(IWidget& parent);
  // Each concrete window creates itself here with one of the five styles.
  virtual bool CreateWithOSRef(objc_object* parentWindow) = 0;

  virtual IWidgetEventsTarget& GetWindowEventsHandler() { return windowEvents_; }
  virtual IKeyboardTarget& GetKeyboardEventsHandler() { return keyboard_; }

 protected:
  objc_class* BuildWindowClass(objc_class* windowBaseClass, const char* className) override;
  void ProcessDeallocEvent(INativeEvent& event) override;
  void ProcessNSEvent(Private::COSXNativeNSEvent& event) override;
  void ProcessCanBecomeKeyWindowEvent(Private::COSXNativeBoolReturnEvent& event) override {
    event.SetResult(YES);
  }

 private:
  // A key the keyboard target does not handle goes to the owner window, once.
  void ForwardToOwner(Private::COSXNativeNSEvent& event, bool& forwarding);

  CNativeWidgetEventsHandler windowEvents_;
  CNativeKeyboardTarget keyboard_;
  bool forwardingKeyDown_ = false;
  bool forwardingKeyUp_ = false;
};

}  // namespace Omber::GUI
