/*
 * Checks the Quartz surfaces by drawing through cairo and then reading the bitmap memory of the
 * context, and the image surfaces by their pixels, type and error status. MakeContext supplies
 * bitmaps in the three supported depths with a top-left origin, so that user coordinates match the
 * rows Row returns. Pixels are compared after the surface is destroyed, since the 8- and 16-bit
 * layouts receive the drawing only then.
 */
#include <Platform/cairo/cairo-quartz-image.h>
#include <Platform/cairo/cairo-quartz.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

// Row lengths are rounded up to 4 bytes in each depth: a width of 5 takes 8 bytes at 8 bits and (5
// + 1) * 2 = 12 at 16 bits. The caller releases the context.
CGContextRef MakeContext(int depth, size_t w, size_t h) {
  CGColorSpaceRef space = depth == 8 ? CGColorSpaceCreateDeviceGray() : CGColorSpaceCreateDeviceRGB();
  CGContextRef c = nullptr;
  if (depth == 8) c = CGBitmapContextCreate(nullptr, w, h, 8, (w + 3) / 4 * 4, space, 0);
  if (depth == 16) c = CGBitmapContextCreate(nullptr, w, h, 5, (w + w % 2) * 2, space, 0x1006);
  if (depth == 32) c = CGBitmapContextCreate(nullptr, w, h, 8, w * 4, space, 0x2002);
  CGColorSpaceRelease(space);
  // Top-left origin, as the system's bitmaps have.
  CGContextTranslateCTM(c, 0, static_cast<CGFloat>(h));
  // With the translation made first, user (0, 0) lands at the top edge, device y = h, and y then
  // grows downwards.
  CGContextScaleCTM(c, 1, -1);
  return c;
}

unsigned char* Row(CGContextRef c, size_t y) {
  return static_cast<unsigned char*>(CGBitmapContextGetData(c)) + y * CGBitmapContextGetBytesPerRow(c);
}

// The rectangle is in the surface's user space, so its device offset and scale apply. Edges on
// whole pixels leave no partly covered pixels, which lets the tests compare exact values.
void FillRed(cairo_surface_t* surface, double x, double y, double w, double h) {
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
  cairo_destroy(cr);
}

TEST(CairoQuartzSurface, DrawsIntoTheContextsPixelsInEveryLayout) {
  // A red square at (1, 1) of 2 x 2 on a 4 x 3 context; every other pixel stays 0.
  struct Case {
    int depth;
    uint32_t red;  // the pixel value of opaque red in the layout
  };
  // The gray value is (red + 2 green + blue) / 4 = 63, and 0x7C00 has the five red bits set.
  Case const cases[] = {{32, 0xFFFF0000u}, {16, 0x7C00u}, {8, (255 + 0 + 0) / 4}};
  for (Case const& c : cases) {
    CGContextRef context = MakeContext(c.depth, 4, 3);
    cairo_surface_t* surface = cairo_quartz_surface_create_for_cg_context(context, 4, 3);
    ASSERT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(pf_cairo_surface_get_type(surface), CAIRO_SURFACE_TYPE_QUARTZ);
    EXPECT_EQ(cairo_quartz_surface_get_cg_context(surface), context);
    FillRed(surface, 1, 1, 2, 2);
    cairo_surface_destroy(surface);
    for (size_t y = 0; y < 3; ++y)
      for (size_t x = 0; x < 4; ++x) {
        uint32_t value = 0;
        // Copies 4, 2 or 1 bytes into a zeroed word. On a little-endian machine these are its low
        // bytes, so the word can be compared with the layout's value directly.
        std::memcpy(&value, Row(context, y) + x * (c.depth / 8), c.depth / 8);
        // No lower edge is needed for y: the square covers rows 1 and 2, and row 2 is the last.
        bool const inside = x >= 1 && x <= 2 && y >= 1;
        EXPECT_EQ(value, inside ? c.red : 0u) << c.depth << " bits at " << x << ", " << y;
      }
    CGContextRelease(context);
  }
}

TEST(CairoQuartzSurface, FollowsTheContextsTranslationClipAndScale) {
  CGContextRef context = MakeContext(32, 8, 8);
  CGContextTranslateCTM(context, 2, 3);
  // The clip is given after the translation, so it starts at pixel (2, 3); its 8 rows reach past
  // the bitmap and are cut at the bottom edge.
  CGContextClipToRect(context, CGRectMake(0, 0, 2, 8));
  cairo_surface_t* surface = cairo_quartz_surface_create_for_cg_context(context, 8, 8);
  // The whole area painted: only the clip, from (2, 3), two pixels wide, to the bottom changes.
  FillRed(surface, -10, -10, 100, 100);
  cairo_surface_destroy(surface);
  for (size_t y = 0; y < 8; ++y)
    for (size_t x = 0; x < 8; ++x) {
      uint32_t value;
      std::memcpy(&value, Row(context, y) + 4 * x, 4);
      EXPECT_EQ(value, (x >= 2 && x < 4 && y >= 3) ? 0xFFFF0000u : 0u) << x << ", " << y;
    }
  // Making the surface saved the context's state and destroying it restored it.
  CGContextRestoreGState(context);
  // The translation made before the surface must still be in force.
  EXPECT_EQ(CGContextGetCTM(context).tx, 2);
  CGContextRelease(context);

  CGContextRef doubled = MakeContext(32, 8, 8);
  CGContextScaleCTM(doubled, 2, 2);
  surface = cairo_quartz_surface_create_for_cg_context(doubled, 8, 8);
  double sx = 0, sy = 0;
  cairo_surface_get_device_scale(surface, &sx, &sy);
  // The flip in MakeContext and the downward rows of the memory cancel out, so both scales are
  // positive and the transform is followed.
  EXPECT_EQ(sx, 2);
  EXPECT_EQ(sy, 2);
  cairo_surface_destroy(surface);
  CGContextRelease(doubled);
}

TEST(CairoQuartzSurface, AContextClippedToNothingGivesAnEmptySurface) {
  for (int depth : {8, 16, 32}) {
    CGContextRef context = MakeContext(depth, 4, 3);
    CGContextClipToRect(context, CGRectMake(10, 10, 2, 2));  // outside the bitmap
    cairo_surface_t* surface = cairo_quartz_surface_create_for_cg_context(context, 4, 3);
    ASSERT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS) << depth;
    // The product is 0 if either side is, so the test does not depend on which one collapses.
    EXPECT_EQ(cairo_image_surface_get_width(surface) * cairo_image_surface_get_height(surface), 0);
    // Drawing on the empty surface must be harmless and leave no trace.
    FillRed(surface, 0, 0, 4, 3);
    cairo_surface_destroy(surface);
    // Compares whole rows byte by byte, padding included, so a write beyond the visible width
    // would show too.
    for (size_t y = 0; y < 3; ++y)
      for (size_t x = 0; x < CGBitmapContextGetBytesPerRow(context); ++x)
        EXPECT_EQ(Row(context, y)[x], 0) << depth;
    CGContextRelease(context);
  }
  EXPECT_NE(cairo_surface_status(cairo_quartz_surface_create_for_cg_context(nullptr, 4, 3)),
            CAIRO_STATUS_SUCCESS);
}

TEST(CairoQuartzImageSurface, WrapsTheImageSurfacesPixelsWithoutCopying) {
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 2);
  unsigned char* pixels = cairo_image_surface_get_data(image);
  // 16 bytes are two rows of 2 pixels at 4 bytes each. There is no release callback, because the
  // memory belongs to the cairo surface.
  CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, pixels, 16, nullptr);
  CGImageRef cgImage =
      CGImageCreate(2, 2, 8, 32, 8, nullptr, 0x2002, provider, nullptr, true, kCGRenderingIntentDefault);
  CGDataProviderRelease(provider);
  cairo_surface_t* quartz = cairo_quartz_image_surface_create_with_cgimage(image, cgImage);
  ASSERT_EQ(cairo_surface_status(quartz), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(pf_cairo_surface_get_type(quartz), CAIRO_SURFACE_TYPE_QUARTZ_IMAGE);
  // An equal address proves that no copy was made.
  EXPECT_EQ(cairo_image_surface_get_data(quartz), pixels);
  // The wrapper keeps the image surface alive.
  cairo_surface_destroy(image);
  EXPECT_EQ(cairo_image_surface_get_width(quartz), 2);
  // Also gives up cgImage, whose reference the wrapper took over; the test must not release it
  // itself.
  cairo_surface_destroy(quartz);
}

TEST(CairoQuartzImageSurface, ShowsGraySamplesAsOpaqueGray) {
  // Four pixels of one byte fill a 4-byte row exactly, so the provider and the image below can use
  // 4 as size and stride.
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_A8, 4, 1);
  unsigned char* pixels = cairo_image_surface_get_data(image);
  pixels[0] = 0x40;
  cairo_surface_mark_dirty(image);
  CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, pixels, 4, nullptr);
  CGColorSpaceRef gray = CGColorSpaceCreateDeviceGray();
  CGImageRef cgImage =
      CGImageCreate(4, 1, 8, 8, 4, gray, 0, provider, nullptr, true, kCGRenderingIntentDefault);
  CGColorSpaceRelease(gray);
  CGDataProviderRelease(provider);
  cairo_surface_t* quartz = cairo_quartz_image_surface_create_with_cgimage(image, cgImage);
  ASSERT_EQ(cairo_surface_status(quartz), CAIRO_STATUS_SUCCESS);
  uint32_t first;
  std::memcpy(&first, cairo_image_surface_get_data(quartz), 4);
  // The sample 0x40 is repeated in red, green and blue under full alpha.
  EXPECT_EQ(first, 0xFF404040u);
  cairo_surface_destroy(quartz);
  cairo_surface_destroy(image);
}

TEST(CairoQuartzImageSurface, RefusesUnsuitableSurfacesWithCairoErrors) {
  cairo_surface_t* a8 = cairo_image_surface_create(CAIRO_FORMAT_A8, 2, 2);
  // cairo itself accepts a 0 x 0 surface, so the refusal comes from the size check and not from an
  // error already in the surface.
  cairo_surface_t* empty = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 0, 0);
  cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
  struct Case {
    cairo_surface_t* surface;
    cairo_status_t status;
  };
  Case const cases[] = {{a8, CAIRO_STATUS_INVALID_FORMAT},
                        {empty, CAIRO_STATUS_INVALID_SIZE},
                        {recording, CAIRO_STATUS_SURFACE_TYPE_MISMATCH}};
  for (Case const& c : cases) {
    cairo_surface_t* result = cairo_quartz_image_surface_create(c.surface, nullptr);
    EXPECT_EQ(cairo_surface_status(result), c.status);
    // The result is a separate reference even on failure, so it is destroyed apart from the input
    // surfaces.
    cairo_surface_destroy(result);
  }
  cairo_surface_destroy(a8);
  cairo_surface_destroy(empty);
  cairo_surface_destroy(recording);
}

}  // namespace
