#pragma once
// The glue between cairo, which draws everything, and Core Graphics, whose
// contexts hold the pixels: cairo surfaces and contexts made from Core
// Graphics contexts and from bitmaps, bitmap objects made from cairo
// surfaces, the native handles kept on cairo surfaces, PNG files through
// cairo, and the transfer of cairo's clip and transform to a Core Graphics
// context for code that draws natively.
//
// Every builder returns null on failure and logs nothing; the caller owns one
// reference to every cairo object returned. Thread safety: stateless apart
// from the one-time registration of cairo's clean-up; any thread, each
// surface used by one thread at a time.

#include <Omber/Graphics/Bitmap.h>

#include <Platform/CoreGraphics/CGContext.h>

#include <cairo.h>

namespace Omber::Graphics::CairoUtils {

// Registers, once per process, the call of cairo_debug_reset_static_data at
// process exit.
void CairoInit();
// 1: A1, 8: A8, 32: ARGB32, any other depth: CAIRO_FORMAT_INVALID.
cairo_format_t CairoFormatFromBitDepth(int bitDepth);

// A cairo context drawing into `context` at device resolution: the context's
// transform loses its scale, the size (in the context's units; a negative
// side takes the clip's extent) becomes device pixels, and the surface's
// device scale brings user units back to the context's units.
cairo_t* BuildCairoFromDestOSContext(CGContext* context, int width, int height);
// A Quartz surface drawing into the bitmap's context at the bitmap's size.
cairo_surface_t* BuildCairoDestSurfaceFromBitmap(IBitmap const& bitmap);
// A surface that shows the bitmap's pixels, chosen to suit `destination`
// (may be null): 1-, 8- and 32-bit pixels as image surfaces (handed over as a
// Core Graphics image to Quartz destinations), other depths through a Quartz
// surface over the bitmap's context.
cairo_surface_t* BuildCairoSourceSurfaceFromBitmap(IBitmap const& bitmap, cairo_surface_t* destination);
// The same for a bare bitmap context (image surfaces only).
cairo_surface_t* BuildCairoSourceSurfaceFromOSBitmap(CGContext* bitmapContext, cairo_surface_t* destination);

// A new bitmap view of a surface (owned by the caller): an adapter over the
// bitmap context it stands for (never releasing it), else a cairo image
// bitmap; null for surfaces other than image and Quartz (image) ones.
IBitmap* BuildBitmapObjectFromCairo(cairo_t* cr);
IBitmap* BuildBitmapObjectFromCairoSurface(cairo_surface_t* surface);

// The Core Graphics context a surface draws into: its own for a Quartz
// surface, else the private datum, else null.
CGContext* GetOSContextFromCairoSurface(cairo_surface_t* surface);
CGContext* GetOSContextFromCairo(cairo_t* cr);
// Data kept on a surface, not owned by it.
void SetPrivateOSContextData(cairo_surface_t* surface, CGContext* context);
CGContext* GetPrivateOSContextData(cairo_surface_t* surface);
void OSXSetPrivateContextColorSpace(cairo_surface_t* surface, CGColorSpace* colorSpace);
CGColorSpace* OSXGetPrivateContextColorSpace(cairo_surface_t* surface);
// The colour space of the bitmap context the surface stands for, else its
// colour space datum.
CGColorSpace* OSXGetColorSpaceFromCairoSurface(cairo_surface_t* surface);

// Writes the bitmap as a PNG file; false when the bitmap gives no surface or
// cairo fails (a file that cannot be opened included).
bool WritePNG(IBitmap const& bitmap, char const* path);
// A bitmap (owned by the caller) read by cairo from a PNG file, or null.
IBitmap* LoadPNG(char const* path);

// Clip the context to cairo's clip rectangles (or its bounding box when cairo
// cannot list them), and concatenate cairo's transform (with the target's
// device scale and offset) to the context's. Null arguments do nothing.
void TransferCairoClipRegionToContext(cairo_t* cr, CGContext* context);
void TransferCairoTransformToContext(cairo_t* cr, CGContext* context);

}  // namespace Omber::Graphics::CairoUtils
