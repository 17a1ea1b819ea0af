#pragma once
// A test fixture for tests that run the GTK backend on the X server the test
// command starts: it chooses and loads the backend, opens a connection of its
// own to the server, serves the main run loop until a condition holds, reads
// pixels back from the server, and clicks, moves the pointer and types
// through XTest (releasing at the end what a failed test left held). Tests
// skip without a display.

#include <Platform/AppKit/NSApplication.h>
#include <Platform/CoreFoundation/CFRunLoop.h>
#include <Platform/objc/runtime.h>

#include <dlfcn.h>
#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Bool) would break its templates.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <vector>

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
    sync_ = reinterpret_cast<void (*)()>(dlsym(module, "PfGtkSync"));
    ASSERT_NE(sync_, nullptr);
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(display_, &event, &error, &major, &minor)) << "no XTest on the display";
  }
  void TearDown() override {
    if (display_) {
      // A failed step may leave the button or a key down on the X server.
      if (buttonDown_) Button(false);
      while (!keysDown_.empty()) Key(keysDown_.back(), false);
      XCloseDisplay(display_);
    }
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

  // Waits until the X server has every request the backend made (its
  // grabs and ungrabs, its answers to other clients).
  void SyncBackend() { sync_(); }

  // The screen point of x, y of the X window.
  XPoint OnScreen(unsigned long xid, int x, int y) {
    int rootX = 0, rootY = 0;
    ::Window child = 0;
    XTranslateCoordinates(display_, xid, DefaultRootWindow(display_), x, y, &rootX, &rootY, &child);
    return {static_cast<short>(rootX), static_cast<short>(rootY)};
  }
  bool Viewable(unsigned long xid) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display_, xid, &attributes) && attributes.map_state == IsViewable;
  }

  // The pointer, the left button and keys, one request each (the test
  // serves the run loop between them as it needs).
  void MoveTo(XPoint point) {
    XTestFakeMotionEvent(display_, DefaultScreen(display_), point.x, point.y, 0);
    XFlush(display_);
  }
  // Moves in steps of at most 10 pixels, so that every window on the way
  // sees the pointer pass.
  void GlideTo(XPoint from, XPoint to) {
    const int steps = std::max(1, std::max(std::abs(to.x - from.x), std::abs(to.y - from.y)) / 10);
    for (int i = 1; i <= steps; ++i)
      MoveTo({static_cast<short>(from.x + (to.x - from.x) * i / steps),
              static_cast<short>(from.y + (to.y - from.y) * i / steps)});
  }
  // Moves the pointer to `to` and keeps moving it there by a pixel until
  // `done` holds: a drag sends its position to the window under the pointer
  // on a motion only, and drops motions while its last position waits for an
  // answer.
  bool HoverUntil(XPoint to, const std::function<bool()>& done, int seconds = 10) {
    bool odd = false;
    return RunUntil(
        [&] {
          if (done()) return true;
          odd = !odd;
          MoveTo({static_cast<short>(to.x + (odd ? 1 : 0)), to.y});
          return false;
        },
        seconds);
  }
  void Button(bool down) {
    buttonDown_ = down;
    XTestFakeButtonEvent(display_, 1, down, 0);
    XFlush(display_);
  }
  void Key(KeySym key, bool down) {
    if (down)
      keysDown_.push_back(key);
    else
      keysDown_.erase(std::remove(keysDown_.begin(), keysDown_.end(), key), keysDown_.end());
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), down, 0);
    XFlush(display_);
  }
  // Presses at `from` and moves 12 pixels to the right: past the distance
  // at which a drag begins. The pointer ends at `from` + (12, 0).
  void StartDrag(XPoint from) {
    MoveTo(from);
    Button(true);
    for (short dx = 3; dx <= 12; dx += 3) MoveTo({static_cast<short>(from.x + dx), from.y});
  }

  Display* display_ = nullptr;
  unsigned long (*xWindowOf_)(id) = nullptr;

 private:
  void (*sync_)() = nullptr;
  bool buttonDown_ = false;
  std::vector<KeySym> keysDown_;
};

}  // namespace pf::gtktest
