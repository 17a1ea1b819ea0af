/*
 * Checks bitmaps against the memory under them: row layout by depth, pixel format, resizing, and
 * who keeps the pixels alive. Pixels are written through one route, such as pixel access or the
 * raw bits, and compared through another. The sharing and adapter tests follow reference counts
 * step by step, so the order of their deletes, resets and releases is part of what they check.
 */
#include <Omber/Graphics/Bitmap.h>
#include <Omber/Graphics/GraphicsOSUtils.h>
#include <Omber/Graphics/Image.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace Omber::Graphics {
namespace {

using Core::C2DPoint;
using Core::C2DSize;
using Core::CColor;

// Ten 8-bit pixels take 10 bytes and the row is padded to 12; a 1-bit request gets the same 8-bit
// layout, and a 24-bit one takes 4 bytes a pixel, 40 a row.
TEST(CDIBBitmap, LayoutsByRequestedDepth) {
  struct Case {
    IBitmap::EBitDepth requested;
    int reported;
    std::size_t rowBytes;
  };
  // 10 x 3 pixels.
  Case const cases[] = {{IBitmap::k1Bit, 8, 12},
                        {IBitmap::k8Bits, 8, 12},
                        {IBitmap::k16Bits, 16, 20},
                        {IBitmap::k24Bits, 32, 40},
                        {IBitmap::k32Bits, 32, 40}};
  for (Case const& c : cases) {
    CDIBBitmap bitmap(C2DSize(10, 3), c.requested);
    ASSERT_NE(bitmap.GetOSRef(), nullptr) << c.requested;
    EXPECT_EQ(bitmap.GetBitDepth(), c.reported);
    EXPECT_EQ(bitmap.GetSize(), C2DSize(10, 3));
    EXPECT_EQ(CGBitmapContextGetBytesPerRow(bitmap.GetOSRef()), c.rowBytes);
    auto* bits = static_cast<unsigned char*>(bitmap.GetBits());
    // Fills the padding too, as the comparison below expects Erase to clear whole rows: 12 x 3 =
    // 36 bytes in the 8-bit case.
    std::memset(bits, 0xAB, c.rowBytes * 3);
    bitmap.Erase();
    std::vector<unsigned char> const zeros(c.rowBytes * 3, 0);
    EXPECT_EQ(std::memcmp(bits, zeros.data(), zeros.size()), 0);
  }
  // A depth outside the enum gives a bitmap without memory, and the three calls below then return
  // null.
  CDIBBitmap odd(C2DSize(10, 3), static_cast<IBitmap::EBitDepth>(12));
  EXPECT_EQ(odd.GetOSRef(), nullptr);
  EXPECT_EQ(odd.GetBits(), nullptr);
  EXPECT_EQ(odd.BuildRGBPixelAccess(), nullptr);
}

// A 32-bit pixel holds FF above the red, green and blue bytes C8, 64 and 32. A 16-bit one has 5
// bits a channel, read back unscaled, so 255 returns as 31. An 8-bit one has a single grey value,
// returned on all three channels.
TEST(CDIBBitmap, PixelAccessWritesAndReadsEachLayout) {
  struct Case {
    IBitmap::EBitDepth depth;
    CColor written;
    std::uint32_t stored;  // the pixel's bytes, little-endian
    CColor read;
  };
  Case const cases[] = {
      {IBitmap::k32Bits, CColor(200, 100, 50), 0xFFC86432u, CColor(200, 100, 50)},
      {IBitmap::k16Bits, CColor(255, 255, 255), 0x7FFFu, CColor(31, 31, 31)},
      {IBitmap::k8Bits, CColor(10, 20, 30), 20u, CColor(20, 20, 20)},
  };
  for (Case const& c : cases) {
    CDIBBitmap bitmap(C2DSize(3, 2), c.depth);
    std::unique_ptr<IRGBPixelAccess> access(bitmap.BuildRGBPixelAccess());
    ASSERT_NE(access, nullptr);
    access->SetPixel(C2DPoint(2, 1), c.written);
    int const bytes = bitmap.GetBitDepth() / 8;
    std::size_t const rowBytes = CGBitmapContextGetBytesPerRow(bitmap.GetOSRef());
    // Starts at 0 because fewer than 4 bytes are copied for the 8-bit and 16-bit cases.
    std::uint32_t stored = 0;
    std::memcpy(&stored, static_cast<unsigned char*>(bitmap.GetBits()) + rowBytes + 2 * bytes, bytes);
    EXPECT_EQ(stored, c.stored) << c.depth;
    EXPECT_EQ(access->GetPixel(C2DPoint(2, 1)), c.read);
    // Outside the bitmap nothing is written and black is read.
    for (C2DPoint p : {C2DPoint(3, 0), C2DPoint(-1, 0), C2DPoint(0, 2), C2DPoint(0, -1)}) {
      access->SetPixel(p, CColor(255, 255, 255));
      EXPECT_EQ(access->GetPixel(p), CColor());
    }
    EXPECT_EQ(access->GetPixel(C2DPoint(0, 0)), CColor());
  }
}

TEST(CDIBBitmap, SetSizeKeepsPixelsOnlyForTheSameSize) {
  CDIBBitmap bitmap(C2DSize(4, 4), IBitmap::k16Bits);
  void* bits = bitmap.GetBits();
  bitmap.SetSize(C2DSize(4, 4));
  EXPECT_EQ(bitmap.GetBits(), bits);
  bitmap.SetSize(C2DSize(6, 2));
  EXPECT_EQ(bitmap.GetSize(), C2DSize(6, 2));
  EXPECT_EQ(bitmap.GetBitDepth(), 16);
  // One zero side is enough to drop the memory, and the size then reads 0 x 0.
  bitmap.SetSize(C2DSize(0, 5));
  EXPECT_EQ(bitmap.GetOSRef(), nullptr);
  EXPECT_EQ(bitmap.GetSize(), C2DSize(0, 0));
  EXPECT_EQ(bitmap.GetBitDepth(), 16);  // the depth remembered last
}

TEST(CSharedBitmap, HandlesAndImagesShareThePixels) {
  auto* first = new CDIBBitmap(C2DSize(2, 2), IBitmap::k32Bits);
  std::unique_ptr<ISharedBitmap> second(first->GetSharedCopy());
  std::unique_ptr<ISharedBitmap> third(second->GetSharedCopy());
  EXPECT_EQ(first->GetRefCount(), 3);
  EXPECT_EQ(third->GetBits(), first->GetBits());

  std::unique_ptr<ISharedImage> image(first->BuildImage());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(third->GetRefCount(), 4);
  EXPECT_EQ(image->GetSize(), C2DSize(2, 2));
  EXPECT_EQ(image->GetBitDepth(), 32);
  // The image shows later drawing: it is over the same memory.
  std::uint32_t const red = 0xFFFF0000u;
  std::memcpy(first->GetBits(), &red, 4);
  EXPECT_EQ(std::memcmp(CGImageGetDataPointer(image->GetOSRef()), &red, 4), 0);

  // The pixels outlive the handle that created them, since two handles and the image still hold
  // them.
  delete first;
  EXPECT_EQ(third->GetRefCount(), 3);
  image.reset();
  EXPECT_EQ(third->GetRefCount(), 2);
  EXPECT_EQ(std::memcmp(third->GetBits(), &red, 4), 0);
}

TEST(CBitmapAdapter, KeepAliveAndDetachLeaveTheContextToItsOwner) {
  CGContext* context = GraphicsOSUtils::BuildDIBBitmap(C2DSize(2, 2), 32);
  // With a second reference the context would survive an unwanted release by an adapter, and the
  // counts below would show it.
  CFRetain(context);  // the test's own reference
  {
    CBitmapAdapter adapter(context);
    adapter.KeepOSBitmapAlive();
  }
  EXPECT_EQ(CFGetRetainCount(context), 2);
  {
    CBitmapAdapter adapter(context);
    EXPECT_EQ(adapter.Detach(), context);
    EXPECT_EQ(adapter.GetOSRef(), nullptr);
    EXPECT_EQ(adapter.GetSize(), C2DSize(0, 0));
  }
  EXPECT_EQ(CFGetRetainCount(context), 2);
  // One release for the creation and one for the CFRetain.
  CFRelease(context);
  CFRelease(context);
}

}  // namespace
}  // namespace Omber::Graphics
