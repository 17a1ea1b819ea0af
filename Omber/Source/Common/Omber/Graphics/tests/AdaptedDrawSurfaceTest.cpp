/*
 * Checks surfaces built over a bitmap context by drawing or clipping and then reading back pixels
 * or clip extents. In both tests the context belongs to the test: the surface is destroyed first
 * and the context released after it.
 */
#include <Omber/Graphics/AdaptedDrawSurface.h>
#include <Omber/Graphics/GraphicsOSUtils.h>

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace Omber::Graphics {
namespace {

TEST(IAdaptedDrawSurface, DrawsAtDeviceResolutionUntilDetached) {
  EXPECT_EQ(IAdaptedDrawSurface::BuildSurface(nullptr, 10, 10), nullptr);

  // A double-density view of 3 x 2 points.
  CGContext* context = GraphicsOSUtils::BuildDIBBitmap(Core::C2DSize(6, 4), 32);
  CGContextScaleCTM(context, 2, 2);
  std::unique_ptr<IAdaptedDrawSurface> surface(IAdaptedDrawSurface::BuildSurface(context, 3, 2));
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->GetRasterPixelSize(), Geometry::XYPair<double>(2, 2));
  surface->source().SetRGB(1, 1, 1);
  // In points; at scale 2 it covers pixels 4 to 5 across and 2 to 3 down, the ones expected white
  // below.
  surface->path().Rectangle(2, 1, 1, 1);
  surface->FillPath();
  EXPECT_EQ(surface->DetachOSContext(), context);
  // The first detach gave the context up, so a second has nothing left to return.
  EXPECT_EQ(surface->DetachOSContext(), nullptr);
  surface.reset();
  auto const* words = static_cast<std::uint32_t const*>(GraphicsOSUtils::GetBitmapBits(context));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x)
      EXPECT_EQ(words[y * 6 + x], (x >= 4 && y >= 2) ? 0xFFFFFFFFu : 0u) << x << "," << y;
  CFRelease(context);
}

TEST(IAdaptedDrawSurface, ANegativeSideTakesTheClipsExtent) {
  CGContext* context = GraphicsOSUtils::BuildDIBBitmap(Core::C2DSize(30, 20), 32);
  GraphicsOSUtils::IntersectClipRegion(context, Core::C2DRectangle(5, 0, 10, 20));
  // The height is given, so only the width is taken from the clip.
  std::unique_ptr<IAdaptedDrawSurface> surface(IAdaptedDrawSurface::BuildSurface(context, -1, 20));
  ASSERT_NE(surface, nullptr);
  cairo_t* cr = static_cast<cairo_t*>(surface->CastTo(Runtime::TTypeInfo<_cairo>::id));
  double x1, y1, x2, y2;
  cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
  // The width is the clip's right edge (5 + 10); the clip itself starts at 5.
  EXPECT_EQ(x1, 5);
  EXPECT_EQ(x2, 15);
  surface.reset();  // detaches on its own
  CFRelease(context);
}

}  // namespace
}  // namespace Omber::Graphics
