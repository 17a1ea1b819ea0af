/*
 * Builds the NSWindow and NSPanel classes at run time by registering C++ functions as Objective-C
 * methods. Per-window state sits in a heap record reached through one instance variable, while
 * globals hold the key window, the main window and the order of visible windows. Input enters
 * through DispatchEvent, which applies the modal rules, and SendEvent then picks the view or
 * responder. For drawing, InvalidateWindow gathers dirty rectangles and queues a run loop pass, in
 * which DisplayIfNeeded repaints the backing store and tells the backend. WindowClass must run
 * before any window state is touched, because it finds the variable's offset.
 */
#include <Platform/AppKit/AppKitInternal.h>
#include <Platform/AppKit/NSApplication.h>
#include <Platform/AppKit/NSResponder.h>
#include <Platform/AppKit/NSTextField.h>
#include <Platform/AppKit/NSView.h>
#include <Platform/AppKit/NSWindow.h>
#include <Platform/CoreFoundation/CFRunLoop.h>
#include <Platform/CoreFoundation/CFString.h>
#include <Platform/Foundation/NSNotificationCenter.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using pf::appkit::internal::Sel;
using pf::foundation::Add;

// One record per window, made by Data on first use and deleted in Dealloc. It lives on the heap,
// so a reference to it stays valid across nested calls for as long as the window itself is alive.
struct WindowData {
  NSRect frame = {{0, 0}, {0, 0}};
  NSWindowStyleMask styleMask = 0;
  id contentView = nullptr;  // retained
  // UTF-8 text of the title; titleString is a CFString built from it when someone asks.
  std::string title;
  CFStringRef titleString = nullptr;
  bool visible = false;
  bool releasedWhenClosed = true;
  // Set while Close runs, so that a handler of the will-close notification that calls close again
  // does not start a second round of releases.
  bool closing = false;
  bool opaque = true;
  bool miniaturized = false;
  bool zoomed = false;
  bool ignoresMouseEvents = false;
  bool cursorRectsEnabled = true;
  bool acceptsMouseMoved = false;
  bool autorecalculatesKeyViewLoop = false;
  bool hasShadow = true;
  bool hidesOnDeactivate = false;
  double alpha = 1;
  NSInteger level = 0;
  // Taken from gNextNumber at init. Numbers start at 1, so 0 never names an initialised window.
  NSInteger number = 0;
  id parent = nullptr;                          // not retained
  std::vector<id> children;                     // not retained
  id transientOwner = nullptr;                  // not retained
  std::vector<id> transients;                   // the windows it is the transient owner of (not retained)
  id delegate = nullptr;                        // not retained
  id firstResponder = nullptr;                  // not retained; nil stands for the window itself
  id initialFirstResponder = nullptr;           // not retained
  // Indexed by NSWindowButton: 0 close, 1 miniaturize, 2 zoom.
  id buttons[3] = {nullptr, nullptr, nullptr};  // retained, made on first request
  id defaultButtonCell = nullptr;               // retained
  id fieldEditor = nullptr;                     // retained, made on first request
  // Drawing.
  CGContextRef backingStore = nullptr;
  // The scale the store was made for. DisplayIfNeeded compares it with the current scale to decide
  // whether the store must be replaced.
  double backingScale = 0;
  // Already clipped to the content bounds and never empty rectangles, because InvalidateWindow is
  // what adds them. It merges them into one when the list passes 16.
  std::vector<CGRect> dirty;  // window coordinates
  // Mouse.
  id mouseDownViews[3] = {nullptr, nullptr,
                          nullptr};  // per button (left, right, other), retained from down to up
  // Compared with the areas under the mouse on each update to tell entries from exits.
  // WindowForgetView takes out the areas of a view that leaves.
  std::vector<id> areasInside;       // tracking areas the mouse is in (not retained)
  NSPoint lastMouse = {0, 0};
  // Panels.
  bool floatingPanel = false;
  bool becomesKeyOnlyIfNeeded = false;
  bool worksWhenModal = false;
};

// Byte offset of the record pointer inside a window object. It is 0 until WindowClass has
// registered the class, and Data reads the wrong memory before that.
ptrdiff_t gDataOffset = 0;
id gKeyWindow = nullptr;
id gMainWindow = nullptr;
NSInteger gNextNumber = 1;
// Holds windows without retaining them. Reorder is the one place that inserts; OrderOutWindow and
// Dealloc remove. Within the list, levels normally rise from back to front.
std::vector<id> gOrder;  // visible windows, back to front
// True from the moment a display pass is queued until that pass starts, so many invalidations
// share one pass.
bool gDisplayQueued = false;

// Shown windows with parts to display on the next pass (not retained).
std::vector<id>& WaitingForDisplay() {
  // Allocated once and never freed, so the list has no destructor that could run at exit while
  // windows still use it.
  static auto* windows = new std::vector<id>;
  return *windows;
}

// Finds the record through the offset and creates it on first access, so setters work even before
// init has run. The argument must be a non-nil window or panel: the offset means nothing in other
// objects.
WindowData& Data(id self) {
  auto*& data = *reinterpret_cast<WindowData**>(reinterpret_cast<char*>(self) + gDataOffset);
  if (!data) data = new WindowData;
  return *data;
}

bool Empty(CGRect rect) {
  return CGRectIsNull(rect) || CGRectIsEmpty(rect);
}

// The content area in window coordinates. It equals the whole frame size, since content and frame
// rectangles are the same here (see SameRect).
NSRect ContentBounds(id self) {
  return NSMakeRect(0, 0, Data(self).frame.size.width, Data(self).frame.size.height);
}

pf::appkit::IBackend& Backend() {
  return pf::appkit::Backend();
}

// ---- standard buttons -----------------------------------------------------

struct ButtonData {
  id window;  // not retained
  NSWindowButton kind;
  bool enabled;
};
ptrdiff_t gButtonOffset = 0;
Class ButtonClass();

// Valid only after ButtonClass has set gButtonOffset, and only for objects of that class.
ButtonData& Button(id self) {
  return *reinterpret_cast<ButtonData*>(reinterpret_cast<char*>(self) + gButtonOffset);
}
BOOL ButtonIsEnabled(id self, SEL) {
  return Button(self).enabled ? YES : NO;
}
void ButtonSetEnabled(id self, SEL, BOOL enabled) {
  Button(self).enabled = enabled != NO;
}
// Turns a click into the matching window action, with the button as sender. A button that is
// disabled, hidden or whose window is gone does nothing.
void ButtonPerformClick(id self, SEL, id) {
  ButtonData& button = Button(self);
  if (!button.enabled || !button.window || objc::Send<BOOL>(self, Sel("isHidden"))) return;
  // Indexed by kind, so the order must match NSWindowButton: close, miniaturize, zoom.
  static const char* const kActions[] = {"performClose:", "miniaturize:", "zoom:"};
  objc::Send<void, id>(button.window, Sel(kActions[button.kind]), self);
}
// Registers the button class on the first call; the static makes later calls return the same
// class. Instance variables can be added only before objc_registerClassPair, and the offset is
// read after it, when the layout is final.
Class ButtonClass() {
  static Class cls = [] {
    Class c = objc_allocateClassPair(pf::appkit::ViewClass(), "PFWindowButton", 0);
    class_addIvar(c, "pf_button", sizeof(ButtonData), 3, "{?=@Qc}");
    Add(c, "isEnabled", ButtonIsEnabled, "c@:");
    Add(c, "setEnabled:", ButtonSetEnabled, "v@:c");
    Add(c, "performClick:", ButtonPerformClick, "v@:@");
    objc_registerClassPair(c);
    gButtonOffset = ivar_getOffset(class_getInstanceVariable(c, "pf_button"));
    return c;
  }();
  return cls;
}
// A button is enabled only if the style mask has the bit its action needs. The table is indexed by
// kind, so callers must pass 0 to 2. A mask with only the closable bit enables kind 0 and disables
// kinds 1 and 2.
bool ButtonAllowed(NSWindowStyleMask mask, NSWindowButton kind) {
  static const NSWindowStyleMask kNeeds[] = {NSWindowStyleMaskClosable, NSWindowStyleMaskMiniaturizable,
                                             NSWindowStyleMaskResizable};
  return (mask & kNeeds[kind]) != 0;
}

// ---- ordering -------------------------------------------------------------

void Reorder(id window, bool front, id relativeTo = nullptr) {
  // Taken out first so the window is never listed twice and the searches below cannot find it. A
  // window ordered relative to itself therefore falls back to the level rule.
  gOrder.erase(std::remove(gOrder.begin(), gOrder.end(), window), gOrder.end());
  const NSInteger level = Data(window).level;
  // Above (or below) every window of its level, under every window of a higher level.
  auto at = gOrder.begin();
  if (relativeTo && std::find(gOrder.begin(), gOrder.end(), relativeTo) != gOrder.end()) {
    at = std::find(gOrder.begin(), gOrder.end(), relativeTo);
    if (front) ++at;
  } else if (front) {
    // With levels 0, 0, 3 from back to front, a level 0 window brought to the front goes in at
    // index 2, just under the level 3 window. If no level is higher, it goes to the end.
    at = std::find_if(gOrder.begin(), gOrder.end(), [&](id w) { return Data(w).level > level; });
  } else {
    // Stops at the first window of the same or a higher level. With levels 0, 0, 3, a level 0
    // window sent to the back goes in at index 0, and a level 3 window at index 2.
    at = std::find_if(gOrder.begin(), gOrder.end(), [&](id w) { return Data(w).level >= level; });
  }
  gOrder.insert(at, window);
}

// Shows a window or moves one that is already shown. Visible children are ordered in again after
// their parent, each at the front of its own level, and this recurses down the tree.
void OrderIn(id self, bool front, id relativeTo = nullptr) {
  WindowData& data = Data(self);
  const bool was = data.visible;
  // Set before the invalidation below and before children are handled, since both depend on the
  // visible flag. Ordering in also ends the miniaturized state, whoever asked for it.
  data.visible = true;
  data.miniaturized = false;
  Reorder(self, front, relativeTo);
  // Visible children stay above their parent.
  for (id child : std::vector<id>(data.children))
    if (Data(child).visible) OrderIn(child, true);
  // A window that was hidden is painted in full at once, before the backend hears that it was
  // ordered in. One that was already visible is only restacked and keeps its pixels.
  if (!was) {
    pf::appkit::internal::InvalidateWindow(self, ContentBounds(self));
    objc::Send<void>(self, Sel("displayIfNeeded"));
  }
  Backend().WindowOrdered(self, true);
}

// Asks by message rather than calling CanBecomeKeyWindow, so the NSPanel override and any subclass
// have their say.
bool CanBecomeKey(id window) {
  return objc::Send<BOOL>(window, Sel("canBecomeKeyWindow")) != NO;
}

// Clears the global before sending resignKeyWindow, so code that runs from the notification
// already sees no key window. Does nothing for a window that is not key.
void ResignKey(id self) {
  if (gKeyWindow != self) return;
  gKeyWindow = nullptr;
  objc::Send<void>(self, Sel("resignKeyWindow"));
}

// Gives key status to a window that accepts it; being key already or refusing leaves everything as
// it was. The old key window resigns before the new one is recorded, so resign notifications come
// before become notifications.
void MakeKey(id self) {
  if (gKeyWindow == self || !CanBecomeKey(self)) return;
  if (gKeyWindow) ResignKey(gKeyWindow);
  gKeyWindow = self;
  WindowData& data = Data(self);
  // The initial first responder is used only while the window itself holds the focus. A choice
  // made earlier, or kept from the last time the window was key, stands.
  if (!data.firstResponder && data.initialFirstResponder)
    objc::Send<BOOL, id>(self, Sel("makeFirstResponder:"), data.initialFirstResponder);
  objc::Send<void>(self, Sel("becomeKeyWindow"));
  Backend().WindowMadeKey(self);
}

// Hides a window and, first, its visible children. The backend is told only about windows that
// were visible, but key and main status are cleaned up in either case.
void OrderOutWindow(id self) {
  WindowData& data = Data(self);
  // Loops over a copy, because hiding a child sends notifications whose handlers may change the
  // list of children.
  for (id child : std::vector<id>(data.children))
    if (Data(child).visible) OrderOutWindow(child);
  const bool was = data.visible;
  data.visible = false;
  // Must come before the search for a new key window, or the window being hidden could be chosen
  // again.
  gOrder.erase(std::remove(gOrder.begin(), gOrder.end(), self), gOrder.end());
  if (gKeyWindow == self) {
    ResignKey(self);
    // The front-most window that can take it becomes key.
    for (auto it = gOrder.rbegin(); it != gOrder.rend(); ++it)
      if (CanBecomeKey(*it)) {
        MakeKey(*it);
        // Stops right after MakeKey: its notifications can run code that changes gOrder, which
        // would leave the iterator invalid.
        break;
      }
  }
  if (gMainWindow == self) gMainWindow = nullptr;
  if (was) Backend().WindowOrdered(self, false);
}

// ---- geometry -------------------------------------------------------------

void SetFrameDisplay(id self, SEL, NSRect frame, BOOL) {
  WindowData& data = Data(self);
  if (frame.size.width < 0) frame.size.width = 0;
  if (frame.size.height < 0) frame.size.height = 0;
  const NSRect old = data.frame;
  const bool moved = old.origin.x != frame.origin.x || old.origin.y != frame.origin.y;
  const bool resized = old.size.width != frame.size.width || old.size.height != frame.size.height;
  if (!moved && !resized) return;
  data.frame = frame;
  if (resized) {
    objc::Send<void, NSRect>(data.contentView, Sel("setFrame:"),
                             NSMakeRect(0, 0, frame.size.width, frame.size.height));
    // A resize marks the whole content dirty. This also makes DisplayIfNeeded run, which is where
    // a backing store of the new size is created; a plain move needs no repaint.
    pf::appkit::internal::InvalidateWindow(self, ContentBounds(self));
  }
  Backend().WindowFrameChanged(self);
  // Held through both notifications, since an observer of the first could drop the last reference
  // before the second is posted.
  objc::Send<id>(self, Sel("retain"));
  if (resized) pf::foundation::PostNotification("NSWindowDidResizeNotification", self);
  if (moved) pf::foundation::PostNotification("NSWindowDidMoveNotification", self);
  objc::Send<void>(self, Sel("release"));
}
void SetFrameDisplayAnimate(id self, SEL, NSRect frame, BOOL display, BOOL) {
  objc::Send<void, NSRect, BOOL>(self, Sel("setFrame:display:"), frame, display);
}
void SetFrameOrigin(id self, SEL, NSPoint origin) {
  NSRect frame = Data(self).frame;
  frame.origin = origin;
  objc::Send<void, NSRect, BOOL>(self, Sel("setFrame:display:"), frame, YES);
}
// Screen y grows upwards and a frame's origin is its bottom-left corner, so the height is taken
// off. A top-left point at y 500 with height 300 gives an origin at y 200.
void SetFrameTopLeftPoint(id self, SEL, NSPoint point) {
  NSRect frame = Data(self).frame;
  frame.origin = NSMakePoint(point.x, point.y - frame.size.height);
  objc::Send<void, NSRect, BOOL>(self, Sel("setFrame:display:"), frame, YES);
}
// Keeps the top-left corner in place while the size changes. A frame at y 100 with height 300 has
// its top at 400; for a new height of 200 the origin becomes 100 + 300 - 200 = 200, and the top is
// still at 400.
void SetContentSize(id self, SEL, NSSize size) {
  const NSRect old = Data(self).frame;
  const NSRect frame =
      NSMakeRect(old.origin.x, old.origin.y + old.size.height - size.height, size.width, size.height);
  objc::Send<void, NSRect, BOOL>(self, Sel("setFrame:display:"), frame, YES);
}
NSRect Frame(id self, SEL) {
  return Data(self).frame;
}
// Serves both conversions between content and frame rectangles. They are equal because the frame
// has no room for a title bar, which is also why ContentBounds uses the full frame size.
NSRect SameRect(id, SEL, NSRect rect) {
  return rect;
}
NSRect SameRectForStyle(id, SEL, NSRect rect, NSWindowStyleMask) {
  return rect;
}
// Window coordinates start at the frame's bottom-left corner, so converting to and from the screen
// is a shift by the origin with no scaling.
NSRect ToScreen(id self, SEL, NSRect rect) {
  rect.origin.x += Data(self).frame.origin.x;
  rect.origin.y += Data(self).frame.origin.y;
  return rect;
}
NSRect FromScreen(id self, SEL, NSRect rect) {
  rect.origin.x -= Data(self).frame.origin.x;
  rect.origin.y -= Data(self).frame.origin.y;
  return rect;
}
NSPoint PointToScreen(id self, SEL, NSPoint point) {
  return NSMakePoint(point.x + Data(self).frame.origin.x, point.y + Data(self).frame.origin.y);
}
NSPoint PointFromScreen(id self, SEL, NSPoint point) {
  return NSMakePoint(point.x - Data(self).frame.origin.x, point.y - Data(self).frame.origin.y);
}
void Center(id self, SEL) {
  // Centred across the backend's screen, a third of the way down, and kept
  // inside it: a window larger than the screen shows its top-left corner.
  const NSRect screen = Backend().ScreenFrame();
  const NSSize size = Data(self).frame.size;
  const double top = screen.origin.y + screen.size.height;
  double x = screen.origin.x + std::floor((screen.size.width - size.width) / 2);
  // On a 900 high screen at origin 0, a window 300 high leaves 600 free, so y is 400 and the gap
  // above the window is 200, a third of the free space.
  double y = screen.origin.y + std::floor((screen.size.height - size.height) * 2 / 3);
  x = std::max(x, screen.origin.x);
  // This matters for windows taller than the screen. With a height of 1000 on a 900 high screen, y
  // comes out as -67 above and is lowered to -100, which puts the window's top at 900, the
  // screen's top.
  y = std::min(y, top - size.height);
  objc::Send<void, NSPoint>(self, Sel("setFrameOrigin:"), NSMakePoint(x, y));
}
NSPoint MouseLocation(id self, SEL) {
  return Data(self).lastMouse;
}

// ---- init, content, title -------------------------------------------------

void SetContentView(id self, SEL, id view) {
  WindowData& data = Data(self);
  if (view == data.contentView) return;
  objc::Send<id>(view, Sel("retain"));
  if (id old = data.contentView) {
    // Cleared before the old view is detached, so anything that runs during the detach no longer
    // finds it as the window's content.
    data.contentView = nullptr;
    pf::appkit::internal::SetViewWindow(old, nullptr);
    objc::Send<void>(old, Sel("release"));
  }
  if (view) {
    // The content view has no superview, so a view taken from another hierarchy leaves it first.
    // The retain above keeps the view alive when its superview lets go.
    if (objc::Send<id>(view, Sel("superview"))) objc::Send<void>(view, Sel("removeFromSuperview"));
    data.contentView = view;
    objc::Send<void, NSRect>(view, Sel("setFrame:"), ContentBounds(self));
    pf::appkit::internal::SetViewWindow(view, self);
  }
  pf::appkit::internal::InvalidateWindow(self, ContentBounds(self));
}

// Sets the frame before making the default content view, as that view's size comes from
// ContentBounds. The backing and defer arguments are ignored, and the window starts hidden.
id InitWithContentRect(id self, SEL, NSRect rect, NSWindowStyleMask style, NSUInteger, BOOL) {
  WindowData& data = Data(self);
  data.frame = rect;
  data.styleMask = style;
  data.number = gNextNumber++;
  id view = objc::Send<id, NSRect>(objc::Send<id>(pf::appkit::ViewClass(), Sel("alloc")),
                                   Sel("initWithFrame:"), ContentBounds(self));
  SetContentView(self, nullptr, view);
  // Balances the alloc; SetContentView has taken its own reference.
  objc::Send<void>(view, Sel("release"));
  Backend().WindowCreated(self);
  return self;
}
id ContentView(id self, SEL) {
  return Data(self).contentView;
}
NSWindowStyleMask StyleMask(id self, SEL) {
  return Data(self).styleMask;
}
void SetStyleMask(id self, SEL, NSWindowStyleMask mask) {
  WindowData& data = Data(self);
  data.styleMask = mask;
  // Only buttons already made need an update. Those made later read the mask in
  // StandardWindowButton.
  for (NSWindowButton kind = 0; kind < 3; ++kind)
    if (data.buttons[kind]) Button(data.buttons[kind]).enabled = ButtonAllowed(mask, kind);
  Backend().WindowStyleChanged(self);
}
// Creates the button on first request and returns the same one afterwards. A window without the
// titled style gets nil, even if the button was made earlier. The window owns the button; nothing
// here puts it into a view.
id StandardWindowButton(id self, SEL, NSWindowButton kind) {
  WindowData& data = Data(self);
  if (kind > NSWindowZoomButton || !(data.styleMask & NSWindowStyleMaskTitled)) return nullptr;
  if (!data.buttons[kind]) {
    // Places the buttons side by side: the x positions are 7, 27 and 47 for kinds 0, 1 and 2.
    id button = objc::Send<id, NSRect>(objc::Send<id>(ButtonClass(), Sel("alloc")), Sel("initWithFrame:"),
                                       NSMakeRect(7 + 20.0 * static_cast<double>(kind), 0, 14, 16));
    Button(button) = {self, kind, ButtonAllowed(data.styleMask, kind)};
    data.buttons[kind] = button;
  }
  return data.buttons[kind];
}
// Builds the CFString on first request and caches it. The window keeps the reference, so callers
// must retain the string if they need it beyond a title change.
CFStringRef Title(id self, SEL) {
  WindowData& data = Data(self);
  if (!data.titleString)
    data.titleString = CFStringCreateWithCString(nullptr, data.title.c_str(), kCFStringEncodingUTF8);
  return data.titleString;
}
void SetTitle(id self, SEL, CFStringRef title) {
  WindowData& data = Data(self);
  const char* text = title ? CFStringGetCStringPtr(title, kCFStringEncodingUTF8) : nullptr;
  data.title = text ? text : "";
  CFRelease(data.titleString);
  data.titleString = nullptr;
  Backend().WindowTitleChanged(self);
}

// ---- ordering methods -----------------------------------------------------

BOOL IsVisible(id self, SEL) {
  return Data(self).visible ? YES : NO;
}
void OrderFront(id self, SEL, id) {
  OrderIn(self, true);
}
void OrderBack(id self, SEL, id) {
  OrderIn(self, false);
}
void OrderOut(id self, SEL, id) {
  OrderOutWindow(self);
}
// Only visible windows are searched for the number. If none has it, as with 0, the window goes to
// the front or the back of its own level.
void OrderWindowRelativeTo(id self, SEL, NSInteger place, NSInteger number) {
  if (place == NSWindowOut) return OrderOutWindow(self);
  id other = nullptr;
  for (id w : gOrder)
    if (Data(w).number == number) other = w;
  OrderIn(self, place == NSWindowAbove, other);
}
void MakeKeyWindow(id self, SEL) {
  MakeKey(self);
}
// Ordering in comes first, so the window is visible and painted by the time it becomes key. A
// window that refuses key status is still brought to the front.
void MakeKeyAndOrderFront(id self, SEL, id) {
  OrderIn(self, true);
  MakeKey(self);
}
BOOL IsKeyWindow(id self, SEL) {
  return gKeyWindow == self ? YES : NO;
}
// Also registered as canBecomeMainWindow. A window that is neither titled nor resizable refuses;
// NSPanel overrides the key variant only.
BOOL CanBecomeKeyWindow(id self, SEL) {
  return Data(self).styleMask & (NSWindowStyleMaskTitled | NSWindowStyleMaskResizable) ? YES : NO;
}
BOOL Yes(id, SEL) {
  return YES;
}
void BecomeKeyWindow(id self, SEL) {
  pf::foundation::PostNotification("NSWindowDidBecomeKeyNotification", self);
}
void ResignKeyWindow(id self, SEL) {
  pf::foundation::PostNotification("NSWindowDidResignKeyNotification", self);
}
void MakeMainWindow(id self, SEL) {
  gMainWindow = self;
}
BOOL IsMainWindow(id self, SEL) {
  return gMainWindow == self ? YES : NO;
}
NSInteger WindowNumber(id self, SEL) {
  return Data(self).number;
}
// The flag is set after the window has been hidden. OrderIn clears it, so showing the window by
// any route, not just deminiaturize:, ends the miniaturized state.
void Miniaturize(id self, SEL, id) {
  OrderOutWindow(self);
  Data(self).miniaturized = true;
}
void Deminiaturize(id self, SEL, id) {
  if (Data(self).miniaturized) OrderIn(self, true);
}
BOOL IsMiniaturized(id self, SEL) {
  return Data(self).miniaturized ? YES : NO;
}
void Zoom(id self, SEL, id) {
  Data(self).zoomed = !Data(self).zoomed;
}
BOOL IsZoomed(id self, SEL) {
  return Data(self).zoomed ? YES : NO;
}

// ---- children ---------------------------------------------------------------

void RemoveChildWindow(id self, SEL, id child) {
  auto& children = Data(self).children;
  children.erase(std::remove(children.begin(), children.end(), child), children.end());
  if (child && Data(child).parent == self) Data(child).parent = nullptr;
}
// Links the two windows in both directions without retaining either. A child that already has a
// parent is removed there first, so it is listed once; adding it again to the same parent moves it
// to the end of the list. The ordering argument is ignored.
void AddChildWindow(id self, SEL, id child, NSInteger) {
  if (!child || child == self) return;
  // A window cannot become the child of one of its own descendants.
  for (id w = self; w; w = Data(w).parent)
    if (w == child) return;
  if (id old = Data(child).parent) RemoveChildWindow(old, nullptr, child);
  Data(child).parent = self;
  Data(self).children.push_back(child);
  // Brings a visible child to the front of its level. A hidden child stays hidden until it is
  // ordered in itself.
  if (Data(child).visible) OrderIn(child, true);
}
id ParentWindow(id self, SEL) {
  return Data(self).parent;
}

// ---- closing ----------------------------------------------------------------

void Close(id self, SEL) {
  WindowData& data = Data(self);
  if (data.closing) return;
  data.closing = true;
  // Keeps the window and its record alive to the end of this function, whatever the notification
  // handlers release.
  objc::Send<id>(self, Sel("retain"));
  pf::foundation::PostNotification("NSWindowWillCloseNotification", self);
  OrderOutWindow(self);
  if (data.parent) RemoveChildWindow(data.parent, nullptr, self);
  const bool release = data.releasedWhenClosed;
  // Both flags are handled before the releases, because the last release may delete the record.
  // Nothing may touch data after that.
  data.closing = false;
  // Two releases can follow: this one for the reference held by the window's owner, the next for
  // the retain taken above.
  if (release) objc::Send<void>(self, Sel("release"));
  objc::Send<void>(self, Sel("release"));
}
// The path of the close button. The delegate is asked if it implements windowShouldClose:,
// otherwise the window itself if it does; with no one to ask, the window closes. An answer of NO
// stops it, and so does a style without the closable bit.
void PerformClose(id self, SEL, id sender) {
  WindowData& data = Data(self);
  if (!(data.styleMask & NSWindowStyleMaskClosable)) return;
  const SEL shouldClose = Sel("windowShouldClose:");
  id asked = data.delegate && objc::Send<BOOL, SEL>(data.delegate, Sel("respondsToSelector:"), shouldClose)
                 ? data.delegate
                 : self;
  if (objc::Send<BOOL, SEL>(asked, Sel("respondsToSelector:"), shouldClose) &&
      !objc::Send<BOOL, id>(asked, shouldClose, sender))
    return;
  // Sent as a message so that a subclass's override of close takes part.
  objc::Send<void>(self, Sel("close"));
}
void SetReleasedWhenClosed(id self, SEL, BOOL released) {
  Data(self).releasedWhenClosed = released != NO;
}
BOOL IsReleasedWhenClosed(id self, SEL) {
  return Data(self).releasedWhenClosed ? YES : NO;
}
id Delegate(id self, SEL) {
  return Data(self).delegate;
}
void SetDelegate(id self, SEL, id delegate) {
  Data(self).delegate = delegate;
}

// ---- appearance -------------------------------------------------------------

double AlphaValue(id self, SEL) {
  return Data(self).alpha;
}
void SetAlphaValue(id self, SEL, double alpha) {
  Data(self).alpha = std::clamp(alpha, 0.0, 1.0);
  Backend().WindowAlphaChanged(self);
}
BOOL IsOpaque(id self, SEL) {
  return Data(self).opaque ? YES : NO;
}
void SetOpaque(id self, SEL, BOOL opaque) {
  Data(self).opaque = opaque != NO;
  pf::appkit::internal::InvalidateWindow(self, ContentBounds(self));
}
NSInteger Level(id self, SEL) {
  return Data(self).level;
}
// A visible window moves to the front of its new level at once. A hidden one just stores the
// level, and OrderIn uses it later.
void SetLevel(id self, SEL, NSInteger level) {
  Data(self).level = level;
  if (Data(self).visible) Reorder(self, true);
}
BOOL IgnoresMouseEvents(id self, SEL) {
  return Data(self).ignoresMouseEvents ? YES : NO;
}
void SetIgnoresMouseEvents(id self, SEL, BOOL ignores) {
  Data(self).ignoresMouseEvents = ignores != NO;
}
// Read from the environment on each call. Only the exact text "2" gives 2; an unset variable or
// anything else, such as "2.0", gives 1.
double BackingScaleFactor(id, SEL) {
  const char* scale = std::getenv("PF_SCALE");
  return scale && std::strcmp(scale, "2") == 0 ? 2.0 : 1.0;
}

// ---- responders -------------------------------------------------------------

id FirstResponder(id self, SEL) {
  id first = Data(self).firstResponder;
  return first ? first : self;
}
// Runs the handover: the current responder must resign, then the new one must accept and become
// first responder. If the current one refuses, nothing changes. If the new one refuses, the old
// one has already resigned, so the focus stays with the window and the result is NO.
BOOL MakeFirstResponder(id self, SEL, id responder) {
  WindowData& data = Data(self);
  if (responder == self) responder = nullptr;
  if (responder == data.firstResponder) return YES;
  if (id current = data.firstResponder) {
    if (!objc::Send<BOOL>(current, Sel("resignFirstResponder"))) return NO;
    // Cleared only if it is still the same responder, because resignFirstResponder can itself have
    // moved the focus.
    if (data.firstResponder == current) data.firstResponder = nullptr;
  }
  if (!responder) return YES;
  if (!objc::Send<BOOL>(responder, Sel("acceptsFirstResponder"))) return NO;
  if (!objc::Send<BOOL>(responder, Sel("becomeFirstResponder"))) return NO;
  // A responder may hand the focus on while it takes it (a text field gives it
  // to the field editor): the nested choice stands.
  if (!data.firstResponder) data.firstResponder = responder;
  return YES;
}
// The text view that edits the window's text fields, shared by all of them.
id FieldEditor(id self, SEL, BOOL create, id) {
  WindowData& data = Data(self);
  if (!data.fieldEditor && create) {
    data.fieldEditor = objc::Send<id, NSRect>(objc::Send<id>(pf::appkit::TextViewClass(), Sel("alloc")),
                                              Sel("initWithFrame:"), NSMakeRect(0, 0, 0, 0));
    objc::Send<void, BOOL>(data.fieldEditor, Sel("setFieldEditor:"), YES);
  }
  return data.fieldEditor;
}
id InitialFirstResponder(id self, SEL) {
  return Data(self).initialFirstResponder;
}
void SetInitialFirstResponder(id self, SEL, id view) {
  Data(self).initialFirstResponder = view;
}
// With a first responder, moves to its next or previous valid key view. With none, it goes to the
// initial first responder itself, not to the view after it, and does nothing if that is unset as
// well.
void SelectKeyView(id self, bool forwards) {
  id first = Data(self).firstResponder;
  id start = first ? first : Data(self).initialFirstResponder;
  if (!start) return;
  id next =
      first ? objc::Send<id>(start, Sel(forwards ? "nextValidKeyView" : "previousValidKeyView")) : start;
  if (next) objc::Send<BOOL, id>(self, Sel("makeFirstResponder:"), next);
}
void SelectNextKeyView(id self, SEL, id) {
  SelectKeyView(self, true);
}
void SelectPreviousKeyView(id self, SEL, id) {
  SelectKeyView(self, false);
}

// The key view loop of the window's views in reading order: top to bottom,
// then left to right (window coordinates of each view's top-left corner).
void RecalculateKeyViewLoop(id self, SEL) {
  id content = Data(self).contentView;
  if (!content) return;
  struct Item {
    id view;
    double top, left;
  };
  std::vector<Item> items;
  pf::appkit::internal::ForEachView(content, [&](id view) {
    // The content view is the container and takes no part in the loop.
    if (view == content) return;
    const NSRect bounds = objc::Send<NSRect>(view, Sel("bounds"));
    const NSRect inWindow = objc::Send<NSRect, NSRect, id>(view, Sel("convertRect:toView:"), bounds, nullptr);
    // The top edge is y plus height, because y grows upwards in window coordinates.
    items.push_back({view, inWindow.origin.y + inWindow.size.height, inWindow.origin.x});
  });
  // A larger top comes first, then a smaller left. Views with top and left of (90, 50), (90, 10)
  // and (40, 0) are ordered second, first, third. Equal positions keep the order in which
  // ForEachView visited them.
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    return a.top != b.top ? a.top > b.top : a.left < b.left;
  });
  // The modulo closes the loop: with three views, the last links to index 0. A single view links
  // to itself, and with no views the loop body does not run.
  for (size_t i = 0; i < items.size(); ++i)
    objc::Send<void, id>(items[i].view, Sel("setNextKeyView:"), items[(i + 1) % items.size()].view);
  // An initial first responder that was set explicitly is kept. Otherwise the first view in
  // reading order that can become the key view is chosen, if there is one.
  if (!Data(self).initialFirstResponder) {
    for (const Item& item : items)
      if (objc::Send<BOOL>(item.view, Sel("canBecomeKeyView"))) {
        Data(self).initialFirstResponder = item.view;
        break;
      }
  }
}

// The member pointer is a template argument, so each flag gets its own plain function with a
// method's signature, which the runtime can register directly.
template <bool WindowData::*Flag>
void SetFlag(id self, SEL, BOOL value) {
  Data(self).*Flag = value != NO;
}
template <bool WindowData::*Flag>
BOOL GetFlag(id self, SEL) {
  return Data(self).*Flag ? YES : NO;
}
void DisableCursorRects(id self, SEL) {
  Data(self).cursorRectsEnabled = false;
}
void EnableCursorRects(id self, SEL) {
  Data(self).cursorRectsEnabled = true;
}
void IgnoreView(id, SEL, id) {}
void OrderFrontRegardless(id self, SEL) {
  OrderIn(self, true);
}

// ---- events -----------------------------------------------------------------

id MakeEvent(id window, NSEventType type, NSPoint point) {
  pf::appkit::EventDescription description;
  description.type = type;
  description.locationInWindow = point;
  description.window = window;
  description.modifierFlags =
      objc::Send<NSEventModifierFlags>(objc_getClass("NSEvent"), Sel("modifierFlags"));
  return pf::appkit::CreateEvent(description);
}

// Decides whether an area reacts in the window's present state. The drag test comes first and
// overrules the others, so even an always-active area is off during a drag unless it opted in. An
// area with none of the four activity options is never active.
bool AreaActive(id window, id view, NSTrackingAreaOptions options, bool dragging) {
  if (dragging && !(options & NSTrackingEnabledDuringMouseDrag)) return false;
  if (options & (NSTrackingActiveAlways | NSTrackingActiveInActiveApp)) return true;
  if (options & NSTrackingActiveInKeyWindow) return gKeyWindow == window;
  if (options & NSTrackingActiveWhenFirstResponder) return Data(window).firstResponder == view;
  return false;
}

// Sends the entries, exits and moves that a mouse at `point` (window
// coordinates) gives; `inside` false means the mouse left the window.
void UpdateTracking(id self, NSPoint point, bool inside, bool moved, bool dragging) {
  WindowData& data = Data(self);
  struct Hit {
    id area, owner;
    NSTrackingAreaOptions options;
  };
  // Areas that are active and under the mouse. The list stays empty when the mouse is outside the
  // window, so the areas it was in count as left.
  std::vector<Hit> now;
  // All areas still attached to the window's views, hidden ones included. It separates an area the
  // mouse has left, which gets an exit, from one that no longer exists, which must not be
  // messaged.
  std::vector<id> present;
  if (data.contentView) {
    pf::appkit::internal::ForEachView(data.contentView, [&](id view) {
      for (id area : pf::appkit::internal::TrackingAreas(view)) {
        present.push_back(area);
        if (!inside || pf::appkit::internal::IsHiddenOrHasHiddenAncestor(view)) continue;
        const auto options = objc::Send<NSTrackingAreaOptions>(area, Sel("options"));
        if (!AreaActive(self, view, options, dragging)) continue;
        // Areas with the visible-rect option follow the view as it scrolls or resizes; their own
        // rectangle is not read.
        const NSRect rect = options & NSTrackingInVisibleRect ? objc::Send<NSRect>(view, Sel("visibleRect"))
                                                              : objc::Send<NSRect>(area, Sel("rect"));
        const NSPoint local =
            objc::Send<NSPoint, NSPoint, id>(view, Sel("convertPoint:fromView:"), point, nullptr);
        // The left and bottom edges count, the right and top edges do not. An area at x 10 with
        // width 20 covers 10 up to but not including 30, so two areas side by side never both
        // claim their shared edge.
        if (local.x >= rect.origin.x && local.x < rect.origin.x + rect.size.width &&
            local.y >= rect.origin.y && local.y < rect.origin.y + rect.size.height)
          now.push_back({area, objc::Send<id>(area, Sel("owner")), options});
      }
    });
  }
  // Messages are collected first and sent after the walk, because a handler may add or remove
  // views and areas while the lists are still in use.
  std::vector<std::pair<id, SEL>> calls;
  std::vector<id> stillInside;
  // Exits are queued in this loop, before the entries of the next one. An area that became hidden
  // or inactive also counts as left, so a drag gives exits to areas without the drag option, and
  // the update after mouse up lets them be entered again.
  for (id area : data.areasInside) {
    const bool exists = std::find(present.begin(), present.end(), area) != present.end();
    const bool in = std::any_of(now.begin(), now.end(), [&](const Hit& h) { return h.area == area; });
    if (!exists) continue;
    if (in) {
      stillInside.push_back(area);
    } else if (objc::Send<NSTrackingAreaOptions>(area, Sel("options")) & NSTrackingMouseEnteredAndExited) {
      calls.emplace_back(objc::Send<id>(area, Sel("owner")), Sel("mouseExited:"));
    }
  }
  for (const Hit& hit : now) {
    const bool was =
        std::find(data.areasInside.begin(), data.areasInside.end(), hit.area) != data.areasInside.end();
    if (!was) {
      // Recorded even if the area asked for no enter or exit messages, so that a cursor update is
      // sent once per entry rather than on each move.
      stillInside.push_back(hit.area);
      if (hit.options & NSTrackingMouseEnteredAndExited) calls.emplace_back(hit.owner, Sel("mouseEntered:"));
      if (hit.options & NSTrackingCursorUpdate) calls.emplace_back(hit.owner, Sel("cursorUpdate:"));
    }
    if (moved && !dragging && (hit.options & NSTrackingMouseMoved))
      calls.emplace_back(hit.owner, Sel("mouseMoved:"));
  }
  // Stored before any message goes out, so an update triggered from a handler starts from the new
  // state and does not report the same entry twice.
  data.areasInside = stillInside;
  for (const auto& [owner, sel] : calls) {
    if (!owner || !objc::Send<BOOL, SEL>(owner, Sel("respondsToSelector:"), sel)) continue;
    const char* name = sel_getName(sel);
    const NSEventType type = std::strcmp(name, "mouseExited:") == 0  ? NSEventTypeMouseExited
                             : std::strcmp(name, "mouseMoved:") == 0 ? NSEventTypeMouseMoved
                                                                     : NSEventTypeMouseEntered;
    id event = MakeEvent(self, type, point);
    objc::Send<void, id>(owner, sel, event);
    // Balances the reference that MakeEvent returned.
    objc::Send<void>(event, Sel("release"));
  }
}

// Returns null for types that are not presses, releases or drags; SendEvent calls it only for
// those nine.
const char* MouseSelector(NSEventType type) {
  switch (type) {
    case NSEventTypeLeftMouseDown:
      return "mouseDown:";
    case NSEventTypeLeftMouseUp:
      return "mouseUp:";
    case NSEventTypeLeftMouseDragged:
      return "mouseDragged:";
    case NSEventTypeRightMouseDown:
      return "rightMouseDown:";
    case NSEventTypeRightMouseUp:
      return "rightMouseUp:";
    case NSEventTypeRightMouseDragged:
      return "rightMouseDragged:";
    case NSEventTypeOtherMouseDown:
      return "otherMouseDown:";
    case NSEventTypeOtherMouseUp:
      return "otherMouseUp:";
    case NSEventTypeOtherMouseDragged:
      return "otherMouseDragged:";
    default:
      return nullptr;
  }
}
// Maps a press, release or drag to its slot in mouseDownViews: 0 left, 1 right, 2 for everything
// else.
size_t ButtonIndex(NSEventType type) {
  switch (type) {
    case NSEventTypeLeftMouseDown:
    case NSEventTypeLeftMouseUp:
    case NSEventTypeLeftMouseDragged:
      return 0;
    case NSEventTypeRightMouseDown:
    case NSEventTypeRightMouseUp:
    case NSEventTypeRightMouseDragged:
      return 1;
    default:
      return 2;
  }
}

id HitView(id self, NSPoint point) {
  id content = Data(self).contentView;
  return content ? objc::Send<id, NSPoint>(content, Sel("hitTest:"), point) : nullptr;
}

// Routes one event to its receiver. Presses go to the view under the mouse, drags and releases to
// the view that took the press, keys to the first responder and scrolling to the view under the
// mouse.
void SendEvent(id self, SEL, id event) {
  if (!event) return;
  WindowData& data = Data(self);
  const auto type = objc::Send<NSEventType>(event, Sel("type"));
  const NSPoint point = objc::Send<NSPoint>(event, Sel("locationInWindow"));
  // Handlers may close the window, so it is held until the switch is done; the record would go
  // with it otherwise.
  objc::Send<id>(self, Sel("retain"));
  switch (type) {
    case NSEventTypeLeftMouseDown:
    case NSEventTypeRightMouseDown:
    case NSEventTypeOtherMouseDown: {
      data.lastMouse = point;
      if (data.ignoresMouseEvents) break;
      // A left press on a window that is not key makes it key and brings it forward before the
      // press is delivered. Right and other presses leave the key status alone.
      if (type == NSEventTypeLeftMouseDown && gKeyWindow != self && CanBecomeKey(self))
        objc::Send<void, id>(self, Sel("makeKeyAndOrderFront:"), nullptr);
      id view = HitView(self, point);
      if (!view) break;
      // Changing the first responder below can remove the view from the window, so it is held
      // until its handler has returned.
      objc::Send<id>(view, Sel("retain"));
      // The focus moves before mouseDown: is sent, so the view handles the press as first
      // responder if it accepted. A refused change does not stop the press.
      if (type == NSEventTypeLeftMouseDown && view != data.firstResponder &&
          objc::Send<BOOL>(view, Sel("acceptsFirstResponder")))
        objc::Send<BOOL, id>(self, Sel("makeFirstResponder:"), view);
      id& down = data.mouseDownViews[ButtonIndex(type)];
      // A view may be left over in the slot if an earlier press never got its release event. Its
      // reference is given up before the new view is stored.
      objc::Send<void>(down, Sel("release"));
      down = objc::Send<id>(view, Sel("retain"));
      objc::Send<void, id>(view, Sel(MouseSelector(type)), event);
      objc::Send<void>(view, Sel("release"));
      break;
    }
    case NSEventTypeLeftMouseDragged:
    case NSEventTypeRightMouseDragged:
    case NSEventTypeOtherMouseDragged:
    case NSEventTypeLeftMouseUp:
    case NSEventTypeRightMouseUp:
    case NSEventTypeOtherMouseUp: {
      data.lastMouse = point;
      const bool up = type == NSEventTypeLeftMouseUp || type == NSEventTypeRightMouseUp ||
                      type == NSEventTypeOtherMouseUp;
      // Runs before the pressed view is looked up, since a tracking handler may remove that view
      // and empty its slot.
      if (!up) UpdateTracking(self, point, true, true, true);
      id& down = data.mouseDownViews[ButtonIndex(type)];
      // The view that took the press keeps receiving drags and the release even when the mouse is
      // far outside it, or when the window has since begun to ignore the mouse. Only without such
      // a view is the point hit-tested.
      id view = down ? down : (data.ignoresMouseEvents ? nullptr : HitView(self, point));
      if (view) {
        objc::Send<id>(view, Sel("retain"));
        objc::Send<void, id>(view, Sel(MouseSelector(type)), event);
        objc::Send<void>(view, Sel("release"));
      }
      // The slot is checked again because the handler can have removed the view, in which case
      // WindowForgetView has already emptied and released it.
      if (up && down) {
        id released = down;
        // Emptied before the release, so that code run by the view's deallocation does not find a
        // dying view in the slot.
        down = nullptr;
        objc::Send<void>(released, Sel("release"));
      }
      // Tracking catches up after the release was delivered, now with the drag rule off.
      if (up) UpdateTracking(self, point, true, false, false);
      break;
    }
    case NSEventTypeMouseMoved:
    case NSEventTypeMouseEntered:
      data.lastMouse = point;
      UpdateTracking(self, point, true, type == NSEventTypeMouseMoved, false);
      break;
    case NSEventTypeMouseExited:
      // Passing false for inside makes the areas the mouse was in count as left. The last mouse
      // position is not changed.
      UpdateTracking(self, point, false, false, false);
      break;
    case NSEventTypeKeyDown:
      // Command keys are offered to the views as key equivalents first.
      if ((objc::Send<NSEventModifierFlags>(event, Sel("modifierFlags")) & NSEventModifierFlagCommand) &&
          data.contentView && objc::Send<BOOL, id>(data.contentView, Sel("performKeyEquivalent:"), event))
        break;
      // A Command key that no view claimed is delivered as an ordinary key press to the first
      // responder.
      [[fallthrough]];
    case NSEventTypeKeyUp:
    case NSEventTypeFlagsChanged: {
      // This can be the window itself, in which case keyDown: arrives in WindowKeyDown.
      id target = FirstResponder(self, nullptr);
      const char* sel = type == NSEventTypeKeyDown ? "keyDown:"
                        : type == NSEventTypeKeyUp ? "keyUp:"
                                                   : "flagsChanged:";
      objc::Send<id>(target, Sel("retain"));
      objc::Send<void, id>(target, Sel(sel), event);
      objc::Send<void>(target, Sel("release"));
      break;
    }
    // Goes by the mouse position, not by the focus, and never to the view holding a press.
    case NSEventTypeScrollWheel: {
      data.lastMouse = point;
      if (data.ignoresMouseEvents) break;
      if (id view = HitView(self, point)) {
        objc::Send<id>(view, Sel("retain"));
        objc::Send<void, id>(view, Sel("scrollWheel:"), event);
        objc::Send<void>(view, Sel("release"));
      }
      break;
    }
    default:
      break;
  }
  objc::Send<void>(self, Sel("release"));
}

// Either the key code or the character alone is enough, so an event that carries just one of them
// is still recognised.
bool IsEscape(id event) {
  if (objc::Send<unsigned short>(event, Sel("keyCode")) == 53) return true;
  CFStringRef characters = objc::Send<CFStringRef>(event, Sel("charactersIgnoringModifiers"));
  const char* text = characters ? CFStringGetCStringPtr(characters, kCFStringEncodingUTF8) : nullptr;
  return text && std::strcmp(text, "\x1b") == 0;
}
// The last stop for a key press. It tries the views' key equivalents, then turns Escape into
// cancelOperation: for the first responder, and passes the rest to the superclass.
void WindowKeyDown(id self, SEL cmd, id event) {
  // A key that no responder took may be a view's key equivalent (the default
  // button's Return, a button's Escape); keys with Command were offered already.
  id content = Data(self).contentView;
  if (content &&
      !(objc::Send<NSEventModifierFlags>(event, Sel("modifierFlags")) & NSEventModifierFlagCommand) &&
      objc::Send<BOOL, id>(content, Sel("performKeyEquivalent:"), event))
    return;
  if (IsEscape(event)) {
    objc::Send<void, id>(FirstResponder(self, nullptr), Sel("cancelOperation:"), self);
    return;
  }
  // Names the superclass explicitly. Taking it from the object's own class would give NSWindow for
  // a panel, and the call would come straight back here.
  objc_super super = {self, pf::appkit::ResponderClass()};
  objc::SendSuper<void, id>(&super, cmd, event);
}

id DefaultButtonCell(id self, SEL) {
  return Data(self).defaultButtonCell;
}
// The default button cell's button takes Return as its key equivalent; the
// previous default button gives it up.
void SetDefaultButtonCell(id self, SEL, id cell) {
  WindowData& data = Data(self);
  id old = data.defaultButtonCell;
  if (old == cell) return;
  CFStringRef empty = CFStringCreateWithCString(nullptr, "", kCFStringEncodingUTF8);
  CFStringRef ret = CFStringCreateWithCString(nullptr, "\r", kCFStringEncodingUTF8);
  // The new cell is retained before the old one is released further down. Both may be nil: passing
  // nil just removes the default button.
  if (cell) objc::Send<id>(cell, Sel("retain"));
  data.defaultButtonCell = cell;
  if (old) {
    // The old cell loses its key equivalent only if that is still Return, so one that was changed
    // in the meantime is kept.
    if (pf::foundation::Text(objc::Send<CFStringRef>(old, Sel("keyEquivalent"))) == "\r")
      objc::Send<void, CFStringRef>(old, Sel("setKeyEquivalent:"), empty);
    objc::Send<void>(old, Sel("release"));
  }
  if (cell) objc::Send<void, CFStringRef>(cell, Sel("setKeyEquivalent:"), ret);
  CFRelease(ret);
  CFRelease(empty);
}

// ---- drawing ----------------------------------------------------------------

void FillRect(CGContextRef context, CGRect rect, uint32_t pixel) {
  const auto width = static_cast<long>(CGBitmapContextGetWidth(context));
  const auto height = static_cast<long>(CGBitmapContextGetHeight(context));
  const long x0 = std::max(0L, static_cast<long>(std::floor(rect.origin.x)));
  const long x1 = std::min(width, static_cast<long>(std::ceil(rect.origin.x + rect.size.width)));
  const long y0 = std::max(0L, static_cast<long>(std::floor(rect.origin.y)));
  const long y1 = std::min(height, static_cast<long>(std::ceil(rect.origin.y + rect.size.height)));
  auto* bytes = static_cast<unsigned char*>(CGBitmapContextGetData(context));
  const size_t stride = CGBitmapContextGetBytesPerRow(context);
  for (long y = y0; y < y1; ++y) {
    // The first row in memory is the top of the image while y counts from the bottom. In a bitmap
    // 100 high, y 0 is row 99 and y 99 is row 0.
    auto* row = reinterpret_cast<uint32_t*>(bytes + (height - 1 - y) * stride);
    // For a rectangle past the right edge x1 is less than x0: starting at 120 in a bitmap 100 wide
    // gives 120 and 100. The max makes the range empty instead of reversed.
    std::fill(row + x0, row + std::max(x0, x1), pixel);
  }
}

// Repaints what InvalidateWindow collected and returns at once if there is nothing. It checks the
// store, clears the dirty parts to the background, draws the views into them and then informs the
// backend.
void DisplayIfNeeded(id self, SEL) {
  WindowData& data = Data(self);
  if (data.dirty.empty()) return;
  const double scale = objc::Send<double>(self, Sel("backingScaleFactor"));
  // The store ends at the drawing limit; what lies beyond is not drawn.
  const double limit = static_cast<double>(pf::appkit::kMaxBackingStoreSide);
  // Rounded up so a fractional size is fully covered: 100.3 points at scale 2 give 201 pixels. The
  // lower bound of 1 lets a window with no width or height still have a bitmap.
  const auto wide =
      static_cast<size_t>(std::min(limit, std::max(1.0, std::ceil(data.frame.size.width * scale))));
  const auto high =
      static_cast<size_t>(std::min(limit, std::max(1.0, std::ceil(data.frame.size.height * scale))));
  if (!data.backingStore || CGBitmapContextGetWidth(data.backingStore) != wide ||
      CGBitmapContextGetHeight(data.backingStore) != high || data.backingScale != scale) {
    CGContextRelease(data.backingStore);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    data.backingStore = CGBitmapContextCreate(nullptr, wide, high, 8, wide * 4, space, 0x2002);
    CGColorSpaceRelease(space);
    data.backingScale = scale;
    // A new store has none of the old pixels, so the collected parts are replaced by the whole
    // content.
    data.dirty.assign(1, ContentBounds(self));
  }
  std::vector<CGRect> device;
  for (const CGRect& rect : data.dirty) {
    // Edges are rounded outwards to whole pixels. At scale 1 a rectangle from x 10.5 with width 5
    // covers pixels 10 to 16, so its width becomes 6.
    const CGRect r =
        CGRectMake(std::floor(rect.origin.x * scale), std::floor(rect.origin.y * scale),
                   std::ceil((rect.origin.x + rect.size.width) * scale) - std::floor(rect.origin.x * scale),
                   std::ceil((rect.origin.y + rect.size.height) * scale) - std::floor(rect.origin.y * scale));
    device.push_back(r);
    // Wipes the old pixels, because the views draw on top. A window that is not opaque starts from
    // zero pixels, which are fully transparent.
    FillRect(data.backingStore, r, data.opaque ? 0xFFECECECu : 0u);
  }
  // Cleared before the views draw, so that parts they invalidate while drawing are kept for a
  // later pass.
  data.dirty.clear();
  objc::Send<id>(self, Sel("retain"));
  if (id content = data.contentView) {
    const CGRect all = CGRectMake(0, 0, static_cast<double>(wide), static_cast<double>(high));
    // Applied left to right: from the content view to window points, then to device pixels.
    const CGAffineTransform toDevice = CGAffineTransformConcat(pf::appkit::internal::ViewToSuperview(content),
                                                               CGAffineTransformMakeScale(scale, scale));
    pf::appkit::internal::DrawView(content, data.backingStore, toDevice, all, device, scale);
  }
  Backend().WindowDisplayed(self);
  objc::Send<void>(self, Sel("release"));
}
void Display(id self, SEL) {
  pf::appkit::internal::InvalidateWindow(self, ContentBounds(self));
  DisplayIfNeeded(self, nullptr);
}
BOOL ViewsNeedDisplay(id self, SEL) {
  return Data(self).dirty.empty() ? NO : YES;
}

// Unhooks the window from everything that points to it without retaining it, then gives up what it
// owns. The record must outlive the calls that still reach it through Data, so it is deleted near
// the end.
void Dealloc(id self, SEL) {
  WindowData* data = &Data(self);
  Backend().WindowDestroyed(self);
  // A window can go away with a display pass still queued. Off this list, the pass will not
  // message it.
  auto& waiting = WaitingForDisplay();
  waiting.erase(std::remove(waiting.begin(), waiting.end(), self), waiting.end());
  gOrder.erase(std::remove(gOrder.begin(), gOrder.end(), self), gOrder.end());
  if (gKeyWindow == self) gKeyWindow = nullptr;
  if (gMainWindow == self) gMainWindow = nullptr;
  for (id child : data->children) Data(child).parent = nullptr;
  if (data->parent) RemoveChildWindow(data->parent, nullptr, self);
  // Works on a copy, because SetTransientOwner removes each window from this same list.
  for (id transient : std::vector<id>(data->transients)) pf::appkit::SetTransientOwner(transient, nullptr);
  pf::appkit::SetTransientOwner(self, nullptr);
  if (id content = data->contentView) {
    data->contentView = nullptr;
    pf::appkit::internal::SetViewWindow(content, nullptr);
    objc::Send<void>(content, Sel("release"));
  }
  for (id button : data->buttons) {
    if (!button) continue;
    // Makes a click on a button that someone still retains do nothing.
    Button(button).window = nullptr;
    objc::Send<void>(button, Sel("release"));
  }
  for (id view : data->mouseDownViews) objc::Send<void>(view, Sel("release"));
  objc::Send<void>(data->defaultButtonCell, Sel("release"));
  objc::Send<void>(data->fieldEditor, Sel("release"));
  CGContextRelease(data->backingStore);
  CFRelease(data->titleString);
  delete data;
  *reinterpret_cast<WindowData**>(reinterpret_cast<char*>(self) + gDataOffset) = nullptr;
  pf::foundation::DeallocSuper(self, pf::appkit::WindowClass());
}

// ---- NSPanel ----------------------------------------------------------------

BOOL IsFloatingPanel(id self, SEL) {
  return Data(self).floatingPanel ? YES : NO;
}
// Changes the level along with the flag, so a visible panel is restacked at once.
void SetFloatingPanel(id self, SEL, BOOL floating) {
  Data(self).floatingPanel = floating != NO;
  SetLevel(self, nullptr, floating ? NSFloatingWindowLevel : NSNormalWindowLevel);
}
BOOL BecomesKeyOnlyIfNeeded(id self, SEL) {
  return Data(self).becomesKeyOnlyIfNeeded ? YES : NO;
}
void SetBecomesKeyOnlyIfNeeded(id self, SEL, BOOL value) {
  Data(self).becomesKeyOnlyIfNeeded = value != NO;
}
BOOL WorksWhenModal(id self, SEL) {
  return Data(self).worksWhenModal ? YES : NO;
}
void SetWorksWhenModal(id self, SEL, BOOL value) {
  Data(self).worksWhenModal = value != NO;
}

// Runtime type encodings of the geometry structs, which WindowClass joins into method signatures.
// In a signature the return type comes first, then @ for the object and : for the selector, then
// the arguments.
const std::string kRect = "{CGRect={CGPoint=dd}{CGSize=dd}}";
const std::string kPoint = "{CGPoint=dd}";

}  // namespace

namespace pf::appkit::internal {

// Adds a rectangle in window coordinates to the dirty list, clipped to the content; one that lies
// wholly outside is dropped. Nothing is drawn here, so it may be called often and from within
// drawing.
void InvalidateWindow(id window, CGRect rect) {
  WindowData& data = Data(window);
  rect = CGRectIntersection(rect, ContentBounds(window));
  if (Empty(rect)) return;
  data.dirty.push_back(rect);
  // The 17th rectangle collapses the list into one that encloses them all. This repaints more area
  // but bounds the list and the work per view.
  if (data.dirty.size() > 16) {
    CGRect all = CGRectNull;
    for (const CGRect& r : data.dirty) all = CGRectUnion(all, r);
    data.dirty.assign(1, all);
  }
  if (!data.visible) return;  // shown windows only: ordering in displays what collected
  auto& waiting = WaitingForDisplay();
  if (std::find(waiting.begin(), waiting.end(), window) == waiting.end()) waiting.push_back(window);
  if (gDisplayQueued) return;
  gDisplayQueued = true;
  // One pass for every window; a window that goes away leaves the list.
  pf::cf::RunLoopPerform(CFRunLoopGetMain(), nullptr, [] {
    // Cleared first, so an invalidation made while this pass draws can queue another one.
    gDisplayQueued = false;
    auto& list = WaitingForDisplay();
    while (!list.empty()) {
      id next = list.front();
      // Removed before the window draws: drawing may invalidate the same window, which must be
      // able to get back on the list. The list is read afresh each time round, as windows can join
      // or leave it meanwhile.
      list.erase(list.begin());
      objc::Send<void>(next, Sel("displayIfNeeded"));
    }
  });
}

// Drops the window's links to a view, several of which are not retained and would dangle once the
// view is gone. The focus falls back to the window without resignFirstResponder being sent.
void WindowForgetView(id window, id view) {
  WindowData& data = Data(window);
  if (data.firstResponder == view) data.firstResponder = nullptr;
  if (data.initialFirstResponder == view) data.initialFirstResponder = nullptr;
  for (id& down : data.mouseDownViews)
    if (down == view) {
      // The slot held a reference from the press, so it is emptied and released. SendEvent then
      // sends the remaining drags to whatever is under the mouse.
      down = nullptr;
      objc::Send<void>(view, Sel("release"));
    }
  for (id area : TrackingAreas(view))
    data.areasInside.erase(std::remove(data.areasInside.begin(), data.areasInside.end(), area),
                           data.areasInside.end());
}

double WindowScale(id window) {
  return objc::Send<double>(window, Sel("backingScaleFactor"));
}

}  // namespace pf::appkit::internal

namespace pf::appkit {

// Registers the class on the first call and returns the same one afterwards. Each signature must
// match its function's real parameters, since the runtime cannot check them; setFrame:display:,
// for example, returns nothing and takes a rectangle and a BOOL.
Class WindowClass() {
  static Class cls = [] {
    Class c = objc_allocateClassPair(ResponderClass(), "NSWindow", 0);
    // Room for one pointer, with alignment given as a power of two: 3 means 8 bytes. The runtime
    // zeroes new objects, which is how Data recognises a window without a record.
    class_addIvar(c, "pf_windowData", sizeof(void*), 3, "^v");
    const std::string& rect = kRect;
    const std::string& point = kPoint;
    Add(c, "initWithContentRect:styleMask:backing:defer:", InitWithContentRect,
        ("@@:" + rect + "QQc").c_str());
    Add(c, "frame", Frame, (rect + "@:").c_str());
    Add(c, "setFrame:display:", SetFrameDisplay, ("v@:" + rect + "c").c_str());
    Add(c, "setFrame:display:animate:", SetFrameDisplayAnimate, ("v@:" + rect + "cc").c_str());
    Add(c, "setFrameOrigin:", SetFrameOrigin, ("v@:" + point).c_str());
    Add(c, "setFrameTopLeftPoint:", SetFrameTopLeftPoint, ("v@:" + point).c_str());
    Add(c, "setContentSize:", SetContentSize, "v@:{CGSize=dd}");
    Add(c, "contentRectForFrameRect:", SameRect, (rect + "@:" + rect).c_str());
    Add(c, "frameRectForContentRect:", SameRect, (rect + "@:" + rect).c_str());
    Add(c, "convertRectToScreen:", ToScreen, (rect + "@:" + rect).c_str());
    Add(c, "convertRectFromScreen:", FromScreen, (rect + "@:" + rect).c_str());
    Add(c, "convertPointToScreen:", PointToScreen, (point + "@:" + point).c_str());
    Add(c, "convertPointFromScreen:", PointFromScreen, (point + "@:" + point).c_str());
    Add(c, "center", Center, "v@:");
    Add(c, "mouseLocationOutsideOfEventStream", MouseLocation, (point + "@:").c_str());
    Add(c, "styleMask", StyleMask, "Q@:");
    Add(c, "setStyleMask:", SetStyleMask, "v@:Q");
    Add(c, "standardWindowButton:", StandardWindowButton, "@@:Q");
    Add(c, "contentView", ContentView, "@@:");
    Add(c, "setContentView:", SetContentView, "v@:@");
    Add(c, "title", Title, "@@:");
    Add(c, "setTitle:", SetTitle, "v@:@");
    Add(c, "isVisible", IsVisible, "c@:");
    Add(c, "orderFront:", OrderFront, "v@:@");
    Add(c, "orderBack:", OrderBack, "v@:@");
    Add(c, "orderOut:", OrderOut, "v@:@");
    Add(c, "orderWindow:relativeTo:", OrderWindowRelativeTo, "v@:qq");
    Add(c, "makeKeyWindow", MakeKeyWindow, "v@:");
    Add(c, "makeKeyAndOrderFront:", MakeKeyAndOrderFront, "v@:@");
    Add(c, "isKeyWindow", IsKeyWindow, "c@:");
    Add(c, "canBecomeKeyWindow", CanBecomeKeyWindow, "c@:");
    Add(c, "canBecomeMainWindow", CanBecomeKeyWindow, "c@:");
    Add(c, "becomeKeyWindow", BecomeKeyWindow, "v@:");
    Add(c, "resignKeyWindow", ResignKeyWindow, "v@:");
    Add(c, "makeMainWindow", MakeMainWindow, "v@:");
    Add(c, "isMainWindow", IsMainWindow, "c@:");
    Add(c, "windowNumber", WindowNumber, "q@:");
    Add(c, "miniaturize:", Miniaturize, "v@:@");
    Add(c, "deminiaturize:", Deminiaturize, "v@:@");
    Add(c, "isMiniaturized", IsMiniaturized, "c@:");
    Add(c, "zoom:", Zoom, "v@:@");
    Add(c, "isZoomed", IsZoomed, "c@:");
    Add(c, "parentWindow", ParentWindow, "@@:");
    Add(c, "addChildWindow:ordered:", AddChildWindow, "v@:@q");
    Add(c, "removeChildWindow:", RemoveChildWindow, "v@:@");
    Add(c, "close", Close, "v@:");
    Add(c, "performClose:", PerformClose, "v@:@");
    Add(c, "setReleasedWhenClosed:", SetReleasedWhenClosed, "v@:c");
    Add(c, "isReleasedWhenClosed", IsReleasedWhenClosed, "c@:");
    Add(c, "delegate", Delegate, "@@:");
    Add(c, "setDelegate:", SetDelegate, "v@:@");
    Add(c, "alphaValue", AlphaValue, "d@:");
    Add(c, "setAlphaValue:", SetAlphaValue, "v@:d");
    Add(c, "isOpaque", IsOpaque, "c@:");
    Add(c, "setOpaque:", SetOpaque, "v@:c");
    Add(c, "level", Level, "q@:");
    Add(c, "setLevel:", SetLevel, "v@:q");
    Add(c, "ignoresMouseEvents", IgnoresMouseEvents, "c@:");
    Add(c, "setIgnoresMouseEvents:", SetIgnoresMouseEvents, "v@:c");
    Add(c, "backingScaleFactor", BackingScaleFactor, "d@:");
    Add(c, "firstResponder", FirstResponder, "@@:");
    Add(c, "makeFirstResponder:", MakeFirstResponder, "c@:@");
    Add(c, "fieldEditor:forObject:", FieldEditor, "@@:c@");
    Add(c, "initialFirstResponder", InitialFirstResponder, "@@:");
    Add(c, "setInitialFirstResponder:", SetInitialFirstResponder, "v@:@");
    Add(c, "selectNextKeyView:", SelectNextKeyView, "v@:@");
    Add(c, "selectPreviousKeyView:", SelectPreviousKeyView, "v@:@");
    Add(c, "recalculateKeyViewLoop", RecalculateKeyViewLoop, "v@:");
    Add(c, "setAutorecalculatesKeyViewLoop:", SetFlag<&WindowData::autorecalculatesKeyViewLoop>, "v@:c");
    Add(c, "autorecalculatesKeyViewLoop", GetFlag<&WindowData::autorecalculatesKeyViewLoop>, "c@:");
    Add(c, "setAcceptsMouseMovedEvents:", SetFlag<&WindowData::acceptsMouseMoved>, "v@:c");
    Add(c, "acceptsMouseMovedEvents", GetFlag<&WindowData::acceptsMouseMoved>, "c@:");
    Add(c, "setHasShadow:", SetFlag<&WindowData::hasShadow>, "v@:c");
    Add(c, "hasShadow", GetFlag<&WindowData::hasShadow>, "c@:");
    Add(c, "setHidesOnDeactivate:", SetFlag<&WindowData::hidesOnDeactivate>, "v@:c");
    Add(c, "hidesOnDeactivate", GetFlag<&WindowData::hidesOnDeactivate>, "c@:");
    Add(c, "disableCursorRects", DisableCursorRects, "v@:");
    Add(c, "enableCursorRects", EnableCursorRects, "v@:");
    Add(c, "areCursorRectsEnabled", GetFlag<&WindowData::cursorRectsEnabled>, "c@:");
    Add(c, "invalidateCursorRectsForView:", IgnoreView, "v@:@");
    Add(c, "orderFrontRegardless", OrderFrontRegardless, "v@:");
    Add(c, "sendEvent:", SendEvent, "v@:@");
    Add(c, "keyDown:", WindowKeyDown, "v@:@");
    Add(c, "defaultButtonCell", DefaultButtonCell, "@@:");
    Add(c, "setDefaultButtonCell:", SetDefaultButtonCell, "v@:@");
    Add(c, "display", Display, "v@:");
    Add(c, "displayIfNeeded", DisplayIfNeeded, "v@:");
    Add(c, "viewsNeedDisplay", ViewsNeedDisplay, "c@:");
    Add(c, "dealloc", Dealloc, "v@:");
    // Class methods are instance methods of the metaclass, so these two are added there.
    Class meta = object_getClass(reinterpret_cast<id>(c));
    Add(meta, "contentRectForFrameRect:styleMask:", SameRectForStyle, (rect + "@:" + rect + "Q").c_str());
    Add(meta, "frameRectForContentRect:styleMask:", SameRectForStyle, (rect + "@:" + rect + "Q").c_str());
    objc_registerClassPair(c);
    // Read only after registration, when the final layout is known. No window may be used before
    // this line has run.
    gDataOffset = ivar_getOffset(class_getInstanceVariable(c, "pf_windowData"));
    ButtonClass();
    return c;
  }();
  return cls;
}

// A subclass of the window class, so panels use the same record and offset. Its canBecomeKeyWindow
// says yes whatever the style, so a borderless panel can take the keyboard.
Class PanelClass() {
  static Class cls = [] {
    Class c = objc_allocateClassPair(WindowClass(), "NSPanel", 0);
    Add(c, "canBecomeKeyWindow", Yes, "c@:");
    Add(c, "isFloatingPanel", IsFloatingPanel, "c@:");
    Add(c, "setFloatingPanel:", SetFloatingPanel, "v@:c");
    Add(c, "becomesKeyOnlyIfNeeded", BecomesKeyOnlyIfNeeded, "c@:");
    Add(c, "setBecomesKeyOnlyIfNeeded:", SetBecomesKeyOnlyIfNeeded, "v@:c");
    Add(c, "worksWhenModal", WorksWhenModal, "c@:");
    Add(c, "setWorksWhenModal:", SetWorksWhenModal, "v@:c");
    objc_registerClassPair(c);
    return c;
  }();
  return cls;
}

id KeyWindow() {
  return gKeyWindow;
}

// Returns a copy from front to back, the reverse of gOrder, so callers may order windows while
// going through it.
std::vector<id> OrderedWindows() {
  return std::vector<id>(gOrder.rbegin(), gOrder.rend());
}

// Keeps both sides of the link in step: the window's owner and the owner's list. Neither side is
// retained, and Dealloc calls this to unhook both. A nil owner removes the link, and a window
// cannot own itself.
void SetTransientOwner(id window, id owner) {
  if (!window || owner == window) return;
  WindowData& data = Data(window);
  if (data.transientOwner == owner) return;
  if (id old = data.transientOwner) {
    auto& transients = Data(old).transients;
    transients.erase(std::remove(transients.begin(), transients.end(), window), transients.end());
  }
  data.transientOwner = owner;
  if (owner) Data(owner).transients.push_back(window);
  Backend().WindowOwnerChanged(window);
}

id TransientOwner(id window) {
  return window ? Data(window).transientOwner : nullptr;
}

CGContextRef WindowBackingStore(id window) {
  return window ? Data(window).backingStore : nullptr;
}

// Entry point for input. It updates the global button and modifier state, applies the modal rules
// and sends the event to its window.
void DispatchEvent(const EventDescription& description) {
  const NSEventType type = description.type;
  NSUInteger buttons = objc::Send<NSUInteger>(objc_getClass("NSEvent"), internal::Sel("pressedMouseButtons"));
  switch (type) {
    case NSEventTypeLeftMouseDown:
      // One bit per button: 1 left, 2 right, 4 for the others together. With left held the value
      // is 1; pressing right makes it 3, and letting go of left then leaves 2.
      buttons |= 1;
      break;
    case NSEventTypeRightMouseDown:
      buttons |= 2;
      break;
    case NSEventTypeOtherMouseDown:
      buttons |= 4;
      break;
    case NSEventTypeLeftMouseUp:
      buttons &= ~NSUInteger{1};
      break;
    case NSEventTypeRightMouseUp:
      buttons &= ~NSUInteger{2};
      break;
    case NSEventTypeOtherMouseUp:
      buttons &= ~NSUInteger{4};
      break;
    default:
      break;
  }
  // Stored before the checks that may drop the event, so the state stays right for events with no
  // window or those held back by a modal window.
  SetPressedMouseButtons(buttons);
  SetModifierFlags(description.modifierFlags);
  id window = description.window;
  if (!window) return;
  id modal =
      objc::Send<id>(objc::Send<id>(objc_getClass("NSApplication"), internal::Sel("sharedApplication")),
                     internal::Sel("modalWindow"));
  Class windowClass = WindowClass();
  // While another window is modal, an event passes only if it is a move, enter or exit, if its
  // window descends from the modal one, or if its window says it works when modal. The rest are
  // dropped without a message.
  if (modal && objc::Send<BOOL, Class>(modal, internal::Sel("isKindOfClass:"), windowClass) &&
      window != modal) {
    bool allowed =
        type == NSEventTypeMouseMoved || type == NSEventTypeMouseEntered || type == NSEventTypeMouseExited;
    // Climbs the parent chain and stops as soon as it meets the modal window, so children at any
    // depth are let through.
    for (id w = Data(window).parent; w && !allowed; w = Data(w).parent) allowed = w == modal;
    if (!allowed &&
        objc::Send<BOOL, SEL>(window, internal::Sel("respondsToSelector:"), internal::Sel("worksWhenModal")))
      allowed = objc::Send<BOOL>(window, internal::Sel("worksWhenModal")) != NO;
    if (!allowed) return;
  }
  id event = CreateEvent(description);
  objc::Send<void, id>(window, internal::Sel("sendEvent:"), event);
  objc::Send<void>(event, internal::Sel("release"));
}

}  // namespace pf::appkit
