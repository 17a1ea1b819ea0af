/*
 * These tests drive the Objective-C classes through the runtime: classes are looked up by name,
 * selectors are registered from strings, and objc::Send carries each message. The template
 * arguments spell out the return and argument types, so they have to match the method being
 * called. Each test builds or fetches its own objects and shares no state with the others.
 */
#include <Platform/AppKit/Backends/Null/NullBackend.h>
#include <Platform/AppKit/NSColor.h>
#include <Platform/AppKit/NSScreen.h>
#include <Platform/AppKit/NSView.h>
#include <Platform/AppKit/NSWindow.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

SEL Sel(const char* name) {
  return sel_registerName(name);
}

id HitTest(id view, double x, double y) {
  return objc::Send<id, NSPoint>(view, Sel("hitTest:"), NSMakePoint(x, y));
}

// The caller owns the returned view through alloc and has to release it.
id NewView(double x, double y, double width, double height) {
  return objc::Send<id, NSRect>(objc::Send<id>(objc_getClass("NSView"), Sel("alloc")), Sel("initWithFrame:"),
                                NSMakeRect(x, y, width, height));
}

TEST(AppKitTest, TheNullBackendHasOneScreen) {
  id screen = objc::Send<id>(objc_getClass("NSScreen"), Sel("mainScreen"));
  const NSRect frame = objc::Send<NSRect>(screen, Sel("frame"));
  EXPECT_EQ(frame.size.width, 1920);
  EXPECT_EQ(frame.size.height, 1080);
  CFArrayRef screens = objc::Send<CFArrayRef>(objc_getClass("NSScreen"), Sel("screens"));
  // ASSERT ends the test here on a wrong count, so index 0 is never read from an empty array.
  ASSERT_EQ(CFArrayGetCount(screens), 1);
  EXPECT_EQ(CFArrayGetValueAtIndex(screens, 0), screen);
}

TEST(AppKitTest, HitTestsFindTheTopmostShownViewAndOrderingMovesSiblings) {
  id root = NewView(0, 0, 100, 100);
  id low = NewView(10, 10, 50, 50);
  id high = NewView(20, 20, 50, 50);
  objc::Send<void, id>(root, Sel("addSubview:"), low);
  objc::Send<void, id>(root, Sel("addSubview:"), high);
  // Both frames contain (30, 30): low spans 10 to 60 and high 20 to 70 on each axis. The sibling
  // added last wins.
  EXPECT_EQ(HitTest(root, 30, 30), high);
  EXPECT_EQ(HitTest(root, 15, 15), low);
  EXPECT_EQ(HitTest(root, 5, 5), root);
  // The far edge is exclusive: a width of 100 starting at 0 does not contain x = 100.
  EXPECT_EQ(HitTest(root, 100, 5), nullptr);

  // high is already a subview, so this reorders it to index 0, the back, instead of adding it
  // twice.
  objc::Send<void, id, NSInteger, id>(root, Sel("addSubview:positioned:relativeTo:"), high, NSWindowBelow,
                                      low);
  EXPECT_EQ((objc::Send<id, NSUInteger>(root, Sel("subviewAtIndex:"), 0)), high);
  EXPECT_EQ(HitTest(root, 30, 30), low);
  objc::Send<void, BOOL>(low, Sel("setHidden:"), YES);
  EXPECT_EQ(HitTest(root, 30, 30), high);
  EXPECT_TRUE(objc::Send<BOOL>(low, Sel("isHiddenOrHasHiddenAncestor")));

  // high's origin (20, 20) plus (1, 2) gives (21, 22).
  const NSPoint inRoot = objc::Send<NSPoint, NSPoint, id>(high, Sel("convertPoint:toView:"), {1, 2}, root);
  EXPECT_EQ(inRoot.x, 21);
  EXPECT_EQ(inRoot.y, 22);
  objc::Send<void>(low, Sel("release"));
  objc::Send<void>(high, Sel("release"));
  objc::Send<void>(root, Sel("release"));
}

TEST(AppKitTest, ColoursAreCalibratedRGBAndSystemColoursFollowTheLightTheme) {
  void* pool = objc_autoreleasePoolPush();
  id color = objc::Send<id, CGFloat, CGFloat, CGFloat, CGFloat>(
      objc_getClass("NSColor"), Sel("colorWithCalibratedRed:green:blue:alpha:"), 0.5, 0.25, 1.0, 1.0);
  CGFloat r = 0, g = 0, b = 0, a = 0;
  objc::Send<void, CGFloat*, CGFloat*, CGFloat*, CGFloat*>(color, Sel("getRed:green:blue:alpha:"), &r, &g, &b,
                                                           &a);
  // 0.5, 0.25 and 1.0 are exact in binary, so exact comparison works; 236 / 255 below needs a
  // tolerance.
  EXPECT_EQ(r, 0.5);
  EXPECT_EQ(g, 0.25);
  EXPECT_EQ(b, 1.0);
  auto usingSpace = [&](CFStringRef name) {
    return objc::Send<id, CFStringRef>(color, Sel("colorUsingColorSpaceName:"), name);
  };
  EXPECT_EQ(usingSpace(NSDeviceRGBColorSpace), color);
  EXPECT_EQ(usingSpace(CFSTR("NSNamedColorSpace")), nullptr);
  id window = objc::Send<id>(objc_getClass("NSColor"), Sel("windowBackgroundColor"));
  EXPECT_NEAR(objc::Send<CGFloat>(window, Sel("redComponent")), 236 / 255.0, 1e-9);
  objc_autoreleasePoolPop(pool);
}

}  // namespace
