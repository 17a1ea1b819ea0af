#pragma once
// The curve graph: one curve of the model drawn as a line, as bars or as a
// filled area over the axes of its curve viewer. The graphics samples the
// curve evenly in pixels (times an oversampling ratio on a continuous x
// axis, exactly on the axis positions on a discrete one) and asks the viewer
// for the normalised y position of each sample, so every axis setting (log
// scale, reverse, zoom, offset, quantisation) acts through the viewer.
// Positions that are not finite leave the area steeply: -inf is drawn at
// -1, +inf and NaN at 2 (a full height below or above).
//
// One paint spends a bounded time on sampling, whatever one evaluation of
// the curve costs (a long formula): past kSamplingBudget seconds the step
// between samples doubles each further kSamplingSlice seconds, so a costly
// curve is drawn whole with fewer samples instead of holding the main loop.
// Once the work the paint belongs to (Core::CWorkBudget, current on the
// thread) is past its deadline, sampling stops: what was sampled is drawn,
// the rest is left blank, and the paint's owner says that it stopped.
//
// Thread safety: the main thread only.
// Lifetime: the viewer must outlive the graphics; the curve is not owned.

#include <Omber/Core/Color.h>
#include <Omber/Core/Command.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/DataModel/Controls/CurveViewer.h>
#include <Omber/DataModel/GUIWidgets/CurveStyleGraphics.h>
#include <Omber/DataModel/GUIWidgets/GraphUtils.h>
#include <Omber/GUI/LightWidget.h>
#include <Omber/Graphics/2DGraphics.h>
#include <Omber/Graphics/DrawSurface.h>
#include <Omber/Graphics/DrawSurfaceLegacy.h>

namespace Omber::DataModel::GUIWidgets {

class CCurveGraphics : public CCurveStyleGraphics {
 public:
  enum EGraphStyle { kCurve = 0, kBargraph = 1, kFilled = 2 };

  static constexpr double kSamplingBudget = 0.1;
  static constexpr double kSamplingSlice = 0.02;
  // The clock a paint's sampling time is read from, in seconds (null: the
  // steady clock); for tests.
  static void SetSamplingClock(double (*clock)());

  explicit CCurveGraphics(Controls::ICurveViewer& viewer);
  ~CCurveGraphics() override;

  void Draw(Graphics::IDrawSurface& surface) const override;
  bool ContainsPoint(Core::C2DPoint const& point) const override;

  // Each raises the graphics changed event when the value changes.
  void SetGraphStyle(EGraphStyle style);
  void SetOverSamplingRatio(float ratio);
  EGraphStyle GetGraphStyle() const { return graphStyle_; }

  // The pixels by which the zoomed drawing overflows the widget.
  double GetXExtraPixels() const;
  double GetYExtraPixels() const;

 private:
  double Pixel(double x, int length, int range) const;
  void DrawCurve(Graphics::IDrawSurface& surface, int n, double step, int length, int range) const;
  void DrawBargraph(Graphics::IDrawSurface& surface, double step, int length, int range) const;
  void DrawFilled(Graphics::IDrawSurface& surface, int n, double step, int length, int range) const;
  double BaselinePosition() const;

  Controls::ICurveViewer& viewer_;
  EGraphStyle graphStyle_ = kCurve;
  float overSamplingRatio_ = 1.0f;
};

class CGUICurveViewer : public GUI::CLightWidget {
 public:
  explicit CGUICurveViewer(Controls::IConstCaptureCurve* curve = nullptr);
  ~CGUICurveViewer() override;

  Graphics::I2DGraphics& GetGraphics() override { return graphics_; }
  Controls::CCurveViewer& GetViewer() { return curveViewer_; }
  CCurveGraphics& GetCurveGraphics() { return graphics_; }

 private:
  Controls::CCurveViewer curveViewer_;
  CCurveGraphics graphics_;
};

}  // namespace Omber::DataModel::GUIWidgets
