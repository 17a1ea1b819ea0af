#include <Platform/CoreGraphics/CoreGraphics.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

CGContextRef Make32(size_t w, size_t h) {
  CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
  CGContextRef c = CGBitmapContextCreate(nullptr, w, h, 8, w * 4, rgb,
                                         kCGBitmapByteOrder32Little | kCGImageAlphaPremultipliedFirst);
  CGColorSpaceRelease(rgb);
  return c;
}

uint32_t Word(CGContextRef c, size_t x, size_t y) {
  uint32_t v;
  std::memcpy(
      &v,
      static_cast<unsigned char*>(CGBitmapContextGetData(c)) + y * CGBitmapContextGetBytesPerRow(c) + 4 * x,
      4);
  return v;
}

TEST(CGBitmapContext, AcceptsTheThreeLayoutsOnly) {
  CGColorSpaceRef gray = CGColorSpaceCreateDeviceGray();
  CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
  struct Case {
    size_t bitsPerComponent;
    size_t bytesPerRow;
    CGColorSpaceRef space;
    uint32_t info;
    size_t bitsPerPixel;  // 0: refused
  };
  Case const cases[] = {
      {8, 12, gray, 0, 8},      {5, 20, rgb, 0x1006, 16},
      {8, 40, rgb, 0x2002, 32}, {8, 40, rgb, 0x2001, 0},  // alpha last
      {8, 12, rgb, 0, 0},                                 // RGB without alpha
      {8, 36, rgb, 0x2002, 0},                            // rows too short for 10 pixels
      {5, 20, gray, 0x1006, 0},                           // 16 bits in gray
  };
  for (Case const& c : cases) {
    CGContextRef context =
        CGBitmapContextCreate(nullptr, 10, 3, c.bitsPerComponent, c.bytesPerRow, c.space, c.info);
    if (c.bitsPerPixel == 0) {
      EXPECT_EQ(context, nullptr) << c.info;
      continue;
    }
    ASSERT_NE(context, nullptr) << c.info;
    EXPECT_EQ(CGBitmapContextGetBitsPerPixel(context), c.bitsPerPixel);
    EXPECT_EQ(CGContextGetType(context), kCGContextTypeBitmap);
    std::vector<unsigned char> zeros(c.bytesPerRow * 3, 0);
    EXPECT_EQ(std::memcmp(CGBitmapContextGetData(context), zeros.data(), zeros.size()), 0);
    CGContextRelease(context);
  }
  CGColorSpaceRelease(gray);
  CGColorSpaceRelease(rgb);
}

TEST(CGContext, SavedStatesRestoreTransformAndClip) {
  CGContextRef c = Make32(100, 50);
  CGContextSaveGState(c);
  CGContextTranslateCTM(c, 10, 5);
  CGContextScaleCTM(c, 2, 2);
  CGContextClipToRect(c, CGRectMake(0, 0, 10, 10));
  CGAffineTransform const t = CGContextGetCTM(c);
  EXPECT_EQ(t.a, 2);
  EXPECT_EQ(t.tx, 10);
  // The clip in device space is (10, 5) to (30, 25); seen in user space it is the rectangle given.
  CGRect const box = CGContextGetClipBoundingBox(c);
  EXPECT_EQ(box.origin.x, 0);
  EXPECT_EQ(box.size.width, 10);
  EXPECT_EQ(box.size.height, 10);
  CGContextRestoreGState(c);
  CGContextRestoreGState(c);  // unbalanced: ignored
  EXPECT_EQ(CGContextGetCTM(c).a, 1);
  EXPECT_EQ(CGContextGetClipBoundingBox(c).size.width, 100);
  CGContextRelease(c);
}

TEST(CGContext, DrawsImagesUprightInDeviceSpace) {
  // A 1 x 2 image: top pixel red, bottom pixel blue (opaque, 32 bits).
  uint32_t const pixels[2] = {0xFFFF0000u, 0xFF0000FFu};
  CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, pixels, sizeof pixels, nullptr);
  CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
  CGImageRef image =
      CGImageCreate(1, 2, 8, 32, 4, rgb, 0x2002, provider, nullptr, true, kCGRenderingIntentDefault);
  CGDataProviderRelease(provider);
  CGColorSpaceRelease(rgb);
  ASSERT_NE(image, nullptr);

  // Unflipped: the image stands upright, its top row in the top memory row.
  CGContextRef plain = Make32(1, 2);
  CGContextDrawImage(plain, CGRectMake(0, 0, 1, 2), image);
  EXPECT_EQ(Word(plain, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(Word(plain, 0, 1), 0xFF0000FFu);
  // Flipped to a top-left origin, the same call draws it upside down, as Core Graphics does.
  CGContextRef flipped = Make32(1, 2);
  CGContextTranslateCTM(flipped, 0, 2);
  CGContextScaleCTM(flipped, 1, -1);
  CGContextDrawImage(flipped, CGRectMake(0, 0, 1, 2), image);
  EXPECT_EQ(Word(flipped, 0, 0), 0xFF0000FFu);
  EXPECT_EQ(Word(flipped, 0, 1), 0xFFFF0000u);
  CGContextRelease(plain);
  CGContextRelease(flipped);
  CGImageRelease(image);
}

TEST(CGImage, SharesTheProvidersMemoryAndReleasesItOnce) {
  static int releases = 0;
  std::vector<unsigned char> memory(16, 7);
  CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, memory.data(), memory.size(),
                                                            [](void*, const void*, size_t) { ++releases; });
  CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
  CGImageRef image =
      CGImageCreate(2, 2, 8, 32, 8, rgb, 0x2002, provider, nullptr, true, kCGRenderingIntentDefault);
  // A provider smaller than the rows it must hold is refused.
  EXPECT_EQ(CGImageCreate(2, 3, 8, 32, 8, rgb, 0x2002, provider, nullptr, true, kCGRenderingIntentDefault),
            nullptr);
  CGColorSpaceRelease(rgb);
  CGDataProviderRelease(provider);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(CGImageGetDataPointer(image), memory.data());
  EXPECT_EQ(releases, 0);
  CGImageRelease(image);
  EXPECT_EQ(releases, 1);
}

}  // namespace

namespace {

TEST(CGBitmapContext, ContextsOverCallersDataHandItBackWhenTheyGoOrCannotBeMade) {
  struct Released {
    int calls = 0;
    void* data = nullptr;
  } released;
  auto release = [](void* info, void* data) {
    auto* r = static_cast<Released*>(info);
    ++r->calls;
    r->data = data;
  };
  std::vector<unsigned char> pixels(4 * 4 * 4);
  CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
  uint32_t const info = kCGBitmapByteOrder32Little | kCGImageAlphaPremultipliedFirst;
  CGContextRef c = CGBitmapContextCreateWithData(pixels.data(), 4, 4, 8, 16, rgb, info, release, &released);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(CGBitmapContextGetData(c), pixels.data());
  // An image of the context holds a copy: the data goes back with the context.
  CGImageRef image = CGBitmapContextCreateImage(c);
  CGContextRelease(c);
  EXPECT_EQ(released.calls, 1);
  EXPECT_EQ(released.data, pixels.data());
  CGImageRelease(image);
  // A layout the stand-in cannot draw: no context, and the data goes back at once.
  EXPECT_EQ(CGBitmapContextCreateWithData(pixels.data(), 4, 4, 8, 2, rgb, info, release, &released), nullptr);
  EXPECT_EQ(released.calls, 2);
  CGColorSpaceRelease(rgb);
}

}  // namespace
