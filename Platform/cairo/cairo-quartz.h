#pragma once
// cairo's Quartz surfaces, which this system's cairo lacks, written over our
// Core Graphics bitmap contexts.
//
// A Quartz surface is a cairo image surface over the context's pixel memory
// that carries the context: it covers the part of the context's clip that
// lies inside the requested extent, and its device offset and scale follow
// the context's transform (which must be axis-aligned with positive scales to
// be followed; other transforms give offset 0 and scale 1). Making the
// surface saves the context's graphics state; destroying it restores it.
// 32-bit contexts are drawn directly; 16-bit (x1r5g5b5) and 8-bit gray
// contexts are drawn through an opaque ARGB32 shadow copied in when the
// surface is made and written back when it is destroyed.
//
// cairo knows none of these surfaces by type: pf_cairo_surface_get_type
// answers CAIRO_SURFACE_TYPE_QUARTZ (6) and CAIRO_SURFACE_TYPE_QUARTZ_IMAGE
// (13) for them and cairo's own type for every other surface.
//
// Thread safety: as cairo's: a surface is used by one thread at a time.

#include <Platform/CoreGraphics/CGContext.h>
#include <Platform/CoreGraphics/CGFont.h>

#include <cairo.h>

extern "C" {

// An error surface for a null context.
cairo_surface_t* cairo_quartz_surface_create_for_cg_context(CGContextRef context, unsigned int width,
                                                            unsigned int height);
// The context of a Quartz surface (not retained), null for any other surface.
CGContextRef cairo_quartz_surface_get_cg_context(cairo_surface_t* surface);
// A new reference to the graphics font's cairo face; null for a null font.
cairo_font_face_t* cairo_quartz_font_face_create_for_cgfont(CGFontRef font);

cairo_surface_type_t pf_cairo_surface_get_type(cairo_surface_t* surface);
}
