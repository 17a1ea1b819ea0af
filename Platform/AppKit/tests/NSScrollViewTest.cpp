#include "AppKitTestSupport.h"

#include <Platform/AppKit/NSScrollView.h>

#include <gtest/gtest.h>

namespace {

using namespace pf::appkit::test;

constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF;

// A flipped document 300 x 300: red above y 150, blue below.
Class Document() {
  return Subclass(objc_getClass("NSView"), "ScrollTestDocument", [](Class c) {
    AddMethod(
        c, "isFlipped", +[](id, SEL) -> BOOL { return YES; }, "c@:");
    AddMethod(
        c, "drawRect:",
        +[](id, SEL, NSRect) {
          Fill(NSMakeRect(0, 0, 300, 150), kRed);
          Fill(NSMakeRect(0, 150, 300, 150), kBlue);
        },
        "v@:{CGRect={CGPoint=dd}{CGSize=dd}}");
  });
}
Class FlippedClip() {
  return Subclass(pf::appkit::ClipViewClass(), "ScrollTestFlippedClip", [](Class c) {
    AddMethod(
        c, "isFlipped", +[](id, SEL) -> BOOL { return YES; }, "c@:");
  });
}

void Wheel(id window, NSPoint point, double dx, double dy) {
  pf::appkit::EventDescription event;
  event.type = NSEventTypeScrollWheel;
  event.window = window;
  event.locationInWindow = point;
  event.deltaX = dx;
  event.deltaY = dy;
  pf::appkit::DispatchEvent(event);
}

NSPoint ScrollPosition(id scroll) {
  return objc::Send<NSRect>(objc::Send<id>(scroll, Sel("contentView")), Sel("bounds")).origin;
}

TEST(NSScrollViewTest, TheDocumentScrollsByLinesAndStaysInsideTheClipView) {
  // A 100 x 100 scroll view at the window's top left (window 200 x 200).
  id window = NewWindow(NSMakeRect(0, 0, 200, 200), 1);
  objc::Send<void, id>(window, Sel("makeKeyAndOrderFront:"), nullptr);
  id scroll = NewView(pf::appkit::ScrollViewClass(), NSMakeRect(0, 100, 100, 100));
  objc::Send<void, id>(objc::Send<id>(window, Sel("contentView")), Sel("addSubview:"), scroll);
  Release(scroll);
  // The document view follows the clip view that replaces the first one.
  id old = objc::Send<id>(scroll, Sel("contentView"));
  id clip = NewView(FlippedClip(), objc::Send<NSRect>(old, Sel("frame")));
  objc::Send<void, id>(scroll, Sel("setContentView:"), clip);
  Release(clip);
  id doc = NewView(Document(), NSMakeRect(0, 0, 300, 300));
  objc::Send<void, id>(scroll, Sel("setDocumentView:"), doc);
  Release(doc);
  objc::Send<void, BOOL>(scroll, Sel("setHasVerticalScroller:"), YES);
  objc::Send<void, BOOL>(scroll, Sel("setHasHorizontalScroller:"), YES);
  objc::Send<void, BOOL>(scroll, Sel("setAutohidesScrollers:"), YES);
  objc::Send<void, double>(scroll, Sel("setVerticalLineScroll:"), 20);
  objc::Send<void, double>(scroll, Sel("setHorizontalLineScroll:"), 10);
  EXPECT_EQ(objc::Send<id>(scroll, Sel("documentView")), doc);
  EXPECT_EQ(objc::Send<id>(doc, Sel("superview")), clip);
  const NSSize content = objc::Send<NSSize>(scroll, Sel("contentSize"));
  EXPECT_EQ(content.width, 85);  // both scrollers shown
  EXPECT_EQ(content.height, 85);

  // One line down and one to the right (wheel deltas are up and left).
  Wheel(window, NSMakePoint(50, 150), -1, -1);
  EXPECT_EQ(ScrollPosition(scroll).x, 10);
  EXPECT_EQ(ScrollPosition(scroll).y, 20);
  Wheel(window, NSMakePoint(50, 150), 0, -100);  // past the end: kept inside the document
  EXPECT_EQ(ScrollPosition(scroll).y, 300 - 85);
  EXPECT_DOUBLE_EQ(objc::Send<double>(objc::Send<id>(scroll, Sel("verticalScroller")), Sel("doubleValue")),
                   1.0);
  objc::Send<void, NSPoint>(doc, Sel("scrollPoint:"), NSMakePoint(0, 100));
  EXPECT_EQ(ScrollPosition(scroll).y, 100);

  // Rows 100..185 of the document show: red to 150, blue after; nothing
  // leaks below the scroll view (window rows 100 and down).
  objc::Send<void>(window, Sel("display"));
  CGContextRef store = pf::appkit::WindowBackingStore(window);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(Pixel(store, 20, 10), kRed);
  EXPECT_EQ(Pixel(store, 20, 60), kBlue);
  EXPECT_NE(Pixel(store, 20, 120), kBlue);
  EXPECT_NE(Pixel(store, 150, 60), kBlue);

  // A document that fits hides the scrollers and scrolls back to the top.
  objc::Send<void, NSSize>(doc, Sel("setFrameSize:"), NSMakeSize(50, 50));
  EXPECT_EQ(objc::Send<NSSize>(scroll, Sel("contentSize")).width, 100);
  EXPECT_EQ(ScrollPosition(scroll).y, 0);
  EXPECT_EQ(objc::Send<id>(objc::Send<id>(scroll, Sel("verticalScroller")), Sel("superview")), nullptr);
  objc::Send<void>(window, Sel("close"));
  Drain();
}

}  // namespace
