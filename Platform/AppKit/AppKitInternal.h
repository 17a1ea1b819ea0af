#pragma once
// Inside pfsystem only: what views and windows tell one another.

#include <Platform/AppKit/NSGraphics.h>
#include <Platform/CoreGraphics/CGAffineTransform.h>
#include <Platform/Foundation/FoundationClasses.h>
#include <Platform/Foundation/NSGeometry.h>

#include <Platform/CoreText/CTFont.h>

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

namespace pf::appkit::internal {

using pf::foundation::Sel;

// Views.
// Gives the view and its subtree a new window (nil: none), with the
// viewWillMoveToWindow: / viewDidMoveToWindow messages.
void SetViewWindow(id view, id window);
// The transform from the view's coordinates to its window's (origin bottom left).
CGAffineTransform ViewToWindow(id view);
// From the superview's coordinates (the window's for a top view) to the view's own.
CGAffineTransform ViewToSuperview(id view);
// Draws the view and its visible subviews into `context`: `toDevice` maps the
// view's coordinates to the context's device space; only the parts inside
// `dirty` (device rectangles) are drawn, and nothing outside `clip`.
void DrawView(id view, CGContextRef context, CGAffineTransform toDevice, CGRect clip,
              const std::vector<CGRect>& dirty, double scale);
// The view's tracking areas (not retained for the caller).
const std::vector<id>& TrackingAreas(id view);
// Whether the view or one of its ancestors is hidden.
bool IsHiddenOrHasHiddenAncestor(id view);
bool IsDescendantOf(id view, id ancestor);
// Visits the view and every descendant, parents first.
void ForEachView(id view, const std::function<void(id)>& visit);

// Forgets what the dragging code keeps of the view (its dragged types; the
// running drag's destination): the view is going away.
void ViewForgetDragging(id view);

// Windows.
// A region of the window (window coordinates) needs display; a display pass is
// queued on the main run loop.
void InvalidateWindow(id window, CGRect rect);
// Forgets every reference the window keeps to the view (first responder, mouse
// targets, tracking state): the view is leaving the window.
void WindowForgetView(id window, id view);
double WindowScale(id window);

// Controls.
// A cairo context over the current graphics context that draws in the view's
// own coordinates turned so that y grows downwards from the top of its bounds
// (flipped views are drawn as they are); null outside a drawing pass.
// EndCairo finishes it.
cairo_t* BeginCairo(id view);
void EndCairo(cairo_t* cr);
// Selects the font (the UI font for null) into `cr`.
void SetCairoFont(cairo_t* cr, CTFontRef font);
// The advance of the UTF-8 text in the font selected into `cr`.
double TextWidth(cairo_t* cr, const std::string& text);
// A cairo context on a 1x1 scratch surface for measuring text.
cairo_t* MeasuringCairo();

}  // namespace pf::appkit::internal
