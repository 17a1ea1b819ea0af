// The pixels of bitmaps, decoded images and SVG pictures drawn from the
// calling thread's memory account.
#include <Omber/Core/MemoryAccount.h>
#include <Omber/Graphics/Bitmap.h>
#include <Omber/Graphics/GraphicsOSUtils.h>
#include <Omber/Graphics/ImageLoader.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

namespace Omber::Graphics {
namespace {

using Core::CMemoryAccount;

std::string Fixture(char const* name) {
  return std::string(OMBER_FIXTURES_DIR) + "/" + name;
}

TEST(ChargedPixels, ABitmapHoldsItsPixelsOnTheAccountUntilItGoesOnAnyThread) {
  auto account = std::make_shared<CMemoryAccount>(1 << 20);
  auto bitmap = std::make_unique<CDIBBitmap>(Core::C2DSize(100, 50), IBitmap::k32Bits);
  {
    CMemoryAccount::CScope scope(account.get());
    bitmap = std::make_unique<CDIBBitmap>(Core::C2DSize(100, 50), IBitmap::k32Bits);
  }
  ASSERT_NE(bitmap->GetBits(), nullptr);
  EXPECT_EQ(account->GetHeld(), 100 * 50 * 4);
  // Released on another thread, without the account current there.
  std::thread([&] { bitmap.reset(); }).join();
  EXPECT_EQ(account->GetHeld(), 0);
  // Without a current account nothing is charged.
  CDIBBitmap free(Core::C2DSize(100, 50), IBitmap::k32Bits);
  EXPECT_NE(free.GetBits(), nullptr);
  EXPECT_EQ(account->GetHeld(), 0);
}

TEST(ChargedPixels, WhatPassesTheAccountIsNotAllocatedAndMarksTheAccountRefused) {
  auto whole = std::make_shared<CMemoryAccount>(64 << 10);
  auto account = std::make_shared<CMemoryAccount>(0, whole);
  CMemoryAccount::CScope scope(account.get());
  CDIBBitmap fits(Core::C2DSize(64, 64), IBitmap::k32Bits);
  EXPECT_NE(fits.GetBits(), nullptr);
  // 128 x 128 x 4 bytes is past what the whole has left.
  CDIBBitmap refused(Core::C2DSize(128, 128), IBitmap::k32Bits);
  EXPECT_EQ(refused.GetBits(), nullptr);
  EXPECT_TRUE(account->WasRefused());
  EXPECT_EQ(whole->GetHeld(), 64 * 64 * 4);
  // A decoded PNG is charged while it lives (2 pixels, 8 bytes)...
  CGContext* image = ImageLoader::LoadImageFile(Fixture("rgba.png").c_str(), nullptr);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(whole->GetHeld(), 64 * 64 * 4 + 8);
  GraphicsOSUtils::DeleteContext(image);
  EXPECT_EQ(whole->GetHeld(), 64 * 64 * 4);
  // ...and refused after its header, before its pixels are decoded.
  auto tiny = std::make_shared<CMemoryAccount>(4);
  CMemoryAccount::CScope inner(tiny.get());
  EXPECT_EQ(ImageLoader::LoadImageFile(Fixture("rgb-opaque.png").c_str(), nullptr), nullptr);
  EXPECT_TRUE(tiny->WasRefused());
  EXPECT_EQ(tiny->GetHeld(), 0);
}

TEST(ChargedPixels, NoBitmapPassesTheImageLimitsWhoeverAsks) {
  // 32768 pixels a side: one past the decoders' limit, refused before any
  // allocation, with or without an account.
  CDIBBitmap wide(Core::C2DSize(ImageLoader::kMaxImageSide + 1, 1), IBitmap::k32Bits);
  EXPECT_EQ(wide.GetBits(), nullptr);
  // 12000 x 12000 x 4 bytes is past the 512 MiB an image may hold.
  CDIBBitmap large(Core::C2DSize(12000, 12000), IBitmap::k32Bits);
  EXPECT_EQ(large.GetBits(), nullptr);
}

}  // namespace
}  // namespace Omber::Graphics
