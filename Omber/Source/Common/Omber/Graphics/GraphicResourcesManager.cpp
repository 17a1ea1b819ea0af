/*
 * Loads images and masks by path and scale and keeps them in two caches, so that repeated requests
 * get shared copies of one bitmap. The base class does lookup, byte counting and cleaning under a
 * lock and leaves the loading to virtual _DoLoad methods. One manager implements these by reading
 * files, going back through the cached loads for the parts it needs; the other asks a parent
 * manager and wraps each result in a handle with its own count. That count tells a cache whether
 * it is the last holder of a bitmap, which decides what cleaning may drop.
 */
#include <Omber/Graphics/GraphicResourcesManager.h>
#include <Omber/Graphics/ImageLoader.h>
#include <Omber/Graphics/ImageUtils.h>
#include <Omber/Graphics/SVGLoader.h>
#include <Omber/Graphics/SharedResourceGraphics.h>
#include <Omber/System/FileConfinement.h>

#include <cstring>
#include <functional>
#include <string_view>

namespace Omber::Graphics {

namespace {

bool IsEmpty(char const* text) {
  return !text || !*text;
}

// The cast comes first so that the products are computed in 64 bits. A 100 x 50 bitmap at 32 bits
// counts 20000 bytes, and null, the mark of a failed load, counts 0. Adding and removing an entry
// use this same figure, so the totals stay in step.
long long ByteSize(IBitmap const* bitmap) {
  if (!bitmap) return 0;
  Core::C2DSize size = bitmap->GetSize();
  return static_cast<long long>(size.width) * size.height * bitmap->GetBitDepth() / 8;
}

ISharedBitmap* Wrap(CGContext* context) {
  return context ? new CSharedBitmap(context) : nullptr;
}

ISharedBitmap* WrapInProxy(ISharedBitmap* bitmap) {
  return bitmap ? new CSharedBitmapProxy(bitmap) : nullptr;
}

// Drops the entries held only by the cache, and failed loads.
template <class Map, class Bitmap>
void RemoveUnheld(Map& cache, long long& bytes, Bitmap bitmapOf) {
  for (auto it = cache.begin(); it != cache.end();) {
    ISharedBitmap* copy = bitmapOf(it->second);
    if (!copy || copy->GetRefCount() == 1) {
      // Read before the erase, which destroys the cache's copy. Erasing a failed load lets the
      // next request try the file again.
      bytes -= ByteSize(copy);
      it = cache.erase(it);
    } else {
      ++it;
    }
  }
}

CGraphicResourcesManagerBase::ImgIdStruct Key(char const* name, double scale) {
  CGraphicResourcesManagerBase::ImgIdStruct key;
  key.name = name;
  key.scale = scale;
  return key;
}

}  // namespace

// ---- keys -------------------------------------------------------------------------

bool CGraphicResourcesManagerBase::ImgIdStruct::operator==(ImgIdStruct const& other) const {
  return scale == other.scale && std::strcmp(name.GetChar(), other.name.GetChar()) == 0;
}

size_t CGraphicResourcesManagerBase::KeyHash::operator()(ImgIdStruct const& key) const {
  // 0.0 and -0.0 are equal keys and must hash alike.
  double scale = key.scale == 0.0 ? 0.0 : key.scale;
  // A string_view makes the hash depend on the characters, not on the pointer, to match the strcmp
  // in operator==.
  return std::hash<std::string_view>()(key.name.GetChar()) * 31 + std::hash<double>()(scale);
}

// ---- the base: caches, counters, threshold, lock ------------------------------------

CGraphicResourcesManagerBase::CGraphicResourcesManagerBase() = default;

CGraphicResourcesManagerBase::~CGraphicResourcesManagerBase() {
  FreeOwnResources(true);
}

// Virtual, so that guards on *this take whatever a derived class adds. The loaders call the public
// loads again while holding it, so the lock has to be recursive.
void CGraphicResourcesManagerBase::Lock() {
  lock_.Lock();
}

void CGraphicResourcesManagerBase::UnLock() {
  lock_.UnLock();
}

// Call with the lock held. `load` gets two flags to fill: whether the image has transparency, and
// whether the result must stay out of the cache. The caller owns the returned bitmap; the cache
// keeps a shared copy of its own.
template <class Load>
ISharedBitmap* CGraphicResourcesManagerBase::CachedImage(ImgIdStruct const& key, bool* hasTransparency,
                                                         Load load) {
  auto found = images_.find(key);
  if (found != images_.end()) {
    // An entry without a bitmap is a remembered failure: the file is not tried again until
    // cleaning drops the entry.
    if (!found->second.bitmap) return nullptr;
    if (hasTransparency) *hasTransparency = found->second.hasTransparency;
    return found->second.bitmap->GetSharedCopy();
  }
  bool flag = false;
  bool doNotCache = false;
  // May load other images through this cache and so add entries; `found` is not used after this
  // call.
  ISharedBitmap* result = load(flag, doNotCache);
  if (!doNotCache) {
    ImgStruct entry;
    entry.bitmap.reset(result ? result->GetSharedCopy() : nullptr);
    entry.hasTransparency = flag;
    imageBytes_ += ByteSize(entry.bitmap.get());
    images_.emplace(key, std::move(entry));
  }
  if (hasTransparency) *hasTransparency = flag;
  return result;
}

template <class Load>
ISharedBitmap* CGraphicResourcesManagerBase::CachedMask(ImgIdStruct const& key, Load load) {
  auto found = masks_.find(key);
  if (found != masks_.end()) return found->second ? found->second->GetSharedCopy() : nullptr;
  ISharedBitmap* result = load();
  std::unique_ptr<ISharedBitmap> copy(result ? result->GetSharedCopy() : nullptr);
  maskBytes_ += ByteSize(copy.get());
  masks_.emplace(key, std::move(copy));
  return result;
}

ISharedBitmap* CGraphicResourcesManagerBase::LoadSharedImageFile(char const* path, double scale,
                                                                 bool* hasTransparency) {
  // Set first, so that each early return and a cached failure report false.
  if (hasTransparency) *hasTransparency = false;
  if (IsEmpty(path)) return nullptr;
  Core::CLockGuard guard(*this);
  ImgIdStruct key = Key(path, scale);
  return CachedImage(key, hasTransparency,
                     [&](bool& flag, bool&) { return _DoLoadSharedImageFile(key, flag); });
}

ISharedBitmap* CGraphicResourcesManagerBase::LoadSharedImageFileWithMask(char const* path,
                                                                         char const* maskPath, double scale,
                                                                         bool* hasTransparency) {
  if (IsEmpty(maskPath)) return LoadSharedImageFile(path, scale, hasTransparency);
  if (hasTransparency) *hasTransparency = false;
  if (IsEmpty(path)) return nullptr;
  Core::CLockGuard guard(*this);
  Core::CCharString name(path);
  // The joined name is just a cache key: a.png with mask b.png is stored as a.png<+>b.png, apart
  // from the entry of plain a.png. The loader gets the two paths separately.
  name.Append("<+>");
  name.Append(maskPath);
  return CachedImage(Key(name, scale), hasTransparency, [&](bool& flag, bool& doNotCache) {
    return _DoLoadImageFileWithMaskFromShared(path, maskPath, doNotCache, scale, &flag);
  });
}

ISharedBitmap* CGraphicResourcesManagerBase::LoadSharedBitMaskFile(char const* path, double scale) {
  if (IsEmpty(path)) return nullptr;
  Core::CLockGuard guard(*this);
  ImgIdStruct key = Key(path, scale);
  return CachedMask(key, [&] { return _DoLoadSharedBitMaskFile(key); });
}

ISharedBitmap* CGraphicResourcesManagerBase::LoadSharedBitMaskFileFromAlpha(char const* path, double scale) {
  if (IsEmpty(path)) return nullptr;
  Core::CLockGuard guard(*this);
  Core::CCharString name(path);
  // The suffix keeps this mask apart from the one LoadSharedBitMaskFile stores for the same path
  // in the same map. The loader gets the plain path.
  name.Append(":alpha");
  return CachedMask(Key(name, scale), [&] { return _DoLoadSharedBitMaskFileFromAlpha(Key(path, scale)); });
}

I2DGraphics* CGraphicResourcesManagerBase::LoadSharedBitMaskGraphics(char const* path, double scaleFactor,
                                                                     double pixelScale) {
  // The cached bitmap is the one for the product of both factors: 1.5 x 2 asks for scale 3. Both
  // are passed on separately as well. A mask is reported as transparent without asking the loader.
  return CSharedResourceGraphics::Create(*this, LoadSharedBitMaskFile(path, scaleFactor * pixelScale),
                                         CSharedResourceGraphics::kBitMaskResource, path, "", scaleFactor,
                                         pixelScale, true);
}

I2DGraphics* CGraphicResourcesManagerBase::LoadSharedBitMaskGraphicsFromAlpha(char const* path,
                                                                              double scaleFactor,
                                                                              double pixelScale) {
  return CSharedResourceGraphics::Create(
      *this, LoadSharedBitMaskFileFromAlpha(path, scaleFactor * pixelScale),
      CSharedResourceGraphics::kAlphaBitMaskResource, path, "", scaleFactor, pixelScale, true);
}

I2DGraphics* CGraphicResourcesManagerBase::LoadSharedImageGraphics(char const* path, double scaleFactor,
                                                                   double pixelScale) {
  bool transparent = false;
  // Loaded in a statement of its own: as an argument of Create, the load might run after
  // `transparent` had been read.
  ISharedBitmap* bitmap = LoadSharedImageFile(path, scaleFactor * pixelScale, &transparent);
  return CSharedResourceGraphics::Create(*this, bitmap, CSharedResourceGraphics::kImageResource, path, "",
                                         scaleFactor, pixelScale, transparent);
}

I2DGraphics* CGraphicResourcesManagerBase::LoadSharedImageGraphicsWithMask(char const* path,
                                                                           char const* maskPath,
                                                                           double scaleFactor,
                                                                           double pixelScale) {
  bool transparent = false;
  ISharedBitmap* bitmap = LoadSharedImageFileWithMask(path, maskPath, scaleFactor * pixelScale, &transparent);
  return CSharedResourceGraphics::Create(*this, bitmap, CSharedResourceGraphics::kImageResource, path,
                                         maskPath, scaleFactor, pixelScale, transparent);
}

// A remembered failure counts as an entry. Images with a mask are found under the joined name.
bool CGraphicResourcesManagerBase::HasImageEntry(char const* name, double scale) const {
  return images_.count(Key(name, scale)) > 0;
}

bool CGraphicResourcesManagerBase::HasMaskEntry(char const* name, double scale) const {
  return masks_.count(Key(name, scale)) > 0;
}

void CGraphicResourcesManagerBase::FreeOwnResources(bool freeAll) {
  // Locks lock_ itself rather than *this, so the call stays within this object and also works from
  // the destructor, where overrides of derived classes no longer apply.
  Core::CLockGuard guard(lock_);
  if (freeAll) {
    // Bitmaps still in use survive, because callers hold shared copies of their own.
    masks_.clear();
    images_.clear();
    maskBytes_ = 0;
    imageBytes_ = 0;
    return;
  }
  RemoveUnheld(masks_, maskBytes_, [](std::unique_ptr<ISharedBitmap>& copy) { return copy.get(); });
  RemoveUnheld(images_, imageBytes_, [](ImgStruct& entry) { return entry.bitmap.get(); });
}

void CGraphicResourcesManagerBase::FreeOwnResourcesIfAboveThreshold() {
  Core::CLockGuard guard(lock_);
  // A total equal to the threshold is still allowed. Entries in use stay, so the total may remain
  // above it afterwards.
  if (imageBytes_ + maskBytes_ > threshold_) FreeOwnResources(false);
}

void CGraphicResourcesManagerBase::FreeSharedResources(bool freeAll) {
  Core::CLockGuard guard(*this);
  FreeOwnResources(freeAll);
}

void CGraphicResourcesManagerBase::FreeSharedResourcesIfAboveThreshold() {
  Core::CLockGuard guard(*this);
  FreeOwnResourcesIfAboveThreshold();
}

void CGraphicResourcesManagerBase::SetCacheCleanThresholdInBytes(long long bytes) {
  Core::CLockGuard guard(*this);
  threshold_ = bytes;
}

// ---- the manager that reads files ----------------------------------------------------

ISharedBitmap* CGraphicResourcesManager::_DoLoadSharedImageFile(ImgIdStruct const& key,
                                                                bool& hasTransparency) {
  char const* name = key.name.GetChar();
  // Also ends the recursion: the request for 1.0 further down arrives here when that scale is not
  // cached yet.
  if (key.scale == 1.0) return Wrap(ImageLoader::LoadImageFile(name, &hasTransparency));
  char const* dot = std::strrchr(name, '.');
  if (dot && std::strcmp(dot, ".svg") == 0)
    return Wrap(SVGLoader::LoadImageFile(System::OpenedPath(name).c_str(), key.scale, &hasTransparency));
  // Raster images are decoded once at 1.0 (and cached there) and scaled.
  std::unique_ptr<ISharedBitmap> original(LoadSharedImageFile(name, 1.0, &hasTransparency));
  // The 1.0 bitmap stays cached beside the scaled one, so a request for 2.0 leaves entries for 1.0
  // and 2.0, and a later one for 3.0 needs no decoding while the first entry lasts. A failure is
  // remembered under both scales.
  if (!original) return nullptr;
  return CImageUtils::CreateScaledImage(*original, key.scale);
}

ISharedBitmap* CGraphicResourcesManager::_DoLoadSharedBitMaskFile(ImgIdStruct const& key) {
  std::unique_ptr<ISharedBitmap> image(LoadSharedImageFile(key.name, key.scale, nullptr));
  if (!image) return nullptr;
  auto* mask = new CDIBBitmap(image->GetSize(), IBitmap::k1Bit);
  CImageUtils::DrawImage(*image, *mask, nullptr, Core::C2DPoint(0, 0));
  return mask;
}

ISharedBitmap* CGraphicResourcesManager::_DoLoadSharedBitMaskFileFromAlpha(ImgIdStruct const& key) {
  bool transparent = false;
  // The null returned below for an opaque image is cached like a failure, so the test is not
  // repeated while that entry lasts.
  std::unique_ptr<ISharedBitmap> image(LoadSharedImageFile(key.name, key.scale, &transparent));
  // An opaque image has no alpha mask.
  if (!image || !transparent) return nullptr;
  return CImageUtils::CreateAlphaImageBitMask(*image);
}

ISharedBitmap* CGraphicResourcesManager::_DoLoadImageFileWithMaskFromShared(char const* path,
                                                                            char const* maskPath,
                                                                            bool& doNotCache, double scale,
                                                                            bool* hasTransparency) {
  bool flag = false;
  // A raw pointer until the mask is known: without a mask it goes to the caller unchanged,
  // otherwise `plain` takes it over and releases it after the two are combined.
  ISharedBitmap* image = LoadSharedImageFile(path, scale, &flag);
  if (hasTransparency) *hasTransparency = flag;
  if (!image) return nullptr;
  std::unique_ptr<ISharedBitmap> mask(LoadSharedImageFile(maskPath, scale, nullptr));
  if (!mask) {
    // Not cached under the combined key, so that a later request tries the
    // mask again.
    doNotCache = true;
    return image;
  }
  std::unique_ptr<ISharedBitmap> plain(image);
  // The mask supplies the alpha, so the result counts as transparent even when the image file was
  // opaque.
  if (hasTransparency) *hasTransparency = true;
  return CImageUtils::CreateAlphaImage(*plain, *mask, nullptr);
}

ISharedBitmap* CGraphicResourcesManager::LoadImageFile(char const* path, bool* hasTransparency) {
  if (hasTransparency) *hasTransparency = false;
  return Wrap(ImageLoader::LoadImageFile(path, hasTransparency));
}

ISharedBitmap* CGraphicResourcesManager::LoadImageFileWithMask(char const* path, char const* maskPath,
                                                               bool* hasTransparency) {
  ISharedBitmap* image = LoadImageFile(path, hasTransparency);
  if (!image) return nullptr;
  std::unique_ptr<ISharedBitmap> mask(LoadImageFile(maskPath, nullptr));
  if (!mask) return image;
  std::unique_ptr<ISharedBitmap> plain(image);
  if (hasTransparency) *hasTransparency = true;
  return CImageUtils::CreateAlphaImage(*plain, *mask, nullptr);
}

// ---- the proxy ------------------------------------------------------------------------

CGraphicResourcesManagerProxy::CGraphicResourcesManagerProxy(IGraphicResourcesManager& parent)
    : parent_(parent) {}

CGraphicResourcesManagerProxy::~CGraphicResourcesManagerProxy() {
  FreeSharedResources(true);
}

void CGraphicResourcesManagerProxy::Lock() {
  // Parent first: loads call the parent while holding this lock, and taking the two in one fixed
  // order keeps threads that use the proxy and its parent from waiting for each other.
  parent_.Lock();
  CGraphicResourcesManagerBase::Lock();
}

void CGraphicResourcesManagerProxy::UnLock() {
  CGraphicResourcesManagerBase::UnLock();
  parent_.UnLock();
}

void CGraphicResourcesManagerProxy::FreeSharedResources(bool freeAll) {
  Core::CLockGuard guard(*this);
  // Own entries go first, which can release their copies of the parent's bitmaps; the parent then
  // finds a count of 1 and can drop those too. The parent gets false even when freeAll is true, so
  // bitmaps held elsewhere stay in its cache.
  FreeOwnResources(freeAll);
  parent_.FreeSharedResources(false);
}

void CGraphicResourcesManagerProxy::FreeSharedResourcesIfAboveThreshold() {
  Core::CLockGuard guard(*this);
  FreeOwnResourcesIfAboveThreshold();
  parent_.FreeSharedResources(false);
}

void CGraphicResourcesManagerProxy::FreeLocalResources() {
  Core::CLockGuard guard(*this);
  FreeOwnResources(true);
}

ISharedBitmap* CGraphicResourcesManagerProxy::_DoLoadSharedBitMaskFile(ImgIdStruct const& key) {
  return WrapInProxy(parent_.LoadSharedBitMaskFile(key.name, key.scale));
}

ISharedBitmap* CGraphicResourcesManagerProxy::_DoLoadSharedBitMaskFileFromAlpha(ImgIdStruct const& key) {
  // Wrapped like every other bitmap: unwrapped, the proxy's copy would count
  // the parent's cache too and the two caches would keep each other's entry.
  return WrapInProxy(parent_.LoadSharedBitMaskFileFromAlpha(key.name, key.scale));
}

ISharedBitmap* CGraphicResourcesManagerProxy::_DoLoadSharedImageFile(ImgIdStruct const& key,
                                                                     bool& hasTransparency) {
  return WrapInProxy(parent_.LoadSharedImageFile(key.name, key.scale, &hasTransparency));
}

ISharedBitmap* CGraphicResourcesManagerProxy::_DoLoadImageFileWithMaskFromShared(char const* path,
                                                                                 char const* maskPath, bool&,
                                                                                 double scale,
                                                                                 bool* hasTransparency) {
  return WrapInProxy(parent_.LoadSharedImageFileWithMask(path, maskPath, scale, hasTransparency));
}

// ---- the proxy's bitmap handle ----------------------------------------------------------

CSharedBitmapProxy::CSharedBitmapProxy(ISharedBitmap* bitmap) : record_(new CRecord) {
  // The handles on this record share one copy of the parent's bitmap, so the parent sees a single
  // holder however many handles exist. The proxy's cleaning looks at the record's count instead.
  record_->bitmap.reset(bitmap);
}

CSharedBitmapProxy::~CSharedBitmapProxy() {
  --record_->count;
  // After the decrement, so that listeners read the new count, and before the delete, because the
  // event is part of the record.
  record_->event.Notify();
  if (record_->count == 0) delete record_;
}

CGContext* CSharedBitmapProxy::GetOSRef() const {
  return record_->bitmap->GetOSRef();
}

Core::C2DSize CSharedBitmapProxy::GetSize() const {
  return record_->bitmap->GetSize();
}

int CSharedBitmapProxy::GetBitDepth() const {
  return record_->bitmap->GetBitDepth();
}

void const* CSharedBitmapProxy::GetBits() const {
  return record_->bitmap->GetBits();
}

void* CSharedBitmapProxy::GetBits() {
  return record_->bitmap->GetBits();
}

IDrawSurface* CSharedBitmapProxy::BuildSurface(IDrawSurface const* reference) {
  return record_->bitmap->BuildSurface(reference);
}

IDrawSurface* CSharedBitmapProxy::BuildSurface(IDrawSurface const* reference) const {
  return record_->bitmap->BuildSurface(reference);
}

void CSharedBitmapProxy::Erase() {
  // Acts on the one bitmap behind the record, so every handle on it sees the pixels erased.
  record_->bitmap->Erase();
}

ISharedImage* CSharedBitmapProxy::BuildImage() const {
  return record_->bitmap->BuildImage();
}

IRGBPixelAccess* CSharedBitmapProxy::BuildRGBPixelAccess() {
  return record_->bitmap->BuildRGBPixelAccess();
}

IRGBPixelAccess* CSharedBitmapProxy::BuildRGBPixelAccess() const {
  return record_->bitmap->BuildRGBPixelAccess();
}

ISharedBitmap* CSharedBitmapProxy::GetSharedCopy() const {
  ++record_->count;
  record_->event.Notify();
  return new CSharedBitmapProxy(record_);
}

ISharedBitmap* CSharedBitmapProxy::GetSharedCopy() {
  // The cast selects the const overload; otherwise this would call itself.
  return static_cast<CSharedBitmapProxy const*>(this)->GetSharedCopy();
}

int CSharedBitmapProxy::GetRefCount() const {
  // With the cache's handle and one caller's, the count is 2; when the caller's goes it is 1, and
  // cleaning may drop the entry.
  return record_->count;
}

Core::IEventProvider& CSharedBitmapProxy::GetCopiesEvent() const {
  return record_->event;
}

}  // namespace Omber::Graphics
