/*
 * Draws bitmaps onto surfaces or into other bitmaps, and builds new bitmaps from existing ones.
 * The drawing calls end in DrawSurfaceLegacy: those given a surface go there directly, and those
 * given a target bitmap go through DrawInto, which builds a short-lived surface on it. The
 * functions that compute alpha work on raw 32-bit words 0xAARRGGBB, with rows following each other
 * without gaps. Input in another format is first converted by drawing it into a 32-bit copy, so no
 * separate code per bit depth is needed.
 */
#include <Omber/Graphics/DrawSurfaceLegacy.h>
#include <Omber/Graphics/ImageUtils.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace Omber::Graphics::CImageUtils {

namespace {

Core::C2DPoint const kOrigin(0, 0);

int AlphaByte(double opacity) {
  return static_cast<int>(opacity * 255 + 0.5) & 0xFF;
}

// Draws the whole of `source` into `target` at `at` (alpha null: opaque).
void DrawInto(IBitmap const& source, IBitmap& target, IDrawSurface const* reference, Core::C2DPoint const& at,
              int const* alpha) {
  // The surface lives only for this call, so it is gone before a caller reads the target's bits.
  // If none can be built, the target keeps its content and the caller is not told.
  std::unique_ptr<IDrawSurface> surface(target.BuildSurface(reference));
  if (surface == nullptr) return;
  // Alpha is a pointer so that 255 differs from no alpha: 255 still takes the DrawAlphaBitmap
  // path.
  if (alpha != nullptr)
    DrawSurfaceLegacy::DrawAlphaBitmap(*surface, source, kOrigin, at, source.GetSize(), *alpha);
  else
    DrawSurfaceLegacy::DrawBitmap(*surface, source, kOrigin, at, source.GetSize());
}

// Both conditions guard Word, which reads four bytes per pixel straight from the bits.
bool Is32BitWithPixels(IBitmap const& bitmap) {
  return bitmap.GetBitDepth() == 32 && bitmap.GetBits() != nullptr;
}

// The bitmap itself when it is 32-bit (and of `size` when given), else a
// 32-bit copy of `size` into which it is drawn, kept in `copy`.
IBitmap const& As32Bit(IBitmap const& bitmap, Core::C2DSize const& size, bool sizeMustMatch,
                       std::unique_ptr<CDIBBitmap>& copy) {
  // The colour image is passed with its own size, so it needs no size check. A mask must match,
  // because one index walks both buffers.
  if (Is32BitWithPixels(bitmap) && (!sizeMustMatch || bitmap.GetSize() == size)) return bitmap;
  // The caller's `copy` owns the new bitmap and must outlive the returned reference.
  copy = std::make_unique<CDIBBitmap>(size, IBitmap::k32Bits);
  DrawInto(bitmap, *copy, nullptr, kOrigin, nullptr);
  return *copy;
}

// `index` counts pixels, not bytes. memcpy reads the word without alignment or aliasing
// assumptions.
std::uint32_t Word(void const* bits, std::size_t index) {
  std::uint32_t v;
  std::memcpy(&v, static_cast<unsigned char const*>(bits) + 4 * index, 4);
  return v;
}

}  // namespace

void DrawImage(IBitmap const& bitmap, IDrawSurface& surface, Core::C2DPoint const& at, double opacity) {
  if (opacity >= 1.0)
    DrawSurfaceLegacy::DrawBitmap(surface, bitmap, kOrigin, at, bitmap.GetSize());
  else
    DrawSurfaceLegacy::DrawAlphaBitmap(surface, bitmap, kOrigin, at, bitmap.GetSize(), AlphaByte(opacity));
}

// Even alpha 255 goes through DrawAlphaBitmap here, whereas DrawImage switches to the plain draw
// at opacity 1.
void DrawAlphaImage(IBitmap const& bitmap, IDrawSurface& surface, Core::C2DPoint const& at,
                    unsigned char alpha) {
  DrawSurfaceLegacy::DrawAlphaBitmap(surface, bitmap, kOrigin, at, bitmap.GetSize(), alpha);
}

void DrawImage(IBitmap const& bitmap, IDrawSurface& surface, Core::C2DRectangle const& source,
               Core::C2DPoint const& at, double opacity) {
  // Cutting changes the part's origin but not `at`: a source starting at x = -10 is cut to x = 0,
  // and that column lands on at.x.
  Core::C2DRectangle const part =
      Core::IntersectRectangles(source, Core::C2DRectangle(kOrigin, bitmap.GetSize()));
  if (opacity >= 1.0)
    DrawSurfaceLegacy::DrawBitmap(surface, bitmap, part.GetOrigin(), at, part.GetSize());
  else
    DrawSurfaceLegacy::DrawAlphaBitmap(surface, bitmap, part.GetOrigin(), at, part.GetSize(),
                                       AlphaByte(opacity));
}

void DrawAlphaImage(IBitmap const& bitmap, IDrawSurface& surface, Core::C2DRectangle const& source,
                    Core::C2DPoint const& at, unsigned char alpha) {
  Core::C2DRectangle const part =
      Core::IntersectRectangles(source, Core::C2DRectangle(kOrigin, bitmap.GetSize()));
  DrawSurfaceLegacy::DrawAlphaBitmap(surface, bitmap, part.GetOrigin(), at, part.GetSize(), alpha);
}

void DrawImage(IBitmap const& source, IBitmap& target, IDrawSurface const* reference,
               Core::C2DPoint const& at) {
  DrawInto(source, target, reference, at, nullptr);
}

void DrawAlphaImage(IBitmap const& source, IBitmap& target, IDrawSurface const* reference,
                    Core::C2DPoint const& at, unsigned char alpha) {
  // DrawInto takes a pointer to int, so the byte is widened into a local that outlives the call.
  int const a = alpha;
  DrawInto(source, target, reference, at, &a);
}

ISharedBitmap* CreateAlphaImage(IBitmap const& image, IBitmap const& mask, IDrawSurface const*) {
  return CreateAlphaBitmap(image, mask);
}

// Both inputs are brought to 32-bit words of the image's size, then combined pixel by pixel. If
// one of the three buffers is missing, the loop is skipped and the new bitmap is returned as it
// was created.
ISharedBitmap* CreateAlphaBitmap(IBitmap const& image, IBitmap const& mask) {
  Core::C2DSize const size = image.GetSize();
  std::unique_ptr<CDIBBitmap> imageCopy, maskCopy;
  IBitmap const& colours = As32Bit(image, size, false, imageCopy);
  IBitmap const& alphas = As32Bit(mask, size, true, maskCopy);
  auto* result = new CDIBBitmap(size, IBitmap::k32Bits);
  void* out = result->GetBits();
  void const* d = colours.GetBits();
  void const* m = alphas.GetBits();
  if (out != nullptr && d != nullptr && m != nullptr) {
    // Widening before the multiplication keeps the pixel count out of int arithmetic.
    std::size_t const count = static_cast<std::size_t>(size.width) * size.height;
    for (std::size_t i = 0; i < count; ++i) {
      std::uint32_t const mw = Word(m, i), dw = Word(d, i);
      // For a mask pixel 0x00804020 this is (128 + 2 * 64 + 32) / 4 = 72. White gives 1020 / 4 =
      // 255, so the result fits the alpha byte.
      std::uint32_t const e = (((mw >> 16) & 255) + 2 * ((mw >> 8) & 255) + (mw & 255)) / 4;
      // The colours are premultiplied by the new alpha: red 200 with e = 128 becomes 25600 / 255 =
      // 100. No channel can exceed 255, so none spills into its neighbour. The image's own alpha
      // byte is ignored.
      std::uint32_t const word = e << 24 | (((dw >> 16) & 255) * e / 255) << 16 |
                                 (((dw >> 8) & 255) * e / 255) << 8 | ((dw & 255) * e / 255);
      std::memcpy(static_cast<unsigned char*>(out) + 4 * i, &word, 4);
    }
  }
  return result;
}

ISharedBitmap* CreateAlphaImageBitMask(IBitmap const& image) {
  Core::C2DSize const size = image.GetSize();
  CDIBBitmap gray(size, IBitmap::k32Bits);
  // The image must be blended over an empty bitmap, or earlier content would mix into the alpha
  // read below.
  gray.Erase();
  // A non-null alpha selects the alpha draw at full strength, since the loop needs the image's own
  // alpha in the result.
  int const opaque = 255;
  DrawInto(image, gray, nullptr, kOrigin, &opaque);
  if (void* bits = gray.GetBits()) {
    std::size_t const count = static_cast<std::size_t>(size.width) * size.height;
    for (std::size_t i = 0; i < count; ++i) {
      // Alpha is copied into all three colour channels and the pixel made opaque: 0x40102030
      // becomes 0xFF404040.
      std::uint32_t const a = Word(bits, i) >> 24;
      std::uint32_t const word = 0xFF000000u | a << 16 | a << 8 | a;
      std::memcpy(static_cast<unsigned char*>(bits) + 4 * i, &word, 4);
    }
  }
  // Drawing does the conversion to 8 bits. With red, green and blue equal, averaging them gives
  // the alpha value back.
  auto* result = new CDIBBitmap(size, IBitmap::k8Bits);
  DrawInto(gray, *result, nullptr, kOrigin, nullptr);
  return result;
}

ISharedBitmap* CreateScaledImage(IBitmap const& image, double scale) {
  Core::C2DSize const size = image.GetSize();
  // A 101 x 40 image at scale 0.5 becomes 51 x 20, as 50.5 rounds up.
  Core::C2DSize const scaled(Core::RoundDoubleToInt(size.width * scale),
                             Core::RoundDoubleToInt(size.height * scale));
  auto* result = new CDIBBitmap(scaled, static_cast<IBitmap::EBitDepth>(image.GetBitDepth()));
  // Erased first, so a result without a surface is returned blank.
  result->Erase();
  std::unique_ptr<IDrawSurface> surface(result->BuildSurface(nullptr));
  if (surface != nullptr)
    DrawSurfaceLegacy::DrawStretchedBitmap(*surface, image, Core::C2DRectangle(kOrigin, size),
                                           Core::C2DRectangle(kOrigin, scaled), kFilterBilinear, 1.0);
  return result;
}

Core::CColor GetBitmapPixel(IBitmap const& bitmap, Core::C2DPoint const& point) {
  Core::C2DSize const size = bitmap.GetSize();
  // Outside points are answered before an accessor is allocated.
  if (point.x < 0 || point.y < 0 || point.x >= size.width || point.y >= size.height) return Core::CColor();
  std::unique_ptr<IRGBPixelAccess> access(bitmap.BuildRGBPixelAccess());
  return access != nullptr ? access->GetPixel(point) : Core::CColor();
}

float GetBitmapPixelAlpha(IBitmap const& bitmap, Core::C2DPoint const& point) {
  Core::C2DSize const size = bitmap.GetSize();
  if (!Is32BitWithPixels(bitmap) || point.x < 0 || point.y < 0 || point.x >= size.width ||
      point.y >= size.height)
    return 1.0f;
  // Pixel (3, 2) of a bitmap 10 wide is word 2 * 10 + 3 = 23; this relies on 32-bit rows having no
  // padding.
  std::uint32_t const word = Word(bitmap.GetBits(), static_cast<std::size_t>(point.y) * size.width + point.x);
  return static_cast<float>(word >> 24) / 255.0f;
}

}  // namespace Omber::Graphics::CImageUtils
