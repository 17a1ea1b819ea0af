/*
 * Passes drawing calls on to one cairo context, which holds the transform, clip, source, font and
 * line settings. The mask is the exception: cairo has no current mask, so the surface keeps that
 * pattern itself and applies it in PaintWithMask. Pattern wrappers and the two selector objects
 * feed either the context's source or this mask. Fonts reach the context through one shared
 * routine that keeps the text options set at construction. Flush and Refresh belong around drawing
 * that others do on the same target without cairo.
 */
#include <Omber/Graphics/CairoDrawSurface.h>
#include <Omber/Graphics/CairoUtils.h>
#include <Omber/Graphics/Font.h>
#include <Omber/Graphics/FontDescription.h>
#include <Omber/Graphics/GraphicsOSUtils.h>

#include <Platform/CoreText/CTFont.h>
#include <Platform/cairo/cairo-quartz.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Omber::Graphics {

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

// Lets one cairo pattern serve as source or as mask of the surface that made it. The receiving
// side takes its own reference, so a wrapper may be deleted right after selection. Changes made
// through the wrapper later reach the same cairo pattern, even while it is selected.
class CairoPattern : public virtual IDrawPattern {
 public:
  // Takes a reference of its own to `pattern`.
  CairoPattern(CairoDrawSurface& surface, cairo_pattern_t* pattern)
      : surface_(surface), pattern_(cairo_pattern_reference(pattern)) {}
  // A copy would share the single reference and destroy it twice.
  CairoPattern(CairoPattern const&) = delete;
  CairoPattern& operator=(CairoPattern const&) = delete;
  ~CairoPattern() override { cairo_pattern_destroy(pattern_); }

  void SelectAsSource() override { surface_.SetSourcePattern(pattern_); }
  void SelectAsMask() override { surface_.SetMaskPattern(pattern_); }
  void SetExtend(PatternExtend extend) override {
    // Cast by number, here and for the filter: the enumerators must keep the values of cairo's
    // own.
    cairo_pattern_set_extend(pattern_, static_cast<cairo_extend_t>(extend));
  }
  void SetFilter(PatternFilter filter) override {
    cairo_pattern_set_filter(pattern_, static_cast<cairo_filter_t>(filter));
  }

 protected:
  CairoDrawSurface& surface_;
  cairo_pattern_t* pattern_;
};

// Adding a stop to a pattern that is no gradient puts it into cairo's error state, so just the
// linear and radial factories build this wrapper.
class CairoGradientPattern : public CairoPattern, public virtual IGradientDrawPattern {
 public:
  using CairoPattern::CairoPattern;
  void AddColorStopRGB(double offset, double r, double g, double b) override {
    cairo_pattern_add_color_stop_rgb(pattern_, offset, r, g, b);
  }
  void AddColorStopRGBA(double offset, double r, double g, double b, double a) override {
    cairo_pattern_add_color_stop_rgba(pattern_, offset, r, g, b, a);
  }
};

// Wraps a new cairo pattern (dropping the creation reference in every case);
// null when cairo failed.
template <class Wrapper>
Wrapper* Wrap(CairoDrawSurface& surface, cairo_pattern_t* pattern) {
  if (pattern == nullptr) return nullptr;
  Wrapper* result = nullptr;
  // cairo reports failure through an error pattern, not null, so the status decides. The wrapper
  // adds its reference before the creation reference goes: the count runs 1, 2, 1.
  if (cairo_pattern_status(pattern) == CAIRO_STATUS_SUCCESS) result = new Wrapper(surface, pattern);
  cairo_pattern_destroy(pattern);
  return result;
}

}  // namespace

// maskSelector_ gets *this before construction is complete, which works because it merely stores
// the reference. The source selector takes a context reference of its own.
CairoDrawSurface::CairoDrawSurface(cairo_t* cr)
    : cr_(cairo_reference(cr)), path_(cr), maskSelector_(*this), sourceSelector_(cr) {
  // Text metrics are neither hinted nor rounded to device pixels, so that a
  // text measured at one device scale has the same size at every other:
  // skins are laid out by these measures.
  cairo_font_options_t* options = cairo_font_options_create();
  // Starts from the options already set on the context, so that only the two hinting settings
  // change.
  cairo_get_font_options(cr_, options);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_set_font_options(cr_, options);
  cairo_font_options_destroy(options);
}

CairoDrawSurface::~CairoDrawSurface() {
  if (cr_ != nullptr) cairo_destroy(cr_);
  // Touches just the mask pattern and not the context, so it can run after cr_ is dropped, or when
  // cr_ is null.
  SetMaskPattern(nullptr);
  delete bitmapView_;
  bitmapView_ = nullptr;
}

// Type ids are compared as text, so equal ids at different addresses match. The pointers returned
// are borrowed: no reference is added for the caller, and the bitmap view is deleted with the
// surface.
void* CairoDrawSurface::CastTo(char const* typeId) {
  if (typeId == nullptr) return nullptr;
  if (std::strcmp(typeId, Runtime::TTypeInfo<_cairo>::id) == 0) return cr_;
  if (std::strcmp(typeId, Runtime::TTypeInfo<CGContext>::id) == 0)
    return CairoUtils::GetOSContextFromCairo(cr_);
  if (std::strcmp(typeId, Runtime::TTypeInfo<IBitmap>::id) == 0) {
    // A failed attempt is not remembered: the next request tries again.
    if (bitmapView_ == nullptr) bitmapView_ = CairoUtils::BuildBitmapObjectFromCairo(cr_);
    // Leaves as void* made from an IBitmap*; the caller must cast it back to exactly that type,
    // because virtual bases can lie at other addresses.
    return bitmapView_;
  }
  return nullptr;
}

void const* CairoDrawSurface::CastTo(char const* typeId) const {
  return const_cast<CairoDrawSurface*>(this)->CastTo(typeId);
}

IDrawPatternSelect& CairoDrawSurface::source() {
  return sourceSelector_;
}

IDrawPatternSelect& CairoDrawSurface::mask() {
  return maskSelector_;
}

void CairoDrawSurface::Paint() {
  cairo_paint(cr_);
}

void CairoDrawSurface::PaintWithAlpha(double alpha) {
  cairo_paint_with_alpha(cr_, alpha);
}

// Without a mask this equals Paint. With one, the current source is painted through the mask's
// alpha; the mask's colours play no part.
void CairoDrawSurface::PaintWithMask() {
  if (maskPattern_ != nullptr)
    cairo_mask(cr_, maskPattern_);
  else
    cairo_paint(cr_);
}

void CairoDrawSurface::StrokePath() {
  CairoUtils::BoundedStroke(cr_);
}

void CairoDrawSurface::FillPath() {
  CairoUtils::BoundedFill(cr_);
}

void CairoDrawSurface::ClipWithPath() {
  // Intersects the clip with the path, so the clip can shrink but not grow; undo it with SaveState
  // before and RestoreState after. The path stays, so it can still be filled or stroked.
  cairo_clip_preserve(cr_);
}

void CairoDrawSurface::WriteText(char const* text) {
  CairoUtils::BoundedShowText(cr_, textConverter_, text);
}

// Covers what cairo keeps in its state. The current path and the surface's own mask are not
// included, so RestoreState does not bring back an earlier mask. An unmatched RestoreState puts
// the context into an error state.
void CairoDrawSurface::SaveState() {
  cairo_save(cr_);
}

void CairoDrawSurface::RestoreState() {
  cairo_restore(cr_);
}

void CairoDrawSurface::PushGroup() {
  // cairo saves its state here and restores it when the group is popped, so settings made inside
  // the group end with it.
  cairo_push_group(cr_);
}

IDrawPattern* CairoDrawSurface::PopGroup() {
  // Without a matching PushGroup cairo returns an error pattern, which becomes null here.
  return Wrap<CairoPattern>(*this, cairo_pop_group(cr_));
}

void CairoDrawSurface::NextPage() {
  cairo_show_page(cr_);
}

void CairoDrawSurface::Flush() {
  cairo_surface_t* target = cairo_get_target(cr_);
  if (target == nullptr) return;
  cairo_surface_flush(target);
  // The Core Graphics context returns to the state saved when its cairo
  // surface was made, and that state is saved again.
  if (CGContext* context = CairoUtils::GetOSContextFromCairo(cr_)) {
    // Restoring takes the saved state off the stack and saving puts it back, so the stack depth
    // stays the same however often Flush runs.
    CGContextRestoreGState(context);
    CGContextSaveGState(context);
  }
}

void CairoDrawSurface::Refresh() {
  // The counterpart of Flush: after pixels were changed behind cairo's back, it must discard what
  // it cached of them.
  if (cairo_surface_t* target = cairo_get_target(cr_)) cairo_surface_mark_dirty(target);
}

Geometry::XYPair<double> CairoDrawSurface::GetRasterPixelSize() const {
  if (cr_ == nullptr || cairo_get_target(cr_) == nullptr) return {0, 0};
  // Sends a (1, 1) distance through the transform, which ignores translation, then applies the
  // device scale. After Scale(2, 3) on a target with device scale 2 the result is (4, 6); a
  // mirrored axis gives a negative value.
  double dx = 1, dy = 1;
  cairo_user_to_device_distance(cr_, &dx, &dy);
  double sx = 1, sy = 1;
  cairo_surface_get_device_scale(cairo_get_target(cr_), &sx, &sy);
  return {dx * sx, dy * sy};
}

// The setters that take an enumeration cast it by number, so its values must stay equal to
// cairo's.
void CairoDrawSurface::SetAntialias(AntialiasMode mode) {
  cairo_set_antialias(cr_, static_cast<cairo_antialias_t>(mode));
}

void CairoDrawSurface::SetOperator(BlendMode mode) {
  cairo_set_operator(cr_, static_cast<cairo_operator_t>(mode));
}

void CairoDrawSurface::SetFillRule(FillRule rule) {
  cairo_set_fill_rule(cr_, static_cast<cairo_fill_rule_t>(rule));
}

void CairoDrawSurface::SetTolerance(double tolerance) {
  cairo_set_tolerance(cr_, tolerance);
}

void CairoDrawSurface::SetLineWidth(double width) {
  // Measured in user units when the stroke is made, so a Scale between this call and StrokePath
  // changes the visible width.
  cairo_set_line_width(cr_, width);
}

void CairoDrawSurface::SetLineCap(LineCapStyle cap) {
  cairo_set_line_cap(cr_, static_cast<cairo_line_cap_t>(cap));
}

void CairoDrawSurface::SetLineJoin(LineJoinStyle join) {
  cairo_set_line_join(cr_, static_cast<cairo_line_join_t>(join));
}

void CairoDrawSurface::SetDash(double const* dashes, int count, double offset) {
  // A count of 0 turns dashing off. Negative lengths, or lengths that are all zero, put the
  // context into an error state.
  cairo_set_dash(cr_, dashes, count, offset);
}

void CairoDrawSurface::Translate(double dx, double dy) {
  cairo_translate(cr_, dx, dy);
}

void CairoDrawSurface::Scale(double sx, double sy) {
  cairo_scale(cr_, sx, sy);
}

void CairoDrawSurface::Rotate(double degrees) {
  // fmod keeps the sign, so negative angles are moved up by a full turn: 450 becomes 90, and -90
  // becomes 270. Whole turns leave the transform alone.
  double a = std::fmod(degrees, 360.0);
  if (a < 0) a += 360.0;
  if (a == 0) return;
  cairo_matrix_t m;
  // The cosine of a rounded pi / 2 is about 6e-17 instead of 0, which would leave axis-aligned
  // shapes very slightly skewed. The matrix for 90 maps (1, 0) to (0, 1), a clockwise turn where y
  // points down.
  if (a == 90)
    cairo_matrix_init(&m, 0, 1, -1, 0, 0, 0);
  else if (a == 180)
    cairo_matrix_init(&m, -1, 0, 0, -1, 0, 0);
  else if (a == 270)
    cairo_matrix_init(&m, 0, -1, 1, 0, 0, 0);
  else
    cairo_matrix_init_rotate(&m, a * kRadiansPerDegree);
  cairo_transform(cr_, &m);
}

IDrawPattern* CairoDrawSurface::NewRGB(double r, double g, double b) {
  return Wrap<CairoPattern>(*this, cairo_pattern_create_rgb(r, g, b));
}

IDrawPattern* CairoDrawSurface::NewRGBA(double r, double g, double b, double a) {
  return Wrap<CairoPattern>(*this, cairo_pattern_create_rgba(r, g, b, a));
}

IDrawPattern* CairoDrawSurface::NewBitmap(IBitmap const& bitmap, double x, double y) {
  cairo_surface_t* source = CairoUtils::BuildCairoSourceSurfaceFromBitmap(bitmap, cairo_get_target(cr_));
  if (source == nullptr) return nullptr;
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(source);
  IDrawPattern* result = nullptr;
  if (pattern != nullptr) {
    cairo_matrix_t m;
    // A pattern matrix maps user space to pattern space, hence the minus signs: with x = 10, user
    // position 10 reads bitmap column 0, so the bitmap's corner lies at (x, y).
    cairo_matrix_init_translate(&m, -x, -y);
    cairo_pattern_set_matrix(pattern, &m);
    // Wrap drops the creation reference, so the pattern must not be destroyed here as well.
    result = Wrap<CairoPattern>(*this, pattern);
  }
  // The pattern keeps its own reference to the source surface.
  cairo_surface_destroy(source);
  return result;
}

IGradientDrawPattern* CairoDrawSurface::NewLinearGradient(double x0, double y0, double x1, double y1) {
  return Wrap<CairoGradientPattern>(*this, cairo_pattern_create_linear(x0, y0, x1, y1));
}

IGradientDrawPattern* CairoDrawSurface::NewRadialGradient(double cx0, double cy0, double radius0, double cx1,
                                                          double cy1, double radius1) {
  return Wrap<CairoGradientPattern>(*this, cairo_pattern_create_radial(cx0, cy0, radius0, cx1, cy1, radius1));
}

Geometry::XYPair<double> CairoDrawSurface::GetTextSize(char const* text, TextExtentMode mode) const {
  return GetTextExtents(text, mode).size;
}

Geometry::Rectangle<double> CairoDrawSurface::GetTextExtents(char const* text, TextExtentMode mode) const {
  cairo_text_extents_t const e = CairoUtils::BoundedTextExtents(cr_, textConverter_, text);
  // Spans from the pen start, or from ink left of it, to the advance. A bearing of -2 with an
  // advance of 30 gives x = -2 and width 32; a bearing of 1 gives x = 0 and width 30. y is
  // relative to the baseline, negative upwards.
  Geometry::Rectangle<double> r(std::min(e.x_bearing, 0.0), e.y_bearing,
                                std::max(-e.x_bearing, 0.0) + e.x_advance, e.height);
  // Uses the font's height instead of the ink's, so that each text in one font gets the same line
  // box: ascent 12 and descent 4 give y = -12 and height 16.
  if (mode == kTextAsTypographicLine) {
    cairo_font_extents_t f{};
    cairo_scaled_font_extents(cairo_get_scaled_font(cr_), &f);
    r.origin.y = -f.ascent;
    r.size.y = f.ascent + f.descent;
  }
  return r;
}

void CairoDrawSurface::SelectFontFace(char const* family, FontSlant slant, FontWeight weight) {
  // A null family would be an error to cairo and would stick to the context.
  cairo_select_font_face(cr_, family != nullptr ? family : "", static_cast<cairo_font_slant_t>(slant),
                         static_cast<cairo_font_weight_t>(weight));
}

void CairoDrawSurface::SetFontSize(double size) {
  cairo_set_font_size(cr_, size);
}

void CairoDrawSurface::SetOSFont(CTFontRef font) {
  if (font == nullptr) {
    // Returns to cairo's default face; size and antialiasing stay as they were.
    cairo_set_font_face(cr_, nullptr);
    return;
  }
  CFontDescription description;
  GraphicsOSUtils::GetFontDescription(font, description);
  _InternalSetFont(font, description);
}

void CairoDrawSurface::SetFont(IFont const* font) {
  if (font != nullptr)
    _InternalSetFont(font->GetOSFontRef(), font->description());
  else
    SetOSFont(nullptr);
}

void CairoDrawSurface::_InternalSetFont(CTFontRef font, IFontDescription const& description) {
  cairo_font_options_t* options = cairo_font_options_create();
  // Reads the current options first, so that the unhinted metrics chosen in the constructor
  // survive a font change.
  cairo_get_font_options(cr_, options);
  switch (description.GetQuality()) {
    case IFontDescription::kQualityDefault:
    case IFontDescription::kQualityClearType:
      cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_SUBPIXEL);
      break;
    case IFontDescription::kQualityAntialiased:
      cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
      break;
    case IFontDescription::kQualityNotAntialiased:
      cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
      break;
  }
  cairo_set_font_options(cr_, options);
  cairo_font_options_destroy(options);

  // Without a Core Text font the size is left as it is. Weights above 400 count as bold, so 500 is
  // bold and 400 is normal.
  if (font == nullptr) {
    SelectFontFace(description.GetFaceName(), description.IsItalic() ? kFontSlantItalic : kFontSlantNormal,
                   description.GetWeight() > 400 ? kFontWeightBold : kFontWeightNormal);
    return;
  }
  // A Core Graphics font carries no size, so the em size is set separately at the end. If either
  // conversion fails, the former face and size stay, though the antialiasing has already changed.
  CGFontRef graphicsFont = CTFontCopyGraphicsFont(font, nullptr);
  if (graphicsFont == nullptr) return;
  cairo_font_face_t* face = cairo_quartz_font_face_create_for_cgfont(graphicsFont);
  // The cairo face retains the font itself, and the context in turn references the face, so both
  // local references can go.
  CGFontRelease(graphicsFont);
  if (face == nullptr) return;
  cairo_set_font_face(cr_, face);
  cairo_font_face_destroy(face);
  SetFontSize(GraphicsOSUtils::GetFontEmSize(
      font, static_cast<CGContext*>(CastTo(Runtime::TTypeInfo<CGContext>::id))));
}

Geometry::Rectangle<double> CairoDrawSurface::GetBox() const {
  double x1, y1, x2, y2;
  // In user space, so the same clip gives other numbers after a Translate or Scale; an empty clip
  // gives all zeros.
  cairo_clip_extents(cr_, &x1, &y1, &x2, &y2);
  return Geometry::Rectangle<double>(x1, y1, x2 - x1, y2 - y1);
}

IDrawClipRectanglesIterator* CairoDrawSurface::BuildRectanglesIterator() const {
  return nullptr;
}

bool CairoDrawSurface::Contains(double x, double y) const {
  return cairo_in_clip(cr_, x, y) != 0;
}

void CairoDrawSurface::SetMaskPattern(cairo_pattern_t* pattern) {
  // The old mask goes before the new one is referenced, and both may be the same pattern, so the
  // caller must hold a reference of its own during the call. The wrappers and the mask selector
  // do.
  if (maskPattern_ != nullptr) cairo_pattern_destroy(maskPattern_);
  maskPattern_ = pattern != nullptr ? cairo_pattern_reference(pattern) : nullptr;
}

void CairoDrawSurface::SetSourcePattern(cairo_pattern_t* pattern) {
  cairo_set_source(cr_, pattern);
}

void CairoDrawSurface::CairoMaskPatternSelector::SetRGB(double r, double g, double b) {
  // Just the alpha of a mask counts, so any opaque colour lets the whole source through; with
  // SetRGBA an alpha of 0.5 makes PaintWithMask act like PaintWithAlpha(0.5).
  cairo_pattern_t* pattern = cairo_pattern_create_rgb(r, g, b);
  surface_.SetMaskPattern(pattern);
  cairo_pattern_destroy(pattern);
}

void CairoDrawSurface::CairoMaskPatternSelector::SetRGBA(double r, double g, double b, double a) {
  cairo_pattern_t* pattern = cairo_pattern_create_rgba(r, g, b, a);
  surface_.SetMaskPattern(pattern);
  cairo_pattern_destroy(pattern);
}

void CairoDrawSurface::CairoMaskPatternSelector::SetBitmap(IBitmap const& bitmap, double x, double y,
                                                           PatternExtend extend, PatternFilter filter) {
  cairo_surface_t* source =
      CairoUtils::BuildCairoSourceSurfaceFromBitmap(bitmap, cairo_get_target(surface_.cr_));
  // The previous mask stays in force when no source surface can be built.
  if (source == nullptr) return;
  if (cairo_pattern_t* pattern = cairo_pattern_create_for_surface(source)) {
    cairo_matrix_t m;
    // Here x and y are an offset into the bitmap: with x = 4, user position 0 reads bitmap column
    // 4. The source selector places its bitmap the same way, while NewBitmap takes the position of
    // the corner.
    cairo_matrix_init_translate(&m, x, y);
    cairo_pattern_set_matrix(pattern, &m);
    cairo_pattern_set_filter(pattern, static_cast<cairo_filter_t>(filter));
    cairo_pattern_set_extend(pattern, static_cast<cairo_extend_t>(extend));
    surface_.SetMaskPattern(pattern);
    cairo_pattern_destroy(pattern);
  }
  cairo_surface_destroy(source);
}

// Holds its own reference, so the context lives on in this selector even after a derived surface
// has cleared its cr_.
CairoDrawSurface::CairoSourcePatternSelector::CairoSourcePatternSelector(cairo_t* cr)
    : cr_(cairo_reference(cr)) {}

CairoDrawSurface::CairoSourcePatternSelector::~CairoSourcePatternSelector() {
  cairo_destroy(cr_);
}

void CairoDrawSurface::CairoSourcePatternSelector::SetRGB(double r, double g, double b) {
  cairo_set_source_rgb(cr_, r, g, b);
}

void CairoDrawSurface::CairoSourcePatternSelector::SetRGBA(double r, double g, double b, double a) {
  cairo_set_source_rgba(cr_, r, g, b, a);
}

void CairoDrawSurface::CairoSourcePatternSelector::SetBitmap(IBitmap const& bitmap, double x, double y,
                                                             PatternExtend extend, PatternFilter filter) {
  cairo_surface_t* source = CairoUtils::BuildCairoSourceSurfaceFromBitmap(bitmap, cairo_get_target(cr_));
  if (source == nullptr) return;
  // cairo creates the pattern inside this call, so filter and extend can be set only afterwards,
  // on the pattern read back from the context. That pattern is borrowed and must not be destroyed
  // here.
  cairo_set_source_surface(cr_, source, -x, -y);
  cairo_surface_destroy(source);
  if (cairo_pattern_t* pattern = cairo_get_source(cr_)) {
    cairo_pattern_set_filter(pattern, static_cast<cairo_filter_t>(filter));
    cairo_pattern_set_extend(pattern, static_cast<cairo_extend_t>(extend));
  }
}

}  // namespace Omber::Graphics
