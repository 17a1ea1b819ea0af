#pragma once
// The vector drawing surface that every picture of the editor is painted
// through: an immediate-mode context in cairo's model with one current path,
// one current source, an optional mask, a graphics state (line settings,
// operator, transform, clip, font) kept by SaveState/RestoreState, and groups
// that render to an intermediate pattern.
//
// The surface is split into facets (settings, path, source and mask
// selectors, transform, clipping, font, pattern factory), each reached
// through an accessor; they carry no state of their own and live as long as
// the surface. Coordinates: user space has its origin at the target's
// top-left corner, x to the right, y downwards, one unit per logical pixel.
// Angles are degrees; colour components and alphas are doubles from 0 to 1,
// not premultiplied. Texts are UTF-8 and are normalised to form C before
// they are drawn or measured.
//
// Ownership: patterns returned by PopGroup and by the pattern factory belong
// to the caller and must be deleted before the surface that made them.
//
// Failure: only pattern construction (null) and CastTo (null) report
// failure. A drawing error (an unbalanced RestoreState, for example) puts the
// surface in an error state in which all later drawing is ignored and
// measures are zeros.
//
// Thread safety: a surface, its facets and its patterns are used by one
// thread at a time (the painting thread); nothing locks. Not real-time safe.

#include <Omber/Graphics/Geometry.h>
#include <Omber/Runtime/DynamicObject.h>
#include <Omber/Runtime/TypeInfo.h>

// The native objects a surface hands out through CastTo; declared here so
// that callers need no cairo or platform header.
struct _cairo;
struct CGContext;
typedef const struct __CTFont* CTFontRef;

namespace Omber::Graphics {

class IBitmap;
class IFont;

// The enumerations keep cairo's numeric values and are handed to it as they are.
enum AntialiasMode {
  kAntialiasDefault = 0,
  kAntialiasNone = 1,
  kAntialiasGray = 2,
  kAntialiasSubpixel = 3,
  kAntialiasFast = 4,
  kAntialiasGood = 5,
  kAntialiasBest = 6,
};

// The compositing operator, in cairo's order (0 clear ... 28 luminosity).
enum BlendMode {
  kDrawOpClear = 0,
  kDrawOpSource = 1,
  kDrawOpOver = 2,
  kDrawOpIn = 3,
  kDrawOpOut = 4,
  kDrawOpAtop = 5,
  kDrawOpDest = 6,
  kDrawOpDestOver = 7,
  kDrawOpDestIn = 8,
  kDrawOpDestOut = 9,
  kDrawOpDestAtop = 10,
  kDrawOpXor = 11,
  kDrawOpAdd = 12,
  kDrawOpSaturate = 13,
  kDrawOpMultiply = 14,
  kDrawOpScreen = 15,
  kDrawOpOverlay = 16,
  kDrawOpDarken = 17,
  kDrawOpLighten = 18,
  kDrawOpColorDodge = 19,
  kDrawOpColorBurn = 20,
  kDrawOpHardLight = 21,
  kDrawOpSoftLight = 22,
  kDrawOpDifference = 23,
  kDrawOpExclusion = 24,
  kDrawOpHue = 25,
  kDrawOpSaturation = 26,
  kDrawOpColor = 27,
  kDrawOpLuminosity = 28,
};

enum FillRule { kFillRuleWinding = 0, kFillRuleEvenOdd = 1 };
enum LineCapStyle { kLineCapButt = 0, kLineCapRound = 1, kLineCapSquare = 2 };
enum LineJoinStyle { kLineJoinMiter = 0, kLineJoinRound = 1, kLineJoinBevel = 2 };
enum PatternExtend { kExtendNone = 0, kExtendRepeat = 1, kExtendReflect = 2, kExtendPad = 3 };
enum PatternFilter {
  kFilterFast = 0,
  kFilterGood = 1,
  kFilterBest = 2,
  kFilterNearest = 3,
  kFilterBilinear = 4,
  kFilterGaussian = 5,
};
// Value 2 (oblique) passes through as well.
enum FontSlant { kFontSlantNormal = 0, kFontSlantItalic = 1, kFontSlantOblique = 2 };
enum FontWeight { kFontWeightNormal = 0, kFontWeightBold = 1 };
// kTextBoundaries: the ink box of the text; kTextAsTypographicLine: the box
// of a whole line, from the font's ascent to its descent.
enum TextExtentMode { kTextBoundaries = 0, kTextAsTypographicLine = 1 };

class IDrawSettings {
 public:
  virtual void SetAntialias(AntialiasMode mode) = 0;
  virtual void SetOperator(BlendMode mode) = 0;
  virtual void SetFillRule(FillRule rule) = 0;
  // Curve flattening tolerance in device pixels (default 0.1).
  virtual void SetTolerance(double tolerance) = 0;
  // In user units (default 2).
  virtual void SetLineWidth(double width) = 0;
  virtual void SetLineCap(LineCapStyle cap) = 0;
  virtual void SetLineJoin(LineJoinStyle join) = 0;
  // Alternate on and off lengths in user units; count 0 switches dashing off.
  // The array is copied.
  virtual void SetDash(double const* dashes, int count, double offset) = 0;
  virtual ~IDrawSettings() = default;
};

// Each operation acts inside the current transform: the last call acts
// first on coordinates.
class IDrawTransform {
 public:
  virtual void Translate(double dx, double dy) = 0;
  virtual void Scale(double sx, double sy) = 0;
  // Clockwise on screen: positive angles turn the x axis towards the y axis.
  virtual void Rotate(double degrees) = 0;
  virtual ~IDrawTransform() = default;
};

class IDrawClipRectanglesIterator;

class IDrawClipping {
 public:
  // The clip's bounding box in user space; a zero width or height means that
  // nothing can be drawn.
  virtual Geometry::Rectangle<double> GetBox() const = 0;
  // An iterator over the clip's rectangles, owned by the caller, or null when
  // the surface cannot list them.
  virtual IDrawClipRectanglesIterator* BuildRectanglesIterator() const = 0;
  virtual bool Contains(double x, double y) const = 0;
  virtual ~IDrawClipping() = default;
};

class IDrawFont {
 public:
  // The box of `text` drawn with the current font from the current point
  // taken as 0, 0 (baseline at y = 0, so the top is negative): origin.x is
  // min(x bearing, 0), size.x the x advance plus max(-x bearing, 0); in
  // kTextBoundaries mode origin.y is the y bearing and size.y the ink height,
  // in kTextAsTypographicLine mode origin.y is -ascent and size.y ascent plus
  // descent. Any other mode measures ink boundaries.
  virtual Geometry::Rectangle<double> GetTextExtents(char const* text, TextExtentMode mode) const = 0;
  // The size of GetTextExtents for the same arguments.
  virtual Geometry::XYPair<double> GetTextSize(char const* text, TextExtentMode mode) const = 0;
  // The simple face selection by family name, slant and weight.
  virtual void SelectFontFace(char const* family, FontSlant slant, FontWeight weight) = 0;
  // The em size in user units.
  virtual void SetFontSize(double size) = 0;
  // A Core Text font at its own em size; null returns to the default face
  // (the size stays).
  virtual void SetOSFont(CTFontRef font) = 0;
  // A framework font; null behaves as SetOSFont(null).
  virtual void SetFont(IFont const* font) = 0;
  virtual ~IDrawFont() = default;
};

class IDrawPattern {
 public:
  virtual void SelectAsSource() = 0;
  // Makes the pattern the surface's mask for PaintWithMask; the surface keeps
  // its own reference, so the pattern object may be deleted afterwards.
  virtual void SelectAsMask() = 0;
  virtual void SetExtend(PatternExtend extend) = 0;
  virtual void SetFilter(PatternFilter filter) = 0;
  virtual ~IDrawPattern() = default;
};

// Offsets run from 0 (start point, first circle) to 1 (end point, second
// circle); stops at one offset keep their order of addition.
class IGradientDrawPattern : public virtual IDrawPattern {
 public:
  virtual void AddColorStopRGB(double offset, double r, double g, double b) = 0;
  virtual void AddColorStopRGBA(double offset, double r, double g, double b, double a) = 0;
};

// Every result is a new pattern owned by the caller, or null on failure.
class IDrawPatternFactory {
 public:
  virtual IDrawPattern* NewRGB(double r, double g, double b) = 0;
  virtual IDrawPattern* NewRGBA(double r, double g, double b, double a) = 0;
  // The bitmap with its top-left corner at user point (x, y); extend none and
  // the good filter until changed.
  virtual IDrawPattern* NewBitmap(IBitmap const& bitmap, double x, double y) = 0;
  virtual IGradientDrawPattern* NewLinearGradient(double x0, double y0, double x1, double y1) = 0;
  virtual IGradientDrawPattern* NewRadialGradient(double cx0, double cy0, double radius0, double cx1,
                                                  double cy1, double radius1) = 0;
  virtual ~IDrawPatternFactory() = default;
};

// The surface's current path, in user units.
class IDrawPath {
 public:
  virtual void MoveTo(double x, double y) = 0;
  virtual void LineTo(double x, double y) = 0;
  // A cubic Bezier curve from the current point through two control points.
  virtual void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) = 0;
  // An arc from angle1 to angle2 (degrees) in the direction of increasing
  // angles, joined by a line from the current point when there is one.
  virtual void Arc(double xc, double yc, double radius, double angle1, double angle2) = 0;
  // The same in the direction of decreasing angles.
  virtual void ArcNegative(double xc, double yc, double radius, double angle1, double angle2) = 0;
  // A closed sub-path.
  virtual void Rectangle(double x, double y, double width, double height) = 0;
  virtual void RelMoveTo(double dx, double dy) = 0;
  virtual void RelLineTo(double dx, double dy) = 0;
  virtual void RelCurveTo(double dx1, double dy1, double dx2, double dy2, double dx3, double dy3) = 0;
  // The outlines of UTF-8 text in the current font at the current point.
  virtual void Text(char const* text) = 0;
  virtual void NewSubPath() = 0;
  virtual void Close() = 0;
  virtual void Clear() = 0;
  // The bounds of the path as corners: left, top, right and bottom in
  // origin.x, origin.y, size.x and size.y.
  virtual Geometry::Rectangle<double> GetExtent() const = 0;
  virtual ~IDrawPath() = default;
};

class IDrawPatternSelect {
 public:
  virtual void SetRGB(double r, double g, double b) = 0;
  virtual void SetRGBA(double r, double g, double b, double a) = 0;
  // The bitmap placed so that its pixel (x, y) falls on user point 0, 0 (its
  // top-left corner at (-x, -y), unlike NewBitmap). Nothing changes when the
  // bitmap cannot be shown.
  virtual void SetBitmap(IBitmap const& bitmap, double x, double y, PatternExtend extend,
                         PatternFilter filter) = 0;
  virtual ~IDrawPatternSelect() = default;
};

class IDrawSurface : public virtual Runtime::IDynamicObject {
 public:
  // The native handle for the type ids of TTypeInfo<_cairo> (the cairo
  // context, not retained), TTypeInfo<CGContext> (the Core Graphics context
  // behind the target, or null) and TTypeInfo<IBitmap> (a bitmap view of the
  // target kept by the surface, or null); null for any other id and for null.
  void* CastTo(char const* typeId) override = 0;
  void const* CastTo(char const* typeId) const override = 0;
  ~IDrawSurface() override = default;

  virtual IDrawSettings& settings() = 0;
  virtual IDrawPath& path() = 0;
  virtual IDrawPatternSelect& source() = 0;
  virtual IDrawPatternSelect& mask() = 0;
  virtual IDrawTransform& transform() = 0;
  virtual IDrawClipping& clipRegion() = 0;
  virtual IDrawFont& font() = 0;
  virtual IDrawPatternFactory& patterns() = 0;

  // The current source everywhere inside the clip.
  virtual void Paint() = 0;
  virtual void PaintWithAlpha(double alpha) = 0;
  // The source through the current mask; Paint() when no mask was ever set.
  virtual void PaintWithMask() = 0;
  // Stroking, filling and clipping keep the current path.
  virtual void StrokePath() = 0;
  virtual void FillPath() = 0;
  virtual void ClipWithPath() = 0;
  // UTF-8 text with its baseline origin at the current point, which advances.
  virtual void WriteText(char const* text) = 0;
  // Settings, transform, clip, source and font; not the path and not the
  // mask. Calls must be balanced.
  virtual void SaveState() = 0;
  virtual void RestoreState() = 0;
  // Drawing goes to an intermediate transparent group until PopGroup, which
  // returns it as a new pattern owned by the caller (null on failure).
  virtual void PushGroup() = 0;
  virtual IDrawPattern* PopGroup() = 0;
  // Ends the page of page-oriented targets; no visible effect elsewhere.
  virtual void NextPage() = 0;
  // Finishes pending drawing so that the native target holds the result;
  // call before native code reads or draws on the target.
  virtual void Flush() = 0;
  // The native target was changed behind the surface's back.
  virtual void Refresh() = 0;
  // Device pixels per user unit along x and y under the current transform;
  // 0, 0 without a target.
  virtual Geometry::XYPair<double> GetRasterPixelSize() const = 0;
};

}  // namespace Omber::Graphics

OMBER_DECLARE_TYPE_INFO(_cairo);
OMBER_DECLARE_TYPE_INFO(CGContext);
OMBER_DECLARE_TYPE_INFO(Omber::Graphics::IBitmap);
