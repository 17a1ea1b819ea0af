#pragma once
// A test on the X server (the test command starts Xvfb) that opens hosted
// editors in a view of one of our windows: the window and its view, and the
// X windows under the view's embedded window.

#include <Platform/AppKit/Backends/Gtk/tests/support/GtkDisplayTest.h>
#include <Platform/AppKit/NSView.h>
#include <Platform/AppKit/NSWindow.h>
#include <Platform/objc/message.h>

#include <gtest/gtest.h>
// After Google Test: Xlib's macros (None, Bool, ...) would change its names.
#include <X11/Xlib.h>

#include <vector>

namespace Omber::Audio::PluginHost::Testing {

class CEditorDisplayTest : public pf::gtktest::CGtkDisplayTest {
 protected:
  static SEL Sel(const char* name) { return sel_registerName(name); }

  // Shows a 1000 x 800 window whose content view holds `view_`, of its size.
  void OpenHostWindow() {
    window_ = objc::Send<id>(pf::appkit::WindowClass(), Sel("alloc"));
    window_ = objc::Send<id, NSRect, NSUInteger, NSUInteger, BOOL>(
        window_, Sel("initWithContentRect:styleMask:backing:defer:"), NSMakeRect(50, 50, 1000, 800), 1 | 2, 2,
        NO);
    view_ = objc::Send<id, NSRect>(objc::Send<id>(pf::appkit::ViewClass(), Sel("alloc")),
                                   Sel("initWithFrame:"), NSMakeRect(0, 0, 1000, 800));
    objc::Send<void, id>(objc::Send<id>(window_, Sel("contentView")), Sel("addSubview:"), view_);
    objc::Send<void, id>(window_, Sel("makeKeyAndOrderFront:"), nullptr);
  }
  // Releases the view, closes the window and lets the closing run.
  void CloseHostWindow() {
    objc::Send<void>(view_, Sel("release"));
    objc::Send<void>(window_, Sel("close"));
    view_ = window_ = nullptr;
    RunUntil([] { return true; });
  }

  std::vector<Window> ChildrenOf(unsigned long xid) {
    XSync(display_, False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    std::vector<Window> result;
    if (!XQueryTree(display_, xid, &root, &parent, &children, &count)) return result;
    result.assign(children, children + count);
    if (children) XFree(children);
    return result;
  }
  XWindowAttributes AttributesOf(Window xid) {
    XWindowAttributes attributes = {};
    XGetWindowAttributes(display_, xid, &attributes);
    return attributes;
  }

  id window_ = nullptr;
  id view_ = nullptr;
};

}  // namespace Omber::Audio::PluginHost::Testing
