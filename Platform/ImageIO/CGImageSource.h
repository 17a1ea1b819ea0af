#pragma once
// Image sources: image files decoded into Core Graphics images. JPEG files
// are read through libjpeg (gray, RGB and YCbCr; not CMYK); other formats
// give no image. The options are accepted and ignored: images are always
// decoded at once into opaque 32-bit pixels.
//
// A corrupt or truncated file (one that libjpeg decodes only with warnings
// included) gives null and never ends the process; images
// above 32767 pixels a side or 512 MiB of pixels are refused before any
// allocation.
//
// Thread safety: stateless; any thread.

#include <Platform/CoreFoundation/CFURL.h>
#include <Platform/CoreGraphics/CGImage.h>

typedef struct CGImageSource* CGImageSourceRef;
typedef const struct __CFDictionary* CFDictionaryRef;

extern "C" {

extern const CFStringRef kCGImageSourceShouldCache;

// A source on the file at `url`; null for a null URL.
CGImageSourceRef CGImageSourceCreateWithURL(CFURLRef url, CFDictionaryRef options);
// Image `index` (only 0 exists) of the source; null when the file cannot be
// read or decoded.
CGImageRef CGImageSourceCreateImageAtIndex(CGImageSourceRef source, size_t index, CFDictionaryRef options);
}
