#pragma once
// The cache of decoded images. A graphic resources manager decodes each
// image file once per scale, keeps the decoded bitmap, hands out shared
// copies to every user, builds derived bitmaps once each (an image combined
// with a mask file, gray masks from an image's brightness or alpha, images
// scaled for high-density screens) and frees what only the cache still
// holds. A proxy manager keeps caches of its own and takes every bitmap
// from its parent, so that one editor can free its own references without
// disturbing the others.
//
// Keys are a name and a scale: the path for an image or a brightness mask,
// the path followed by ":alpha" for an alpha mask, the path, "<+>" and the
// mask path for an image combined with a mask. A failed load is cached as
// null until the next clean-up, so that a file added later is found.
//
// Ownership: every ISharedBitmap returned is a new handle the caller
// deletes; every I2DGraphics returned is a new CSharedResourceGraphics the
// caller deletes (its size is left at 0 x 0 for its user to set). A proxy's
// parent must outlive it.
//
// Thread safety: every operation runs under the manager's recursive lock;
// a proxy takes its parent's lock before its own on every path, so proxies
// and their parent may be used from several threads. Handles made by a
// proxy count their copies without atomics and stay on one thread. Not
// real-time safe (loads decode files).

#include <Omber/Core/CharString.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/Core/Lock.h>
#include <Omber/Graphics/2DGraphics.h>
#include <Omber/Graphics/Bitmap.h>
#include <Omber/System/CriticalSection.h>

#include <memory>
#include <unordered_map>

namespace Omber::Graphics {

class IGraphicResourcesManager : public virtual Core::ILock {
 public:
  // The brightness of the image at `path` as an 8-bit gray bitmap.
  virtual ISharedBitmap* LoadSharedBitMaskFile(char const* path, double scale) = 0;
  // The alpha of the image as an 8-bit gray bitmap; null for an opaque image.
  virtual ISharedBitmap* LoadSharedBitMaskFileFromAlpha(char const* path, double scale) = 0;
  // The flag (may be null) tells whether the image has transparent pixels;
  // false for a null or empty path.
  virtual ISharedBitmap* LoadSharedImageFile(char const* path, double scale, bool* hasTransparency) = 0;
  // The image with the mask file's brightness as alpha (flag true); a null
  // or empty mask path is the plain image load; a mask that does not load
  // gives the plain image, not cached under the combined key.
  virtual ISharedBitmap* LoadSharedImageFileWithMask(char const* path, char const* maskPath, double scale,
                                                     bool* hasTransparency) = 0;
  // Drawables over the four loads above at scaleFactor x pixelScale.
  virtual I2DGraphics* LoadSharedBitMaskGraphics(char const* path, double scaleFactor, double pixelScale) = 0;
  virtual I2DGraphics* LoadSharedBitMaskGraphicsFromAlpha(char const* path, double scaleFactor,
                                                          double pixelScale) = 0;
  virtual I2DGraphics* LoadSharedImageGraphics(char const* path, double scaleFactor, double pixelScale) = 0;
  virtual I2DGraphics* LoadSharedImageGraphicsWithMask(char const* path, char const* maskPath,
                                                       double scaleFactor, double pixelScale) = 0;
  // All: empties the caches. Otherwise drops the entries that only the cache
  // holds, and failed loads.
  virtual void FreeSharedResources(bool freeAll) = 0;
  // FreeSharedResources(false) when the cached bytes exceed the threshold.
  virtual void FreeSharedResourcesIfAboveThreshold() = 0;
  virtual void SetCacheCleanThresholdInBytes(long long bytes) = 0;
};

class CGraphicResourcesManagerBase : public virtual IGraphicResourcesManager {
 public:
  struct ImgIdStruct {
    Core::CCharString name;
    double scale = 1.0;
    bool operator==(ImgIdStruct const& other) const;
  };
  struct ImgStruct {
    std::unique_ptr<ISharedBitmap> bitmap;
    bool hasTransparency = false;
  };

  CGraphicResourcesManagerBase();
  ~CGraphicResourcesManagerBase() override;
  CGraphicResourcesManagerBase(CGraphicResourcesManagerBase const&) = delete;
  CGraphicResourcesManagerBase& operator=(CGraphicResourcesManagerBase const&) = delete;

  void Lock() override;
  void UnLock() override;

  ISharedBitmap* LoadSharedBitMaskFile(char const* path, double scale) override;
  ISharedBitmap* LoadSharedBitMaskFileFromAlpha(char const* path, double scale) override;
  ISharedBitmap* LoadSharedImageFile(char const* path, double scale, bool* hasTransparency) override;
  ISharedBitmap* LoadSharedImageFileWithMask(char const* path, char const* maskPath, double scale,
                                             bool* hasTransparency) override;
  I2DGraphics* LoadSharedBitMaskGraphics(char const* path, double scaleFactor, double pixelScale) override;
  I2DGraphics* LoadSharedBitMaskGraphicsFromAlpha(char const* path, double scaleFactor,
                                                  double pixelScale) override;
  I2DGraphics* LoadSharedImageGraphics(char const* path, double scaleFactor, double pixelScale) override;
  I2DGraphics* LoadSharedImageGraphicsWithMask(char const* path, char const* maskPath, double scaleFactor,
                                               double pixelScale) override;
  void FreeSharedResources(bool freeAll) override;
  void FreeSharedResourcesIfAboveThreshold() override;
  void SetCacheCleanThresholdInBytes(long long bytes) override;

  // Bytes (width x height x depth / 8) of the copies each cache holds.
  long long GetImageBytes() const { return imageBytes_; }
  long long GetMaskBytes() const { return maskBytes_; }
  // Whether the cache has an entry (a failed load included) for the key.
  bool HasImageEntry(char const* name, double scale) const;
  bool HasMaskEntry(char const* name, double scale) const;

 protected:
  // Loads behind a cache miss; the results go to the caller, the cache keeps
  // its own copy.
  virtual ISharedBitmap* _DoLoadSharedBitMaskFile(ImgIdStruct const& key) = 0;
  virtual ISharedBitmap* _DoLoadSharedBitMaskFileFromAlpha(ImgIdStruct const& key) = 0;
  virtual ISharedBitmap* _DoLoadSharedImageFile(ImgIdStruct const& key, bool& hasTransparency) = 0;
  virtual ISharedBitmap* _DoLoadImageFileWithMaskFromShared(char const* path, char const* maskPath,
                                                            bool& doNotCache, double scale,
                                                            bool* hasTransparency) = 0;

  // The clean-ups on this manager's own caches only.
  void FreeOwnResources(bool freeAll);
  void FreeOwnResourcesIfAboveThreshold();

 private:
  struct KeyHash {
    size_t operator()(ImgIdStruct const& key) const;
  };
  template <class Load>
  ISharedBitmap* CachedImage(ImgIdStruct const& key, bool* hasTransparency, Load load);
  template <class Load>
  ISharedBitmap* CachedMask(ImgIdStruct const& key, Load load);

  std::unordered_map<ImgIdStruct, std::unique_ptr<ISharedBitmap>, KeyHash> masks_;
  std::unordered_map<ImgIdStruct, ImgStruct, KeyHash> images_;
  long long imageBytes_ = 0;
  long long maskBytes_ = 0;
  long long threshold_ = 0;
  System::CCriticalSection lock_;
};

// The manager that decodes files.
class CGraphicResourcesManager : public CGraphicResourcesManagerBase {
 public:
  // Uncached: a new handle on the decoded file, or null.
  ISharedBitmap* LoadImageFile(char const* path, bool* hasTransparency);
  // Uncached: the image with the mask file's brightness as alpha (flag true)
  // when the mask loads, else the plain image.
  ISharedBitmap* LoadImageFileWithMask(char const* path, char const* maskPath, bool* hasTransparency);

 protected:
  // At scale 1.0 the image loader; at another scale a ".svg" file
  // (case-sensitive) is rendered at that scale and any other image is scaled
  // from its cached 1.0 bitmap.
  ISharedBitmap* _DoLoadSharedImageFile(ImgIdStruct const& key, bool& hasTransparency) override;
  ISharedBitmap* _DoLoadSharedBitMaskFile(ImgIdStruct const& key) override;
  ISharedBitmap* _DoLoadSharedBitMaskFileFromAlpha(ImgIdStruct const& key) override;
  ISharedBitmap* _DoLoadImageFileWithMaskFromShared(char const* path, char const* maskPath, bool& doNotCache,
                                                    double scale, bool* hasTransparency) override;
};

// A manager with caches of its own whose bitmaps come from a parent; each
// bitmap is wrapped in a handle that counts the proxy's own copies, so the
// proxy's clean-ups see an entry as free as soon as its own users let go.
class CGraphicResourcesManagerProxy : public CGraphicResourcesManagerBase {
 public:
  explicit CGraphicResourcesManagerProxy(IGraphicResourcesManager& parent);
  // As FreeSharedResources(true).
  ~CGraphicResourcesManagerProxy() override;

  // The parent's lock, then the proxy's.
  void Lock() override;
  void UnLock() override;
  // The proxy's clean-up, then the parent's FreeSharedResources(false).
  void FreeSharedResources(bool freeAll) override;
  void FreeSharedResourcesIfAboveThreshold() override;
  // Empties the proxy's caches without cleaning the parent.
  void FreeLocalResources();

 protected:
  ISharedBitmap* _DoLoadSharedBitMaskFile(ImgIdStruct const& key) override;
  ISharedBitmap* _DoLoadSharedBitMaskFileFromAlpha(ImgIdStruct const& key) override;
  ISharedBitmap* _DoLoadSharedImageFile(ImgIdStruct const& key, bool& hasTransparency) override;
  ISharedBitmap* _DoLoadImageFileWithMaskFromShared(char const* path, char const* maskPath, bool& doNotCache,
                                                    double scale, bool* hasTransparency) override;

 private:
  IGraphicResourcesManager& parent_;
};

// The handle a proxy wraps around a parent's bitmap: copies share one record
// that owns the wrapped handle and counts the copies (not atomically).
class CSharedBitmapProxy : public virtual ISharedBitmap {
 public:
  // Takes ownership of `bitmap`.
  explicit CSharedBitmapProxy(ISharedBitmap* bitmap);
  ~CSharedBitmapProxy() override;
  CSharedBitmapProxy(CSharedBitmapProxy const&) = delete;
  CSharedBitmapProxy& operator=(CSharedBitmapProxy const&) = delete;

  CGContext* GetOSRef() const override;
  Core::C2DSize GetSize() const override;
  int GetBitDepth() const override;
  void const* GetBits() const override;
  void* GetBits() override;
  IDrawSurface* BuildSurface(IDrawSurface const* reference) override;
  IDrawSurface* BuildSurface(IDrawSurface const* reference) const override;
  void Erase() override;
  ISharedImage* BuildImage() const override;
  IRGBPixelAccess* BuildRGBPixelAccess() override;
  IRGBPixelAccess* BuildRGBPixelAccess() const override;
  ISharedBitmap* GetSharedCopy() const override;
  ISharedBitmap* GetSharedCopy() override;
  // The proxy's own count of copies.
  int GetRefCount() const override;
  // Notified whenever a copy is made or deleted.
  Core::IEventProvider& GetCopiesEvent() const;

 private:
  struct CRecord {
    Core::CEventProvider event;
    std::unique_ptr<ISharedBitmap> bitmap;
    int count = 1;
  };
  explicit CSharedBitmapProxy(CRecord* record) : record_(record) {}

  CRecord* record_;
};

}  // namespace Omber::Graphics
