#pragma once
// Counted handles on Core Graphics images, the image counterparts of the
// bitmap handles: handles share one record holding the image, which is
// released with the last share.
//
// Thread safety: shares are counted atomically; a handle is used by one
// thread at a time.

#include <Omber/Core/2DGeometry.h>
#include <Omber/Graphics/OSRefReferenceCounter.h>

#include <Platform/CoreGraphics/CGImage.h>

namespace Omber::Graphics {

class IImage {
 public:
  virtual CGImage* GetOSRef() const = 0;
  virtual CGImage* GetOSRef() = 0;
  // Width and height; (0, 0) without an image.
  virtual Core::C2DSize GetSize() const = 0;
  // Bits per pixel; 0 without an image.
  virtual int GetBitDepth() const = 0;
  virtual ~IImage() = default;
};

class ISharedImage : public virtual IImage {
 public:
  virtual ISharedImage* GetSharedCopy() const = 0;
  virtual ISharedImage* GetSharedCopy() = 0;
  virtual int GetRefCount() const = 0;
};

using ImageRecord = TOSRefReferenceCounter<CGImage*>;

class CImage : public virtual IImage {
 public:
  // A new record owning `image` (null: an empty handle).
  explicit CImage(CGImage* image);
  // A share of an existing record.
  explicit CImage(ImageRecord& record);
  CImage(CImage const&) = delete;
  CImage& operator=(CImage const&) = delete;
  ~CImage() override;

  CGImage* GetOSRef() const override;
  CGImage* GetOSRef() override;
  Core::C2DSize GetSize() const override;
  int GetBitDepth() const override;

 protected:
  ImageRecord* record_;
};

class CSharedImage : public CImage, public virtual ISharedImage {
 public:
  explicit CSharedImage(CGImage* image) : CImage(image) {}
  explicit CSharedImage(ImageRecord& record) : CImage(record) {}

  ISharedImage* GetSharedCopy() const override;
  ISharedImage* GetSharedCopy() override;
  int GetRefCount() const override;
};

}  // namespace Omber::Graphics
