#pragma once
// The hit test that images, masks and SVG pictures share: a pixel counts as
// part of the picture when its brightness (red + 2 x green + blue) / 4,
// taken in integers and scaled to 0..1 in single precision, is strictly
// above a threshold (0.2 for every drawable), so dark pixels never hit.
//
// Thread safety: pure functions; real-time safe.

#include <Omber/Core/Color.h>

namespace Omber::Graphics::ImageHitTest {

constexpr float kDefaultThreshold = 0.2f;

inline bool IsBrighterThan(int red, int green, int blue, float threshold) {
  int luminance = (red + 2 * green + blue) / 4;
  return static_cast<float>(luminance) * (1.0f / 255.0f) > threshold;
}

inline bool IsBrighterThan(Core::CColor const& color, float threshold) {
  return IsBrighterThan(color.GetRed(), color.GetGreen(), color.GetBlue(), threshold);
}

}  // namespace Omber::Graphics::ImageHitTest
