/*
 * Makes cairo surfaces that draw into a Core Graphics bitmap context or show an image, each a
 * cairo image surface with a QuartzData attached as user data. The creators work out the pixels to
 * cover, fill in the data and hand both to Attach; after that cairo owns the data and calls
 * DestroyData when the last reference to the surface goes. That call returns shadow pixels to an
 * 8- or 16-bit context and restores the graphics state, so such a context shows the drawing only
 * once the surface is destroyed. The type and context queries look up the same user data.
 */
#include <Platform/cairo/cairo-quartz-image.h>
#include <Platform/cairo/cairo-quartz.h>

#include <cairo-tee.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// What a Quartz or Quartz image surface carries, kept as user data of the
// cairo image surface that stands for it.
struct QuartzData {
  explicit QuartzData(cairo_surface_type_t type) : type(type) {}
  cairo_surface_type_t type;
  // Quartz surfaces: the context (retained) and, for 8- and 16-bit
  // contexts, the shadow and the memory rectangle it mirrors.
  CGContextRef context = nullptr;
  // One ARGB word per pixel, with rows packed at a stride of 4 * width. The cairo surface points
  // straight into this memory, so the vector must not be resized while the surface lives. It stays
  // empty for 32-bit contexts and for an empty area.
  std::vector<uint32_t> shadow;
  // Counted in pixels from the first row of the bitmap memory, not in user space.
  int x = 0, y = 0, width = 0, height = 0;
  // Quartz image surfaces: the image (owned), the surface whose pixels it
  // shows (one reference) and the colour space (retained).
  CGImageRef image = nullptr;
  cairo_surface_t* imageSurface = nullptr;
  CGColorSpaceRef colorSpace = nullptr;
};

// cairo compares user data keys by address, so it is this object's identity that counts, not its
// contents.
cairo_user_data_key_t const quartzKey{};

// Null for a null surface and for one that carries nothing under this key, which is how the
// queries below tell other surfaces apart.
QuartzData* GetData(cairo_surface_t* surface) {
  return surface ? static_cast<QuartzData*>(cairo_surface_get_user_data(surface, &quartzKey)) : nullptr;
}

unsigned char* Row(CGContextRef context, int y) {
  return static_cast<unsigned char*>(CGBitmapContextGetData(context)) +
         static_cast<size_t>(y) * CGBitmapContextGetBytesPerRow(context);
}

// Repeats the top three bits at the bottom so that the full range is reached: 31 gives 248 | 7 =
// 255, and 16 gives 128 | 4 = 132. Shifting the result right by 3 yields the five bits again, so
// colours nobody draws on survive CopyIn followed by CopyOut.
uint32_t Expand5(uint32_t five) {
  return (five << 3) | (five >> 2);
}

// The shadow's words from the context's 8- or 16-bit pixels, opaque.
void CopyIn(QuartzData& d) {
  size_t const bits = CGBitmapContextGetBitsPerPixel(d.context);
  for (int y = 0; y < d.height; ++y) {
    unsigned char const* row = Row(d.context, d.y + y);
    uint32_t* out = d.shadow.data() + static_cast<size_t>(y) * d.width;
    for (int x = 0; x < d.width; ++x) {
      uint32_t r, g, b;
      if (bits == 8) {
        r = g = b = row[d.x + x];
      } else {
        uint16_t v;
        // Copied bytewise because row is a byte pointer. A value of 0x7C00 gives r = 31, expanded
        // to 255, with g and b 0, so the shadow word becomes 0xFFFF0000.
        std::memcpy(&v, row + 2 * (d.x + x), 2);
        r = Expand5((v >> 10) & 31);
        g = Expand5((v >> 5) & 31);
        b = Expand5(v & 31);
      }
      out[x] = 0xFF000000u | r << 16 | g << 8 | b;
    }
  }
}

// The shadow's colour channels back into the context's pixels (8-bit gray
// takes (red + 2 green + blue) / 4, as the system's pixel accessors do).
void CopyOut(QuartzData& d) {
  size_t const bits = CGBitmapContextGetBitsPerPixel(d.context);
  // The whole rectangle is written, drawn on or not, so pixels set directly in the context since
  // CopyIn are replaced by the shadow's.
  for (int y = 0; y < d.height; ++y) {
    unsigned char* row = Row(d.context, d.y + y);
    uint32_t const* in = d.shadow.data() + static_cast<size_t>(y) * d.width;
    for (int x = 0; x < d.width; ++x) {
      uint32_t const r = (in[x] >> 16) & 255, g = (in[x] >> 8) & 255, b = in[x] & 255;
      if (bits == 8) {
        // The weights add up to 4, so a gray pixel keeps its value: (g + 2g + g) / 4 = g. Pure red
        // gives 255 / 4 = 63.
        row[d.x + x] = static_cast<unsigned char>((r + 2 * g + b) / 4);
      } else {
        auto const v = static_cast<uint16_t>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
        std::memcpy(row + 2 * (d.x + x), &v, 2);
      }
    }
  }
}

// Called by cairo when the surface goes, or by Attach when attaching fails. Fields that the
// surface's kind does not use are null and skipped, so one function serves both kinds.
void DestroyData(void* p) {
  auto* d = static_cast<QuartzData*>(p);
  if (d->context) {
    // The pixels must go back before the context is released, since that may free the bitmap
    // memory.
    if (!d->shadow.empty()) CopyOut(*d);
    // Undoes the creator's CGContextSaveGState. Saves and restores made on the context in between
    // must balance, or this restores a different state.
    CGContextRestoreGState(d->context);
    CGContextRelease(d->context);
  }
  if (d->image) CGImageRelease(d->image);
  if (d->imageSurface) cairo_surface_destroy(d->imageSurface);
  if (d->colorSpace) CGColorSpaceRelease(d->colorSpace);
  delete d;
}

// Attaches `data` to `surface`; frees it and answers false when cairo cannot.
cairo_surface_t* Attach(cairo_surface_t* surface, QuartzData* data) {
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(surface, &quartzKey, data, DestroyData) != CAIRO_STATUS_SUCCESS) {
    // Restore what the creator changed on the context before the data goes.
    DestroyData(data);
  }
  return surface;
}

// Each case makes a cairo call that is bound to fail with the wanted status. A status without a
// case of its own, CAIRO_STATUS_NULL_POINTER included, takes the default branch and yields a type
// mismatch surface.
cairo_surface_t* ErrorSurface(cairo_status_t status) {
  switch (status) {
    case CAIRO_STATUS_INVALID_SIZE:
      return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, -1, -1);
    case CAIRO_STATUS_INVALID_FORMAT:
      return cairo_image_surface_create(CAIRO_FORMAT_INVALID, 1, 1);
    default: {
      // Asking a plain surface for a tee branch is cairo's way to a type
      // mismatch error surface.
      cairo_surface_t* plain = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
      cairo_surface_t* error = cairo_tee_surface_index(plain, 0);
      cairo_surface_destroy(plain);
      return error;
    }
  }
}

// The checks shared by both image creators; null when the surface is usable.
cairo_surface_t* CheckImageSurface(cairo_surface_t* imageSurface, bool allowA8) {
  // The order matters: an error status is passed on before the type is looked at, and the size and
  // format getters mean something only once the surface is known to be an image.
  if (!imageSurface) return ErrorSurface(CAIRO_STATUS_NULL_POINTER);
  if (cairo_surface_status(imageSurface) != CAIRO_STATUS_SUCCESS)
    return cairo_surface_reference(imageSurface);
  if (cairo_surface_get_type(imageSurface) != CAIRO_SURFACE_TYPE_IMAGE)
    return ErrorSurface(CAIRO_STATUS_SURFACE_TYPE_MISMATCH);
  int const w = cairo_image_surface_get_width(imageSurface), h = cairo_image_surface_get_height(imageSurface);
  if (w <= 0 || h <= 0 || w > 32767 || h > 32767) return ErrorSurface(CAIRO_STATUS_INVALID_SIZE);
  cairo_format_t const f = cairo_image_surface_get_format(imageSurface);
  if (f != CAIRO_FORMAT_ARGB32 && f != CAIRO_FORMAT_RGB24 && !(allowA8 && f == CAIRO_FORMAT_A8))
    return ErrorSurface(CAIRO_STATUS_INVALID_FORMAT);
  return nullptr;
}

}  // namespace

extern "C" {

cairo_surface_t* cairo_quartz_surface_create_for_cg_context(CGContextRef context, unsigned int width,
                                                            unsigned int height) {
  size_t const bits = CGBitmapContextGetBitsPerPixel(context);
  size_t const stride = CGBitmapContextGetBytesPerRow(context);
  // A 32-bit context is handed to cairo with its own stride, which must be a multiple of 4. The
  // other depths go through a shadow with a stride of its own, so theirs is not restricted.
  if (!context || !CGBitmapContextGetData(context) || (bits != 8 && bits != 16 && bits != 32) ||
      (bits == 32 && stride % 4 != 0))
    return ErrorSurface(CAIRO_STATUS_NULL_POINTER);
  double const contextHeight = static_cast<double>(CGBitmapContextGetHeight(context));
  double const contextWidth = static_cast<double>(CGBitmapContextGetWidth(context));

  // User space to memory: the transform, then device y upwards to rows downwards.
  CGAffineTransform const ctm = CGContextGetCTM(context);
  // For a bitmap 8 rows high whose context was flipped to a top-left origin, ctm is (1, 0, 0, -1,
  // 0, 8) and the second flip cancels it: d = 1 and ty = -8 + 8 = 0. A context left with y upwards
  // gives d = -1 and is not followed.
  CGAffineTransform const m =
      CGAffineTransformConcat(ctm, CGAffineTransformMake(1, 0, 0, -1, 0, contextHeight));
  bool const followed = m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0;
  double const originX = followed ? m.tx : 0, originY = followed ? m.ty : 0;

  // The covered memory rectangle: the extent from the user origin, the
  // context's clip and the memory itself, widened to whole pixels.
  // A transform without inverse gives no user-space clip to follow.
  bool const invertible = ctm.a * ctm.d - ctm.b * ctm.c != 0;
  // The clip box comes in user space, so m takes it to memory. With a translation of (2, 3), a
  // clip of 2 x 8 at the user origin covers columns 2 and 3 from row 3 down.
  CGRect const clip = invertible ? CGRectApplyAffineTransform(CGContextGetClipBoundingBox(context), m)
                                 : CGRectMake(0, 0, contextWidth, contextHeight);
  // The extent counts memory pixels and is not multiplied by the scale: a width of 8 under a scale
  // of 2 spans 4 user units.
  CGRect area = CGRectMake(originX, originY, width, height);
  area = CGRectIntersection(area, clip);
  area = CGRectIntersection(area, CGRectMake(0, 0, contextWidth, contextHeight));
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // Rectangles that do not meet give the null rectangle, which has no usable coordinates to
  // convert. The corners then stay 0 and the surface is 0 x 0.
  if (!CGRectIsNull(area)) {
    // Widening cannot leave the bitmap, because the area was cut to whole-numbered bounds first:
    // 1.5 to 3.2 becomes 1 to 4.
    x0 = static_cast<int>(std::floor(area.origin.x));
    y0 = static_cast<int>(std::floor(area.origin.y));
    x1 = static_cast<int>(std::ceil(area.origin.x + area.size.width));
    y1 = static_cast<int>(std::ceil(area.origin.y + area.size.height));
  }

  auto* data = new QuartzData(CAIRO_SURFACE_TYPE_QUARTZ);
  data->context = CGContextRetain(context);
  data->x = x0;
  data->y = y0;
  data->width = x1 - x0;
  data->height = y1 - y0;
  CGContextSaveGState(context);

  cairo_surface_t* surface;
  if (bits == 32) {
    // Starts at the first covered pixel but keeps the context's stride, so each row steps over the
    // uncovered columns. With x0 = 2, y0 = 3 and a stride of 32 the surface begins at byte 3 * 32
    // + 4 * 2 = 104.
    surface = cairo_image_surface_create_for_data(Row(context, y0) + 4 * static_cast<size_t>(x0),
                                                  CAIRO_FORMAT_ARGB32, data->width, data->height,
                                                  static_cast<int>(stride));
  } else {
    data->shadow.assign(static_cast<size_t>(data->width) * data->height, 0);
    // The existing pixels are needed as the backdrop for blending, and because CopyOut later
    // writes the whole rectangle back.
    CopyIn(*data);
    surface =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(data->shadow.data()),
                                            CAIRO_FORMAT_ARGB32, data->width, data->height, 4 * data->width);
  }
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    // Puts cairo's origin where the context's is, relative to the covered rectangle. An origin at
    // 2.5 with x0 = 2 gives 0.5; if the clip starts at 5 instead, the offset is -2.5 and the
    // origin lies outside the surface.
    cairo_surface_set_device_offset(surface, originX - x0, originY - y0);
    if (followed) cairo_surface_set_device_scale(surface, m.a, m.d);
  }
  return Attach(surface, data);
}

CGContextRef cairo_quartz_surface_get_cg_context(cairo_surface_t* surface) {
  QuartzData* d = GetData(surface);
  return d && d->type == CAIRO_SURFACE_TYPE_QUARTZ ? d->context : nullptr;
}

cairo_font_face_t* cairo_quartz_font_face_create_for_cgfont(CGFontRef font) {
  cairo_font_face_t* face = CGFontGetCairoFontFace(font);
  // The caller gets a reference of its own to destroy.
  return face ? cairo_font_face_reference(face) : nullptr;
}

cairo_surface_type_t pf_cairo_surface_get_type(cairo_surface_t* surface) {
  if (QuartzData* d = GetData(surface)) return d->type;
  return cairo_surface_get_type(surface);
}

cairo_surface_t* cairo_quartz_image_surface_create_with_cgimage(cairo_surface_t* imageSurface,
                                                                CGImageRef image) {
  cairo_surface_t* error = CheckImageSurface(
      imageSurface, CGColorSpaceGetModel(CGImageGetColorSpace(image)) == kCGColorSpaceModelMonochrome);
  if (!error && !image) error = ErrorSurface(CAIRO_STATUS_NULL_POINTER);
  if (error) {
    if (image) CGImageRelease(image);
    return error;
  }
  int const w = cairo_image_surface_get_width(imageSurface), h = cairo_image_surface_get_height(imageSurface);
  int const stride = cairo_image_surface_get_stride(imageSurface);
  cairo_format_t const format = cairo_image_surface_get_format(imageSurface);
  // cairo asks for a flush before pixels are accessed directly, so that pending drawing has
  // reached memory.
  cairo_surface_flush(imageSurface);
  unsigned char* pixels = cairo_image_surface_get_data(imageSurface);
  cairo_surface_t* surface;
  if (format == CAIRO_FORMAT_A8) {
    // A gray image has no alpha: its samples show as opaque gray.
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
      unsigned char* out = cairo_image_surface_get_data(surface);
      int const outStride = cairo_image_surface_get_stride(surface);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          uint32_t const g = pixels[static_cast<size_t>(y) * stride + x];
          reinterpret_cast<uint32_t*>(out + static_cast<size_t>(y) * outStride)[x] =
              0xFF000000u | g << 16 | g << 8 | g;
        }
      // Tells cairo that the pixels were changed behind its back.
      cairo_surface_mark_dirty(surface);
    }
  } else {
    // Both surfaces share this memory, so drawing on either changes the pixels of both.
    surface = cairo_image_surface_create_for_data(pixels, format, w, h, stride);
  }
  auto* data = new QuartzData(CAIRO_SURFACE_TYPE_QUARTZ_IMAGE);
  data->image = image;
  // For shared pixels this reference keeps the memory valid after the caller destroys
  // imageSurface.
  data->imageSurface = cairo_surface_reference(imageSurface);
  return Attach(surface, data);
}

cairo_surface_t* cairo_quartz_image_surface_create(cairo_surface_t* imageSurface,
                                                   CGColorSpaceRef colorSpace) {
  if (cairo_surface_t* error = CheckImageSurface(imageSurface, false)) return error;
  int const w = cairo_image_surface_get_width(imageSurface), h = cairo_image_surface_get_height(imageSurface);
  cairo_surface_t* surface = cairo_image_surface_create(cairo_image_surface_get_format(imageSurface), w, h);
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    cairo_t* cr = cairo_create(surface);
    // SOURCE copies colour and alpha as they are instead of blending them over the new surface.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, imageSurface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  auto* data = new QuartzData(CAIRO_SURFACE_TYPE_QUARTZ_IMAGE);
  // Either branch leaves one reference for DestroyData to release. The space is only carried
  // along; the pixels are copied without conversion.
  data->colorSpace = colorSpace ? CGColorSpaceRetain(colorSpace) : CGColorSpaceCreateDeviceRGB();
  return Attach(surface, data);
}
}
