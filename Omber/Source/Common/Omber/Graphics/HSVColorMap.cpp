#include <Omber/Graphics/HSVColorMap.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Omber::Graphics {

namespace {

// The red, green and blue of a hue sector, in the units of `value`; false
// when the hue's integer part, taken as a byte, is above 5.
bool SectorColor(double h, double s, double v, double& r, double& g, double& b) {
  if (s == 0) {
    r = g = b = v;
    return true;
  }
  // The integer part as a byte, as a hue of -0.5 or 6.2 falls to sector 0
  // or to no sector at all; a hue whose integer part is out of range
  // wraps the same way instead of being undefined.
  double const whole = std::trunc(h);
  if (!(std::fabs(whole) < 1e9)) return false;
  auto const i = static_cast<std::uint8_t>(static_cast<std::int64_t>(whole) & 0xFF);
  if (i > 5) return false;
  double const p = (1 - s) * v, q = v - p;
  switch (i) {
    case 0:
      r = v, g = q * h + p, b = p;
      break;
    case 1:
      r = q * (2 - h) + p, g = v, b = p;
      break;
    case 2:
      r = p, g = v, b = p + q * (h - 2);
      break;
    case 3:
      r = p, g = q * (4 - h) + p, b = v;
      break;
    case 4:
      r = q * (h - 4) + p, g = p, b = v;
      break;
    default:
      r = v, g = p, b = p + q * (6 - h);
      break;
  }
  return true;
}

// Clamped to 0..255, then truncated toward zero.
std::uint8_t ToByte(double channel) {
  if (!(channel > 0)) return 0;
  if (channel >= 255) return 255;
  return static_cast<std::uint8_t>(channel);
}

}  // namespace

void CHSVColorMap::SetLowColor(Core::CColor const& color) {
  RGB2HSV(color, lowHue_, lowSaturation_, lowValue_);
}

void CHSVColorMap::SetHighColor(Core::CColor const& color) {
  RGB2HSV(color, highHue_, highSaturation_, highValue_);
}

void CHSVColorMap::RGB2HSV(Core::CColor const& color, double& hue, double& saturation, double& value) const {
  int const r = color.red, g = color.green, b = color.blue;
  int const max = std::max({r, g, b}), min = std::min({r, g, b});
  if (max == 0) {
    hue = saturation = value = 0;
    return;
  }
  value = max;
  double const d = max - min;
  saturation = d / max;
  if (d == 0)
    hue = 0;
  else if (r == max)
    hue = (g - b) / d;
  else if (g != max)
    hue = (r - g) / d + 4;
  else
    hue = (b - r) / d + 2;
  if (hue < 0) hue += 6;
}

void CHSVColorMap::HSV2RGB(double hue, double saturation, double value, Core::CColor& color) const {
  double r, g, b;
  if (!SectorColor(hue, saturation, value, r, g, b)) return;
  color = Core::CColor(ToByte(r), ToByte(g), ToByte(b));
}

void CHSVColorMap::HSV2RGBf(double hue, double saturation, double value,
                            VMath::Vector3<double>& color) const {
  double r, g, b;
  if (!SectorColor(hue, saturation, value, r, g, b)) return;
  color = VMath::Vector3<double>(r, g, b);
}

void CHSVColorMap::PositionToColor(double position, Core::CColor& color) const {
  HSV2RGB(lowHue_ + (highHue_ - lowHue_) * position,
          lowSaturation_ + (highSaturation_ - lowSaturation_) * position,
          lowValue_ + (highValue_ - lowValue_) * position, color);
}

void CHSVColorMap::PositionToColorf(double position, VMath::Vector3<double>& color) const {
  HSV2RGBf(lowHue_ + (highHue_ - lowHue_) * position,
           lowSaturation_ + (highSaturation_ - lowSaturation_) * position,
           (lowValue_ + (highValue_ - lowValue_) * position) * (1.0 / 255), color);
}

}  // namespace Omber::Graphics
