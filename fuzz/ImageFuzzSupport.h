// What the image fuzz targets share: a decoded bitmap's checks.
#pragma once

#include <Omber/Graphics/ImageLoader.h>

#include "FuzzSupport.h"

namespace OmberFuzz {

// A bitmap a decoder returned keeps within the image loader's limits; it is
// released here.
inline void CheckDecoded(CGContext* context) {
  if (!context) return;
  size_t const width = CGBitmapContextGetWidth(context);
  size_t const height = CGBitmapContextGetHeight(context);
  namespace Loader = Omber::Graphics::ImageLoader;
  Check(width >= 1 && height >= 1, "a decoded image has pixels");
  Check(width <= size_t(Loader::kMaxImageSide) && height <= size_t(Loader::kMaxImageSide),
        "a decoded image is within the side limit");
  Check(uint64_t(width) * height * 4 <= Loader::kMaxImagePixelBytes,
        "a decoded image is within the byte limit");
  CGContextRelease(context);
}

}  // namespace OmberFuzz
