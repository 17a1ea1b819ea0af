/*
 * Connects a Cocoa view with the CWidgetBase attached to it. The functions that BuildWidgetClass
 * installs in a run-time subclass find the widget from the view and call its Dispatch methods,
 * which run a Process step, update the cached state and notify listeners; CallOldWindowProc hands
 * an event on to the class the view derives from. Hover events come by a second path, through a
 * tracker object that holds the widget pointer itself. RegisterBaseEvents and UnRegisterBaseEvents
 * bracket the time a view is connected. Listeners may delete the widget, so teardown checks for
 * that between its steps.
 */
#include <Omber/GUI/Native/NativeWidgetBase.h>
#include <Omber/GUI/Native/OSUtils.h>
#include <Omber/GUI/Native/OSUtilsImpl.h>
#include <Omber/Graphics/CairoUtils.h>
#include <Omber/Graphics/DrawSurfaceLegacy.h>
#include <Omber/System/ObjCRuntime.h>
#include <Omber/System/UserGesture.h>

#include <Platform/AppKit/NSApplication.h>
#include <Platform/AppKit/NSEvent.h>
#include <Platform/AppKit/NSGraphics.h>
#include <Platform/AppKit/NSView.h>
#include <Platform/CoreFoundation/CFRunLoop.h>
#include <Platform/Foundation/NSNotificationCenter.h>
#include <Platform/objc/message.h>

#include <cairo.h>

#include <algorithm>
#include <optional>
#include <string>

namespace Omber::GUI {

namespace Impl = Private::OSUtilsImpl;
using Private::COSXNativeBoolEvent;
using Private::COSXNativeBoolReturnEvent;
using Private::COSXNativeEvent;
using Private::COSXNativeHitTestEvent;
using Private::COSXNativeNSEvent;

namespace {

constexpr const char* kFrameChangedSelector = "CWidgetBase_OnFrameChanged:";
constexpr const char* kSetShouldNotMoveSelector = "vlmExtSetShouldNotMoveWhileResize:";
constexpr const char* kShouldNotMoveSelector = "vlmExtShouldNotMoveWhileResize";

// NSEvent types the dispatch tells apart.
constexpr NSEventType kLeftMouseDown = 1;
constexpr NSEventType kLeftMouseUp = 2;
constexpr NSEventType kMouseMoved = 5;
constexpr NSEventType kLeftMouseDragged = 6;
constexpr NSEventType kRightMouseDragged = 7;
constexpr NSEventType kMouseEntered = 8;
constexpr NSEventType kKeyDown = 10;
constexpr NSEventType kKeyUp = 11;
constexpr NSEventType kScrollWheel = 22;
constexpr NSEventType kCursorUpdate = 17;
constexpr NSEventType kOtherMouseDragged = 27;

constexpr const char* kAreaTrackerWidgetVariable = "m_GUIWidgetBaseDataMember";
// Entered and exited, moved, active in the active application, over the
// visible rectangle, also while a button is dragged.
constexpr NSUInteger kTrackingOptions = 0x643;

SEL Sel(const char* name) {
  return sel_registerName(name);
}

CWidgetBase* WidgetOf(id view) {
  // The result is null for a view with no widget attached and for one whose widget is not a
  // CWidgetBase; the callbacks below treat both alike.
  return dynamic_cast<CWidgetBase*>(Impl::GetGUIWidgetPtr(view));
}

NSEventType TypeOf(NSEvent* event) {
  return objc::Send<NSEventType>(event, Sel("type"));
}

objc_class* ClassAbove(id self, SEL sel, IMP imp) {
  return System::ObjCRuntime::ClassAboveImplementation(self, sel, imp);
}

// The mouse, key, modifier and wheel methods.
void OnNSEvent(id self, SEL sel, id event) {
  CWidgetBase* widget = WidgetOf(self);
  // Once the widget has let go of the view, the event is dropped here and does not reach the
  // superclass.
  if (!widget) return;
  // A handler may destroy the widget and release the view.
  objc::Send<id>(self, Sel("retain"));
  COSXNativeNSEvent native(self, sel, event);
  widget->DispatchNSEvent(native);
  objc::Send<void>(self, Sel("release"));
}

id OnHitTest(id self, SEL sel, NSPoint point) {
  CWidgetBase* widget = WidgetOf(self);
  // Null means no hit, so the mouse goes to whatever lies behind a view without a widget.
  if (!widget) return nullptr;
  COSXNativeHitTestEvent event(self, sel, point);
  widget->DispatchHitTestEvent(event);
  return event.GetResult();
}

BOOL OnAcceptsFirstResponder(id self, SEL sel) {
  CWidgetBase* widget = WidgetOf(self);
  if (!widget) return NO;
  COSXNativeBoolReturnEvent event(self, sel);
  widget->DispatchAcceptsFirstResponderEvent(event);
  return event.GetResult();
}

BOOL OnBecomeFirstResponder(id self, SEL sel) {
  CWidgetBase* widget = WidgetOf(self);
  if (!widget) return YES;
  COSXNativeBoolReturnEvent event(self, sel);
  widget->DispatchBecomeFirstResponderEvent(event);
  return event.GetResult();
}

BOOL OnResignFirstResponder(id self, SEL sel) {
  CWidgetBase* widget = WidgetOf(self);
  // YES lets the window move the focus elsewhere even when the view has already lost its widget.
  if (!widget) return YES;
  COSXNativeBoolReturnEvent event(self, sel);
  widget->DispatchResignFirstResponderEvent(event);
  return event.GetResult();
}

BOOL OnCanBecomeKeyView(id self, SEL) {
  CWidgetBase* widget = WidgetOf(self);
  return widget ? widget->DispatchCanBecomeKeyViewEvent() : YES;
}

void OnDealloc(id self, SEL sel) {
  if (CWidgetBase* widget = WidgetOf(self)) {
    COSXNativeEvent event(self, sel);
    widget->DispatchDeallocEvent(event);
    // The dispatch has passed dealloc on to the base class itself; going on would send it a second
    // time.
    return;
  }
  // The method lookup starts at the class given here, so it must lie above the one that holds
  // OnDealloc. Starting lower would find this function again and recurse without end.
  objc_super super{self, ClassAbove(self, sel, reinterpret_cast<IMP>(&OnDealloc))};
  objc::SendSuper<void>(&super, sel);
}

void OnShowHide(id self, SEL) {
  if (CWidgetBase* widget = WidgetOf(self)) widget->DispatchDidShowHideEvent();
}

void OnSetEnabled(id self, SEL sel, BOOL enabled) {
  if (CWidgetBase* widget = WidgetOf(self)) {
    COSXNativeBoolEvent event(self, sel, enabled);
    widget->DispatchEnableEvent(event);
  }
}

void OnFrameChanged(id self, SEL, id) {
  if (CWidgetBase* widget = WidgetOf(self)) widget->DispatchFrameChangedEvent();
}

void OnDidMoveToWindow(id self, SEL sel) {
  if (CWidgetBase* widget = WidgetOf(self)) {
    COSXNativeEvent event(self, sel);
    widget->DispatchOwnerChangedEvent(event);
  }
}

void OnSetShouldNotMove(id self, SEL, BOOL value) {
  if (CWidgetBase* widget = WidgetOf(self)) widget->OSXSetResizeAsNSView(value != NO);
}

BOOL OnShouldNotMove(id self, SEL) {
  CWidgetBase* widget = WidgetOf(self);
  return widget ? (widget->OSXIsResizeAsNSView() ? YES : NO) : YES;
}

// Whether a parent that keeps its children at the top moves this subview.
bool MovesWithTopEdge(id subview) {
  SEL query = Sel(kShouldNotMoveSelector);
  // A view with this method answers for itself. Any other moves only when a widget is attached to
  // it, so plain Cocoa subviews keep the origin they have.
  if (objc::Send<BOOL, SEL>(subview, Sel("respondsToSelector:"), query))
    return objc::Send<BOOL>(subview, query) == NO;
  return Impl::GetGUIWidgetPtr(subview) != nullptr;
}

// The class of the objects that receive a widget's tracking-area callbacks.
objc_class* AreaTrackerClass() {
  static objc_class* cls = [] {
    char* name = System::ObjCRuntime::BuildUniqueClassName("CWidgetBase_ObjCAreaTrackerClass");
    objc_class* found = System::ObjCRuntime::GetClassFromName(name);
    if (!found && (found = System::ObjCRuntime::AllocateClass(name, "NSObject"))) {
      class_addIvar(found, kAreaTrackerWidgetVariable, sizeof(void*), 3, "^v");
      // The plus turns the captureless lambda into a plain function pointer, which is what a
      // method implementation has to be.
      auto forward = +[](id self, SEL sel, id event) {
        void* widget = nullptr;
        object_getInstanceVariable(self, kAreaTrackerWidgetVariable, &widget);
        // The widget's destructor clears this variable, so a callback that reaches a tracker still
        // retained elsewhere does nothing.
        if (!widget) return;
        COSXNativeNSEvent native(self, sel, event);
        static_cast<CWidgetBase*>(widget)->DispatchAreaNSEvent(native);
      };
      for (const char* selector : {"mouseMoved:", "mouseEntered:", "mouseExited:", "cursorUpdate:"})
        System::ObjCRuntime::AddMethod(found, Sel(selector), forward);
      System::ObjCRuntime::RegisterClass(found);
    }
    delete[] name;
    return found;
  }();
  return cls;
}

}  // namespace

// Draws a view with its subviews through AppKit into the surface's Core
// Graphics context (nothing without one): the view is cached into a bitmap
// that is drawn at the surface's origin, under the surface's transform and
// clip.
static void PrintViewThroughAppKit(id view, Graphics::IDrawSurface& surface) {
  auto* context = static_cast<CGContextRef>(surface.CastTo(Runtime::TTypeInfo<CGContext>::id));
  if (!context) return;
  // The drawing below goes straight into the Core Graphics context, past the surface, which is why
  // the surface is flushed before it and refreshed after it.
  surface.Flush();
  CGContextSaveGState(context);
  if (auto* cr = static_cast<cairo_t*>(surface.CastTo(Runtime::TTypeInfo<_cairo>::id))) {
    Graphics::CairoUtils::TransferCairoTransformToContext(cr, context);
    Graphics::CairoUtils::TransferCairoClipRegionToContext(cr, context);
  }
  void* pool = objc_autoreleasePoolPush();
  // The view's own rectangle: its frame would be offset by its position.
  const NSRect bounds = objc::Send<NSRect>(view, Sel("bounds"));
  id rep = objc::Send<id, NSRect>(view, Sel("bitmapImageRepForCachingDisplayInRect:"), bounds);
  // Without a bitmap nothing is drawn, but the pool and the saved graphics state are still unwound
  // below.
  if (rep) {
    objc::Send<void, NSRect, id>(view, Sel("cacheDisplayInRect:toBitmapImageRep:"), bounds, rep);
    id image = objc::Send<id, NSSize>(objc::Send<id>(objc_getClass("NSImage"), Sel("alloc")),
                                      Sel("initWithSize:"), bounds.size);
    objc::Send<void, id>(image, Sel("addRepresentation:"), rep);
    objc_class* contextClass = objc_getClass("NSGraphicsContext");
    // setCurrentContext: replaces AppKit's current context; this save and the matching restore
    // bring the former one back.
    objc::Send<void>(contextClass, Sel("saveGraphicsState"));
    // The text matrix is not part of the graphics state, so CGContextRestoreGState would not bring
    // it back. It is kept here and put back by hand.
    const CGAffineTransform textMatrix = CGContextGetTextMatrix(context);
    const BOOL flipped = objc::Send<BOOL>(view, Sel("isFlipped"));
    // An unflipped view counts y from the bottom, so the origin moves by the height and y is
    // mirrored. With a height of 25, y = 0 of the view lands at 25 and y = 25 lands at 0.
    if (!flipped) {
      CGContextSetTextMatrix(context, CGAffineTransformIdentity);
      CGContextTranslateCTM(context, 0, bounds.size.height);
      CGContextScaleCTM(context, 1, -1);
    }
    id graphicsContext = objc::Send<id, CGContextRef, BOOL>(
        contextClass, Sel("graphicsContextWithGraphicsPort:flipped:"), context, flipped);
    objc::Send<void, id>(contextClass, Sel("setCurrentContext:"), graphicsContext);
    objc::Send<void, NSPoint, NSRect, NSUInteger, CGFloat>(
        image, Sel("drawAtPoint:fromRect:operation:fraction:"), NSMakePoint(0, 0),
        NSMakeRect(0, 0, bounds.size.width, bounds.size.height), 2, 1.0);
    // The image came from alloc and needs its own release; the bitmap and the graphics context are
    // autoreleased and go with the pool.
    objc::Send<void>(image, Sel("release"));
    CGContextSetTextMatrix(context, textMatrix);
    objc::Send<void>(contextClass, Sel("restoreGraphicsState"));
  }
  objc_autoreleasePoolPop(pool);
  CGContextRestoreGState(context);
  surface.Refresh();
}

// The widget's drawing seam: framework views with an internal drawer are
// drawn by it, children clipped and translated to their places; other views
// (and translucent ones with subviews) are printed through AppKit.
static void RecursivePrintHwndToSurface(id view, Graphics::IDrawSurface& surface) {
  if (!view) return;
  auto* widget = WidgetOf(view);
  Graphics::I2DDrawer* drawer = widget ? widget->GetInternalDrawer() : nullptr;
  std::vector<id> subviews = pf::appkit::Subviews(view);
  // The drawer gets the opacity of this view alone, and children are drawn with their own. A view
  // at 0.5 would therefore show its subviews at full strength, so such a view is printed as a
  // whole.
  if (!drawer || (widget->GetOpacity() != 1.0f && !subviews.empty())) {
    PrintViewThroughAppKit(view, surface);
    return;
  }
  drawer->HandleOpacity(widget->GetOpacity());
  drawer->Draw(surface);
  // Cocoa lists subviews from back to front, so later ones are painted over earlier ones.
  for (id subview : subviews) {
    if (!OSUtils::IsWidgetVisible(subview)) continue;
    Core::C2DPoint position = Impl::GetWidgetPositionInParent(subview);
    Core::C2DSize size = Impl::GetWidgetSize(subview);
    surface.SaveState();
    // The rectangle is in the parent's coordinates, so the clip has to come before the
    // translation. A child of 80 x 25 at (10, 20) is clipped to x 10 to 90 and y 20 to 45, and
    // then its own (0, 0) is moved to (10, 20).
    Graphics::DrawSurfaceLegacy::IntersectClipRegion(
        surface, Core::C2DRectangle(position.x, position.y, size.width, size.height));
    // With nothing left to paint, the child's whole subtree is skipped; the state is restored
    // either way.
    if (!Graphics::DrawSurfaceLegacy::IsClipRegionEmpty(surface)) {
      surface.transform().Translate(position.x, position.y);
      RecursivePrintHwndToSurface(subview, surface);
    }
    surface.RestoreState();
  }
}

void CWidgetRecursiveDrawer::Draw(Graphics::IDrawSurface& surface) const {
  RecursivePrintHwndToSurface(widget_.GetOSRef(), surface);
}

bool CWidgetRecursiveDrawer::ContainsPoint(Core::C2DPoint const& point) const {
  return widget_.DoesMouseHit(point);
}

CWidgetBase::CWidgetBase() : updateCommand_(this, &CWidgetBase::UpdateWindow), childrenDrawer_(*this) {
  // The first call of sharedApplication creates the application object, so it exists before this
  // widget has a view.
  objc::Send<id>(objc_getClass("NSApplication"), Sel("sharedApplication"));
  if (objc_class* cls = AreaTrackerClass()) {
    areaTracker_ = class_createInstance(cls, 0);
    // The tracker casts the stored void pointer straight back to CWidgetBase, so a pointer of
    // exactly that type has to go in.
    object_setInstanceVariable(areaTracker_, kAreaTrackerWidgetVariable, static_cast<CWidgetBase*>(this));
  }
}

CWidgetBase::~CWidgetBase() {
  if (view_) {
    id view = view_;
    // Cleared first, because removing the view makes Cocoa call viewDidMoveToWindow and possibly
    // dealloc on it, and these must not reach a half-destroyed widget.
    Impl::SetGUIWidgetPtr(view, nullptr);
    // This works on view_, so it has to run before the member is cleared.
    UnRegisterBaseEvents();
    view_ = nullptr;
    // Deleted by a listener while the view goes: it has left its superview
    // already, or is being deallocated.
    if (!lifetime_.IsWatched()) objc::Send<void>(view, Sel("removeFromSuperview"));
  }
  if (trackingArea_) objc::Send<void>(trackingArea_, Sel("release"));
  if (areaTracker_) {
    object_setInstanceVariable(areaTracker_, kAreaTrackerWidgetVariable, nullptr);
    objc::Send<void>(areaTracker_, Sel("release"));
  }
}

const char* CWidgetBase::GetOSXGUIWidgetBaseAttributeName() {
  return Impl::GetGUIWidgetAttributeName();
}

objc_class* CWidgetBase::SpecifyWidgetClass(objc_class* viewBaseClass, const char* baseName) {
  // CallOldWindowProc sends events to this class; while it is null, nothing is passed on to Cocoa.
  viewBaseClass_ = viewBaseClass;
  return System::ObjCRuntime::FindOrBuildSubclass(
      viewBaseClass, baseName,
      [this](objc_class* base, const char* name) { return BuildWidgetClass(base, name); });
}

// One class serves many views, so no implementation holds a widget; each finds it from self when
// it is called.
objc_class* CWidgetBase::BuildWidgetClass(objc_class* viewBaseClass, const char* className) {
  using System::ObjCRuntime::AddMethod;
  objc_class* cls =
      System::ObjCRuntime::AllocateClass(className, System::ObjCRuntime::GetClassName(viewBaseClass));
  if (!cls) return nullptr;
  for (const char* name : {"mouseDown:", "mouseDragged:", "mouseUp:", "rightMouseDown:", "rightMouseDragged:",
                           "rightMouseUp:", "otherMouseDown:", "otherMouseDragged:", "otherMouseUp:"})
    AddMethod(cls, Sel(name), &OnNSEvent);
  AddMethod(cls, Sel("hitTest:"), &OnHitTest);
  AddMethod(cls, Sel("acceptsFirstResponder"), &OnAcceptsFirstResponder);
  AddMethod(cls, Sel("becomeFirstResponder"), &OnBecomeFirstResponder);
  AddMethod(cls, Sel("resignFirstResponder"), &OnResignFirstResponder);
  AddMethod(cls, Sel("canBecomeKeyView"), &OnCanBecomeKeyView);
  for (const char* name : {"keyDown:", "keyUp:", "flagsChanged:", "scrollWheel:"})
    AddMethod(cls, Sel(name), &OnNSEvent);
  AddMethod(cls, Sel("dealloc"), &OnDealloc);
  AddMethod(cls, Sel("viewDidHide"), &OnShowHide);
  AddMethod(cls, Sel("viewDidUnhide"), &OnShowHide);
  AddMethod(cls, Sel("setEnabled:"), &OnSetEnabled);
  AddMethod(cls, Sel(kFrameChangedSelector), &OnFrameChanged);
  AddMethod(cls, Sel("viewDidMoveToWindow"), &OnDidMoveToWindow);
  AddMethod(cls, Sel(kSetShouldNotMoveSelector), &OnSetShouldNotMove);
  AddMethod(cls, Sel(kShouldNotMoveSelector), &OnShouldNotMove);
  AddMethod(
      cls, Sel("draggingEntered:"), +[](id self, SEL sel, id info) -> unsigned int {
        CWidgetBase* widget = WidgetOf(self);
        // To Cocoa 0 means that no drag operation is accepted, so a view without a widget refuses
        // the drop.
        return widget ? static_cast<unsigned int>(widget->dragDrop_.OnDraggingEntered(self, sel, info)) : 0;
      });
  AddMethod(
      cls, Sel("draggingUpdated:"), +[](id self, SEL sel, id info) -> unsigned int {
        CWidgetBase* widget = WidgetOf(self);
        return widget ? static_cast<unsigned int>(widget->dragDrop_.OnDraggingUpdated(self, sel, info)) : 0;
      });
  AddMethod(
      cls, Sel("draggingExited:"), +[](id self, SEL sel, id info) {
        if (CWidgetBase* widget = WidgetOf(self)) widget->dragDrop_.OnDraggingExited(self, sel, info);
      });
  AddMethod(
      cls, Sel("prepareForDragOperation:"), +[](id self, SEL sel, id info) -> BOOL {
        CWidgetBase* widget = WidgetOf(self);
        return widget && widget->dragDrop_.OnPrepareForDragOperation(self, sel, info) ? YES : NO;
      });
  AddMethod(
      cls, Sel("performDragOperation:"), +[](id self, SEL sel, id info) -> BOOL {
        CWidgetBase* widget = WidgetOf(self);
        return widget && widget->dragDrop_.OnPerformDragOperation(self, sel, info) ? YES : NO;
      });
  return cls;
}

void CWidgetBase::SetThreadToCurrent() {
  // Deferred commands and the timer both follow the calling thread. ProcessDeallocEvent takes the
  // run loop away again, so the timer needs this call once more for a later view.
  invoker_.SetThread(objc::Send<id>(objc_getClass("NSThread"), Sel("currentThread")));
  timer_.SetRunLoop(CFRunLoopGetCurrent());
}

void CWidgetBase::UpdateWindow() {
  // Cleared before drawing, so that an invalidation made while the view draws can queue another
  // update.
  updatePending_ = false;
  if (view_) objc::Send<void>(view_, Sel("displayIfNeeded"));
}

void CWidgetBase::SetOpacity(float opacity) {
  // Values out of range go to the nearer end: 1.5 becomes 1 and -0.2 becomes 0. The base class
  // gets the result even when there is no view.
  opacity = std::clamp(opacity, 0.0f, 1.0f);
  if (view_) objc::Send<void, CGFloat>(view_, Sel("setAlphaValue:"), opacity);
  CWidgetRoot::SetOpacity(opacity);
}

bool CWidgetBase::RegisterDragSource(IDragDropSource& source) {
  return dragDrop_.RegisterDragSource(source);
}

bool CWidgetBase::UnRegisterDragSource(IDragDropSource& source) {
  return dragDrop_.UnRegisterDragSource(source);
}

bool CWidgetBase::RegisterDropTarget(IDragDropTarget& target) {
  return dragDrop_.RegisterDropTarget(target);
}

bool CWidgetBase::UnRegisterDropTarget(IDragDropTarget& target) {
  return dragDrop_.UnRegisterDropTarget(target);
}

void CWidgetBase::InvalidateRect(Core::C2DRectangle const& rectangle) {
  Impl::InvalidateWidgetRect(view_, rectangle);
  // The flag stays set until UpdateWindow runs, so ten invalidations in a row queue a single
  // update. When InvokeLater answers false the flag stays clear and the next invalidation tries
  // again.
  if (highPriorityPaint_ && !updatePending_)
    updatePending_ = invoker_.InvokeLater(updateCommand_, Core::kNotOwned);
}

void CWidgetBase::Invalidate() {
  Impl::InvalidateWidget(view_);
  if (highPriorityPaint_ && !updatePending_)
    updatePending_ = invoker_.InvokeLater(updateCommand_, Core::kNotOwned);
}

bool CWidgetBase::IsTabStop() const {
  // The view's canBecomeKeyView leads back to DispatchCanBecomeKeyViewEvent, so the widget itself
  // decides; without a view the answer is false.
  return view_ && objc::Send<BOOL>(view_, Sel("canBecomeKeyView"));
}

void CWidgetBase::Destroy() {
  if (!view_) return;
  // The view may be deallocated inside DestroyWidget, which runs DispatchDeallocEvent and its
  // listeners. The watch is a local object, so it can still be asked when the widget is gone.
  const Core::CLifetimeWatch watch(lifetime_);
  Impl::DestroyWidget(view_);
  // Deallocated: the deallocation forgot the view (or a listener deleted the
  // widget).
  if (watch.Ended() || !view_) return;
  // Someone else still retains the view: detach it from the widget.
  destroyEvent_.Notify();
  // A listener may have deleted the widget, and the steps below use its members.
  if (watch.Ended()) return;
  Private::COSXDummyNativeEvent nothing;
  ProcessDeallocEvent(nothing);
  // The view lives on without the widget. From here its callbacks find none, and its later dealloc
  // goes straight to the superclass.
  Impl::SetGUIWidgetPtr(view_, nullptr);
  UnRegisterBaseEvents();
  ForgetView();
}

void CWidgetBase::ForgetView() {
  // Nothing is released here: by now the view has been either deallocated or detached.
  view_ = nullptr;
  lightWidgetParent_ = nullptr;
  viewBaseClass_ = nullptr;
  shouldNotMoveWhileResize_ = false;
}

void CWidgetBase::RegisterBaseEvents() {
  if (!view_) return;
  dragDrop_.SetGUIObject(view_);
  id center = objc::Send<id>(objc_getClass("NSNotificationCenter"), Sel("defaultCenter"));
  // The last argument limits the observation to this view. Cocoa posts the notification only while
  // the view's setPostsFrameChangedNotifications: is on, hence the next call.
  objc::Send<void, id, SEL, CFStringRef, id>(center, Sel("addObserver:selector:name:object:"), view_,
                                             Sel(kFrameChangedSelector),
                                             CFSTR("NSViewFrameDidChangeNotification"), view_);
  objc::Send<void, BOOL>(view_, Sel("setPostsFrameChangedNotifications:"), YES);
  if (trackingArea_) objc::Send<void>(trackingArea_, Sel("release"));
  // The tracker owns the area, so hover events arrive in DispatchAreaNSEvent, apart from the
  // view's own mouse methods. Cocoa keeps an area over the visible rectangle in step with the
  // view, so it is not rebuilt on a resize. The reference from alloc is released by
  // UnRegisterBaseEvents.
  trackingArea_ = objc::Send<id, NSRect, NSUInteger, id, id>(
      objc::Send<id>(objc_getClass("NSTrackingArea"), Sel("alloc")),
      Sel("initWithRect:options:owner:userInfo:"), objc::Send<NSRect>(view_, Sel("bounds")), kTrackingOptions,
      areaTracker_, nullptr);
  objc::Send<void, id>(view_, Sel("addTrackingArea:"), trackingArea_);
  baseEventsRegistered_ = true;
}

void CWidgetBase::UnRegisterBaseEvents() {
  // The flag makes a second call, or one without a registration, leave the view alone. The area is
  // taken off the view before the widget gives up its own reference.
  if (baseEventsRegistered_ && view_) {
    id center = objc::Send<id>(objc_getClass("NSNotificationCenter"), Sel("defaultCenter"));
    objc::Send<void, id>(center, Sel("removeObserver:"), view_);
    if (trackingArea_) objc::Send<void, id>(view_, Sel("removeTrackingArea:"), trackingArea_);
    dragDrop_.SetGUIObject(nullptr);
  }
  if (trackingArea_) objc::Send<void>(trackingArea_, Sel("release"));
  trackingArea_ = nullptr;
  baseEventsRegistered_ = false;
}

void CWidgetBase::CallOldWindowProc(INativeEvent& event) {
  // After ForgetView both members are null, so a late call does nothing. An event without an
  // object has no receiver and is skipped as well.
  if (view_ && viewBaseClass_ && event.GetObject()) event.SendToSuperClass(viewBaseClass_);
}

void CWidgetBase::DispatchNSEvent(COSXNativeNSEvent& event) {
  if (!event.GetNSEvent()) return;
  // The scope is opened only for a user gesture and lasts until the function returns, so handlers
  // and listeners both run inside it.
  std::optional<System::CUserGestureScope> gesture;
  if (event.IsUserGesture()) gesture.emplace();
  Core::INotify* first = nullptr;
  PreProcessNSEvent(event, first);
  ProcessNSEvent(event);
  // Processing may have deleted the widget, so no member may be read before this test. The view
  // can still be asked, because OnNSEvent retains it; if it no longer names this widget, the
  // listeners are not told.
  if (event.GetObject() && Impl::GetGUIWidgetPtr(event.GetObject()) == this)
    PostProcessNSEvent(event, nullptr);
}

bool CWidgetBase::PreProcessNSEvent(COSXNativeNSEvent& event, Core::INotify*& out) {
  out = nullptr;
  NSEventType type = TypeOf(event.GetNSEvent());
  if (type == kLeftMouseUp) {
    // The press is over, so the source found when the button went down must not start a drag
    // later.
    dragDrop_.ForgetDragSource();
  } else if (type == kLeftMouseDown) {
    Private::COSXMouseEvent mouse(event, true, false, false);
    dragDrop_.FindDragSourceOnMouseDown(mouse);
  }
  return true;
}

void CWidgetBase::ProcessNSEvent(COSXNativeNSEvent& event) {
  if (TypeOf(event.GetNSEvent()) == kLeftMouseDragged) {
    Private::COSXMouseEvent mouse(event, true, false, false);
    // A drag that starts takes over the mouse: the widget is told that it lost the capture, and
    // Cocoa's handling of the event is skipped. A movement that starts no drag goes on to the base
    // class.
    if (dragDrop_.DoDragIfDraggable(mouse)) {
      OnMouseCaptureLost();
      return;
    }
  }
  CallOldWindowProc(event);
}

void CWidgetBase::PostProcessNSEvent(COSXNativeNSEvent& event, Core::INotify* first) {
  if (first) first->Notify();
  switch (TypeOf(event.GetNSEvent())) {
    case kMouseMoved:
    case kLeftMouseDragged:
    case kRightMouseDragged:
    case kOtherMouseDragged: {
      Core::C2DPoint point = Private::COSXMouseEvent(event, false, false, false).GetPoint();
      // While a button is held, Cocoa keeps sending drag events to the view that was pressed, even
      // with the mouse outside it, so only points that hit the widget are reported.
      if (MouseHitTest(point)) mouseMovedEvent_.Notify(point);
      break;
    }
    case kKeyDown: {
      Private::COSXKeyEvent key(event);
      keyDownManager_.Notify(key);
      // One key press can notify the same listeners twice, first as a key and then, if it
      // translates to one, as a character.
      Private::COSXDummyCharKeyEvent character(event);
      if (Private::COSXDummyCharKeyEvent::TranslateEvent(key, character)) keyDownManager_.Notify(character);
      break;
    }
    case kKeyUp:
      keyUpManager_.Notify(Private::COSXKeyEvent(event));
      break;
    case kScrollWheel:
      mouseWheelEvent_.Notify(Private::COSXMouseWheelEvent(event));
      break;
    default:
      break;
  }
  // Told last and for every event type, also those the switch passes over.
  systemEvent_.Notify(event);
}

void CWidgetBase::DispatchAreaNSEvent(COSXNativeNSEvent& event) {
  if (!view_ || !event.GetNSEvent()) return;
  const NSEventType type = TypeOf(event.GetNSEvent());
  if (type == kMouseMoved || type == kMouseEntered) {
    // The hit test starts at the topmost view, so that views lying over any ancestor count too,
    // not just this view's own subviews.
    id root = view_;
    while (id parent = objc::Send<id>(root, Sel("superview"))) root = parent;
    const NSPoint inWindow = objc::Send<NSPoint>(event.GetNSEvent(), Sel("locationInWindow"));
    const NSPoint point =
        objc::Send<NSPoint, NSPoint, id>(root, Sel("convertPoint:fromView:"), inWindow, nullptr);
    if (objc::Send<id, NSPoint>(root, Sel("hitTest:"), point) != view_) {
      // Another view covers this one at the mouse: the mouse has left it.
      if (type == kMouseMoved && IsMouseOver()) {
        ProcessAreaNSEvent(event);
        // Processing may have reset the flag already; the leave is notified here only if it has
        // not.
        if (mouseOver_) {
          mouseOver_ = false;
          mouseEnterLeaveEvent_.Notify();
        }
      }
      return;
    }
  }
  ProcessAreaNSEvent(event);
  // The cursor is asked for after the event was processed: a widget that
  // hosts others shows the cursor of the one now under the mouse.
  if (view_ && (type == kMouseMoved || type == kMouseEntered || type == kCursorUpdate)) {
    ICursor const* cursor = GetCursor();
    if (cursor && cursor->GetOSRef()) {
      Impl::SetMouseCursor(cursor->GetOSRef());
    } else {
      // LoadSystemCursor hands over a reference, so the arrow is released once it is set, while
      // the widget's own cursor is only borrowed.
      id arrow = Impl::LoadSystemCursor(Cursors::kNormal);
      Impl::SetMouseCursor(arrow);
      if (arrow) objc::Send<void>(arrow, Sel("release"));
    }
  }
  // Tested again because processing the event can take the view away.
  if (view_) systemEvent_.Notify(event);
}

void CWidgetBase::DispatchFrameChangedEvent() {
  if (!view_) return;
  Core::C2DSize size = GetSize();
  Core::C2DPoint position = GetPositionInParentWidget();
  // Heights 0 and 1 both count as 0, so growth from 0 to 25 gives a shift of 24.
  int newH = std::max(size.height - 1, 0);
  int oldH = std::max(lastSize_.height - 1, 0);
  // In an unflipped view y runs up from the bottom, so children that keep their distance from the
  // top must move with the height. Growing from 25 to 40 gives 39 - 24 = 15, and a child at y = 5
  // goes to y = 20.
  if (newH != oldH && !objc::Send<BOOL>(view_, Sel("isFlipped"))) {
    for (id subview : pf::appkit::Subviews(view_)) {
      if (!MovesWithTopEdge(subview)) continue;
      NSRect frame = objc::Send<NSRect>(subview, Sel("frame"));
      frame.origin.y += static_cast<CGFloat>(newH - oldH);
      objc::Send<void, NSPoint>(subview, Sel("setFrameOrigin:"), frame.origin);
    }
  }
  bool sizeChanged = size != lastSize_;
  bool positionChanged = position != lastPosition_;
  // Stored before anyone is told: a listener that resizes the view causes a nested call, which
  // must measure its change from the size reached now.
  lastSize_ = size;
  lastPosition_ = position;
  ProcessFrameChangedEvent();
  if (sizeChanged) sizeChangedEvent_.Notify();
  if (positionChanged) positionChangedEvent_.Notify();
  Private::CDummyEvent nothing;
  systemEvent_.Notify(nothing);
}

void CWidgetBase::DispatchBecomeFirstResponderEvent(COSXNativeBoolReturnEvent& event) {
  ProcessBecomeFirstResponderEvent(event);
  // The focus counts as gained only if the result says it was accepted, and a repeated call while
  // the widget has it notifies nobody.
  if (event.GetResult() && !hasFocus_) {
    hasFocus_ = true;
    focusEvent_.Notify();
  }
}

void CWidgetBase::DispatchResignFirstResponderEvent(COSXNativeBoolReturnEvent& event) {
  ProcessResignFirstResponderEvent(event);
  // A refused resignation leaves the focus state as it was.
  if (event.GetResult() && hasFocus_) {
    hasFocus_ = false;
    focusEvent_.Notify();
  }
}

void CWidgetBase::DispatchDidShowHideEvent() {
  if (!view_) return;
  // isHidden reports the view's own flag only, so the call Cocoa makes when a parent is hidden
  // changes nothing here.
  bool shown = !objc::Send<BOOL>(view_, Sel("isHidden"));
  if (shown == shown_) return;
  shown_ = shown;
  showEvent_.Notify();
}

void CWidgetBase::DispatchEnableEvent(COSXNativeBoolEvent& event) {
  // The native setter runs first, so the control already has its new state when listeners hear of
  // it.
  CallOldWindowProc(event);
  ProcessEnableEvent(event);
  bool enabled = event.GetValue() != NO;
  if (enabled == enabled_) return;
  enabled_ = enabled;
  enableChangedEvent_.Notify();
}

void CWidgetBase::DispatchOwnerChangedEvent(COSXNativeEvent& event) {
  CallOldWindowProc(event);
  if (!view_) return;
  objc_object* owner = Impl::GetWidgetOwner(view_);
  // A move between parents in the same window keeps the owner and is not reported.
  if (owner == ownerWindow_) return;
  ownerWindow_ = owner;
  // DispatchAreaNSEvent sets the cursor itself, and the window's cursor rectangles would compete
  // with it.
  if (owner) objc::Send<void>(owner, Sel("disableCursorRects"));
  ProcessOwnerChangedEvent(event);
  ownerChangedEvent_.Notify();
}

void CWidgetBase::DispatchDeallocEvent(COSXNativeEvent& event) {
  // Listeners and pending commands may delete this widget; the deallocation
  // then still goes to the view's class, which frees the view.
  const Core::CLifetimeWatch watch(lifetime_);
  // Copied to a local because the member is gone once the widget has been deleted.
  objc_class* const viewBaseClass = viewBaseClass_;
  // Asked after steps that can run listeners or commands. Once it answers true the members are
  // gone, and the function must return at once.
  const auto deleted = [&] {
    if (!watch.Ended()) return false;
    if (event.GetObject()) event.SendToSuperClass(viewBaseClass);
    return true;
  };
  invoker_.StopAndFlush();
  if (deleted()) return;
  destroyEvent_.Notify();
  if (deleted()) return;
  ProcessDeallocEvent(event);
  if (deleted()) return;
  // Unregistering sends messages to the view, so it has to happen before the base class frees it.
  UnRegisterBaseEvents();
  systemEvent_.Notify(event);
  if (deleted()) return;
  // This call needs view_ and viewBaseClass_, so they are forgotten only afterwards. In the
  // reverse order dealloc would not reach the base class and the view would never be freed.
  CallOldWindowProc(event);
  ForgetView();
}

void CWidgetBase::ProcessDeallocEvent(INativeEvent&) {
  invoker_.Empty();
  timer_.SetRunLoop(nullptr);
  // The queue has just been emptied, so no update is pending any more. Left set, the flag would
  // keep Invalidate and InvalidateRect from queuing one for a later view.
  updatePending_ = false;
}

}  // namespace Omber::GUI
