/*
 * Writes the values of an axis as text labels and wraps that drawing in a widget bound to one axis
 * of a curve. Draw() puts the axis parameter's info into a private parameter, then gives it one
 * value after another for the text drawer to paint. Setters and configuration changes only
 * announce a change; the layout is worked out anew in each Draw().
 */
#include <Omber/DataModel/GUIWidgets/Rulers.h>

#include <algorithm>

namespace Omber::DataModel::GUIWidgets {

namespace {
constexpr double kMaxLabels = 4096.0;
}  // namespace

CGUIRulerGraphics::CGUIRulerGraphics(Controls::IParamViewerConfig& config)
    : config_(config),
      textViewer_(&valueParam_),
      textDrawer_(textViewer_, false),
      modelChanged_(this, &CGUIRulerGraphics::OnModelChanged) {
  config_.GetConfigChangedEvent().AddListener(modelChanged_);
  textDrawer_.SetTransparent(true);
}

CGUIRulerGraphics::~CGUIRulerGraphics() {
  config_.GetConfigChangedEvent().RemoveListener(modelChanged_);
}

void CGUIRulerGraphics::SetOrientation(Core::EOrientation orientation) {
  if (orientation_ == orientation) return;
  orientation_ = orientation;
  NotifyGraphicsChanged();
}

void CGUIRulerGraphics::SetMargin(int margin) {
  if (margin_ == margin) return;
  margin_ = margin;
  NotifyGraphicsChanged();
}

void CGUIRulerGraphics::SetCenterText(bool center) {
  if (centerText_ == center) return;
  centerText_ = center;
  NotifyGraphicsChanged();
}

void CGUIRulerGraphics::SetColor(Core::CColor const& color) {
  if (textDrawer_.GetColor() == color) return;
  textDrawer_.SetColor(color);
  NotifyGraphicsChanged();
}

void CGUIRulerGraphics::SetFont(Graphics::IFont const& font) {
  textDrawer_.SetFont(font);
  NotifyGraphicsChanged();
}

// Auto-sizing is switched on just long enough to measure the text. A measured height of 0 leaves
// the ruler's size alone.
void CGUIRulerGraphics::AutoSetHeight() {
  textDrawer_.SetAutoSize(true);
  textDrawer_.AutoSize();
  int const textHeight = textDrawer_.GetSize().height;
  if (textHeight != 0) SetSize(Core::C2DSize(GetSize().width, textHeight));
  textDrawer_.SetAutoSize(false);
}

void CGUIRulerGraphics::Draw(Graphics::IDrawSurface& surface) const {
  Objects::IConstParamInfo const* info = config_.GetParamInfo();
  if (info == nullptr) return;
  bool const vertical = orientation_ == Core::kVertical;
  Core::C2DSize const size = GetSize();
  int const length = vertical ? size.height : size.width;
  double const visible = config_.GetVisiblePositionsCount();
  // Without a position count there is one step per pixel of length.
  int const n = visible == -1.0 ? length : static_cast<int>(std::min(visible, kMaxLabels));
  if (n <= 1) return;

  valueParam_.GetWritableInfo().SetInfo(*info);
  if (vertical)
    textDrawer_.SetAutoSize(false, true);
  else
    textDrawer_.SetAutoSize(true, false);
  Core::C2DSize const clamped(std::max(size.width, 0), std::max(size.height, 0));
  if (textDrawer_.GetSize() != clamped) textDrawer_.SetSize(clamped);
  textDrawer_.AutoSize();

  int const scale = (length - 1) - 2 * margin_;
  double const p0 = config_.GetDefaultPosition(false);
  // The first label's value is set before the viewer is updated, which is why label(p0, false)
  // does not set it again.
  valueParam_.SetValue(config_.PositionToValue(p0));
  double const step = 1.0 / (n - 1);
  textViewer_.Update();

  // Vertical labels are centred by moving the whole column up once.
  if (vertical && centerText_) surface.transform().Translate(0, -(textDrawer_.GetSize().height / 2));
  int originX = 0, originY = 0;
  auto const label = [&](double p, bool setValue) {
    if (setValue) valueParam_.SetValue(config_.PositionToValue(p));
    // Adding 0.5 rounds to the nearest pixel: a scale of 101 at position 0.25 gives 25.
    int const offset = static_cast<int>(p * scale + 0.5);
    int x = 0, y = 0;
    if (vertical) {
      // Offsets are taken up from the bottom, so larger positions sit higher.
      y = (size.height - margin_) - offset;
    } else {
      x = margin_ + offset;
      // Widths differ from text to text, so horizontal centring is done per label.
      if (centerText_) x -= textDrawer_.GetSize().width / 2;
    }
    // Translations accumulate, so only the difference from the previous label is applied: going
    // from x = 10 to 35 moves by 25.
    surface.transform().Translate(x - originX, y - originY);
    originX = x;
    originY = y;
    textDrawer_.Draw(surface);
  };
  label(p0, false);
  // The half step of tolerance keeps the end labels despite accumulated rounding.
  for (double p = p0 + step; p <= 1.0 + step / 2; p += step) label(p, true);
  for (double p = p0 - step; p >= -step / 2; p -= step) label(p, true);
}

// curveViewer_ is declared before graphics_, so the configuration that graphics_ refers to is
// built first and destroyed last.
CGUICurveRuler::CGUICurveRuler(Controls::IConstCaptureCurve* curve, Core::EOrientation orientation)
    : curveViewer_(curve),
      graphics_(orientation == Core::kHorizontal ? curveViewer_.GetXParamConfig()
                                                 : curveViewer_.GetYParamConfig()) {
  graphics_.SetOrientation(orientation);
  SetMouseSensitive(false);
  RegisterGraphicsInvalidatedEvents();
}

CGUICurveRuler::~CGUICurveRuler() {
  UnRegisterGraphicsInvalidatedEvents();
}

}  // namespace Omber::DataModel::GUIWidgets
