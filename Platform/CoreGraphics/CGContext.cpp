/*
 * Implements bitmap contexts over caller-supplied or owned memory, together with images made from
 * them and the drawing of images through cairo. A context carries a current state, holding the
 * transform and the clip, and a stack of saved states. The transform calls change only the CTM,
 * the clip is kept in device space, and CGContextDrawImage combines both when it draws. Device
 * space has its origin at the bottom left while memory starts with the top row, so drawing flips y
 * at the end.
 */
#include <Platform/CoreGraphics/CGObjects.h>

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

// The callback hands the caller's pixels back, so nothing may touch data after it has run.
CGContext::~CGContext() {
  pf::cg::ReleaseIfSet(space);
  if (releaseData != nullptr) releaseData(releaseInfo, data);
}

namespace {

// Which of the three layouts the arguments describe; 0 for none.
int LayoutBits(size_t bitsPerComponent, CGColorSpaceRef space, uint32_t info) {
  CGColorSpaceModel const model = CGColorSpaceGetModel(space);
  if (bitsPerComponent == 8 && model == kCGColorSpaceModelMonochrome && info == kCGImageAlphaNone) return 8;
  if (bitsPerComponent == 5 && model == kCGColorSpaceModelRGB &&
      info == (kCGBitmapByteOrder16Little | kCGImageAlphaNoneSkipFirst))
    return 16;
  if (bitsPerComponent == 8 && model == kCGColorSpaceModelRGB &&
      (info == (kCGBitmapByteOrder32Little | kCGImageAlphaPremultipliedFirst) ||
       info == (kCGBitmapByteOrder32Little | kCGImageAlphaNoneSkipFirst)))
    return 32;
  return 0;
}

// Device space has y upwards from the bottom row; memory starts at the top row.
cairo_matrix_t DeviceToMemory(CGContextRef c) {
  cairo_matrix_t m;
  // Computes row = height - y: in a context 100 high, y = 0 maps to 100 and y = 100 to 0.
  cairo_matrix_init(&m, 1, 0, 0, -1, 0, static_cast<double>(c->height));
  return m;
}

cairo_matrix_t ToCairo(CGAffineTransform t) {
  cairo_matrix_t m;
  cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
  return m;
}

void ConcatCTM(CGContextRef c, CGAffineTransform t) {
  // The new transform comes first, so it acts in the user space that earlier calls have set up.
  c->state.ctm = CGAffineTransformConcat(t, c->state.ctm);
}

// The image's pixels as a cairo image surface: 32-bit images directly, gray
// and 16-bit ones through an opaque 32-bit copy. Null for other layouts.
cairo_surface_t* ImageAsCairoSurface(CGImageRef image) {
  auto* data = static_cast<unsigned char*>(const_cast<void*>(CGImageGetDataPointer(image)));
  int const w = static_cast<int>(image->width), h = static_cast<int>(image->height);
  uint32_t const alpha = image->info & kCGBitmapAlphaInfoMask;
  // These surfaces borrow the image's pixels, so the image must outlive them. Cairo needs strides
  // that are a multiple of 4.
  if (image->bitsPerPixel == 32 && (image->info & kCGBitmapByteOrderMask) == kCGBitmapByteOrder32Little &&
      image->bytesPerRow % 4 == 0) {
    if (alpha == kCGImageAlphaPremultipliedFirst)
      return cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, w, h,
                                                 static_cast<int>(image->bytesPerRow));
    if (alpha == kCGImageAlphaNoneSkipFirst)
      return cairo_image_surface_create_for_data(data, CAIRO_FORMAT_RGB24, w, h,
                                                 static_cast<int>(image->bytesPerRow));
  }
  if (image->bitsPerPixel != 8 && image->bitsPerPixel != 16) return nullptr;
  cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  // A failed surface is returned as it is; the caller checks the status and destroys it.
  if (cairo_surface_status(copy) != CAIRO_STATUS_SUCCESS) return copy;
  unsigned char* out = cairo_image_surface_get_data(copy);
  int const outStride = cairo_image_surface_get_stride(copy);
  for (int y = 0; y < h; ++y) {
    unsigned char const* row = data + static_cast<size_t>(y) * image->bytesPerRow;
    auto* dest = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(y) * outStride);
    for (int x = 0; x < w; ++x) {
      uint32_t r, g, b;
      if (image->bitsPerPixel == 8) {
        r = g = b = row[x];
      } else {
        uint16_t v;
        // Copying the two bytes avoids a misaligned read when a row starts at an odd address.
        std::memcpy(&v, row + 2 * x, 2);
        // Repeats the top bits in the low ones so the full range is reached: 31 becomes 248 | 7 =
        // 255, and 16 becomes 128 | 4 = 132.
        auto expand = [](uint32_t five) { return (five << 3) | (five >> 2); };
        r = expand((v >> 10) & 31);
        g = expand((v >> 5) & 31);
        b = expand(v & 31);
      }
      dest[x] = 0xFF000000u | r << 16 | g << 8 | b;
    }
  }
  // The pixels were written behind cairo's back, so it has to be told before it reads them.
  cairo_surface_mark_dirty(copy);
  return copy;
}

}  // namespace

extern "C" {

CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, CGColorSpaceRef space, uint32_t bitmapInfo) {
  int const bits = LayoutBits(bitsPerComponent, space, bitmapInfo);
  // Cairo takes sizes as int, and the drawing code casts width and height to it.
  if (bits == 0 || width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX) return nullptr;
  // Rows must hold all their pixels, and the division keeps bytesPerRow * height from overflowing:
  // that product sizes the buffer here and the copy in CGBitmapContextCreateImage.
  if (bytesPerRow < width * (bits / 8) || bytesPerRow > SIZE_MAX / height) return nullptr;
  auto* context = new (std::nothrow) CGContext;
  if (!context) return nullptr;
  if (data == nullptr) {
    try {
      // Without caller memory the context owns a zeroed buffer that lives as long as it does.
      context->ownedData.assign(bytesPerRow * height, 0);
    } catch (std::bad_alloc const&) {
      delete context;
      return nullptr;
    }
    data = context->ownedData.data();
  }
  context->data = data;
  context->width = width;
  context->height = height;
  context->bitsPerComponent = bitsPerComponent;
  context->bitsPerPixel = static_cast<size_t>(bits);
  context->bytesPerRow = bytesPerRow;
  // Balanced by the release in the destructor.
  context->space = CGColorSpaceRetain(space);
  context->info = bitmapInfo;
  context->state.ctm = CGAffineTransformIdentity;
  // The clip starts as the whole bitmap, and later clip calls can only shrink it.
  context->state.clip = CGRectMake(0, 0, static_cast<CGFloat>(width), static_cast<CGFloat>(height));
  return context;
}

CGContextRef CGBitmapContextCreateWithData(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                           size_t bytesPerRow, CGColorSpaceRef space, uint32_t bitmapInfo,
                                           CGBitmapContextReleaseDataCallback releaseCallback,
                                           void* releaseInfo) {
  CGContextRef context = data != nullptr ? CGBitmapContextCreate(data, width, height, bitsPerComponent,
                                                                 bytesPerRow, space, bitmapInfo)
                                         : nullptr;
  // The callback also runs on failure, including null data, so the caller gives up the memory in
  // every case and must not free it again.
  if (context == nullptr) {
    if (releaseCallback != nullptr) releaseCallback(releaseInfo, data);
    return nullptr;
  }
  // Set only once creation has succeeded, so a failure can't run the callback twice.
  context->releaseData = releaseCallback;
  context->releaseInfo = releaseInfo;
  return context;
}

void* CGBitmapContextGetData(CGContextRef c) {
  return c ? c->data : nullptr;
}
size_t CGBitmapContextGetWidth(CGContextRef c) {
  return c ? c->width : 0;
}
size_t CGBitmapContextGetHeight(CGContextRef c) {
  return c ? c->height : 0;
}
size_t CGBitmapContextGetBitsPerComponent(CGContextRef c) {
  return c ? c->bitsPerComponent : 0;
}
size_t CGBitmapContextGetBitsPerPixel(CGContextRef c) {
  return c ? c->bitsPerPixel : 0;
}
size_t CGBitmapContextGetBytesPerRow(CGContextRef c) {
  return c ? c->bytesPerRow : 0;
}
CGColorSpaceRef CGBitmapContextGetColorSpace(CGContextRef c) {
  return c ? c->space : nullptr;
}
CGBitmapInfo CGBitmapContextGetBitmapInfo(CGContextRef c) {
  return c ? c->info : 0;
}

// Takes a snapshot: later drawing in the context doesn't change the image.
CGImageRef CGBitmapContextCreateImage(CGContextRef c) {
  if (!c) return nullptr;
  size_t const size = c->bytesPerRow * c->height;
  auto* copy = new (std::nothrow) unsigned char[size];
  if (!copy) return nullptr;
  std::memcpy(copy, c->data, size);
  // From here the provider owns the copy and its callback frees it.
  CGDataProviderRef provider = CGDataProviderCreateWithData(
      nullptr, copy, size,
      [](void*, const void* data, size_t) { delete[] static_cast<const unsigned char*>(data); });
  CGImageRef image = CGImageCreate(c->width, c->height, c->bitsPerComponent, c->bitsPerPixel, c->bytesPerRow,
                                   c->space, c->info, provider, nullptr, true, kCGRenderingIntentDefault);
  // Drops this function's own reference; the image needs one of its own to keep the pixels.
  CGDataProviderRelease(provider);
  return image;
}

int CGContextGetType(CGContextRef c) {
  return c ? kCGContextTypeBitmap : 0;
}

CGContextRef CGContextRetain(CGContextRef c) {
  CFRetain(c);
  return c;
}

void CGContextRelease(CGContextRef c) {
  CFRelease(c);
}

void CGContextSaveGState(CGContextRef c) {
  // Saves the transform and the clip. The text matrix lies outside the state, so a restore leaves
  // it alone.
  if (c) c->saved.push_back(c->state);
}

void CGContextRestoreGState(CGContextRef c) {
  // A restore without a matching save does nothing.
  if (!c || c->saved.empty()) return;
  c->state = c->saved.back();
  c->saved.pop_back();
}

CGAffineTransform CGContextGetCTM(CGContextRef c) {
  return c ? c->state.ctm : CGAffineTransformIdentity;
}

void CGContextTranslateCTM(CGContextRef c, CGFloat tx, CGFloat ty) {
  if (c) ConcatCTM(c, CGAffineTransformMakeTranslation(tx, ty));
}

void CGContextScaleCTM(CGContextRef c, CGFloat sx, CGFloat sy) {
  if (c) ConcatCTM(c, CGAffineTransformMakeScale(sx, sy));
}

void CGContextRotateCTM(CGContextRef c, CGFloat angle) {
  // Positive angles turn from x towards y: at 90 degrees (1, 0) becomes (0, 1), counterclockwise
  // with y upwards.
  if (c) ConcatCTM(c, {std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), 0, 0});
}

void CGContextConcatCTM(CGContextRef c, CGAffineTransform t) {
  if (c) ConcatCTM(c, t);
}

CGAffineTransform CGContextGetUserSpaceToDeviceSpaceTransform(CGContextRef c) {
  return CGContextGetCTM(c);
}

void CGContextSetTextMatrix(CGContextRef c, CGAffineTransform matrix) {
  if (c) c->textMatrix = matrix;
}

CGAffineTransform CGContextGetTextMatrix(CGContextRef c) {
  return c ? c->textMatrix : CGAffineTransformIdentity;
}

void CGContextClipToRect(CGContextRef c, CGRect rect) {
  CGContextClipToRects(c, &rect, 1);
}

void CGContextClipToRects(CGContextRef c, const CGRect* rects, size_t count) {
  if (!c || !rects) return;
  // The clip is one rectangle, so several rectangles count as their bounding box: x from 0 to 10
  // and from 20 to 30 give 0 to 30. With a count of 0 the area stays null and so does the clip.
  CGRect area = CGRectNull;
  for (size_t i = 0; i < count; ++i)
    area = CGRectUnion(area, CGRectApplyAffineTransform(rects[i], c->state.ctm));
  // The transform is applied now, so later CTM changes don't move the clip.
  c->state.clip = CGRectIntersection(c->state.clip, area);
}

CGRect CGContextGetClipBoundingBox(CGContextRef c) {
  // A null clip is reported as a zero rectangle, which spares callers the infinite origin.
  if (!c || CGRectIsNull(c->state.clip)) return CGRectMake(0, 0, 0, 0);
  // Goes back from device to user space: a clip of 100 by 100 under a scale of 2 reads as 50 by
  // 50.
  return CGRectApplyAffineTransform(c->state.clip, CGAffineTransformInvert(c->state.ctm));
}

void CGContextDrawImage(CGContextRef c, CGRect rect, CGImageRef image) {
  // Only 32-bit contexts are drawn into; for gray and 16-bit ones the call has no effect.
  if (!c || !image || c->bitsPerPixel != 32 || c->bytesPerRow % 4 != 0 || CGRectIsEmpty(c->state.clip))
    return;
  // Wraps the context's own memory, so cairo writes straight into it.
  cairo_surface_t* target = cairo_image_surface_create_for_data(
      static_cast<unsigned char*>(c->data), CAIRO_FORMAT_ARGB32, static_cast<int>(c->width),
      static_cast<int>(c->height), static_cast<int>(c->bytesPerRow));
  cairo_surface_t* source = ImageAsCairoSurface(image);
  if (source && cairo_surface_status(source) == CAIRO_STATUS_SUCCESS &&
      cairo_surface_status(target) == CAIRO_STATUS_SUCCESS) {
    cairo_t* cr = cairo_create(target);
    // The clip, from device space into memory rows.
    CGRect const clip = c->state.clip;
    // The top edge becomes the first row: with height 100, a clip at y = 0 and 30 high covers rows
    // 70 to 100.
    cairo_rectangle(cr, clip.origin.x, static_cast<double>(c->height) - clip.origin.y - clip.size.height,
                    clip.size.width, clip.size.height);
    cairo_clip(cr);
    // Image pixels -> user space (upright in rect) -> device -> memory.
    double const iw = static_cast<double>(image->width), ih = static_cast<double>(image->height);
    cairo_matrix_t place, ctm = ToCairo(c->state.ctm), flip = DeviceToMemory(c), m;
    // Puts pixel row 0 at the top of rect. A 10 by 10 image in a 20 by 20 rect at the origin has
    // its first row at y = 20, which is memory row 80 in a context 100 high.
    cairo_matrix_init(&place, rect.size.width / iw, 0, 0, -rect.size.height / ih, rect.origin.x,
                      rect.origin.y + rect.size.height);
    // Cairo applies the first operand first, so the order here is placing, then CTM, then flip.
    cairo_matrix_multiply(&m, &place, &ctm);
    cairo_matrix_multiply(&m, &m, &flip);
    // Inverting works in place: the first call tests that the matrix can be inverted, the second
    // restores it. A rect of zero width or height fails the test and nothing is drawn, and cairo
    // never gets a singular matrix.
    if (cairo_matrix_invert(&m) == CAIRO_STATUS_SUCCESS) {
      cairo_matrix_invert(&m);
      cairo_set_matrix(cr, &m);
      cairo_set_source_surface(cr, source, 0, 0);
      cairo_rectangle(cr, 0, 0, iw, ih);
      cairo_fill(cr);
    }
    cairo_destroy(cr);
    // Pending drawing must reach the bitmap before the surface goes away.
    cairo_surface_flush(target);
  }
  // A source that failed to initialise is still an object to destroy; only an unsupported layout
  // gives null.
  if (source) cairo_surface_destroy(source);
  cairo_surface_destroy(target);
}

// The context is only tested for null, and the layer is built from the size alone.
CGLayerRef CGLayerCreateWithContext(CGContextRef context, CGSize size, CFTypeRef) {
  if (!context) return nullptr;
  return new CGLayer(size);
}

CGSize CGLayerGetSize(CGLayerRef layer) {
  return layer ? layer->size : CGSizeMake(0, 0);
}

void CGLayerRelease(CGLayerRef layer) {
  CFRelease(layer);
}
}
