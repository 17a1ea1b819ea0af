/*
 * Loads fixture files through the whole path of URL, source and image, then checks either the
 * decoded size and first pixel or that no image came out.
 */
#include <Platform/ImageIO/ImageIO.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The caller owns the image returned; the source and the URL can go first, since the pixels are
// decoded by then.
CGImageRef Load(char const* name) {
  std::string const path = std::string(OMBER_FIXTURES_DIR) + "/" + name;
  CFURLRef url = CFURLCreateFromFileSystemRepresentation(
      nullptr, reinterpret_cast<UInt8 const*>(path.c_str()), static_cast<CFIndex>(path.size()), false);
  CGImageSourceRef source = CGImageSourceCreateWithURL(url, nullptr);
  CGImageRef image = CGImageSourceCreateImageAtIndex(source, 0, nullptr);
  CFRelease(source);
  CFRelease(url);
  return image;
}

TEST(CGImageSource, DecodesJPEGIntoOpaque32BitPixels) {
  CGImageRef image = Load("solid.jpg");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(CGImageGetWidth(image), 8u);
  EXPECT_EQ(CGImageGetHeight(image), 8u);
  EXPECT_EQ(CGImageGetBitsPerPixel(image), 32u);
  uint32_t pixel;
  // The first pixel is read as one native word, 0xFFRRGGBB: an exact decode of the fixture would
  // give 0xFFC86432.
  std::memcpy(&pixel, CGImageGetDataPointer(image), 4);
  // The file holds (200, 100, 50) at quality 100: JPEG may move a channel by a step or two.
  EXPECT_EQ(pixel >> 24, 0xFFu);
  EXPECT_NEAR(static_cast<int>((pixel >> 16) & 255), 200, 2);
  EXPECT_NEAR(static_cast<int>((pixel >> 8) & 255), 100, 2);
  EXPECT_NEAR(static_cast<int>(pixel & 255), 50, 2);
  CGImageRelease(image);
}

TEST(CGImageSource, BadFilesGiveNoImage) {
  // The missing file still gets a source, because the file is opened only when the image is asked
  // for.
  for (char const* name : {"truncated.jpg", "corrupt.jpg", "oversized.jpg", "missing.jpg"}) {
    EXPECT_EQ(Load(name), nullptr) << name;
  }
}

}  // namespace
