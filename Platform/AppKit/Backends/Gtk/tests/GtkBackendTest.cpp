// Needs a display: the test command runs it under Xvfb (no window manager).
#include <Platform/AppKit/Backends/Gtk/tests/support/GtkDisplayTest.h>
#include <Platform/AppKit/NSApplication.h>
#include <Platform/AppKit/NSGraphics.h>
#include <Platform/AppKit/NSOpenGL.h>
#include <Platform/AppKit/NSView.h>
#include <Platform/AppKit/NSWindow.h>
#include <Platform/CoreFoundation/CFRunLoop.h>
#include <Platform/objc/message.h>

#include <GL/gl.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
// After Google Test: Xlib's macros (None, Bool, ...) would change its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

SEL Sel(const char* name) {
  return sel_registerName(name);
}

std::vector<NSPoint> gClicks;    // locationInWindow of every mouse down the view got
std::vector<std::string> gKeys;  // characters of every key down the view got

// Fills the bottom-left 20 x 10 points of the view red, takes the first
// responder and records its clicks and keys.
Class RedCornerView() {
  if (Class existing = objc_getClass("GtkTestRedCornerView")) return existing;
  Class c = objc_allocateClassPair(objc_getClass("NSView"), "GtkTestRedCornerView", 0);
  class_addMethod(c, Sel("drawRect:"), reinterpret_cast<IMP>(+[](id, SEL, NSRect) {
                    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
                    CGContextRef source = CGBitmapContextCreate(nullptr, 20, 10, 8, 80, space, 0x2002);
                    CGColorSpaceRelease(space);
                    auto* pixels = static_cast<uint32_t*>(CGBitmapContextGetData(source));
                    for (int i = 0; i < 200; ++i) pixels[i] = 0xFFFF0000u;
                    CGImageRef image = CGBitmapContextCreateImage(source);
                    id context = objc::Send<id>(pf::appkit::GraphicsContextClass(), Sel("currentContext"));
                    CGContextDrawImage(objc::Send<CGContextRef>(context, Sel("graphicsPort")),
                                       CGRectMake(0, 0, 20, 10), image);
                    CGImageRelease(image);
                    CGContextRelease(source);
                  }),
                  "v@:{CGRect={CGPoint=dd}{CGSize=dd}}");
  class_addMethod(c, Sel("mouseDown:"), reinterpret_cast<IMP>(+[](id, SEL, id event) {
                    gClicks.push_back(objc::Send<NSPoint>(event, Sel("locationInWindow")));
                  }),
                  "v@:@");
  class_addMethod(c, Sel("acceptsFirstResponder"),
                  reinterpret_cast<IMP>(+[](id, SEL) -> BOOL { return YES; }), "c@:");
  class_addMethod(c, Sel("keyDown:"), reinterpret_cast<IMP>(+[](id, SEL, id event) {
                    CFStringRef text = objc::Send<CFStringRef>(event, Sel("characters"));
                    const char* chars = text ? CFStringGetCStringPtr(text, kCFStringEncodingUTF8) : nullptr;
                    gKeys.push_back(chars ? chars : "");
                  }),
                  "v@:@");
  objc_registerClassPair(c);
  return c;
}

class GtkBackendTest : public pf::gtktest::CGtkDisplayTest {};

TEST_F(GtkBackendTest, TheWindowShowsItsBackingStoreAndAClickReachesTheViewAtItsPoint) {
  id window = objc::Send<id>(pf::appkit::WindowClass(), Sel("alloc"));
  window = objc::Send<id, NSRect, NSUInteger, NSUInteger, BOOL>(
      window, Sel("initWithContentRect:styleMask:backing:defer:"), NSMakeRect(100, 300, 120, 80), 1 | 2, 2,
      NO);
  id view = objc::Send<id, NSRect>(objc::Send<id>(RedCornerView(), Sel("alloc")), Sel("initWithFrame:"),
                                   NSMakeRect(0, 0, 120, 80));
  objc::Send<void, id>(objc::Send<id>(window, Sel("contentView")), Sel("addSubview:"), view);
  objc::Send<void>(view, Sel("release"));
  objc::Send<void, id>(window, Sel("makeKeyAndOrderFront:"), nullptr);

  const unsigned long xid = xWindowOf_(window);
  ASSERT_NE(xid, 0u);
  // The red corner is the bottom-left 20 x 10: rows 70..79 from the top.
  ASSERT_TRUE(RunUntil([&] { return Viewable(xid) && ScreenPixel(xid, 5, 75) == 0xFF0000; }))
      << "the window never showed its backing store";
  EXPECT_EQ(ScreenPixel(xid, 5, 65), 0xECECECu);
  EXPECT_EQ(ScreenPixel(xid, 25, 75), 0xECECECu);

  // A click at pixel (30, 20) of the window, through the X server.
  Click(xid, 30, 20);
  ASSERT_TRUE(RunUntil([] { return !gClicks.empty(); })) << "the click never arrived";
  // Cocoa's window coordinates (origin bottom left, row r at H - 1 - r)...
  EXPECT_DOUBLE_EQ(gClicks[0].x, 30);
  EXPECT_DOUBLE_EQ(gClicks[0].y, 59);
  // ...turned into the framework's (origin top left) give the pixel back.
  EXPECT_DOUBLE_EQ(objc::Send<NSRect>(window, Sel("frame")).size.height - 1 - gClicks[0].y, 20);
  EXPECT_EQ(pf::appkit::KeyWindow(), window);

  // The window has the X input focus without a window manager: a key typed
  // through the X server reaches the view, which the click made first responder.
  XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, XK_a), True, 0);
  XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, XK_a), False, 0);
  XFlush(display_);
  ASSERT_TRUE(RunUntil([] { return !gKeys.empty(); })) << "the key never arrived";
  EXPECT_EQ(gKeys[0], "a");

  objc::Send<void>(window, Sel("close"));
  RunUntil([] { return true; });
}

// An OpenGL view that clears its picture green.
Class GreenOpenGLView() {
  if (Class existing = objc_getClass("GtkTestGreenOpenGLView")) return existing;
  Class c = objc_allocateClassPair(pf::appkit::OpenGLViewClass(), "GtkTestGreenOpenGLView", 0);
  class_addMethod(c, Sel("drawRect:"), reinterpret_cast<IMP>(+[](id self, SEL, NSRect) {
                    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
                    glClear(GL_COLOR_BUFFER_BIT);
                    objc::Send<void>(objc::Send<id>(self, Sel("openGLContext")), Sel("flushBuffer"));
                  }),
                  "v@:{CGRect={CGPoint=dd}{CGSize=dd}}");
  objc_registerClassPair(c);
  return c;
}

TEST_F(GtkBackendTest, AnOpenGLViewShowsItsClearColourOnTheScreen) {
  const NSOpenGLPixelFormatAttribute attributes[] = {NSOpenGLPFADoubleBuffer, NSOpenGLPFADepthSize, 24, 0};
  id format = objc::Send<id, const NSOpenGLPixelFormatAttribute*>(
      objc::Send<id>(pf::appkit::OpenGLPixelFormatClass(), Sel("alloc")), Sel("initWithAttributes:"),
      attributes);
  ASSERT_NE(format, nullptr);
  id window = objc::Send<id>(pf::appkit::WindowClass(), Sel("alloc"));
  window = objc::Send<id, NSRect, NSUInteger, NSUInteger, BOOL>(
      window, Sel("initWithContentRect:styleMask:backing:defer:"), NSMakeRect(300, 300, 100, 60), 1, 2, NO);
  // 40 x 30 at the window's top-right corner.
  id view = objc::Send<id, NSRect, id>(objc::Send<id>(GreenOpenGLView(), Sel("alloc")),
                                       Sel("initWithFrame:pixelFormat:"), NSMakeRect(60, 30, 40, 30), format);
  objc::Send<void>(format, Sel("release"));
  objc::Send<void, id>(objc::Send<id>(window, Sel("contentView")), Sel("addSubview:"), view);
  objc::Send<void>(view, Sel("release"));
  objc::Send<void, id>(window, Sel("orderFront:"), nullptr);

  const unsigned long xid = xWindowOf_(window);
  ASSERT_NE(xid, 0u);
  ASSERT_TRUE(RunUntil([&] { return Viewable(xid) && ScreenPixel(xid, 99, 0) == 0x00FF00; }))
      << "the OpenGL view never showed";
  EXPECT_EQ(ScreenPixel(xid, 60, 29), 0x00FF00u);
  EXPECT_EQ(ScreenPixel(xid, 59, 29), 0xECECECu);
  EXPECT_EQ(ScreenPixel(xid, 60, 30), 0xECECECu);
  objc::Send<void>(window, Sel("close"));
}

}  // namespace
