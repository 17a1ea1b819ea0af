#pragma once
// A test fixture for tests that run the GTK backend on the X server the test
// command starts: it chooses and loads the backend, opens a connection of its
// own to the server, serves the main run loop until a condition holds, reads
// pixels back from the server and clicks through XTest. Tests skip without a
// display.

#include <Platform/AppKit/NSApplication.h>
#include <Platform/CoreFoundation/CFRunLoop.h>
#include <Platform/objc/runtime.h>

#include <dlfcn.h>
#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Bool) would break its templates.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdlib>
#include <functional>

namespace pf::gtktest {

class CGtkDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    setenv("PF_BACKEND", "gtk", 1);
    setenv("GDK_BACKEND", "x11", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    pf::appkit::Backend();  // loads the module
    void* module = dlopen("libpfgtk.so", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(module, nullptr) << "the GTK backend was not loaded";
    xWindowOf_ = reinterpret_cast<unsigned long (*)(id)>(dlsym(module, "PfGtkXWindowOf"));
    ASSERT_NE(xWindowOf_, nullptr);
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(display_, &event, &error, &major, &minor)) << "no XTest on the display";
  }
  void TearDown() override {
    if (display_) XCloseDisplay(display_);
    display_ = nullptr;
  }

  // Serves the main run loop (and GLib through it) until `done` holds; false
  // after `seconds` of real time without it.
  static bool RunUntil(const std::function<bool()>& done, int seconds = 10) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, false);
    }
    return true;
  }

  // The pixel (0xRRGGBB) that the X server shows at x, y of the X window.
  unsigned long ScreenPixel(unsigned long xid, int x, int y) {
    XSync(display_, False);
    XImage* image = XGetImage(display_, xid, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0xDEADBEEF;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
  }

  // A press and release of the left button at x, y of the X window.
  void Click(unsigned long xid, int x, int y) {
    int rootX = 0, rootY = 0;
    ::Window child = 0;
    XTranslateCoordinates(display_, xid, DefaultRootWindow(display_), x, y, &rootX, &rootY, &child);
    ClickOnScreen(rootX, rootY);
  }
  // The same at x, y of the screen, sent as one sequence that no other
  // client's input can split.
  void ClickOnScreen(int x, int y) {
    XGrabServer(display_);
    XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, 0);
    XTestFakeButtonEvent(display_, 1, True, 0);
    XTestFakeButtonEvent(display_, 1, False, 0);
    XUngrabServer(display_);
    XFlush(display_);
  }

  Display* display_ = nullptr;
  unsigned long (*xWindowOf_)(id) = nullptr;
};

}  // namespace pf::gtktest
