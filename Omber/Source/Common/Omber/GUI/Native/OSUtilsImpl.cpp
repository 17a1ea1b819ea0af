/*
 * Carries out view, window, message box, cursor and input requests from plain C++ by sending
 * Objective-C messages to Cocoa objects. Most operations resolve the reference to an NSView or
 * NSWindow, convert between framework and Cocoa coordinates through OSXGUIUtils, then send the
 * message. View-to-screen conversions are built on the window ones, and resizing a content view
 * goes on to resize its window. Lasting state is small: two adapter lookups, cached attribute
 * names, and pointers kept in instance variables of the Cocoa objects. Those pointers affect
 * layout too, since SetWidgetSize treats views with a framework widget differently from bare ones.
 */
#include <Omber/Core/WorkBudget.h>
#include <Omber/GUI/Native/OSUtilsImpl.h>
#include <Omber/GUI/Native/OSXGUIUtils.h>
#include <Omber/System/ObjCRuntime.h>

#include <Platform/AppKit/NSApplication.h>
#include <Platform/AppKit/NSWindow.h>
#include <Platform/CoreGraphics/CGEventSource.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Omber::GUI::Private::OSUtilsImpl {

namespace {

using namespace OSXGUIUtils;

SEL Sel(const char* name) {
  return sel_registerName(name);
}

id App() {
  return objc::Send<id>(objc_getClass("NSApplication"), Sel("sharedApplication"));
}

// False for a null object, so callers can use it as their null check as well.
bool RespondsTo(id object, const char* selector) {
  return object && objc::Send<BOOL, SEL>(object, Sel("respondsToSelector:"), Sel(selector));
}

// ---- views ------------------------------------------------------------------

id Superview(id view) {
  return objc::Send<id>(view, Sel("superview"));
}

id WindowOf(id view) {
  return objc::Send<id>(view, Sel("window"));
}

// A content view's frame is governed by its window, so moving, reordering and parent queries treat
// it specially. A view outside a window is never one.
bool IsContentView(id view) {
  id window = WindowOf(view);
  return window && objc::Send<id>(window, Sel("contentView")) == view;
}

NSRect Frame(id object) {
  return objc::Send<NSRect>(object, Sel("frame"));
}

void SetFrame(id view, NSRect frame) {
  objc::Send<void, NSRect>(view, Sel("setFrame:"), frame);
}

void MarkForRedraw(id view) {
  objc::Send<void, BOOL>(view, Sel("setNeedsDisplay:"), YES);
}

// Whether a view keeps its Cocoa origin when its parent is resized.
bool ShouldNotMove(id view) {
  // A view that answers the selector decides for itself, widget or not. Otherwise only views with
  // a framework widget, stored or found by the adapter lookup, are moved.
  if (RespondsTo(view, "vlmExtShouldNotMoveWhileResize"))
    return objc::Send<BOOL>(view, Sel("vlmExtShouldNotMoveWhileResize"));
  return GetGUIWidgetPtr(view) == nullptr;
}

// ---- windows ----------------------------------------------------------------

id AsWindow(objc_object* object) {
  return NSWindowFromOSWindowRef(object);
}

// Sets a frame of the new size whose top edge stays where it was.
void SetFrameKeepingTop(id window, double width, double height) {
  // Cocoa frames start at the bottom left, so a height change has to shift y to hold the top. With
  // y 100 and height 300, a new height of 200 gives 100 + 299 - 199 = 200, and the top stays at
  // 400. The extents are height - 1, held at 0 or above.
  const NSRect old = Frame(window);
  const double y = old.origin.y + std::max(old.size.height - 1, 0.0) - std::max(height - 1, 0.0);
  objc::Send<void, NSRect, BOOL>(window, Sel("setFrame:display:"), NSMakeRect(old.origin.x, y, width, height),
                                 YES);
}

// Rounds halves up for sizes of zero or more: 99.5 becomes 100 and 99.4 becomes 99.
Core::C2DSize RoundedSize(NSSize size) {
  return Core::C2DSize(static_cast<int>(size.width + 0.5), static_cast<int>(size.height + 0.5));
}

// ---- message boxes ----------------------------------------------------------

// The time-out's callout: ends the alert's modal run with -1, then orders the
// alert's window out and closes it.
void KillModalNSAlertWindow(CFRunLoopTimerRef, void* info) {
  // The info pointer is the alert itself, which the timer does not retain. It is valid here
  // because DisplayMessageBox removes the timer before it releases the alert.
  id window = objc::Send<id>(static_cast<id>(info), Sel("window"));
  objc::Send<void, id, NSModalResponse>(App(), Sel("endSheet:returnCode:"), window, -1);
  if (RespondsTo(window, "orderOut:")) objc::Send<void, id>(window, Sel("orderOut:"), nullptr);
}

// A run loop fires a timer only in modes it was added to, and an alert runs in the modal panel
// mode, so the default mode alone would not end it. The loops in DisplayMessageBox count to 3 and
// must change with this array.
const CFStringRef* TimerModes() {
  static const CFStringRef modes[] = {kCFRunLoopDefaultMode, NSModalPanelRunLoopMode,
                                      NSEventTrackingRunLoopMode};
  return modes;
}

// The string is owned here and released right after the message, so the receiver must copy or
// retain what it wants to keep.
void SendText(id receiver, const char* selector, const char* text) {
  CFStringRef string = BuildNSStringFromChar(text);
  objc::Send<void, CFStringRef>(receiver, Sel(selector), string);
  CFRelease(string);
}

// ---- attachments ------------------------------------------------------------

WidgetAdapterLookup gWidgetAdapters = nullptr;
// Both lookups are asked only after an object's own instance variable yields nothing; null means
// there is no fallback.
WindowAdapterLookup gWindowAdapters = nullptr;
// Only the address is used, as a non-null value for SetNullWindow to store; the number itself is
// never read.
int gNullWindowMarker = 0;

// Null covers three cases alike: no object, a class without a variable of that name, and a
// variable that holds null. This lets callers ask about Cocoa objects of any class.
void* ReadPointer(id object, const char* name) {
  void* value = nullptr;
  if (object && !object_getInstanceVariable(object, name, &value)) return nullptr;
  return value;
}

const char* UniqueName(const char* base) {
  // The name is never freed. Callers keep it in a function static, so each base name is built
  // once.
  char* name = System::ObjCRuntime::BuildUniqueClassName(base);
  const char* result = name;  // kept for the life of the module
  return result;
}

}  // namespace

// ---- views ------------------------------------------------------------------

void InvalidateWidget(objc_object* view) {
  MarkForRedraw(NSViewFromOSWidgetRef(view));
}

void InvalidateWidgetRect(objc_object* view, const Core::C2DRectangle& rectangle) {
  if (!(view = NSViewFromOSWidgetRef(view))) return;
  objc::Send<void, NSRect>(view, Sel("setNeedsDisplayInRect:"), ConvertToNSViewCoordinates(view, rectangle));
}

void MoveWidget(objc_object* view, const Core::C2DVector& vector) {
  if (!(view = NSViewFromOSWidgetRef(view)) || (vector.x == 0 && vector.y == 0)) return;
  NSRect frame = Frame(view);
  // Cocoa's y grows upwards, so a downward move subtracts. An origin of (20, 50) moved by (5, 10)
  // becomes (25, 40).
  frame.origin.x += vector.x;
  frame.origin.y -= vector.y;
  SetFrame(view, frame);
  MarkForRedraw(view);
}

void MoveWidgetTo(objc_object* view, const Core::C2DPoint& point) {
  // The content view stays where its window puts it, so the request is dropped for it.
  if (!(view = NSViewFromOSWidgetRef(view)) || IsContentView(view)) return;
  const NSRect frame = Frame(view);
  // The conversion needs the whole rectangle, not just the point: the Cocoa origin is the bottom
  // edge, which depends on the height.
  const Core::C2DRectangle target(point.x, point.y, static_cast<int>(frame.size.width + 0.5),
                                  static_cast<int>(frame.size.height + 0.5));
  SetFrame(view, ConvertToNSViewCoordinates(Superview(view), target));
  MarkForRedraw(view);
}

void ShowWidget(objc_object* view, bool show) {
  objc::Send<void, BOOL>(NSViewFromOSWidgetRef(view), Sel("setHidden:"), show ? NO : YES);
}

void EnableWidget(objc_object* view, bool enable) {
  if (RespondsTo(view, "setEnabled:")) objc::Send<void, BOOL>(view, Sel("setEnabled:"), enable ? YES : NO);
}

void SetWidgetSize(objc_object* view, const Core::C2DSize& size) {
  if (!(view = NSViewFromOSWidgetRef(view))) return;
  const NSRect frame = Frame(view);
  // Uses the same height - 1 extents as SetFrameKeepingTop. Growing from 100 to 150 gives 149 - 99
  // = 50, the distance the top edge moves up in Cocoa coordinates.
  const double oldExtent = std::max(frame.size.height - 1, 0.0);
  const double newExtent = std::max(static_cast<double>(size.height) - 1, 0.0);
  const int dy = static_cast<int>(newExtent - oldExtent);
  const bool content = IsContentView(view);
  // Must be read before the frame changes, because it is worked out from the current frame and is
  // what holds the top edge in place below.
  const Core::C2DPoint position = GetWidgetPositionInParent(view);
  // These views keep their Cocoa origin and just take the new size; the others are placed again
  // from their framework position, which gives a new Cocoa y when the height changes.
  if (ShouldNotMove(view) || content) {
    SetFrame(view, NSMakeRect(frame.origin.x, frame.origin.y, size.width, size.height));
  } else {
    SetFrame(view, ConvertToNSViewCoordinates(
                       Superview(view), Core::C2DRectangle(position.x, position.y, size.width, size.height)));
  }
  // A bare, non-flipped view keeps its subviews at their distance from its
  // top edge, which moves in Cocoa coordinates.
  if (dy != 0 && !objc::Send<BOOL>(view, Sel("isFlipped")) && !GetGUIWidgetPtr(view)) {
    // The subviews are gathered before any is moved, so the walk by index does not depend on the
    // list staying unchanged while frames are set. The walk ends at the first null answer.
    std::vector<id> subviews;
    for (NSUInteger i = 0; id sub = objc::Send<id, NSUInteger>(view, Sel("subviewAtIndex:"), i); ++i)
      subviews.push_back(sub);
    for (id sub : subviews) {
      // With a dy of 50, a subview at y 30 goes to 80, while one that should not move stays at 30.
      if (ShouldNotMove(sub)) continue;
      NSRect subFrame = Frame(sub);
      subFrame.origin.y += dy;
      SetFrame(sub, subFrame);
      MarkForRedraw(sub);
    }
  }
  // The window follows its content view, with the title bar and borders added by
  // SetWindowContentSize.
  if (content) SetWindowContentSize(WindowOf(view), size);
  MarkForRedraw(view);
}

void DestroyWidget(objc_object* view) {
  if (!(view = NSViewFromOSWidgetRef(view))) return;
  // The superview may hold the last reference, so the view can be gone once the pool is popped;
  // the pool also frees at once whatever the removal autoreleased. Callers must not use the view
  // afterwards unless they hold a reference of their own.
  void* pool = objc_autoreleasePoolPush();
  objc::Send<void>(view, Sel("removeFromSuperview"));
  objc_autoreleasePoolPop(pool);
}

namespace {

// Adding a view again to the parent it already has changes only its place among its siblings.
// Views without a parent and content views are left alone.
void Reposition(id view, NSInteger place, id other) {
  if (!(view = NSViewFromOSWidgetRef(view))) return;
  id parent = Superview(view);
  if (!parent || IsContentView(view)) return;
  // Cocoa orders relative to siblings only. A view from another parent is replaced by null, which
  // places the view above or below all its siblings.
  if (other && Superview(other) != parent) other = nullptr;
  objc::Send<void, id, NSInteger, id>(parent, Sel("addSubview:positioned:relativeTo:"), view, place, other);
  MarkForRedraw(view);
}

}  // namespace

void BringWidgetToTop(objc_object* view) {
  Reposition(view, NSWindowAbove, nullptr);
}

void BringWidgetToBottom(objc_object* view) {
  Reposition(view, NSWindowBelow, nullptr);
}

void BringWidgetAbove(objc_object* view, objc_object* other) {
  Reposition(view, NSWindowAbove, NSViewFromOSWidgetRef(other));
}

void BringWidgetBelow(objc_object* view, objc_object* other) {
  Reposition(view, NSWindowBelow, NSViewFromOSWidgetRef(other));
}

void SetFocusToWidget(objc_object* view) {
  if (!(view = NSViewFromOSWidgetRef(view))) return;
  id window = WindowOf(view);
  if (!window) return;
  // The view is made first responder before the window becomes key. The answer is not looked at,
  // so the window is made key even if the view refuses the focus.
  objc::Send<BOOL, id>(window, Sel("makeFirstResponder:"), view);
  objc::Send<void>(window, Sel("makeKeyWindow"));
}

void ScreenToWidgetClient(objc_object* view, Core::C2DPoint& point) {
  if (!(view = NSViewFromOSWidgetRef(view))) return;
  id window = WindowOf(view);
  if (!window) return;
  // Goes from the screen to the window's framework coordinates, then to Cocoa window coordinates,
  // then to the view; a null source view stands for the window in the Cocoa call. Without a window
  // the point is left unchanged.
  ScreenToWindowClient(window, point);
  const NSPoint inWindow = ConvertToNSWindowCoordinates(window, point);
  const NSPoint inView =
      objc::Send<NSPoint, NSPoint, id>(view, Sel("convertPoint:fromView:"), inWindow, nullptr);
  point = ConvertFromNSViewCoordinates(view, inView);
}

void WidgetClientToScreen(objc_object* view, Core::C2DPoint& point) {
  if (!(view = NSViewFromOSWidgetRef(view))) return;
  id window = WindowOf(view);
  if (!window) return;
  // The steps of ScreenToWidgetClient in reverse order, so the two undo each other apart from
  // rounding. A change to one has to be matched in the other.
  const NSPoint inView = ConvertToNSViewCoordinates(view, point);
  const NSPoint inWindow =
      objc::Send<NSPoint, NSPoint, id>(view, Sel("convertPoint:toView:"), inView, nullptr);
  point = ConvertFromNSWindowCoordinates(window, inWindow);
  WindowClientToScreen(window, point);
}

void SetWidgetParent(objc_object* view, objc_object* parent) {
  if (!(view = NSViewFromOSWidgetRef(view))) return;
  parent = NSViewFromOSWidgetRef(parent);
  // Read while the view is still in its old parent, since the position is relative to that
  // parent's coordinates. It is applied again under the new parent, so a view at (10, 20) is put
  // at (10, 20) there.
  const Core::C2DPoint position = GetWidgetPositionInParent(view);
  if (Superview(view) == parent) return;
  // Removal drops the superview's reference, which may be the only one. This one keeps the view
  // alive until the new parent has added it.
  objc::Send<id>(view, Sel("retain"));
  objc::Send<void>(view, Sel("removeFromSuperview"));
  if (parent) objc::Send<void, id>(parent, Sel("addSubview:"), view);
  objc::Send<void>(view, Sel("release"));
  // With no new parent the release above may have destroyed the view, so it must not be touched
  // from here on.
  if (!parent) return;
  MoveWidgetTo(view, position);
  MarkForRedraw(view);
  MarkForRedraw(parent);
}

bool IsWidgetVisible(objc_object* view) {
  view = NSViewFromOSWidgetRef(view);
  // A view inside a hidden parent counts as hidden. Whether the window itself is on screen is not
  // considered.
  return view && !objc::Send<BOOL>(view, Sel("isHiddenOrHasHiddenAncestor"));
}

bool IsWidgetOpaque(objc_object* view) {
  return objc::Send<BOOL>(NSViewFromOSWidgetRef(view), Sel("isOpaque"));
}

Core::C2DPoint GetWidgetPositionInParent(objc_object* view) {
  if (!(view = NSViewFromOSWidgetRef(view)) || IsContentView(view)) return Core::C2DPoint(0, 0);
  return ConvertFromNSViewCoordinates(Superview(view), Frame(view)).GetOrigin();
}

Core::C2DPoint GetWidgetAbsolutePositionInParentRect(objc_object* view) {
  return GetWidgetPositionInParent(view);
}

Core::C2DPoint GetWidgetScreenPosition(objc_object* view) {
  // Stays (0, 0) for a view without a window, because the conversion then leaves the point alone.
  Core::C2DPoint point(0, 0);
  WidgetClientToScreen(view, point);
  return point;
}

Core::C2DSize GetWidgetSize(objc_object* view) {
  if (!(view = NSViewFromOSWidgetRef(view))) return Core::C2DSize(0, 0);
  return RoundedSize(Frame(view).size);
}

Core::C2DSize GetWidgetClientSize(objc_object* view) {
  return GetWidgetSize(view);
}

Core::C2DRectangle GetWidgetClientArea(objc_object* view) {
  if (!(view = NSViewFromOSWidgetRef(view))) return Core::C2DRectangle();
  const Core::C2DSize size = GetWidgetSize(view);
  return Core::C2DRectangle(0, 0, size.width, size.height);
}

objc_object* GetWidgetParent(objc_object* view) {
  // A content view does have a Cocoa superview, the window's own frame view, but callers get null
  // so that it reads as the top of the hierarchy.
  if (!(view = NSViewFromOSWidgetRef(view)) || IsContentView(view)) return nullptr;
  return Superview(view);
}

objc_object* GetWidgetOwner(objc_object* view) {
  return WindowOf(NSViewFromOSWidgetRef(view));
}

bool HasWidgetFocus(objc_object* view) {
  if (!(view = NSViewFromOSWidgetRef(view))) return false;
  id window = WindowOf(view);
  if (!window || !objc::Send<BOOL>(window, Sel("isKeyWindow"))) return false;
  // The field editor is shared by the fields of a window, so finding it as first responder is not
  // enough: its delegate must be this view. Passing NO keeps the query from creating an editor
  // that does not exist yet.
  id first = objc::Send<id>(window, Sel("firstResponder"));
  if (first == view) return true;
  // A text field keeps the focus while the window's field editor edits it.
  return first && first == objc::Send<id, BOOL, id>(window, Sel("fieldEditor:forObject:"), NO, view) &&
         objc::Send<id>(first, Sel("delegate")) == view;
}

bool DoesMouseHitWidget(objc_object* view, const Core::C2DPoint& point) {
  if (!(view = NSViewFromOSWidgetRef(view))) return false;
  // Cocoa's hit test takes its point in the superview's coordinates, hence the second conversion.
  // It answers the deepest view hit, so a hit on a subview counts as a hit on this view.
  const NSPoint inView = ConvertToNSViewCoordinates(view, point);
  const NSPoint inParent =
      objc::Send<NSPoint, NSPoint, id>(view, Sel("convertPoint:toView:"), inView, Superview(view));
  return objc::Send<id, NSPoint>(view, Sel("hitTest:"), inParent) != nullptr;
}

void SendEventToWidget(objc_object* view, INativeEvent& event) {
  if (view) event.SendToTarget(view);
}

void SendEventToWindow(objc_object* window, INativeEvent& event) {
  if (window) event.SendToTarget(window);
}

// Sets the flag that ShouldNotMove reads first. Views that lack the setter are left as they are.
void OSXDisableMoveOnResize(objc_object* view) {
  if (RespondsTo(view, "vlmExtSetShouldNotMoveWhileResize:"))
    objc::Send<void, BOOL>(view, Sel("vlmExtSetShouldNotMoveWhileResize:"), YES);
}

// ---- windows ----------------------------------------------------------------

void MoveWindowTo(objc_object* window, const Core::C2DPoint& point) {
  if (!(window = AsWindow(window))) return;
  // The framework's top row y lies below the Cocoa top edge by one pixel
  // height: the edge is one above the row's Cocoa coordinate, so that
  // GetWindowScreenPosition reads the point back.
  NSPoint topLeft = ConvertToNSScreenCoordinates(GetNSScreen(window), point);
  topLeft.y += 1;
  objc::Send<void, NSPoint>(window, Sel("setFrameTopLeftPoint:"), topLeft);
}

void MoveWindow(objc_object* window, const Core::C2DVector& vector) {
  if (!(window = AsWindow(window))) return;
  NSRect frame = Frame(window);
  frame.origin.x += vector.x;
  frame.origin.y -= vector.y;
  objc::Send<void, NSRect, BOOL>(window, Sel("setFrame:display:"), frame, YES);
}

void SetWindowSize(objc_object* window, const Core::C2DSize& size) {
  if (!(window = AsWindow(window))) return;
  SetFrameKeepingTop(window, size.width, size.height);
}

void SetWindowContentSize(objc_object* window, const Core::C2DSize& size) {
  if (!(window = AsWindow(window))) return;
  // The origin is irrelevant, as only the size is used. If the title bar takes 28 points, a
  // content size of 400 by 300 gives a frame of 400 by 328.
  const NSRect frame = objc::Send<NSRect, NSRect>(window, Sel("frameRectForContentRect:"),
                                                  NSMakeRect(0, 0, size.width, size.height));
  const Core::C2DSize frameSize = RoundedSize(frame.size);
  SetFrameKeepingTop(window, frameSize.width, frameSize.height);
}

void ShowWindow(objc_object* window, bool show) {
  // Showing brings the window forward without making it key; BringWindowToTop does both.
  objc::Send<void, id>(AsWindow(window), Sel(show ? "orderFront:" : "orderOut:"), nullptr);
}

void DestroyWindow(objc_object* window) {
  if (!(window = AsWindow(window))) return;
  void* pool = objc_autoreleasePoolPush();
  // A parent keeps its child windows in a list, so the link is cut before closing. Closing may
  // release the window, so it must not be used after this.
  if (id parent = objc::Send<id>(window, Sel("parentWindow")))
    objc::Send<void, id>(parent, Sel("removeChildWindow:"), window);
  objc::Send<void>(window, Sel("close"));
  objc_autoreleasePoolPop(pool);
}

void EnableWindow(objc_object*, bool) {}

void SetWindowOpacity(objc_object* window, float opacity) {
  objc::Send<void, double>(AsWindow(window), Sel("setAlphaValue:"), opacity);
}

void WindowClientToScreen(objc_object* window, Core::C2DPoint& point) {
  if (!(window = AsWindow(window))) return;
  const NSPoint inWindow = ConvertToNSWindowCoordinates(window, point);
  const NSPoint onScreen = objc::Send<NSPoint, NSPoint>(window, Sel("convertPointToScreen:"), inWindow);
  point = ConvertFromNSScreenCoordinates(GetNSScreen(window), onScreen);
}

void ScreenToWindowClient(objc_object* window, Core::C2DPoint& point) {
  if (!(window = AsWindow(window))) return;
  // Mirrors WindowClientToScreen step for step, with the same screen for the conversion.
  const NSPoint onScreen = ConvertToNSScreenCoordinates(GetNSScreen(window), point);
  const NSPoint inWindow = objc::Send<NSPoint, NSPoint>(window, Sel("convertPointFromScreen:"), onScreen);
  point = ConvertFromNSWindowCoordinates(window, inWindow);
}

bool IsWindowVisible(objc_object* window) {
  return objc::Send<BOOL>(AsWindow(window), Sel("isVisible"));
}

bool IsWindowOpaque(objc_object* window) {
  // Judged by the alpha value that SetWindowOpacity sets, not by Cocoa's own opaque flag. Only
  // exactly 1.0 counts, so 0.99 already answers false.
  return (window = AsWindow(window)) && objc::Send<double>(window, Sel("alphaValue")) == 1.0;
}

Core::C2DSize GetWindowSize(objc_object* window) {
  if (!(window = AsWindow(window))) return Core::C2DSize(0, 0);
  return RoundedSize(Frame(window).size);
}

Core::C2DSize GetWindowClientSize(objc_object* window) {
  if (!(window = AsWindow(window))) return Core::C2DSize(0, 0);
  // The frame without title bar and borders, the inverse of the calculation in
  // SetWindowContentSize.
  return RoundedSize(objc::Send<NSRect, NSRect>(window, Sel("contentRectForFrameRect:"), Frame(window)).size);
}

Core::C2DRectangle GetWindowClientArea(objc_object* window) {
  if (!(window = AsWindow(window))) return Core::C2DRectangle();
  const Core::C2DSize size = GetWindowClientSize(window);
  return Core::C2DRectangle(0, 0, size.width, size.height);
}

Core::C2DPoint GetWindowScreenPosition(objc_object* window) {
  Core::C2DPoint point(0, 0);
  if (!AsWindow(window)) return point;
  WindowClientToScreen(window, point);
  return point;
}

objc_object* GetWindowOwner(objc_object* window) {
  if (!(window = AsWindow(window))) return nullptr;
  if (RespondsTo(window, "CWindowBase_GetOwningWindow"))
    return objc::Send<id>(window, Sel("CWindowBase_GetOwningWindow"));
  return objc::Send<id>(window, Sel("parentWindow"));
}

void SetWindowOwner(objc_object* window, objc_object* owner) {
  if (!(window = AsWindow(window))) return;
  // The old link goes first, even when the new owner is null, in which case the window ends up
  // without a parent.
  if (id parent = objc::Send<id>(window, Sel("parentWindow")))
    objc::Send<void, id>(parent, Sel("removeChildWindow:"), window);
  if (!(owner = AsWindow(owner))) return;
  objc::Send<void, id, NSInteger>(owner, Sel("addChildWindow:ordered:"), window, NSWindowAbove);
  const NSInteger ownerLevel = objc::Send<NSInteger>(owner, Sel("level"));
  // The level is only ever raised. Under an owner at level 3, a window at 0 goes to 3 and one at 5
  // stays at 5.
  if (objc::Send<NSInteger>(window, Sel("level")) < ownerLevel)
    objc::Send<void, NSInteger>(window, Sel("setLevel:"), ownerLevel);
}

objc_object* GetActiveWindow() {
  return objc::Send<id>(App(), Sel("keyWindow"));
}

IWidget* GetContentWidget(objc_object*) {
  return nullptr;
}

void SetWindowTitle(objc_object* window, const char* text) {
  if (!(window = AsWindow(window))) return;
  void* pool = objc_autoreleasePoolPush();
  SendText(window, "setTitle:", text);
  objc_autoreleasePoolPop(pool);
}

void GetWindowTitle(objc_object* window, std::string& title) {
  CFStringRef string = objc::Send<CFStringRef>(AsWindow(window), Sel("title"));
  // The pointer belongs to the string, so the text is copied into title at once. The title is
  // overwritten in every case and never keeps its earlier contents.
  const char* text = string ? CFStringGetCStringPtr(string, kCFStringEncodingUTF8) : nullptr;
  title = text ? text : "";
}

void BringWindowToTop(objc_object* window) {
  objc::Send<void, id>(AsWindow(window), Sel("makeKeyAndOrderFront:"), nullptr);
}

void BringWindowToTopMost(objc_object* window) {
  if (!(window = AsWindow(window))) return;
  // The level is raised before ordering, so that the window comes to the front within its new
  // level. It stays there until something sets another level.
  objc::Send<void, NSInteger>(window, Sel("setLevel:"), 1000);
  objc::Send<void, id>(window, Sel("makeKeyAndOrderFront:"), nullptr);
}

void ActivateWindow(objc_object* window) {
  // Gives the window the keyboard without changing its place in the window order.
  objc::Send<void>(AsWindow(window), Sel("makeKeyWindow"));
}

bool IsWindowActive(objc_object* window) {
  return objc::Send<BOOL>(AsWindow(window), Sel("isKeyWindow"));
}

Core::C2DPoint MoveWindowFrameToScreen(const Core::C2DRectangle& rectangle) {
  return rectangle.GetOrigin();
}

// ---- message boxes ----------------------------------------------------------

int32_t DisplayMessageBox(const CustomMessageBox& box) {
  void* pool = objc_autoreleasePoolPush();
  // Style values other than 2 and 3, including 0, are shown as informational.
  const NSAlertStyle style = box.style == 2   ? NSAlertStyleCritical
                             : box.style == 3 ? NSAlertStyleWarning
                                              : NSAlertStyleInformational;
  id alert = objc::Send<id>(objc_getClass("NSAlert"), Sel("new"));
  SendText(alert, "setInformativeText:", box.text);
  SendText(alert, "setMessageText:", box.title);
  objc::Send<void, NSAlertStyle>(alert, Sel("setAlertStyle:"), style);
  // Capped at the size of the buttons array. Zero or a negative count adds none, and the alert
  // then supplies its own button.
  const int32_t count = box.buttonsCount > 4 ? 4 : box.buttonsCount;
  for (int32_t i = 0; i < count; ++i) SendText(alert, "addButtonWithTitle:", box.buttons[i]);

  CFRunLoopTimerRef timer = nullptr;
  CFRunLoopRef runLoop = CFRunLoopGetCurrent();
  if (box.timeOut > 0) {
    // The context has no retain or release callbacks, so the alert is passed as a bare pointer.
    // The interval of 0 makes the timer fire once, timeOut seconds from now.
    CFRunLoopTimerContext context = {0, alert, nullptr, nullptr, nullptr};
    timer = CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent() + box.timeOut, 0, 0, 0,
                                 KillModalNSAlertWindow, &context);
    for (int i = 0; i < 3; ++i) CFRunLoopAddTimer(runLoop, timer, TimerModes()[i]);
  }
  // A modal loop is not the work of the event that opened it: the events it
  // runs have time budgets of their own, and the user's time costs nothing.
  const Core::CWorkBudget::CScope modal(nullptr);
  const NSModalResponse response = objc::Send<NSModalResponse>(alert, Sel("runModal"));
  if (timer) {
    // A box dismissed by hand leaves the timer pending. It must leave the run loop before the
    // alert is released, or it would fire with a dangling pointer.
    for (int i = 0; i < 3; ++i) CFRunLoopRemoveTimer(runLoop, timer, TimerModes()[i]);
    CFRelease(timer);
  }
  objc::Send<void>(alert, Sel("release"));
  objc_autoreleasePoolPop(pool);

  // An alert without buttons of its own may report 0 instead of a button code; that means its
  // default button, index 0.
  if (count <= 0 && response == 0) return 0;
  // Cocoa numbers alert buttons from 1000, so the second button's 1001 gives 1. The time-out's -1
  // gives -1001, which is out of range and answers -1.
  const NSModalResponse index = response - NSAlertFirstButtonReturn;
  return index >= 0 && index <= 3 ? static_cast<int32_t>(index) : -1;
}

void DisplayInfoMessageBox(objc_object* owner, const char* text, const char* title) {
  // The qualified name selects the helper that takes owner, text, title and style, not the
  // one-argument function above.
  OSXGUIUtils::DisplayMessageBox(owner, text, title, NSAlertStyleInformational);
}

void DisplayWarningMessageBox(objc_object* owner, const char* text, const char* title) {
  OSXGUIUtils::DisplayMessageBox(owner, text, title, NSAlertStyleWarning);
}

void DisplayErrorMessageBox(objc_object* owner, const char* text, const char* title) {
  OSXGUIUtils::DisplayMessageBox(owner, text, title, NSAlertStyleCritical);
}

// ---- cursors, mouse, keys, colours ------------------------------------------

objc_object* GetMouseCursor() {
  // The cursor is not retained for the caller, unlike the one from LoadSystemCursor.
  return objc::Send<id>(objc_getClass("NSCursor"), Sel("currentCursor"));
}

void SetMouseCursor(objc_object* cursor) {
  if (!(cursor = NSCursorFromOSCursorRef(cursor)) || cursor == GetMouseCursor()) return;
  objc::Send<void>(cursor, Sel("set"));
}

Core::C2DPoint GetMouseCursorPosition(objc_object*) {
  const NSPoint location = objc::Send<NSPoint>(objc_getClass("NSEvent"), Sel("mouseLocation"));
  // No window is given, so the same reference screen serves wherever the pointer is.
  return ConvertFromNSScreenCoordinates(GetNSScreen(nullptr), location);
}

objc_object* LoadCursorFromFile(const char*) {
  return nullptr;
}

objc_object* LoadSystemCursor(Cursors::ESystemCursor kind) {
  // Indexed by ESystemCursor, so the order must follow the enum: kIBeam is 12 and finds
  // IBeamCursor. A new enumerator needs an entry here and a higher bound below.
  static const char* const kCursors[] = {
      "arrowCursor",    "pointingHandCursor",    "crosshairCursor",           "arrowCursor",
      "resizeUpCursor", "resizeLeftRightCursor", "resizeLeftRightCursor",     "resizeUpDownCursor",
      "arrowCursor",    "arrowCursor",           "operationNotAllowedCursor", "arrowCursor",
      "IBeamCursor",    "openHandCursor",
  };
  const char* name = kind >= 0 && kind <= 13 ? kCursors[kind] : "arrowCursor";
  id cursor = objc::Send<id>(objc_getClass("NSCursor"), Sel(name));
  return objc::Send<id>(cursor, Sel("retain"));
}

bool IsMouseButtonDown(int button) {
  const NSUInteger buttons = objc::Send<NSUInteger>(objc_getClass("NSEvent"), Sel("pressedMouseButtons"));
  // One bit for each button: a mask of 5 means buttons 0 and 2 are down, and 5 >> 2 leaves 1 for
  // button 2. The remainder keeps the shift within the width of the type, so 33 reads bit 1 and -1
  // reads bit 31.
  return (buttons >> (static_cast<unsigned>(button) % 32u)) & 1u;
}

bool IsModifierKeyDown(Keys::EVirtualModifierKey key) {
  auto down = [](CGKeyCode code) {
    // Asks for the key state at the moment of the call, not for the flags of the last event
    // handled. Keys that exist on both sides are tested with two codes.
    return CGEventSourceKeyState(kCGEventSourceStateCombinedSessionState, code);
  };
  switch (key) {
    case Keys::kModifierAlt:
      return down(58) || down(61);
    case Keys::kModifierShift:
      return down(56) || down(60);
    case Keys::kModifierCmd:
      return down(55);
    case Keys::kModifierCtrl:
      return down(59) || down(62);
  }
  return false;
}

Core::CColor GetSystemColor(OSUtils::ESystemColor color) {
  // Indexed by ESystemColor, so names and enum values must stay in step, as must the bound of 3
  // below.
  static const char* const kColors[] = {"textColor", "textBackgroundColor", "windowBackgroundColor",
                                        "controlBackgroundColor"};
  if (color < 0 || color > 3) return Core::CColor(0, 0, 0);
  void* pool = objc_autoreleasePoolPush();
  // The colour is looked up on each call, so a change of the system colours shows at the next one.
  // It is turned into a plain value before the pool that may own the NSColor is popped.
  const Core::CColor result =
      GetColorFromNSColor(objc::Send<id>(objc_getClass("NSColor"), Sel(kColors[color])));
  objc_autoreleasePoolPop(pool);
  return result;
}

// ---- attachments ------------------------------------------------------------

const char* GetGUIWidgetAttributeName() {
  // Built once, because reads and writes must agree on the name; a second call to UniqueName could
  // give a different one.
  static const char* name = UniqueName("m_GUIWidgetBaseMember");
  return name;
}

const char* GetGUIWindowAttributeName() {
  static const char* name = UniqueName("m_GUIWindowBaseMember");
  return name;
}

const char* GetNullWindowAttributeName() {
  return "m_OmberGuiIsNullWindow";
}

void SetGUIWidgetPtr(objc_object* view, IWidget* widget) {
  // The pointer is stored without taking ownership. Pass null before the widget is deleted, or
  // GetGUIWidgetPtr would go on returning it.
  if (view) object_setInstanceVariable(view, GetGUIWidgetAttributeName(), widget);
}

IWidget* GetGUIWidgetPtr(objc_object* view) {
  if (!view) return nullptr;
  // The view's own variable wins; the adapter lookup is asked only when it is missing or null. The
  // lookup's answer is not stored, so it is asked again each time.
  if (auto* widget = static_cast<IWidget*>(ReadPointer(view, GetGUIWidgetAttributeName()))) return widget;
  return gWidgetAdapters ? gWidgetAdapters(view) : nullptr;
}

void SetGUIWindowPtr(objc_object* window, IWindow* window_) {
  if (window) object_setInstanceVariable(window, GetGUIWindowAttributeName(), window_);
}

IWindow* GetGUIWindowPtr(objc_object* window) {
  if (!window) return nullptr;
  if (auto* found = static_cast<IWindow*>(ReadPointer(window, GetGUIWindowAttributeName()))) return found;
  return gWindowAdapters ? gWindowAdapters(window) : nullptr;
}

void SetWidgetAdapterLookup(WidgetAdapterLookup widgets) {
  // Replaces any earlier lookup; null turns the fallback off.
  gWidgetAdapters = widgets;
}

void SetWindowAdapterLookup(WindowAdapterLookup windows) {
  gWindowAdapters = windows;
}

void SetNullWindow(objc_object* window, bool on) {
  // The variable serves as a flag: any non-null pointer means on, which is all that IsNullWindow
  // tests. A class without the variable stays off.
  if (window)
    object_setInstanceVariable(window, GetNullWindowAttributeName(), on ? &gNullWindowMarker : nullptr);
}

bool IsNullWindow(objc_object* window) {
  return ReadPointer(window, GetNullWindowAttributeName()) != nullptr;
}

}  // namespace Omber::GUI::Private::OSUtilsImpl
