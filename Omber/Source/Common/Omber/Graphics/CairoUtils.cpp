/*
 * Makes cairo surfaces and contexts over Core Graphics pixels, and bitmaps over cairo surfaces,
 * and bounds the cost of drawing calls. Source surfaces share the bitmap's pixels, and the step to
 * a Quartz image depends on the destination's type and colour space. Handles stored on a surface
 * as user data let a later lookup find the native context or colour space again. Arcs are
 * shortened, text is cut into runs and long paths into pieces, with the deadline looked at between
 * them, so a late paint stops early but leaves the context usable.
 */
#include <Omber/Graphics/CairoBitmap.h>
#include <Omber/Graphics/CairoUtils.h>
#include <Omber/Graphics/CoreGraphicsUtils.h>
#include <Omber/Graphics/GraphicsOSUtils.h>

#include <Omber/Core/WorkBudget.h>

#include <Platform/cairo/cairo-quartz-image.h>
#include <Platform/cairo/cairo-quartz.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace Omber::Graphics::CairoUtils {

namespace {

// cairo tells user data apart by the address of the key, not its contents, so these two must stay
// separate objects.
cairo_user_data_key_t const privateOSContextKey{};
cairo_user_data_key_t const colorSpaceKey{};

// Resets cairo's static caches at process exit, so that leak checkers see
// only what the program itself kept. The reset is valid only once every
// cairo object is gone: GTK, when the windowing backend loaded it, keeps
// fonts and icons for the life of the process (cairo would abort), so the
// reset is left out then.
struct CairoCleanup {
  ~CairoCleanup() {
    // RTLD_NOLOAD yields a handle only if the library is already in the process, so the test never
    // loads it. A handle found this way still adds to the library's count, hence the dlclose.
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

// cairo's own constructors report errors through a surface in an error state rather than null, so
// both have to be tested.
bool Failed(cairo_surface_t* surface) {
  return surface == nullptr || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS;
}

// An image surface over pixels of a depth cairo knows (1, 8, 32); for a
// Quartz destination, handed over as a Core Graphics image over the same
// pixels. `context` (may be null) is the bitmap context behind the pixels.
cairo_surface_t* ImageSourceSurface(void* bits, int depth, Core::C2DSize const& size, CGContext* context,
                                    cairo_surface_t* destination) {
  // Callers check IsImageDepth first, so the invalid format does not arise here.
  cairo_format_t const format = CairoFormatFromBitDepth(depth);
  // cairo reads the pixels in place, so they must outlive the surface, and the rows must be spaced
  // by cairo's own stride: a row of 5 pixels at depth 8 takes 8 bytes, not 5.
  cairo_surface_t* image =
      cairo_image_surface_create_for_data(static_cast<unsigned char*>(bits), format, size.width, size.height,
                                          cairo_format_stride_for_width(format, size.width));
  if (Failed(image)) {
    cairo_surface_destroy(image);
    return nullptr;
  }
  if (destination == nullptr || !IsQuartz(destination)) return image;
  CGColorSpace* space = OSXGetColorSpaceFromCairoSurface(destination);
  // A destination space that is missing or not RGB gives way to the bitmap's own. Without a
  // context there is nothing to fall back on, and the space found goes on as it is, null included.
  if ((space == nullptr || CGColorSpaceGetModel(space) != kCGColorSpaceModelRGB) && context != nullptr)
    space = CGBitmapContextGetColorSpace(context);
  cairo_surface_t* quartz =
      context != nullptr ? cairo_quartz_image_surface_create_with_cgimage(
                               image, CoreGraphicsUtils::GetImageFromBitmap(context, space, nullptr, nullptr))
                         : cairo_quartz_image_surface_create(image, space);
  // One reference leaves the function on either path: the Quartz surface, with the local hold on
  // the plain image dropped, or the plain image itself when the Quartz step fails.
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
  // A function-local static is built once, even when threads race here, and its destructor runs at
  // exit. Statics completed before the first call are destroyed after this one, so they must hold
  // no cairo objects by then.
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
  // The signs are dropped, so a flipped axis stays flipped in the context and only the size of the
  // scale moves to the surface. With a = 2, d = -2 and a width of 100, sx and sy are 2, the
  // context is scaled by 0.5 and the width becomes 200 pixels.
  float sx = std::fabs(static_cast<float>(m.a)), sy = std::fabs(static_cast<float>(m.d));
  if (m.a != 0 && m.d != 0) {
    CGContextScaleCTM(context, 1.0 / sx, 1.0 / sy);
    if (width >= 0) width = static_cast<int>(width * sx + 0.5);
    if (height >= 0) height = static_cast<int>(height * sy + 0.5);
  } else {
    // A quarter-turn rotation has zeros in a and d and offers no scale to take out this way, so
    // the context is left alone.
    sx = sy = 1;
  }
  // The clip box is read after the scaling above, so it is already in the new units and must not
  // be multiplied again. Origin plus size gives the far edge: a box from 10 that is 90 wide yields
  // 100.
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
    // cairo_create reports failure through the status of the context it returns, and that context
    // still has to be destroyed.
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
      cairo_destroy(cr);
      cr = nullptr;
    }
    cairo_surface_set_device_scale(surface, sx, sy);
  }
  // The context holds its own reference to the surface, so this drops just the local one; if no
  // context was made, it frees the surface.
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
  // cairo_surface_destroy accepts null, so one branch serves both a missing and a failed surface.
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
  // An image surface that cannot be made does not end the attempt: control falls through to the
  // context, as it does for a depth such as 24.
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
  // Unlike the IBitmap variant, there is no second route through a Quartz surface, so a depth such
  // as 16 gives null.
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
  // The type is tested before any native lookup, so a surface of another kind gives null even if a
  // private context was stored on it.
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
  // With no destroy callback cairo releases nothing, so whoever sets the context must keep it
  // alive for as long as it may be looked up. Passing a null context removes the entry.
  if (surface != nullptr) cairo_surface_set_user_data(surface, &privateOSContextKey, context, nullptr);
}

CGContext* GetPrivateOSContextData(cairo_surface_t* surface) {
  if (surface == nullptr) return nullptr;
  return static_cast<CGContext*>(cairo_surface_get_user_data(surface, &privateOSContextKey));
}

void OSXSetPrivateContextColorSpace(cairo_surface_t* surface, CGColorSpace* colorSpace) {
  // Held by bare pointer like the private context: the surface neither retains nor releases the
  // colour space.
  if (surface != nullptr) cairo_surface_set_user_data(surface, &colorSpaceKey, colorSpace, nullptr);
}

CGColorSpace* OSXGetPrivateContextColorSpace(cairo_surface_t* surface) {
  if (surface == nullptr) return nullptr;
  return static_cast<CGColorSpace*>(cairo_surface_get_user_data(surface, &colorSpaceKey));
}

CGColorSpace* OSXGetColorSpaceFromCairoSurface(cairo_surface_t* surface) {
  if (surface == nullptr) return nullptr;
  // The space of a real bitmap context wins over the stored one, which counts only when there is
  // no such context or it has no space.
  if (CGContext* context = GraphicsOSUtils::GetBitmap(GetOSContextFromCairoSurface(surface)))
    if (CGColorSpace* space = CGBitmapContextGetColorSpace(context)) return space;
  return OSXGetPrivateContextColorSpace(surface);
}

bool WritePNG(IBitmap const& bitmap, char const* path) {
  if (path == nullptr) return false;
  // With no destination, depths 1, 8 and 32 stay plain image surfaces and skip the Quartz
  // wrapping.
  cairo_surface_t* surface = BuildCairoSourceSurfaceFromBitmap(bitmap, nullptr);
  if (surface == nullptr) return false;
  bool const written = cairo_surface_write_to_png(surface, path) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return written;
}

IBitmap* LoadPNG(char const* path) {
  CairoInit();
  if (path == nullptr) return nullptr;
  // A file that is missing or unreadable gives a surface in an error state, which Failed detects
  // and which may be destroyed like any other.
  cairo_surface_t* image = cairo_image_surface_create_from_png(path);
  IBitmap* bitmap = Failed(image) ? nullptr : BuildBitmapObjectFromCairoSurface(image);
  cairo_surface_destroy(image);
  return bitmap;
}

void TransferCairoClipRegionToContext(cairo_t* cr, CGContext* context) {
  if (cr == nullptr || context == nullptr) return;
  std::vector<CGRect> rects;
  // The rectangles come back in cairo's user space, and the context reads them in its own current
  // user space, so the two must agree at the time of this call.
  cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
  if (list != nullptr && list->status == CAIRO_STATUS_SUCCESS) {
    for (int i = 0; i < list->num_rectangles; ++i) {
      cairo_rectangle_t const& r = list->rectangles[i];
      rects.push_back(CGRectMake(static_cast<float>(r.x), static_cast<float>(r.y),
                                 static_cast<float>(r.width), static_cast<float>(r.height)));
    }
  } else {
    // A clip that is not made of user-space rectangles, such as a circle, cannot be listed. Its
    // bounding box is used instead, which lets through more than cairo itself would.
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
    // The product applies the user matrix first and the device scale and offset after it. A
    // translation of 10 with device scale 2 and offset 5 ends up as 10 * 2 + 5 = 25.
    cairo_matrix_multiply(&m, &m, &d);
  }
  // Concatenation adds to the transform already in the context, so a second call would apply
  // cairo's matrix twice. Both libraries use the same layout, with yx passed as b and xy as c.
  CGContextConcatCTM(context, CGAffineTransformMake(static_cast<float>(m.xx), static_cast<float>(m.yx),
                                                    static_cast<float>(m.xy), static_cast<float>(m.yy),
                                                    static_cast<float>(m.x0), static_cast<float>(m.y0)));
}

void BoundedArc(cairo_t* cr, double xc, double yc, double radius, double angle1, double angle2,
                bool negative) {
  // This must precede the reduction below, where an infinite sweep would turn into NaN.
  if (!std::isfinite(xc) || !std::isfinite(yc) || !std::isfinite(radius) || !std::isfinite(angle1) ||
      !std::isfinite(angle2))
    return;
  // cairo splits an arc into pieces of at most a quarter turn: an arc of a
  // billion radians would be hundreds of millions of curves, stroked in one
  // call. Past two turns, the turns are taken off two at a time; the arc
  // ends where it did, over the same pixels, with the same fill parity.
  constexpr double kTurn = 2 * M_PI;
  const double sweep = negative ? angle1 - angle2 : angle2 - angle1;
  if (sweep > 2 * kTurn) {
    // A sweep of 5.25 turns has 5 whole ones, an odd number, and keeps 1.25; one of 6.25 keeps
    // 2.25. Both lose 4 turns, an even number, which is what preserves the parity.
    const double turns = std::floor(sweep / kTurn);
    const double kept = sweep - turns * kTurn + (std::fmod(turns, 2.0) == 0.0 ? 2 * kTurn : kTurn);
    angle2 = negative ? angle1 - kept : angle1 + kept;
  }
  Core::CPaintDeadline deadline;
  // Past the deadline the path and its current point stay as they were.
  if (!deadline.Sample()) return;
  if (negative)
    cairo_arc_negative(cr, xc, yc, radius, angle1, angle2);
  else
    cairo_arc(cr, xc, yc, radius, angle1, angle2);
}

namespace {

// The code point that starts at `p` (a lead byte), without checks: only its
// range matters here.
char32_t CodePointAt(unsigned char const* p) {
  // The lead byte gives the length of the sequence. For the bytes E4 B8 AD the third case yields
  // 0x4000 + 0xE00 + 0x2D = 0x4E2D.
  if (p[0] < 0x80) return p[0];
  if (p[0] < 0xE0) return ((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu);
  if (p[0] < 0xF0) return ((p[0] & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
  return ((p[0] & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
}

// Characters that never compose with the one before them in the normal
// form: a run cut before one normalises as the whole text would.
bool StartsAfresh(char32_t c) {
  // ASCII, kana, common Han ideographs and Hangul syllables. 0x3099 and 0x309A are left out
  // because they are combining sound marks that merge with the kana before them: 0x304B followed
  // by 0x3099 becomes 0x304C.
  return c < 0x80 || (c >= 0x3040 && c <= 0x30FF && c != 0x3099 && c != 0x309A) ||
         (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7A3);
}

}  // namespace

void ForEachTextRun(char const* utf8, std::function<void(char const* run)> const& draw) {
  if (utf8 == nullptr) return;
  Core::CPaintDeadline deadline;
  std::string run;
  char const* const end = utf8 + std::strlen(utf8);
  // Bytes 0x80 to 0xBF continue a character; the others start one.
  auto const lead = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; };
  for (char const* p = utf8; p < end;) {
    if (!deadline.Sample()) return;
    size_t length = std::min(static_cast<size_t>(end - p), static_cast<size_t>(kTextRunBytes));
    // The last run is taken whole. Otherwise p[length] is still inside the text and can be
    // examined as the first byte of the next run: 300 ASCII bytes split into 256 and 44.
    if (p + length < end) {
      // The last fresh start in the run's second half, else the last character boundary.
      size_t cut = length;
      while (cut > length / 2 &&
             !(lead(p[cut]) && StartsAfresh(CodePointAt(reinterpret_cast<unsigned char const*>(p + cut)))))
        --cut;
      // No fresh start was found. In a text of three-byte characters outside those ranges, the
      // search restarts at 256 and stops at 255, after 85 whole characters. The lower bound of 1
      // keeps the loop moving even through malformed bytes.
      if (cut == length / 2) {
        cut = length;
        while (cut > 1 && !lead(p[cut])) --cut;
      }
      length = cut;
    }
    // The copy supplies the terminating zero. Its buffer is reused for the next run, so draw must
    // not keep the pointer.
    run.assign(p, length);
    draw(run.c_str());
    p += length;
  }
}

void BoundedShowText(cairo_t* cr, System::LocalSimpleUTF8Convert& converter, char const* utf8) {
  ForEachTextRun(utf8, [cr, &converter](char const* run) {
    // A run the converter returns null for is skipped, and the next one carries on from the same
    // current point.
    if (char const* normalised = converter.ConvertAndCleanupToUTF8(run)) cairo_show_text(cr, normalised);
  });
}

void BoundedTextPath(cairo_t* cr, System::LocalSimpleUTF8Convert& converter, char const* utf8) {
  ForEachTextRun(utf8, [cr, &converter](char const* run) {
    if (char const* normalised = converter.ConvertAndCleanupToUTF8(run)) cairo_text_path(cr, normalised);
  });
}

cairo_text_extents_t BoundedTextExtents(cairo_t* cr, System::LocalSimpleUTF8Convert& converter,
                                        char const* utf8) {
  cairo_text_extents_t total{};
  double left = 0, top = 0, right = 0, bottom = 0;
  bool inked = false;
  ForEachTextRun(utf8, [&](char const* run) {
    char const* normalised = converter.ConvertAndCleanupToUTF8(run);
    if (normalised == nullptr) return;
    cairo_text_extents_t e{};
    cairo_text_extents(cr, normalised, &e);
    // A run without ink, such as spaces, moves the advance but must not stretch the box.
    if (e.width > 0 || e.height > 0) {
      // The advance so far places the run. If the first has bearing 1, width 48 and advance 50,
      // and the second bearing 2, width 30 and advance 33, the box goes from 1 to 82, so the width
      // is 81 and the advance 83.
      double const x = total.x_advance + e.x_bearing, y = total.y_advance + e.y_bearing;
      // The first inked run sets the bounds outright; comparing with the initial zeros would pull
      // the box to the origin.
      left = inked ? std::min(left, x) : x;
      top = inked ? std::min(top, y) : y;
      right = inked ? std::max(right, x + e.width) : x + e.width;
      bottom = inked ? std::max(bottom, y + e.height) : y + e.height;
      inked = true;
    }
    total.x_advance += e.x_advance;
    total.y_advance += e.y_advance;
  });
  if (inked) {
    total.x_bearing = left;
    total.y_bearing = top;
    total.width = right - left;
    total.height = bottom - top;
  }
  return total;
}

namespace {

// Draws the current path in pieces of at most `perCall` segments when it has
// more (`drawPiece` on each), then puts the whole path back; a path of so
// few goes to `whole` in one call.
template <class DrawPiece>
void DrawInPieces(cairo_t* cr, int perCall, bool fan, DrawPiece drawPiece, void (*whole)(cairo_t*)) {
  // The pieces are built in the context's own path, so this copy is both the source to read from
  // and what is restored at the end.
  cairo_path_t* path = cairo_copy_path(cr);
  // Without a usable copy the path could not be put back, so it is drawn in one call.
  if (path == nullptr || path->status != CAIRO_STATUS_SUCCESS) {
    if (path != nullptr) cairo_path_destroy(path);
    whole(cr);
    return;
  }
  int segments = 0;
  // An element's length counts its header and its points, so adding it reaches the next header.
  // Moves are not counted: a rectangle is three lines and a close, 4 segments.
  for (int i = 0; i < path->num_data; i += path->data[i].header.length)
    if (path->data[i].header.type != CAIRO_PATH_MOVE_TO) ++segments;
  if (segments <= perCall) {
    cairo_path_destroy(path);
    whole(cr);
    return;
  }
  Core::CWorkBudget* work = Core::CWorkBudget::GetCurrent();
  cairo_new_path(cr);
  double startX = 0, startY = 0, x = 0, y = 0;
  int inPiece = 0;
  // If the deadline has already passed, the loop is skipped and the path is still restored below.
  bool stopped = work != nullptr && work->IsPastDeadline();
  auto const beginPiece = [&] {
    // A fill piece starts with the chord from the sub-path's start to the last point reached. The
    // piece before it was closed along that same chord, so the two meet there. A stroke piece just
    // resumes at the last point, since a chord would show as a line.
    if (fan) {
      cairo_move_to(cr, startX, startY);
      cairo_line_to(cr, x, y);
    } else {
      cairo_move_to(cr, x, y);
    }
  };
  for (int i = 0; i < path->num_data && !stopped; i += path->data[i].header.length) {
    cairo_path_data_t const* data = &path->data[i];
    switch (data->header.type) {
      case CAIRO_PATH_MOVE_TO:
        startX = x = data[1].point.x;
        startY = y = data[1].point.y;
        cairo_move_to(cr, x, y);
        // Goes to the next element without counting the move towards the piece.
        continue;
      case CAIRO_PATH_LINE_TO:
        x = data[1].point.x;
        y = data[1].point.y;
        cairo_line_to(cr, x, y);
        break;
      case CAIRO_PATH_CURVE_TO:
        x = data[3].point.x;
        y = data[3].point.y;
        cairo_curve_to(cr, data[1].point.x, data[1].point.y, data[2].point.x, data[2].point.y, x, y);
        break;
      case CAIRO_PATH_CLOSE_PATH:
        // Back to the sub-path's start, which an earlier piece may hold.
        x = startX;
        y = startY;
        cairo_line_to(cr, x, y);
        break;
    }
    if (++inPiece < perCall) continue;
    drawPiece(cr);
    cairo_new_path(cr);
    inPiece = 0;
    // A stroke of 5000 segments is drawn as 2048, 2048 and 904, with the deadline looked at after
    // each full piece.
    stopped = work != nullptr && !work->CheckDeadlineNow();
    if (!stopped) beginPiece();
  }
  // Draws the shorter last piece. When the count is an exact multiple, inPiece is 0 and the path
  // holds just the opening of a piece that is not needed.
  if (!stopped && inPiece > 0) drawPiece(cr);
  cairo_new_path(cr);
  // The copy is in user space, so the matrix must be the same as when it was taken; the pieces are
  // drawn without changing it.
  cairo_append_path(cr, path);
  cairo_path_destroy(path);
}

}  // namespace

void BoundedStroke(cairo_t* cr) {
  // The pieces may use the call that consumes the path, because the whole is put back afterwards;
  // the single call has to be the preserving one.
  DrawInPieces(cr, kStrokeSegmentsPerCall, false, cairo_stroke, cairo_stroke_preserve);
}

void BoundedFill(cairo_t* cr) {
  DrawInPieces(cr, kFillSegmentsPerCall, true, cairo_fill, cairo_fill_preserve);
}

}  // namespace Omber::Graphics::CairoUtils
