/*
 * Chooses the pixel codec from the bit depth at run time and returns an accessor that the caller
 * must delete; it refers to the given memory and takes rows as spaced by the codec's own rule.
 */
#include <Omber/Graphics/PixelAccess.h>

namespace Omber::Graphics {

IRGBPixelAccess* BuildDIBPixelAccess(void* bits, int bitDepth, Core::C2DSize const& size) {
  if (bits == nullptr) return nullptr;
  switch (bitDepth) {
    case 8:
      return new TDIBPixelAccess<CDIB8MonoIterator>(bits, size.width, size.height);
    case 16:
      return new TDIBPixelAccess<CDIB16BGRIterator>(bits, size.width, size.height);
    case 24:
      return new TDIBPixelAccess<CDIB24BGRIterator>(bits, size.width, size.height);
    case 32:
      return new TDIBPixelAccess<CDIB32BGRIterator>(bits, size.width, size.height);
    default:
      return nullptr;
  }
}

}  // namespace Omber::Graphics
