/*
 * Drives windows and views through the Objective-C runtime and checks who receives what. Classes
 * built at run time add a "name" ivar and methods that append a line such as "left mouseDown:" to
 * one shared log; the tests post events or dispatch key descriptions, then compare that log with
 * the expected order. The log and the close answer are process-wide, so the fixture resets them
 * before each test. Views belong to their parent once added, while windows are released by the
 * test, or by their own closing where a test closes them.
 */
#include "AppKitTestSupport.h"

#include <Platform/AppKit/NSApplication.h>
#include <Platform/Foundation/NSNotificationCenter.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace pf::appkit::test;

// Filled by the run-time classes' methods, which have no other way back to the test; the order of
// entries is what the tests compare.
std::vector<std::string> gLog;
// What windowShouldClose: answers in a LoggingWindow; read at the moment of the call, so a test
// can change it between two clicks.
BOOL gShouldClose = YES;

// Looks the ivar up by name in the object's own class, so it serves views and windows alike. A
// null object gives "nil", a class without the ivar gives "?".
const char* Name(id object) {
  if (!object) return "nil";
  Ivar ivar = class_getInstanceVariable(object_getClass(object), "name");
  return ivar ? *reinterpret_cast<const char**>(reinterpret_cast<char*>(object) + ivar_getOffset(ivar)) : "?";
}
// Stores the pointer and not the characters, so the string must outlive the object; the tests pass
// literals. Unlike Name, it expects the ivar to exist: the object must come from EventView,
// LoggingWindow or a subclass of these.
template <typename T>
T Named(T object, const char* name) {
  Ivar ivar = class_getInstanceVariable(object_getClass(object), "name");
  *reinterpret_cast<const char**>(reinterpret_cast<char*>(object) + ivar_getOffset(ivar)) = name;
  return object;
}

// One function serves many selectors: the runtime passes the selector that was called, and that
// becomes the second word of the entry.
void LogEvent(id self, SEL cmd, id) {
  gLog.push_back(std::string(Name(self)) + " " + sel_getName(cmd));
}

// A view that logs every event and takes the first responder when `accepts`.
Class EventView(bool accepts) {
  // The two variants get different class names because the runtime knows a class by its name, and
  // their method sets differ.
  return Subclass(objc_getClass("NSView"), accepts ? "AcceptingEventView" : "EventView", [accepts](Class c) {
    // The alignment is given as a power of two: 3 means 1 << 3 = 8 bytes, that of a 64-bit
    // pointer. An ivar can be added only before the class is registered.
    class_addIvar(c, "name", sizeof(char*), 3, "*");
    for (const char* sel : {"mouseDown:", "mouseDragged:", "mouseUp:", "rightMouseDown:", "rightMouseUp:",
                            "keyDown:", "mouseEntered:", "mouseExited:", "mouseMoved:", "scrollWheel:"})
      AddMethod(c, sel, LogEvent, "v@:@");
    if (accepts) {
      AddMethod(
          c, "acceptsFirstResponder", +[](id, SEL) -> BOOL { return YES; }, "c@:");
      // Logs when the first responder moves away, and YES lets it go. Only the accepting variant
      // has this, as only it is meant to hold the first responder.
      AddMethod(
          c, "resignFirstResponder",
          +[](id self, SEL) -> BOOL {
            gLog.push_back(std::string(Name(self)) + " resign");
            return YES;
          },
          "c@:");
    }
  });
}

// A window that logs its closing, its cancelOperation: and unhandled keys.
Class LoggingWindow() {
  return Subclass(objc_getClass("NSWindow"), "LoggingWindow", [](Class c) {
    class_addIvar(c, "name", sizeof(char*), 3, "*");
    AddMethod(
        c, "windowShouldClose:",
        +[](id self, SEL, id) -> BOOL {
          gLog.push_back(std::string(Name(self)) + " shouldClose");
          return gShouldClose;
        },
        "c@:@");
    AddMethod(c, "cancelOperation:", LogEvent, "v@:@");
    // Logs both the observer and the notification's object, so "w willClose w" shows that the
    // window was told of its own closing.
    AddMethod(
        c, "onWillClose:",
        +[](id self, SEL, id note) {
          gLog.push_back(std::string(Name(self)) + " willClose " + Name(objc::Send<id>(note, Sel("object"))));
        },
        "v@:@");
    AddMethod(
        c, "dealloc",
        +[](id self, SEL cmd) {
          // Must come before the call to super, after which the object and its name are gone.
          gLog.push_back(std::string(Name(self)) + " dealloc");
          // A window made later at this address must not reach this one's observer.
          objc::Send<void, id>(objc::Send<id>(objc_getClass("NSNotificationCenter"), Sel("defaultCenter")),
                               Sel("removeObserver:"), self);
          // Naming NSWindow here starts the method search above LoggingWindow; a plain send of
          // dealloc would find this same method again and never end.
          objc_super super = {self, objc_getClass("NSWindow")};
          objc::SendSuper<void>(&super, cmd);
        },
        "v@:");
  });
}

// The parent retains the view, so the creation reference is given up here and the returned pointer
// is borrowed: it is good only while the view stays in its parent.
id AddView(id parent, Class cls, const char* name, NSRect frame) {
  id view = Named(NewView(cls, frame), name);
  objc::Send<void, id>(parent, Sel("addSubview:"), view);
  Release(view);
  return view;
}

id Content(id window) {
  return objc::Send<id>(window, Sel("contentView"));
}

class NSWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gLog.clear();
    // The close button test sets this to NO half-way; left so, a later window would refuse to
    // close.
    gShouldClose = YES;
    // The buttons and modifiers held are process-wide: a test that ends with
    // a button down (or fails half-way) must not hand it to the next one.
    pf::appkit::SetPressedMouseButtons(0);
    pf::appkit::SetModifierFlags(0);
  }
  void TearDown() override { Drain(); }
};

TEST_F(NSWindowTest, StyleMasksGiveTheStandardButtonsTheirState) {
  struct Case {
    NSUInteger style;
    int close, miniaturize, zoom;  // -1 no button, 0 disabled, 1 enabled
  } const cases[] = {
      {0, -1, -1, -1}, {1 | 2 | 8, 1, 0, 1}, {1, 0, 0, 0}, {1 | 2 | 4 | 8, 1, 1, 1}, {1 | 2 | 16, 1, 0, 0}};
  // Style 0 gives no buttons at all, while style 1 gives all three disabled. Adding 2 enables
  // close, 8 zoom and 4 miniaturize, so 1 | 2 | 8 expects 1, 0, 1.
  for (const Case& c : cases) {
    id window = NewWindow(NSMakeRect(0, 0, 50, 50), c.style);
    EXPECT_EQ(objc::Send<NSUInteger>(window, Sel("styleMask")), c.style);
    const int expected[] = {c.close, c.miniaturize, c.zoom};
    for (NSUInteger kind = 0; kind < 3; ++kind) {
      id button = objc::Send<id, NSUInteger>(window, Sel("standardWindowButton:"), kind);
      // A missing button is told apart from a disabled one first, as sending isEnabled to nil
      // would give 0 for both.
      const int state = button ? (objc::Send<BOOL>(button, Sel("isEnabled")) ? 1 : 0) : -1;
      EXPECT_EQ(state, expected[kind]) << "style " << c.style << " button " << kind;
    }
    Release(window);
  }
}

TEST_F(NSWindowTest, TheCloseButtonAsksShouldCloseThenClosesAndReleases) {
  id window = Named(NewWindow(NSMakeRect(0, 0, 50, 50), 1 | 2 | 8, LoggingWindow()), "w");
  id center = objc::Send<id>(objc_getClass("NSNotificationCenter"), Sel("defaultCenter"));
  CFStringRef name =
      CFStringCreateWithCString(nullptr, "NSWindowWillCloseNotification", kCFStringEncodingUTF8);
  // Passing the window as the object too limits the observer to this window's own closing.
  objc::Send<void, id, SEL, CFStringRef, id>(center, Sel("addObserver:selector:name:object:"), window,
                                             Sel("onWillClose:"), name, window);
  CFRelease(name);
  objc::Send<void, id>(window, Sel("makeKeyAndOrderFront:"), nullptr);
  id close = objc::Send<id, NSUInteger>(window, Sel("standardWindowButton:"), 0);
  id zoom = objc::Send<id, NSUInteger>(window, Sel("standardWindowButton:"), 2);

  // A disabled button ignores performClick:, so the window must stay unzoomed.
  objc::Send<void, BOOL>(zoom, Sel("setEnabled:"), NO);
  objc::Send<void, id>(zoom, Sel("performClick:"), nullptr);
  EXPECT_FALSE(objc::Send<BOOL>(window, Sel("isZoomed")));

  // A refusal stops the closing after the question: the window stays visible and neither willClose
  // nor dealloc is logged.
  gShouldClose = NO;
  objc::Send<void, id>(close, Sel("performClick:"), nullptr);
  EXPECT_TRUE(objc::Send<BOOL>(window, Sel("isVisible")));
  EXPECT_EQ(gLog, (std::vector<std::string>{"w shouldClose"}));

  gLog.clear();
  gShouldClose = YES;
  objc::Send<void, id>(close, Sel("performClick:"), nullptr);
  // The closing drops the last reference, so dealloc is logged within the click and the test has
  // no Release. From here on `window` and its buttons must not be used.
  EXPECT_EQ(gLog, (std::vector<std::string>{"w shouldClose", "w willClose w", "w dealloc"}));
  EXPECT_EQ(pf::appkit::KeyWindow(), nullptr);
  EXPECT_TRUE(pf::appkit::OrderedWindows().empty());
}

TEST_F(NSWindowTest, MouseEventsGoToTheViewThatTookTheDownAndKeysUpTheResponderChain) {
  id window = Named(NewWindow(NSMakeRect(0, 0, 100, 100), 1 | 2, LoggingWindow()), "w");
  objc::Send<void, id>(window, Sel("makeKeyAndOrderFront:"), nullptr);
  // The inner view covers 10 to 20 on both axes of the left one, so (20, 50) hits the left view
  // itself and (15, 15) the inner view.
  id left = AddView(Content(window), EventView(true), "left", NSMakeRect(0, 0, 50, 100));
  AddView(Content(window), EventView(false), "right", NSMakeRect(50, 0, 50, 100));
  AddView(left, EventView(false), "inner", NSMakeRect(10, 10, 10, 10));

  Post(window, NSEventTypeLeftMouseDown, NSMakePoint(20, 50));
  EXPECT_EQ(objc::Send<NSUInteger>(objc_getClass("NSEvent"), Sel("pressedMouseButtons")), 1u);
  Post(window, NSEventTypeLeftMouseDragged,
       NSMakePoint(70, 50));  // over the right view: still the left one's
  Post(window, NSEventTypeLeftMouseUp, NSMakePoint(70, 50));
  EXPECT_EQ(objc::Send<NSUInteger>(objc_getClass("NSEvent"), Sel("pressedMouseButtons")), 0u);
  Post(window, NSEventTypeRightMouseDown, NSMakePoint(70, 50));
  Post(window, NSEventTypeLeftMouseDown, NSMakePoint(15, 15));  // the inner view refuses the first responder
  Post(window, NSEventTypeLeftMouseUp, NSMakePoint(15, 15));
  EXPECT_EQ(gLog, (std::vector<std::string>{"left mouseDown:", "left mouseDragged:", "left mouseUp:",
                                            "right rightMouseDown:", "inner mouseDown:", "inner mouseUp:"}));
  // Refusing the first responder does not cost the inner view its mouse events, and the left view
  // keeps the role without being asked to resign.
  EXPECT_EQ(objc::Send<id>(window, Sel("firstResponder")), left);

  gLog.clear();
  pf::appkit::EventDescription key;
  key.type = NSEventTypeKeyDown;
  key.window = window;
  key.characters = key.charactersIgnoringModifiers = "a";
  pf::appkit::DispatchEvent(key);
  key.characters = key.charactersIgnoringModifiers = "\x1b";
  key.keyCode = 53;
  pf::appkit::DispatchEvent(key);
  // The first responder takes "a"; Escape, which no view handles, reaches the
  // window as cancelOperation:.
  EXPECT_EQ(gLog, (std::vector<std::string>{"left keyDown:", "left keyDown:"}));
  gLog.clear();
  // The left view's keyDown: logs and passes nothing on, so it swallowed Escape above. With no
  // view as first responder, the same key gets to the window.
  objc::Send<BOOL, id>(window, Sel("makeFirstResponder:"), nullptr);
  pf::appkit::DispatchEvent(key);
  EXPECT_EQ(gLog, (std::vector<std::string>{"left resign", "w cancelOperation:"}));

  // Removing the first responder's view gives the window the first responder.
  objc::Send<BOOL, id>(window, Sel("makeFirstResponder:"), left);
  // The parent held the last reference to the view, so `left` is not used after this.
  objc::Send<void>(left, Sel("removeFromSuperview"));
  EXPECT_EQ(objc::Send<id>(window, Sel("firstResponder")), window);
  objc::Send<void>(window, Sel("close"));
}

TEST_F(NSWindowTest, TheKeyViewLoopFollowsReadingOrderAndCommandKeysAreKeyEquivalentsFirst) {
  id window = Named(NewWindow(NSMakeRect(0, 0, 100, 100), 1, LoggingWindow()), "w");
  // Inherits the name ivar and the accepting methods, so this view joins the key loop like the
  // others.
  Class takesEquivalents = Subclass(EventView(true), "EquivalentView", [](Class c) {
    AddMethod(
        c, "performKeyEquivalent:",
        +[](id self, SEL, id) -> BOOL {
          gLog.push_back(std::string(Name(self)) + " keyEquivalent");
          return YES;
        },
        "c@:@");
  });
  // Top row: b (right), a (left); bottom: c; d does not accept the first responder.
  AddView(Content(window), EventView(true), "b", NSMakeRect(60, 80, 20, 10));
  AddView(Content(window), EventView(true), "a", NSMakeRect(10, 80, 20, 10));
  AddView(Content(window), EventView(false), "d", NSMakeRect(10, 40, 20, 10));
  AddView(Content(window), takesEquivalents, "c", NSMakeRect(10, 10, 20, 10));
  // The views were added as b, a, d, c, so an order of a, b, c can come only from their positions;
  // y grows upwards, which puts y = 80 in the top row.
  objc::Send<void>(window, Sel("recalculateKeyViewLoop"));
  objc::Send<void, id>(window, Sel("makeKeyAndOrderFront:"), nullptr);
  std::vector<std::string> order;
  // Each round reads first and moves after: the reads give a, b, c, a, and the fourth move leaves
  // b as first responder, which the key test below relies on.
  for (int i = 0; i < 4; ++i) {
    order.push_back(Name(objc::Send<id>(window, Sel("firstResponder"))));
    objc::Send<void, id>(window, Sel("selectNextKeyView:"), nullptr);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c", "a"}));

  // Drops the "resign" entries that walking the loop has logged.
  gLog.clear();
  pf::appkit::EventDescription key;
  key.type = NSEventTypeKeyDown;
  key.window = window;
  key.characters = key.charactersIgnoringModifiers = "c";
  // With Command held, c takes the key although b is the first responder, and its YES keeps
  // keyDown: from b. The same key without the modifier goes to b.
  key.modifierFlags = NSEventModifierFlagCommand;
  pf::appkit::DispatchEvent(key);
  key.modifierFlags = 0;
  pf::appkit::DispatchEvent(key);
  EXPECT_EQ(gLog, (std::vector<std::string>{"c keyEquivalent", "b keyDown:"}));
  Release(window);
}

TEST_F(NSWindowTest, TrackingAreasSeeEntriesMovesAndExitsAndDragsOnlyWhenAsked) {
  id window = Named(NewWindow(NSMakeRect(0, 0, 100, 100), 1, LoggingWindow()), "w");
  id plain = AddView(Content(window), EventView(false), "plain", NSMakeRect(0, 0, 50, 50));
  id dragging = AddView(Content(window), EventView(false), "drag", NSMakeRect(50, 0, 50, 50));
  // The log shows what the two option sets differ in: the plain area reports moves but nothing
  // during drags, the other reports entries during drags but no moves.
  for (auto [view, options] : {std::pair{plain, NSUInteger{0x243}}, std::pair{dragging, NSUInteger{0x641}}}) {
    id area = objc::Send<id>(pf::appkit::TrackingAreaClass(), Sel("alloc"));
    area = objc::Send<id, NSRect, NSUInteger, id, id>(area, Sel("initWithRect:options:owner:userInfo:"),
                                                      NSMakeRect(0, 0, 0, 0), options, view, nullptr);
    objc::Send<void, id>(view, Sel("addTrackingArea:"), area);
    Release(area);
  }
  Post(window, NSEventTypeMouseMoved, NSMakePoint(10, 10));
  Post(window, NSEventTypeMouseMoved, NSMakePoint(20, 10));
  Post(window, NSEventTypeMouseMoved, NSMakePoint(60, 10));
  // Above both views, which end at y = 50, so the drag area is left and nothing is entered.
  Post(window, NSEventTypeMouseMoved, NSMakePoint(60, 90));
  // Pressed outside both views, so neither logs the down, the drags or the up; what follows comes
  // from the tracking areas alone.
  Post(window, NSEventTypeLeftMouseDown, NSMakePoint(20, 90));
  Post(window, NSEventTypeLeftMouseDragged,
       NSMakePoint(20, 10));  // the plain area is not enabled during drags
  Post(window, NSEventTypeLeftMouseDragged, NSMakePoint(60, 10));
  Post(window, NSEventTypeLeftMouseUp, NSMakePoint(60, 10));
  // The point still lies in the drag area: it is the exit event itself, not the position, that
  // ends the tracking there.
  Post(window, NSEventTypeMouseExited, NSMakePoint(60, 10));
  EXPECT_EQ(gLog, (std::vector<std::string>{
                      "plain mouseEntered:", "plain mouseMoved:", "plain mouseMoved:", "plain mouseExited:",
                      "drag mouseEntered:", "drag mouseExited:", "drag mouseEntered:", "drag mouseExited:"}));
  Release(window);
}

TEST_F(NSWindowTest, LevelsOrderWindowsAndChildrenFollowTheirParent) {
  id low = NewWindow(NSMakeRect(0, 0, 10, 10), 1);
  id high = NewWindow(NSMakeRect(0, 0, 10, 10), 1);
  id child = NewWindow(NSMakeRect(0, 0, 10, 10), 0);
  objc::Send<void, NSInteger>(high, Sel("setLevel:"), NSFloatingWindowLevel);
  objc::Send<void, id>(high, Sel("orderFront:"), nullptr);
  // Ordered front after `high`, yet expected behind it, since the level counts before the order of
  // the calls. The list runs from front to back.
  objc::Send<void, id>(low, Sel("makeKeyAndOrderFront:"), nullptr);
  objc::Send<void, id>(child, Sel("orderFront:"), nullptr);
  objc::Send<void, id, NSInteger>(low, Sel("addChildWindow:ordered:"), child, NSWindowAbove);
  EXPECT_EQ(pf::appkit::OrderedWindows(), (std::vector<id>{high, child, low}));
  // The child already hangs from `low`, so this request is refused and `low` stays without a
  // parent.
  objc::Send<void, id, NSInteger>(child, Sel("addChildWindow:ordered:"), low, NSWindowAbove);  // no cycles
  EXPECT_EQ(objc::Send<id>(low, Sel("parentWindow")), nullptr);

  // Hides the child along with its parent and takes the key window away, which then falls to
  // `high`.
  objc::Send<void, id>(low, Sel("orderOut:"), nullptr);
  EXPECT_EQ(pf::appkit::OrderedWindows(), (std::vector<id>{high}));
  EXPECT_EQ(pf::appkit::KeyWindow(), high);  // the front-most window that can take it
  EXPECT_FALSE(objc::Send<BOOL>(child, Sel("isVisible")));
  // A borderless window does not become key; a panel does.
  objc::Send<void>(child, Sel("makeKeyWindow"));
  EXPECT_EQ(pf::appkit::KeyWindow(), high);
  // Has the same style 0 as the child window, so only its class can make the difference.
  id panel = NewWindow(NSMakeRect(0, 0, 10, 10), 0, pf::appkit::PanelClass());
  objc::Send<void, id>(panel, Sel("makeKeyAndOrderFront:"), nullptr);
  EXPECT_EQ(pf::appkit::KeyWindow(), panel);
  for (id w : {panel, child, low, high}) Release(w);
  EXPECT_TRUE(pf::appkit::OrderedWindows().empty());
}

// A transient owner is remembered without a retain and forgotten as either window goes, in
// either order (the sanitized build sees a forgotten one touched); it makes no child window.
TEST_F(NSWindowTest, ATransientOwnerIsForgottenWhenEitherWindowGoes) {
  id owner = NewWindow(NSMakeRect(0, 0, 10, 10), 1);
  id first = NewWindow(NSMakeRect(0, 0, 10, 10), 1);
  id second = NewWindow(NSMakeRect(0, 0, 10, 10), 1);
  pf::appkit::SetTransientOwner(owner, owner);
  EXPECT_EQ(pf::appkit::TransientOwner(owner), nullptr) << "a window owns itself";
  pf::appkit::SetTransientOwner(first, owner);
  pf::appkit::SetTransientOwner(second, owner);
  EXPECT_EQ(pf::appkit::TransientOwner(first), owner);
  EXPECT_EQ(objc::Send<id>(first, Sel("parentWindow")), nullptr);
  // Goes before its owner, and `second` goes after: between them the two releases cover both
  // orders.
  Release(first);
  Release(owner);
  EXPECT_EQ(pf::appkit::TransientOwner(second), nullptr);
  Release(second);
}

TEST_F(NSWindowTest, AModalRunKeepsInputFromOtherWindows) {
  id modal = Named(NewWindow(NSMakeRect(0, 0, 50, 50), 1, LoggingWindow()), "modal");
  id other = Named(NewWindow(NSMakeRect(0, 0, 50, 50), 1, LoggingWindow()), "other");
  id child = NewWindow(NSMakeRect(0, 0, 50, 50), 0);
  objc::Send<void, id, NSInteger>(modal, Sel("addChildWindow:ordered:"), child, NSWindowAbove);
  AddView(Content(modal), EventView(false), "inModal", NSMakeRect(0, 0, 50, 50));
  AddView(Content(other), EventView(false), "inOther", NSMakeRect(0, 0, 50, 50));
  AddView(Content(child), EventView(false), "inChild", NSMakeRect(0, 0, 50, 50));
  id app = objc::Send<id>(objc_getClass("NSApplication"), Sel("sharedApplication"));
  // Queued before the run starts and served by it, as runModalForWindow: does not return until
  // stopModal. The captures by reference hold because the work runs while this function still
  // waits.
  pf::cf::RunLoopPerform(CFRunLoopGetMain(), nullptr, [&] {
    // The same point is clicked in all three windows. Only the modal window and its child log it;
    // the clicks on `other` are dropped, not kept for later.
    for (id w : {other, modal, child}) Post(w, NSEventTypeLeftMouseDown, NSMakePoint(5, 5));
    for (id w : {other, modal, child}) Post(w, NSEventTypeLeftMouseUp, NSMakePoint(5, 5));
    objc::Send<void>(app, Sel("stopModal"));
  });
  const auto code = objc::Send<NSInteger, id>(app, Sel("runModalForWindow:"), modal);
  EXPECT_EQ(code, NSModalResponseStop);
  EXPECT_EQ(gLog, (std::vector<std::string>{
                      "inModal mouseDown:", "inChild mouseDown:", "inModal mouseUp:", "inChild mouseUp:"}));
  EXPECT_EQ(pf::appkit::KeyWindow(), modal);
  // The run is over, so the window that was shut out receives clicks again.
  Post(other, NSEventTypeLeftMouseDown, NSMakePoint(5, 5));
  EXPECT_EQ(gLog.back(), "inOther mouseDown:");
  Post(other, NSEventTypeLeftMouseUp, NSMakePoint(5, 5));
  for (id w : {child, other, modal}) Release(w);
}

}  // namespace
