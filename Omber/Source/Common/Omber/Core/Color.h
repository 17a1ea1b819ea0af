#pragma once

// CColor: an opaque colour of three 8-bit components, red, green and blue, in
// that order (no alpha); copied and compared bytewise. A new colour is black.

#include <cstdint>

namespace Omber::Core {

class CColor {
 public:
  CColor() = default;
  CColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) : red(red), green(green), blue(blue) {}

  std::uint8_t GetRed() const { return red; }
  std::uint8_t GetGreen() const { return green; }
  std::uint8_t GetBlue() const { return blue; }
  void SetRed(std::uint8_t value) { red = value; }
  void SetGreen(std::uint8_t value) { green = value; }
  void SetBlue(std::uint8_t value) { blue = value; }

  bool operator==(const CColor& other) const {
    return red == other.red && green == other.green && blue == other.blue;
  }
  bool operator!=(const CColor& other) const { return !(*this == other); }

  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
};

static_assert(sizeof(CColor) == 3, "a colour is three bytes");

}  // namespace Omber::Core
