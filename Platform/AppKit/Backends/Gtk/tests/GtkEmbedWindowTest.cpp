// Needs a display: the test command runs it under Xvfb (no window manager).
// The embedded window of a view, seen from another X connection as a foreign
// editor sees it.
#include <Platform/AppKit/Backends/Gtk/tests/support/GtkDisplayTest.h>
#include <Platform/AppKit/NSView.h>
#include <Platform/AppKit/NSWindow.h>
#include <Platform/objc/message.h>

#include <gtest/gtest.h>
// After Google Test: Xlib's macros (None, Bool, ...) would change its names.
#include <X11/Xlib.h>

#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

SEL Sel(const char* name) {
  return sel_registerName(name);
}

class GtkEmbedWindowTest : public pf::gtktest::CGtkDisplayTest {
 protected:
  Window ParentOf(unsigned long xid) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, xid, &root, &parent, &children, &count)) return 0;
    if (children) XFree(children);
    return parent;
  }
  // x, y, width, height and map state of the window, or nothing when it is gone.
  struct Geometry {
    int x = 0, y = 0, width = 0, height = 0, mapState = -1;
  };
  Geometry GeometryOf(unsigned long xid) {
    SyncBackend();
    XWindowAttributes attributes = {};
    Geometry geometry;
    if (!XGetWindowAttributes(display_, xid, &attributes)) return geometry;
    return {attributes.x, attributes.y, attributes.width, attributes.height, attributes.map_state};
  }
};

TEST_F(GtkEmbedWindowTest, TheChildWindowFollowsTheViewsFrameVisibilityAndLife) {
  id window = objc::Send<id>(pf::appkit::WindowClass(), Sel("alloc"));
  window = objc::Send<id, NSRect, NSUInteger, NSUInteger, BOOL>(
      window, Sel("initWithContentRect:styleMask:backing:defer:"), NSMakeRect(100, 300, 300, 200), 1 | 2, 2,
      NO);
  id view = objc::Send<id, NSRect>(objc::Send<id>(pf::appkit::ViewClass(), Sel("alloc")),
                                   Sel("initWithFrame:"), NSMakeRect(10, 20, 120, 80));
  objc::Send<void, id>(objc::Send<id>(window, Sel("contentView")), Sel("addSubview:"), view);
  objc::Send<void, id>(window, Sel("makeKeyAndOrderFront:"), nullptr);
  const unsigned long top = xWindowOf_(window);
  ASSERT_NE(top, 0u);

  const unsigned long embed = pf::appkit::GetEmbedWindowID(view);
  ASSERT_NE(embed, 0u);
  EXPECT_EQ(pf::appkit::GetEmbedWindowID(view), embed) << "one window per view";
  EXPECT_EQ(ParentOf(embed), top);
  // Cocoa's frame (origin bottom left) 10, 20 in a 200 high window: 100 from the top.
  Geometry g = GeometryOf(embed);
  EXPECT_EQ(g.x, 10);
  EXPECT_EQ(g.y, 100);
  EXPECT_EQ(g.width, 120);
  EXPECT_EQ(g.height, 80);
  EXPECT_TRUE(RunUntil([&] { return GeometryOf(embed).mapState == IsViewable; }));

  objc::Send<void, NSRect>(view, Sel("setFrame:"), NSMakeRect(30, 40, 200, 150));
  g = GeometryOf(embed);
  EXPECT_EQ(g.x, 30);
  EXPECT_EQ(g.y, 10);
  EXPECT_EQ(g.width, 200);
  EXPECT_EQ(g.height, 150);

  objc::Send<void, BOOL>(objc::Send<id>(window, Sel("contentView")), Sel("setHidden:"), YES);
  EXPECT_EQ(GeometryOf(embed).mapState, IsUnmapped) << "a hidden ancestor hides it";
  objc::Send<void, BOOL>(objc::Send<id>(window, Sel("contentView")), Sel("setHidden:"), NO);
  EXPECT_NE(GeometryOf(embed).mapState, IsUnmapped);

  // Out of the window: unmapped, no longer inside the top-level.
  objc::Send<id>(view, Sel("retain"));
  objc::Send<void>(view, Sel("removeFromSuperview"));
  EXPECT_EQ(GeometryOf(embed).mapState, IsUnmapped);
  EXPECT_NE(ParentOf(embed), top);
  objc::Send<void, id>(objc::Send<id>(window, Sel("contentView")), Sel("addSubview:"), view);
  EXPECT_EQ(ParentOf(embed), top);
  objc::Send<void>(view, Sel("release"));

  // The view goes with its window's content: so does the X window. Asking about
  // it then is an X error on this (foreign) connection: logged, not fatal.
  objc::Send<void>(view, Sel("release"));
  objc::Send<void>(view, Sel("removeFromSuperview"));
  EXPECT_EQ(GeometryOf(embed).mapState, -1) << "the X window outlived its view";
  objc::Send<void>(window, Sel("close"));
  RunUntil([] { return true; });
}

}  // namespace
