#include <Omber/Graphics/CairoBitmap.h>
#include <Omber/Graphics/CairoUtils.h>
#include <Omber/Graphics/CoreGraphicsUtils.h>
#include <Omber/Graphics/GraphicsOSUtils.h>

#include <Platform/cairo/cairo-quartz-image.h>
#include <Platform/cairo/cairo-quartz.h>

#include <dlfcn.h>

#include <cmath>
#include <mutex>
#include <vector>

namespace Omber::Graphics::CairoUtils {

namespace {

cairo_user_data_key_t const privateOSContextKey{};
cairo_user_data_key_t const colorSpaceKey{};

// Resets cairo's static caches at process exit, so that leak checkers see
// only what the program itself kept. The reset is valid only once every
// cairo object is gone: GTK, when the windowing backend loaded it, keeps
// fonts and icons for the life of the process (cairo would abort), so the
// reset is left out then.
struct CairoCleanup {
  ~CairoCleanup() {
    if (void* gtk = dlopen("libgtk-3.so.0", RTLD_NOW | RTLD_NOLOAD)) {
      dlclose(gtk);
      return;
    }
    cairo_debug_reset_static_data();
  }
};

bool IsQuartz(cairo_surface_t* surface) {
  cairo_surface_type_t const type = pf_cairo_surface_get_type(surface);
  return type == CAIRO_SURFACE_TYPE_QUARTZ || type == CAIRO_SURFACE_TYPE_QUARTZ_IMAGE;
}

bool Failed(cairo_surface_t* surface) {
  return surface == nullptr || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS;
}

// An image surface over pixels of a depth cairo knows (1, 8, 32); for a
// Quartz destination, handed over as a Core Graphics image over the same
// pixels. `context` (may be null) is the bitmap context behind the pixels.
cairo_surface_t* ImageSourceSurface(void* bits, int depth, Core::C2DSize const& size, CGContext* context,
                                    cairo_surface_t* destination) {
  cairo_format_t const format = CairoFormatFromBitDepth(depth);
  cairo_surface_t* image =
      cairo_image_surface_create_for_data(static_cast<unsigned char*>(bits), format, size.width, size.height,
                                          cairo_format_stride_for_width(format, size.width));
  if (Failed(image)) {
    cairo_surface_destroy(image);
    return nullptr;
  }
  if (destination == nullptr || !IsQuartz(destination)) return image;
  CGColorSpace* space = OSXGetColorSpaceFromCairoSurface(destination);
  if ((space == nullptr || CGColorSpaceGetModel(space) != kCGColorSpaceModelRGB) && context != nullptr)
    space = CGBitmapContextGetColorSpace(context);
  cairo_surface_t* quartz =
      context != nullptr ? cairo_quartz_image_surface_create_with_cgimage(
                               image, CoreGraphicsUtils::GetImageFromBitmap(context, space, nullptr, nullptr))
                         : cairo_quartz_image_surface_create(image, space);
  if (quartz != nullptr && !Failed(quartz)) {
    cairo_surface_destroy(image);
    return quartz;
  }
  if (quartz != nullptr) cairo_surface_destroy(quartz);
  return image;
}

bool IsImageDepth(int depth) {
  return depth == 1 || depth == 8 || depth == 32;
}

}  // namespace

void CairoInit() {
  static CairoCleanup const cleanup;
}

cairo_format_t CairoFormatFromBitDepth(int bitDepth) {
  CairoInit();
  switch (bitDepth) {
    case 1:
      return CAIRO_FORMAT_A1;
    case 8:
      return CAIRO_FORMAT_A8;
    case 32:
      return CAIRO_FORMAT_ARGB32;
    default:
      return CAIRO_FORMAT_INVALID;
  }
}

cairo_t* BuildCairoFromDestOSContext(CGContext* context, int width, int height) {
  CairoInit();
  if (context == nullptr) return nullptr;
  CGAffineTransform const m = CGContextGetUserSpaceToDeviceSpaceTransform(context);
  float sx = std::fabs(static_cast<float>(m.a)), sy = std::fabs(static_cast<float>(m.d));
  if (m.a != 0 && m.d != 0) {
    CGContextScaleCTM(context, 1.0 / sx, 1.0 / sy);
    if (width >= 0) width = static_cast<int>(width * sx + 0.5);
    if (height >= 0) height = static_cast<int>(height * sy + 0.5);
  } else {
    sx = sy = 1;
  }
  if (width < 0 || height < 0) {
    CGRect const box = CGContextGetClipBoundingBox(context);
    if (width < 0) width = static_cast<int>(box.origin.x + box.size.width);
    if (height < 0) height = static_cast<int>(box.origin.y + box.size.height);
  }
  cairo_surface_t* surface = cairo_quartz_surface_create_for_cg_context(context, static_cast<unsigned>(width),
                                                                        static_cast<unsigned>(height));
  if (surface == nullptr) return nullptr;
  cairo_t* cr = nullptr;
  if (!Failed(surface)) {
    cr = cairo_create(surface);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
      cairo_destroy(cr);
      cr = nullptr;
    }
    cairo_surface_set_device_scale(surface, sx, sy);
  }
  cairo_surface_destroy(surface);
  return cr;
}

cairo_surface_t* BuildCairoDestSurfaceFromBitmap(IBitmap const& bitmap) {
  CairoInit();
  CGContext* context = bitmap.GetOSRef();
  if (context == nullptr) return nullptr;
  Core::C2DSize const size = bitmap.GetSize();
  cairo_surface_t* surface = cairo_quartz_surface_create_for_cg_context(
      context, static_cast<unsigned>(size.width), static_cast<unsigned>(size.height));
  if (Failed(surface)) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  return surface;
}

cairo_surface_t* BuildCairoSourceSurfaceFromBitmap(IBitmap const& bitmap, cairo_surface_t* destination) {
  CairoInit();
  void* bits = const_cast<void*>(bitmap.GetBits());
  int const depth = bitmap.GetBitDepth();
  CGContext* context = bitmap.GetOSRef();
  if (bits != nullptr && IsImageDepth(depth)) {
    if (cairo_surface_t* image = ImageSourceSurface(bits, depth, bitmap.GetSize(), context, destination))
      return image;
  }
  if (context == nullptr) return nullptr;
  return BuildCairoDestSurfaceFromBitmap(bitmap);
}

cairo_surface_t* BuildCairoSourceSurfaceFromOSBitmap(CGContext* bitmapContext, cairo_surface_t* destination) {
  CairoInit();
  void* bits = GraphicsOSUtils::GetBitmapBits(bitmapContext);
  int const depth = GraphicsOSUtils::GetBitmapBitDepth(bitmapContext);
  if (bits == nullptr || !IsImageDepth(depth)) return nullptr;
  return ImageSourceSurface(bits, depth, GraphicsOSUtils::GetBitmapSize(bitmapContext), bitmapContext,
                            destination);
}

IBitmap* BuildBitmapObjectFromCairo(cairo_t* cr) {
  return cr != nullptr ? BuildBitmapObjectFromCairoSurface(cairo_get_target(cr)) : nullptr;
}

IBitmap* BuildBitmapObjectFromCairoSurface(cairo_surface_t* surface) {
  CairoInit();
  if (surface == nullptr) return nullptr;
  switch (pf_cairo_surface_get_type(surface)) {
    case CAIRO_SURFACE_TYPE_IMAGE:
    case CAIRO_SURFACE_TYPE_QUARTZ:
    case CAIRO_SURFACE_TYPE_WIN32:
    case CAIRO_SURFACE_TYPE_WIN32_PRINTING:
    case CAIRO_SURFACE_TYPE_QUARTZ_IMAGE:
      break;
    default:
      return nullptr;
  }
  if (CGContext* context = GraphicsOSUtils::GetBitmap(GetOSContextFromCairoSurface(surface))) {
    // The context belongs to the surface: the adapter never releases it.
    auto* adapter = new CBitmapAdapter(context);
    adapter->KeepOSBitmapAlive();
    return adapter;
  }
  return new CCairoBitmap(surface);
}

CGContext* GetOSContextFromCairoSurface(cairo_surface_t* surface) {
  if (surface == nullptr) return nullptr;
  if (CGContext* context = cairo_quartz_surface_get_cg_context(surface)) return context;
  return GetPrivateOSContextData(surface);
}

CGContext* GetOSContextFromCairo(cairo_t* cr) {
  return cr != nullptr ? GetOSContextFromCairoSurface(cairo_get_target(cr)) : nullptr;
}

void SetPrivateOSContextData(cairo_surface_t* surface, CGContext* context) {
  if (surface != nullptr) cairo_surface_set_user_data(surface, &privateOSContextKey, context, nullptr);
}

CGContext* GetPrivateOSContextData(cairo_surface_t* surface) {
  if (surface == nullptr) return nullptr;
  return static_cast<CGContext*>(cairo_surface_get_user_data(surface, &privateOSContextKey));
}

void OSXSetPrivateContextColorSpace(cairo_surface_t* surface, CGColorSpace* colorSpace) {
  if (surface != nullptr) cairo_surface_set_user_data(surface, &colorSpaceKey, colorSpace, nullptr);
}

CGColorSpace* OSXGetPrivateContextColorSpace(cairo_surface_t* surface) {
  if (surface == nullptr) return nullptr;
  return static_cast<CGColorSpace*>(cairo_surface_get_user_data(surface, &colorSpaceKey));
}

CGColorSpace* OSXGetColorSpaceFromCairoSurface(cairo_surface_t* surface) {
  if (surface == nullptr) return nullptr;
  if (CGContext* context = GraphicsOSUtils::GetBitmap(GetOSContextFromCairoSurface(surface)))
    if (CGColorSpace* space = CGBitmapContextGetColorSpace(context)) return space;
  return OSXGetPrivateContextColorSpace(surface);
}

bool WritePNG(IBitmap const& bitmap, char const* path) {
  if (path == nullptr) return false;
  cairo_surface_t* surface = BuildCairoSourceSurfaceFromBitmap(bitmap, nullptr);
  if (surface == nullptr) return false;
  bool const written = cairo_surface_write_to_png(surface, path) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return written;
}

IBitmap* LoadPNG(char const* path) {
  CairoInit();
  if (path == nullptr) return nullptr;
  cairo_surface_t* image = cairo_image_surface_create_from_png(path);
  IBitmap* bitmap = Failed(image) ? nullptr : BuildBitmapObjectFromCairoSurface(image);
  cairo_surface_destroy(image);
  return bitmap;
}

void TransferCairoClipRegionToContext(cairo_t* cr, CGContext* context) {
  if (cr == nullptr || context == nullptr) return;
  std::vector<CGRect> rects;
  cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
  if (list != nullptr && list->status == CAIRO_STATUS_SUCCESS) {
    for (int i = 0; i < list->num_rectangles; ++i) {
      cairo_rectangle_t const& r = list->rectangles[i];
      rects.push_back(CGRectMake(static_cast<float>(r.x), static_cast<float>(r.y),
                                 static_cast<float>(r.width), static_cast<float>(r.height)));
    }
  } else {
    double x1, y1, x2, y2;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    if (x2 - x1 == 0 || y2 - y1 == 0) {
      cairo_rectangle_list_destroy(list);
      return;
    }
    rects.push_back(CGRectMake(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2 - x1),
                               static_cast<float>(y2 - y1)));
  }
  if (!rects.empty()) CGContextClipToRects(context, rects.data(), rects.size());
  cairo_rectangle_list_destroy(list);
}

void TransferCairoTransformToContext(cairo_t* cr, CGContext* context) {
  if (cr == nullptr || context == nullptr) return;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (cairo_surface_t* target = cairo_get_target(cr)) {
    double sx = 1, sy = 1, ox = 0, oy = 0;
    cairo_surface_get_device_scale(target, &sx, &sy);
    cairo_surface_get_device_offset(target, &ox, &oy);
    cairo_matrix_t d;
    cairo_matrix_init(&d, sx, 0, 0, sy, ox, oy);
    cairo_matrix_multiply(&m, &m, &d);
  }
  CGContextConcatCTM(context, CGAffineTransformMake(static_cast<float>(m.xx), static_cast<float>(m.yx),
                                                    static_cast<float>(m.xy), static_cast<float>(m.yy),
                                                    static_cast<float>(m.x0), static_cast<float>(m.y0)));
}

}  // namespace Omber::Graphics::CairoUtils
