#include <Omber/Core/WorkBudget.h>
#include <Omber/DataModel/GUIWidgets/CurveGraph.h>

#include <algorithm>
#include <chrono>

namespace Omber::DataModel::GUIWidgets {

namespace {
// A discrete axis with more positions than this is sampled as if it had
// this many: a pixel cannot show more, and the count must fit an int.
constexpr double kMaxSampledPositions = 65536.0;
// Samples per pixel at most: the ratio comes from the skin, and a huge one
// would overflow the sample count and walk the bars forever.
constexpr float kMaxOverSamplingRatio = 256.0f;

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double (*samplingClock)() = &SteadySeconds;

// The step between the samples of one paint: the step asked for until the
// paint has spent its sampling budget, then twice as long each further slice.
// Sampling stops once the work the paint belongs to is past its deadline
// (the paint's, or the load's for the first one): several costly curves in
// one paint would otherwise each take their budget and their slices.
class CSamplingStep {
 public:
  explicit CSamplingStep(double step)
      : step_(step), limit_(samplingClock() + CCurveGraphics::kSamplingBudget) {}
  // The step to the next sample, and how many of the asked-for steps it spans.
  double Next() {
    // The clocks are read every few samples: a cheap curve pays almost nothing.
    deadline_.Sample();
    if (++samples_ % GraphUtils::CPaintDeadline::kSamplesPerCheck == 0) {
      if (samplingClock() > limit_) {
        step_ *= 2.0;
        span_ *= 2;
        limit_ = samplingClock() + CCurveGraphics::kSamplingSlice;
      }
    }
    return step_;
  }
  int Span() const { return span_; }
  // The paint's work is past its deadline: no more samples.
  bool Stopped() const { return deadline_.Stopped(); }

 private:
  double step_;
  double limit_;
  int samples_ = 0;
  int span_ = 1;
  GraphUtils::CPaintDeadline deadline_;
};

}  // namespace

void CCurveGraphics::SetSamplingClock(double (*clock)()) {
  samplingClock = clock != nullptr ? clock : &SteadySeconds;
}

CCurveGraphics::CCurveGraphics(Controls::ICurveViewer& viewer) : viewer_(viewer) {
  viewer_.GetZoomChangedEvent().AddListener(sizeOrZoomChanged_);
  viewer_.GetCurveViewChangedEvent().AddListener(modelChanged_);
}

CCurveGraphics::~CCurveGraphics() {
  viewer_.GetZoomChangedEvent().RemoveListener(sizeOrZoomChanged_);
  viewer_.GetCurveViewChangedEvent().RemoveListener(modelChanged_);
}

using GraphUtils::Change;

void CCurveGraphics::SetGraphStyle(EGraphStyle style) {
  if (Change(graphStyle_, style)) NotifyGraphicsChanged();
}
void CCurveGraphics::SetOverSamplingRatio(float ratio) {
  if (Change(overSamplingRatio_, ratio)) NotifyGraphicsChanged();
}

double CCurveGraphics::GetXExtraPixels() const {
  return (viewer_.GetXParamConfig().GetZoomFactor() - 1.0) * GetSize().width;
}
double CCurveGraphics::GetYExtraPixels() const {
  return (viewer_.GetYParamConfig().GetZoomFactor() - 1.0) * GetSize().height;
}

double CCurveGraphics::Pixel(double x, int length, int range) const {
  double const v = GraphUtils::DrawablePosition(viewer_.GetPosition(x / (length - 1), clipCurve_));
  return v * (range - 1);
}

double CCurveGraphics::BaselinePosition() const {
  return GraphUtils::DrawablePosition(viewer_.GetYParamConfig().GetDefaultPosition(false));
}

void CCurveGraphics::Draw(Graphics::IDrawSurface& surface) const {
  int const width = GetSize().width, height = GetSize().height;
  if (width <= 0 || height <= 0) return;
  bool const vertical = viewer_.IsVertical();
  int const length = vertical ? height : width, range = vertical ? width : height;
  // A ratio of 0 or less (or NaN) samples nothing.
  float const ratio = overSamplingRatio_ > 0.0f ? std::min(overSamplingRatio_, kMaxOverSamplingRatio) : 0.0f;
  float const inverseRatio = ratio == 0.0f ? 0.0f : 1.0f / ratio;
  double const visible = viewer_.GetXParamConfig().GetVisiblePositionsCount();
  int n = static_cast<int>(visible < kMaxSampledPositions ? visible : kMaxSampledPositions);
  double xStep, yStep;
  if (n == -1) {
    n = static_cast<int>(static_cast<float>(length) * ratio + 0.5f);
    xStep = yStep = inverseRatio;
  } else {
    if (n < 2) return;
    xStep = static_cast<double>(width - 1) / (n - 1);
    yStep = static_cast<double>(height - 1) / (n - 1);
  }
  if (!(xStep > 0.0 && yStep > 0.0) || n < 2) return;
  double const step = vertical ? yStep : xStep;

  ApplyPen(surface);
  if (vertical) {
    surface.transform().Rotate(90.0);
  } else {
    surface.transform().Translate(0.0, height);
  }
  surface.transform().Scale(1.0, -1.0);
  surface.transform().Translate(0.5, 0.5);

  switch (graphStyle_) {
    case kFilled:
      DrawFilled(surface, n, step, length, range);
      break;
    case kBargraph:
      DrawBargraph(surface, step, length, range);
      break;
    case kCurve:
      DrawCurve(surface, n, step, length, range);
      break;
  }
}

namespace {
// The samples of a line or an area: those in the clip box plus one each side.
struct CSampleWalk {
  double x = 0.0;
  int i = 0;
  double end = 0.0;
  CSampleWalk(Graphics::IDrawSurface& surface, int n, double step) {
    Geometry::Rectangle<double> const box = surface.clipRegion().GetBox();
    while (x < box.origin.x - step && i < n) {
      x += step;
      ++i;
    }
    end = box.origin.x + box.size.x + step;
  }
};
}  // namespace

void CCurveGraphics::DrawCurve(Graphics::IDrawSurface& surface, int n, double step, int length,
                               int range) const {
  Graphics::IDrawPath& path = surface.path();
  path.Clear();
  CSampleWalk walk(surface, n, step);
  CSamplingStep sampling(step);
  bool first = true;
  double lastX = 0.0;
  for (; walk.x < walk.end && walk.i < n && !sampling.Stopped();
       walk.x += sampling.Next(), walk.i += sampling.Span()) {
    double const y = Pixel(walk.x, length, range);
    if (first)
      path.MoveTo(walk.x, y);
    else
      path.LineTo(walk.x, y);
    first = false;
    lastX = walk.x;
  }
  if (sampling.Stopped()) {
    // What was sampled is drawn; the rest stays blank.
  } else if (!first && walk.i >= n && walk.x < walk.end && lastX < length - 1)
    path.LineTo(length - 1, GraphUtils::DrawablePosition(viewer_.GetPosition(1.0, clipCurve_)) * (range - 1));
  else if (!first && sampling.Span() > 1 && lastX < std::min(walk.end, length - 1.0))
    path.LineTo(std::min(walk.end, length - 1.0), Pixel(std::min(walk.end, length - 1.0), length, range));
  surface.StrokePath();
}

void CCurveGraphics::DrawBargraph(Graphics::IDrawSurface& surface, double step, int length, int range) const {
  double const baseline = BaselinePosition() * (range - 1);
  Geometry::Rectangle<double> const box = surface.clipRegion().GetBox();
  double x = 0.0;
  while (x < box.origin.x - step) x += step;
  double end = box.origin.x + box.size.x + step;
  if (end > length) end = length;
  Graphics::IDrawPath& path = surface.path();
  CSamplingStep sampling(step);
  for (; x < end && !sampling.Stopped(); x += sampling.Next()) {
    double const y = Pixel(x, length, range);
    if (y == baseline) continue;
    path.Clear();
    path.MoveTo(x, baseline);
    path.LineTo(x, y);
    surface.StrokePath();
  }
}

void CCurveGraphics::DrawFilled(Graphics::IDrawSurface& surface, int n, double step, int length,
                                int range) const {
  double const baseline = BaselinePosition() * (range - 1);
  Graphics::IDrawPath& path = surface.path();
  path.Clear();
  CSampleWalk walk(surface, n, step);
  CSamplingStep sampling(step);
  bool first = true;
  double lastX = 0.0;
  for (; walk.x < walk.end && walk.i < n && !sampling.Stopped();
       walk.x += sampling.Next(), walk.i += sampling.Span()) {
    double const y = Pixel(walk.x, length, range);
    if (first) path.MoveTo(walk.x, baseline);
    path.LineTo(walk.x, y);
    first = false;
    lastX = walk.x;
  }
  if (first) return;
  if (sampling.Stopped()) {
    // What was sampled is filled; the rest stays blank.
  } else if (walk.i >= n && walk.x < walk.end && lastX < length - 1) {
    lastX = length - 1;
    path.LineTo(lastX, GraphUtils::DrawablePosition(viewer_.GetPosition(1.0, clipCurve_)) * (range - 1));
  } else if (sampling.Span() > 1 && lastX < std::min(walk.end, length - 1.0)) {
    // Samples that widened past the end still draw to it.
    lastX = std::min(walk.end, length - 1.0);
    path.LineTo(lastX, Pixel(lastX, length, range));
  }
  path.LineTo(lastX, baseline);
  path.Close();
  surface.FillPath();
}

bool CCurveGraphics::ContainsPoint(Core::C2DPoint const& point) const {
  int const width = GetSize().width, height = GetSize().height;
  double const v = GraphUtils::DrawablePosition(viewer_.GetPosition(point.x / (width - 1.0), clipCurve_));
  int const py = GraphUtils::FromFloat((height - 1) * (1.0 - v));
  if (graphStyle_ == kCurve) return py - 2 <= point.y && point.y < py + 2;
  int const pb = GraphUtils::FromFloat((height - 1) * (1.0 - BaselinePosition()));
  return (pb <= point.y && point.y <= py) || (py <= point.y && point.y < pb);
}

CGUICurveViewer::CGUICurveViewer(Controls::IConstCaptureCurve* curve)
    : curveViewer_(curve), graphics_(curveViewer_) {
  RegisterGraphicsInvalidatedEvents();
  SetMouseSensitive(false);
}

CGUICurveViewer::~CGUICurveViewer() {
  UnRegisterGraphicsInvalidatedEvents();
}

}  // namespace Omber::DataModel::GUIWidgets
