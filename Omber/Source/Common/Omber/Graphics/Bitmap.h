#pragma once
// Bitmaps: the system's in-memory raster images. A bitmap is a Core Graphics
// bitmap context whose pixel memory is reached through counted handles;
// several handles may share one context, which is released with the last
// handle. Bitmaps are drawn into through a drawing surface built on demand,
// turned into Core Graphics images without copies, and read or written pixel
// by pixel.
//
// Layouts by requested depth (rows top row first, w the width):
// - 1 or 8: one gray byte a pixel, rows rounded up to 4 bytes; reports 8;
// - 16: little-endian x1r5g5b5 words, rows of w rounded up to even pixels;
// - 24 and 32: native-endian 0xAARRGGBB words with premultiplied alpha, rows
//   of w x 4 bytes; both report 32;
// - any other depth: no context.
// The Core Graphics context of every bitmap is flipped: origin top-left, y
// downwards, text matrix flipped so that text stands upright.
//
// Thread safety: shares are counted atomically, so handles on one bitmap may
// be made and deleted on any thread; the pixels and the handles themselves
// are used by one thread at a time. Surfaces and pixel accessors built from a
// bitmap must be deleted before its last handle.

#include <Omber/Core/2DGeometry.h>
#include <Omber/Graphics/OSRefReferenceCounter.h>
#include <Omber/Graphics/PixelAccess.h>

#include <Platform/CoreGraphics/CGContext.h>

namespace Omber::Graphics {

class IDrawSurface;
class ISharedImage;

class IBitmap {
 public:
  enum EBitDepth { k1Bit = 1, k8Bits = 8, k16Bits = 16, k24Bits = 24, k32Bits = 32 };

  // The bitmap context, or null for an empty handle.
  virtual CGContext* GetOSRef() const = 0;
  // In pixels; (0, 0) without a context.
  virtual Core::C2DSize GetSize() const = 0;
  // Bits per pixel of the context; 0 without one.
  virtual int GetBitDepth() const = 0;
  // The first byte of the pixel memory (top row first), or null.
  virtual void const* GetBits() const = 0;
  virtual void* GetBits() = 0;
  // A new surface that draws into the bitmap, owned by the caller, or null.
  // `reference` is not used.
  virtual IDrawSurface* BuildSurface(IDrawSurface const* reference) = 0;
  virtual IDrawSurface* BuildSurface(IDrawSurface const* reference) const = 0;
  // Sets every byte of the pixel memory to zero (transparent black).
  virtual void Erase() = 0;
  // A new image over the same pixels, owned by the caller, or null.
  virtual ISharedImage* BuildImage() const = 0;
  // A new pixel accessor owned by the caller; null without pixel memory or
  // for depths other than 8, 16, 24 and 32.
  virtual IRGBPixelAccess* BuildRGBPixelAccess() = 0;
  virtual IRGBPixelAccess* BuildRGBPixelAccess() const = 0;
  virtual ~IBitmap() = default;
};

// A counted handle: whoever receives GetSharedCopy() deletes it.
class ISharedBitmap : public virtual IBitmap {
 public:
  virtual ISharedBitmap* GetSharedCopy() const = 0;
  virtual ISharedBitmap* GetSharedCopy() = 0;
  // Live handles and images built by BuildImage sharing the pixels.
  virtual int GetRefCount() const = 0;
};

using BitmapRecord = TOSRefReferenceCounter<CGContext*>;

class CBitmap : public virtual IBitmap {
 public:
  // A new record owning `context` (null: an empty handle).
  explicit CBitmap(CGContext* context);
  // A share of an existing record.
  explicit CBitmap(BitmapRecord& record);
  CBitmap(CBitmap const&) = delete;
  CBitmap& operator=(CBitmap const&) = delete;
  ~CBitmap() override;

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

  // Gives this handle a new record owning `context`; other handles keep the
  // old pixels.
  virtual void Attach(CGContext* context);

 protected:
  BitmapRecord* record_;
};

class CSharedBitmap : public CBitmap, public virtual ISharedBitmap {
 public:
  explicit CSharedBitmap(CGContext* context) : CBitmap(context) {}
  explicit CSharedBitmap(BitmapRecord& record) : CBitmap(record) {}

  ISharedBitmap* GetSharedCopy() const override;
  ISharedBitmap* GetSharedCopy() override;
  int GetRefCount() const override;
};

// A new, empty (zeroed) bitmap of a size and depth.
class CDIBBitmap : public CSharedBitmap {
 public:
  // With a zero width or height, or an unsupported depth, the handle is empty.
  CDIBBitmap(Core::C2DSize const& size, EBitDepth depth);

  // A different size gives the handle a new zeroed context of that size and
  // the current depth (old pixels are not copied); a side below 1 empties
  // it. The current size changes nothing.
  void SetSize(Core::C2DSize const& size);
  // The context's depth, remembered; without a context the depth remembered
  // last (at first the requested one).
  int GetBitDepth() const override;

 private:
  mutable int depth_;
};

// A handle on a bitmap context that somebody else made.
class CBitmapAdapter : public CBitmap {
 public:
  explicit CBitmapAdapter(CGContext* context) : CBitmap(context) {}

  // Returns the context and clears it from the record without releasing it:
  // the caller now owns that reference. The handle is empty afterwards.
  virtual CGContext* Detach();
  // The handles never release the context (it belongs to a cairo surface).
  void KeepOSBitmapAlive();
};

}  // namespace Omber::Graphics
