/*
 * Draws one managed bitmap stretched over the drawable's area and fetches it again when its
 * source, scale factor or the surface's density changes. The load methods record the request, then
 * go through DoLoad for the bitmap and DoUpdateAndNotify for the size. The setters and Draw call
 * DoLoad alone, so layout stays put while the pixels behind it change. Draw is const yet may
 * replace the bitmap, which is why the resource, pixel scale and transparency are mutable.
 */
#include <Omber/Core/2DGeometry.h>
#include <Omber/Graphics/DrawSurface.h>
#include <Omber/Graphics/DrawSurfaceLegacy.h>
#include <Omber/Graphics/GraphicResourcesManager.h>
#include <Omber/Graphics/ImageHitTest.h>
#include <Omber/Graphics/ImageUtils.h>
#include <Omber/Graphics/SharedResourceGraphics.h>

namespace Omber::Graphics {

CSharedResourceGraphics::CSharedResourceGraphics(IGraphicResourcesManager& manager) : manager_(manager) {}

CSharedResourceGraphics::~CSharedResourceGraphics() = default;

CSharedResourceGraphics* CSharedResourceGraphics::Create(IGraphicResourcesManager& manager,
                                                         ISharedBitmap* resource, EResourceType type,
                                                         char const* path, char const* maskPath,
                                                         double scaleFactor, double pixelScale,
                                                         bool transparent) {
  // Checked before allocation, so a null resource costs nothing and the caller gets no half-built
  // drawable.
  if (!resource) return nullptr;
  auto* graphics = new CSharedResourceGraphics(manager);
  graphics->resource_.reset(resource);
  graphics->type_ = type;
  graphics->path_ = path;
  graphics->maskPath_ = maskPath;
  graphics->scaleFactor_ = scaleFactor;
  graphics->pixelScale_ = pixelScale;
  graphics->transparent_ = transparent;
  return graphics;
}

// Rebuilds the bitmap from the remembered type, paths and scales. The previous bitmap has already
// been given up, so a failed load leaves the drawable empty rather than showing the old picture.
bool CSharedResourceGraphics::DoLoad() const {
  // The old share is released only after the new load, so that the cache
  // entry it keeps alive serves the new request when the scale is the same.
  std::unique_ptr<ISharedBitmap> old(std::move(resource_));
  // Pixel scale 2 with scale factor 1.5 requests the bitmap at 3.0.
  double scale = pixelScale_ * scaleFactor_;
  switch (type_) {
    case kImageResource:
      resource_.reset(manager_.LoadSharedImageFileWithMask(path_, maskPath_, scale, &transparent_));
      break;
    case kBitMaskResource:
      resource_.reset(manager_.LoadSharedBitMaskFile(path_, scale));
      // The mask loaders report no transparency, unlike the image loader above, so it is set here.
      transparent_ = true;
      break;
    case kAlphaBitMaskResource:
      resource_.reset(manager_.LoadSharedBitMaskFileFromAlpha(path_, scale));
      transparent_ = true;
      break;
  }
  return resource_ != nullptr;
}

void CSharedResourceGraphics::DoUpdateAndNotify() {
  Core::C2DSize size(0, 0);
  if (resource_) {
    Core::C2DSize pixels = resource_->GetSize();
    // Only the pixel scale is divided out, so the scale factor still enlarges the natural size: a
    // bitmap 300 pixels wide at pixel scale 2 is 150 wide, whatever the factor.
    size = Core::C2DSize(Core::RoundDoubleToInt(pixels.width / pixelScale_),
                         Core::RoundDoubleToInt(pixels.height / pixelScale_));
  }
  SetSize(size);
  NotifyGraphicsChanged();
}

bool CSharedResourceGraphics::Load(EResourceType type, char const* path, char const* maskPath,
                                   double scaleFactor, double pixelScale) {
  type_ = type;
  path_ = path;
  maskPath_ = maskPath;
  scaleFactor_ = scaleFactor;
  pixelScale_ = pixelScale;
  // All request fields must be stored before this call, since DoLoad reads nothing else. The size
  // update follows even on failure, so that listeners see the drawable shrink to 0 x 0.
  bool loaded = DoLoad();
  DoUpdateAndNotify();
  return loaded;
}

bool CSharedResourceGraphics::LoadImageFile(char const* path, char const* maskPath, double scaleFactor,
                                            double pixelScale) {
  return Load(kImageResource, path, maskPath, scaleFactor, pixelScale);
}

bool CSharedResourceGraphics::LoadBitMaskFile(char const* path, double scaleFactor, double pixelScale) {
  return Load(kBitMaskResource, path, "", scaleFactor, pixelScale);
}

bool CSharedResourceGraphics::LoadBitMaskFileFromAlpha(char const* path, double scaleFactor,
                                                       double pixelScale) {
  return Load(kAlphaBitMaskResource, path, "", scaleFactor, pixelScale);
}

void CSharedResourceGraphics::SetScaleFactor(double scaleFactor) {
  // An unchanged factor skips the reload; the two path setters have no such test and reload every
  // time.
  if (scaleFactor == scaleFactor_) return;
  scaleFactor_ = scaleFactor;
  DoLoad();
}

void CSharedResourceGraphics::SetFilePath(char const* path) {
  path_ = path;
  DoLoad();
}

void CSharedResourceGraphics::SetMaskFilePath(char const* maskPath) {
  maskPath_ = maskPath;
  DoLoad();
}

void CSharedResourceGraphics::Draw(IDrawSurface& surface) const {
  if (!resource_) return;
  double density = surface.GetRasterPixelSize().x;
  // A surface without a target reports no density; the resource stays.
  if (density > 0.0 && density != pixelScale_) {
    // Stored before DoLoad, which takes its scale from it; later draws at the same density then
    // skip the reload.
    pixelScale_ = density;
    DoLoad();
    if (!resource_) return;
  }
  // Read after the possible reload, because the source rectangle must cover the new bitmap. The
  // destination keeps the drawable's own size, so a denser bitmap appears sharper, not larger.
  Core::C2DSize pixels = resource_->GetSize();
  Core::C2DSize size = GetSize();
  DrawSurfaceLegacy::DrawStretchedBitmap(
      surface, *resource_, Core::C2DRectangle(0, 0, pixels.width, pixels.height),
      Core::C2DRectangle(0, 0, size.width, size.height), kFilterBilinear, opacity_);
}

bool CSharedResourceGraphics::ContainsPoint(Core::C2DPoint const& point) const {
  if (!resource_) return false;
  Core::C2DSize pixels = resource_->GetSize();
  // Right and bottom edges are exclusive: in a bitmap 10 pixels wide, x = 9 is inside and x = 10
  // is not. Testing first keeps the pixel read within the bitmap.
  if (point.x < 0 || point.y < 0 || point.x >= pixels.width || point.y >= pixels.height) return false;
  return ImageHitTest::IsBrighterThan(CImageUtils::GetBitmapPixel(*resource_, point),
                                      ImageHitTest::kDefaultThreshold);
}

bool CSharedResourceGraphics::HandleOpacity(double opacity) {
  opacity_ = opacity;
  return true;
}

bool CSharedResourceGraphics::IsTransparent() const {
  return resource_ ? transparent_ : true;
}

}  // namespace Omber::Graphics
