/*
 * Draws through the Legacy functions onto small in-memory bitmaps and checks what comes out. Most
 * tests build a CDIBBitmap, build a surface from it, draw, and then look at the pixels or at the
 * state left in the surface: cairo source colour, path extent or clip box. Pixels are read only
 * after the surface has been destroyed or flushed, because drawing goes through the surface and
 * reading goes straight to the bitmap. The text test uses a recording surface instead, which keeps
 * the position and matrix of each text written.
 */
#include <Omber/Graphics/Bitmap.h>
#include <Omber/Graphics/DrawSurfaceLegacy.h>
#include <Omber/Graphics/TextFormat.h>
#include <Omber/Graphics/tests/support/RecordingSurface.h>

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace Omber::Graphics {
namespace {

using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;
using Core::CColor;
using Testing::PixelWord;

namespace Legacy = DrawSurfaceLegacy;

// Asks the surface for its cairo context by type id. The id and the cast must name the same type,
// since the cast itself checks nothing. The context stays with the surface; callers here don't
// destroy it.
cairo_t* Cairo(IDrawSurface& surface) {
  return static_cast<cairo_t*>(surface.CastTo(Runtime::TTypeInfo<_cairo>::id));
}

TEST(DrawSurfaceLegacy, PaintsAndOutlinesWholePixels) {
  CDIBBitmap painted(C2DSize(4, 4), IBitmap::k32Bits);
  // Erased first, so that untouched pixels can be compared with 0.
  painted.Erase();
  {
    // The inner scope destroys the surface before the bitmap's pixels are read.
    std::unique_ptr<IDrawSurface> s(painted.BuildSurface(nullptr));
    Legacy::SetDrawColor(*s, CColor(255, 128, 0), 1.0);
    Legacy::PaintRectangle(*s, C2DRectangle(1, 1, 2, 2));
  }
  // The rectangle is left, top, width, height: (1, 1, 2, 2) covers columns and rows 1 and 2, so
  // row and column 3 must stay 0. The word is alpha, red, green, blue, and 128 shows up as 0x80.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(PixelWord(painted, x, y), (x >= 1 && x <= 2 && y >= 1 && y <= 2) ? 0xFFFF8000u : 0u)
          << x << "," << y;

  CDIBBitmap outlined(C2DSize(4, 3), IBitmap::k32Bits);
  outlined.Erase();
  {
    std::unique_ptr<IDrawSurface> s(outlined.BuildSurface(nullptr));
    Legacy::SetDrawColor(*s, CColor(0, 0, 255), 1.0);
    // The outline runs through pixel centres, here from 0.5 to 3.5 across and 0.5 to 2.5 down, so
    // a line of width 1 fills whole border pixels without blending into their neighbours.
    s->settings().SetLineWidth(1);
    Legacy::DrawRectangle(*s, C2DRectangle(0, 0, 4, 3));
  }
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      // Only (1, 1) and (2, 1) lie inside the border; they show that the outline isn't filled.
      bool const border = x == 0 || x == 3 || y == 0 || y == 2;
      EXPECT_EQ(PixelWord(outlined, x, y), border ? 0xFF0000FFu : 0u) << x << "," << y;
    }
}

TEST(DrawSurfaceLegacy, ColoursAreBytesTimesASinglePrecisionStep) {
  struct Case {
    double opacity;
    double alpha;
  };
  // An opacity above 1 is limited to 1, and one that is not a number counts as fully opaque.
  Case const cases[] = {{1.0, 1.0}, {0.5, 0.5}, {1.5, 1.0}, {std::nan(""), 1.0}};
  for (Case const& c : cases) {
    CDIBBitmap bitmap(C2DSize(1, 1), IBitmap::k32Bits);
    std::unique_ptr<IDrawSurface> s(bitmap.BuildSurface(nullptr));
    Legacy::SetDrawColor(*s, CColor(255, 128, 0), c.opacity);
    double r, g, b, a;
    ASSERT_EQ(cairo_pattern_get_rgba(cairo_get_source(Cairo(*s)), &r, &g, &b, &a), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(r, 1.0);
    // The product is computed in float and only then widened. The comparison is exact, so
    // computing it in double, as the next check does, gives a different value and would fail.
    EXPECT_EQ(g, static_cast<double>(128 * 0.003921569f));
    EXPECT_NE(g, 128 / 255.0);
    EXPECT_EQ(b, 0.0);
    EXPECT_EQ(a, c.alpha);
  }
}

TEST(DrawSurfaceLegacy, LinesAndRectanglesLeaveTheirPath) {
  CDIBBitmap bitmap(C2DSize(20, 20), IBitmap::k32Bits);
  std::unique_ptr<IDrawSurface> s(bitmap.BuildSurface(nullptr));
  struct Case {
    C2DPoint from, to;
    Geometry::Rectangle<double> extent;  // left, top, right, bottom
  };
  // The coordinate across the line moves to the pixel centre, 5 to 5.5 and 2 to 2.5. Along the
  // line the horizontal case runs from 2 to 10.5 and the vertical one from 5.5 to 9.5. Halves are
  // exact in binary, so the extents can be compared with equality.
  Case const cases[] = {{C2DPoint(2, 5), C2DPoint(10, 5), Geometry::Rectangle<double>(2, 5.5, 10.5, 5.5)},
                        {C2DPoint(2, 5), C2DPoint(2, 9), Geometry::Rectangle<double>(2.5, 5.5, 2.5, 9.5)}};
  for (Case const& c : cases) {
    Legacy::DrawLine(*s, c.from, c.to);
    // The second extent doesn't include the first line, so a draw call replaces the earlier path
    // instead of adding to it.
    EXPECT_EQ(s->path().GetExtent(), c.extent);
  }
  Legacy::DrawRectangle(*s, C2DRectangle(0, 0, 10, 1));
  // The far edge is 0.5 + 10 - 1 = 9.5 across and 0.5 + 1 - 1 = 0.5 down: a rectangle one pixel
  // high collapses to a line.
  EXPECT_EQ(s->path().GetExtent(), Geometry::Rectangle<double>(0.5, 0.5, 9.5, 0.5));
  // Leaves the unit square from (3, 4) to (4, 5), which the last check must still find after the
  // empty rectangle.
  Legacy::DrawPoint(*s, C2DPoint(3, 4));
  // An empty rectangle draws nothing and leaves the path as it was.
  Legacy::DrawRectangle(*s, C2DRectangle(0, 0, 10, 0));
  EXPECT_EQ(s->path().GetExtent(), Geometry::Rectangle<double>(3, 4, 4, 5));
}

TEST(DrawSurfaceLegacy, BitmapsAreBlittedWithAlphaAndStretched) {
  CDIBBitmap red(C2DSize(2, 2), IBitmap::k32Bits);
  std::unique_ptr<IRGBPixelAccess> access(red.BuildRGBPixelAccess());
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) access->SetPixel(C2DPoint(x, y), CColor(255, 0, 0));

  CDIBBitmap target(C2DSize(4, 4), IBitmap::k32Bits);
  std::unique_ptr<IDrawSurface> s(target.BuildSurface(nullptr));
  // Source point, target point, size, then opacity: one red pixel goes to (3, 3).
  Legacy::DrawAlphaBitmap(*s, red, C2DPoint(1, 0), C2DPoint(3, 3), C2DSize(1, 1), 128);
  Legacy::DrawBitmap(*s, red, C2DPoint(0, 0), C2DPoint(0, 0), C2DSize(1, 2));
  // A zero-width source stretches nothing.
  Legacy::DrawStretchedBitmap(*s, red, C2DRectangle(0, 0, 0, 2), C2DRectangle(0, 0, 4, 4), kFilterNearest,
                              1.0);
  // The surface is still alive, so pending drawing has to be flushed before the bitmap is read.
  s->Flush();
  // Pixels are stored premultiplied: opacity 128 gives alpha 0x80 and brings red from 0xFF down to
  // 0x80.
  EXPECT_EQ(PixelWord(target, 3, 3), 0x80800000u);
  EXPECT_EQ(PixelWord(target, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(PixelWord(target, 0, 1), 0xFFFF0000u);
  EXPECT_EQ(PixelWord(target, 1, 0), 0u);  // outside the size blitted
  EXPECT_EQ(PixelWord(target, 2, 2), 0u);
  // The blits restore the clip: the whole target can still be drawn.
  EXPECT_EQ(Legacy::GetClipBoundingBox(*s), C2DRectangle(0, 0, 4, 4));

  Legacy::DrawStretchedBitmap(*s, red, C2DRectangle(0, 0, 2, 2), C2DRectangle(0, 0, 4, 4), kFilterNearest,
                              1.0);
  s->Flush();
  // This pixel was half-transparent red; it turns opaque only if the stretch reaches the far
  // corner.
  EXPECT_EQ(PixelWord(target, 3, 3), 0xFFFF0000u);
}

TEST(DrawSurfaceLegacy, ClipRectanglesLastUntilRestored) {
  CDIBBitmap bitmap(C2DSize(40, 30), IBitmap::k32Bits);
  std::unique_ptr<IDrawSurface> s(bitmap.BuildSurface(nullptr));
  // Intersecting can only shrink the clip, so the full area comes back only through the matching
  // RestoreState.
  s->SaveState();
  Legacy::IntersectClipRegion(*s, C2DRectangle(10, 3, 20, 5));
  EXPECT_EQ(Legacy::GetClipBoundingBox(*s), C2DRectangle(10, 3, 20, 5));
  EXPECT_FALSE(Legacy::IsClipRegionEmpty(*s));
  // This ends at x = 5, left of the current clip's start at 10, so nothing is common to both.
  Legacy::IntersectClipRegion(*s, C2DRectangle(0, 0, 5, 5));
  EXPECT_TRUE(Legacy::IsClipRegionEmpty(*s));
  s->RestoreState();
  EXPECT_EQ(Legacy::GetClipBoundingBox(*s), C2DRectangle(0, 0, 40, 30));
}

TEST(DrawSurfaceLegacy, FormattedTextIsAlignedInItsBox) {
  CDIBBitmap bitmap(C2DSize(100, 100), IBitmap::k32Bits);
  Testing::CRecordingSurface s(bitmap);
  // An extent of 50 x 10 whose top lies 8 above the baseline.
  Geometry::Rectangle<double> const extent(0, -8, 50, 10);
  struct Case {
    int vertical, horizontal;
    double x, y;  // where the text's baseline starts
  };
  // With a 50 x 10 extent in a 100 x 30 box, centring gives x = (100 - 50) / 2 = 25 and y = (30 -
  // 10) / 2 + 8 = 18. Right and bottom give x = 100 - 50 = 50 and y = 30 - 10 + 8 = 28. The 8
  // leads from the top of the text down to its baseline.
  Case const cases[] = {{CTextFormat::kAlignTop, CTextFormat::kAlignLeft, 0, 18},
                        {CTextFormat::kAlignVCenter, CTextFormat::kAlignHCenter, 25, 18},
                        {CTextFormat::kAlignBottom, CTextFormat::kAlignRight, 50, 28}};
  for (Case const& c : cases) {
    CTextFormat format;
    format.verticalAlignment = c.vertical;
    format.horizontalAlignment = c.horizontal;
    s.written.clear();
    // Passing the extent keeps the expected numbers independent of the installed fonts.
    Legacy::DrawFormattedText(s, "text", C2DRectangle(0, 0, 100, 30), format, &extent);
    ASSERT_EQ(s.written.size(), 1u);
    EXPECT_EQ(s.written[0].x, c.x);
    EXPECT_EQ(s.written[0].y, c.y);
  }

  // At 90 degrees a box of 20 x 100 holds an area of 100 x 20, turned about (0, 100).
  CTextFormat turned;
  turned.rotation = 90;
  turned.verticalAlignment = CTextFormat::kAlignBottom;
  turned.horizontalAlignment = CTextFormat::kAlignLeft;
  s.written.clear();
  Legacy::DrawFormattedText(s, "text", C2DRectangle(0, 0, 20, 100), turned, &extent);
  ASSERT_EQ(s.written.size(), 1u);
  cairo_matrix_t const& m = s.written[0].matrix;
  EXPECT_EQ(m.x0, 0);
  EXPECT_NEAR(m.y0, 100, 1e-9);
  // Compared exactly: the cosine of a quarter turn computed in double is a tiny nonzero number, so
  // the matrix must hold true 0 and -1 here.
  EXPECT_EQ(m.xx, 0);
  EXPECT_EQ(m.yx, -1);  // rotated by -90
  // In the turned area the height is the box's width, 20, so bottom alignment puts the baseline at
  // 18.
  EXPECT_NEAR(s.written[0].y, 20 - 10 + 8, 1e-9);
  // The state is restored afterwards.
  cairo_matrix_t after;
  cairo_get_matrix(static_cast<cairo_t*>(s.CastTo(Runtime::TTypeInfo<_cairo>::id)), &after);
  EXPECT_EQ(after.xx, 1);
  EXPECT_EQ(after.y0, 0);
}

}  // namespace
}  // namespace Omber::Graphics
