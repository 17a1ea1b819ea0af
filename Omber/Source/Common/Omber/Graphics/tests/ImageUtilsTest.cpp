/*
 * Checks the bitmap helpers by filling small bitmaps with known words, running one helper and
 * reading words back. The words are premultiplied ARGB, so applying a mask or an opacity scales
 * the colour bytes along with the alpha. The helpers that create a bitmap hand it to the caller,
 * which is why each result goes straight into a unique_ptr.
 */
#include <Omber/Graphics/Bitmap.h>
#include <Omber/Graphics/ImageUtils.h>
#include <Omber/Graphics/tests/support/RecordingSurface.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace Omber::Graphics {
namespace {

using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;
using Core::CColor;
using Testing::PixelWord;

// A 32-bit bitmap whose every word is `word`.
std::unique_ptr<CDIBBitmap> Filled(C2DSize size, std::uint32_t word) {
  // Writes the words one after another from the start of the bits, so it counts on rows of exactly
  // width * 4 bytes.
  auto bitmap = std::make_unique<CDIBBitmap>(size, IBitmap::k32Bits);
  auto* bits = static_cast<unsigned char*>(bitmap->GetBits());
  for (int i = 0; i < size.width * size.height; ++i) std::memcpy(bits + 4 * i, &word, 4);
  return bitmap;
}

TEST(CImageUtils, AlphaBitmapsTakeTheMasksBrightness) {
  struct Case {
    std::uint32_t image, mask, result;
  };
  // The mask's brightness becomes the alpha and scales each channel, dropping the fraction: 200 *
  // 100 / 255 = 78 (0x4E), 100 gives 39 (0x27) and 50 gives 19 (0x13), where rounding would give
  // 20.
  Case const cases[] = {{0xFFC86432u, 0xFF646464u, 0x644E2713u},  // (200, 100, 50) with mask (100, 100, 100)
                        {0xFFC86432u, 0xFFFFFFFFu, 0xFFC86432u},
                        {0xFFC86432u, 0xFF000000u, 0u},
                        {0xFFFFFFFFu, 0xFF808080u, 0x80808080u}};
  for (Case const& c : cases) {
    auto image = Filled(C2DSize(3, 2), c.image);
    auto mask = Filled(C2DSize(3, 2), c.mask);
    std::unique_ptr<ISharedBitmap> result(CImageUtils::CreateAlphaImage(*image, *mask, nullptr));
    ASSERT_EQ(result->GetSize(), C2DSize(3, 2));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(PixelWord(*result, i % 3, i / 3), c.result) << std::hex << c.mask;
  }
  // A mask of another size is drawn to the image's size first: the part it does not cover is 0.
  auto image = Filled(C2DSize(2, 1), 0xFFFFFFFFu);
  auto small = Filled(C2DSize(1, 1), 0xFFFFFFFFu);
  std::unique_ptr<ISharedBitmap> result(CImageUtils::CreateAlphaBitmap(*image, *small));
  EXPECT_EQ(PixelWord(*result, 0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(PixelWord(*result, 1, 0), 0u);
}

TEST(CImageUtils, MasksFromAlphaAndScaledCopies) {
  auto image = Filled(C2DSize(3, 3), 0xFF102030u);
  std::uint32_t const hole = 0;
  // The word index is 1 * 3 + 1 = 4, at 4 bytes a word.
  std::memcpy(static_cast<unsigned char*>(image->GetBits()) + 4 * 4, &hole, 4);  // pixel (1, 1)
  std::unique_ptr<ISharedBitmap> mask(CImageUtils::CreateAlphaImageBitMask(*image));
  ASSERT_EQ(mask->GetBitDepth(), 8);
  // Rows of an 8-bit bitmap may be padded beyond their 3 bytes, so the lookup below steps by the
  // real row length and not by the width.
  std::size_t const row = CGBitmapContextGetBytesPerRow(mask->GetOSRef());
  auto const* bytes = static_cast<unsigned char const*>(mask->GetBits());
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(bytes[y * row + x], (x == 1 && y == 1) ? 0 : 255) << x << "," << y;

  struct Case {
    double scale;
    C2DSize size;
  };
  // The scaled size is rounded: 3 * 0.5 = 1.5 gives 2 and 3 * 0.1 = 0.3 gives 0. Even then the
  // result is an object that can be asked for its size, not null.
  for (Case const& c : {Case{0.5, C2DSize(2, 2)}, Case{2, C2DSize(6, 6)}, Case{0.1, C2DSize(0, 0)}}) {
    std::unique_ptr<ISharedBitmap> scaled(CImageUtils::CreateScaledImage(*image, c.scale));
    EXPECT_EQ(scaled->GetSize(), c.size) << c.scale;
  }
  // The source is a temporary that is gone when this statement ends, so the copy must hold its own
  // pixels by the time they are read.
  std::unique_ptr<ISharedBitmap> doubled(
      CImageUtils::CreateScaledImage(*Filled(C2DSize(2, 2), 0xFF00FF00u), 2));
  EXPECT_EQ(PixelWord(*doubled, 3, 3), 0xFF00FF00u);
}

TEST(CImageUtils, DrawsWithOpacityAndCutsSourcesToTheBitmap) {
  auto red = Filled(C2DSize(10, 10), 0xFFFF0000u);
  struct Case {
    double opacity;
    std::uint32_t word;
  };
  // An opacity above 1 counts as 1, and an opacity of 0 leaves the target untouched.
  for (Case const& c :
       {Case{1.0, 0xFFFF0000u}, Case{2.0, 0xFFFF0000u}, Case{0.5, 0x80800000u}, Case{0.0, 0u}}) {
    CDIBBitmap target(C2DSize(12, 12), IBitmap::k32Bits);
    std::unique_ptr<IDrawSurface> surface(target.BuildSurface(nullptr));
    // The source runs from -5 to 15 each way and is cut to 0 to 10. The cut does not move the
    // destination: the red covers pixels 1 to 10, where a shift by 5 would leave (1, 1) empty.
    CImageUtils::DrawImage(*red, *surface, C2DRectangle(-5, -5, 20, 20), C2DPoint(1, 1), c.opacity);
    // The surface is still alive when the pixels are read, so its drawing is flushed first.
    surface->Flush();
    EXPECT_EQ(PixelWord(target, 1, 1), c.word) << c.opacity;
    EXPECT_EQ(PixelWord(target, 10, 10), c.word);
    EXPECT_EQ(PixelWord(target, 11, 11), 0u);  // the source was cut to 10 x 10
    EXPECT_EQ(PixelWord(target, 0, 0), 0u);
  }
  CDIBBitmap into(C2DSize(2, 1), IBitmap::k32Bits);
  CImageUtils::DrawAlphaImage(*Filled(C2DSize(1, 1), 0xFF0000FFu), into, nullptr, C2DPoint(1, 0), 255);
  EXPECT_EQ(PixelWord(into, 1, 0), 0xFF0000FFu);
  EXPECT_EQ(PixelWord(into, 0, 0), 0u);
}

TEST(CImageUtils, ReadsPixelsInsideTheBitmapOnly) {
  auto image = Filled(C2DSize(2, 2), 0x33022833u);
  // The colour comes back as stored, still multiplied by alpha; dividing by 0.2 would give (10,
  // 200, 255).
  EXPECT_EQ(CImageUtils::GetBitmapPixel(*image, C2DPoint(1, 1)), CColor(0x02, 0x28, 0x33));
  EXPECT_FLOAT_EQ(CImageUtils::GetBitmapPixelAlpha(*image, C2DPoint(1, 1)), 0.2f);
  // One step past the right edge, one past the bottom and one before the left edge give the
  // default colour and count as opaque.
  for (C2DPoint outside : {C2DPoint(2, 0), C2DPoint(0, 2), C2DPoint(-1, 0)}) {
    EXPECT_EQ(CImageUtils::GetBitmapPixel(*image, outside), CColor());
    EXPECT_EQ(CImageUtils::GetBitmapPixelAlpha(*image, outside), 1.0f);
  }
  CDIBBitmap gray(C2DSize(2, 2), IBitmap::k8Bits);
  // A bitmap without an alpha channel counts as opaque, even though its bytes are 8 bits wide.
  EXPECT_EQ(CImageUtils::GetBitmapPixelAlpha(gray, C2DPoint(0, 0)), 1.0f);
  CDIBBitmap empty(C2DSize(0, 0), IBitmap::k32Bits);
  EXPECT_EQ(CImageUtils::GetBitmapPixel(empty, C2DPoint(0, 0)), CColor());
}

}  // namespace
}  // namespace Omber::Graphics
