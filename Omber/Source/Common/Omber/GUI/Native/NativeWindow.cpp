/*
 * Ties a framework window object to one NSWindow whose class is built at run time, and creates and
 * tears down that window. AppKit calls the free functions at the top, which find the object
 * through a pointer stored in the NSWindow and pass the call to a Dispatch method; that one runs
 * the virtual Process step, notifies listeners, or does both. Closing and deallocation meet in
 * DispatchDeallocEvent, which clears the stored pointer, so later callbacks find no object and
 * fall back to defaults. Listeners may delete the object during these calls, hence the lifetime
 * watches that are tested before members are used again.
 */
#include <Omber/Core/WorkBudget.h>
#include <Omber/GUI/LightWidget.h>
#include <Omber/GUI/Native/NativeWindow.h>
#include <Omber/GUI/Native/OSUtilsImpl.h>
#include <Omber/GUI/Native/OSXGUIUtils.h>
#include <Omber/GUI/Native/WidgetAdapter.h>
#include <Omber/System/ObjCRuntime.h>
#include <Omber/System/UserGesture.h>

#include <Platform/AppKit/NSApplication.h>
#include <Platform/AppKit/NSWindow.h>
#include <Platform/CoreFoundation/CFRunLoop.h>
#include <Platform/Foundation/NSNotificationCenter.h>
#include <Platform/objc/message.h>

#include <optional>
#include <string>

namespace Omber::GUI {

namespace Impl = Private::OSUtilsImpl;
using Private::COSXNativeBoolReturnEvent;
using Private::COSXNativeEvent;
using Private::COSXNativeNSEvent;
using Private::COSXNativeShouldCloseEvent;

namespace {

constexpr const char* kResizedSelector = "CWindowBase_OnResized:";
constexpr const char* kMovedSelector = "CWindowBase_OnMoved:";
constexpr const char* kWillCloseSelector = "CWindowBase_OnWillClose:";
constexpr const char* kParentWillCloseSelector = "CWindowBase_OnParentWillClose:";
constexpr const char* kOwningWindowSelector = "CWindowBase_GetOwningWindow";

constexpr NSEventType kKeyDown = 10;
constexpr NSEventType kKeyUp = 11;

// Buffered backing.
constexpr NSUInteger kBackingBuffered = 2;

// Registering a name that the runtime already knows returns the existing selector, so this serves
// AppKit's selectors and the CWindowBase_ ones alike.
SEL Sel(const char* name) {
  return sel_registerName(name);
}

id App() {
  return objc::Send<id>(objc_getClass("NSApplication"), Sel("sharedApplication"));
}

id Center() {
  return objc::Send<id>(objc_getClass("NSNotificationCenter"), Sel("defaultCenter"));
}

// Null once the stored pointer is cleared, and also when the stored window is not a CWindowBase.
// The callbacks below test for it, because AppKit can still call a window that the framework has
// let go.
CWindowBase* WindowOf(id window) {
  return dynamic_cast<CWindowBase*>(Impl::GetGUIWindowPtr(window));
}

// The class from which a super call must start, looked up by the implementation that is running.
// Starting from the superclass of the object's own class would find the same method again, without
// end, if the object's class were a further subclass of the built one.
objc_class* ClassAbove(id self, SEL sel, IMP imp) {
  return System::ObjCRuntime::ClassAboveImplementation(self, sel, imp);
}

void OnKeyEvent(id self, SEL sel, id event) {
  // A handler may destroy the window, which releases it.
  objc::Send<id>(self, Sel("retain"));
  if (CWindowBase* window = WindowOf(self)) {
    COSXNativeNSEvent native(self, sel, event);
    window->DispatchNSEvent(native);
  }
  // The event wrapper has left its scope by now, so this release may be the one that deallocates
  // the window.
  objc::Send<void>(self, Sel("release"));
}

// AppKit sends this command for Esc when the key press was not taken earlier;
// CWindow::ProcessNSEvent closes on the key press itself. With the option off the command ends
// here, as nothing is passed to the superclass.
void OnCancelOperation(id self, SEL, id) {
  CWindowBase* window = WindowOf(self);
  if (window && window->IsCloseOnEsc()) window->Destroy();
}

BOOL OnAcceptsFirstResponder(id self, SEL sel) {
  CWindowBase* window = WindowOf(self);
  if (!window) return NO;
  COSXNativeBoolReturnEvent event(self, sel);
  window->DispatchAcceptsFirstResponderEvent(event);
  return event.GetResult();
}

BOOL OnCanBecomeKeyWindow(id self, SEL sel) {
  CWindowBase* window = WindowOf(self);
  if (!window) return NO;
  COSXNativeBoolReturnEvent event(self, sel);
  window->DispatchCanBecomeKeyWindowEvent(event);
  return event.GetResult();
}

void OnBecomeKeyWindow(id self, SEL sel);
void OnResignKeyWindow(id self, SEL sel);

// The superclass runs first, so focus listeners see the key state already changed. The object is
// looked up after that call because the call may unbind it. The imp argument must be the calling
// function's own address, as ClassAbove searches for it.
void ChainKeyWindow(id self, SEL sel, IMP imp, bool focus) {
  objc_super super{self, ClassAbove(self, sel, imp)};
  objc::SendSuper<void>(&super, sel);
  if (CWindowBase* window = WindowOf(self)) window->DispatchWindowFocusEvent(focus);
}

void OnBecomeKeyWindow(id self, SEL sel) {
  ChainKeyWindow(self, sel, reinterpret_cast<IMP>(&OnBecomeKeyWindow), true);
}

void OnResignKeyWindow(id self, SEL sel) {
  ChainKeyWindow(self, sel, reinterpret_cast<IMP>(&OnResignKeyWindow), false);
}

// AppKit asks this before a close requested by the user, not before a plain close message. An
// unbound window answers YES, so nothing keeps it open.
BOOL OnWindowShouldClose(id self, SEL sel, id sender) {
  CWindowBase* window = WindowOf(self);
  if (!window) return YES;
  COSXNativeShouldCloseEvent event(self, sel, sender);
  window->DispatchWindowShouldCloseEvent(event);
  return event.GetResult();
}

// Runs the whole teardown while the NSWindow is still alive. The event carries no object, so
// nothing in the teardown sends a dealloc to the superclass. The real dealloc comes later, finds
// the pointer cleared and goes straight to the superclass in OnDealloc.
void OnWillClose(id self, SEL, id) {
  CWindowBase* window = WindowOf(self);
  if (!window) return;
  if (!window->DispatchWindowWillCloseEvent()) return;  // deleted: it let go of the window
  COSXNativeEvent nothing(nullptr, nullptr);
  window->DispatchDeallocEvent(nothing);
}

void OnParentWillClose(id self, SEL, id) {
  if (CWindowBase* window = WindowOf(self)) window->Destroy();
}

// A window that is still bound is torn down by DispatchDeallocEvent, which itself passes dealloc
// to the base class; the return keeps it from being sent twice.
void OnDealloc(id self, SEL sel) {
  if (CWindowBase* window = WindowOf(self)) {
    COSXNativeEvent event(self, sel);
    window->DispatchDeallocEvent(event);
    return;
  }
  objc_super super{self, ClassAbove(self, sel, reinterpret_cast<IMP>(&OnDealloc))};
  objc::SendSuper<void>(&super, sel);
}

void OnResized(id self, SEL, id) {
  if (CWindowBase* window = WindowOf(self)) window->DispatchResizedEvent();
}

void OnMoved(id self, SEL, id) {
  if (CWindowBase* window = WindowOf(self)) window->DispatchMovedEvent();
}

// Answers for both kinds of parent, including an observed owner that AppKit's own parentWindow
// does not know.
id OnGetOwningWindow(id self, SEL) {
  CWindowBase* window = WindowOf(self);
  return window ? window->GetParentWindow() : nullptr;
}

// The notification center does not retain the observer, so each registration is paired with a
// StopObserving made while the window is still known. The CFString can stand in for an NSString
// because the two types are toll-free bridged.
void Observe(id observer, const char* selector, const char* name, id object) {
  CFStringRef text = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
  objc::Send<void, id, SEL, CFStringRef, id>(Center(), Sel("addObserver:selector:name:object:"), observer,
                                             Sel(selector), text, object);
  CFRelease(text);
}

// Name and object together select one registration: dropping the parent's will-close notification
// leaves the window's own will-close registration in place.
void StopObserving(id observer, const char* name, id object) {
  CFStringRef text = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
  objc::Send<void, id, CFStringRef, id>(Center(), Sel("removeObserver:name:object:"), observer, text, object);
  CFRelease(text);
}

constexpr const char* kDidResize = "NSWindowDidResizeNotification";
constexpr const char* kDidMove = "NSWindowDidMoveNotification";
constexpr const char* kWillClose = "NSWindowWillCloseNotification";

}  // namespace

// ---- CWindowBase ------------------------------------------------------------

CWindowBase::CWindowBase() : contentDeletedCommand_(this, &CWindowBase::OnContentWidgetDeleted) {
  // sharedApplication creates the application object on first use, and AppKit needs it before any
  // window is made.
  App();
}

// The modal request goes first because its timer holds a plain pointer to this object. The stored
// pointer is cleared before the window is closed, so the callbacks of that close do not reach a
// half-destroyed object.
CWindowBase::~CWindowBase() {
  CancelModalRequest();
  StopWatchingContentWidget();
  if (!window_) return;
  StopModal();
  SetModalMode(false);
  id window = window_;
  Impl::SetGUIWindowPtr(window, nullptr);
  UnRegisterBaseEvents();
  ForgetWindow();
  // Deleted by a listener while the window closes or deallocates: closing it
  // again would reach a window that is going.
  if (!lifetime_.IsWatched()) Impl::DestroyWindow(window);
}

const char* CWindowBase::GetOSXGUIWindowBaseAttributeName() {
  return Impl::GetGUIWindowAttributeName();
}

const char* CWindowBase::GetOSXIsNullWindowAttributeName() {
  return Impl::GetNullWindowAttributeName();
}

objc_class* CWindowBase::SpecifyWindowClass(objc_class* windowBaseClass, const char* baseName) {
  // Recorded even when the class already exists under this name, since the calls passed on to the
  // base class need it for each window.
  windowBaseClass_ = windowBaseClass;
  return System::ObjCRuntime::FindOrBuildSubclass(
      windowBaseClass, baseName,
      [this](objc_class* base, const char* name) { return BuildWindowClass(base, name); });
}

objc_class* CWindowBase::BuildWindowClass(objc_class* windowBaseClass, const char* className) {
  using System::ObjCRuntime::AddMethod;
  objc_class* cls =
      System::ObjCRuntime::AllocateClass(className, System::ObjCRuntime::GetClassName(windowBaseClass));
  if (!cls) return nullptr;
  AddMethod(cls, Sel("keyDown:"), &OnKeyEvent);
  AddMethod(cls, Sel("keyUp:"), &OnKeyEvent);
  AddMethod(cls, Sel("cancelOperation:"), &OnCancelOperation);
  AddMethod(cls, Sel("acceptsFirstResponder"), &OnAcceptsFirstResponder);
  AddMethod(cls, Sel("canBecomeKeyWindow"), &OnCanBecomeKeyWindow);
  AddMethod(cls, Sel("becomeKeyWindow"), &OnBecomeKeyWindow);
  AddMethod(cls, Sel("resignKeyWindow"), &OnResignKeyWindow);
  AddMethod(cls, Sel("windowShouldClose:"), &OnWindowShouldClose);
  AddMethod(cls, Sel(kWillCloseSelector), &OnWillClose);
  AddMethod(cls, Sel(kParentWillCloseSelector), &OnParentWillClose);
  AddMethod(cls, Sel("dealloc"), &OnDealloc);
  AddMethod(cls, Sel(kResizedSelector), &OnResized);
  AddMethod(cls, Sel(kMovedSelector), &OnMoved);
  AddMethod(cls, Sel(kOwningWindowSelector), &OnGetOwningWindow);
  return cls;
}

// Commands and timers are served on the calling thread from here on. ProcessDeallocEvent takes the
// run loop away again, so a new window has to bind both afresh.
void CWindowBase::SetThreadToCurrent() {
  invoker_.SetThread(objc::Send<id>(objc_getClass("NSThread"), Sel("currentThread")));
  timer_.SetRunLoop(CFRunLoopGetCurrent());
}

// Lets go of the NSWindow without closing it. The observers are removed while window_ is still
// set, because UnRegisterBaseEvents needs it to find them.
void CWindowBase::UnSubclassWindow() {
  if (!window_) return;
  Impl::SetGUIWindowPtr(window_, nullptr);
  UnRegisterBaseEvents();
  window_ = nullptr;
  windowBaseClass_ = nullptr;
}

// Clears the fields and nothing else. Observers must be removed before, as they can't be found
// once window_ is null.
void CWindowBase::ForgetWindow() {
  window_ = nullptr;
  windowBaseClass_ = nullptr;
  observedParent_ = nullptr;
}

IWidget* CWindowBase::GetContentWidget() {
  if (!window_) return nullptr;
  // Asks the window for its current content view instead of using contentWidget_, so a view set
  // directly on the NSWindow is seen too.
  return CWidgetAdapter::FromOSWidgetRef(objc::Send<id>(window_, Sel("contentView")));
}

void CWindowBase::SetContentWidget(IWidget& widget, Core::EOwnership ownership) {
  // Both listeners leave the old widget before Reset may delete it. Otherwise its delete event
  // would call OnContentWidgetDeleted in the middle of Reset and reset the same holder again.
  if (contentListenerRegistered_ && contentWidget_.pointer)
    contentWidget_.pointer->GetSizeChangedEvent().RemoveListener(contentSizeCommand_);
  contentListenerRegistered_ = false;
  StopWatchingContentWidget();
  // Reset deletes an owned old content widget unless it is the new one.
  contentWidget_.Reset(&widget, ownership);
  id view = widget.GetOSRef();
  if (window_ && view) {
    // The content area takes the view's size first, because setContentView: stretches the view to
    // the content area. A view of 300 by 200 thus gives a content area of 300 by 200 and keeps its
    // own size.
    const NSRect frame = objc::Send<NSRect>(view, Sel("frame"));
    objc::Send<void, NSSize>(window_, Sel("setContentSize:"), frame.size);
    objc::Send<void, id>(window_, Sel("setContentView:"), view);
  }
  widget.GetSizeChangedEvent().AddListener(contentSizeCommand_);
  contentListenerRegistered_ = true;
  // The delete event belongs to CWidgetRoot; any other kind of widget goes unwatched, and its
  // owner must replace it here before deleting it.
  watchedContent_ = dynamic_cast<CWidgetRoot*>(&widget);
  if (watchedContent_) watchedContent_->GetDeleteEvent().AddListener(contentDeletedCommand_);
}

void CWindowBase::OnContentWidgetDeleted() {
  // The widget's events still exist while its delete event runs.
  if (contentListenerRegistered_) watchedContent_->GetSizeChangedEvent().RemoveListener(contentSizeCommand_);
  contentListenerRegistered_ = false;
  StopWatchingContentWidget();
  // Forgotten, never deleted: it is being deleted.
  contentWidget_.ownership = Core::kNotOwned;
  contentWidget_.Reset();
}

void CWindowBase::StopWatchingContentWidget() {
  if (watchedContent_) watchedContent_->GetDeleteEvent().RemoveListener(contentDeletedCommand_);
  watchedContent_ = nullptr;
}

// Blocks in a nested event loop until the run is stopped, then returns true however it ended.
// False means that there was no window to run.
bool CWindowBase::DoModal(bool) {
  if (!window_) return false;
  void* pool = objc_autoreleasePoolPush();
  modalRunning_ = true;
  id window = window_;
  // The window is released when closed, and a close often ends the run; this reference keeps it
  // valid until the loop has returned.
  objc::Send<id>(window, Sel("retain"));
  // A modal loop is not the work of the event that opened it: the events it
  // runs have time budgets of their own, and the user's time costs nothing.
  const Core::CWorkBudget::CScope modal(nullptr);
  objc::Send<NSInteger, id>(App(), Sel("runModalForWindow:"), window);
  modalRunning_ = false;
  objc::Send<void>(window, Sel("release"));
  objc_autoreleasePoolPop(pool);
  return true;
}

// stopModal ends the innermost modal run, whichever window it belongs to. The flag keeps a window
// that runs no loop from ending another's, and keeps a second call from ending an outer run.
void CWindowBase::StopModal() {
  if (!modalRunning_) return;
  modalRunning_ = false;
  objc::Send<void>(App(), Sel("stopModal"));
}

// Turning the mode on does not block: it queues a timer, and the run begins when the run loop
// turns. Turning it on and off again before that turn therefore runs no modal loop at all.
void CWindowBase::SetModalMode(bool modal) {
  if (modal == modalMode_) return;
  modalMode_ = modal;
  if (!modal) {
    // A run asked for and not begun yet never begins; a running one ends.
    if (modalRequest_) {
      CancelModalRequest();
      return;
    }
    StopModal();
  } else if (window_) {
    // The context has no retain callback, so the timer does not keep this object alive; the
    // destructor has to cancel it. A zero interval makes it fire once, and the common modes let it
    // fire during event tracking too.
    CFRunLoopTimerContext context = {0, this, nullptr, nullptr, nullptr};
    modalRequest_ =
        CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent(), 0, 0, 0, &OnModalRequest, &context);
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), modalRequest_, kCFRunLoopCommonModes);
  }
}

void CWindowBase::CancelModalRequest() {
  if (!modalRequest_) return;
  CFRunLoopTimerInvalidate(modalRequest_);
  CFRelease(modalRequest_);
  modalRequest_ = nullptr;
}

void CWindowBase::OnModalRequest(CFRunLoopTimerRef, void* info) {
  auto* self = static_cast<CWindowBase*>(info);
  // Cleared before the loop starts, so that SetModalMode(false) called during the run sees no
  // pending request and stops the running loop instead.
  self->CancelModalRequest();
  if (!self->window_ || !self->modalMode_) return;
  // The run's listeners may delete the object: it is not touched after.
  const Core::CLifetimeWatch watch(self->lifetime_);
  void* pool = objc_autoreleasePoolPush();
  id window = self->window_;
  objc::Send<id>(window, Sel("retain"));
  self->modalRunning_ = true;
  // A modal loop is not the work of the event that opened it: the events it
  // runs have time budgets of their own, and the user's time costs nothing.
  const Core::CWorkBudget::CScope modal(nullptr);
  objc::Send<NSInteger, id>(App(), Sel("runModalForWindow:"), window);
  // The flag is a member and needs the object; the window and the pool are locals and must be
  // given back even if the object is gone.
  if (!watch.Ended()) self->modalRunning_ = false;
  objc::Send<void>(window, Sel("release"));
  objc_autoreleasePoolPop(pool);
}

// Closing normally posts the will-close notification, which reaches DispatchDeallocEvent and
// leaves window_ null, so the method ends at the second test. The rest does the same teardown by
// hand for a window whose closing did not take that path.
void CWindowBase::Destroy() {
  if (!window_) return;
  const Core::CLifetimeWatch watch(lifetime_);
  Impl::DestroyWindow(window_);  // the will-close path forgets the window
  if (watch.Ended() || !window_) return;
  destroyEvent_.Notify();
  if (watch.Ended()) return;
  Private::COSXDummyNativeEvent nothing;
  ProcessDeallocEvent(nothing);
  Impl::SetGUIWindowPtr(window_, nullptr);
  UnRegisterBaseEvents();
  ForgetWindow();
}

// Undoes either kind of earlier tie, then makes the new one; a null parent only unties. A child
// window moves with its parent through AppKit, while any other is tied by observing the owner's
// close.
void CWindowBase::SetParentWindow(objc_object* parent, bool asChildWindow) {
  if (observedParent_) {
    if (window_) {
      StopObserving(window_, kWillClose, observedParent_);
      pf::appkit::SetTransientOwner(window_, nullptr);
    }
    observedParent_ = nullptr;
  }
  if (window_)
    if (id current = objc::Send<id>(window_, Sel("parentWindow")))
      objc::Send<void, id>(current, Sel("removeChildWindow:"), window_);
  parent = OSXGUIUtils::NSWindowFromOSWindowRef(parent);
  if (!parent || !window_ || parent == window_) return;
  if (asChildWindow) {
    objc::Send<void, id, NSInteger>(parent, Sel("addChildWindow:ordered:"), window_, 1);
  } else {
    Observe(window_, kParentWillCloseSelector, kWillClose, parent);
    observedParent_ = parent;
    // Not a child window (it neither moves nor closes with the owner), yet the owner's: a window
    // manager keeps it above the owner and treats it as the owner's.
    pf::appkit::SetTransientOwner(window_, parent);
  }
  // The level is raised to the parent's but not lowered. With the parent at 3, a window at 0 goes
  // to 3; with the parent at 0, a window at 3 stays there.
  const NSInteger parentLevel = objc::Send<NSInteger>(parent, Sel("level"));
  if (objc::Send<NSInteger>(window_, Sel("level")) < parentLevel)
    objc::Send<void, NSInteger>(window_, Sel("setLevel:"), parentLevel);
}

objc_object* CWindowBase::GetParentWindow() const {
  // An observed owner is unknown to AppKit, so it is tried before parentWindow.
  if (observedParent_) return observedParent_;
  return window_ ? objc::Send<id>(window_, Sel("parentWindow")) : nullptr;
}

// The window observes its own notifications, so no delegate object is needed.
// DispatchResizedEvent, DispatchMovedEvent and the will-close teardown depend on these three.
void CWindowBase::RegisterBaseEvents() {
  if (!window_) return;
  Observe(window_, kResizedSelector, kDidResize, window_);
  Observe(window_, kMovedSelector, kDidMove, window_);
  Observe(window_, kWillCloseSelector, kWillClose, window_);
  baseEventsRegistered_ = true;
}

// Must run before window_ is cleared. The flags make a repeated call harmless, which matters
// because several teardown paths lead here. It also cuts the tie to the parent, so the owner's
// close no longer reaches this window.
void CWindowBase::UnRegisterBaseEvents() {
  if (baseEventsRegistered_ && window_) {
    StopObserving(window_, kDidResize, window_);
    StopObserving(window_, kDidMove, window_);
    StopObserving(window_, kWillClose, window_);
  }
  baseEventsRegistered_ = false;
  if (contentListenerRegistered_ && contentWidget_.pointer)
    contentWidget_.pointer->GetSizeChangedEvent().RemoveListener(contentSizeCommand_);
  contentListenerRegistered_ = false;
  SetParentWindow(nullptr, false);
}

void CWindowBase::CallOldWindowProc(INativeEvent& event) {
  // Events without an object, such as the one OnWillClose passes, stop here: there is no message
  // to hand to the superclass.
  if (window_ && windowBaseClass_ && event.GetObject()) event.SendToSuperClass(windowBaseClass_);
}

void CWindowBase::DispatchNSEvent(COSXNativeNSEvent& event) {
  if (!event.GetNSEvent()) return;
  // The scope lives until the return, so code run by the handlers counts as started by the user,
  // and code run afterwards does not.
  std::optional<System::CUserGestureScope> gesture;
  if (event.IsUserGesture()) gesture.emplace();
  ProcessNSEvent(event);
}

void CWindowBase::DispatchDeallocEvent(COSXNativeEvent& event) {
  // Listeners and pending commands may delete this object; a deallocation
  // then still goes to the window's class, which frees the window.
  const Core::CLifetimeWatch watch(lifetime_);
  // Copied to a local because the lambda needs it when the object, and its member with it, is
  // already deleted.
  objc_class* const windowBaseClass = windowBaseClass_;
  const auto deleted = [&] {
    if (!watch.Ended()) return false;
    if (event.GetObject()) event.SendToSuperClass(windowBaseClass);
    return true;
  };
  // Set by DispatchWindowShouldCloseEvent, so this event is raised for a close by the user and not
  // for one by code. It is reset before the listeners run.
  if (closedByUser_) {
    closedByUser_ = false;
    userDestroyEvent_.Notify();
    if (deleted()) return;
  }
  // Pending commands run before destroyEvent_, while the object is still bound to its window.
  invoker_.StopAndFlush();
  if (deleted()) return;
  destroyEvent_.Notify();
  if (deleted()) return;
  StopModal();
  SetModalMode(false);
  ProcessDeallocEvent(event);
  if (deleted()) return;
  UnRegisterBaseEvents();
  systemEvent_.Notify(event);
  if (deleted()) return;
  // Cleared before the superclass runs: its dealloc may free the memory that holds the pointer.
  // ForgetWindow comes last because CallOldWindowProc still needs window_ and windowBaseClass_.
  Impl::SetGUIWindowPtr(window_, nullptr);
  CallOldWindowProc(event);
  ForgetWindow();
}

// When called from DispatchDeallocEvent the invoker has already been flushed, so what is left in
// it was added after that.
void CWindowBase::ProcessDeallocEvent(INativeEvent&) {
  invoker_.Empty();
  timer_.SetRunLoop(nullptr);
}

// Dragging the top or left edge changes the position as well as the size, so both are refreshed
// before listeners run and both events are raised.
void CWindowBase::DispatchResizedEvent() {
  if (!window_) return;
  GetSize();  // stores the current size and position
  GetPosition();
  ProcessResizedEvent();
  movedEvent_.Notify();
  sizeChangedEvent_.Notify();
  Private::CDummyEvent nothing;
  systemEvent_.Notify(nothing);
}

void CWindowBase::DispatchMovedEvent() {
  if (!window_) return;
  GetPosition();
  ProcessMovedEvent();
  movedEvent_.Notify();
  Private::CDummyEvent nothing;
  systemEvent_.Notify(nothing);
}

void CWindowBase::DispatchWindowShouldCloseEvent(COSXNativeShouldCloseEvent& event) {
  // The window class and the show listeners may delete this object; the
  // window then closes, as the deletion would have closed it (the destructor
  // leaves the window to the close that follows).
  const Core::CLifetimeWatch watch(lifetime_);
  const auto deleted = [&] {
    if (!watch.Ended()) return false;
    event.SetResult(YES);
    return true;
  };
  // Both outcomes below set the result themselves, so the base class's answer does not decide
  // whether the window closes.
  CallOldWindowProc(event);
  if (deleted()) return;
  if (hideOnClose_) {
    Show(false);
    if (deleted()) return;
    // Hiding does not end a modal run. Without these two calls the loop would go on for a window
    // that is no longer visible.
    StopModal();
    SetModalMode(false);
    event.SetResult(NO);
    return;
  }
  // Remembered until DispatchDeallocEvent, which raises userDestroyEvent_ ahead of destroyEvent_.
  closedByUser_ = true;
  event.SetResult(YES);
}

// Gain and loss raise the same event without saying which it was.
void CWindowBase::DispatchWindowFocusEvent(bool) {
  focusEvent_.Notify();
}

// A modal run does not end by itself when its window closes, so it is stopped first. False tells
// OnWillClose that the object is gone and must not be touched.
bool CWindowBase::DispatchWindowWillCloseEvent() {
  const Core::CLifetimeWatch watch(lifetime_);
  StopModal();
  ProcessWindowCloseEvent();
  if (watch.Ended()) return false;
  SetParentWindow(nullptr, false);
  return true;
}

// ---- CWindow ----------------------------------------------------------------

CWindow::CWindow() : windowEvents_(*this), keyboard_(*this) {}

bool CWindow::CreateWithLightWidget(ILightWidget& parent) {
  IWidget* widget = parent.GetParentWidget();
  return widget && CreateWithWidget(*widget);
}

bool CWindow::CreateWithWindow(IWindow& parent) {
  objc_object* window = parent.GetOSRef();
  return window && Create(window);
}

// The window that holds the parent's view is preferred; the owner known to the framework is the
// fallback when no such window is found. With neither, nothing is created.
bool CWindow::CreateWithWidget(IWidget& parent) {
  objc_object* window = Impl::GetWidgetOwner(parent.GetOSRef());
  if (!window)
    if (IWindow* owner = parent.GetOwner()) window = owner->GetOSRef();
  return window && Create(window);
}

bool CWindow::CreateFrameWindow(objc_object* parent, int, int) {
  return OSXCreateOSWindowWithBaseClass(parent, pf::appkit::WindowClass(), "CWindow",
                                        NSWindowStyleMaskTitled | NSWindowStyleMaskClosable);
}

bool CWindow::CreateDialogWindow(objc_object* parent, int) {
  return OSXCreateOSWindowWithBaseClass(parent, pf::appkit::WindowClass(), "CWindow",
                                        NSWindowStyleMaskTitled | NSWindowStyleMaskClosable);
}

namespace {

// A window lacks the buttons that its style does not ask for; the lookup then gives nil, and a
// message to nil does nothing.
void HideButton(id window, NSWindowButton which) {
  objc::Send<void, BOOL>(objc::Send<id, NSWindowButton>(window, Sel("standardWindowButton:"), which),
                         Sel("setHidden:"), YES);
}

}  // namespace

// The utility style belongs to panels, hence the panel class. Creation returns true only with
// window_ still set, so the buttons can be reached without another test.
bool CWindow::CreateMiniFrameWindow(objc_object* parent) {
  if (!OSXCreateOSWindowWithBaseClass(
          parent, pf::appkit::PanelClass(), "CWindow",
          NSWindowStyleMaskTitled | NSWindowStyleMaskClosable | NSWindowStyleMaskUtilityWindow))
    return false;
  HideButton(window_, NSWindowZoomButton);
  HideButton(window_, NSWindowMiniaturizeButton);
  return true;
}

bool CWindow::CreateMicroFrameWindow(objc_object* parent) {
  if (!OSXCreateOSWindowWithBaseClass(parent, pf::appkit::PanelClass(), "CWindow",
                                      NSWindowStyleMaskTitled | NSWindowStyleMaskUtilityWindow))
    return false;
  HideButton(window_, NSWindowZoomButton);
  HideButton(window_, NSWindowMiniaturizeButton);
  return true;
}

// Either kMaximize or kResize makes the window resizable. For example, kTitleBar with kResize
// gives a titled, resizable NSWindow whose zoom button is shown but disabled, and adding kMaximize
// leaves that button enabled.
bool CWindow::CreateGeneric(objc_object* parent, int styleBits) {
  NSUInteger mask = 0;
  if (styleBits & kClose) mask |= NSWindowStyleMaskClosable;
  if (styleBits & kMinimize) mask |= NSWindowStyleMaskMiniaturizable;
  if (styleBits & kTitleBar) mask |= NSWindowStyleMaskTitled;
  if (styleBits & (kMaximize | kResize)) mask |= NSWindowStyleMaskResizable;
  const bool floating = (styleBits & kFloating) != 0;
  if (floating) mask |= NSWindowStyleMaskUtilityWindow;
  objc_class* cls = floating ? pf::appkit::PanelClass() : pf::appkit::WindowClass();
  if (!OSXCreateOSWindowWithBaseClass(parent, cls, "CWindow", static_cast<int>(mask)) || !window_)
    return false;
  if (styleBits & kMaximize) return true;
  if (floating) {
    HideButton(window_, NSWindowZoomButton);
    if (!(styleBits & kMinimize)) HideButton(window_, NSWindowMiniaturizeButton);
    if (!(styleBits & kClose)) HideButton(window_, NSWindowCloseButton);
  } else {
    Impl::EnableWidget(
        objc::Send<id, NSWindowButton>(window_, Sel("standardWindowButton:"), NSWindowZoomButton), false);
  }
  return true;
}

bool CWindow::OSXCreateOSWindowWithBaseClass(objc_object* parent, objc_class* cocoaClass,
                                             const char* baseName, int styleMask) {
  // The object can be used again: an open window is closed first, with its usual events.
  if (window_) {
    // A listener of the closing may delete this object: nothing is created.
    const Core::CLifetimeWatch watch(GetLifetime());
    Destroy();
    if (watch.Ended()) return false;
  }
  if (Impl::IsNullWindow(parent)) return false;
  objc_class* cls = SpecifyWindowClass(cocoaClass, baseName);
  if (!cls) return false;

  // The stored size is the outer frame, placed on the first screen.
  const Core::C2DRectangle outer(position_.x, position_.y, size_.width, size_.height);
  const NSRect frame = OSXGUIUtils::ConvertToNSScreenCoordinates(OSXGUIUtils::GetNSScreen(nullptr), outer);
  // AppKit wants the content area while the stored size includes the title bar. If the title bar
  // took 28 points, an outer height of 300 would ask for a content height of 272.
  const NSRect content = objc::Send<NSRect, NSRect, NSUInteger>(
      objc_getClass("NSWindow"), Sel("contentRectForFrameRect:styleMask:"), frame, styleMask);
  id window = objc::Send<id, NSRect, NSUInteger, NSUInteger, BOOL>(
      class_createInstance(cls, 0), Sel("initWithContentRect:styleMask:backing:defer:"), content,
      static_cast<NSUInteger>(styleMask), kBackingBuffered, YES);
  if (!window) {
    windowBaseClass_ = nullptr;
    return false;
  }

  Impl::MoveWindowTo(window, position_);
  // A new instance is zero-filled, so callbacks made during initialisation or by the move above
  // found no object. From here on they reach this one.
  Impl::SetGUIWindowPtr(window, this);
  Impl::SetNullWindow(window, false);
  objc::Send<void, BOOL>(window, Sel("setAutorecalculatesKeyViewLoop:"), YES);
  window_ = window;
  // A key forwarded to the owner of an earlier window that closed meanwhile
  // left its flag set; the new window forwards afresh.
  forwardingKeyDown_ = forwardingKeyUp_ = false;

  SetThreadToCurrent();
  RegisterBaseEvents();
  // Closing gives up the reference obtained at creation, so window_ must not be used once the
  // window has closed.
  objc::Send<void, BOOL>(window, Sel("setReleasedWhenClosed:"), YES);
  objc::Send<void>(window, Sel("recalculateKeyViewLoop"));
  objc::Send<void>(window, Sel("disableCursorRects"));
  defaultButtons_.SetDefault(defaultButtons_.GetDefault());
  SetParentWindow(parent, false);

  Private::COSXOpenEvent open(outer);
  // The handler can refuse the window. It is then closed again before createEvent_ is raised or
  // the window is shown.
  if (!GetWindowEventsHandler().OnWidgetCreate(open)) {
    Destroy();
    ForgetWindow();
    return false;
  }
  createEvent_.Notify();
  // A listener may have closed the window, and the calls below need it.
  if (!window_) return false;

  // Values set before the window existed are applied now. Showing comes last, so the window
  // appears with its title and opacity in place, and since handlers may close it meanwhile, the
  // result is tested again.
  Impl::EnableWindow(window_, enabled_);
  Impl::SetWindowTitle(window_, title_.GetChar());
  Impl::SetWindowOpacity(window_, opacity_);
  Impl::ShowWindow(window_, shown_);
  return window_ != nullptr;
}

objc_class* CWindow::BuildWindowClass(objc_class* windowBaseClass, const char* className) {
  objc_class* cls = CWindowBase::BuildWindowClass(windowBaseClass, className);
  if (!cls) return nullptr;
  // Instance variables can be added only before a class is registered, so this belongs in the
  // build step. The alignment is given as a power of two: 3 means 8 bytes, which fits a pointer.
  class_addIvar(cls, GetOSXGUIWindowBaseAttributeName(), sizeof(void*), 3, "^v");
  class_addIvar(cls, GetOSXIsNullWindowAttributeName(), sizeof(void*), 3, "^v");
  return cls;
}

// The handler hears of the end before the base class empties the invoker and detaches the timers.
void CWindow::ProcessDeallocEvent(INativeEvent& event) {
  Private::CEvent wrapped(event);
  GetWindowEventsHandler().OnWidgetDestroy(wrapped);
  CWindowBase::ProcessDeallocEvent(event);
}

void CWindow::ForwardToOwner(COSXNativeNSEvent& event, bool& forwarding) {
  // The flag stays set when the owner closed this window meanwhile: the
  // object may be gone with it.
  id self = event.GetObject();
  objc::Send<void, id>(Impl::GetWindowOwner(window_), Sel("sendEvent:"), event.GetNSEvent());
  // Compares addresses without touching the object, which may be deleted; forwarding refers to one
  // of its members and is written only if the window still points here. The NSWindow itself is
  // kept alive by the retain in OnKeyEvent. The cast matters because the stored pointer is an
  // IWindow, whose address may differ from that of this.
  if (Impl::GetGUIWindowPtr(self) == static_cast<IWindow*>(this)) forwarding = false;
}

void CWindow::ProcessNSEvent(COSXNativeNSEvent& event) {
  const NSEventType type = objc::Send<NSEventType>(event.GetNSEvent(), Sel("type"));
  if (type != kKeyDown && type != kKeyUp) {
    CWindowBase::ProcessNSEvent(event);
    return;
  }
  Private::COSXKeyEvent key(event);
  // Esc is tested before the keyboard handler sees the key, so a handler can't keep such a window
  // open. Destroy may delete the object, hence the immediate return.
  if (type == kKeyDown && key.GetVirtualKey() == Keys::kEsc && closeOnEsc_) {
    Destroy();
    return;
  }
  IKeyboardTarget& target = GetKeyboardEventsHandler();
  // Press and release have separate flags, so a release that arrives while a press is still being
  // forwarded can be forwarded too.
  bool& forwarding = type == kKeyDown ? forwardingKeyDown_ : forwardingKeyUp_;
  if (target.IsHandledKey(key)) {
    if (type == kKeyDown)
      target.OnKeyDown(key);
    else
      target.OnKeyUp(key);
  } else if (Impl::GetWindowOwner(window_) && !forwarding) {
    // The owner may route the key back to this window. It then finds the flag set and goes to the
    // base class, which stops the two windows from passing it back and forth forever.
    forwarding = true;
    ForwardToOwner(event, forwarding);
  } else {
    CWindowBase::ProcessNSEvent(event);
  }
}

}  // namespace Omber::GUI
