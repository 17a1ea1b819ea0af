/*
 * Draws a grid by walking outwards from each axis' default position in equal steps, keeping the
 * running position unrounded and rounding each line to a pixel. Draw turns the visible position
 * counts into line counts, runs the x pass, then the y pass, and puts the x origin line over both.
 * Changes of configuration or style repaint; changes of size or zoom raise only the extra pixels
 * event. The two widgets at the end own the axis configurations that their grid graphics refers
 * to.
 */
#include <Omber/DataModel/GUIWidgets/GraphUtils.h>
#include <Omber/DataModel/GUIWidgets/Grid.h>

namespace Omber::DataModel::GUIWidgets {

namespace {
// An axis with more positions than this draws as if it had this many: more
// lines than pixels only cost time, and the count must fit an int.
constexpr double kMaxLinePositions = 65536.0;

// A count of -1 gives one position per pixel, which puts main lines one pixel apart. A fraction is
// dropped, so 4.9 becomes 4, and NaN fails the comparison and takes the cap.
int LinePositions(double visible, int pixels) {
  if (visible == -1.0) return pixels;
  return static_cast<int>(visible < kMaxLinePositions ? visible : kMaxLinePositions);
}

using GraphUtils::Change;
using GraphUtils::FromFloat;
}  // namespace

CGridGraphics::CGridGraphics(Controls::IParamViewerConfig& xConfig, Controls::IParamViewerConfig& yConfig)
    : xConfig_(xConfig),
      yConfig_(yConfig),
      sizeOrZoomChanged_(this, &CGridGraphics::OnSizeOrZoomChanged),
      modelChanged_(this, &CGridGraphics::OnModelChanged) {
  xConfig_.GetConfigChangedEvent().AddListener(modelChanged_);
  yConfig_.GetConfigChangedEvent().AddListener(modelChanged_);
  GetSizeChangedEvent().AddListener(sizeOrZoomChanged_);
  xConfig_.GetZoomChangedEvent().AddListener(sizeOrZoomChanged_);
  yConfig_.GetZoomChangedEvent().AddListener(sizeOrZoomChanged_);
}

CGridGraphics::~CGridGraphics() {
  xConfig_.GetConfigChangedEvent().RemoveListener(modelChanged_);
  yConfig_.GetConfigChangedEvent().RemoveListener(modelChanged_);
  GetSizeChangedEvent().RemoveListener(sizeOrZoomChanged_);
  xConfig_.GetZoomChangedEvent().RemoveListener(sizeOrZoomChanged_);
  yConfig_.GetZoomChangedEvent().RemoveListener(sizeOrZoomChanged_);
}

void CGridGraphics::ShowX(bool show) {
  if (Change(showX_, show)) NotifyGraphicsChanged();
}
void CGridGraphics::ShowY(bool show) {
  if (Change(showY_, show)) NotifyGraphicsChanged();
}
void CGridGraphics::SetColor(Core::CColor const& color) {
  if (Change(main_.color, color)) NotifyGraphicsChanged();
}
void CGridGraphics::SetOriginColor(Core::CColor const& color) {
  if (Change(origin_.color, color)) NotifyGraphicsChanged();
}
void CGridGraphics::SetSubDivisionColor(Core::CColor const& color) {
  if (Change(subDivision_.color, color)) NotifyGraphicsChanged();
}
void CGridGraphics::SetPenStyle(Graphics::EPenStyle style) {
  if (Change(main_.penStyle, style)) NotifyGraphicsChanged();
}
void CGridGraphics::SetOriginPenStyle(Graphics::EPenStyle style) {
  if (Change(origin_.penStyle, style)) NotifyGraphicsChanged();
}
void CGridGraphics::SetSubDivisionPenStyle(Graphics::EPenStyle style) {
  if (Change(subDivision_.penStyle, style)) NotifyGraphicsChanged();
}
void CGridGraphics::SetLineWidth(double width) {
  if (Change(main_.lineWidth, width)) NotifyGraphicsChanged();
}
void CGridGraphics::SetOriginLineWidth(double width) {
  if (Change(origin_.lineWidth, width)) NotifyGraphicsChanged();
}
void CGridGraphics::SetSubDivisionLineWidth(double width) {
  if (Change(subDivision_.lineWidth, width)) NotifyGraphicsChanged();
}
void CGridGraphics::SetXSubDivCount(int count) {
  if (Change(xSubDivCount_, count)) NotifyGraphicsChanged();
}
void CGridGraphics::SetYSubDivCount(int count) {
  if (Change(ySubDivCount_, count)) NotifyGraphicsChanged();
}

// A zoom of 1.5 over a width of 200 gives 100 extra pixels, and a zoom of 1 gives none.
double CGridGraphics::GetXExtraPixels() const {
  return (xConfig_.GetZoomFactor() - 1.0) * GetSize().width;
}
double CGridGraphics::GetYExtraPixels() const {
  return (yConfig_.GetZoomFactor() - 1.0) * GetSize().height;
}

void CGridGraphics::Apply(Graphics::IDrawSurface& surface, CStyle const& style) const {
  Graphics::DrawSurfaceLegacy::SetDrawColor(surface, style.color, opacity_);
  Graphics::DrawSurfaceLegacy::SetDrawStyle(surface, style.penStyle);
  surface.settings().SetLineWidth(style.lineWidth);
}

void CGridGraphics::VerticalLine(Graphics::IDrawSurface& surface, int x) const {
  Graphics::DrawSurfaceLegacy::DrawLine(surface, Core::C2DPoint(x, 0), Core::C2DPoint(x, GetSize().height));
}

void CGridGraphics::HorizontalLine(Graphics::IDrawSurface& surface, int y) const {
  Graphics::DrawSurfaceLegacy::DrawLine(surface, Core::C2DPoint(0, y), Core::C2DPoint(GetSize().width, y));
}

void CGridGraphics::Draw(Graphics::IDrawSurface& surface) const {
  int const width = GetSize().width, height = GetSize().height;
  if (width <= 0 || height <= 0) return;
  // Apply leaves its colour, style and width on the surface, so the caller's state is saved here
  // and restored at the end.
  surface.SaveState();
  surface.settings().SetLineWidth(1.0);
  int const nx = LinePositions(xConfig_.GetVisiblePositionsCount(), width);
  DrawXPass(surface, nx);
  DrawYPass(surface);
  if (nx > 0 && showX_) {
    Apply(surface, origin_);
    VerticalLine(surface, FromFloat((width - 1) * xConfig_.GetDefaultPosition(false)));
  }
  surface.RestoreState();
}

void CGridGraphics::DrawXPass(Graphics::IDrawSurface& surface, int nx) const {
  int const width = GetSize().width;
  // A single position would make the step below a division by zero.
  if (nx <= 1 || !showX_) return;
  double const step = 1.0 / (nx - 1);
  double const scale = width - 1;
  int const s = xSubDivCount_;
  double const p0 = xConfig_.GetDefaultPosition(false);
  // Pixel offset of sub-division j from a main line. With a step of 0.25, a scale of 100 and s = 3
  // the offsets are 6, 13 and 19.
  auto sub = [&](int j) { return FromFloat((j * step / (s + 1)) * scale); };
  double p = p0;
  int x = 0;
  // Steps before drawing, so the origin itself is left to Draw. With a width of 101, p0 = 0.5 and
  // a step of 0.25, main lines fall at 75 and 100, and 125 ends the loop.
  for (;;) {
    p += step;
    x = FromFloat(p * scale);
    // Set ahead of the exit test, so that the lines after the loop are also drawn in the
    // sub-division style.
    Apply(surface, subDivision_);
    if (x >= width) break;
    for (int j = 1; j <= s; ++j) VerticalLine(surface, x - sub(j));
    Apply(surface, main_);
    VerticalLine(surface, x);
  }
  // The interval cut by the right edge has no main line at its far end but may still hold visible
  // sub-divisions: with x = 117, a width of 101 and an offset of 17, one falls at 100.
  for (int j = 1; j <= s; ++j) {
    if (x - sub(j) < width) VerticalLine(surface, x - sub(j));
  }
  p = p0;
  for (;;) {
    p -= step;
    x = FromFloat(p * scale);
    Apply(surface, subDivision_);
    if (x < 0) break;
    for (int j = 1; j <= s; ++j) VerticalLine(surface, x + sub(j));
    Apply(surface, main_);
    VerticalLine(surface, x);
  }
  for (int j = 1; j <= s; ++j) {
    if (x + sub(j) >= 0) VerticalLine(surface, x + sub(j));
  }
}

void CGridGraphics::DrawYPass(Graphics::IDrawSurface& surface) const {
  int const height = GetSize().height;
  int const ny = LinePositions(yConfig_.GetVisiblePositionsCount(), height);
  if (ny <= 1 || !showY_) return;
  double const step = 1.0 / (ny - 1);
  double const scale = height - 1;
  int const s = ySubDivCount_;
  double const p0 = yConfig_.GetDefaultPosition(false);
  auto sub = [&](int j) { return FromFloat((j * step / (s + 1)) * scale); };
  Apply(surface, origin_);
  // Pixel rows grow downwards, so position 0 lies on row height - 1 and position 1 on row 0.
  HorizontalLine(surface, (height - 1) - FromFloat(p0 * scale));
  double p = p0;
  int y = 0;
  for (;;) {
    p += step;
    y = (height - 1) - FromFloat(p * scale);
    Apply(surface, subDivision_);
    if (y < 0) break;
    for (int j = 1; j <= s; ++j) HorizontalLine(surface, y + sub(j));
    Apply(surface, main_);
    HorizontalLine(surface, y);
  }
  for (int j = 1; j <= s; ++j) {
    if (y + sub(j) >= 0) HorizontalLine(surface, y + sub(j));
  }
  p = p0;
  for (;;) {
    p -= step;
    y = (height - 1) - FromFloat(p * scale);
    Apply(surface, subDivision_);
    if (y >= height) break;
    for (int j = 1; j <= s; ++j) HorizontalLine(surface, y - sub(j));
    Apply(surface, main_);
    HorizontalLine(surface, y);
  }
  for (int j = 1; j <= s; ++j) HorizontalLine(surface, y - sub(j));
}

// The configurations are declared before graphics_, so they exist when it subscribes to them and
// are still alive when its destructor unsubscribes.
CGUIGrid::CGUIGrid(Objects::IConstParamInfo* xInfo, Objects::IConstParamInfo* yInfo)
    : xConfig_(xInfo), yConfig_(yInfo), graphics_(xConfig_, yConfig_) {
  RegisterGraphicsInvalidatedEvents();
  // CGridGraphics::ContainsPoint answers true for any point, so hit-testing alone would let the
  // grid take the mouse everywhere.
  SetMouseSensitive(false);
}

CGUIGrid::~CGUIGrid() {
  UnRegisterGraphicsInvalidatedEvents();
}

// Both axes come from curveViewer_, which is therefore declared ahead of the graphics that keeps
// references to them.
CGUICurveGridViewer::CGUICurveGridViewer(Controls::IConstCaptureCurve* curve)
    : curveViewer_(curve), graphics_(curveViewer_.GetXParamConfig(), curveViewer_.GetYParamConfig()) {
  RegisterGraphicsInvalidatedEvents();
  SetMouseSensitive(false);
}

CGUICurveGridViewer::~CGUICurveGridViewer() {
  UnRegisterGraphicsInvalidatedEvents();
}

}  // namespace Omber::DataModel::GUIWidgets
