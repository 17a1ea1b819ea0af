/*
 * Checks the helpers that join cairo to Core Graphics bitmap contexts: building cairo contexts and
 * surfaces over bitmaps, wrapping surfaces as bitmap objects, handing clip and transform back, and
 * reading and writing PNG files. Cairo and Core Foundation objects are released by hand, so the
 * order matters: wrappers and cairo contexts go before the bitmap context they draw on. The last
 * test covers the current surface kept by ScriptUtils, which is shared state and has to be cleared
 * again.
 */
#include <Omber/Graphics/Bitmap.h>
#include <Omber/Graphics/CairoDrawSurface.h>
#include <Omber/Graphics/CairoUtils.h>
#include <Omber/Graphics/GraphicsOSUtils.h>
#include <Omber/Graphics/ImageLoader.h>
#include <Omber/Graphics/ScriptUtils.h>

#include <Platform/cairo/cairo-quartz.h>

#include <cairo-pdf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace Omber::Graphics {
namespace {

using Core::C2DSize;

std::string TempPath(char const* name) {
  return std::string(::testing::TempDir()) + name;
}

TEST(CairoUtils, ContextsOverCoreGraphicsWorkAtDeviceResolution) {
  struct Case {
    double scale;
    int width, height;  // the surface's size in pixels
    double deviceScale;
  };
  // A context of 100 x 50 points; one of scale 0 keeps the size and scale 1.
  Case const cases[] = {{2, 200, 100, 2}, {1, 100, 50, 1}, {0, 100, 50, 1}};
  for (Case const& c : cases) {
    CGContext* context = GraphicsOSUtils::BuildDIBBitmap(C2DSize(200, 100), 32);
    CGContextScaleCTM(context, c.scale, c.scale);
    cairo_t* cr = CairoUtils::BuildCairoFromDestOSContext(context, 100, 50);
    ASSERT_NE(cr, nullptr) << c.scale;
    cairo_surface_t* target = cairo_get_target(cr);
    // The size is points times scale: 100 x 50 points at scale 2 make 200 x 100 pixels. The device
    // scale of 2 then lets drawing code go on counting in points.
    EXPECT_EQ(cairo_image_surface_get_width(target), c.width) << c.scale;
    EXPECT_EQ(cairo_image_surface_get_height(target), c.height);
    double sx, sy;
    cairo_surface_get_device_scale(target, &sx, &sy);
    EXPECT_EQ(sx, c.deviceScale);
    EXPECT_EQ(sy, c.deviceScale);
    {
      // The block ends the wrapper's life before the test drops cr and then the context beneath
      // it.
      CairoDrawSurface surface(cr);
      EXPECT_EQ(surface.GetRasterPixelSize(), Geometry::XYPair<double>(c.deviceScale, c.deviceScale));
      surface.Scale(2, 2);
      // The surface's own transform multiplies with the device scale: after Scale(2, 2) the first
      // case gives 2 * 2 = 4 pixels a unit.
      EXPECT_EQ(surface.GetRasterPixelSize(), Geometry::XYPair<double>(2 * c.deviceScale, 2 * c.deviceScale));
    }
    cairo_destroy(cr);
    CFRelease(context);
  }
}

TEST(CairoUtils, DrawingOnADoubleDensityContextFillsDevicePixels) {
  CGContext* context = GraphicsOSUtils::BuildDIBBitmap(C2DSize(4, 4), 32);
  CGContextScaleCTM(context, 2, 2);
  cairo_t* cr = CairoUtils::BuildCairoFromDestOSContext(context, 2, 2);
  {
    CairoDrawSurface surface(cr);
    surface.source().SetRGB(0, 1, 0);
    surface.path().Rectangle(1, 0, 1, 1);  // one point: 2 x 2 pixels
    surface.FillPath();
    // The words are read straight from the context's memory below, so the drawing has to be there
    // first.
    surface.Flush();
  }
  cairo_destroy(cr);
  auto const* words = static_cast<std::uint32_t const*>(GraphicsOSUtils::GetBitmapBits(context));
  // The point at (1, 0) covers device columns 2 and 3 and rows 0 and 1. Row 0 is the top row in
  // memory.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(words[y * 4 + x], (x >= 2 && y < 2) ? 0xFF00FF00u : 0u) << x << ", " << y;
  CFRelease(context);
}

TEST(CairoUtils, SourceSurfacesSuitTheirDestination) {
  CDIBBitmap wide(C2DSize(3, 2), IBitmap::k32Bits);
  CDIBBitmap narrow(C2DSize(3, 2), IBitmap::k16Bits);
  cairo_surface_t* quartz = CairoUtils::BuildCairoDestSurfaceFromBitmap(wide);
  struct Case {
    IBitmap const* bitmap;
    cairo_surface_t* destination;
    cairo_surface_type_t type;
  };
  // A 32-bit bitmap gets a surface over its own pixels, of the destination's kind if that is a
  // quartz one. The 16-bit bitmap gets a quartz surface for either destination.
  Case const cases[] = {{&wide, nullptr, CAIRO_SURFACE_TYPE_IMAGE},
                        {&wide, quartz, CAIRO_SURFACE_TYPE_QUARTZ_IMAGE},
                        {&narrow, nullptr, CAIRO_SURFACE_TYPE_QUARTZ},
                        {&narrow, quartz, CAIRO_SURFACE_TYPE_QUARTZ}};
  for (Case const& c : cases) {
    cairo_surface_t* source = CairoUtils::BuildCairoSourceSurfaceFromBitmap(*c.bitmap, c.destination);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(pf_cairo_surface_get_type(source), c.type);
    if (c.type != CAIRO_SURFACE_TYPE_QUARTZ) {  // the pixels are shared, not copied
      EXPECT_EQ(cairo_image_surface_get_data(source), c.bitmap->GetBits());
    }
    cairo_surface_destroy(source);
  }
  cairo_surface_destroy(quartz);
  CDIBBitmap empty(C2DSize(0, 0), IBitmap::k32Bits);
  // A bitmap without pixels gives null, not a cairo surface in an error state, so callers test the
  // pointer.
  EXPECT_EQ(CairoUtils::BuildCairoSourceSurfaceFromBitmap(empty, nullptr), nullptr);
}

TEST(CairoUtils, BitmapObjectsOnlyForImageAndQuartzSurfaces) {
  // With no write function the PDF output is discarded. The surface serves only as a kind that has
  // no pixels to wrap.
  cairo_surface_t* pdf = cairo_pdf_surface_create_for_stream(nullptr, nullptr, 10, 10);
  EXPECT_EQ(CairoUtils::BuildBitmapObjectFromCairoSurface(pdf), nullptr);
  cairo_surface_destroy(pdf);

  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 3, 2);
  std::unique_ptr<IBitmap> view(CairoUtils::BuildBitmapObjectFromCairoSurface(image));
  ASSERT_NE(view, nullptr);
  // A plain image surface has no Core Graphics context behind it, so the view offers its bits but
  // no OS reference.
  EXPECT_EQ(view->GetOSRef(), nullptr);
  EXPECT_EQ(view->GetBits(), cairo_image_surface_get_data(image));
  cairo_surface_destroy(image);

  // Over a bitmap context: an adapter that leaves the context to its owner.
  CDIBBitmap bitmap(C2DSize(3, 2), IBitmap::k32Bits);
  cairo_surface_t* quartz = CairoUtils::BuildCairoDestSurfaceFromBitmap(bitmap);
  // Counted once the quartz surface exists, so that the comparison below shows the effect of the
  // adapter alone and not of references the surface may hold.
  CFIndex const retains = CFGetRetainCount(bitmap.GetOSRef());
  std::unique_ptr<IBitmap> adapter(CairoUtils::BuildBitmapObjectFromCairoSurface(quartz));
  ASSERT_NE(adapter, nullptr);
  EXPECT_EQ(adapter->GetOSRef(), bitmap.GetOSRef());
  adapter.reset();
  EXPECT_EQ(CFGetRetainCount(bitmap.GetOSRef()), retains);
  cairo_surface_destroy(quartz);
}

TEST(CairoUtils, WritesOpaqueBitmapsAsPNGFiles) {
  CDIBBitmap bitmap(C2DSize(3, 2), IBitmap::k32Bits);
  // Every alpha is FF, so premultiplied and plain colours are the same and the words can survive
  // the file unchanged.
  std::uint32_t const words[6] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu,
                                  0xFF102030u, 0xFFFFFFFFu, 0xFF000000u};
  std::memcpy(bitmap.GetBits(), words, sizeof words);
  std::string const path = TempPath("written.png");
  ASSERT_TRUE(CairoUtils::WritePNG(bitmap, path.c_str()));

  // Starts as true, so that the false expected below proves the loader wrote it.
  bool transparent = true;
  CGContext* loaded = PNGLoader::LoadImageFile(path.c_str(), &transparent);
  ASSERT_NE(loaded, nullptr);
  EXPECT_FALSE(transparent);
  EXPECT_EQ(std::memcmp(GraphicsOSUtils::GetBitmapBits(loaded), words, sizeof words), 0);
  CFRelease(loaded);
  std::unique_ptr<IBitmap> again(CairoUtils::LoadPNG(path.c_str()));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetSize(), C2DSize(3, 2));
  std::remove(path.c_str());

  CDIBBitmap empty(C2DSize(0, 0), IBitmap::k32Bits);
  // Failures come back as values: false from writing an empty bitmap or into a missing folder,
  // null from loading a missing file.
  EXPECT_FALSE(CairoUtils::WritePNG(empty, TempPath("empty.png").c_str()));
  EXPECT_FALSE(CairoUtils::WritePNG(bitmap, "/nonexistent-folder/x.png"));
  EXPECT_EQ(CairoUtils::LoadPNG("/nonexistent-folder/x.png"), nullptr);
}

TEST(CairoUtils, TransfersClipAndTransformToACoreGraphicsContext) {
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 20, 20);
  // The offset differs from every other number used here, so it shows up wherever it is added.
  cairo_surface_set_device_offset(image, 1, 2);
  cairo_t* cr = cairo_create(image);
  cairo_rectangle(cr, 2, 3, 4, 5);
  cairo_clip(cr);

  CGContext* context = GraphicsOSUtils::BuildDIBBitmap(C2DSize(20, 20), 32);
  // A fresh context with an identity matrix, so what is read back comes only from the transfers.
  // Its rows are 20 pixels * 4 bytes = 80 bytes. The other context only lends its colour space.
  CGContextRef plain =
      CGBitmapContextCreate(nullptr, 20, 20, 8, 80, CGBitmapContextGetColorSpace(context), 0x2002);
  CairoUtils::TransferCairoClipRegionToContext(cr, plain);
  CGRect const clip = CGContextGetClipBoundingBox(plain);
  // The clip arrives in user coordinates, as 2, 3 and not as 3, 5 with the device offset added.
  EXPECT_EQ(clip.origin.x, 2);
  EXPECT_EQ(clip.origin.y, 3);
  EXPECT_EQ(clip.size.width, 4);
  EXPECT_EQ(clip.size.height, 5);
  cairo_translate(cr, 10, 0);
  CairoUtils::TransferCairoTransformToContext(cr, plain);
  CGAffineTransform const t = CGContextGetCTM(plain);
  // 10 from the translation plus 1 from the offset make 11; vertically it is 0 + 2.
  EXPECT_EQ(t.tx, 11);  // the translation, then the device offset
  EXPECT_EQ(t.ty, 2);
  // A null cairo context is accepted; the call only has to return.
  CairoUtils::TransferCairoClipRegionToContext(nullptr, plain);
  CFRelease(plain);
  CFRelease(context);
  cairo_destroy(cr);
  cairo_surface_destroy(image);
}

TEST(ScriptUtils, TheCurrentSurfaceNestsThroughTheReturnedValue) {
  CDIBBitmap bitmap(C2DSize(1, 1), IBitmap::k32Bits);
  std::unique_ptr<IDrawSurface> a(bitmap.BuildSurface(nullptr)), b(bitmap.BuildSurface(nullptr));
  // Null is expected here, so whatever ran earlier must have left no surface current.
  EXPECT_EQ(ScriptUtils::SetCurrentContext(a.get()), nullptr);
  IDrawSurface* previous = ScriptUtils::SetCurrentContext(b.get());
  EXPECT_EQ(previous, a.get());
  EXPECT_EQ(ScriptUtils::GetCurrentContext(), b.get());
  // Setting returns the surface it replaces, so a caller nests by keeping that value and setting
  // it again when done.
  ScriptUtils::SetCurrentContext(previous);
  EXPECT_EQ(ScriptUtils::GetCurrentContext(), a.get());
  // Cleared before a and b are destroyed, or the current surface would be a dangling pointer.
  ScriptUtils::SetCurrentContext(nullptr);
}

}  // namespace
}  // namespace Omber::Graphics
