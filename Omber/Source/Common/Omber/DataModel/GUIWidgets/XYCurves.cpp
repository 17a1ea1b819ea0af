/*
 * Plots one curve against another by stepping a parameter t from 0 to 1 and asking both viewers
 * for their position. Zoom and view changes of either viewer reach the graphics through commands
 * inherited from the base class, and a change of style or point count raises the graphics changed
 * event directly. Draw first computes the points and then paints them as segments or squares. The
 * widget owns the two viewers and the graphics that refer to them.
 */
#include <Omber/Core/WorkBudget.h>
#include <Omber/DataModel/GUIWidgets/CurveGraph.h>
#include <Omber/DataModel/GUIWidgets/XYCurves.h>

#include <algorithm>
#include <vector>

namespace Omber::DataModel::GUIWidgets {

using GraphUtils::Change;

CXYCurvesGraphics::CXYCurvesGraphics(Controls::ICurveViewer& xViewer, Controls::ICurveViewer& yViewer)
    : xViewer_(xViewer), yViewer_(yViewer) {
  xViewer_.GetZoomChangedEvent().AddListener(sizeOrZoomChanged_);
  yViewer_.GetZoomChangedEvent().AddListener(sizeOrZoomChanged_);
  xViewer_.GetCurveViewChangedEvent().AddListener(modelChanged_);
  yViewer_.GetCurveViewChangedEvent().AddListener(modelChanged_);
}

// The viewers outlive the graphics, so listeners left registered would be called on a destroyed
// object.
CXYCurvesGraphics::~CXYCurvesGraphics() {
  xViewer_.GetZoomChangedEvent().RemoveListener(sizeOrZoomChanged_);
  yViewer_.GetZoomChangedEvent().RemoveListener(sizeOrZoomChanged_);
  xViewer_.GetCurveViewChangedEvent().RemoveListener(modelChanged_);
  yViewer_.GetCurveViewChangedEvent().RemoveListener(modelChanged_);
}

void CXYCurvesGraphics::SetGraphStyle(EGraphStyle style) {
  if (Change(graphStyle_, style)) NotifyGraphicsChanged();
}
void CXYCurvesGraphics::SetPointsCount(int count) {
  if (Change(pointsCount_, count)) NotifyGraphicsChanged();
}

// Both axes show curve positions, so the x viewer too is asked for its Y configuration. Zoom 1
// gives 0 extra pixels; zoom 2 on a width of 200 gives 200.
double CXYCurvesGraphics::GetXExtraPixels() const {
  return (xViewer_.GetYParamConfig().GetZoomFactor() - 1.0) * GetSize().width;
}
double CXYCurvesGraphics::GetYExtraPixels() const {
  return (yViewer_.GetYParamConfig().GetZoomFactor() - 1.0) * GetSize().height;
}

void CXYCurvesGraphics::Draw(Graphics::IDrawSurface& surface) const {
  // With one point the step below would divide by zero; from here on count is at least 2.
  if (pointsCount_ <= 1) return;
  int const count = std::min(pointsCount_, kMaxPointsCount);
  int const width = GetSize().width, height = GetSize().height;
  surface.SaveState();
  ApplyPen(surface);
  Graphics::DrawSurfaceLegacy::SetDrawStyle(surface, penStyle_);

  struct Point {
    float x, y;
  };
  std::vector<Point> points;
  points.reserve(static_cast<size_t>(count));
  // Both ends are included: 5 points give a step of 0.25 and t at 0, 0.25, 0.5, 0.75 and 1.
  double const step = 1.0 / (count - 1);
  double t = 0.0;
  // Once the work the paint belongs to is past its deadline no more points
  // are computed: those computed are drawn, the rest is left blank (the
  // paint's owner says that it stopped). The clock is read every few points.
  GraphUtils::CPaintDeadline deadline;
  for (int i = 0; i < count && deadline.Sample(); ++i) {
    double const x = GraphUtils::DrawablePosition(xViewer_.GetPosition(t, clipCurve_));
    double const y = GraphUtils::DrawablePosition(yViewer_.GetPosition(t, clipCurve_));
    // Position 1 lands on the last pixel, and y is flipped because pixels count downwards. With a
    // height of 101, position 0 is drawn at 100 and position 1 at 0.
    points.push_back(
        {static_cast<float>(x * (width - 1)), static_cast<float>((height - 1) - y * (height - 1))});
    t += step;
  }
  Graphics::IDrawPath& path = surface.path();
  if (graphStyle_ == kCurve) {
    // Segments are stroked one by one. If the deadline left fewer than two points, the loop does
    // not run.
    for (size_t i = 1; i < points.size(); ++i) {
      path.Clear();
      path.MoveTo(points[i - 1].x, points[i - 1].y);
      path.LineTo(points[i].x, points[i].y);
      surface.StrokePath();
    }
  } else {
    path.Clear();
    // Half the line width centres each square on its point; the squares share one path and a
    // single fill.
    double const half = lineWidth_ * 0.5;
    for (Point const& point : points) path.Rectangle(point.x - half, point.y - half, lineWidth_, lineWidth_);
    surface.FillPath();
  }
  surface.RestoreState();
}

CXYCurvesViewer::CXYCurvesViewer(Controls::IConstCaptureCurve* xCurve, Controls::IConstCaptureCurve* yCurve)
    : xCurveViewer_(xCurve), yCurveViewer_(yCurve), graphics_(xCurveViewer_, yCurveViewer_) {
  RegisterGraphicsInvalidatedEvents();
  SetMouseSensitive(false);
}

CXYCurvesViewer::~CXYCurvesViewer() {
  // Runs while graphics_ still exists, since members are destroyed after this body. The graphics
  // then go before the viewers, which are declared ahead of them.
  UnRegisterGraphicsInvalidatedEvents();
}

}  // namespace Omber::DataModel::GUIWidgets
