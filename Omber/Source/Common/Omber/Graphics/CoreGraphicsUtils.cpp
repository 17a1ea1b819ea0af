/*
 * Describes a bitmap's memory to Core Graphics and wraps it in a CGImage that reads the same
 * pixels. BuildBitmapInfo turns a depth into a layout, GetImageFromBitmap makes a data provider
 * and an image from it, and GetImageFromSharedBitmap adds share counting on top. The pixels have
 * to outlive the image, so the provider carries a release callback that gives back either a retain
 * on the context or a share of the record.
 */
#include <Omber/Graphics/CoreGraphicsUtils.h>
#include <Omber/Graphics/GraphicsOSUtils.h>

namespace Omber::Graphics::CoreGraphicsUtils {

namespace {

CGColorSpace* CreateBitmapRGBColorSpace() {
  return CGColorSpaceCreateDeviceRGB();
}

void ReleaseBitmapCb(void* info, void const*, std::size_t) {
  if (info != nullptr) CFRelease(info);
}

// Gives back the share that GetImageFromSharedBitmap took with AddRef.
void SharedDeleteCallback(void* info, void const*, std::size_t) {
  static_cast<BitmapRecord*>(info)->Release();
}

}  // namespace

// Depths 24 and 32 do not write bitsPerComponent, so the caller sets it to 8 beforehand, as
// GetImageFromBitmap does. A zero from the default case tells that function that the depth has no
// layout.
void BuildBitmapInfo(int bitDepth, Core::C2DSize const& size, unsigned& bitmapInfo, CGColorSpace*& colorSpace,
                     int& bytesPerRow, int& bitsPerComponent) {
  int const w = size.width;
  switch (bitDepth) {
    case 1:
    case 8:
      bitmapInfo = kCGImageAlphaNone;
      colorSpace = CGColorSpaceCreateDeviceGray();
      bytesPerRow = DIBRowBytes8(w);
      bitsPerComponent = 8;
      return;
    case 16:
      bitmapInfo = kCGBitmapByteOrder16Little | kCGImageAlphaNoneSkipFirst;
      colorSpace = CreateBitmapRGBColorSpace();
      bytesPerRow = DIBRowBytes16(w);
      bitsPerComponent = 5;
      return;
    case 24:
    case 32:
      bitmapInfo = kCGBitmapByteOrder32Little | kCGImageAlphaPremultipliedFirst;
      colorSpace = CreateBitmapRGBColorSpace();
      bytesPerRow = w * 4;
      return;
    default:
      colorSpace = CreateBitmapRGBColorSpace();
      bytesPerRow = 0;
      bitsPerComponent = 0;
      return;
  }
}

CGImage* GetImageFromBitmap(CGContext* bitmapContext, CGColorSpace* colorSpace,
                            CGDataProviderReleaseDataCallback callback, void* info) {
  if (bitmapContext == nullptr) return nullptr;
  void* bits = GraphicsOSUtils::GetBitmapBits(bitmapContext);
  Core::C2DSize const size = GraphicsOSUtils::GetBitmapSize(bitmapContext);
  int const depth = GraphicsOSUtils::GetBitmapBitDepth(bitmapContext);
  unsigned bitmapInfo = 0;
  CGColorSpace* space = nullptr;
  int bytesPerRow = 0;
  int bitsPerComponent = 8;
  BuildBitmapInfo(depth, size, bitmapInfo, space, bytesPerRow, bitsPerComponent);
  // Either way `space` ends up owning one reference, which the single release at the end gives
  // back.
  if (colorSpace != nullptr) {
    CGColorSpaceRelease(space);
    space = CGColorSpaceRetain(colorSpace);
  }
  CGImage* image = nullptr;
  if (bitsPerComponent != 0 && bits != nullptr) {
    std::size_t const bytes = static_cast<std::size_t>(size.height) * static_cast<std::size_t>(bytesPerRow);
    if (callback == nullptr) {
      // The retain has to precede the provider, whose release callback undoes it.
      info = const_cast<void*>(CFRetain(bitmapContext));
      callback = ReleaseBitmapCb;
    }
    CGDataProviderRef provider = CGDataProviderCreateWithData(info, bits, bytes, callback);
    image = CGImageCreate(size.width, size.height, bitsPerComponent, depth, bytesPerRow, space, bitmapInfo,
                          provider, nullptr, true, kCGRenderingIntentDefault);
    // Without an image the provider's release gives the share or retain back.
    CGDataProviderRelease(provider);
  } else {
    // This branch never runs `callback`, so a reference taken for it beforehand would not be given
    // back; GetImageFromSharedBitmap therefore takes its share only when the other branch will
    // run.
    image = CGBitmapContextCreateImage(bitmapContext);
  }
  CGColorSpaceRelease(space);
  return image;
}

CGImage* GetImageFromSharedBitmap(BitmapRecord& shared) {
  int const depth = GraphicsOSUtils::GetBitmapBitDepth(shared.reference);
  bool const sharesPixels = GraphicsOSUtils::GetBitmapBits(shared.reference) != nullptr &&
                            (depth == 8 || depth == 16 || depth == 32);
  // An image over the pixels holds a share, taken before the image exists:
  // when no image comes, the data provider's release has given it back. A
  // copy of the pixels needs none.
  if (!sharesPixels) return GetImageFromBitmap(shared.reference, nullptr, nullptr, nullptr);
  shared.AddRef();
  return GetImageFromBitmap(shared.reference, nullptr, SharedDeleteCallback, &shared);
}

}  // namespace Omber::Graphics::CoreGraphicsUtils
