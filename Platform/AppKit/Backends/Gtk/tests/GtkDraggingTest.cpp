// Drags through the X server with the GTK backend: between two windows of
// this process, out to another X client and in from one (XdndPeer, a plain
// GTK program). The pointer and keys move through XTest. Needs a display: the
// test command runs it under Xvfb (no window manager).
#include <Platform/AppKit/Backends/Gtk/tests/support/GtkDisplayTest.h>
#include <Platform/AppKit/Backends/Gtk/tests/support/XdndPeerProcess.h>
#include <Platform/AppKit/NSApplication.h>
#include <Platform/AppKit/NSDragging.h>
#include <Platform/AppKit/NSPasteboard.h>
#include <Platform/AppKit/NSView.h>
#include <Platform/AppKit/NSWindow.h>
#include <Platform/CoreGraphics/CGContext.h>
#include <Platform/CoreGraphics/CGImage.h>
#include <Platform/Foundation/NSArray.h>
#include <Platform/objc/message.h>

#include <gtest/gtest.h>
// After Google Test: Xlib's macros (None, Bool, ...) would change its names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <string>
#include <vector>

namespace {

SEL Sel(const char* name) {
  return sel_registerName(name);
}

CFStringRef TextType() {
  return CFSTR("public.utf8-plain-text");
}

std::string Text(CFStringRef string) {
  const char* text = string ? CFStringGetCStringPtr(string, kCFStringEncodingUTF8) : nullptr;
  return text ? text : "";
}

// What the source and destination heard.
struct DragLog {
  std::vector<NSDragOperation> ended;  // the source's sessions ended with these
  int entered = 0;
  int exited = 0;
  NSDragOperation mask = NSDragOperationNone;  // the last mask a destination saw
  std::string dropped;                         // the text a destination read at the drop ("<none>": no text)
  NSPoint start = {};                          // where the source view began its drag
} gLog;

const char kOurText[] = "dragged out of the framework";
NSDragOperation gSourceMask = NSDragOperationCopy | NSDragOperationMove;

Class DragSourceClass() {
  if (Class existing = objc_getClass("GtkTestDragSource")) return existing;
  Class c = objc_allocateClassPair(objc_getClass("NSObject"), "GtkTestDragSource", 0);
  class_addMethod(c, Sel("draggingSession:sourceOperationMaskForDraggingContext:"),
                  reinterpret_cast<IMP>(+[](id, SEL, id, NSDraggingContext) { return gSourceMask; }),
                  "Q@:@q");
  class_addMethod(c, Sel("draggingSession:endedAtPoint:operation:"),
                  reinterpret_cast<IMP>(+[](id, SEL, id, NSPoint, NSDragOperation operation) {
                    gLog.ended.push_back(operation);
                  }),
                  "v@:@{CGPoint=dd}Q");
  objc_registerClassPair(c);
  return c;
}

// A data provider that gives no data when asked (its source failed).
bool gProvideNothing = false;
Class EmptyProviderClass() {
  if (Class existing = objc_getClass("GtkTestEmptyProvider")) return existing;
  Class c = objc_allocateClassPair(objc_getClass("NSObject"), "GtkTestEmptyProvider", 0);
  class_addMethod(c, Sel("pasteboard:item:provideDataForType:"),
                  reinterpret_cast<IMP>(+[](id, SEL, id, id, CFStringRef) {}), "v@:@@@");
  objc_registerClassPair(c);
  return c;
}

// The image the dragged item shows (null: none), and its frame in the view.
CGImageRef gIcon = nullptr;
const NSRect kIconFrame = NSMakeRect(20, 40, 40, 20);

// Begins a drag of kOurText when the mouse is dragged over it.
Class SourceViewClass() {
  if (Class existing = objc_getClass("GtkTestDragSourceView")) return existing;
  Class c = objc_allocateClassPair(objc_getClass("NSView"), "GtkTestDragSourceView", 0);
  class_addMethod(
      c, Sel("mouseDragged:"), reinterpret_cast<IMP>(+[](id self, SEL, id event) {
        if (pf::appkit::IsDragging()) return;
        gLog.start = objc::Send<NSPoint>(event, Sel("locationInWindow"));
        id item = objc::Send<id>(pf::appkit::PasteboardItemClass(), Sel("new"));
        if (gProvideNothing) {
          CFTypeRef type = TextType();
          CFArrayRef types = CFArrayCreate(nullptr, &type, 1, &kCFTypeArrayCallBacks);
          id provider = objc::Send<id>(EmptyProviderClass(), Sel("new"));
          objc::Send<BOOL, id, CFArrayRef>(item, Sel("setDataProvider:forTypes:"), provider, types);
          objc::Send<void>(provider, Sel("release"));
          CFRelease(types);
        } else {
          CFStringRef text = CFStringCreateWithCString(nullptr, kOurText, kCFStringEncodingUTF8);
          objc::Send<BOOL, CFStringRef, CFStringRef>(item, Sel("setString:forType:"), text, TextType());
          CFRelease(text);
        }
        id dragging = objc::Send<id, id>(objc::Send<id>(pf::appkit::DraggingItemClass(), Sel("alloc")),
                                         Sel("initWithPasteboardWriter:"), item);
        if (gIcon)
          objc::Send<void, NSRect, CFTypeRef>(dragging, Sel("setDraggingFrame:contents:"), kIconFrame, gIcon);
        NSArray* items = pf::foundation::NewArray(&dragging, 1);
        id source = objc::Send<id>(DragSourceClass(), Sel("new"));
        objc::Send<id, NSArray*, id, id>(self, Sel("beginDraggingSessionWithItems:event:source:"), items,
                                         event, source);
        for (id object : {source, static_cast<id>(items), dragging, item})
          objc::Send<void>(object, Sel("release"));
      }),
      "v@:@");
  objc_registerClassPair(c);
  return c;
}

// Takes text: a move when the source allows it, else a copy.
NSDragOperation Answer(id, SEL, id info) {
  gLog.mask = objc::Send<NSDragOperation>(info, Sel("draggingSourceOperationMask"));
  ++gLog.entered;
  if (gLog.mask & NSDragOperationMove) return NSDragOperationMove;
  return gLog.mask & NSDragOperationCopy;
}

Class TargetViewClass() {
  if (Class existing = objc_getClass("GtkTestDropView")) return existing;
  Class c = objc_allocateClassPair(objc_getClass("NSView"), "GtkTestDropView", 0);
  class_addMethod(c, Sel("draggingEntered:"), reinterpret_cast<IMP>(Answer), "Q@:@");
  class_addMethod(c, Sel("draggingUpdated:"), reinterpret_cast<IMP>(Answer), "Q@:@");
  class_addMethod(c, Sel("draggingExited:"), reinterpret_cast<IMP>(+[](id, SEL, id) { ++gLog.exited; }),
                  "v@:@");
  class_addMethod(c, Sel("performDragOperation:"), reinterpret_cast<IMP>(+[](id, SEL, id info) -> BOOL {
                    id pasteboard = objc::Send<id>(info, Sel("draggingPasteboard"));
                    CFStringRef text =
                        objc::Send<CFStringRef, CFStringRef>(pasteboard, Sel("stringForType:"), TextType());
                    gLog.dropped = text ? Text(text) : "<none>";
                    return text != nullptr;
                  }),
                  "c@:@");
  objc_registerClassPair(c);
  return c;
}

class GtkDraggingTest : public pf::gtktest::CGtkDisplayTest {
 protected:
  void SetUp() override {
    CGtkDisplayTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    gLog = DragLog();
    gSourceMask = NSDragOperationCopy | NSDragOperationMove;
  }
  void TearDown() override {
    for (id window : windows_) objc::Send<void>(window, Sel("close"));
    windows_.clear();
    RunUntil([] { return !pf::appkit::IsDragging(); }, 2);
    CGtkDisplayTest::TearDown();
  }

  // A shown window at x, y (Cocoa screen coordinates) whose content is one
  // view of the class; returns its X window.
  unsigned long OpenWindow(double x, double y, Class viewClass) {
    id window = objc::Send<id>(pf::appkit::WindowClass(), Sel("alloc"));
    window = objc::Send<id, NSRect, NSUInteger, NSUInteger, BOOL>(
        window, Sel("initWithContentRect:styleMask:backing:defer:"), NSMakeRect(x, y, 160, 120), 0, 2, NO);
    id view = objc::Send<id, NSRect>(objc::Send<id>(viewClass, Sel("alloc")), Sel("initWithFrame:"),
                                     NSMakeRect(0, 0, 160, 120));
    if (viewClass == TargetViewClass()) {
      CFTypeRef type = TextType();
      CFArrayRef types = CFArrayCreate(nullptr, &type, 1, &kCFTypeArrayCallBacks);
      objc::Send<void, CFArrayRef>(view, Sel("registerForDraggedTypes:"), types);
      CFRelease(types);
    }
    objc::Send<void, id>(objc::Send<id>(window, Sel("contentView")), Sel("addSubview:"), view);
    objc::Send<void>(view, Sel("release"));
    objc::Send<void, id>(window, Sel("makeKeyAndOrderFront:"), nullptr);
    windows_.push_back(window);
    const unsigned long xid = xWindowOf_(window);
    EXPECT_TRUE(RunUntil([&] { return Viewable(xid); })) << "the window was never shown";
    return xid;
  }

  std::vector<id> windows_;
};

TEST_F(GtkDraggingTest, ADragBetweenTwoWindowsOfTheProcessDropsWithTheOperationTheModifiersLeave) {
  const struct {
    const char* name;
    KeySym held;                // held from the drag's start to its end, or 0
    bool cancel;                // Escape before the release
    NSDragOperation operation;  // what the source hears
  } cases[] = {
      {"no modifier: the move the destination prefers", 0, false, NSDragOperationMove},
      {"Option (Alt) narrows the mask to copy", XK_Alt_L, false, NSDragOperationCopy},
      {"Escape cancels: nothing dropped", 0, true, NSDragOperationNone},
  };
  const unsigned long source = OpenWindow(60, 400, SourceViewClass());
  const unsigned long target = OpenWindow(320, 400, TargetViewClass());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gLog = DragLog();
    const XPoint from = OnScreen(source, 40, 60);
    const XPoint to = OnScreen(target, 80, 60);
    if (c.held) Key(c.held, true);
    StartDrag(from);
    ASSERT_TRUE(RunUntil([] { return pf::appkit::IsDragging(); })) << "no drag began";
    GlideTo({static_cast<short>(from.x + 12), from.y}, to);
    const NSDragOperation mask = c.held == XK_Alt_L ? NSDragOperationCopy : gSourceMask;
    ASSERT_TRUE(HoverUntil(to, [&] { return gLog.entered > 0 && gLog.mask == mask; }))
        << "the destination saw mask " << gLog.mask;
    if (c.cancel) {
      Key(XK_Escape, true);
      Key(XK_Escape, false);
    }
    Button(false);
    if (c.held) Key(c.held, false);
    ASSERT_TRUE(RunUntil([] { return !gLog.ended.empty(); })) << "the source never heard the end";
    EXPECT_EQ(gLog.ended, std::vector<NSDragOperation>{c.operation});
    EXPECT_EQ(gLog.dropped, c.operation ? kOurText : "");
    if (!c.operation) {
      EXPECT_EQ(gLog.exited, 1);
    }
    EXPECT_FALSE(pf::appkit::IsDragging());
  }
}

TEST_F(GtkDraggingTest, TheDragIconIsTheItemsImageInItsFrameHeldWhereThePointerTookIt) {
  const unsigned long source = OpenWindow(60, 400, SourceViewClass());
  // A red image in a 40 x 20 frame over the view's pixels 20..59 x 60..79
  // (from the top): at the frame's size, and twice it (a backing scale's).
  for (const int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    gLog = DragLog();
    const int width = 40 * scale, height = 20 * scale;
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef pixels = CGBitmapContextCreate(nullptr, width, height, 8, width * 4, space, 0x2002);
    CGColorSpaceRelease(space);
    auto* red = static_cast<uint32_t*>(CGBitmapContextGetData(pixels));
    for (int i = 0; i < width * height; ++i) red[i] = 0xFFFF0000u;
    gIcon = CGBitmapContextCreateImage(pixels);
    CGContextRelease(pixels);

    // Pressed at (30, 70) of the view, on the frame's point (10, 10).
    const XPoint from = OnScreen(source, 30, 70);
    StartDrag(from);
    ASSERT_TRUE(RunUntil([] { return pf::appkit::IsDragging(); })) << "no drag began";
    const XPoint away = {static_cast<short>(from.x + 300), static_cast<short>(from.y + 200)};
    GlideTo({static_cast<short>(from.x + 12), from.y}, away);
    auto rootPixel = [&](int dx, int dy) {
      return ScreenPixel(DefaultRootWindow(display_), away.x + dx, away.y + dy);
    };
    // The frame's point that the pointer holds: where the drag began (GTK may
    // merge the first moves into one), from the frame's top-left corner.
    const int hotX = static_cast<int>(gLog.start.x - kIconFrame.origin.x);
    const int hotY = static_cast<int>(kIconFrame.origin.y + kIconFrame.size.height - 1 - gLog.start.y);
    ASSERT_TRUE(hotX >= 0 && hotX < 40 && hotY >= 0 && hotY < 20) << hotX << "," << hotY;
    const int left = -hotX, right = 39 - hotX, top = -hotY, bottom = 19 - hotY;
    // The frame's four corner pixels around the pointer, and just outside them.
    EXPECT_TRUE(RunUntil([&] {
      return rootPixel(left, top) == 0xFF0000 && rootPixel(right, top) == 0xFF0000 &&
             rootPixel(left, bottom) == 0xFF0000 && rootPixel(right, bottom) == 0xFF0000;
    })) << "the icon is not the image held at the pointer";
    EXPECT_NE(rootPixel(left - 1, top), 0xFF0000u);
    EXPECT_NE(rootPixel(right + 1, top), 0xFF0000u);
    EXPECT_NE(rootPixel(left, top - 1), 0xFF0000u);
    EXPECT_NE(rootPixel(left, bottom + 1), 0xFF0000u);
    Key(XK_Escape, true);
    Key(XK_Escape, false);
    Button(false);
    EXPECT_TRUE(RunUntil([] { return !gLog.ended.empty(); }));
    CGImageRelease(gIcon);
    gIcon = nullptr;
  }
}

// The source's window closes while its drag runs: the session ends with no
// operation, and the next drag begins.
TEST_F(GtkDraggingTest, ADragWhoseWindowClosesEndsWithNoOperationAndTheNextOneBegins) {
  const unsigned long first = OpenWindow(60, 400, SourceViewClass());
  const unsigned long second = OpenWindow(320, 400, SourceViewClass());
  StartDrag(OnScreen(first, 40, 60));
  ASSERT_TRUE(RunUntil([] { return pf::appkit::IsDragging(); })) << "no drag began";
  objc::Send<void>(windows_.front(), Sel("close"));
  windows_.erase(windows_.begin());
  ASSERT_TRUE(RunUntil([] { return !pf::appkit::IsDragging(); })) << "the session outlived its window";
  EXPECT_EQ(gLog.ended, std::vector<NSDragOperation>{NSDragOperationNone});
  Button(false);
  EXPECT_TRUE(RunUntil([&] { return Viewable(second) && ScreenPixel(second, 2, 2) == 0xECECEC; }));

  gLog = DragLog();
  StartDrag(OnScreen(second, 40, 60));
  ASSERT_TRUE(RunUntil([] { return pf::appkit::IsDragging(); })) << "the next drag did not begin";
  Key(XK_Escape, true);
  Key(XK_Escape, false);
  Button(false);
  EXPECT_TRUE(RunUntil([] { return !gLog.ended.empty(); }));
  EXPECT_EQ(gLog.ended, std::vector<NSDragOperation>{NSDragOperationNone});
}

// Another application's drag is over a window that closes: its session ends
// there (no leave will come), and a drag of this process begins afterwards.
TEST_F(GtkDraggingTest, AnotherApplicationsDragOverAWindowThatClosesEndsItsSession) {
  const unsigned long target = OpenWindow(320, 400, TargetViewClass());
  const unsigned long source = OpenWindow(60, 400, SourceViewClass());
  pf::gtktest::CXdndPeer peer;
  ASSERT_TRUE(peer.Start(XDND_PEER, {"source", "700", "100", "text from elsewhere"}));
  ASSERT_TRUE(RunUntil([&] { return peer.Window() != 0 && Viewable(peer.Window()); }))
      << "the other application never showed";
  const XPoint from = OnScreen(peer.Window(), 40, 60);
  StartDrag(from);
  ASSERT_TRUE(RunUntil([&] { return !peer.Line("begin").empty(); })) << "the other application began no drag";
  const XPoint to = OnScreen(target, 80, 60);
  GlideTo({static_cast<short>(from.x + 12), from.y}, to);
  ASSERT_TRUE(HoverUntil(to, [] { return gLog.entered > 0; })) << "the drag never reached the destination";
  ASSERT_TRUE(pf::appkit::IsForeignDrag());

  objc::Send<void>(windows_.front(), Sel("close"));
  windows_.erase(windows_.begin());
  EXPECT_TRUE(RunUntil([] { return !pf::appkit::IsDragging(); })) << "the session outlived its window";
  Key(XK_Escape, true);
  Key(XK_Escape, false);
  Button(false);
  ASSERT_TRUE(RunUntil([&] { return !peer.Line("end ").empty(); })) << "the other application never ended";

  StartDrag(OnScreen(source, 40, 60));
  EXPECT_TRUE(RunUntil([] { return pf::appkit::IsDragging() && !pf::appkit::IsForeignDrag(); }))
      << "a drag of this process did not begin";
  Key(XK_Escape, true);
  Key(XK_Escape, false);
  Button(false);
  EXPECT_TRUE(RunUntil([] { return !gLog.ended.empty(); }));
}

TEST_F(GtkDraggingTest, ADragOutToAnotherApplicationCarriesTheTextAndReportsItsAction) {
  const struct {
    KeySym held;          // GTK's sources move with Shift
    bool provideNothing;  // the item's provider gives no data
    const char* peerSaw;  // its line, or null for none
    NSDragOperation operation;
  } cases[] = {
      {0, false, "drop copy dragged out of the framework", NSDragOperationCopy},
      {XK_Shift_L, false, "drop move dragged out of the framework", NSDragOperationMove},
      // No data: the other application takes nothing, and the source hears
      // no move (it would delete an original that went nowhere).
      {XK_Shift_L, true, nullptr, NSDragOperationNone},
  };
  const unsigned long source = OpenWindow(60, 400, SourceViewClass());
  pf::gtktest::CXdndPeer peer;
  ASSERT_TRUE(peer.Start(XDND_PEER, {"target", "700", "100"}));
  ASSERT_TRUE(RunUntil([&] { return peer.Window() != 0; })) << "the other application never showed";
  const unsigned long peerWindow = peer.Window();
  ASSERT_TRUE(RunUntil([&] { return Viewable(peerWindow); }));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.peerSaw ? c.peerSaw : "no data");
    gLog = DragLog();
    gProvideNothing = c.provideNothing;
    const XPoint from = OnScreen(source, 40, 60);
    if (c.held) Key(c.held, true);
    StartDrag(from);
    ASSERT_TRUE(RunUntil([] { return pf::appkit::IsDragging(); })) << "no drag began";
    peer.Forget();
    const XPoint over = OnScreen(peerWindow, 80, 60);
    GlideTo({static_cast<short>(from.x + 12), from.y}, over);
    // The other application answered the drag over it before the release.
    ASSERT_TRUE(HoverUntil(over, [&] { return !peer.Line("over").empty(); })) << "the drag never reached it";
    Button(false);
    if (c.held) Key(c.held, false);
    ASSERT_TRUE(RunUntil([] { return !gLog.ended.empty(); })) << "the source never heard the end";
    EXPECT_EQ(gLog.ended, std::vector<NSDragOperation>{c.operation});
    // It finished the drop before the source heard the end: what it took is
    // said by then.
    EXPECT_EQ(peer.Line("drop"), c.peerSaw ? c.peerSaw : "");
  }
  gProvideNothing = false;
}

TEST_F(GtkDraggingTest, ADragInFromAnotherApplicationIsDroppedAndAMoveDeletesTheOriginal) {
  const unsigned long target = OpenWindow(320, 400, TargetViewClass());
  const struct {
    bool refuse;  // the other application gives no data
    const char* dropped;
    bool deleted;
  } cases[] = {{false, "text from elsewhere", true}, {true, "<none>", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dropped);
    gLog = DragLog();
    pf::gtktest::CXdndPeer peer;
    std::vector<std::string> arguments = {"source", "700", "100", "text from elsewhere"};
    if (c.refuse) arguments.push_back("--refuse");
    ASSERT_TRUE(peer.Start(XDND_PEER, arguments));
    ASSERT_TRUE(RunUntil([&] { return peer.Window() != 0 && Viewable(peer.Window()); }))
        << "the other application never showed";

    const XPoint from = OnScreen(peer.Window(), 40, 60);
    StartDrag(from);
    ASSERT_TRUE(RunUntil([&] { return !peer.Line("begin").empty(); }))
        << "the other application began no drag";
    const XPoint to = OnScreen(target, 80, 60);
    GlideTo({static_cast<short>(from.x + 12), from.y}, to);
    ASSERT_TRUE(HoverUntil(to, [] { return gLog.entered > 0; })) << "the drag never reached the destination";
    EXPECT_TRUE(pf::appkit::IsForeignDrag());
    EXPECT_EQ(gLog.mask, NSDragOperationCopy | NSDragOperationMove);
    // Our answer reaches the X server before the release does.
    SyncBackend();
    Button(false);
    ASSERT_TRUE(RunUntil([&] { return !peer.Line("end ").empty(); })) << "the other application never ended";
    // No data is read as none, never as an empty text.
    EXPECT_EQ(gLog.dropped, c.dropped);
    if (c.deleted) {
      EXPECT_EQ(peer.Line("end "), "end move");
      EXPECT_EQ(peer.Line("delete"), "delete") << "a move asks the other application to delete its original";
    } else {
      EXPECT_EQ(peer.Line("delete"), "");
    }
    EXPECT_FALSE(pf::appkit::IsDragging());
  }
}

}  // namespace
