/*
 * Offers a cairo image surface through the bitmap interface, reading size, format and pixel
 * pointer from cairo at each call and holding one reference to the surface. The format, not the
 * reported depth, picks the layout of four-byte RGB pixels: RGB24 and RGB30 both report 24 but
 * need different accessors. Code that writes the pixels directly has to tell cairo before and
 * after, as Erase does.
 */
#include <Omber/Graphics/CairoBitmap.h>
#include <Omber/Graphics/CairoDrawSurface.h>

#include <cairo.h>

#include <cstring>

namespace Omber::Graphics {

namespace {

// RGB30: 2 unused bits, then 10 bits each of red, green and blue.
struct CRGB30Iterator {
  static Core::CColor Get(std::uint8_t const* row, int x) {
    std::uint32_t v;
    std::memcpy(&v, row + 4 * x, 4);
    // Keeps the upper 8 of each 10 bits: red fills bits 20 to 29, so its top 8 start at bit 22.
    return Core::CColor(static_cast<std::uint8_t>((v >> 22) & 255),
                        static_cast<std::uint8_t>((v >> 12) & 255),
                        static_cast<std::uint8_t>((v >> 2) & 255));
  }
  static void Set(std::uint8_t* row, int x, Core::CColor const& c) {
    // Repeats the byte's top two bits at the low end, so that the full range is reached and Get
    // returns the same byte: 255 becomes 1023, 128 becomes 514, and 514 >> 2 is 128 again.
    auto widen = [](std::uint32_t byte) { return (byte << 2) | (byte >> 6); };
    std::uint32_t const v = widen(c.red) << 20 | widen(c.green) << 10 | widen(c.blue);
    std::memcpy(row + 4 * x, &v, 4);
  }
};

bool IsFourByteRGB(cairo_format_t format) {
  return format == CAIRO_FORMAT_RGB24 || format == CAIRO_FORMAT_RGB30;
}

}  // namespace

CCairoBitmap::CCairoBitmap(cairo_surface_t* surface) : surface_(cairo_surface_reference(surface)) {}

CCairoBitmap::~CCairoBitmap() {
  cairo_surface_destroy(surface_);
}

CGContext* CCairoBitmap::GetOSRef() const {
  return nullptr;
}

Core::C2DSize CCairoBitmap::GetSize() const {
  return Core::C2DSize(cairo_image_surface_get_width(surface_), cairo_image_surface_get_height(surface_));
}

int CCairoBitmap::GetBitDepth() const {
  switch (cairo_image_surface_get_format(surface_)) {
    case CAIRO_FORMAT_ARGB32:
      return 32;
    case CAIRO_FORMAT_RGB24:
    case CAIRO_FORMAT_RGB30:
      return 24;
    case CAIRO_FORMAT_A8:
      return 8;
    case CAIRO_FORMAT_A1:
      return 1;
    case CAIRO_FORMAT_RGB16_565:
      return 16;
    default:
      return 0;
  }
}

void const* CCairoBitmap::GetBits() const {
  return cairo_image_surface_get_data(surface_);
}

void* CCairoBitmap::GetBits() {
  return cairo_image_surface_get_data(surface_);
}

IDrawSurface* CCairoBitmap::BuildSurface(IDrawSurface const*) {
  if (surface_ == nullptr) return nullptr;
  cairo_t* cr = cairo_create(surface_);
  IDrawSurface* surface = nullptr;
  // A failed cairo_create gives a context in an error state rather than null, hence the status
  // test. The new surface takes its own reference, so the local one is dropped either way.
  if (cairo_status(cr) == CAIRO_STATUS_SUCCESS) surface = new CairoDrawSurface(cr);
  cairo_destroy(cr);
  return surface;
}

IDrawSurface* CCairoBitmap::BuildSurface(IDrawSurface const* reference) const {
  return const_cast<CCairoBitmap*>(this)->BuildSurface(reference);
}

void CCairoBitmap::Erase() {
  auto* bits = static_cast<unsigned char*>(GetBits());
  if (bits == nullptr) return;
  Core::C2DSize const size = GetSize();
  std::size_t const h = static_cast<std::size_t>(size.height);
  std::size_t bytes = 0;
  // Tested by format first: both formats report depth 24, for which the switch below has no case.
  if (IsFourByteRGB(cairo_image_surface_get_format(surface_))) {
    bytes = static_cast<std::size_t>(cairo_image_surface_get_stride(surface_)) * h;
  } else {
    switch (GetBitDepth()) {
      case 8:
        bytes = static_cast<std::size_t>(DIBRowBytes8(size.width)) * h;
        break;
      case 16:
        bytes = static_cast<std::size_t>(DIBRowBytes16(size.width)) * h;
        break;
      case 32:
        bytes = static_cast<std::size_t>(size.width) * 4 * h;
        break;
      default:
        break;
    }
  }
  // cairo may hold pending drawing or cached pixels: flush before writing to the memory directly,
  // and mark dirty afterwards so that cairo picks up the new content.
  cairo_surface_flush(surface_);
  std::memset(bits, 0, bytes);
  cairo_surface_mark_dirty(surface_);
}

ISharedImage* CCairoBitmap::BuildImage() const {
  return nullptr;
}

IRGBPixelAccess* CCairoBitmap::BuildRGBPixelAccess() {
  void* bits = GetBits();
  if (bits == nullptr) return nullptr;
  Core::C2DSize const size = GetSize();
  int const stride = cairo_image_surface_get_stride(surface_);
  switch (cairo_image_surface_get_format(surface_)) {
    case CAIRO_FORMAT_RGB24:
      return new TDIBPixelAccess<CDIB32BGRIterator>(bits, size.width, size.height, stride);
    case CAIRO_FORMAT_RGB30:
      return new TDIBPixelAccess<CRGB30Iterator>(bits, size.width, size.height, stride);
    // One bit a pixel: no accessor exists for pixels smaller than a byte.
    case CAIRO_FORMAT_A1:
      return nullptr;
    default:
      return BuildDIBPixelAccess(bits, GetBitDepth(), size);
  }
}

IRGBPixelAccess* CCairoBitmap::BuildRGBPixelAccess() const {
  return const_cast<CCairoBitmap*>(this)->BuildRGBPixelAccess();
}

}  // namespace Omber::Graphics
