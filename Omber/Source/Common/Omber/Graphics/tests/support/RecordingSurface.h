#pragma once
// Test helper: a cairo drawing surface over a 32-bit bitmap that records
// each text written, with the current point and transform at that moment.

#include <Omber/Graphics/Bitmap.h>
#include <Omber/Graphics/CairoDrawSurface.h>
#include <Omber/Graphics/CairoUtils.h>

#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace Omber::Graphics::Testing {

class CRecordingSurface : public CairoDrawSurface {
 public:
  struct Written {
    std::string text;
    double x, y;  // the current point in user space
    cairo_matrix_t matrix;
  };

  // The bitmap must outlive the surface.
  explicit CRecordingSurface(IBitmap& bitmap) : CairoDrawSurface(Build(bitmap)) { cairo_destroy(cr_); }

  void WriteText(char const* text) override {
    Written w{text != nullptr ? text : "", 0, 0, {}};
    cairo_get_current_point(cr_, &w.x, &w.y);
    cairo_get_matrix(cr_, &w.matrix);
    written.push_back(w);
    CairoDrawSurface::WriteText(text);
  }

  std::vector<Written> written;

 private:
  // A cairo context whose one extra reference the constructor gives back.
  static cairo_t* Build(IBitmap& bitmap) {
    cairo_surface_t* target = CairoUtils::BuildCairoDestSurfaceFromBitmap(bitmap);
    cairo_t* cr = cairo_create(target);
    cairo_surface_destroy(target);
    return cr;
  }
};

// The word of a 32-bit bitmap's pixel.
inline std::uint32_t PixelWord(IBitmap const& bitmap, int x, int y) {
  std::uint32_t v;
  std::memcpy(&v, static_cast<unsigned char const*>(bitmap.GetBits()) + 4 * (y * bitmap.GetSize().width + x),
              4);
  return v;
}

}  // namespace Omber::Graphics::Testing
