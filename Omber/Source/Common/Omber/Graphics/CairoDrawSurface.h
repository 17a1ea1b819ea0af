#pragma once
// The drawing surface over a cairo context: nearly every operation of the
// surface and its facets is one cairo call. The context may draw into a Core
// Graphics context (a view, a bitmap) or into a plain cairo image; the
// surface does not care which.
//
// The settings, transform, clipping, font and pattern-factory facets are the
// surface itself; the path and the two pattern selectors are member objects.
// Patterns made by the surface refer back to it and must be deleted before
// it; their own cairo patterns survive it.
//
// Text is measured and drawn without hinted or rounded metrics, so that its
// size does not depend on the device scale.
//
// Thread safety: one thread at a time; nothing locks.

#include <Omber/Graphics/CairoPath.h>
#include <Omber/Graphics/DrawSurface.h>
#include <Omber/System/LocalSimpleUTF8Convert.h>

typedef struct _cairo_pattern cairo_pattern_t;

namespace Omber::Graphics {

class IFontDescription;

class CairoDrawSurface : public virtual IDrawSurface,
                         public virtual IDrawSettings,
                         public virtual IDrawTransform,
                         public virtual IDrawClipping,
                         public virtual IDrawFont,
                         public virtual IDrawPatternFactory {
 public:
  // Takes a reference of its own to `cr` (the caller keeps and later drops
  // its own).
  explicit CairoDrawSurface(cairo_t* cr);
  CairoDrawSurface(CairoDrawSurface const&) = delete;
  CairoDrawSurface& operator=(CairoDrawSurface const&) = delete;
  ~CairoDrawSurface() override;

  void* CastTo(char const* typeId) override;
  void const* CastTo(char const* typeId) const override;

  IDrawSettings& settings() override { return *this; }
  IDrawPath& path() override { return path_; }
  IDrawPatternSelect& source() override;
  IDrawPatternSelect& mask() override;
  IDrawTransform& transform() override { return *this; }
  IDrawClipping& clipRegion() override { return *this; }
  IDrawFont& font() override { return *this; }
  IDrawPatternFactory& patterns() override { return *this; }

  void Paint() override;
  void PaintWithAlpha(double alpha) override;
  void PaintWithMask() override;
  void StrokePath() override;
  void FillPath() override;
  void ClipWithPath() override;
  void WriteText(char const* text) override;
  void SaveState() override;
  void RestoreState() override;
  void PushGroup() override;
  IDrawPattern* PopGroup() override;
  void NextPage() override;
  void Flush() override;
  void Refresh() override;
  Geometry::XYPair<double> GetRasterPixelSize() const override;

  void SetAntialias(AntialiasMode mode) override;
  void SetOperator(BlendMode mode) override;
  void SetFillRule(FillRule rule) override;
  void SetTolerance(double tolerance) override;
  void SetLineWidth(double width) override;
  void SetLineCap(LineCapStyle cap) override;
  void SetLineJoin(LineJoinStyle join) override;
  void SetDash(double const* dashes, int count, double offset) override;

  // Right angles are applied as exact matrices, without rounding.
  void Translate(double dx, double dy) override;
  void Scale(double sx, double sy) override;
  void Rotate(double degrees) override;

  IDrawPattern* NewRGB(double r, double g, double b) override;
  IDrawPattern* NewRGBA(double r, double g, double b, double a) override;
  IDrawPattern* NewBitmap(IBitmap const& bitmap, double x, double y) override;
  IGradientDrawPattern* NewLinearGradient(double x0, double y0, double x1, double y1) override;
  IGradientDrawPattern* NewRadialGradient(double cx0, double cy0, double radius0, double cx1, double cy1,
                                          double radius1) override;

  Geometry::XYPair<double> GetTextSize(char const* text, TextExtentMode mode) const override;
  Geometry::Rectangle<double> GetTextExtents(char const* text, TextExtentMode mode) const override;
  void SelectFontFace(char const* family, FontSlant slant, FontWeight weight) override;
  void SetFontSize(double size) override;
  void SetOSFont(CTFontRef font) override;
  void SetFont(IFont const* font) override;

  Geometry::Rectangle<double> GetBox() const override;
  IDrawClipRectanglesIterator* BuildRectanglesIterator() const override;
  bool Contains(double x, double y) const override;

  // Replaces the mask (the surface takes its own reference; null clears it).
  void SetMaskPattern(cairo_pattern_t* pattern);
  // cairo_set_source on the context.
  void SetSourcePattern(cairo_pattern_t* pattern);
  // The common part of SetFont and SetOSFont: glyph antialiasing from the
  // description's quality, then the Core Text font at its em size, or, for a
  // null font, the face selected by the description's name and style.
  void _InternalSetFont(CTFontRef font, IFontDescription const& description);

  cairo_t* GetCairo() const { return cr_; }

 protected:
  // Null after a derived surface gave the context up.
  cairo_t* cr_;

 private:
  class CairoMaskPatternSelector : public virtual IDrawPatternSelect {
   public:
    explicit CairoMaskPatternSelector(CairoDrawSurface& surface) : surface_(surface) {}
    void SetRGB(double r, double g, double b) override;
    void SetRGBA(double r, double g, double b, double a) override;
    void SetBitmap(IBitmap const& bitmap, double x, double y, PatternExtend extend,
                   PatternFilter filter) override;

   private:
    CairoDrawSurface& surface_;
  };

  class CairoSourcePatternSelector : public virtual IDrawPatternSelect {
   public:
    explicit CairoSourcePatternSelector(cairo_t* cr);
    ~CairoSourcePatternSelector() override;
    CairoSourcePatternSelector(CairoSourcePatternSelector const&) = delete;
    CairoSourcePatternSelector& operator=(CairoSourcePatternSelector const&) = delete;
    void SetRGB(double r, double g, double b) override;
    void SetRGBA(double r, double g, double b, double a) override;
    void SetBitmap(IBitmap const& bitmap, double x, double y, PatternExtend extend,
                   PatternFilter filter) override;

   private:
    cairo_t* cr_;
  };

  CairoPath path_;
  cairo_pattern_t* maskPattern_ = nullptr;
  // Built on the first CastTo for the bitmap type id; owned.
  mutable IBitmap* bitmapView_ = nullptr;
  CairoMaskPatternSelector maskSelector_;
  CairoSourcePatternSelector sourceSelector_;
  // Holds the last normalised text.
  mutable System::LocalSimpleUTF8Convert textConverter_;
};

}  // namespace Omber::Graphics
