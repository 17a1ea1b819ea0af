#pragma once
// Image files into bitmap contexts: the decoder is chosen by the file's
// extension, compared in lower case: ".png" through the PNG reader, ".svg"
// through the SVG loader, anything else (no extension included) through
// ImageIO. A failure of the chosen decoder is final.
//
// Every decoder returns a new, flipped, 32-bit premultiplied bitmap context
// owned by the caller, or null, and sets the transparency flag (may be null):
// true when some PNG pixel has alpha below 255, always true for SVG files,
// false otherwise and on every PNG or ImageIO failure.
//
// Thread safety: stateless; any thread.

#include <Platform/CoreGraphics/CGContext.h>

#include <cstdint>

namespace Omber::Graphics {

namespace ImageLoader {
// The largest image any decoder makes: cairo draws at most 32767 pixels a
// side, and no image may take more than 512 MiB of pixels.
constexpr int kMaxImageSide = 32767;
constexpr std::uint64_t kMaxImagePixelBytes = std::uint64_t(512) << 20;

// Null or empty path: null, the flag untouched.
CGContext* LoadImageFile(char const* path, bool* hasTransparency);
// The SVG loader's rendering at scale 1.0.
CGContext* LoadSVGImageFile(char const* path);
}  // namespace ImageLoader

namespace PNGLoader {
// libpng's reader. Refused before any allocation: images above 32767 pixels
// a side or 512 MiB of pixels. A truncated or corrupt file gives null.
CGContext* LoadImageFile(char const* path, bool* hasTransparency);
}  // namespace PNGLoader

}  // namespace Omber::Graphics
