/*
 * Runs cairo drawing over a borrowed Core Graphics context, from BuildSurface until
 * DetachOSContext or the destructor ends it.
 */
#include <Omber/Graphics/AdaptedDrawSurface.h>
#include <Omber/Graphics/CairoDrawSurface.h>
#include <Omber/Graphics/CairoUtils.h>

#include <cairo.h>

namespace Omber::Graphics {

namespace {

class CAdaptedCairoSurface : public CairoDrawSurface, public virtual IAdaptedDrawSurface {
 public:
  CAdaptedCairoSurface(cairo_t* cr, CGContext* context) : CairoDrawSurface(cr), context_(context) {}
  ~CAdaptedCairoSurface() override { CAdaptedCairoSurface::DetachOSContext(); }

  CGContext* DetachOSContext() override {
    CGContext* context = context_;
    // Flush needs a live cr_, so it precedes the destroy; with both pointers cleared, the
    // destructor's later call does nothing.
    if (cr_ != nullptr) {
      Flush();
      cairo_destroy(cr_);
      cr_ = nullptr;
    }
    context_ = nullptr;
    return context;
  }

 private:
  CGContext* context_;
};

}  // namespace

IAdaptedDrawSurface* IAdaptedDrawSurface::BuildSurface(CGContext* context, int width, int height) {
  if (context == nullptr) return nullptr;
  cairo_t* cr = CairoUtils::BuildCairoFromDestOSContext(context, width, height);
  if (cr == nullptr) return nullptr;
  auto* surface = new CAdaptedCairoSurface(cr, context);
  // Drops the builder's reference; the surface relies on holding its own, which DetachOSContext
  // releases.
  cairo_destroy(cr);
  return surface;
}

}  // namespace Omber::Graphics
