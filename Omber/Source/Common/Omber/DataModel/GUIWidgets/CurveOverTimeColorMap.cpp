/*
 * Keeps a scrolling picture of a curve over time in a bitmap used as a ring of time slots, where a
 * slot holds the curve's positions at one moment as colours. A timer drives OnTimer, which turns
 * elapsed time into a number of slots, samples the curve once and fills the slots in between by
 * blending the last two samplings. Draw unrolls the ring into two stretched pieces. Both call
 * CheckSize first, because the bitmap, the head slot and the sample buffer must agree before they
 * are indexed. Reset empties this shared state and restarts the clock.
 */
#include <Omber/Core/WorkBudget.h>
#include <Omber/DataModel/GUIWidgets/ColorMaps.h>
#include <Omber/DataModel/GUIWidgets/CurveOverTimeColorMap.h>
#include <Omber/DataModel/GUIWidgets/GraphUtils.h>
#include <Omber/Graphics/DrawSurfaceLegacy.h>

#include <algorithm>
#include <cmath>

namespace Omber::DataModel::GUIWidgets {

CGUICurveOverTimeColorMapDrawer::CGUICurveOverTimeColorMapDrawer(Controls::ICurveViewer& viewer,
                                                                 System::IMonotonicClock& clock)
    : CColorMapDrawerBase(viewer.GetXParamConfig(), viewer.GetYParamConfig(), viewer.GetZoomChangedEvent()),
      viewer_(viewer),
      modelChanged_(this, &CGUICurveOverTimeColorMapDrawer::OnModelChanged),
      stopwatch_(clock),
      history_(std::make_unique<Graphics::CDIBBitmap>(Core::C2DSize(0, 0), Graphics::IBitmap::k32Bits)) {
  viewer_.GetCurveViewChangedEvent().AddListener(modelChanged_);
  Reset();
}

CGUICurveOverTimeColorMapDrawer::~CGUICurveOverTimeColorMapDrawer() {
  viewer_.GetCurveViewChangedEvent().RemoveListener(modelChanged_);
}

void CGUICurveOverTimeColorMapDrawer::SetDurationMs(int durationMs) {
  if (durationMs_ == durationMs) return;
  durationMs_ = durationMs;
  // A slot spans durationMs_ / slots milliseconds, so slots recorded under the old duration would
  // sit at the wrong times beside new ones.
  Reset();
  NotifyGraphicsChanged();
}

void CGUICurveOverTimeColorMapDrawer::SetOrientation(Core::EOrientation orientation) {
  if (orientation_ == orientation) return;
  orientation_ = orientation;
  Reset();
  NotifyGraphicsChanged();
}

void CGUICurveOverTimeColorMapDrawer::Pause(bool pause) {
  // pause equals running_ exactly when the state has to change; a repeated call does nothing.
  // Resuming starts an empty recording, so the paused time never counts as elapsed.
  if (pause != running_) return;
  running_ = !pause;
  if (running_) Reset();
}

// Head slot -1 means that nothing is recorded: Draw paints nothing until a timer pass sets it to
// 0. consumedMs_ must go back to 0 together with the stopwatch, as OnTimer works from their
// difference. The method is const because Draw can reach it through CheckSize.
void CGUICurveOverTimeColorMapDrawer::Reset() const {
  stopwatch_.Reset();
  history_->Erase();
  for (auto& sample : samples_) sample = {0.0, 0.0};
  currentHalf_ = 0;
  consumedMs_ = 0.0;
  headSlot_ = -1;
  stopwatch_.Start();
}

void CGUICurveOverTimeColorMapDrawer::CheckSize() const {
  bool const vertical = orientation_ == Core::kVertical;
  int const width = GetSize().width, height = GetSize().height;
  int const slots =
      ColorMapUtils::SamplesCount(-1.0, static_cast<float>(vertical ? height : width) * OverSamplingRatio());
  int samples =
      ColorMapUtils::SamplesCount(-1.0, static_cast<float>(vertical ? width : height) * OverSamplingRatio());
  int rows = samples;
  Controls::IParamViewerConfig const& x = viewer_.GetXParamConfig();
  double const visible = x.GetVisiblePositionsCount();
  // -1 marks a continuous axis. On a discrete one the bitmap is sized for the total positions
  // while samples counts the visible ones: with 128 positions and 32 visible, 128 lines are held
  // and 32 used, so a zoom alone needs no new bitmap.
  if (visible != -1.0) {
    samples = ColorMapUtils::SamplesCount(visible, 0.0);
    rows = ColorMapUtils::SamplesCount(static_cast<double>(x.GetTotalPositionsCount()), 0.0);
    samples = std::min(samples, rows);
  }
  Core::C2DSize const wanted = vertical ? Core::C2DSize(rows, slots) : Core::C2DSize(slots, rows);
  Core::C2DSize const old = history_->GetSize();
  if (wanted != old) {
    auto resized = std::make_unique<Graphics::CDIBBitmap>(wanted, Graphics::IBitmap::k32Bits);
    if (old.width > 0 && old.height > 0 && wanted.width > 0 && wanted.height > 0) {
      std::unique_ptr<Graphics::IDrawSurface> surface(resized->BuildSurface(nullptr));
      if (surface != nullptr) {
        Graphics::DrawSurfaceLegacy::DrawStretchedBitmap(
            *surface, *history_, Core::C2DRectangle(0, 0, old.width, old.height),
            Core::C2DRectangle(0, 0, wanted.width, wanted.height), Graphics::kFilterBilinear, 1.0);
      }
    }
    int const oldSlots = vertical ? old.height : old.width;
    // The head keeps its relative place in the stretched ring: head 50 of 100 slots becomes 100 of
    // 200.
    if (oldSlots > 0 && headSlot_ >= 0)
      headSlot_ = static_cast<int>(static_cast<long long>(slots) * headSlot_ / oldSlots);
    history_ = std::move(resized);
    int const m = static_cast<int>(samples_.size());
    if (m != rows) {
      std::vector<std::array<double, 2>> const copy = samples_;
      samples_.assign(static_cast<size_t>(rows), {0.0, 0.0});
      if (m == 0) {
        Reset();
      } else {
        // Carries the latest sampling over to the new count, since the next pass blends from it.
        // From 2 samples to 4, t runs 0, 0.5, 1, 1.5; the clamp to m - 1 makes the last one repeat
        // the end value. The other half can stay zero because the next pass writes its samples
        // there.
        for (int i = 0; i < rows; ++i) {
          double const t = i * m * (1.0 / rows);
          int const k = static_cast<int>(t);
          double const a = copy[std::min(k, m - 1)][currentHalf_],
                       b = copy[std::min(k + 1, m - 1)][currentHalf_];
          samples_[i][currentHalf_] = a + (b - a) * (t - k);
        }
      }
    }
  }
  Core::C2DSize const size = vertical ? Core::C2DSize(samples, slots) : Core::C2DSize(slots, samples);
  if (size != historySize_) historySize_ = size;
}

// The stride is the bitmap's full width, but the flip uses the samples in use, so a horizontal map
// keeps sample 0 on row samples - 1 and its used rows start at 0, where Draw reads them.
std::uint32_t* CGUICurveOverTimeColorMapDrawer::Cell(int slot, int sample) const {
  auto* words = static_cast<std::uint32_t*>(history_->GetBits());
  if (words == nullptr) return nullptr;
  int const stride = history_->GetSize().width;
  bool const vertical = orientation_ == Core::kVertical;
  int const samples = vertical ? historySize_.width : historySize_.height;
  size_t const index = vertical ? static_cast<size_t>(slot) * stride + sample
                                : static_cast<size_t>(samples - 1 - sample) * stride + slot;
  return words + index;
}

// Cells are stored opaque and Draw applies the opacity, so fading needs no rewrite. They hold
// colours, not positions: recorded slots keep the colours they were written with.
void CGUICurveOverTimeColorMapDrawer::WriteCell(int slot, int sample, double position) const {
  std::uint32_t* const cell = Cell(slot, sample);
  if (cell == nullptr) return;
  Core::CColor color;
  ColorMap().PositionToColor(position, color);
  *cell = ColorMapUtils::Word(color, 255);
}

// The ring reuses slots, so a cell left unwritten would still show a value from an earlier lap.
void CGUICurveOverTimeColorMapDrawer::BlankCell(int slot, int sample) const {
  if (std::uint32_t* const cell = Cell(slot, sample)) *cell = 0;
}

void CGUICurveOverTimeColorMapDrawer::OnTimer() {
  if (!running_) return;
  CheckSize();
  // Two samples are the least that give sampleStep a nonzero divisor.
  if (historySize_.width < 2 || historySize_.height < 2 || durationMs_ <= 0) return;
  bool const vertical = orientation_ == Core::kVertical;
  int const slots = vertical ? historySize_.height : historySize_.width;
  int const samples = vertical ? historySize_.width : historySize_.height;
  if (headSlot_ < 0) headSlot_ = 0;
  int i0 = headSlot_;
  double const elapsedMs = stopwatch_.GetElapsedMs();
  // Rounds to whole slots and carries the remainder in consumedMs_, so errors do not add up. With
  // 5000 ms over 200 slots, a slot is 25 ms: 60 ms gives 2 steps and consumes 50; at 120 ms the 70
  // left give 3 and consume 125. The count stays a double, as a long stall might not fit an int.
  double const steps = std::trunc((elapsedMs - consumedMs_) / durationMs_ * slots + 0.5);
  consumedMs_ += (static_cast<double>(durationMs_) * steps) / slots;
  // Past one history length, every slot is rewritten anyway: write one
  // length ending where the head would be, whatever the stall cost.
  int const wrapped = static_cast<int>(std::fmod(steps, slots));
  if (wrapped == 0 || !(steps > 0.0)) {
    NotifyGraphicsChanged();
    return;
  }
  int i1 = i0 + (steps > slots ? slots + wrapped : static_cast<int>(steps));
  // With 100 slots, head 10 and 250 steps, wrapped is 50, i1 is 160 and i0 becomes 60: slots 61 to
  // 160 are written modulo 100 and the head ends at 60, as 10 + 250 would.
  if (steps > slots) i0 = i1 - slots;
  // The half just filled becomes the previous sampling. After Reset that half is zero, so the
  // first blend starts from position 0.
  currentHalf_ = 1 - currentHalf_;
  double p = 0.0;
  double const sampleStep = 1.0 / (samples - 1);
  int sampled = 0;
  {
    // The sampling is a piece of work of its own when no other is current.
    std::shared_ptr<Core::CWorkBudget> const work =
        samplingBudget_.count() > 0 && Core::CWorkBudget::GetCurrent() == nullptr
            ? std::make_shared<Core::CWorkBudget>(samplingBudget_, nullptr, "the colour map's sampling")
            : nullptr;
    Core::CWorkBudget::CScope const charged(work.get());
    GraphUtils::CPaintDeadline deadline;
    for (; sampled < samples && deadline.Sample(); ++sampled, p += sampleStep) {
      double const y = viewer_.GetPosition(p, true);
      samples_[sampled][currentHalf_] = y;
      WriteCell(i1 % slots, sampled, y);
    }
  }
  // From i0 = 10 to i1 = 14 the weights are 0.25, 0.5 and 0.75 for slots 11 to 13; slot 14 already
  // holds the new sampling. Positions are blended, not colours, so the steps between follow the
  // colour map.
  double const weightStep = 1.0 / (i1 - i0);
  double w = weightStep;
  for (int j = i0 + 1; j < i1; ++j, w += weightStep) {
    for (int s = 0; s < sampled; ++s) {
      double const previous = samples_[s][1 - currentHalf_], newest = samples_[s][currentHalf_];
      WriteCell(j % slots, s, previous + (newest - previous) * w);
    }
  }
  // What was not sampled stays blank.
  for (int j = i0 + 1; j <= i1; ++j)
    for (int s = sampled; s < samples; ++s) BlankCell(j % slots, s);
  headSlot_ = i1 % slots;
  NotifyGraphicsChanged();
}

void CGUICurveOverTimeColorMapDrawer::Draw(Graphics::IDrawSurface& surface) const {
  CheckSize();
  if (headSlot_ < 0) return;
  int const width = GetSize().width, height = GetSize().height;
  bool const vertical = orientation_ == Core::kVertical;
  int const slots = vertical ? historySize_.height : historySize_.width;
  int const samples = vertical ? historySize_.width : historySize_.height;
  if (slots < 1 || samples < 1 || headSlot_ >= slots) return;
  int const c = headSlot_;
  auto const draw = [&](Core::C2DRectangle const& source, Core::C2DRectangle const& destination) {
    Graphics::DrawSurfaceLegacy::DrawStretchedBitmap(surface, *history_, source, destination,
                                                     Graphics::kFilterBilinear, Opacity());
  };
  // Slots 0 to c end with the newest and go to the far edge; the older ones, c + 1 onwards, fill
  // the space before them.
  if (vertical) {
    int const dh = static_cast<int>((c + 1) * (static_cast<double>(height) / slots) + 0.5);
    draw(Core::C2DRectangle(0, 0, samples, c + 1), Core::C2DRectangle(0, height - dh, width, dh));
    if (slots - c - 1 >= 1)
      draw(Core::C2DRectangle(0, c + 1, samples, slots - c - 1),
           Core::C2DRectangle(0, 0, width, height - dh));
  } else {
    // With width 200, 100 slots and c = 24, dw is 50: slots 0 to 24 cover x from 150 and the rest
    // cover 0 to 150. Both pieces use the same rounded dw, so they meet without a gap.
    int const dw = static_cast<int>((c + 1) * (static_cast<double>(width) / slots) + 0.5);
    draw(Core::C2DRectangle(0, 0, c + 1, samples), Core::C2DRectangle(width - dw, 0, dw, height));
    if (slots - c >= 2)
      draw(Core::C2DRectangle(c + 1, 0, slots - c - 1, samples),
           Core::C2DRectangle(0, 0, width - dw, height));
  }
}

CGUICurveOverTimeColorMap::CGUICurveOverTimeColorMap(System::ITimerProvider& timerProvider,
                                                     Controls::IConstCaptureCurve* curve,
                                                     System::IMonotonicClock& clock)
    : viewer_(curve), drawer_(viewer_, clock), timerProvider_(timerProvider) {
  SetMouseSensitive(false);
  RegisterGraphicsInvalidatedEvents();
  SetRefreshTimeMs(50);
}

CGUICurveOverTimeColorMap::~CGUICurveOverTimeColorMap() {
  UnRegisterGraphicsInvalidatedEvents();
  // The timer's command points at drawer_, so it has to stop before the members are destroyed.
  if (timerCommand_ != nullptr) timerProvider_.KillTimer(timerCommand_, true);
}

void CGUICurveOverTimeColorMap::SetRefreshTimeMs(int ms) {
  if (refreshTimeMs_ == ms) return;
  refreshTimeMs_ = ms;
  if (timerCommand_ != nullptr) timerProvider_.KillTimer(timerCommand_, true);
  // Sampling may take a quarter of the period, in whole milliseconds: 50 gives 12. Below 4 ms the
  // result is 0, and OnTimer then sets up no budget of its own.
  drawer_.SetSamplingBudget(std::chrono::milliseconds(ms) / 4);
  timerCommand_ = new Core::TCommand<CGUICurveOverTimeColorMapDrawer>(
      &drawer_, &CGUICurveOverTimeColorMapDrawer::OnTimer);
  timerProvider_.SetTimer(ms, timerCommand_);
}

}  // namespace Omber::DataModel::GUIWidgets
