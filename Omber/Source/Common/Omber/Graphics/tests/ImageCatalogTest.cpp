/*
 * Exercises image catalogs, their elements and the graphics object that draws a single image.
 * MakeBitmap fills bitmaps with 32-bit ARGB words, from one value or from a function of x and y.
 * Catalog draws go to a surface that logs its calls as strings, so the order of calls is compared,
 * while the CImageGraphics tests draw into real bitmaps, drop the surface and then read the
 * pixels. Reference counts show ownership: a catalog slot holds its bitmap until the catalog
 * shrinks past it.
 */
#include <Omber/Graphics/ImageCatalog.h>
#include <Omber/Graphics/ImageGraphics.h>
#include <Omber/Graphics/tests/support/CallLogSurface.h>
#include <Omber/Graphics/tests/support/TestBitmaps.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Omber::Graphics {
namespace {

using Testing::CCallLogSurface;
using Testing::MakeBitmap;
using Testing::PixelAt;

TEST(CImageCatalog, IndicesOutsideOrEmptySlotsGiveEmptyAnswersAndShrinkingDeletesElements) {
  auto image = MakeBitmap(4, 2, 0xFFFFFFFF);
  CDynamicImageCatalog catalog(3);
  for (int i = 0; i < 3; ++i) catalog.SetImage(i, *image, nullptr);
  catalog.SetImage(3, *image, nullptr);  // outside: nothing
  // One reference belongs to the test and three to the slots; the call for index 3 took none.
  EXPECT_EQ(image->GetRefCount(), 4);

  CCallLogSurface surface;
  catalog.DrawImage(3, surface, Core::C2DPoint(0, 0), 1.0);
  // The rectangle overload has its own path through the catalog, so a bad index is tried on it as
  // well.
  catalog.DrawImage(-1, surface, Geometry::Rectangle<double>(0, 0, 1, 1), Geometry::XYPair<double>(0, 0),
                    1.0);
  EXPECT_TRUE(surface.calls.empty());
  EXPECT_TRUE(catalog.IsTransparent(3));
  EXPECT_FALSE(catalog.IsTransparent(2));
  EXPECT_EQ(catalog.GetImageSize(5), Core::C2DSize(0, 0));
  EXPECT_EQ(catalog.GetImageSize(1), Core::C2DSize(4, 2));
  EXPECT_EQ(catalog.GetImage(-1), nullptr);
  // Slots 0 and 2 share one bitmap, so they compare equal; a slot compared with an index outside
  // does not.
  EXPECT_TRUE(catalog.OSImageRefsEqual(0, 2));
  EXPECT_FALSE(catalog.OSImageRefsEqual(0, 3));

  catalog.SetCount(1);
  // Cutting the catalog to one slot releases the bitmaps of slots 1 and 2, so 4 references become
  // 2. Growing it again brings empty slots, not the old images.
  EXPECT_EQ(image->GetRefCount(), 2);
  catalog.SetCount(3);
  EXPECT_EQ(catalog.GetImage(1), nullptr);
  EXPECT_EQ(catalog.GetImage(2), nullptr);
  EXPECT_TRUE(catalog.IsTransparent(2));
  auto other = MakeBitmap(4, 2, 0xFFFFFFFF);
  // The pixels equal those of slot 0 but the bitmap is another object, so the references differ.
  // The alpha of 10 makes the element transparent although its bitmap is opaque.
  catalog.SetAlphaImage(1, *other, nullptr, 10);
  EXPECT_FALSE(catalog.OSImageRefsEqual(0, 1));
  EXPECT_TRUE(catalog.IsTransparent(1));
}

TEST(CImageCatalog, MasksDecideHitsByBrightnessAndImagesByTheirBox) {
  // The image is black throughout, so a hit in slot 1, which has no mask, can only come from its
  // box.
  auto image = MakeBitmap(10, 10, 0xFF000000);
  // The left half is over the threshold of 0.2 used below. The right half is under it because its
  // brightness is 50 of 255; its largest channel alone, 60, would have passed.
  auto mask = MakeBitmap(10, 10, [](int x, int) { return x < 5 ? 0xFF3C3C3Cu : 0xFF28323Cu; });
  CImageCatalog catalog(2);
  catalog.SetImage(0, *image, mask.get());
  catalog.SetImage(1, *image, nullptr);
  struct Case {
    int index, x, y;
    bool inside;
  };
  Case const cases[] = {
      {0, 2, 2, true},                                                           // (60, 60, 60): 0.235
      {0, 7, 2, false},                                                          // (40, 50, 60): 0.196
      {0, 10, 5, false}, {0, 5, 10, false}, {0, -1, 0, false}, {1, 0, 0, true},  // black but inside the box
      {1, 9, 9, true},   {1, 10, 0, false},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(catalog.IsPointInside(c.index, Core::C2DPoint(c.x, c.y), 0.2f, Core::C2DPoint(0, 0)), c.inside)
        << c.index << ": " << c.x << ", " << c.y;
  }
  // The point is taken relative to the origin.
  EXPECT_TRUE(catalog.IsPointInside(0, Core::C2DPoint(12, 12), 0.2f, Core::C2DPoint(10, 10)));
}

TEST(CImageElement, FractionalDrawsClipToTheSourceAndCarryTheAlphaByte) {
  auto image = MakeBitmap(8, 8, 0xFFFFFFFF);
  CImageCatalog catalog(3);
  catalog.SetImage(0, *image, nullptr);
  catalog.SetAlphaImage(1, *image, nullptr, 128);
  CSharedBitmap empty(nullptr);
  catalog.SetImage(2, empty, nullptr);
  CCallLogSurface surface;
  Geometry::Rectangle<double> source(1.5, 2, 3, 4);
  catalog.DrawImage(0, surface, source, Geometry::XYPair<double>(5, 6), 0.5);
  catalog.DrawImage(1, surface, source, Geometry::XYPair<double>(5, 6), 0.5);
  catalog.DrawImage(2, surface, source, Geometry::XYPair<double>(5, 6), 0.5);  // empty bitmap: nothing
  // The destination (5, 6) becomes a translation, the source's corner goes to the bitmap source,
  // and the clip is the source's size, 3 by 4, at the new origin. The saved state keeps the
  // translation and clip of one draw out of the next.
  std::vector<std::string> const once = {
      "SaveState",  "transform.Translate(5,6)", "source.SetBitmap(1.5,2,0,4)",
      "path.Clear", "path.Rectangle(0,0,3,4)",  "ClipWithPath"};
  std::vector<std::string> expected = once;
  expected.insert(expected.end(), {"PaintWithAlpha(0.5)", "RestoreState"});
  expected.insert(expected.end(), once.begin(), once.end());
  // Alpha 128 with opacity 0.5 is the byte 64.
  expected.insert(expected.end(), {"PaintWithAlpha(0.25098)", "RestoreState"});
  // The byte 64 is logged as 64 / 255 = 0.25098. The list ends after two draws, so the third one
  // must not even save the state.
  EXPECT_EQ(surface.calls, expected);
}

TEST(CImageGraphics, RepeatModeTilesTheImageAndHitTestsModuloItsSize) {
  // Each pixel tells its own position: red x, green y.
  auto image = MakeBitmap(16, 16, [](int x, int y) { return 0xFF000000u | (x << 16) | (y << 8); });
  CImageGraphics graphics;
  graphics.SetImage(*image, nullptr);
  graphics.SetResizeMode(CImageGraphics::kResizeRepeat);
  // The size is no multiple of 16, so the last column of tiles is cut to 14 pixels and the last
  // row to 4. The target is 2 pixels larger each way, and that border must stay 0.
  graphics.SetSize(Core::C2DSize(30, 20));
  CDIBBitmap target(Core::C2DSize(32, 22), IBitmap::k32Bits);
  std::unique_ptr<IDrawSurface> surface(target.BuildSurface(nullptr));
  graphics.Draw(*surface);
  surface.reset();
  for (int y = 0; y < 22; ++y) {
    for (int x = 0; x < 32; ++x) {
      // Pixel (20, 17), for example, shows the image's pixel (4, 1), which is 0xFF040100.
      std::uint32_t expected = x < 30 && y < 20 ? 0xFF000000u | ((x % 16) << 16) | ((y % 16) << 8) : 0u;
      ASSERT_EQ(PixelAt(target, x, y), expected) << x << ", " << y;
    }
  }
  // The point lies outside the 30-wide area yet hits, because 40 % 16 = 8 is inside the image. A
  // negative coordinate stays outside, as -1 % 16 is -1 in C++.
  EXPECT_TRUE(graphics.ContainsPoint(Core::C2DPoint(40, 3)));
  EXPECT_FALSE(graphics.ContainsPoint(Core::C2DPoint(-1, 3)));
}

TEST(CImageGraphics, StretchModeRedrawsItsCopyOnlyAfterAChangeAndAppliesOpacity) {
  auto red = MakeBitmap(2, 2, 0xFFFF0000);
  auto blue = MakeBitmap(2, 2, 0x800000FF);  // half-transparent blue
  CImageGraphics graphics;
  graphics.SetImage(*red, nullptr);
  graphics.SetResizeMode(CImageGraphics::kResizeStretch);
  graphics.SetSize(Core::C2DSize(4, 4));
  // Each call draws into a new bitmap, so the pixel shows one draw only, while the graphics object
  // and its stretched copy carry over from call to call.
  auto draw = [&graphics](double opacity) {
    graphics.HandleOpacity(opacity);
    CDIBBitmap target(Core::C2DSize(4, 4), IBitmap::k32Bits);
    std::unique_ptr<IDrawSurface> surface(target.BuildSurface(nullptr));
    graphics.Draw(*surface);
    surface.reset();
    return PixelAt(target, 1, 2);
  };
  EXPECT_EQ(draw(1.0), 0xFFFF0000u);
  // Words are premultiplied, so half opacity halves the red along with the alpha.
  EXPECT_EQ(draw(0.5), 0x80800000u);
  EXPECT_TRUE(graphics.ContainsPoint(Core::C2DPoint(100, 100)));
  // A new image of the same size replaces the copy's pixels entirely.
  graphics.SetImage(*blue, nullptr);
  // Blending the half-transparent blue over the old copy would leave some red in this word.
  EXPECT_EQ(draw(1.0), 0x800000FFu);
  graphics.SetAlphaImage(*red, nullptr, 10);  // the alpha byte is not applied when stretching
  EXPECT_EQ(draw(1.0), 0xFFFF0000u);
}

TEST(CImageGraphics, NoResizeModeShowsTheImageFromTheCornerCutToTheArea) {
  auto image = MakeBitmap(3, 3, 0xFF00FF00);
  CImageGraphics graphics;
  EXPECT_TRUE(graphics.IsTransparent());  // the empty stand-in
  EXPECT_EQ(graphics.GetImageSize(), Core::C2DSize(0, 0));
  graphics.SetImage(*image, nullptr);
  EXPECT_FALSE(graphics.IsTransparent());
  graphics.AutoSize();
  EXPECT_EQ(graphics.GetSize(), Core::C2DSize(3, 3));
  // The area is narrower and taller than the 3 x 3 image: the area cuts the drawing at x = 2, and
  // the image itself ends at y = 3.
  graphics.SetSize(Core::C2DSize(2, 5));
  CDIBBitmap target(Core::C2DSize(4, 5), IBitmap::k32Bits);
  std::unique_ptr<IDrawSurface> surface(target.BuildSurface(nullptr));
  graphics.Draw(*surface);
  surface.reset();
  EXPECT_EQ(PixelAt(target, 1, 2), 0xFF00FF00u);
  EXPECT_EQ(PixelAt(target, 2, 0), 0u);
  EXPECT_EQ(PixelAt(target, 0, 3), 0u);
  // The hit test goes by the image's 3 x 3 box, not by the area, so column 2 counts although it is
  // not drawn.
  EXPECT_TRUE(graphics.ContainsPoint(Core::C2DPoint(2, 2)));
  EXPECT_FALSE(graphics.ContainsPoint(Core::C2DPoint(3, 0)));
}

}  // namespace
}  // namespace Omber::Graphics
