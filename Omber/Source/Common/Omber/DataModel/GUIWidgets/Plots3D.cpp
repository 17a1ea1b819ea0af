/*
 * Renders a value surface, a three-axis grid and a pair of curves as immediate-mode OpenGL
 * primitives. Each object owns the viewers or configurations it reads and ties its invalidate_
 * command to their change events, so model changes and setters that alter something both lead to
 * Invalidate(). The glDoRender() overrides then read counts, ranges and positions afresh on each
 * call. The surface and the curves also watch a paint deadline and draw whatever was computed
 * before it passed.
 */
#include <Omber/DataModel/GUIWidgets/GraphUtils.h>
#include <Omber/DataModel/GUIWidgets/Plots3D.h>

#include <algorithm>

namespace Omber::DataModel::GUIWidgets {

namespace GLC = GUI::OpenGL::GLConstants;
using GUI::OpenGL::GL;

namespace {

// A count of a configuration, capped; `fallback` when it is -1.
int CappedCount(int count, int fallback) {
  if (count == -1) return fallback;
  return std::min(count, kMax3DPositionsPerAxis);
}

// A count of -1 passes through unchanged, so callers test the result with > 1.0 before they derive
// a step from it.
double CappedVisible(double visible) {
  return std::min(visible, static_cast<double>(kMax3DPositionsPerAxis));
}

// Scales a 0 to 255 colour component to the 0 to 1 range OpenGL expects; 225 becomes about 0.882.
constexpr float kByte = 0.003921569f;

}  // namespace

// --- colour surface

C3DColorSurface::C3DColorSurface(Controls::IConstCaptureSurface* surface)
    : viewer_(surface), invalidate_(this, &C3DColorSurface::Invalidate) {
  // The setters return early for an unchanged colour, so the map must start with the same two ends
  // as the fields. Otherwise setting a default colour explicitly would never reach the map.
  colorMap_.SetHighColor(highColor_);
  colorMap_.SetLowColor(lowColor_);
  viewer_.GetSurfaceViewChangedEvent().AddListener(invalidate_);
}

// invalidate_ is declared after viewer_ and is therefore destroyed first, so it is taken off the
// viewer's event here, while both still exist.
C3DColorSurface::~C3DColorSurface() {
  viewer_.GetSurfaceViewChangedEvent().RemoveListener(invalidate_);
}

void C3DColorSurface::SetLowColor(Core::CColor const& color) {
  if (lowColor_ == color) return;
  lowColor_ = color;
  colorMap_.SetLowColor(color);
  Invalidate();
}

void C3DColorSurface::SetHighColor(Core::CColor const& color) {
  if (highColor_ == color) return;
  highColor_ = color;
  colorMap_.SetHighColor(color);
  Invalidate();
}

void C3DColorSurface::SetDrawStyle(E3DDrawStyle style) {
  if (drawStyle_ == style) return;
  drawStyle_ = style;
  Invalidate();
}

// Anything other than points or wireframe, including a value outside the enum, is drawn filled.
unsigned C3DColorSurface::glStyleFrom3DDrawStyle(E3DDrawStyle style) const {
  switch (style) {
    case k3DDrawPoints:
      return GLC::kPoint;
    case k3DDrawWireframe:
      return GLC::kLine;
    default:
      return GLC::kFill;
  }
}

// Builds the mesh one column of constant x at a time and keeps just the previous column in memory.
// Each position is sampled once and shared by the quads that touch it.
void C3DColorSurface::glDoRender() const {
  Controls::IParamViewerConfig const& x = viewer_.GetXParamConfig();
  Controls::IParamViewerConfig const& y = viewer_.GetYParamConfig();
  int const nx = CappedCount(x.GetTotalPositionsCount(), 128);
  int const ny = CappedCount(y.GetTotalPositionsCount(), 128);
  double const visibleX = CappedVisible(x.GetVisiblePositionsCount());
  double const visibleY = CappedVisible(y.GetVisiblePositionsCount());
  // Five visible positions give a step of 0.25. Without a visible count above 1 the sample count
  // sets the step, so a continuous axis with 128 samples advances by 1/127.
  double const dx = visibleX > 1.0 ? 1.0 / (visibleX - 1.0) : 1.0 / (nx - 1);
  double const dy = visibleY > 1.0 ? 1.0 / (visibleY - 1.0) : 1.0 / (ny - 1);
  // A quad needs two samples in each direction. This also guarantees that element 0 of the column
  // buffers exists below.
  if (nx < 2 || ny < 2) return;

  auto const& gl = GL();
  double const opacity = GetOpacity();
  gl.PolygonMode(GLC::kFrontAndBack, glStyleFrom3DDrawStyle(drawStyle_));
  gl.Begin(GLC::kQuads);
  // The buffers are mutable members so that their capacity is kept from one paint to the next.
  // Their contents mean nothing between calls.
  columnZ_.resize(static_cast<size_t>(ny));
  columnColors_.resize(static_cast<size_t>(ny));
  auto const sample = [&](double px, double py, double& z, VMath::Vector3<double>& color) {
    // The height keeps the value as returned; the clamp applies only to the colour lookup.
    z = viewer_.GetPosition(px, py, false);
    colorMap_.PositionToColorf(std::clamp(z, 0.0, 1.0), color);
  };
  double const yMin = y.GetMinPosition(false);
  double xp = x.GetMinPosition(false);
  double py = yMin;
  // Past the paint's deadline no more of the surface is computed: the columns drawn stay, the rest
  // is left blank.
  GraphUtils::CPaintDeadline deadline;
  // Fills the buffers with the column at the minimum x. If the deadline cuts this short, the
  // Stopped() test below keeps the partly filled column from being drawn.
  for (int j = 0; j < ny && deadline.Sample(); ++j, py += dy) sample(xp, py, columnZ_[j], columnColors_[j]);
  auto const vertex = [&](VMath::Vector3<double> const& color, double vx, double vy, double vz) {
    gl.Color4d(color.x, color.y, color.z, opacity);
    gl.Vertex3f(static_cast<float>(vx), static_cast<float>(vy), static_cast<float>(vz));
  };
  for (int i = 1; i < nx && !deadline.Stopped(); ++i) {
    double const xn = xp + dx;
    double yj = yMin;
    double newZ;
    VMath::Vector3<double> newColor;
    sample(xn, yj, newZ, newColor);
    // Entry 0 is about to be overwritten with the new column, so the left column's value is saved
    // first. At the top of each inner pass, entries 0 to j belong to xn, entries from j + 1 on
    // still belong to xp, and oldZ and oldColor hold the left corner at j.
    double oldZ = columnZ_[0];
    VMath::Vector3<double> oldColor = columnColors_[0];
    columnZ_[0] = newZ;
    columnColors_[0] = newColor;
    for (int j = 0; j < ny - 1 && deadline.Sample(); ++j) {
      double const yNext = yj + dy;
      double nextZ;
      VMath::Vector3<double> nextColor;
      sample(xn, yNext, nextZ, nextColor);
      double const oldNextZ = columnZ_[j + 1];
      VMath::Vector3<double> const oldNextColor = columnColors_[j + 1];
      // The corners go round the quad: left, right, right at the next y, left at the next y.
      // Swapping two neighbours would make the quad cross itself.
      vertex(oldColor, xp, yj, oldZ);
      vertex(columnColors_[j], xn, yj, columnZ_[j]);
      vertex(nextColor, xn, yNext, nextZ);
      vertex(oldNextColor, xp, yNext, oldNextZ);
      columnZ_[j + 1] = nextZ;
      columnColors_[j + 1] = nextColor;
      oldZ = oldNextZ;
      oldColor = oldNextColor;
      yj = yNext;
    }
    xp = xn;
  }
  gl.End();
}

// --- grid

C3DGrid::C3DGrid(Objects::IConstParamInfo* xInfo, Objects::IConstParamInfo* yInfo,
                 Objects::IConstParamInfo* zInfo)
    : xConfig_(xInfo), yConfig_(yInfo), zConfig_(zInfo), invalidate_(this, &C3DGrid::Invalidate) {
  // One command serves all three configurations, so a change to any axis repaints the whole grid.
  for (Controls::CParamViewerConfig* config : {&xConfig_, &yConfig_, &zConfig_})
    config->GetConfigChangedEvent().AddListener(invalidate_);
}

C3DGrid::~C3DGrid() {
  for (Controls::CParamViewerConfig* config : {&xConfig_, &yConfig_, &zConfig_})
    config->GetConfigChangedEvent().RemoveListener(invalidate_);
}

void C3DGrid::SetColor(Core::CColor const& color) {
  if (color_ == color) return;
  color_ = color;
  Invalidate();
}

void C3DGrid::glDoRender() const {
  struct Axis {
    double n, step;
    float min, max, def;
  };
  auto const axis = [](Controls::CParamViewerConfig const& config) {
    Axis a{};
    int const total = config.GetTotalPositionsCount();
    // A continuous axis is treated as 11 positions, which gives a step of 0.1.
    a.n = total == -1 ? 11.0 : std::min<double>(total, kMax3DPositionsPerAxis);
    a.min = static_cast<float>(config.GetMinPosition(false));
    a.max = static_cast<float>(config.GetMaxPosition(false));
    a.def = static_cast<float>(config.GetDefaultPosition(false));
    return a;
  };
  Axis ax = axis(xConfig_), ay = axis(yConfig_), az = axis(zConfig_);
  // One axis with a single position suppresses the whole grid. The test comes before the steps are
  // computed, which divide by n - 1.
  if (ax.n <= 1 || ay.n <= 1 || az.n <= 1) return;
  Controls::CParamViewerConfig const* configs[] = {&xConfig_, &yConfig_, &zConfig_};
  Axis* axes[] = {&ax, &ay, &az};
  for (int k = 0; k < 3; ++k) {
    double const visible = CappedVisible(configs[k]->GetVisiblePositionsCount());
    // The visible count takes precedence over the total for spacing: 9 positions with 5 visible
    // give a step of 0.25.
    if (visible > 1.0) axes[k]->n = visible;
    axes[k]->step = 1.0 / (axes[k]->n - 1);
  }
  auto const& gl = GL();
  gl.Color4f(color_.red * kByte, color_.green * kByte, color_.blue * kByte, GetOpacity());
  gl.Begin(GLC::kLines);
  auto const line = [&](float x0, float y0, float z0, float x1, float y1, float z1) {
    gl.Vertex3f(x0, y0, z0);
    gl.Vertex3f(x1, y1, z1);
  };
  // Walks an axis from its default both ways, a quarter step past each end.
  auto const walk = [](Axis const& a, auto&& draw) {
    // The quarter step absorbs rounding from repeated addition, so the end line is not lost. With
    // a default of 0.5 and a step of 0.25 this draws 0.5, 0.75 and 1, and the second loop draws
    // 0.25 and 0. The default is drawn by the first loop alone.
    for (double v = a.def; v < a.max + a.step / 4; v += a.step) draw(static_cast<float>(v));
    for (double v = a.def - a.step; v > a.min - a.step / 4; v -= a.step) draw(static_cast<float>(v));
  };
  // Each walk draws in two of the three planes through the default point, so after all three walks
  // every plane has lines in both directions.
  walk(ax, [&](float x) {
    line(x, ay.min, az.def, x, ay.max, az.def);
    line(x, ay.def, az.min, x, ay.def, az.max);
  });
  walk(ay, [&](float y) {
    line(ax.min, y, az.def, ax.max, y, az.def);
    line(ax.def, y, az.min, ax.def, y, az.max);
  });
  walk(az, [&](float z) {
    line(ax.def, ay.min, z, ax.def, ay.max, z);
    line(ax.min, ay.def, z, ax.max, ay.def, z);
  });
  gl.End();
}

// --- XYZ curves

C3DXYZCurves::C3DXYZCurves(Controls::IConstCaptureCurve* xCurve, Controls::IConstCaptureCurve* yCurve)
    : xCurveViewer_(xCurve), yCurveViewer_(yCurve), invalidate_(this, &C3DXYZCurves::Invalidate) {
  xCurveViewer_.GetCurveViewChangedEvent().AddListener(invalidate_);
  yCurveViewer_.GetCurveViewChangedEvent().AddListener(invalidate_);
}

C3DXYZCurves::~C3DXYZCurves() {
  xCurveViewer_.GetCurveViewChangedEvent().RemoveListener(invalidate_);
  yCurveViewer_.GetCurveViewChangedEvent().RemoveListener(invalidate_);
}

void C3DXYZCurves::SetColor(Core::CColor const& color) {
  if (color_ == color) return;
  color_ = color;
  Invalidate();
}

void C3DXYZCurves::SetPointsCount(int count) {
  if (pointsCount_ == count) return;
  pointsCount_ = count;
  Invalidate();
}

void C3DXYZCurves::glDoRender() const {
  // The cap applies only here; GetPointsCount() still returns the number that was set.
  int n = std::min(pointsCount_, 65536);
  if (n < 2) return;
  auto const range = [n](Controls::CCurveViewer const& viewer, double& start, double& step) {
    Controls::IParamViewerConfig const& x = viewer.GetXParamConfig();
    start = x.GetMinPosition(false);
    // Steps come from the requested count, before the deadline can lower n. A curve cut short
    // therefore keeps its spacing and ends early instead of being stretched.
    step = (x.GetMaxPosition(false) - start) / (n - 1);
  };
  double tx0, sx, ty0, sy;
  range(xCurveViewer_, tx0, sx);
  range(yCurveViewer_, ty0, sy);
  struct Point {
    float x, y, z;
  };
  auto const curvePoint = [&](int k) {
    // Both curves advance together, each over its own input range, and the height is the mean of
    // the two inputs. Inputs of 1 and 0.5 give a height of 0.75.
    double const tx = tx0 + k * sx, ty = ty0 + k * sy;
    return Point{static_cast<float>(xCurveViewer_.GetPosition(tx, false)),
                 static_cast<float>(yCurveViewer_.GetPosition(ty, false)),
                 static_cast<float>((tx + ty) * 0.5)};
  };
  float const ax = static_cast<float>(xCurveViewer_.GetYParamConfig().GetDefaultPosition(false));
  float const ay = static_cast<float>(yCurveViewer_.GetYParamConfig().GetDefaultPosition(false));
  auto const& gl = GL();
  float const r = color_.red * kByte, g = color_.green * kByte, b = color_.blue * kByte;
  // Past the paint's deadline no more points are computed: those computed are drawn.
  std::vector<Point> points;
  points.reserve(static_cast<size_t>(n));
  GraphUtils::CPaintDeadline deadline;
  // The vector's size doubles as the index of the next point to compute.
  while (static_cast<int>(points.size()) < n && deadline.Sample())
    points.push_back(curvePoint(static_cast<int>(points.size())));
  n = static_cast<int>(points.size());
  // Checked again because the deadline may have left fewer than two points, and the code below
  // reads points[0].
  if (n < 2) return;

  gl.Begin(GLC::kLines);
  gl.Color4f(r, g, b, GetOpacity());
  for (int k = 0; k < n; ++k) {
    gl.Vertex3f(points[k].x, points[k].y, points[k].z);
    // kLines takes vertices in pairs, so each inner point is sent twice, to end one segment and
    // start the next. Four points give 0,1,1,2,2,3.
    if (k != 0 && k != n - 1) gl.Vertex3f(points[k].x, points[k].y, points[k].z);
  }
  gl.End();

  gl.Begin(GLC::kQuads);
  gl.Color4f(r, g, b, GetOpacity() * 0.5f);
  // Each quad joins a curve segment to the vertical line at (ax, ay). Every pass closes one quad
  // and opens the next, so the last pass leaves two vertices over, which OpenGL ignores as an
  // incomplete quad.
  gl.Vertex3f(ax, ay, points[0].z);
  gl.Vertex3f(points[0].x, points[0].y, points[0].z);
  for (int k = 1; k < n; ++k) {
    gl.Vertex3f(points[k].x, points[k].y, points[k].z);
    gl.Vertex3f(ax, ay, points[k].z);
    gl.Vertex3f(ax, ay, points[k].z);
    gl.Vertex3f(points[k].x, points[k].y, points[k].z);
  }
  gl.End();
}

}  // namespace Omber::DataModel::GUIWidgets
