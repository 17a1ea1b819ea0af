/*
 * One object stands behind the settings, path, source, mask, transform and pattern factory
 * interfaces: their accessors return the surface itself, so calls made through them end up in one
 * list in the order they were made. Log turns a name and its numbers into one entry of that list.
 * Gradients are separate heap objects that hold a reference to the surface and write to the same
 * list, so the surface must outlive them. Nothing is drawn, and methods with empty bodies leave no
 * entry.
 */
#pragma once
// A drawing surface double that records every call as one line of text
// ("path.MoveTo(1,2)", "source.SetRGBA(1,0,0,0.5)", "FillPath"), numbers
// printed with %g, so that tests compare what a drawer asked of the surface.
// Gradients it makes record their own calls into the same log, prefixed with
// "pattern."; with `failPatterns` the factory returns null.

#include <Omber/Graphics/DrawSurface.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace Omber::Graphics::Testing {

// The helper interfaces are private bases, so outside code reaches them through the accessors and
// not by converting the surface; inside the class the conversion of *this is allowed.
class CCallLogSurface : public IDrawSurface,
                        IDrawSettings,
                        IDrawPath,
                        IDrawPatternSelect,
                        IDrawTransform,
                        IDrawPatternFactory {
 public:
  std::vector<std::string> calls;
  // Affects only the two gradient factories. The request is logged before null is returned, so a
  // test can check both the attempt and what the caller does without a pattern.
  bool failPatterns = false;
  double pixelScale = 1.0;

  void* CastTo(char const*) override { return nullptr; }
  void const* CastTo(char const*) const override { return nullptr; }

  IDrawSettings& settings() override { return *this; }
  IDrawPath& path() override { return *this; }
  IDrawPatternSelect& source() override { return *this; }
  // Shares its object with source(), so a colour set through mask() is logged with the prefix
  // "source." as well.
  IDrawPatternSelect& mask() override { return *this; }
  IDrawTransform& transform() override { return *this; }
  // Throws a string literal, a char const* that a handler for std::exception does not catch.
  IDrawClipping& clipRegion() override { throw "unused"; }
  IDrawFont& font() override { throw "unused"; }
  IDrawPatternFactory& patterns() override { return *this; }

  void Paint() override { Log("Paint"); }
  void PaintWithAlpha(double a) override { Log("PaintWithAlpha", {a}); }
  void PaintWithMask() override { Log("PaintWithMask"); }
  void StrokePath() override { Log("StrokePath"); }
  void FillPath() override { Log("FillPath"); }
  void ClipWithPath() override { Log("ClipWithPath"); }
  // The text is left out of the entry, so a comparison shows that something was written but not
  // what.
  void WriteText(char const*) override { Log("WriteText"); }
  void SaveState() override { Log("SaveState"); }
  void RestoreState() override { Log("RestoreState"); }
  void PushGroup() override { Log("PushGroup"); }
  // Leaves no entry, unlike PushGroup, and the caller gets null for the group.
  IDrawPattern* PopGroup() override { return nullptr; }
  void NextPage() override {}
  void Flush() override {}
  void Refresh() override {}
  // The same scale is reported for both axes, so a test can imitate a raster whose pixels are not
  // one unit wide.
  Geometry::XYPair<double> GetRasterPixelSize() const override { return {pixelScale, pixelScale}; }

  // Settings.
  void SetAntialias(AntialiasMode) override {}
  void SetOperator(BlendMode) override {}
  // Enum values are logged as numbers, so the expected strings depend on the enumerators' values.
  void SetFillRule(FillRule rule) override { Log("settings.SetFillRule", {static_cast<double>(rule)}); }
  void SetTolerance(double) override {}
  void SetLineWidth(double w) override { Log("settings.SetLineWidth", {w}); }
  void SetLineCap(LineCapStyle) override {}
  void SetLineJoin(LineJoinStyle) override {}
  void SetDash(double const*, int, double) override {}

  // Path.
  void MoveTo(double x, double y) override { Log("path.MoveTo", {x, y}); }
  void LineTo(double x, double y) override { Log("path.LineTo", {x, y}); }
  void CurveTo(double a, double b, double c, double d, double e, double f) override {
    Log("path.CurveTo", {a, b, c, d, e, f});
  }
  // Arcs, relative moves and path text leave no trace, so their absence from the log does not
  // prove that a drawer never asked for them.
  void Arc(double, double, double, double, double) override {}
  void ArcNegative(double, double, double, double, double) override {}
  void Rectangle(double x, double y, double w, double h) override { Log("path.Rectangle", {x, y, w, h}); }
  void RelMoveTo(double, double) override {}
  void RelLineTo(double, double) override {}
  void RelCurveTo(double, double, double, double, double, double) override {}
  void Text(char const*) override {}
  void NewSubPath() override { Log("path.NewSubPath"); }
  void Close() override { Log("path.Close"); }
  // Records the request to clear the path; the entries logged so far are kept.
  void Clear() override { Log("path.Clear"); }
  Geometry::Rectangle<double> GetExtent() const override { return {}; }

  // Source.
  void SetRGB(double r, double g, double b) override { Log("source.SetRGB", {r, g, b}); }
  void SetRGBA(double r, double g, double b, double a) override { Log("source.SetRGBA", {r, g, b, a}); }
  void SetBitmap(IBitmap const&, double x, double y, PatternExtend extend, PatternFilter filter) override {
    Log("source.SetBitmap", {x, y, static_cast<double>(extend), static_cast<double>(filter)});
  }

  // Transform.
  void Translate(double x, double y) override { Log("transform.Translate", {x, y}); }
  void Scale(double x, double y) override { Log("transform.Scale", {x, y}); }
  void Rotate(double a) override { Log("transform.Rotate", {a}); }

  // Patterns.
  IDrawPattern* NewRGB(double, double, double) override { return nullptr; }
  IDrawPattern* NewRGBA(double, double, double, double) override { return nullptr; }
  IDrawPattern* NewBitmap(IBitmap const&, double, double) override { return nullptr; }
  // The caller owns the returned pattern. Deleting it adds "pattern.delete", which lets a test
  // check that a gradient is released and at what point.
  IGradientDrawPattern* NewLinearGradient(double x0, double y0, double x1, double y1) override {
    Log("patterns.NewLinearGradient", {x0, y0, x1, y1});
    return failPatterns ? nullptr : new CPattern(*this);
  }
  IGradientDrawPattern* NewRadialGradient(double a, double b, double c, double d, double e,
                                          double f) override {
    Log("patterns.NewRadialGradient", {a, b, c, d, e, f});
    return failPatterns ? nullptr : new CPattern(*this);
  }

  // Stores a name without arguments bare and otherwise appends them in parentheses: "path.MoveTo"
  // with 1 and 0.5 becomes "path.MoveTo(1,0.5)". The format keeps six significant digits, so
  // 0.1234567 is logged as 0.123457 and 1000000 as 1e+06, and expected strings must use that form.
  void Log(std::string name, std::initializer_list<double> args = {}) {
    if (args.size() > 0) {
      name += "(";
      bool first = true;
      for (double v : args) {
        char buffer[64];
        std::snprintf(buffer, sizeof(buffer), "%s%g", first ? "" : ",", v);
        name += buffer;
        first = false;
      }
      name += ")";
    }
    calls.push_back(name);
  }

 private:
  class CPattern : public IGradientDrawPattern {
   public:
    explicit CPattern(CCallLogSurface& owner) : owner_(owner) {}
    ~CPattern() override { owner_.Log("pattern.delete"); }
    void SelectAsSource() override { owner_.Log("pattern.SelectAsSource"); }
    void SelectAsMask() override {}
    void SetExtend(PatternExtend e) override { owner_.Log("pattern.SetExtend", {static_cast<double>(e)}); }
    void SetFilter(PatternFilter) override {}
    void AddColorStopRGB(double o, double r, double g, double b) override {
      owner_.Log("pattern.AddColorStopRGB", {o, r, g, b});
    }
    void AddColorStopRGBA(double o, double r, double g, double b, double a) override {
      owner_.Log("pattern.AddColorStopRGBA", {o, r, g, b, a});
    }

   private:
    CCallLogSurface& owner_;
  };
};

}  // namespace Omber::Graphics::Testing
