/*
 * Each drawer is painted onto a small erased bitmap or a recording surface, and its pixels, hit
 * tests, sizes and change notices are checked. Paint supplies the bitmap, and a
 * CGraphicsChangeRecorder attached to the drawer collects the rectangles it reports as changed.
 * Setters are expected to stay silent when nothing new would be shown.
 */
#include <Omber/Graphics/SimpleDrawers.h>
#include <Omber/Graphics/tests/support/CallLogSurface.h>
#include <Omber/Graphics/tests/support/GraphicsChangeRecorder.h>
#include <Omber/Graphics/tests/support/TestBitmaps.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace Omber::Graphics {
namespace {

using Testing::CCallLogSurface;
using Testing::CGraphicsChangeRecorder;
using Testing::MakeBitmap;
using Testing::PixelAt;

// Draws the drawable onto an erased bitmap of `size`.
std::unique_ptr<CDIBBitmap> Paint(I2DGraphics const& drawable, Core::C2DSize const& size) {
  // The target is declared before the surface, so the surface is destroyed first and is gone by
  // the time the caller reads the pixels.
  auto target = std::make_unique<CDIBBitmap>(size, IBitmap::k32Bits);
  std::unique_ptr<IDrawSurface> surface(target->BuildSurface(nullptr));
  drawable.Draw(*surface);
  return target;
}

TEST(CColorDrawer, FillsItsAreaAndAnswersItsHitFlagEverywhere) {
  for (bool hit : {true, false}) {
    CColorDrawer drawer(Core::CColor(255, 128, 0), hit);
    // The drawer is one pixel smaller than the target each way, so the pixels at x = 3 and y = 2
    // show that it stays inside its area.
    drawer.SetSize(Core::C2DSize(3, 2));
    EXPECT_EQ(drawer.ContainsPoint(Core::C2DPoint(1, 1)), hit);
    EXPECT_EQ(drawer.ContainsPoint(Core::C2DPoint(-50, 99)), hit);
    EXPECT_FALSE(drawer.IsTransparent());
    auto target = Paint(drawer, Core::C2DSize(4, 3));
    EXPECT_EQ(PixelAt(*target, 2, 1), 0xFFFF8000u);
    EXPECT_EQ(PixelAt(*target, 3, 1), 0u);
    EXPECT_EQ(PixelAt(*target, 0, 2), 0u);
  }
  CColorDrawer drawer(Core::CColor(1, 2, 3), true);
  drawer.SetSize(Core::C2DSize(5, 6));
  EXPECT_TRUE(drawer.HandleOpacity(0.5));
  // Half of 255 is 127.5, rounded up to 0x80. The shift leaves only the alpha byte, so the colour
  // channels don't matter here.
  EXPECT_EQ(PixelAt(*Paint(drawer, Core::C2DSize(1, 1)), 0, 0) >> 24, 0x80u);
  CGraphicsChangeRecorder recorder(drawer);
  drawer.SetColor(Core::CColor(1, 2, 3));
  EXPECT_TRUE(recorder.changes.empty());
  drawer.SetColor(Core::CColor(1, 2, 4));
  // A new colour affects the whole drawer, so its full size is reported once.
  EXPECT_EQ(recorder.changes, std::vector<Core::C2DRectangle>{Core::C2DRectangle(0, 0, 5, 6)});
}

// Before a size is set, Draw must not make a single call on the surface. A height of zero is
// checked by pixels instead.
TEST(C2DRectangleGraphics, OutlinesTheOuterPixelsAndNothingWhenEmpty) {
  C2DRectangleGraphics frame;
  CCallLogSurface surface;
  frame.Draw(surface);
  EXPECT_TRUE(surface.calls.empty());
  frame.SetSize(Core::C2DSize(10, 0));
  auto flat = Paint(frame, Core::C2DSize(10, 2));
  for (int x = 0; x < 10; ++x) EXPECT_EQ(PixelAt(*flat, x, 0) | PixelAt(*flat, x, 1), 0u) << x;
  frame.SetSize(Core::C2DSize(4, 3));
  EXPECT_FALSE(frame.ContainsPoint(Core::C2DPoint(0, 0)));
  EXPECT_TRUE(frame.IsTransparent());
  auto solid = Paint(frame, Core::C2DSize(4, 3));
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) {
      // The outline lies inside the size: at 4 by 3 the last column is 3 and the last row 2,
      // leaving just two empty pixels in the middle.
      bool border = x == 0 || y == 0 || x == 3 || y == 2;
      EXPECT_EQ(PixelAt(*solid, x, y), border ? 0xFFFFFFFFu : 0u) << x << ", " << y;
    }
  }
  // The pen style notifies but changes no pixel; an equal colour notifies nothing.
  CGraphicsChangeRecorder recorder(frame);
  frame.SetColor(Core::CColor(255, 255, 255));
  frame.SetPenStyle(kPenDash);
  EXPECT_EQ(recorder.changes.size(), 1u);
  auto dashed = Paint(frame, Core::C2DSize(4, 3));
  // Four bytes a pixel, four pixels a row, three rows.
  EXPECT_EQ(std::memcmp(dashed->GetBits(), solid->GetBits(), 4 * 4 * 3), 0);
}

TEST(CMultiImageDrawer, DrawsTheIndexedImageAndSizesToTheLargest) {
  auto tall = MakeBitmap(10, 40, 0xFF0000FF);
  auto wide = MakeBitmap(30, 20, 0xFFFF0000);
  CMultiImageDrawer drawer;
  EXPECT_EQ(drawer.GetImageSize(), Core::C2DSize(0, 0));
  drawer.catalog.SetCount(2);
  drawer.catalog.SetImage(0, *tall, nullptr);
  drawer.catalog.SetAlphaImage(1, *wide, nullptr, 255);
  // Each axis takes its own maximum, 30 from one image and 40 from the other, so the size matches
  // neither.
  EXPECT_EQ(drawer.GetImageSize(), Core::C2DSize(30, 40));
  drawer.AutoSize();
  EXPECT_EQ(drawer.GetSize(), Core::C2DSize(30, 40));
  CGraphicsChangeRecorder recorder(drawer);
  // Index 0 is already current, so only the next call is recorded.
  drawer.SetIndex(0);
  drawer.SetIndex(1);
  EXPECT_EQ(recorder.changes.size(), 1u);
  EXPECT_TRUE(drawer.IsTransparent());
  EXPECT_TRUE(drawer.ContainsPoint(Core::C2DPoint(29, 19)));
  // The hit test follows the current image and not the drawer's size: this image ends at row 19 of
  // 40.
  EXPECT_FALSE(drawer.ContainsPoint(Core::C2DPoint(29, 20)));
  auto target = Paint(drawer, Core::C2DSize(30, 40));
  EXPECT_EQ(PixelAt(*target, 29, 19), 0xFFFF0000u);
  EXPECT_EQ(PixelAt(*target, 0, 20), 0u);
  // The index lies beyond the two images, and the drawer answers as if there were nothing to hit.
  drawer.SetIndex(7);
  EXPECT_FALSE(drawer.ContainsPoint(Core::C2DPoint(0, 0)));
  EXPECT_TRUE(drawer.IsTransparent());
}

TEST(CMultiFilmStripDrawer, DrawsAndHitTestsTheCurrentFrame) {
  // A vertical strip of 4 frames of 40 x 40; green tells the row, and only
  // the rows of frame 2 are bright in the mask.
  auto strip = MakeBitmap(40, 160, [](int, int y) { return 0xFF000000u | (y << 8); });
  auto mask = MakeBitmap(40, 160, [](int, int y) { return y >= 80 && y < 120 ? 0xFFFFFFFFu : 0xFF000000u; });
  CMultiFilmStripDrawer drawer;
  drawer.catalog.SetCount(1);
  drawer.catalog.SetImage(0, *strip, mask.get());
  drawer.frameCount = 4;
  drawer.AutoSize();
  EXPECT_EQ(drawer.GetSize(), Core::C2DSize(40, 40));
  drawer.SetStripIndex(2);
  auto target = Paint(drawer, Core::C2DSize(40, 40));
  // Frame 2 starts at row 2 * 40 = 80, so row 5 of the drawer shows strip row 85, and its last row
  // shows 119.
  EXPECT_EQ(PixelAt(*target, 10, 5), 0xFF000000u | (85 << 8));
  EXPECT_EQ(PixelAt(*target, 39, 39), 0xFF000000u | (119 << 8));
  EXPECT_TRUE(drawer.ContainsPoint(Core::C2DPoint(10, 5)));
  EXPECT_FALSE(drawer.ContainsPoint(Core::C2DPoint(10, 40)));
  drawer.SetStripIndex(1);
  // In frame 1 the same point falls on strip row 45, where the mask is dark.
  EXPECT_FALSE(drawer.ContainsPoint(Core::C2DPoint(10, 5)));

  // Horizontal, 3 frames over 100 pixels: draws from x = 33.33, hit tests 33 further.
  auto wide = MakeBitmap(100, 10, [](int x, int) { return x == 34 ? 0xFFFFFFFFu : 0xFF000000u; });
  CMultiFilmStripDrawer across;
  across.catalog.SetCount(1);
  // The image serves as its own mask, so column 34 is the single column that can be hit.
  across.catalog.SetImage(0, *wide, wide.get());
  across.orientation = Core::kHorizontal;
  across.frameCount = 3;
  across.AutoSize();
  EXPECT_EQ(across.GetSize(), Core::C2DSize(33, 10));
  across.SetStripIndex(1);
  CCallLogSurface surface;
  across.Draw(surface);
  EXPECT_EQ(surface.calls.at(2), "source.SetBitmap(33.3333,0,0,4)");
  // The hit test adds a whole 33, so x = 1 reaches column 34 and x = 2 the dark column 35.
  EXPECT_TRUE(across.ContainsPoint(Core::C2DPoint(1, 0)));
  EXPECT_FALSE(across.ContainsPoint(Core::C2DPoint(2, 0)));
  // A frame count below 1 counts as 1.
  across.frameCount = 0;
  across.AutoSize();
  EXPECT_EQ(across.GetSize(), Core::C2DSize(100, 10));
  EXPECT_FALSE(across.ContainsPoint(Core::C2DPoint(1, 0)));
}

// Entries 0 and 1 share one bitmap. Moving between them changes the index but not the picture, so
// no notice is due.
TEST(CMultiFilmStripDrawer, IndexChangesNotifyOnlyForAnotherNativeImage) {
  auto first = MakeBitmap(4, 4, 0xFFFFFFFF);
  auto second = MakeBitmap(4, 4, 0xFFFFFFFF);
  CMultiFilmStripDrawer drawer;
  drawer.catalog.SetCount(3);
  drawer.catalog.SetImage(0, *first, nullptr);
  drawer.catalog.SetImage(1, *first, nullptr);
  drawer.catalog.SetImage(2, *second, nullptr);
  CGraphicsChangeRecorder recorder(drawer);
  drawer.SetIndex(1);
  EXPECT_EQ(drawer.GetIndex(), 1);
  EXPECT_TRUE(recorder.changes.empty());
  drawer.SetIndex(2);
  drawer.SetStripIndex(0);
  drawer.SetStripIndex(3);
  // One notice comes from the second bitmap and one from strip index 3; strip index 0 was already
  // current.
  EXPECT_EQ(recorder.changes.size(), 2u);
}

}  // namespace
}  // namespace Omber::Graphics
