/*
 * Loads fixture files through LoadImageFile and checks the context it returns together with the
 * transparency flag it reports. PNG pixels are compared word for word, while the JPEG goes by
 * size, depth and an approximate colour. A returned context belongs to the caller, who releases it
 * with CFRelease; failures return null.
 */
#include <Omber/Graphics/GraphicsOSUtils.h>
#include <Omber/Graphics/ImageLoader.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Omber::Graphics {
namespace {

std::string Fixture(char const* name) {
  return std::string(OMBER_FIXTURES_DIR) + "/" + name;
}

// Copies the pixels out row by row, so the result outlives the context. It expects 32-bit pixels
// in rows of exactly width * 4 bytes.
std::vector<std::uint32_t> Words(CGContext* context) {
  auto const* bits = static_cast<std::uint32_t const*>(GraphicsOSUtils::GetBitmapBits(context));
  Core::C2DSize const size = GraphicsOSUtils::GetBitmapSize(context);
  return std::vector<std::uint32_t>(bits, bits + size.width * size.height);
}

TEST(ImageLoader, DecodesPNGPixelsIntoPremultipliedWords) {
  struct Case {
    char const* file;
    std::vector<std::uint32_t> words;
    bool transparent;
  };
  // Colours are multiplied by alpha: with 51 / 255 = 0.2, (10, 200, 255) becomes (2, 40, 51),
  // which is 0x022833 under the alpha byte 0x33.
  Case const cases[] = {
      // RGBA (10, 200, 255, 51) and (0, 0, 0, 255).
      {"rgba.png", {0x33022833u, 0xFF000000u}, true},
      // The same file under an upper-case extension still goes to the PNG reader.
      {"x.PNG", {0x33022833u, 0xFF000000u}, true},
      // A 16-bit gray sample 0x80FF keeps its high byte.
      {"gray16.png", {0xFF808080u}, false},
      // Palette entries red (opaque) and blue with a tRNS alpha of 0.
      {"palette-trns.png", {0xFFFF0000u, 0x00000000u}, true},
      {"rgb-opaque.png", {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu}, false},
  };
  for (Case const& c : cases) {
    // Starts as the opposite of the expected flag, so a call that left it alone would fail.
    bool transparent = !c.transparent;
    CGContext* context = ImageLoader::LoadImageFile(Fixture(c.file).c_str(), &transparent);
    ASSERT_NE(context, nullptr) << c.file;
    EXPECT_EQ(Words(context), c.words) << c.file;
    EXPECT_EQ(transparent, c.transparent) << c.file;
    // The context is flipped to a top-left origin.
    EXPECT_EQ(CGContextGetCTM(context).d, -1);
    CFRelease(context);
  }
}

TEST(ImageLoader, BadFilesFailWithAFalseFlag) {
  for (char const* file : {"truncated.png", "corrupt.png", "oversized.png", "too-many-pixels.png",
                           "missing.png", "png-named.jpg"}) {
    bool transparent = true;
    EXPECT_EQ(ImageLoader::LoadImageFile(Fixture(file).c_str(), &transparent), nullptr) << file;
    EXPECT_FALSE(transparent) << file;
  }
  // Without a path the flag is not written at all, unlike for the files above.
  bool untouched = true;
  EXPECT_EQ(ImageLoader::LoadImageFile("", &untouched), nullptr);
  EXPECT_EQ(ImageLoader::LoadImageFile(nullptr, &untouched), nullptr);
  EXPECT_TRUE(untouched);
  // The missing PNG above gave false, so here the true flag comes from the extension, matched in
  // mixed case, and not from the contents.
  bool svg = false;
  EXPECT_EQ(ImageLoader::LoadImageFile(Fixture("missing.Svg").c_str(), &svg), nullptr);
  EXPECT_TRUE(svg);
}

TEST(ImageLoader, OtherFilesGoThroughImageIOWithoutTransparency) {
  bool transparent = true;
  CGContext* context = ImageLoader::LoadImageFile(Fixture("solid.jpg").c_str(), &transparent);
  ASSERT_NE(context, nullptr);
  EXPECT_FALSE(transparent);
  EXPECT_EQ(GraphicsOSUtils::GetBitmapSize(context), Core::C2DSize(8, 8));
  EXPECT_EQ(GraphicsOSUtils::GetBitmapBitDepth(context), 32);
  std::uint32_t const pixel = Words(context)[0];
  EXPECT_EQ(pixel >> 24, 0xFFu);
  // JPEG is lossy, so the red of 200 is allowed to be off by 2.
  EXPECT_NEAR(static_cast<int>((pixel >> 16) & 255), 200, 2);
  EXPECT_EQ(CGContextGetCTM(context).d, -1);
  CFRelease(context);
}

}  // namespace
}  // namespace Omber::Graphics
