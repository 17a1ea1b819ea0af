#pragma once
// cairo's Quartz image surfaces, with the system's two additions: wrapping a
// Core Graphics image that already shows an image surface's pixels, and a
// colour-space argument to the stock creator. Both results are image
// surfaces that pf_cairo_surface_get_type reports as Quartz image surfaces.
//
// Error results, as cairo error surfaces: an image surface in error is
// returned as it is (with a reference for the caller); a surface that is not
// an image gives CAIRO_STATUS_SURFACE_TYPE_MISMATCH; a width or height of 0
// or above 32767 CAIRO_STATUS_INVALID_SIZE; a format other than ARGB32 and
// RGB24 CAIRO_STATUS_INVALID_FORMAT.

#include <Platform/CoreGraphics/CGColorSpace.h>
#include <Platform/CoreGraphics/CGImage.h>

#include <cairo.h>

extern "C" {

// A surface that shows `image` over the pixels of `imageSurface` without
// copying them; it keeps a reference to imageSurface and takes over the
// caller's reference to `image`. An A8 surface with a gray image is shown as
// opaque gray through a 32-bit copy. On error the image is released.
cairo_surface_t* cairo_quartz_image_surface_create_with_cgimage(cairo_surface_t* imageSurface,
                                                                CGImageRef image);
// A surface over a copy of imageSurface's pixels in `colorSpace` (retained;
// null: device RGB).
cairo_surface_t* cairo_quartz_image_surface_create(cairo_surface_t* imageSurface, CGColorSpaceRef colorSpace);
}
