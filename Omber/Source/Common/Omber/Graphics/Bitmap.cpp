/*
 * Wraps a Core Graphics bitmap context in a counted record and asks GraphicsOSUtils for size,
 * depth and pixels at each call, so handles that share a record see the same state. Attach moves
 * one handle to a fresh record and gives up its share of the old one. Drawing surfaces, images and
 * pixel accessors are built on demand over that same memory. The sized bitmap type also remembers
 * a depth, so that an emptied handle can be given a size again.
 */
#include <Omber/Graphics/Bitmap.h>
#include <Omber/Graphics/CairoDrawSurface.h>
#include <Omber/Graphics/CairoUtils.h>
#include <Omber/Graphics/CoreGraphicsUtils.h>
#include <Omber/Graphics/GraphicsOSUtils.h>
#include <Omber/Graphics/Image.h>

#include <cairo.h>

#include <cstring>

namespace Omber::Graphics {

namespace {

// The bytes that Erase clears for a layout of `depth` bits.
std::size_t ErasedBytes(int depth, Core::C2DSize const& size) {
  // Widened before multiplying, so that a large bitmap does not overflow int; 5 x 3 pixels at 32
  // bits give 5 * 4 * 3 = 60 bytes.
  std::size_t const h = static_cast<std::size_t>(size.height);
  switch (depth) {
    case 8:
      return static_cast<std::size_t>(DIBRowBytes8(size.width)) * h;
    case 16:
      return static_cast<std::size_t>(DIBRowBytes16(size.width)) * h;
    case 24:
      return static_cast<std::size_t>(DIBRowBytes24(size.width)) * h;
    case 32:
      return static_cast<std::size_t>(size.width) * 4 * h;
    default:
      return 0;
  }
}

}  // namespace

// No AddRef here: the new record's first share belongs to this handle and is given back by the
// destructor.
CBitmap::CBitmap(CGContext* context) : record_(new BitmapRecord(context)) {}

CBitmap::CBitmap(BitmapRecord& record) : record_(&record) {
  record.AddRef();
}

CBitmap::~CBitmap() {
  record_->Release();
}

void CBitmap::Attach(CGContext* context) {
  BitmapRecord* old = record_;
  record_ = new BitmapRecord(context);
  // Released last, so that record_ already points at the new record when the old context may go.
  old->Release();
}

CGContext* CBitmap::GetOSRef() const {
  return record_->reference;
}

Core::C2DSize CBitmap::GetSize() const {
  return GraphicsOSUtils::GetBitmapSize(record_->reference);
}

int CBitmap::GetBitDepth() const {
  return GraphicsOSUtils::GetBitmapBitDepth(record_->reference);
}

void const* CBitmap::GetBits() const {
  return GraphicsOSUtils::GetBitmapBits(record_->reference);
}

void* CBitmap::GetBits() {
  return GraphicsOSUtils::GetBitmapBits(record_->reference);
}

IDrawSurface* CBitmap::BuildSurface(IDrawSurface const* reference) const {
  return const_cast<CBitmap*>(this)->BuildSurface(reference);
}

IDrawSurface* CBitmap::BuildSurface(IDrawSurface const*) {
  if (record_->reference == nullptr) return nullptr;
  cairo_surface_t* target = CairoUtils::BuildCairoDestSurfaceFromBitmap(*this);
  if (target == nullptr) return nullptr;
  cairo_t* cr = cairo_create(target);
  // The cairo context holds its own reference to the target, so the creation reference is dropped
  // at once.
  cairo_surface_destroy(target);
  IDrawSurface* surface = nullptr;
  if (cairo_status(cr) == CAIRO_STATUS_SUCCESS) surface = new CairoDrawSurface(cr);
  cairo_destroy(cr);
  return surface;
}

void CBitmap::Erase() {
  void* bits = GetBits();
  if (bits == nullptr) return;
  std::memset(bits, 0, ErasedBytes(GetBitDepth(), GetSize()));
}

ISharedImage* CBitmap::BuildImage() const {
  CGImage* image = CoreGraphicsUtils::GetImageFromSharedBitmap(*record_);
  return image != nullptr ? new CSharedImage(image) : nullptr;
}

IRGBPixelAccess* CBitmap::BuildRGBPixelAccess() {
  return BuildDIBPixelAccess(GetBits(), GetBitDepth(), GetSize());
}

IRGBPixelAccess* CBitmap::BuildRGBPixelAccess() const {
  return const_cast<CBitmap*>(this)->BuildRGBPixelAccess();
}

ISharedBitmap* CSharedBitmap::GetSharedCopy() const {
  return new CSharedBitmap(*record_);
}

ISharedBitmap* CSharedBitmap::GetSharedCopy() {
  return new CSharedBitmap(*record_);
}

int CSharedBitmap::GetRefCount() const {
  return record_->GetCount();
}

CDIBBitmap::CDIBBitmap(Core::C2DSize const& size, EBitDepth depth) : CSharedBitmap(nullptr), depth_(depth) {
  if (size.width > 0 && size.height > 0) Attach(GraphicsOSUtils::BuildDIBBitmap(size, depth));
}

void CDIBBitmap::SetSize(Core::C2DSize const& size) {
  if (size == GetSize()) return;
  int const depth = GetBitDepth();
  bool const empty = size.width < 1 || size.height < 1;
  Attach(empty ? nullptr : GraphicsOSUtils::BuildDIBBitmap(size, depth));
}

// SetSize calls this before Attach drops the context, which carries the depth through an empty
// phase. A bitmap requested at 24 bits reports 32 once built, so it is rebuilt at 32.
int CDIBBitmap::GetBitDepth() const {
  if (record_->reference != nullptr) depth_ = CBitmap::GetBitDepth();
  return depth_;
}

CGContext* CBitmapAdapter::Detach() {
  CGContext* context = record_->reference;
  // Cleared in the record itself, so other handles sharing it become empty too.
  record_->reference = nullptr;
  return context;
}

void CBitmapAdapter::KeepOSBitmapAlive() {
  record_->owns = false;
}

}  // namespace Omber::Graphics
