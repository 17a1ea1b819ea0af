#pragma once
// CSharedResourceGraphics: a drawable showing one bitmap of a graphic
// resources manager (an image, optionally combined with a mask file, or a
// gray mask made from an image's brightness or alpha). It remembers where the
// bitmap came from, so that it fetches it again at the new scale when the
// surface's pixel density or its scale factor changes; the bitmap is always
// requested at pixel scale x scale factor. Its natural size is the bitmap's
// size divided by the pixel scale.
//
// The manager must outlive the drawable. Thread safety: main thread only.
// Not real-time safe (reloads may decode files).

#include <Omber/Core/CharString.h>
#include <Omber/Graphics/2DGraphics.h>

#include <memory>

namespace Omber::Graphics {

class IGraphicResourcesManager;
class ISharedBitmap;

class CSharedResourceGraphics : public C2DGraphicsBase {
 public:
  enum EResourceType { kImageResource = 0, kBitMaskResource = 1, kAlphaBitMaskResource = 2 };

  // No resource; scale factor and pixel scale 1.0.
  explicit CSharedResourceGraphics(IGraphicResourcesManager& manager);
  ~CSharedResourceGraphics() override;

  // A new drawable taking ownership of `resource`, or null when it is null.
  // The size is left at 0 x 0.
  static CSharedResourceGraphics* Create(IGraphicResourcesManager& manager, ISharedBitmap* resource,
                                         EResourceType type, char const* path, char const* maskPath,
                                         double scaleFactor, double pixelScale, bool transparent);

  // Load, set the size from the bitmap and notify; false when nothing loaded
  // (the size is then 0 x 0).
  bool LoadImageFile(char const* path, char const* maskPath, double scaleFactor, double pixelScale);
  bool LoadBitMaskFile(char const* path, double scaleFactor, double pixelScale);
  bool LoadBitMaskFileFromAlpha(char const* path, double scaleFactor, double pixelScale);

  // Reload without changing the size.
  void SetScaleFactor(double scaleFactor);
  double GetScaleFactor() const { return scaleFactor_; }
  void SetFilePath(char const* path);
  void SetMaskFilePath(char const* maskPath);
  char const* GetFilePath() const { return path_.GetChar(); }
  char const* GetMaskFilePath() const { return maskPath_.GetChar(); }
  EResourceType GetType() const { return type_; }

  // Reloads first when the surface's pixel density differs from the pixel
  // scale, then stretches the whole bitmap onto the drawable's area.
  void Draw(IDrawSurface& surface) const override;
  // The point, as a pixel position of the bitmap, on a pixel brighter than
  // 0.2.
  bool ContainsPoint(Core::C2DPoint const& point) const override;
  // Stores the opacity; true.
  bool HandleOpacity(double opacity) override;
  bool IsTransparent() const override;

 private:
  bool Load(EResourceType type, char const* path, char const* maskPath, double scaleFactor,
            double pixelScale);
  bool DoLoad() const;
  void DoUpdateAndNotify();

  IGraphicResourcesManager& manager_;
  double scaleFactor_ = 1.0;
  Core::CCharString path_;
  Core::CCharString maskPath_;
  EResourceType type_ = kImageResource;
  double opacity_ = 1.0;
  mutable double pixelScale_ = 1.0;
  mutable std::unique_ptr<ISharedBitmap> resource_;
  mutable bool transparent_ = true;
};

}  // namespace Omber::Graphics
