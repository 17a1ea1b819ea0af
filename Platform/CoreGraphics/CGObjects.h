/*
 * Defines the structs that the opaque Core Graphics references point to. Each derives from
 * pf::cf::Object and passes it a type ID, so CFRetain and CFRelease work on all of them alike,
 * with cleanup left to the destructors. Images and contexts are constructed with zero sizes and
 * null pointers and filled in afterwards.
 */
#pragma once
// Inside pfsystem only: the objects behind the Core Graphics references.

#include <Platform/CoreFoundation/CFObject.h>
#include <Platform/CoreGraphics/CGContext.h>
#include <Platform/CoreGraphics/CGFont.h>

#include <vector>

namespace pf::cg {

enum : CFTypeID {
  kColorSpaceTypeID = 100,
  kDataProviderTypeID = 101,
  kImageTypeID = 102,
  kContextTypeID = 103,
  kLayerTypeID = 104,
  kFontTypeID = 105,
};

// Releases a reference when it goes out of scope.
template <class T>
void ReleaseIfSet(T* object) {
  // Releases at once, during the call; the caller's pointer is not cleared.
  if (object) CFRelease(object);
}

}  // namespace pf::cg

struct CGColorSpace : pf::cf::Object {
  explicit CGColorSpace(CGColorSpaceModel model) : Object(pf::cg::kColorSpaceTypeID), model(model) {}
  CGColorSpaceModel model;
};

struct CGDataProvider : pf::cf::Object {
  CGDataProvider(void* info, const void* data, size_t size, CGDataProviderReleaseDataCallback release)
      : Object(pf::cg::kDataProviderTypeID), info(info), data(data), size(size), release(release) {}
  ~CGDataProvider() override {
    if (release) release(info, data, size);
  }
  void* info;
  // Borrowed, not copied: the memory must stay valid until release is called or, without a
  // callback, for as long as the provider lives.
  const void* data;
  size_t size;
  CGDataProviderReleaseDataCallback release;
};

struct CGImage : pf::cf::Object {
  CGImage() : Object(pf::cg::kImageTypeID) {}
  ~CGImage() override;
  size_t width = 0, height = 0, bitsPerComponent = 0, bitsPerPixel = 0, bytesPerRow = 0;
  CGColorSpaceRef space = nullptr;
  CGBitmapInfo info = 0;
  CGDataProviderRef provider = nullptr;
};

struct CGContext : pf::cf::Object {
  // What the saved stack holds for each level. The text matrix lies outside it, so saved entries
  // do not carry one.
  struct State {
    CGAffineTransform ctm;
    // In device space; starts as the whole bitmap.
    CGRect clip;
  };

  CGContext() : Object(pf::cg::kContextTypeID) {}
  ~CGContext() override;

  void* data = nullptr;
  // Backs data when the context allocates its own pixels. Resizing it then could move the memory
  // and leave data dangling.
  std::vector<unsigned char> ownedData;
  // Given the data when the context goes (CGBitmapContextCreateWithData).
  void (*releaseData)(void* info, void* data) = nullptr;
  void* releaseInfo = nullptr;
  size_t width = 0, height = 0, bitsPerComponent = 0, bitsPerPixel = 0, bytesPerRow = 0;
  CGColorSpaceRef space = nullptr;
  CGBitmapInfo info = 0;
  // The clip is a zero rectangle at construction, so the creating code must set it to the whole
  // bitmap.
  State state{};
  std::vector<State> saved;
  CGAffineTransform textMatrix{1, 0, 0, 1, 0, 0};
};

struct CGLayer : pf::cf::Object {
  explicit CGLayer(CGSize size) : Object(pf::cg::kLayerTypeID), size(size) {}
  CGSize size;
};

struct CGFont : pf::cf::Object {
  explicit CGFont(cairo_font_face_t* face);
  ~CGFont() override;
  cairo_font_face_t* face;
};
