#pragma once
// The XY curves viewer: a parametric plot of two curves of the model. For t
// from 0 to 1 the first curve's position at t gives the horizontal
// coordinate and the second's the vertical one (upwards), each through its
// own curve viewer. Points are drawn as dots (squares of the line width) or
// joined by segments. At most 65,536 points are computed per draw, and a
// position that is not finite is drawn as in the curve graph (-inf at -1,
// +inf and NaN at 2), never handed to the surface as such. Once the work the
// paint belongs to (Core::CWorkBudget, current on the thread) is past its
// deadline no more points are computed: those computed are drawn.
//
// Thread safety: the main thread only.
// Lifetime: the viewers must outlive the graphics.

#include <Omber/Core/Color.h>
#include <Omber/Core/Command.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/DataModel/Controls/CurveViewer.h>
#include <Omber/DataModel/GUIWidgets/CurveStyleGraphics.h>
#include <Omber/GUI/LightWidget.h>
#include <Omber/Graphics/2DGraphics.h>
#include <Omber/Graphics/DrawSurface.h>
#include <Omber/Graphics/DrawSurfaceLegacy.h>

namespace Omber::DataModel::GUIWidgets {

class CXYCurvesGraphics : public CCurveStyleGraphics {
 public:
  enum EGraphStyle { kDots = 0, kCurve = 1 };
  static constexpr int kMaxPointsCount = 65536;

  CXYCurvesGraphics(Controls::ICurveViewer& xViewer, Controls::ICurveViewer& yViewer);
  ~CXYCurvesGraphics() override;

  void Draw(Graphics::IDrawSurface& surface) const override;
  bool ContainsPoint(Core::C2DPoint const&) const override { return true; }

  // Each raises the graphics changed event when the value changes.
  void SetGraphStyle(EGraphStyle style);
  // Stored as given; a draw computes at most kMaxPointsCount points.
  void SetPointsCount(int count);
  EGraphStyle GetGraphStyle() const { return graphStyle_; }
  int GetPointsCount() const { return pointsCount_; }

  double GetXExtraPixels() const;
  double GetYExtraPixels() const;

 private:
  Controls::ICurveViewer& xViewer_;
  Controls::ICurveViewer& yViewer_;
  EGraphStyle graphStyle_ = kDots;
  int pointsCount_ = 1024;
};

class CXYCurvesViewer : public GUI::CLightWidget {
 public:
  CXYCurvesViewer(Controls::IConstCaptureCurve* xCurve = nullptr,
                  Controls::IConstCaptureCurve* yCurve = nullptr);
  ~CXYCurvesViewer() override;

  Graphics::I2DGraphics& GetGraphics() override { return graphics_; }
  Controls::CCurveViewer& GetXViewer() { return xCurveViewer_; }
  Controls::CCurveViewer& GetYViewer() { return yCurveViewer_; }
  CXYCurvesGraphics& GetXYGraphics() { return graphics_; }

 private:
  Controls::CCurveViewer xCurveViewer_;
  Controls::CCurveViewer yCurveViewer_;
  CXYCurvesGraphics graphics_;
};

}  // namespace Omber::DataModel::GUIWidgets
