/*
 * Checks views from ownership and hit testing through coordinates, callbacks and embedded windows
 * to drawing, bitmap caching and tool tips. The test views are runtime subclasses of one logging
 * view, which carries a name and writes its callbacks to gLog; most tests clear the log, act, and
 * compare the exact sequence of entries. Drawing tests read pixels back from the window's backing
 * store, whose rows count down from the top while window coordinates count up. The PF_SCALE
 * variable sets the scale for some tests, so the fixture clears it on both sides of each one.
 */
#include "AppKitTestSupport.h"

#include <Platform/AppKit/Backends/Null/NullBackend.h>
#include <Platform/Foundation/NSNotificationCenter.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace pf::appkit::test;

std::vector<std::string> gLog;

// The name is read through the runtime because the instance variable is added at run time. The
// lookup includes superclasses, so classes derived from the logging view work too; a view without
// the variable gives "?".
const char* Name(id view) {
  if (!view) return "nil";
  Ivar ivar = class_getInstanceVariable(object_getClass(view), "name");
  return ivar ? *reinterpret_cast<const char**>(reinterpret_cast<char*>(view) + ivar_getOffset(ivar)) : "?";
}
// The view's class must have the "name" variable. Only the pointer is stored, not the characters,
// so the name has to outlive the view; the tests pass string literals.
void SetName(id view, const char* name) {
  Ivar ivar = class_getInstanceVariable(object_getClass(view), "name");
  *reinterpret_cast<const char**>(reinterpret_cast<char*>(view) + ivar_getOffset(ivar)) = name;
}

// A view with a name that logs its callbacks, its dealloc included.
Class LoggingView() {
  return Subclass(objc_getClass("NSView"), "LoggingView", [](Class c) {
    // Instance variables can be added only while a class is being built, before it is registered.
    // The 3 is the alignment as a power of two, 8 bytes.
    class_addIvar(c, "name", sizeof(char*), 3, "*");
    AddMethod(
        c, "dealloc",
        +[](id self, SEL cmd) {
          // Logged first: the name lives in the object's own memory, which is gone once the
          // superclass's dealloc returns.
          gLog.push_back(std::string("dealloc ") + Name(self));
          // The superclass is named outright, not derived from the object's class. For a GlassView
          // that would give LoggingView, whose dealloc is this very method, and the call would
          // never end.
          objc_super super = {self, objc_getClass("NSView")};
          objc::SendSuper<void>(&super, cmd);
        },
        "v@:");
    for (const char* sel : {"viewDidMoveToWindow", "viewDidHide", "viewDidUnhide"})
      AddMethod(
          c, sel, +[](id self, SEL cmd) { gLog.push_back(std::string(sel_getName(cmd)) + " " + Name(self)); },
          "v@:");
    AddMethod(
        c, "onFrame:",
        +[](id self, SEL, id note) {
          // Names both the view whose frame changed and the view observing it, as in "frame b seen
          // by a".
          gLog.push_back(std::string("frame ") + Name(objc::Send<id>(note, Sel("object"))) + " seen by " +
                         Name(self));
        },
        "v@:@");
  });
}

// Returns a view the caller owns. The class must be the logging view or derive from it, since
// SetName needs its variable.
id Named(Class cls, const char* name, NSRect frame) {
  id view = NewView(cls, frame);
  SetName(view, name);
  return view;
}

// A view that refuses every hit (hitTest: answers nil).
Class GlassView() {
  // Built on the logging view, so it inherits the name and the logging and differs only in its hit
  // test.
  return Subclass(LoggingView(), "GlassView", [](Class c) {
    AddMethod(
        c, "hitTest:", +[](id, SEL, NSPoint) -> id { return nullptr; }, "@@:{CGPoint=dd}");
  });
}

// Views that fill the rectangle (0, 0, 4, 4) of their own coordinates red,
// flipped or not, and log the rectangles being drawn.
void DrawCorner(id self, SEL, NSRect) {
  const NSRect* rects = nullptr;
  NSInteger count = 0;
  // The view lends its list of dirty rectangles; it is read here during drawing and not freed.
  objc::Send<void, const NSRect**, NSInteger*>(self, Sel("getRectsBeingDrawn:count:"), &rects, &count);
  std::string line = std::string("draw ") + Name(self);
  // Each rectangle is appended as x,y,WxH with fractions cut off, such as "draw plain 1,2,3x4
  // 20,30,2x2".
  for (NSInteger i = 0; i < count; ++i)
    line += " " + std::to_string(static_cast<int>(rects[i].origin.x)) + "," +
            std::to_string(static_cast<int>(rects[i].origin.y)) + "," +
            std::to_string(static_cast<int>(rects[i].size.width)) + "x" +
            std::to_string(static_cast<int>(rects[i].size.height));
  gLog.push_back(line);
  // The same fill for both kinds of view: it lands at the bottom left of an unflipped view and at
  // the top left of a flipped one.
  Fill(NSMakeRect(0, 0, 4, 4), 0xFFFF0000u);
}
Class CornerView(bool flipped) {
  // The runtime knows classes by name, so the two variants need different names.
  return Subclass(LoggingView(), flipped ? "FlippedCornerView" : "CornerView", [flipped](Class c) {
    AddMethod(c, "drawRect:", DrawCorner, "v@:{CGRect={CGPoint=dd}{CGSize=dd}}");
    if (flipped)
      AddMethod(
          c, "isFlipped", +[](id, SEL) -> BOOL { return YES; }, "c@:");
  });
}

class NSViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gLog.clear();
    // A scale set in the environment the tests are started from would change the pixel positions
    // they expect.
    unsetenv("PF_SCALE");
  }
  void TearDown() override {
    Drain();
    // Some tests set the variable to 2; the next test must not inherit it.
    unsetenv("PF_SCALE");
  }
};

TEST_F(NSViewTest, RemovalReleasesAndDeallocRunsThroughTheSubclassChain) {
  id parent = Named(LoggingView(), "parent", NSMakeRect(0, 0, 50, 50));
  id child = Named(LoggingView(), "child", NSMakeRect(0, 0, 10, 10));
  id grandchild = Named(LoggingView(), "grandchild", NSMakeRect(0, 0, 5, 5));
  objc::Send<void, id>(parent, Sel("addSubview:"), child);
  objc::Send<void, id>(child, Sel("addSubview:"), grandchild);
  Release(child);
  Release(grandchild);
  // The test's references to child and grandchild are gone, yet neither is deallocated: each
  // superview holds its subviews.
  EXPECT_TRUE(gLog.empty());

  // The array of subviews may be autoreleased and hold the child. Emptying this pool now makes the
  // parent's reference the last one, so the child dies right at its removal and not at some later
  // drain.
  void* pool = objc_autoreleasePoolPush();
  id subviews = objc::Send<id>(parent, Sel("subviews"));
  ASSERT_EQ(objc::Send<NSUInteger>(subviews, Sel("count")), 1u);
  id first = objc::Send<id, NSUInteger>(subviews, Sel("objectAtIndex:"), 0);
  EXPECT_EQ(first, child);
  objc_autoreleasePoolPop(pool);

  objc::Send<void>(child, Sel("removeFromSuperview"));
  // The child comes first because it logs before its superclass's dealloc, which is what lets go
  // of the grandchild.
  EXPECT_EQ(gLog, (std::vector<std::string>{"dealloc child", "dealloc grandchild"}));
  EXPECT_EQ(objc::Send<NSUInteger>(parent, Sel("subviewCount")), 0u);
  Release(parent);
}

TEST_F(NSViewTest, HitTestFallsThroughViewsThatRefuseToTheOnesBehind) {
  id root = Named(LoggingView(), "root", NSMakeRect(0, 0, 100, 100));
  id back = Named(LoggingView(), "back", NSMakeRect(10, 10, 50, 50));
  id glass = Named(GlassView(), "glass", NSMakeRect(0, 0, 100, 100));
  id hidden = Named(LoggingView(), "hidden", NSMakeRect(0, 0, 100, 100));
  // Later subviews lie in front, so the order from the front is hidden, glass, back. The first two
  // cover all of root, and the search must pass through both.
  for (id view : {back, glass, hidden}) {
    objc::Send<void, id>(root, Sel("addSubview:"), view);
    Release(view);
  }
  objc::Send<void, BOOL>(hidden, Sel("setHidden:"), YES);

  struct Case {
    NSPoint point;
    // "back" covers 10 up to 60: 59.5 is inside. (5, 5) is within root alone. (100, 100) is on
    // root's far edge, which no longer belongs to it, so the answer is nil.
    const char* expected;
  } const cases[] = {{{20, 20}, "back"}, {{5, 5}, "root"}, {{100, 100}, "nil"}, {{59.5, 59.5}, "back"}};
  for (const Case& c : cases)
    EXPECT_STREQ(Name(objc::Send<id, NSPoint>(root, Sel("hitTest:"), c.point)), c.expected)
        << c.point.x << "," << c.point.y;
  Release(root);
}

TEST_F(NSViewTest, ConvertsPointsThroughFlippedAndUnflippedAncestors) {
  id window = NewWindow(NSMakeRect(0, 0, 200, 100), 1);
  id content = objc::Send<id>(window, Sel("contentView"));
  id flipped = Named(CornerView(true), "flipped", NSMakeRect(10, 20, 100, 50));
  id inner = Named(LoggingView(), "inner", NSMakeRect(5, 5, 20, 20));  // unflipped inside a flipped view
  objc::Send<void, id>(content, Sel("addSubview:"), flipped);
  objc::Send<void, id>(flipped, Sel("addSubview:"), inner);
  // The flipped view's top-left is window (10, 70); the inner view's bottom-left
  // is 5 + 20 points down from that: window (15, 45).
  const NSPoint topLeft =
      objc::Send<NSPoint, NSPoint, id>(flipped, Sel("convertPoint:toView:"), NSMakePoint(0, 0), nullptr);
  EXPECT_DOUBLE_EQ(topLeft.x, 10);
  EXPECT_DOUBLE_EQ(topLeft.y, 70);
  const NSPoint origin =
      objc::Send<NSPoint, NSPoint, id>(inner, Sel("convertPoint:toView:"), NSMakePoint(0, 0), nullptr);
  EXPECT_DOUBLE_EQ(origin.x, 15);
  EXPECT_DOUBLE_EQ(origin.y, 45);
  // The way back from the window: x is 15 - 10 = 5, and y, counted down from the flipped view's
  // top at 70, is 70 - 45 = 25.
  const NSPoint back =
      objc::Send<NSPoint, NSPoint, id>(flipped, Sel("convertPoint:fromView:"), NSMakePoint(15, 45), nullptr);
  EXPECT_DOUBLE_EQ(back.x, 5);
  EXPECT_DOUBLE_EQ(back.y, 25);
  // Window (16, 46) is one point right of and above the inner view's corner at (15, 45), so the
  // hit test must apply both conversions on its way down.
  EXPECT_STREQ(Name(objc::Send<id, NSPoint>(content, Sel("hitTest:"), NSMakePoint(16, 46))), "inner");
  Release(flipped);
  Release(inner);
  Release(window);
}

TEST_F(NSViewTest, MovesBetweenWindowsFrameNotificationsAndHideCallbacksReachTheViews) {
  id window = NewWindow(NSMakeRect(0, 0, 100, 100), 1);
  id a = Named(LoggingView(), "a", NSMakeRect(0, 0, 50, 50));
  id b = Named(LoggingView(), "b", NSMakeRect(0, 0, 10, 10));
  id c = Named(LoggingView(), "c", NSMakeRect(0, 0, 10, 10));
  objc::Send<void, id>(a, Sel("addSubview:"), b);
  objc::Send<void, id>(a, Sel("addSubview:"), c);
  objc::Send<void, BOOL>(c, Sel("setHidden:"),
                         YES);  // no callback: a is not in a window, but still hidden itself
  gLog.clear();
  objc::Send<void, id>(objc::Send<id>(window, Sel("contentView")), Sel("addSubview:"), a);
  // The moved view is told first, then its subviews in order. Being hidden doesn't keep c from
  // being told.
  EXPECT_EQ(gLog, (std::vector<std::string>{"viewDidMoveToWindow a", "viewDidMoveToWindow b",
                                            "viewDidMoveToWindow c"}));

  gLog.clear();
  id center = objc::Send<id>(objc_getClass("NSNotificationCenter"), Sel("defaultCenter"));
  CFStringRef name =
      CFStringCreateWithCString(nullptr, "NSViewFrameDidChangeNotification", kCFStringEncodingUTF8);
  // The observer is a, but only for notifications about b, so the change of a's own frame below
  // isn't logged.
  objc::Send<void, id, SEL, CFStringRef, id>(center, Sel("addObserver:selector:name:object:"), a,
                                             Sel("onFrame:"), name, b);
  objc::Send<void, NSRect>(a, Sel("setFrame:"), NSMakeRect(1, 1, 50, 50));
  objc::Send<void, NSRect>(b, Sel("setFrame:"), NSMakeRect(1, 1, 10, 10));
  objc::Send<void, NSRect>(b, Sel("setFrame:"), NSMakeRect(1, 1, 10, 10));  // unchanged: no notification
  // With posting switched off even a real change of size stays silent, which leaves the first move
  // of b as the only entry.
  objc::Send<void, BOOL>(b, Sel("setPostsFrameChangedNotifications:"), NO);
  objc::Send<void, NSSize>(b, Sel("setFrameSize:"), NSMakeSize(3, 3));
  EXPECT_EQ(gLog, (std::vector<std::string>{"frame b seen by a"}));
  // The center must not be left with an observer that is released at the end of this test.
  objc::Send<void, id>(center, Sel("removeObserver:"), a);
  CFRelease(name);

  gLog.clear();
  objc::Send<void, BOOL>(a, Sel("setHidden:"), YES);
  objc::Send<void, BOOL>(a, Sel("setHidden:"), YES);
  objc::Send<void, BOOL>(a, Sel("setHidden:"), NO);
  // Hiding twice reports once. The callbacks reach b, whose effective visibility changes, but not
  // c, which was hidden before and stays hidden throughout.
  EXPECT_EQ(gLog, (std::vector<std::string>{"viewDidHide a", "viewDidHide b", "viewDidUnhide a",
                                            "viewDidUnhide b"}));
  EXPECT_TRUE(objc::Send<BOOL>(c, Sel("isHiddenOrHasHiddenAncestor")));

  gLog.clear();
  objc::Send<void>(a, Sel("removeFromSuperview"));
  EXPECT_EQ(gLog, (std::vector<std::string>{"viewDidMoveToWindow a", "viewDidMoveToWindow b",
                                            "viewDidMoveToWindow c"}));
  // The window is gone for the whole subtree, not just for the view that was removed. All three
  // views are still alive through the test's own references.
  EXPECT_EQ(objc::Send<id>(b, Sel("window")), nullptr);
  for (id view : {a, b, c}) Release(view);
  Release(window);
}

// The null backend gives a view's embedded window a made-up id and is told of
// each change of its place, of its view's window and visibility, and of its end.
TEST_F(NSViewTest, AnEmbeddedWindowFollowsItsViewThroughTheBackend) {
  using pf::appkit::null::EmbedWindowCall;
  // The backend's record of calls is shared by the whole process, so it is emptied before and
  // after this test.
  pf::appkit::null::ClearEmbedWindowCalls();
  EXPECT_EQ(pf::appkit::GetEmbedWindowID(nullptr), 0u);
  id window = NewWindow(NSMakeRect(0, 0, 100, 100), 1);
  id a = Named(LoggingView(), "a", NSMakeRect(10, 10, 80, 80));
  id b = Named(LoggingView(), "b", NSMakeRect(5, 6, 30, 20));
  objc::Send<void, id>(a, Sel("addSubview:"), b);
  // The first request creates the embedded window, here while the view is not in any window; the
  // later request for b answers the same id and adds no call.
  const unsigned long embed = pf::appkit::GetEmbedWindowID(b);
  ASSERT_NE(embed, 0u);
  EXPECT_EQ(pf::appkit::GetEmbedWindowID(b), embed);
  // This request gives a an embedded window as well, with calls of its own in the record.
  EXPECT_NE(pf::appkit::GetEmbedWindowID(a), embed);
  objc::Send<void, id>(objc::Send<id>(window, Sel("contentView")), Sel("addSubview:"), a);
  objc::Send<void, NSRect>(a, Sel("setFrame:"), NSMakeRect(20, 10, 80, 80));
  objc::Send<void, BOOL>(a, Sel("setHidden:"), YES);
  // Giving up the test's reference first leaves the superview's as the last one, so the removal
  // also destroys b. From here on b serves only as an address to compare.
  Release(b);
  objc::Send<void>(b, Sel("removeFromSuperview"));

  struct Expected {
    EmbedWindowCall::Kind kind;
    bool inWindow;
    NSRect frame;
    bool visible;
  };
  // Frames count from the outermost view above b: 10 + 5 = 15 and 10 + 6 = 16 while a is at (10,
  // 10), then x 25 once a is at x 20. Destroyed outside any superview, b has just its own (5, 6).
  const Expected expected[] = {
      {EmbedWindowCall::kCreated, false, NSMakeRect(15, 16, 30, 20), false},  // in a, outside a window
      {EmbedWindowCall::kChanged, true, NSMakeRect(15, 16, 30, 20), true},    // into the window
      {EmbedWindowCall::kChanged, true, NSMakeRect(25, 16, 30, 20), true},    // its superview moved
      {EmbedWindowCall::kChanged, true, NSMakeRect(25, 16, 30, 20), false},   // its superview hid
      {EmbedWindowCall::kChanged, false, NSMakeRect(25, 16, 30, 20), false},  // out of the window
      {EmbedWindowCall::kDestroyed, false, NSMakeRect(5, 6, 30, 20), false},
  };
  std::vector<EmbedWindowCall> calls;
  // Keeps b's calls and drops those for a's embedded window. The pointer is compared, never
  // followed.
  for (const EmbedWindowCall& call : pf::appkit::null::EmbedWindowCalls())
    if (call.place.view == b) calls.push_back(call);
  // Stops the test on a mismatch, since the loop below uses one index for both lists.
  ASSERT_EQ(calls.size(), std::size(expected));
  for (size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(calls[i].kind, expected[i].kind);
    EXPECT_EQ(calls[i].place.windowID, embed);
    EXPECT_EQ(calls[i].place.window != nullptr, expected[i].inWindow);
    EXPECT_EQ(calls[i].place.frame.origin.x, expected[i].frame.origin.x);
    EXPECT_EQ(calls[i].place.frame.origin.y, expected[i].frame.origin.y);
    EXPECT_EQ(calls[i].place.frame.size.width, expected[i].frame.size.width);
    EXPECT_EQ(calls[i].place.frame.size.height, expected[i].frame.size.height);
    EXPECT_EQ(calls[i].place.visible, expected[i].visible);
  }
  Release(a);
  Release(window);
  pf::appkit::null::ClearEmbedWindowCalls();
}

// A non-flipped view draws with its origin at its bottom-left, a flipped one at
// its top-left; both land in the backing store at the window's scale.
TEST_F(NSViewTest, DrawsIntoTheBackingStoreWithEachViewsOriginAtScaleOneAndTwo) {
  for (int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    gLog.clear();
    // Set before the window is made, so that its backing store has two pixels to the point. Scale
    // 1 has to come first, as the variable stays set until the test ends.
    if (scale == 2) setenv("PF_SCALE", "2", 1);
    id window = NewWindow(NSMakeRect(0, 0, 100, 100), 1);
    id plain = Named(CornerView(false), "plain", NSMakeRect(10, 20, 30, 40));
    id flipped = Named(CornerView(true), "flipped", NSMakeRect(50, 20, 30, 40));
    for (id view : {plain, flipped}) {
      objc::Send<void, id>(objc::Send<id>(window, Sel("contentView")), Sel("addSubview:"), view);
      Release(view);
    }
    objc::Send<void, id>(window, Sel("orderFront:"), nullptr);
    CGContextRef store = pf::appkit::WindowBackingStore(window);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(CGBitmapContextGetWidth(store), 100u * scale);
    // Centres of the 4 x 4 corners: the plain view's bottom-left corner is
    // window (10..14, 20..24), rows 76..79 from the top; the flipped view's top-left
    // corner is window (50..54, 56..60), rows 40..43.
    EXPECT_EQ(Pixel(store, 12 * scale, 78 * scale), 0xFFFF0000u);
    // Sample points scale with the store: (52, 42) at scale 1 is (104, 84) at scale 2.
    EXPECT_EQ(Pixel(store, 52 * scale, 42 * scale), 0xFFFF0000u);
    // The opposite corners: the plain view's top left and the flipped view's bottom left. Red here
    // would mean that a view was drawn the wrong way up.
    EXPECT_EQ(Pixel(store, 12 * scale, 42 * scale), 0xFFECECECu);  // background
    EXPECT_EQ(Pixel(store, 52 * scale, 78 * scale), 0xFFECECECu);

    // Invalidating a part redraws only the views it touches, with that part.
    gLog.clear();
    // The two parts are far apart and stay separate: one drawing pass gets both rectangles, not
    // one large rectangle around them.
    objc::Send<void, NSRect>(plain, Sel("setNeedsDisplayInRect:"), NSMakeRect(1, 2, 3, 4));
    objc::Send<void, NSRect>(plain, Sel("setNeedsDisplayInRect:"), NSMakeRect(20, 30, 2, 2));
    EXPECT_TRUE(objc::Send<BOOL>(window, Sel("viewsNeedDisplay")));
    // Marking only records the need to display; the redraw happens while pending work is drained.
    Drain();
    EXPECT_EQ(gLog, (std::vector<std::string>{"draw plain 1,2,3x4 20,30,2x2"}));
    EXPECT_FALSE(objc::Send<BOOL>(window, Sel("viewsNeedDisplay")));
    Release(window);
  }
}

TEST_F(NSViewTest, ABackingStoreEndsAtTheDrawingLimitAtEveryScale) {
  for (int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    if (scale == 2) setenv("PF_SCALE", "2", 1);
    // The window asks for 20000 pixels across at scale 1 and 40000 at scale 2, and the view is
    // wider still.
    id window = NewWindow(NSMakeRect(0, 0, 20000, 10), 1);
    id view = Named(CornerView(false), "wide", NSMakeRect(0, 0, 30000, 10));
    objc::Send<void, id>(objc::Send<id>(window, Sel("contentView")), Sel("addSubview:"), view);
    Release(view);
    objc::Send<void>(window, Sel("display"));
    CGContextRef store = pf::appkit::WindowBackingStore(window);
    ASSERT_NE(store, nullptr);
    // The limit counts pixels, not points, so the width is the same at both scales. The height is
    // far below it and still follows the scale, 10 rows and then 20.
    EXPECT_EQ(CGBitmapContextGetWidth(store), pf::appkit::kMaxBackingStoreSide);
    EXPECT_EQ(CGBitmapContextGetHeight(store), 10u * static_cast<unsigned>(scale));
    Release(window);
  }
}

TEST_F(NSViewTest, AViewWithAlphaBlendsItsSubtreeOverWhatIsBehind) {
  id window = NewWindow(NSMakeRect(0, 0, 20, 20), 1);
  id view = Named(CornerView(false), "half", NSMakeRect(0, 0, 4, 4));
  // The alpha is the view's own; its drawing code still fills with opaque red.
  objc::Send<void, double>(view, Sel("setAlphaValue:"), 0.5);
  objc::Send<void, id>(objc::Send<id>(window, Sel("contentView")), Sel("addSubview:"), view);
  Release(view);
  objc::Send<void>(window, Sel("display"));
  // Half red over the light gray background.
  const uint32_t pixel = Pixel(pf::appkit::WindowBackingStore(window), 1, 18);
  // The sample is row 18 of 20 from the top, inside the view's bottom 4 points. Red is half of
  // 0xFF plus half of the background's 0xEC, about 0xF6; blue is half of 0xEC, 0x76. The tolerance
  // of 2 allows for rounding, and the result stays opaque.
  EXPECT_EQ(pixel >> 24, 0xFFu);
  EXPECT_NEAR(static_cast<int>((pixel >> 16) & 0xFF), 0xF6, 2);
  EXPECT_NEAR(static_cast<int>(pixel & 0xFF), 0x76, 2);
  Release(window);
}

TEST_F(NSViewTest, CachesTheViewAndItsSubviewsIntoABitmap) {
  setenv("PF_SCALE", "2", 1);
  // Objects autoreleased during the test go with this pool, not with a later one.
  void* pool = objc_autoreleasePoolPush();
  id window = NewWindow(NSMakeRect(0, 0, 100, 100), 1);
  id outer = Named(CornerView(true), "outer", NSMakeRect(0, 0, 40, 40));
  id inner = Named(CornerView(false), "inner", NSMakeRect(20, 20, 10, 10));
  objc::Send<void, id>(objc::Send<id>(window, Sel("contentView")), Sel("addSubview:"), outer);
  objc::Send<void, id>(outer, Sel("addSubview:"), inner);
  Release(outer);
  Release(inner);
  const NSRect frame = objc::Send<NSRect>(outer, Sel("bounds"));
  id rep = objc::Send<id, NSRect>(outer, Sel("bitmapImageRepForCachingDisplayInRect:"), frame);
  // Keeps the bitmap alive by the test's own reference, which is given back below.
  objc::Send<id>(rep, Sel("retain"));
  // 40 points at scale 2 make 80 pixels.
  ASSERT_EQ(objc::Send<NSInteger>(rep, Sel("pixelsWide")), 80);
  objc::Send<void, NSRect, id>(outer, Sel("cacheDisplayInRect:toBitmapImageRep:"), frame, rep);
  CGContextRef pixels = objc::Send<CGContextRef>(rep, Sel("pfContext"));
  // The flipped outer view's corner at the top-left; the inner view (y down
  // 20..30 in the outer view) has its bottom-left corner at rows 26..30.
  EXPECT_EQ(Pixel(pixels, 4, 4), 0xFFFF0000u);
  // Pixel (44, 56) is point (22, 28) of the outer view, inside the inner view's red corner at x 20
  // to 24, rows 26 to 30.
  EXPECT_EQ(Pixel(pixels, 44, 56), 0xFFFF0000u);
  // Point (22, 22) is in the inner view but outside its red corner. It stays fully transparent, so
  // the window's background isn't copied into the bitmap.
  EXPECT_EQ(Pixel(pixels, 44, 44), 0u);
  Release(rep);
  Release(window);
  objc_autoreleasePoolPop(pool);
}

// An object whose class is changed after the fact gets the new class's
// methods; the old class back, the old behaviour again.
TEST_F(NSViewTest, AForeignViewTakesAnotherClassAndGivesItBack) {
  id view = Named(LoggingView(), "foreign", NSMakeRect(0, 0, 10, 10));
  Class own = object_getClass(view);
  // The adopted class adds a method and no instance variable, so an existing object's memory fits
  // it unchanged.
  Class adopted = Subclass(LoggingView(), "AdoptingView", [](Class c) {
    AddMethod(
        c, "acceptsFirstResponder", +[](id, SEL) -> BOOL { return YES; }, "c@:");
  });
  EXPECT_FALSE(objc::Send<BOOL>(view, Sel("acceptsFirstResponder")));
  // The runtime answers the class the object had before.
  EXPECT_EQ(object_setClass(view, adopted), own);
  EXPECT_TRUE(objc::Send<BOOL>(view, Sel("acceptsFirstResponder")));
  object_setClass(view, own);
  EXPECT_FALSE(objc::Send<BOOL>(view, Sel("acceptsFirstResponder")));
  Release(view);
  // The round trip leaves the object whole: it is deallocated once, through its own class.
  EXPECT_EQ(gLog, (std::vector<std::string>{"dealloc foreign"}));
}

// The owner of tool-tip rectangles answers "<user data> <tag's order> @x,y"
// (the point in the view's coordinates), or nil for user data "none".
std::vector<NSInteger> gTipTags;
Class TipOwner() {
  return Subclass(LoggingView(), "TipOwner", [](Class c) {
    AddMethod(
        c, "view:stringForToolTip:point:userData:",
        +[](id, SEL, id, NSInteger tag, NSPoint point, void* data) -> CFStringRef {
          const std::string text = static_cast<const char*>(data);
          if (text == "none") return nullptr;
          // Tags are numbers chosen by the view, so the answer gives the tag's place in gTipTags
          // instead, which is the same on each run.
          const auto order = std::find(gTipTags.begin(), gTipTags.end(), tag) - gTipTags.begin();
          const std::string answer = text + " " + std::to_string(order) + " @" +
                                     std::to_string(static_cast<int>(point.x)) + "," +
                                     std::to_string(static_cast<int>(point.y));
          // The owner keeps the string it answered until its next answer.
          static CFStringRef last = nullptr;
          if (last) CFRelease(last);
          last = CFStringCreateWithCString(nullptr, answer.c_str(), kCFStringEncodingUTF8);
          return last;
        },
        "@@:@q{CGPoint=dd}^v");
  });
}

// Two overlapping rectangles of a flipped view and one that answers nil; an
// unflipped subview without rectangles passes the question to its superview.
TEST_F(NSViewTest, AToolTipComesFromTheLatestRectangleUnderThePointOfTheHitViewOrItsSuperviews) {
  id window = NewWindow(NSMakeRect(0, 0, 200, 100), 1);
  id content = objc::Send<id>(window, Sel("contentView"));
  id panel = Named(CornerView(true), "panel", NSMakeRect(10, 20, 100, 50));  // top-left at window (10, 70)
  id inner = Named(LoggingView(), "inner", NSMakeRect(70, 30, 20, 20));
  objc::Send<void, id>(content, Sel("addSubview:"), panel);
  objc::Send<void, id>(panel, Sel("addSubview:"), inner);
  Release(panel);
  Release(inner);
  id owner = Named(TipOwner(), "owner", NSMakeRect(0, 0, 1, 1));
  // User data travels as a bare pointer that the owner reads later, so the text must stay alive as
  // long as its rectangle; literals do.
  static const char* const kLeft = "left";
  static const char* const kRight = "right";
  static const char* const kNone = "none";
  auto add = [&](NSRect rect, const char* data) {
    // Tags are stored in the order the rectangles are added, which makes left 0, right 1 and none
    // 2.
    gTipTags.push_back(objc::Send<NSInteger, NSRect, id, void*>(panel, Sel("addToolTipRect:owner:userData:"),
                                                                rect, owner, const_cast<char*>(data)));
  };
  add(NSMakeRect(0, 0, 50, 50), kLeft);
  add(NSMakeRect(40, 0, 60, 50), kRight);
  add(NSMakeRect(0, 40, 10, 10), kNone);
  EXPECT_GT(gTipTags[0], 0);
  EXPECT_NE(gTipTags[0], gTipTags[1]);
  Release(owner);  // the view keeps it
  gLog.clear();

  struct Case {
    NSPoint inWindow;
    const char* expected;  // nullptr: no tip
  };
  // A failed ASSERT_TRUE leaves only this lambda, not the test: the remaining cases of the call
  // are skipped and the test goes on.
  auto check = [&](const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      const auto answer = pf::appkit::ToolTipAt(window, c.inWindow);
      if (c.expected) {
        ASSERT_TRUE(answer) << c.expected;
        EXPECT_EQ(answer->text, c.expected);
      } else {
        EXPECT_FALSE(answer) << answer->text;
      }
    }
  };
  // Window (15, 65) is (5, 5) in the panel: 15 - 10 and 70 - 65. Window (12, 22) is (2, 48), which
  // "left" holds too, but the later "none" is asked and its nil is final: there is no falling back
  // to the earlier rectangle.
  check({{{15, 65}, "left 0 @5,5"},
         {{55, 65}, "right 1 @45,5"},   // both hold it: the later one
         {{85, 30}, "right 1 @75,40"},  // over the subview
         {{12, 22}, nullptr},           // the owner answers nil
         {{150, 50}, nullptr},          // outside every rectangle
         {{15, 19}, nullptr}});         // below the view
  // The area is in window coordinates: x is 10 + 40 = 50, and the bottom edge is 70 - 50 = 20.
  const NSRect area = pf::appkit::ToolTipAt(window, NSMakePoint(55, 65))->area;
  EXPECT_EQ(area.origin.x, 50);
  EXPECT_EQ(area.origin.y, 20);
  EXPECT_EQ(area.size.width, 60);

  objc::Send<void, NSInteger>(panel, Sel("removeToolTip:"), gTipTags[1]);
  // With "right" gone the overlap belongs to "left" again, while the point over the subview, x 75
  // in the panel, is in no rectangle.
  check({{{55, 65}, "left 0 @45,5"}, {{85, 30}, nullptr}});
  // The owner survives, held for the two rectangles that are left.
  EXPECT_TRUE(gLog.empty());
  objc::Send<void>(panel, Sel("removeAllToolTips"));
  check({{{15, 65}, nullptr}});
  // Removing the last rectangles lets go of the owner, whose only other reference was released
  // above.
  EXPECT_EQ(gLog, (std::vector<std::string>{"dealloc owner"}));
  gLog.clear();
  gTipTags.clear();
  Release(window);
}

}  // namespace
