#pragma once
// The drawing surface of one paint of a native view: it wraps the view's
// Core Graphics context so that cairo draws at the context's full device
// resolution (double-density screens included) while user units stay
// logical pixels. It is built at the start of the paint, detached before
// the paint ends and then deleted; it never outlives the context.
//
// Thread safety: the painting (main) thread.

#include <Omber/Graphics/DrawSurface.h>

namespace Omber::Graphics {

class IAdaptedDrawSurface : public virtual IDrawSurface {
 public:
  // A new surface over `context` (whose user space must have a top-left
  // origin with y downwards), owned by the caller; `width` and `height` are
  // the area in points, a negative value taking the extent of the context's
  // clip instead. Null for a null context or when cairo cannot draw there.
  static IAdaptedDrawSurface* BuildSurface(CGContext* context, int width, int height);

  // Finishes the drawing, lets go of the context and returns it (null when
  // already detached). The surface must not draw afterwards.
  virtual CGContext* DetachOSContext() = 0;
};

}  // namespace Omber::Graphics
