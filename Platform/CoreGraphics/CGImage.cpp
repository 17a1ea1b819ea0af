/*
 * Builds images that point into a data provider's memory and keeps that memory referenced.
 * CGImageCreate checks the layout against the provider's size and stores it; the accessors then
 * read the stored fields, answering 0 or null for a null image. An image holds its own reference
 * to the provider, so the creator may release the provider straight afterwards.
 */
#include <Platform/CoreGraphics/CGObjects.h>

CGImage::~CGImage() {
  // When this is the last reference, the provider's release callback runs from here.
  pf::cg::ReleaseIfSet(provider);
  pf::cg::ReleaseIfSet(space);
}

extern "C" {

CGDataProviderRef CGDataProviderCreateWithData(void* info, const void* data, size_t size,
                                               CGDataProviderReleaseDataCallback releaseData) {
  return new CGDataProvider(info, data, size, releaseData);
}

void CGDataProviderRelease(CGDataProviderRef provider) {
  CFRelease(provider);
}

CGImageRef CGImageCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel,
                         size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo,
                         CGDataProviderRef provider, const CGFloat*, bool, CGColorRenderingIntent) {
  // A bitsPerPixel of 0 passes the multiple-of-8 test but fails against bitsPerComponent, which is
  // at least 1 by then.
  if (!provider || width == 0 || height == 0 || bitsPerComponent == 0 || bitsPerPixel % 8 != 0 ||
      bitsPerPixel < bitsPerComponent || bitsPerPixel > 64)
    return nullptr;
  // For 2 x 2 pixels of 32 bits in rows of 8 bytes, 16 bytes suffice: (16 - 8) / 8 = 1 = height -
  // 1. A third row would need 2 and is refused.
  size_t const rowBytes = width * (bitsPerPixel / 8);
  if (bytesPerRow < rowBytes || provider->data == nullptr) return nullptr;
  // The provider must hold every row, the last one at least up to its last pixel.
  if (provider->size < rowBytes || (provider->size - rowBytes) / bytesPerRow < height - 1) return nullptr;
  auto* image = new CGImage;
  image->width = width;
  image->height = height;
  image->bitsPerComponent = bitsPerComponent;
  image->bitsPerPixel = bitsPerPixel;
  image->bytesPerRow = bytesPerRow;
  // The image owns a reference in both cases, which the destructor releases; a null space means
  // device RGB.
  image->space = space ? CGColorSpaceRetain(space) : CGColorSpaceCreateDeviceRGB();
  image->info = bitmapInfo;
  CFRetain(provider);
  image->provider = provider;
  return image;
}

size_t CGImageGetWidth(CGImageRef image) {
  return image ? image->width : 0;
}
size_t CGImageGetHeight(CGImageRef image) {
  return image ? image->height : 0;
}
size_t CGImageGetBitsPerComponent(CGImageRef image) {
  return image ? image->bitsPerComponent : 0;
}
size_t CGImageGetBitsPerPixel(CGImageRef image) {
  return image ? image->bitsPerPixel : 0;
}
size_t CGImageGetBytesPerRow(CGImageRef image) {
  return image ? image->bytesPerRow : 0;
}
CGBitmapInfo CGImageGetBitmapInfo(CGImageRef image) {
  return image ? image->info : 0;
}
CGColorSpaceRef CGImageGetColorSpace(CGImageRef image) {
  return image ? image->space : nullptr;
}
const void* CGImageGetDataPointer(CGImageRef image) {
  return image ? image->provider->data : nullptr;
}

CGImageRef CGImageRetain(CGImageRef image) {
  CFRetain(image);
  return image;
}

void CGImageRelease(CGImageRef image) {
  CFRelease(image);
}
}
