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

#include <Omber/System/LocalSimpleUTF8Convert.h>

#include <cairo.h>

#include <functional>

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

// Drawing calls bounded inside, for one call of the drawing library costs
// whatever its arguments ask: each checks the deadline of the calling
// thread's current work (Core::CPaintDeadline; none without a current work)
// and draws no more once the work is past it, the rest left blank, as a
// picture's shapes are cut.
//
// An arc of any sweep: more than two turns are drawn as one or two (as many
// as keep the fill's winding parity), which covers the same pixels; an arc
// with an argument that is no finite number is not drawn. Angles in radians,
// as cairo_arc and cairo_arc_negative take them.
void BoundedArc(cairo_t* cr, double xc, double yc, double radius, double angle1, double angle2,
                bool negative);
// The current path stroked (cairo_stroke_preserve) or filled
// (cairo_fill_preserve), the path kept. A path of many segments costs one
// call of the drawing library far more than its length (its crossings are
// counted and sorted), so a path of more than kStrokeSegmentsPerCall
// segments is stroked piece by piece, each piece continuing where the last
// ended (the same pixels but for the joins between pieces), and one of more
// than kFillSegmentsPerCall is filled piece by piece, each piece a fan from
// its sub-path's start (exact for the even-odd rule's parity of a convex
// run, an approximation otherwise); between pieces the paint's deadline is
// checked, and past it no more pieces are drawn.
constexpr int kStrokeSegmentsPerCall = 2048;
constexpr int kFillSegmentsPerCall = 8192;
void BoundedStroke(cairo_t* cr);
void BoundedFill(cairo_t* cr);

// UTF-8 text brought to its normal form by `converter` and shown
// (cairo_show_text) or added to the path (cairo_text_path) in runs of at most
// kTextRunBytes bytes, each run normalised on its own (normalising a long
// text is one more native call whose cost grows faster than its length);
// runs are cut before a character that composes with nothing before it
// where the run has one, else at a character boundary. Each run continues
// at the current point the last one left, so that the whole reads as one
// call drew it, and each run counts as one shape.
constexpr int kTextRunBytes = 256;
void BoundedShowText(cairo_t* cr, System::LocalSimpleUTF8Convert& converter, char const* utf8);
void BoundedTextPath(cairo_t* cr, System::LocalSimpleUTF8Convert& converter, char const* utf8);
// The extents of the text (cairo_text_extents) measured by the same runs,
// each run's placed after the advance of those before it.
cairo_text_extents_t BoundedTextExtents(cairo_t* cr, System::LocalSimpleUTF8Convert& converter,
                                        char const* utf8);
// The runs themselves, for `draw`, until the paint's work is past its deadline.
void ForEachTextRun(char const* utf8, std::function<void(char const* run)> const& draw);

}  // namespace Omber::Graphics::CairoUtils
