/*
 * Paints colour gradients by computing a grid of 32-bit words and stretching it with a bilinear
 * filter over the widget's rectangle. ColorMapUtils gives both painters their sample counts, alpha
 * and packed words. The scale walks one parameter's positions along a strip, while the surface
 * drawer walks two axes and asks its viewer for a value at each cell. The bitmaps are kept between
 * paints, so Draw changes them although it is const. Configs, viewers and zoom events are held by
 * reference and must outlive the painters, whose destructors remove the listeners.
 */
#include <Omber/DataModel/GUIWidgets/ColorMaps.h>
#include <Omber/DataModel/GUIWidgets/GraphUtils.h>
#include <Omber/Graphics/DrawSurfaceLegacy.h>
#include <Omber/Math/FunctionsLibrary.h>

#include <algorithm>

namespace Omber::DataModel::GUIWidgets {

// A visiblePositions of -1.0 means there are no discrete steps, so the continuous count is used
// and truncated (300.7 gives 300). Any other value is rounded to the nearest count: 4.6 becomes
// 5.1 and gives 5. The upper limit is tested before the cast, so the conversion to int never sees
// NaN or a huge number; zero and negative counts give 0.
int ColorMapUtils::SamplesCount(double visiblePositions, double continuous) {
  double const count = visiblePositions != -1.0 ? visiblePositions + 0.5 : continuous;
  if (!(count < kMaxSamplesPerAxis)) return kMaxSamplesPerAxis;  // NaN too
  return count > 0.0 ? static_cast<int>(count) : 0;
}

// Rounds to the nearest step and clamps to 0..255: an opacity of 0.5 gives 127.5 + 0.5 = 128. The
// negated test sends NaN to 0.
int ColorMapUtils::Alpha(double opacity) {
  double const alpha = opacity * 255.0 + 0.5;
  if (!(alpha > 0.0)) return 0;
  return alpha < 255.0 ? static_cast<int>(alpha) : 255;
}

// Packs alpha, red, green and blue from the high byte down, each colour scaled by alpha first.
// With alpha in 0..255 no scaled byte exceeds alpha, so none spills into its neighbour. Pure red
// at alpha 128 gives 255 * 128 / 255 = 128, hence 0x80800000.
std::uint32_t ColorMapUtils::Word(Core::CColor const& color, int alpha) {
  auto const premultiplied = [alpha](std::uint8_t byte) {
    return static_cast<std::uint32_t>(byte * alpha / 255);
  };
  return static_cast<std::uint32_t>(alpha) << 24 | premultiplied(color.red) << 16 |
         premultiplied(color.green) << 8 | premultiplied(color.blue);
}

// --- colour scale

CColorScaleGraphics::CColorScaleGraphics(Controls::IParamViewerConfig& config)
    : modelChanged_(this, &CColorScaleGraphics::OnModelChanged),
      config_(config),
      strip_(Core::C2DSize(0, 0), Graphics::IBitmap::k32Bits) {
  config_.GetConfigChangedEvent().AddListener(modelChanged_);
}

CColorScaleGraphics::~CColorScaleGraphics() {
  config_.GetConfigChangedEvent().RemoveListener(modelChanged_);
}

void CColorScaleGraphics::SetLowColor(Core::CColor const& color) {
  colorMap_.SetLowColor(color);
  NotifyGraphicsChanged();
}

void CColorScaleGraphics::SetHighColor(Core::CColor const& color) {
  colorMap_.SetHighColor(color);
  NotifyGraphicsChanged();
}

void CColorScaleGraphics::SetOrientation(Core::EOrientation orientation) {
  if (orientation_ == orientation) return;
  orientation_ = orientation;
  NotifyGraphicsChanged();
}

void CColorScaleGraphics::Draw(Graphics::IDrawSurface& surface) const {
  Objects::IConstParamInfo const* info = config_.GetParamInfo();
  // The value range comes from the info, so nothing is drawn without it.
  if (info == nullptr) return;
  bool const vertical = orientation_ == Core::kVertical;
  int const width = GetSize().width, height = GetSize().height;
  int const n = ColorMapUtils::SamplesCount(config_.GetVisiblePositionsCount(), vertical ? height : width);
  // Two samples are the least that span the range; with one, the step below would divide by zero.
  if (n >= 2) {
    int const alpha = ColorMapUtils::Alpha(opacity_);
    double const min = info->GetMin(), max = info->GetMax();
    Core::C2DSize const need =
        vertical ? Core::C2DSize(1, std::max(n, height)) : Core::C2DSize(std::max(n, width), 1);
    Core::C2DSize const has = strip_.GetSize();
    // The strip grows only along its running axis and is otherwise reused. After a change of
    // orientation the old strip is one word thick along the new axis, so it is replaced.
    if (vertical ? has.height < need.height : has.width < need.width) strip_.SetSize(need);
    auto* words = static_cast<std::uint32_t*>(strip_.GetBits());
    if (words == nullptr) return;
    int const stride = strip_.GetSize().width;
    // Puts the first and last samples exactly on the two ends: n = 5 gives a step of 0.25. A
    // vertical scale starts at position 1 and walks down, so the highest position is in the top
    // row.
    double const step = 1.0 / (n - 1);
    double p = vertical ? 1.0 : 0.0;
    GraphUtils::CPaintDeadline deadline;
    for (int i = 0; i < n; ++i) {
      if (!deadline.Sample()) {
        // Written rather than skipped, because the reused strip still holds the words of an
        // earlier paint; 0 is fully transparent.
        words[vertical ? i * stride : i] = 0;
        continue;
      }
      // The position goes through the config's own mapping to a value before it is normalized, so
      // the colours follow the parameter's scaling and not just the pixel distance.
      double const t = Math::FunctionsLibrary::Normalize(config_.PositionToValue(p), min, max);
      Core::CColor color;
      colorMap_.PositionToColor(t, color);
      words[vertical ? i * stride : i] = ColorMapUtils::Word(color, alpha);
      p += vertical ? -step : step;
    }
  }
  if (n < 1 || strip_.GetBits() == nullptr) return;
  // Only the n samples are stretched; the strip may be longer than that.
  Core::C2DRectangle const source =
      vertical ? Core::C2DRectangle(0, 0, 1, n) : Core::C2DRectangle(0, 0, n, 1);
  Graphics::DrawSurfaceLegacy::DrawStretchedBitmap(
      surface, strip_, source, Core::C2DRectangle(0, 0, width, height), Graphics::kFilterBilinear, 1.0);
}

// --- colour map drawers

CColorMapDrawerBase::CColorMapDrawerBase(Controls::IParamViewerConfig const& x,
                                         Controls::IParamViewerConfig const& y,
                                         Core::IEventProvider& zoomChanged)
    : x_(x),
      y_(y),
      zoomChanged_(zoomChanged),
      sizeOrZoomChanged_(this, &CColorMapDrawerBase::OnSizeOrZoomChanged) {
  // One command serves both events, since a new size and a new zoom are handled alike. The
  // destructor has to remove it from both.
  GetSizeChangedEvent().AddListener(sizeOrZoomChanged_);
  zoomChanged_.AddListener(sizeOrZoomChanged_);
  colorMap_.SetHighColor(highColor_);
  colorMap_.SetLowColor(lowColor_);
}

CColorMapDrawerBase::~CColorMapDrawerBase() {
  GetSizeChangedEvent().RemoveListener(sizeOrZoomChanged_);
  zoomChanged_.RemoveListener(sizeOrZoomChanged_);
}

void CColorMapDrawerBase::SetLowColor(Core::CColor const& color) {
  // The colour is held twice, in the field for comparison and in the map for painting, so both
  // must be updated together. Listeners are notified only when Change reports a difference.
  if (!GraphUtils::Change(lowColor_, color)) return;
  colorMap_.SetLowColor(color);
  modifyEvent_.Notify();
}

void CColorMapDrawerBase::SetHighColor(Core::CColor const& color) {
  if (!GraphUtils::Change(highColor_, color)) return;
  colorMap_.SetHighColor(color);
  modifyEvent_.Notify();
}

void CColorMapDrawerBase::SetOverSamplingRatio(float ratio) {
  if (GraphUtils::Change(overSamplingRatio_, ratio)) modifyEvent_.Notify();
}

void CColorMapDrawerBase::SetAntialias(bool antialias) {
  if (GraphUtils::Change(antialias_, antialias)) modifyEvent_.Notify();
}

// The part of the zoomed picture that exceeds the widget: a width of 200 at zoom 3 gives 400
// pixels, and zoom 1 gives 0.
double CColorMapDrawerBase::GetXExtraPixels() const {
  return (x_.GetZoomFactor() - 1.0) * GetSize().width;
}

double CColorMapDrawerBase::GetYExtraPixels() const {
  return (y_.GetZoomFactor() - 1.0) * GetSize().height;
}

// --- surface colour map

CGUISurfaceColorMapDrawer::CGUISurfaceColorMapDrawer(Controls::ISurfaceViewer& viewer)
    : CColorMapDrawerBase(viewer.GetXParamConfig(), viewer.GetYParamConfig(), viewer.GetZoomChangedEvent()),
      viewer_(viewer),
      grid_(Core::C2DSize(0, 0), Graphics::IBitmap::k32Bits),
      modelChanged_(this, &CGUISurfaceColorMapDrawer::OnModelChanged) {
  viewer_.GetSurfaceViewChangedEvent().AddListener(modelChanged_);
}

CGUISurfaceColorMapDrawer::~CGUISurfaceColorMapDrawer() {
  viewer_.GetSurfaceViewChangedEvent().RemoveListener(modelChanged_);
}

void CGUISurfaceColorMapDrawer::SetOrientation(Core::EOrientation orientation) {
  if (GraphUtils::Change(orientation_, orientation)) NotifyGraphicsChanged();
}

void CGUISurfaceColorMapDrawer::Draw(Graphics::IDrawSurface& surface) const {
  int const width = GetSize().width, height = GetSize().height;
  int const nx = ColorMapUtils::SamplesCount(viewer_.GetXParamConfig().GetVisiblePositionsCount(),
                                             static_cast<float>(width) * OverSamplingRatio());
  int const ny = ColorMapUtils::SamplesCount(viewer_.GetYParamConfig().GetVisiblePositionsCount(),
                                             static_cast<float>(height) * OverSamplingRatio());
  // When turned, the columns run along the y parameter and the rows along x, so the counts are
  // swapped here and the GetPosition arguments below. Both swaps must stay in step.
  bool const turned = orientation_ == Core::kVertical;
  int const columns = turned ? ny : nx, rows = turned ? nx : ny;
  Core::C2DSize const has = grid_.GetSize();
  // If either side is too small, both are set anew from this paint's needs.
  if (has.width < std::max(columns, width) || has.height < std::max(rows, height))
    grid_.SetSize(Core::C2DSize(std::max(columns, width), std::max(rows, height)));
  auto* words = static_cast<std::uint32_t*>(grid_.GetBits());
  if (words == nullptr) return;
  int const stride = grid_.GetSize().width;
  if (columns >= 2 && rows >= 2) {
    int const alpha = ColorMapUtils::Alpha(Opacity());
    double const outerStep = 1.0 / (columns - 1), innerStep = 1.0 / (rows - 1);
    double outer = 0.0;
    // Past the paint's deadline no more cells are computed: those left stay blank.
    GraphUtils::CPaintDeadline deadline;
    for (int c = 0; c < columns; ++c, outer += outerStep) {
      double inner = 0.0;
      for (int r = 0; r < rows; ++r, inner += innerStep) {
        // Bitmap rows count from the top while inner grows upwards, so the row is flipped: with 4
        // rows, r = 0 lands in row 3.
        std::uint32_t& word = words[(rows - 1 - r) * stride + c];
        if (!deadline.Sample()) {
          // Clears what an earlier paint left in the reused grid. Cells are filled column by
          // column from the left, so running out of time blanks the right side first.
          word = 0;
          continue;
        }
        double const z =
            turned ? viewer_.GetPosition(inner, outer, true) : viewer_.GetPosition(outer, inner, true);
        Core::CColor color;
        ColorMap().PositionToColor(z, color);
        word = ColorMapUtils::Word(color, alpha);
      }
    }
  }
  if (columns < 1 || rows < 1) return;
  surface.settings().SetAntialias(Graphics::kAntialiasFast);
  // Takes just the columns and rows in use, as the grid can be larger than this paint's samples.
  Graphics::DrawSurfaceLegacy::DrawStretchedBitmap(surface, grid_, Core::C2DRectangle(0, 0, columns, rows),
                                                   Core::C2DRectangle(0, 0, width, height),
                                                   Graphics::kFilterBilinear, 1.0);
}

// The drawer keeps a reference to viewer_ and adds a listener to it while being built, so the
// viewer has to be constructed first.
CGUISurfaceColorMap::CGUISurfaceColorMap(Controls::IConstCaptureSurface* surface)
    : viewer_(surface), drawer_(viewer_) {
  SetMouseSensitive(false);
  RegisterGraphicsInvalidatedEvents();
}

CGUISurfaceColorMap::~CGUISurfaceColorMap() {
  // Done in the destructor's body, while the drawer and the viewer still exist.
  UnRegisterGraphicsInvalidatedEvents();
}

}  // namespace Omber::DataModel::GUIWidgets
