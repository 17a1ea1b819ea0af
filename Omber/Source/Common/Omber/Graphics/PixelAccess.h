#pragma once
// Pixel-by-pixel access to a bitmap's memory in the four layouts of the
// system's bitmaps, as opaque RGB colours.
//
// Layouts (rows top row first):
// - 8 bits: one gray byte a pixel; reading gives red = green = blue = the
//   byte, writing stores (red + 2 green + blue) / 4.
// - 16 bits: little-endian words x1r5g5b5; reading gives the 5-bit values
//   unscaled, writing stores the top five bits of each channel.
// - 24 bits: three bytes a pixel, blue, green, red.
// - 32 bits: native-endian words 0xAARRGGBB (premultiplied, read as they
//   are); writing stores an opaque pixel.
//
// Points outside the bitmap read as black and write nothing.
//
// An accessor does not keep the bitmap alive: it must not outlive the handle
// that built it. Thread safety: one thread at a time; real-time safe.

#include <Omber/Core/2DGeometry.h>
#include <Omber/Core/Color.h>

#include <cstdint>
#include <cstring>

namespace Omber::Graphics {

class IRGBPixelAccess {
 public:
  virtual Core::CColor GetPixel(Core::C2DPoint const& point) const = 0;
  virtual void SetPixel(Core::C2DPoint const& point, Core::CColor const& color) = 0;
  virtual ~IRGBPixelAccess() = default;
};

// The row sizes of the layouts, in bytes.
inline int DIBRowBytes8(int width) {
  return ((width * 8 + 31) / 32) * 4;
}
inline int DIBRowBytes16(int width) {
  return (width + width % 2) * 2;
}
inline int DIBRowBytes24(int width) {
  return ((width * 24 + 31) / 32) * 4;
}

// The pixel codecs: `row` is the first byte of the pixel's row.
struct CDIB8MonoIterator {
  static int RowBytes(int width) { return DIBRowBytes8(width); }
  static Core::CColor Get(std::uint8_t const* row, int x) { return Core::CColor(row[x], row[x], row[x]); }
  static void Set(std::uint8_t* row, int x, Core::CColor const& c) {
    row[x] = static_cast<std::uint8_t>((c.red + 2 * c.green + c.blue) / 4);
  }
};

struct CDIB16BGRIterator {
  static int RowBytes(int width) { return DIBRowBytes16(width); }
  static Core::CColor Get(std::uint8_t const* row, int x) {
    std::uint16_t const v = static_cast<std::uint16_t>(row[2 * x] | row[2 * x + 1] << 8);
    return Core::CColor((v >> 10) & 31, (v >> 5) & 31, v & 31);
  }
  static void Set(std::uint8_t* row, int x, Core::CColor const& c) {
    unsigned const v = (c.red >> 3) << 10 | (c.green >> 3) << 5 | (c.blue >> 3);
    row[2 * x] = static_cast<std::uint8_t>(v & 255);
    row[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
  }
};

struct CDIB24BGRIterator {
  static int RowBytes(int width) { return DIBRowBytes24(width); }
  static Core::CColor Get(std::uint8_t const* row, int x) {
    return Core::CColor(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
  }
  static void Set(std::uint8_t* row, int x, Core::CColor const& c) {
    row[3 * x] = c.blue;
    row[3 * x + 1] = c.green;
    row[3 * x + 2] = c.red;
  }
};

struct CDIB32BGRIterator {
  static int RowBytes(int width) { return width * 4; }
  static Core::CColor Get(std::uint8_t const* row, int x) {
    std::uint32_t v;
    std::memcpy(&v, row + 4 * x, 4);
    return Core::CColor((v >> 16) & 255, (v >> 8) & 255, v & 255);
  }
  static void Set(std::uint8_t* row, int x, Core::CColor const& c) {
    std::uint32_t const v = 0xFF000000u | std::uint32_t(c.red) << 16 | std::uint32_t(c.green) << 8 | c.blue;
    std::memcpy(row + 4 * x, &v, 4);
  }
};

template <class Iterator>
class TDIBPixelAccess : public IRGBPixelAccess {
 public:
  // `rowBytes` is the distance between rows in bytes.
  TDIBPixelAccess(void* bits, int width, int height, int rowBytes)
      : bits_(static_cast<std::uint8_t*>(bits)), width_(width), height_(height), rowBytes_(rowBytes) {}
  // Rows of the layout's own size for `width`.
  TDIBPixelAccess(void* bits, int width, int height)
      : TDIBPixelAccess(bits, width, height, Iterator::RowBytes(width)) {}

  Core::CColor GetPixel(Core::C2DPoint const& point) const override {
    int x, y;
    if (!Locate(point, x, y)) return Core::CColor();
    return Iterator::Get(bits_ + static_cast<std::size_t>(y) * rowBytes_, x);
  }
  void SetPixel(Core::C2DPoint const& point, Core::CColor const& color) override {
    int x, y;
    if (Locate(point, x, y)) Iterator::Set(bits_ + static_cast<std::size_t>(y) * rowBytes_, x, color);
  }

 private:
  bool Locate(Core::C2DPoint const& point, int& x, int& y) const {
    x = point.x + origin_.x;
    y = point.y + origin_.y;
    return x >= 0 && y >= 0 && x < width_ && y < height_;
  }

  std::uint8_t* bits_;
  int width_;
  int height_;
  int rowBytes_;
  Core::C2DPoint origin_;
};

// A new accessor for a layout of `bitDepth` bits (8, 16, 24, 32) over `bits`
// with the layout's own row size; null for other depths or null bits.
IRGBPixelAccess* BuildDIBPixelAccess(void* bits, int bitDepth, Core::C2DSize const& size);

}  // namespace Omber::Graphics
