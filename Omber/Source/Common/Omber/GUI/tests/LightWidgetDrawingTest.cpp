/*
 * Paints small coloured widgets into a 32-bit bitmap and checks what reaches it, either by reading
 * pixels back or by counting how often a drawable was asked to draw. Each test builds a canvas,
 * sets up its widgets, draws them through GetGraphicsWithChildren() and then inspects a pixel, a
 * counter or the widget's buffer. Colours are chosen so that a pixel tells which widget painted it
 * and how it was mixed with what lay below. Children are borrowed locals, so the tests detach them
 * before leaving the scope.
 */
#include <Omber/GUI/LightWidget.h>
#include <Omber/GUI/tests/GUITestDoubles.h>
#include <Omber/Graphics/Bitmap.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace Omber::GUI {
namespace {

using Core::C2DPoint;
using Core::C2DSize;
using Testing::CTestWidget;

// A 32-bit canvas and a surface drawing into it.
struct CCanvas {
  explicit CCanvas(C2DSize size)
      : bitmap(size, Graphics::IBitmap::k32Bits), surface(bitmap.BuildSurface(nullptr)) {}
  // Premultiplied 0xAARRGGBB.
  std::uint32_t Pixel(int x, int y) {
    // Drawing may still be pending in the surface, so it is flushed before the bitmap's memory is
    // read directly.
    surface->Flush();
    auto const* bits = static_cast<std::uint32_t const*>(bitmap.GetBits());
    // Rows follow each other without padding, at 4 bytes a pixel: (35, 15) in a canvas 40 wide is
    // entry 15 * 40 + 35 = 635.
    return bits[y * bitmap.GetSize().width + x];
  }
  void Fill(double r, double g, double b) {
    surface->source().SetRGBA(r, g, b, 1.0);
    surface->Paint();
  }
  // Must stay declared before the surface: members are initialised in this order and the surface
  // is built from the bitmap. On destruction the surface goes first.
  Graphics::CDIBBitmap bitmap;
  std::unique_ptr<Graphics::IDrawSurface> surface;
};

// Takes one 8-bit channel out of a 0xAARRGGBB value: shift 0 is blue, 8 green, 16 red and 24
// alpha.
std::uint32_t Channel(std::uint32_t pixel, int shift) {
  return (pixel >> shift) & 0xFF;
}

TEST(LightWidgetDrawing, ChildrenAreDrawnOverTheWidgetClippedToIt) {
  CCanvas canvas(C2DSize(100, 50));
  CTestWidget widget(C2DSize(60, 40), 1, 0, 0);
  CTestWidget child(C2DSize(40, 40), 0, 1, 0);  // reaches past the widget's right edge
  CTestWidget hidden(C2DSize(10, 10), 0, 0, 1);
  child.MoveTo(C2DPoint(50, 0));
  hidden.Show(false);
  widget.AddWidget(child, Core::kNotOwned, nullptr);
  widget.AddWidget(hidden, Core::kNotOwned, nullptr);
  widget.GetGraphicsWithChildren().Draw(*canvas.surface);
  EXPECT_EQ(canvas.Pixel(0, 0), 0xFFFF0000u);
  // The child spans x 50 to 89 and the widget ends at 59, so 55 lies in both and shows the child's
  // green, while 65 lies in the child alone and stays unpainted.
  EXPECT_EQ(canvas.Pixel(55, 0), 0xFF00FF00u);
  EXPECT_EQ(canvas.Pixel(65, 0), 0x00000000u);  // outside the widget
  EXPECT_EQ(hidden.graphics.draws, 0);
  // A hidden child still answers hit tests for its parent.
  widget.graphics.hole = true;
  EXPECT_TRUE(widget.GetGraphicsWithChildren().ContainsPoint(C2DPoint(0, 0)));  // the hidden child at (0, 0)
  // The children are destroyed before the widget, being declared after it, so the links are cut
  // while all three still exist.
  widget.DetachChildren();

  widget.Show(false);
  CCanvas empty(C2DSize(10, 10));
  widget.GetGraphicsWithChildren().Draw(*empty.surface);
  EXPECT_EQ(empty.Pixel(0, 0), 0u);
}

TEST(LightWidgetDrawing, OpacityAndBlendModesComposite) {
  struct Case {
    const char* name;
    float opacity;
    Graphics::BlendMode mode;
    bool withChild;
    bool acceptsOpacity;
    std::uint32_t widgetPixel;  // over a blue background
    // Read only for rows with withChild set; the other rows leave it 0.
    std::uint32_t childPixel;
  };
  // The child rows show that widget and child are combined first and then put on the background
  // once. At half opacity the child's pixel is half green, half blue (0xFF008080); blending the
  // two widgets one after the other would let a quarter of the red through, about 0xFF408040.
  const Case cases[] = {
      // Half red over blue: (0.5 red + 0.5 blue), opaque.
      {"half, with a child", 0.5f, Graphics::kDrawOpOver, true, false, 0xFF800080u, 0xFF008080u},
      // The drawable takes the opacity itself (this one ignores it).
      {"half, drawable applies it", 0.5f, Graphics::kDrawOpOver, false, true, 0xFFFF0000u, 0},
      {"half, through a layer", 0.5f, Graphics::kDrawOpOver, false, false, 0xFF800080u, 0},
      {"zero, refused", 0.0f, Graphics::kDrawOpOver, false, false, 0xFF0000FFu, 0},
      // Adding red (green for the child) to blue.
      {"add with a child", 1.0f, Graphics::kDrawOpAdd, true, false, 0xFFFF00FFu, 0xFF00FFFFu},
      {"add without a child", 1.0f, Graphics::kDrawOpAdd, false, false, 0xFFFF00FFu, 0},
  };
  for (const Case& c : cases) {
    CCanvas canvas(C2DSize(40, 20));
    canvas.Fill(0, 0, 1);
    CTestWidget widget(C2DSize(40, 20), 1, 0, 0);
    widget.graphics.acceptsOpacity = c.acceptsOpacity;
    CTestWidget child(C2DSize(10, 10), 0, 1, 0);
    child.MoveTo(C2DPoint(30, 10));
    if (c.withChild) widget.AddWidget(child, Core::kNotOwned, nullptr);
    widget.SetOpacity(c.opacity);
    widget.SetBlendMode(c.mode);
    widget.GetGraphicsWithChildren().Draw(*canvas.surface);
    const std::uint32_t pixel = canvas.Pixel(0, 0);
    // One step of tolerance absorbs rounding, since half of 255 is 127.5. EXPECT_NEAR compares
    // doubles, so the unsigned channels cannot wrap when subtracted.
    for (int shift : {0, 8, 16, 24}) {
      EXPECT_NEAR(Channel(pixel, shift), Channel(c.widgetPixel, shift), 1) << c.name << " shift " << shift;
    }
    if (c.withChild) {
      // The child covers x 30 to 39 and y 10 to 19, so (35, 15) is inside it, while (0, 0) shows
      // the widget alone.
      const std::uint32_t childPixel = canvas.Pixel(35, 15);
      for (int shift : {0, 8, 16, 24}) {
        EXPECT_NEAR(Channel(childPixel, shift), Channel(c.childPixel, shift), 1)
            << c.name << " child " << shift;
      }
      widget.DetachChildren();
    }
  }
}

TEST(LightWidgetDrawing, ABufferedWidgetRedrawsItsSubtreeOnlyAfterAnInvalidation) {
  CCanvas canvas(C2DSize(100, 50));
  CTestWidget widget(C2DSize(100, 50));
  CTestWidget child(C2DSize(10, 10));
  CTestWidget grandchild(C2DSize(5, 5));
  widget.AddWidget(child, Core::kNotOwned, nullptr);
  child.AddWidget(grandchild, Core::kNotOwned, nullptr);
  // Two nested buffers: a change in the grandchild has to get past the child's buffer as well as
  // the widget's.
  widget.SetBuffered(true);
  child.SetBuffered(true);
  widget.GetGraphicsWithChildren().Draw(*canvas.surface);
  widget.GetGraphicsWithChildren().Draw(*canvas.surface);
  // Still 1 after two draws: the second one was served from the buffer.
  EXPECT_EQ(grandchild.graphics.draws, 1);
  EXPECT_EQ(widget.graphics.draws, 1);

  grandchild.graphics.Change();
  widget.GetGraphicsWithChildren().Draw(*canvas.surface);
  EXPECT_EQ(grandchild.graphics.draws, 2);
  // The widget's own drawable did not change, but its buffer holds the whole subtree, so it is
  // drawn again too.
  EXPECT_EQ(widget.graphics.draws, 2);
  child.DetachChildren();
  widget.DetachChildren();
}

TEST(LightWidgetDrawing, TheBufferIsMadeAtTheSurfacesPixelDensity) {
  CCanvas canvas(C2DSize(200, 100));
  canvas.surface->transform().Scale(2.0, 2.0);
  CTestWidget widget(C2DSize(100, 50), 1, 0, 0);
  widget.SetBuffered(true);
  widget.GetGraphicsWithChildren().Draw(*canvas.surface);
  // An assertion that ends the test, because the next line dereferences the buffer.
  ASSERT_NE(widget.GetRecursiveGraphics().GetBuffer(), nullptr);
  EXPECT_EQ(widget.GetRecursiveGraphics().GetBuffer()->GetSize(), C2DSize(200, 100));
  // The bottom right pixel is red, so the buffer was put back at full size: 100 x 50 units at
  // scale 2 fill the 200 x 100 canvas.
  EXPECT_EQ(canvas.Pixel(199, 99), 0xFFFF0000u);
  widget.SetBuffered(false);
  // Switching buffering off drops the buffer without waiting for another draw.
  EXPECT_EQ(widget.GetRecursiveGraphics().GetBuffer(), nullptr);
}

}  // namespace
}  // namespace Omber::GUI
