#pragma once
// The curve-over-time colour map: at every tick the curve is sampled across
// its x range, each sample's y position becomes a colour, and the column of
// colours is written into a history image, a ring of time slots that spans
// the duration; the slots crossed since the previous tick blend linearly
// from the previous sampling to the new one. The newest slot is drawn at the
// right edge (at the bottom when vertical). After a stall longer than the
// history, one history length is written, as a blend from the previous
// sampling to the new one, however long the stall was. A tick's sampling
// takes at most a quarter of the refresh period in processor time, so that a
// costly curve leaves the editor three quarters of its thread; the samples
// past that stay blank.
//
// Thread safety: the main thread only; the timer provider must run its
// commands there.
// Lifetime: the viewer must outlive the drawer; the timer provider must
// outlive the widget; the curve is not owned.

#include <Omber/Core/Alignment.h>
#include <Omber/Core/Color.h>
#include <Omber/Core/Command.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/DataModel/Controls/CurveViewer.h>
#include <Omber/DataModel/GUIWidgets/ColorMaps.h>
#include <Omber/GUI/LightWidget.h>
#include <Omber/Graphics/2DGraphics.h>
#include <Omber/Graphics/Bitmap.h>
#include <Omber/Graphics/HSVColorMap.h>

#include <Omber/System/MonotonicClock.h>
#include <Omber/System/PreciseCPUWatch.h>
#include <Omber/System/TimerProvider.h>
#include <chrono>

#include <array>
#include <memory>
#include <vector>

namespace Omber::DataModel::GUIWidgets {

class CGUICurveOverTimeColorMapDrawer : public CColorMapDrawerBase {
 public:
  explicit CGUICurveOverTimeColorMapDrawer(Controls::ICurveViewer& viewer,
                                           System::IMonotonicClock& clock = System::GetMonotonicClock());
  ~CGUICurveOverTimeColorMapDrawer() override;

  void Draw(Graphics::IDrawSurface& surface) const override;

  // Each resets the history and repaints when the value changes.
  void SetDurationMs(int durationMs);
  void SetOrientation(Core::EOrientation orientation);
  // A paused map ignores ticks; resuming starts a new history.
  void Pause(bool pause);
  bool IsPaused() const { return !running_; }
  // New colours (set through the base) apply to the cells written after.

  // One tick: the slots elapsed since the last one are written. The tick's
  // sampling of the curve may spend `SetSamplingBudget` of processor time
  // (zero: no bound); the samples past it are left blank.
  void OnTimer();
  void SetSamplingBudget(std::chrono::nanoseconds budget) { samplingBudget_ = budget; }
  void Reset() const;
  // Adapts the history to the current size, keeping its picture.
  void CheckSize() const;

 private:
  void OnModelChanged() {}
  std::uint32_t* Cell(int slot, int sample) const;
  void WriteCell(int slot, int sample, double position) const;
  void BlankCell(int slot, int sample) const;

  Controls::ICurveViewer& viewer_;
  Core::TCommand<CGUICurveOverTimeColorMapDrawer> modelChanged_;
  Core::EOrientation orientation_ = Core::kHorizontal;
  int durationMs_ = 5000;
  std::chrono::nanoseconds samplingBudget_{0};
  bool running_ = true;
  mutable System::CPreciseCPUWatch stopwatch_;
  mutable double consumedMs_ = 0.0;
  mutable int headSlot_ = -1;
  mutable std::unique_ptr<Graphics::CDIBBitmap> history_;
  // (time slots, samples) horizontally, (samples, time slots) vertically.
  mutable Core::C2DSize historySize_;
  mutable int currentHalf_ = 0;
  mutable std::vector<std::array<double, 2>> samples_;
};

class CGUICurveOverTimeColorMap : public GUI::CLightWidget {
 public:
  CGUICurveOverTimeColorMap(System::ITimerProvider& timerProvider, Controls::IConstCaptureCurve* curve,
                            System::IMonotonicClock& clock = System::GetMonotonicClock());
  ~CGUICurveOverTimeColorMap() override;

  Graphics::I2DGraphics& GetGraphics() override { return drawer_; }
  Controls::CCurveViewer& GetViewer() { return viewer_; }
  CGUICurveOverTimeColorMapDrawer& GetDrawer() { return drawer_; }
  void SetRefreshTimeMs(int ms);

 private:
  Controls::CCurveViewer viewer_;
  CGUICurveOverTimeColorMapDrawer drawer_;
  System::ITimerProvider& timerProvider_;
  Core::ICommand* timerCommand_ = nullptr;
  int refreshTimeMs_ = 0;
};

}  // namespace Omber::DataModel::GUIWidgets
