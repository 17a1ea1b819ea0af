#pragma once
// Maps a position from 0 to 1 to a colour between a low and a high colour,
// interpolating hue, saturation and value (not red, green and blue). Hues run
// in [0, 6) (0 red, 2 green, 4 blue) and are interpolated as plain numbers:
// from hue 5 to hue 1 the way passes through 4, 3 and 2. Saturation is in
// [0, 1], value in [0, 255]. Positions outside [0, 1] extrapolate; every
// 8-bit channel is clamped to 0..255 before it becomes a byte. A hue whose
// integer part (taken as a byte) is above 5 leaves the output untouched.
//
// A new map runs from black to white. Thread safety: const operations may
// run on any thread; setters need the map to themselves. Real-time safe.

#include <Omber/Core/Color.h>
#include <Omber/Graphics/VMath.h>

namespace Omber::Graphics {

class CHSVColorMap {
 public:
  CHSVColorMap() = default;

  void SetLowColor(Core::CColor const& color);
  void SetHighColor(Core::CColor const& color);

  void RGB2HSV(Core::CColor const& color, double& hue, double& saturation, double& value) const;
  void HSV2RGB(double hue, double saturation, double value, Core::CColor& color) const;
  // The same in doubles (value and results between 0 and 1), unclamped.
  void HSV2RGBf(double hue, double saturation, double value, VMath::Vector3<double>& color) const;

  void PositionToColor(double position, Core::CColor& color) const;
  // Red, green and blue between 0 and 1 (x, y, z).
  void PositionToColorf(double position, VMath::Vector3<double>& color) const;

 private:
  double lowHue_ = 0, lowSaturation_ = 0, lowValue_ = 0;
  double highHue_ = 0, highSaturation_ = 0, highValue_ = 255;
};

}  // namespace Omber::Graphics
