// The widget helpers, and a widget's drawer with children printing a child
// view that has no drawer of its own through AppKit.

#include <Omber/GUI/Native/OSUtils.h>
#include <Omber/GUI/Native/Widget.h>
#include <Omber/GUI/Native/WidgetUtils.h>
#include <Omber/GUI/tests/GUITestDoubles.h>
#include <Omber/GUI/tests/NativeTestObjects.h>
#include <Omber/Graphics/AdaptedDrawSurface.h>
#include <Omber/Graphics/Bitmap.h>

#include <Platform/AppKit/NSGraphics.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace Omber::GUI {
namespace {

using Testing::Sel;

class CViewWidget : public CWidget {
 public:
  // Uses the parent widget's view; the tests here create their widgets with a native parent
  // instead.
  bool CreateWithWidget(IWidget& parent) override { return CreateOSWidget(parent); }
  Graphics::I2DGraphics* GetGraphics() override { return graphics; }
  Graphics::I2DGraphics* graphics = nullptr;
};

// A view without a framework widget that paints itself green.
id NewGreenView(double x, double y, double width, double height) {
  // Static, so the class is registered with the runtime once, on the first call, and shared by
  // later views.
  static objc_class* cls = Testing::ClassWithAttachment(
      "WidgetUtilsTestGreenView", "NSView", "m_WidgetUtilsTestUnused", [](objc_class* c) {
        System::ObjCRuntime::AddMethod(
            c, Sel("drawRect:"), +[](id self, SEL, NSRect) {
              // Drawing goes to whatever context is current, so the same method serves the screen
              // and a print into a bitmap.
              id current = objc::Send<id>(objc_getClass("NSGraphicsContext"), Sel("currentContext"));
              const NSRect bounds = objc::Send<NSRect>(self, Sel("bounds"));
              std::unique_ptr<Graphics::IAdaptedDrawSurface> surface(
                  Graphics::IAdaptedDrawSurface::BuildSurface(
                      objc::Send<CGContextRef>(current, Sel("graphicsPort")),
                      static_cast<int>(bounds.size.width), static_cast<int>(bounds.size.height)));
              if (!surface) return;
              surface->source().SetRGBA(0, 1, 0, 1);
              surface->Paint();
              // The context belongs to AppKit and is only borrowed, so the surface lets go of it
              // before it is destroyed.
              surface->DetachOSContext();
            });
      });
  // The view comes back with one reference, which the caller has to release.
  return objc::Send<id, NSRect>(objc::Send<id>(cls, Sel("alloc")), Sel("initWithFrame:"),
                                NSMakeRect(x, y, width, height));
}

TEST(WidgetUtilsTest, AChildWithoutADrawerIsPrintedThroughAppKitAtItsPlace) {
  id host = Testing::NewBareView(0, 0, 100, 50);
  Testing::CColourGraphics red(Core::C2DSize(100, 50), 1, 0, 0);
  CViewWidget parent;
  parent.graphics = &red;
  parent.SetSize(Core::C2DSize(100, 50));
  ASSERT_TRUE(parent.CreateOSWidgetWithOSParent(host));
  // Framework (10, 5), 20 by 10, in a non-flipped parent 50 high.
  id child = NewGreenView(10, 35, 20, 10);
  objc::Send<void, id>(parent.GetOSRef(), Sel("addSubview:"), child);
  // The parent's view now retains the child and keeps it alive for the drawing.
  objc::Send<void>(child, Sel("release"));

  Graphics::CDIBBitmap bitmap(Core::C2DSize(100, 50), Graphics::IBitmap::k32Bits);
  std::unique_ptr<Graphics::IDrawSurface> surface(bitmap.BuildSurface(nullptr));
  parent.GetDrawerWithChildren().Draw(*surface);
  // Pending drawing must reach the bitmap before its memory is read.
  surface->Flush();
  // Treats the rows as packed, 100 pixels of 4 bytes each, with the top row first: (10, 5) is at
  // byte 4 * 510 = 2040. Copying the bytes avoids reading them through a pointer of another type.
  auto pixel = [&](int x, int y) {
    std::uint32_t value;
    std::memcpy(&value, static_cast<unsigned char*>(bitmap.GetBits()) + 4 * (y * 100 + x), 4);
    return value;
  };
  // The child covers columns 10 to 29 and rows 5 to 14. Two opposite corners must be green, and a
  // pixel one step beyond each edge must still show the parent's red, so a shift by one or a wrong
  // y direction fails.
  struct Case {
    int x, y;
    std::uint32_t expected;
  } cases[] = {{10, 5, 0xFF00FF00u},  {29, 14, 0xFF00FF00u}, {9, 5, 0xFFFF0000u},
               {30, 14, 0xFFFF0000u}, {10, 15, 0xFFFF0000u}, {10, 4, 0xFFFF0000u}};
  for (const Case& c : cases) EXPECT_EQ(pixel(c.x, c.y), c.expected) << c.x << "," << c.y;
  parent.Destroy();
  objc::Send<void>(host, Sel("release"));
}

TEST(WidgetUtilsTest, ConversionsActiveWindowAndCentring) {
  id window = Testing::NewWindow(0, 0, 200, 100);
  // Serves to take the key status away from the first window.
  id other = Testing::NewWindow(300, 0, 200, 100);
  CViewWidget widget;
  widget.MoveTo(Core::C2DPoint(20, 10));
  widget.SetSize(Core::C2DSize(50, 50));
  ASSERT_TRUE(widget.CreateOSWidgetWithOSParent(objc::Send<id>(window, Sel("contentView"))));

  // The window lies on the bottom edge of a 1080 high screen.
  Core::C2DPoint point(0, 0);
  // The content's top edge is at 1080 - 100 = 980 from the top of the screen, and the widget
  // starts 10 below it, which gives 990. The x of 20 is unchanged because the window starts at 0.
  WidgetUtils::ClientToScreen(widget, point);
  EXPECT_EQ(point, Core::C2DPoint(20, 990));
  WidgetUtils::ScreenToClient(widget, point);
  EXPECT_EQ(point, Core::C2DPoint(0, 0));

  // Being active follows the key window, so making the other window key is enough to change the
  // answer.
  objc::Send<void>(window, Sel("makeKeyWindow"));
  EXPECT_TRUE(WidgetUtils::IsInActiveWindow(widget));
  objc::Send<void>(other, Sel("makeKeyWindow"));
  EXPECT_FALSE(WidgetUtils::IsInActiveWindow(widget));

  EXPECT_TRUE(WidgetUtils::IsGUIWidget(widget.GetOSRef()));
  id bare = Testing::NewBareView(0, 0, 5, 5);
  EXPECT_FALSE(WidgetUtils::IsGUIWidget(bare));
  EXPECT_FALSE(WidgetUtils::IsGUIWidget(nullptr));
  objc::Send<void>(bare, Sel("release"));

  Testing::CTestWindow framework;
  framework.Attach(window);
  WidgetUtils::CenterWindow(framework);
  const NSRect frame = objc::Send<NSRect>(window, Sel("frame"));
  // For a 200 wide window, 860 is the centre of a 1920 wide screen: (1920 - 200) / 2.
  EXPECT_EQ(frame.origin.x, 860);
  // The wrapper lets go while the native window is still open; the window is closed directly
  // below.
  framework.Attach(nullptr);

  widget.Destroy();
  objc::Send<void>(other, Sel("close"));
  objc::Send<void>(window, Sel("close"));
}

}  // namespace
}  // namespace Omber::GUI
