// Framework-drawn widgets in a window of the GTK backend, on the test
// command's X server (Xvfb, no window manager): the pixels read back from the
// server are those of the window's backing store, at scale 1 and 2, and a
// click sent through the server (XTest) reaches the mouse target of the widget
// under it at the framework point it was sent to, for a widget in the content
// view and for one placed at an offset inside a non-flipped parent view. A
// framework window placed at a screen point of the framework (origin top
// left) appears there on the server, and the drawn widget that becomes its
// content widget shows and takes clicks at screen points.

#include <Omber/GUI/EventTargets.h>
#include <Omber/GUI/Native/FrameWindow.h>
#include <Omber/GUI/Native/Widget.h>
#include <Omber/Graphics/2DGraphics.h>
#include <Omber/Graphics/DrawSurface.h>

#include <Platform/AppKit/Backends/Gtk/tests/support/GtkDisplayTest.h>
#include <Platform/AppKit/NSApplication.h>
#include <Platform/AppKit/NSView.h>
#include <Platform/AppKit/NSWindow.h>
#include <Platform/CoreFoundation/CFRunLoop.h>
#include <Platform/CoreGraphics/CGContext.h>
#include <Platform/objc/message.h>

#include <dlfcn.h>
#include <gtest/gtest.h>
// After Google Test: Xlib's macros (None, Bool, ...) would change its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace Omber::GUI {
namespace {

SEL Sel(const char* name) {
  return sel_registerName(name);
}

using Log = std::vector<std::string>;

constexpr unsigned long kRed = 0xFF0000, kBlue = 0x0000FF, kBackground = 0xECECEC;

// A red rectangle (0, 0, 40, 30) and a blue one (50, 20, 30, 30), in the
// widget's coordinates; the rest is left to the window's background.
class CTwoRectangles : public Graphics::C2DGraphicsBase {
 public:
  void Draw(Graphics::IDrawSurface& surface) const override {
    surface.source().SetRGBA(1, 0, 0, 1);
    surface.path().Clear();
    surface.path().Rectangle(0, 0, 40, 30);
    surface.FillPath();
    surface.source().SetRGBA(0, 0, 1, 1);
    surface.path().Clear();
    surface.path().Rectangle(50, 20, 30, 30);
    surface.FillPath();
  }
  bool ContainsPoint(Core::C2DPoint const&) const override { return true; }
  bool IsTransparent() const override { return false; }
};

// Records the left button's downs and ups with their points, and its clicks.
class CButtonRecorder : public CMouseTarget {
 public:
  void OnLButtonDown(IMouseEvent const& event) override { Record("down", event); }
  void OnLButtonUp(IMouseEvent const& event) override { Record("up", event); }
  void OnLButtonClick(IMouseEvent const&) override { log.push_back("click"); }
  void OnLButtonDoubleClick(IMouseEvent const&) override { log.push_back("double"); }

  Log log;

 private:
  void Record(const char* what, IMouseEvent const& event) {
    log.push_back(std::string(what) + " " + std::to_string(event.GetPoint().x) + "," +
                  std::to_string(event.GetPoint().y));
  }
};

class CDrawnWidget : public CWidget {
 public:
  bool CreateWithWidget(IWidget& parent) override { return CreateOSWidget(parent); }
  Graphics::I2DGraphics* GetGraphics() override { return &graphics_; }
  IMouseTarget& GetMouseEventsHandler() override { return mouse; }

  CButtonRecorder mouse;

 private:
  CTwoRectangles graphics_;
};

class WidgetDisplayTest : public pf::gtktest::CGtkDisplayTest {
 protected:
  void TearDown() override {
    CGtkDisplayTest::TearDown();
    unsetenv("PF_SCALE");
  }
};

// The backing store's pixel (0xRRGGBB) under the point x, y of the window.
unsigned long StorePixel(id window, int x, int y) {
  CGContextRef store = pf::appkit::WindowBackingStore(window);
  if (!store) return 0xDEADBEEF;
  const int scale = static_cast<int>(objc::Send<double>(window, Sel("backingScaleFactor")));
  const auto* bytes = static_cast<const unsigned char*>(CGBitmapContextGetData(store));
  const auto* row =
      reinterpret_cast<const uint32_t*>(bytes + y * scale * CGBitmapContextGetBytesPerRow(store));
  return row[x * scale] & 0xFFFFFF;
}

TEST_F(WidgetDisplayTest, TheServerShowsTheDrawnWidgetsAndAClickReachesTheWidgetAtItsPoint) {
  struct Scale {
    const char* factor;
    double left, bottom;  // where the window goes, in Cocoa's screen coordinates
  } scales[] = {{"1", 600, 500}, {"2", 900, 150}};
  for (const Scale& s : scales) {
    SCOPED_TRACE(std::string("scale ") + s.factor);
    setenv("PF_SCALE", s.factor, 1);
    // 240 x 160. Widget `a` at (10, 10) of the content view; widget `b` at
    // (15, 25) of a non-flipped view whose top-left corner is at (120, 20).
    id window = objc::Send<id>(pf::appkit::WindowClass(), Sel("alloc"));
    window = objc::Send<id, NSRect, NSUInteger, NSUInteger, BOOL>(
        window, Sel("initWithContentRect:styleMask:backing:defer:"), NSMakeRect(s.left, s.bottom, 240, 160),
        1, 2, NO);
    id content = objc::Send<id>(window, Sel("contentView"));
    id parent = objc::Send<id, NSRect>(objc::Send<id>(objc_getClass("NSView"), Sel("alloc")),
                                       Sel("initWithFrame:"), NSMakeRect(120, 20, 110, 120));
    objc::Send<void, id>(content, Sel("addSubview:"), parent);
    objc::Send<void>(parent, Sel("release"));
    ASSERT_FALSE(objc::Send<BOOL>(parent, Sel("isFlipped")));

    CDrawnWidget a, b;
    a.MoveTo(Core::C2DPoint(10, 10));
    a.SetSize(Core::C2DSize(100, 60));
    ASSERT_TRUE(a.CreateOSWidgetWithOSParent(content));
    b.MoveTo(Core::C2DPoint(15, 25));
    b.SetSize(Core::C2DSize(80, 70));
    ASSERT_TRUE(b.CreateOSWidgetWithOSParent(parent));
    objc::Send<void, id>(window, Sel("orderFront:"), nullptr);

    const unsigned long xid = xWindowOf_(window);
    ASSERT_NE(xid, 0u);
    ASSERT_TRUE(RunUntil([&] {
      return Viewable(xid) && ScreenPixel(xid, 10, 10) == kRed &&
             ScreenPixel(xid, 135 + 79, 45 + 49) == kBlue;
    })) << "the window never showed its widgets";

    // Window points: `a` starts at (10, 10), `b` at (135, 45). Corners of the
    // rectangles and the points just past them.
    struct Probe {
      int x, y;
      unsigned long colour;
    } probes[] = {
        {10, 10, kRed},         {49, 39, kRed},       {50, 39, kBackground},  {49, 40, kBackground},
        {60, 30, kBlue},        {89, 59, kBlue},      {90, 59, kBackground},  {89, 60, kBackground},
        {135, 45, kRed},        {174, 74, kRed},      {175, 74, kBackground}, {135, 44, kBackground},
        {185, 65, kBlue},       {214, 94, kBlue},     {215, 94, kBackground}, {185, 95, kBackground},
        {134, 45, kBackground}, {9, 10, kBackground},
    };
    for (const Probe& p : probes) {
      EXPECT_EQ(ScreenPixel(xid, p.x, p.y), p.colour) << p.x << "," << p.y;
      EXPECT_EQ(StorePixel(window, p.x, p.y), p.colour) << p.x << "," << p.y;
    }

    // Clicks at widget points, corners among them; consecutive clicks lie far
    // apart so that none counts as a double click.
    struct Case {
      CDrawnWidget* widget;
      int windowX, windowY;  // where the widget's top-left corner is in the window
      int x, y;
    } clicks[] = {
        {&a, 10, 10, 0, 0},  {&b, 135, 45, 79, 69}, {&a, 10, 10, 99, 59},
        {&b, 135, 45, 0, 0}, {&a, 10, 10, 12, 7},   {&b, 135, 45, 33, 41},
    };
    for (const Case& c : clicks) {
      const char* name = c.widget == &a ? "a" : "b";
      a.mouse.log.clear();
      b.mouse.log.clear();
      Click(xid, c.windowX + c.x, c.windowY + c.y);
      ASSERT_TRUE(RunUntil([&] { return c.widget->mouse.log.size() >= 3; }))
          << "the click at " << c.x << "," << c.y << " of " << name << " never arrived";
      const std::string point = std::to_string(c.x) + "," + std::to_string(c.y);
      EXPECT_EQ(c.widget->mouse.log, (Log{"down " + point, "up " + point, "click"})) << name;
      EXPECT_TRUE((c.widget == &a ? b : a).mouse.log.empty()) << name;
    }

    a.Destroy();
    b.Destroy();
    objc::Send<void>(window, Sel("close"));
    RunUntil([] { return true; });
  }
}

TEST_F(WidgetDisplayTest, AFrameworkWindowShowsItsContentWidgetAtItsScreenPoint) {
  CFrameWindow window;
  window.SetSize(Core::C2DSize(240, 160));
  window.MoveTo(Core::C2DPoint(700, 120));
  ASSERT_TRUE(window.Create(static_cast<objc_object*>(nullptr)));
  // A first content widget, then a drawn widget created in the window, which
  // takes its place and gives the window its size.
  CDrawnWidget first, drawn;
  first.SetSize(window.GetClientSize());
  ASSERT_TRUE(first.CreateOSWidgetWithOSParent(objc::Send<id>(window.GetOSRef(), Sel("contentView"))));
  window.SetContentWidget(first, Core::kNotOwned);
  drawn.SetSize(Core::C2DSize(200, 120));
  ASSERT_TRUE(drawn.Create(static_cast<IWindow&>(window)));
  ASSERT_EQ(window.GetContentWidget(), &drawn);
  EXPECT_EQ(window.GetClientSize(), Core::C2DSize(200, 120));
  EXPECT_EQ(window.GetPosition(), Core::C2DPoint(700, 120));  // the top edge stays
  EXPECT_EQ(drawn.GetPositionOnScreen(), Core::C2DPoint(700, 120));

  const unsigned long xid = xWindowOf_(window.GetOSRef());
  ASSERT_NE(xid, 0u);
  ASSERT_TRUE(RunUntil([&] {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display_, xid, &attributes) && attributes.map_state == IsViewable &&
           attributes.width == 200 && attributes.height == 120 && ScreenPixel(xid, 79, 49) == kBlue;
  })) << "the window never showed its content widget";
  int rootX = 0, rootY = 0;
  ::Window child = 0;
  XTranslateCoordinates(display_, xid, DefaultRootWindow(display_), 0, 0, &rootX, &rootY, &child);
  EXPECT_EQ(rootX, 700);
  EXPECT_EQ(rootY, 120);
  EXPECT_EQ(ScreenPixel(xid, 0, 0), kRed);
  EXPECT_EQ(ScreenPixel(xid, 39, 29), kRed);
  EXPECT_EQ(ScreenPixel(xid, 50, 20), kBlue);
  EXPECT_EQ(ScreenPixel(xid, 80, 49), kBackground);
  EXPECT_EQ(ScreenPixel(xid, 199, 119), kBackground);

  // A click at the screen point (745, 155) is the widget's point (45, 35).
  ClickOnScreen(745, 155);
  ASSERT_TRUE(RunUntil([&] { return drawn.mouse.log.size() >= 3; })) << "the click never arrived";
  EXPECT_EQ(drawn.mouse.log, (Log{"down 45,35", "up 45,35", "click"}));
  EXPECT_TRUE(first.mouse.log.empty());

  // Two clicks in a row at one place elsewhere make a double click: its
  // second press is no new press.
  drawn.mouse.log.clear();
  ClickOnScreen(800, 200);
  ClickOnScreen(800, 200);
  ASSERT_TRUE(RunUntil([&] { return drawn.mouse.log.size() >= 5; })) << "the double click never arrived";
  EXPECT_EQ(drawn.mouse.log, (Log{"down 100,80", "up 100,80", "click", "up 100,80", "double"}));

  drawn.Destroy();
  first.Destroy();
  window.Destroy();
  RunUntil([] { return true; });
}

}  // namespace
}  // namespace Omber::GUI
