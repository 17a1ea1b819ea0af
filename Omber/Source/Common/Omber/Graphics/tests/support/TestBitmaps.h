#pragma once
// Test helpers: 32-bit bitmaps filled from a function of the pixel position
// (native 0xAARRGGBB premultiplied words), their pixels read back as words,
// and PNG files written from them.

#include <Omber/Graphics/Bitmap.h>
#include <Omber/Graphics/CairoUtils.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Omber::Graphics::Testing {

inline std::unique_ptr<CDIBBitmap> MakeBitmap(int width, int height,
                                              std::function<std::uint32_t(int x, int y)> const& pixel) {
  auto bitmap = std::make_unique<CDIBBitmap>(Core::C2DSize(width, height), IBitmap::k32Bits);
  auto* words = static_cast<std::uint32_t*>(bitmap->GetBits());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) words[y * width + x] = pixel(x, y);
  }
  return bitmap;
}

inline std::unique_ptr<CDIBBitmap> MakeBitmap(int width, int height, std::uint32_t pixel) {
  return MakeBitmap(width, height, [pixel](int, int) { return pixel; });
}

inline std::uint32_t PixelAt(IBitmap const& bitmap, int x, int y) {
  return static_cast<std::uint32_t const*>(bitmap.GetBits())[y * bitmap.GetSize().width + x];
}

// Writes a uniform PNG file and returns its path.
inline std::string WritePNGFile(std::string const& path, int width, int height, std::uint32_t pixel) {
  CairoUtils::WritePNG(*MakeBitmap(width, height, pixel), path.c_str());
  return path;
}

}  // namespace Omber::Graphics::Testing
