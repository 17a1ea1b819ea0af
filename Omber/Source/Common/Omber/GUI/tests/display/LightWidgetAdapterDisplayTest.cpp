// A light widget adapter in a real window: the GTK backend on the X server
// of the test command (Xvfb, no window manager). The mouse is pressed and
// released through XTest, and the window's pixels are read back from the
// server.

#include <Omber/GUI/Native/LightWidgetAdapter.h>
#include <Omber/GUI/Native/OSUtils.h>
#include <Omber/GUI/SimpleLightWidgets.h>
#include <Omber/Graphics/SimpleDrawers.h>

#include <Platform/AppKit/Backends/Gtk/tests/support/GtkDisplayTest.h>
#include <Platform/AppKit/NSApplication.h>
#include <Platform/AppKit/NSView.h>
#include <Platform/AppKit/NSWindow.h>
#include <Platform/CoreFoundation/CFRunLoop.h>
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
#include <utility>
#include <vector>

namespace Omber::GUI {
namespace {

using Core::C2DPoint;
using Core::C2DSize;
using Log = std::vector<std::string>;

SEL Sel(const char* name) {
  return sel_registerName(name);
}

// A light widget of class W that logs the button calls its own handlers get,
// with the point in its coordinates.
template <class W>
class TRecorded : public W {
 public:
  template <class... Args>
  TRecorded(std::string name, Log& log, Args&&... args)
      : W(std::forward<Args>(args)...), recorder_(std::move(name), log) {}

 protected:
  IMouseTarget& _GetMouseEventsHandler() override { return recorder_; }

 private:
  class CRecorder : public CMouseTarget {
   public:
    CRecorder(std::string name, Log& log) : name_(std::move(name)), log_(log) {}
    void OnLButtonDown(IMouseEvent const& e) override { Add("down", e); }
    void OnLButtonUp(IMouseEvent const& e) override { Add("up", e); }
    void OnLButtonClick(IMouseEvent const& e) override { Add("click", e); }

   private:
    void Add(const char* what, IMouseEvent const& e) {
      log_.push_back(name_ + ":" + what + "@" + std::to_string(e.GetPoint().x) + "," +
                     std::to_string(e.GetPoint().y));
    }
    std::string name_;
    Log& log_;
  };
  CRecorder recorder_;
};

// 0xRRGGBB of a colour.
unsigned long Rgb(Core::CColor const& color) {
  return (static_cast<unsigned long>(color.GetRed()) << 16) | (color.GetGreen() << 8) | color.GetBlue();
}

class LightWidgetAdapterDisplayTest : public pf::gtktest::CGtkDisplayTest {
 protected:
  // Presses or releases the left button at pixel x, y of the window.
  void Button(unsigned long xid, int x, int y, bool press) {
    int rootX = 0, rootY = 0;
    ::Window child = 0;
    XTranslateCoordinates(display_, xid, DefaultRootWindow(display_), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display_, DefaultScreen(display_), rootX, rootY, 0);
    XTestFakeButtonEvent(display_, 1, press ? True : False, 0);
    XFlush(display_);
  }
};

TEST_F(LightWidgetAdapterDisplayTest, ClicksReachTheWidgetsAtTheirPointsAndThePixelsAreTheirs) {
  Log log;
  // The root: a 200 x 100 fill; on it a colour, a text and a bitmap widget.
  const Core::CColor rootColour(230, 230, 200), colour(200, 30, 40);
  auto* root = new TRecorded<LightWidgets::CGraphicsLightWidget>(
      "root", log, *new Graphics::CColorDrawer(rootColour, true), Core::kOwned);
  root->GetGraphics().SetSize(C2DSize(200, 100));
  TRecorded<LightWidgets::CGraphicsLightWidget> fill("fill", log, *new Graphics::CColorDrawer(colour, true),
                                                     Core::kOwned);
  fill.GetGraphics().SetSize(C2DSize(60, 40));
  fill.MoveTo(C2DPoint(10, 10));
  TRecorded<LightWidgets::CTextLightWidget> text("text", log, false, false);
  text.text.SetValue("Ab");
  text.GetGraphics().SetSize(C2DSize(50, 30));
  text.MoveTo(C2DPoint(80, 10));
  // Left half blue, right half green (opaque, so premultiplying changes nothing).
  Graphics::CDIBBitmap bitmap(C2DSize(40, 20), Graphics::IBitmap::k32Bits);
  auto* pixels = static_cast<std::uint32_t*>(bitmap.GetBits());
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) pixels[y * 40 + x] = x < 20 ? 0xFF2040C0u : 0xFF30B050u;
  TRecorded<LightWidgets::CBitmapLightWidget> image("image", log);
  image.imageGraphics.SetImage(bitmap, nullptr);
  image.imageGraphics.AutoSize();
  image.MoveTo(C2DPoint(140, 60));

  CLightWidgetAdapter adapter(*root, Core::kOwned);
  root->AddWidget(fill, Core::kNotOwned, nullptr);
  root->AddWidget(text, Core::kNotOwned, nullptr);
  root->AddWidget(image, Core::kNotOwned, nullptr);

  id window = objc::Send<id>(pf::appkit::WindowClass(), Sel("alloc"));
  window = objc::Send<id, NSRect, NSUInteger, NSUInteger, BOOL>(
      window, Sel("initWithContentRect:styleMask:backing:defer:"), NSMakeRect(100, 300, 200, 100), 1 | 2, 2,
      NO);
  objc::Send<void, BOOL>(window, Sel("setReleasedWhenClosed:"), NO);
  ASSERT_TRUE(adapter.CreateOSWidgetWithOSParent(objc::Send<id>(window, Sel("contentView")), true, true, 0));
  objc::Send<void, id>(window, Sel("makeKeyAndOrderFront:"), nullptr);
  const unsigned long xid = xWindowOf_(window);
  ASSERT_NE(xid, 0u);

  // Pixels: each widget's colour at a point of it, the root's around them.
  const unsigned long blue = 0x2040C0, green = 0x30B050;
  ASSERT_TRUE(RunUntil([&] { return Viewable(xid) && ScreenPixel(xid, 30, 30) == Rgb(colour); }))
      << "the window never showed the adapter's picture";
  const unsigned long textBackground = Rgb(OSUtils::GetSystemColor(OSUtils::kControlBackgroundColor));
  struct Pixel {
    int x, y;
    unsigned long expected;
  } expectedPixels[] = {
      {5, 5, Rgb(rootColour)},   {10, 10, Rgb(colour)}, {69, 49, Rgb(colour)}, {70, 50, Rgb(rootColour)},
      {128, 38, textBackground}, {145, 65, blue},       {175, 75, green},      {190, 90, Rgb(rootColour)},
  };
  for (const Pixel& p : expectedPixels)
    EXPECT_EQ(ScreenPixel(xid, p.x, p.y), p.expected) << std::hex << "at " << std::dec << p.x << "," << p.y;
  // The text draws in another colour somewhere over its background.
  bool inked = false;
  for (int y = 10; y < 40 && !inked; ++y)
    for (int x = 80; x < 130 && !inked; ++x) inked = ScreenPixel(xid, x, y) != textBackground;
  EXPECT_TRUE(inked) << "no text drawn";

  // Pressed on the fill and released over the text: the fill has the
  // capture and gets the release and the click, in its coordinates. Then a
  // click on the bitmap.
  struct Action {
    int x, y;
    bool press;
    Log expected;
  } actions[] = {
      {30, 25, true, {"fill:down@20,15"}},
      {100, 20, false, {"fill:up@90,10", "fill:click@90,10"}},
      {150, 70, true, {"image:down@10,10"}},
      {151, 71, false, {"image:up@11,11", "image:click@11,11"}},
  };
  for (const Action& action : actions) {
    log.clear();
    Button(xid, action.x, action.y, action.press);
    EXPECT_TRUE(RunUntil([&] { return log.size() >= action.expected.size(); }))
        << "at " << action.x << "," << action.y;
    EXPECT_EQ(log, action.expected) << "at " << action.x << "," << action.y;
  }

  objc::Send<void>(window, Sel("close"));
  RunUntil([] { return true; });
  adapter.Destroy();
  objc::Send<void>(window, Sel("release"));
  root->DetachChildren();
}

}  // namespace
}  // namespace Omber::GUI
