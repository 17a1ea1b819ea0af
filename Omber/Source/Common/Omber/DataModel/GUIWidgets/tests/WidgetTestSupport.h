#pragma once
// What the data-model widget tests share: parameters with an info, film
// strips whose frames are each one solid colour, and the colour of a frame.

#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/Graphics/tests/support/TestBitmaps.h>

#include <cstdint>
#include <memory>

namespace Omber::DataModel::GUIWidgets::Testing {

inline void Prepare(Objects::CCaptureParam& param, Objects::EParamType type, double minimum, double maximum,
                    double defaultValue, double value) {
  param.GetWritableInfo().SetInfo(Objects::CParamInfo(type, minimum, maximum, defaultValue));
  param.SetValue(value);
}

// Opaque, distinct for every frame and every strip (`strip` picks the blue
// component's high bits).
inline std::uint32_t FrameColour(int frame, int strip = 0) {
  return 0xFF000000u | (static_cast<std::uint32_t>(frame * 4 & 0xFF) << 16) |
         (static_cast<std::uint32_t>(255 - (frame * 3 & 0xFF)) << 8) |
         static_cast<std::uint32_t>(strip * 64 + 16);
}

// A vertical strip of `frames` frames of `size` x `size` pixels.
inline std::unique_ptr<Graphics::CDIBBitmap> MakeStrip(int frames, int size, int strip = 0) {
  return Graphics::Testing::MakeBitmap(size, size * frames,
                                       [=](int, int y) { return FrameColour(y / size, strip); });
}

}  // namespace Omber::DataModel::GUIWidgets::Testing
