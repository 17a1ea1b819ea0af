#pragma once
// The parsed form of an SVG document (the "NSVG" structures) and the parser
// that builds it from text.
//
// A parsed image is a list of shapes in document order; every shape holds its
// outline as paths of cubic Bezier segments in the image's own pixels (the
// document's transforms, viewBox and units already applied), its fill and
// stroke paints, its opacity, its stroke width (already scaled) and its fill
// rule. It is what the SVG loader draws on a drawing surface and writes out
// as script source; nothing here rasterises.
//
// The parser reads the XML with tinyxml2 (no DTD, no external entities) and
// understands: lengths in px at 96 dpi (pt, pc, mm, cm, in, em, ex, %); the
// root's width, height, viewBox and preserveAspectRatio, a missing size being
// taken from the viewBox, else from the bounds of the shapes; the elements
// rect (rx, ry), circle, ellipse, line, polyline, polygon and path (commands
// M L H V C S Q T A Z, absolute and relative, all turned into cubics, Z
// adding the closing segment), g and nested svg as groups, nested
// transforms; style and presentation attributes; named, #rgb, #rrggbb and
// rgb() colours with fill- and stroke-opacity folded into the colour's alpha
// and `opacity` kept apart; linear and radial gradients referenced by
// url(#id), with href, gradientUnits, gradientTransform, spreadMethod and
// stops; display:none and visibility:hidden (the shape is kept with its
// visibility flag clear). The content of defs, and of the other elements
// that only define things (symbol, clipPath, mask, pattern, marker), is not
// drawn.
//
// Limits: element nesting deeper than kMaxNestingDepth, more than
// kMaxPointCount points and gradient stops (counted for every shape that
// uses them) in the whole image, or a number that does not fit a
// float make the document fail. Text that is not a well-formed XML document
// whose root element is "svg" fails; a well-formed document without shapes
// is an empty picture.
//
// Thread safety: the parser keeps no state between calls; any thread may
// call it. A parsed image is immutable once returned. Not real-time safe.

#include <memory>
#include <vector>

namespace Omber::Graphics {

enum NSVGPaintType {
  kNSVGPaintNone = 0,
  kNSVGPaintColor = 1,
  kNSVGPaintLinearGradient = 2,
  kNSVGPaintRadialGradient = 3,
};

enum NSVGSpread { kNSVGSpreadPad = 0, kNSVGSpreadReflect = 1, kNSVGSpreadRepeat = 2 };

enum NSVGFillRule { kNSVGFillRuleNonZero = 0, kNSVGFillRuleEvenOdd = 1 };

// Bit of NSVGShape::flags set when the shape is shown.
constexpr unsigned char kNSVGFlagsVisible = 1;

// Colours are 32-bit words: red in bits 0 to 7, green 8 to 15, blue 16 to
// 23, alpha 24 to 31 (not premultiplied).
struct NSVGGradientStop {
  unsigned int color = 0;
  float offset = 0.0f;
};

struct NSVGGradient {
  // The transform from user space (the image's pixels) into the gradient's
  // own space: (x, y) maps to (a x + c y + e, b x + d y + f) with
  // xform = {a, b, c, d, e, f}. A linear gradient runs from (0, 0) to (0, 1)
  // of its own space; a radial gradient is the unit circle around (0, 0).
  float xform[6] = {1, 0, 0, 1, 0, 0};
  unsigned char spread = kNSVGSpreadPad;
  // The focal point of a radial gradient, in the gradient's own space.
  float fx = 0.0f;
  float fy = 0.0f;
  std::vector<NSVGGradientStop> stops;
};

struct NSVGPaint {
  unsigned char type = kNSVGPaintNone;
  unsigned int color = 0;
  // Set for the two gradient types.
  std::shared_ptr<NSVGGradient const> gradient;
};

struct NSVGPath {
  // x then y: a start point followed by three points per cubic segment.
  std::vector<float> pts;
  bool closed = false;
  int GetPointCount() const { return static_cast<int>(pts.size() / 2); }
};

struct NSVGShape {
  unsigned char flags = kNSVGFlagsVisible;
  NSVGPaint fill;
  NSVGPaint stroke;
  float opacity = 1.0f;
  float strokeWidth = 1.0f;
  unsigned char fillRule = kNSVGFillRuleNonZero;
  std::vector<NSVGPath> paths;
};

struct NSVGImage {
  float width = 0.0f;
  float height = 0.0f;
  std::vector<NSVGShape> shapes;
};

namespace SVGParser {

constexpr int kMaxNestingDepth = 100;
constexpr int kMaxPointCount = 1 << 20;

// Parses a document held in memory; `dpi` converts physical units (96 is
// the CSS pixel). Null for a null text or a document that fails (above).
std::unique_ptr<NSVGImage> Parse(char const* text, double dpi = 96.0);

}  // namespace SVGParser

}  // namespace Omber::Graphics
