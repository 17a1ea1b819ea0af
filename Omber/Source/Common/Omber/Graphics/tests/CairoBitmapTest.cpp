/*
 * Checks the bitmap class that wraps a cairo image surface: the depth it reports, its pixel access
 * and the drawing surface it builds. Each test creates a small image surface, wraps it, acts
 * through the wrapper and then looks at the bytes underneath, so wrapper and surface have to share
 * one block of memory.
 */
#include <Omber/Graphics/CairoBitmap.h>
#include <Omber/Graphics/DrawSurface.h>

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace Omber::Graphics {
namespace {

TEST(CCairoBitmap, DepthsFollowTheImageFormat) {
  struct Case {
    cairo_format_t format;
    int depth;
    bool accessible;
  };
  // RGB24 and RGB30 take four bytes a pixel in cairo yet report a depth of 24. A1 is the one
  // format here without pixel access.
  Case const cases[] = {{CAIRO_FORMAT_ARGB32, 32, true},    {CAIRO_FORMAT_RGB24, 24, true},
                        {CAIRO_FORMAT_A8, 8, true},         {CAIRO_FORMAT_A1, 1, false},
                        {CAIRO_FORMAT_RGB16_565, 16, true}, {CAIRO_FORMAT_RGB30, 24, true}};
  for (Case const& c : cases) {
    // 5 x 3 pixels, every byte set, so that Erase shows what it clears.
    cairo_surface_t* image = cairo_image_surface_create(c.format, 5, 3);
    // Cairo pads rows to four bytes: five A8 pixels take 8 bytes, so the fill covers the padding
    // too.
    int const stride = cairo_image_surface_get_stride(image);
    std::memset(cairo_image_surface_get_data(image), 0xAB, static_cast<std::size_t>(stride) * 3);
    CCairoBitmap bitmap(image);
    cairo_surface_destroy(image);  // the bitmap keeps its own reference
    EXPECT_EQ(bitmap.GetBitDepth(), c.depth) << c.format;
    EXPECT_EQ(bitmap.GetSize(), Core::C2DSize(5, 3));
    EXPECT_EQ(bitmap.GetOSRef(), nullptr);
    EXPECT_EQ(bitmap.BuildImage(), nullptr);
    std::unique_ptr<IRGBPixelAccess> access(bitmap.BuildRGBPixelAccess());
    EXPECT_EQ(access != nullptr, c.accessible) << c.format;
    bitmap.Erase();
    auto const* bytes = static_cast<unsigned char const*>(bitmap.GetBits());
    if (c.format == CAIRO_FORMAT_A1) {
      EXPECT_EQ(bytes[0], 0xAB);  // nothing cleared
    } else if (c.format == CAIRO_FORMAT_RGB24 || c.format == CAIRO_FORMAT_RGB30) {
      // Four bytes a pixel with cairo's stride: every row is cleared.
      for (int i = 0; i < stride * 3; ++i) ASSERT_EQ(bytes[i], 0) << c.format << " byte " << i;
    }
  }
}

TEST(CCairoBitmap, FourByteRGBPixelsAreReadAndWrittenInPlace) {
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 3, 2);
  CCairoBitmap bitmap(image);
  std::unique_ptr<IRGBPixelAccess> access(bitmap.BuildRGBPixelAccess());
  access->SetPixel(Core::C2DPoint(2, 1), Core::CColor(200, 100, 50));
  std::uint32_t word;
  // Pixel (2, 1) lies one stride plus 2 * 4 = 8 bytes into the image.
  std::memcpy(&word, cairo_image_surface_get_data(image) + cairo_image_surface_get_stride(image) + 8, 4);
  // 200, 100, 50 is C8, 64, 32 in hexadecimal. The top byte is masked off because RGB24 leaves it
  // unused.
  EXPECT_EQ(word & 0xFFFFFF, 0xC86432u);
  EXPECT_EQ(access->GetPixel(Core::C2DPoint(2, 1)), Core::CColor(200, 100, 50));
  cairo_surface_destroy(image);
}

TEST(CCairoBitmap, ItsSurfaceDrawsIntoTheImage) {
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 3, 1);
  CCairoBitmap bitmap(image);
  std::unique_ptr<IDrawSurface> surface(bitmap.BuildSurface(nullptr));
  ASSERT_NE(surface, nullptr);
  surface->source().SetRGB(1, 0, 0);
  surface->path().Rectangle(1, 0, 1, 1);
  surface->FillPath();
  // Cairo may hold drawing back, so the words are read only after a flush.
  surface->Flush();
  auto const* words = reinterpret_cast<std::uint32_t const*>(cairo_image_surface_get_data(image));
  EXPECT_EQ(words[0], 0u);
  EXPECT_EQ(words[1], 0xFFFF0000u);
  cairo_surface_destroy(image);
}

}  // namespace
}  // namespace Omber::Graphics
