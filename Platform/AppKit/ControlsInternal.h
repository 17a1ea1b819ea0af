#pragma once
// Inside pfsystem only: what the controls share for measuring and drawing.

#include <Platform/CoreText/CTFont.h>
#include <Platform/Foundation/NSGeometry.h>
#include <Platform/Foundation/NSObject.h>

#include <cairo.h>

#include <string>

namespace pf::appkit::internal {

// The control's font (not retained): its own, or the system font.
CTFontRef ControlFont(id control);

struct TextMetrics {
  double width = 0;
  double ascent = 0;
  double descent = 0;
};
TextMetrics MeasureText(CTFontRef font, const std::string& text);

// A cairo context over the current graphics context, in the coordinates of
// `view` (flipped: origin top left), covering its bounds; null when there is
// no current bitmap context. End it with EndDrawing.
cairo_t* BeginDrawing(id view);
void EndDrawing(cairo_t* cr);

// Colours of the light theme.
struct Rgb {
  double r, g, b;
};
void SetColour(cairo_t* cr, Rgb colour);
// A rounded rectangle path inside `rect`, half a pixel in so a 1-point stroke is sharp.
void RoundedRectPath(cairo_t* cr, NSRect rect, double radius);
// Draws `text` with its left end at x, vertically centred on centreY.
void DrawText(cairo_t* cr, CTFontRef font, const std::string& text, double x, double centreY, Rgb colour);

// The accent colour (default buttons, checked boxes) and the text colours.
constexpr Rgb kAccent = {0.16, 0.45, 0.90};
constexpr Rgb kText = {0.0, 0.0, 0.0};
constexpr Rgb kDisabledText = {0.6, 0.6, 0.6};
constexpr Rgb kBorder = {0.62, 0.62, 0.62};

}  // namespace pf::appkit::internal
