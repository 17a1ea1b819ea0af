#pragma once
// The image parameter meter: the display-only twin of the image knob. It
// shows one frame of a film strip chosen from the position of a constant
// parameter (an output of the processor, typically), with a normal and a
// disabled strip, and lets the mouse pass.
//
// Thread safety: the main thread only; the parameter's changes must arrive
// on it.
// Lifetime: the parameter is not owned; disconnect the viewer before it dies.

#include <Omber/Core/Command.h>
#include <Omber/DataModel/Controls/ParamViewer.h>
#include <Omber/DataModel/GUIWidgets/WidgetState.h>
#include <Omber/GUI/LightWidget.h>
#include <Omber/Graphics/SimpleDrawers.h>

namespace Omber::DataModel::GUIWidgets {

class CGUIImageParamMeterGraphics : public Graphics::C2DGraphicsBase {
 public:
  // Both must outlive the graphics.
  CGUIImageParamMeterGraphics(Controls::IParamViewer& viewer, CInactiveWidgetState& state);
  ~CGUIImageParamMeterGraphics() override;

  // The strip's frame count, which also becomes the viewer's positions
  // count; a count below 1 counts as 1. The catalog is empty until then:
  // images set before are dropped.
  void SetStatesCount(int count);
  int GetStatesCount() const { return statesCount_; }
  void SetImage(InactiveWidget::EStateValue state, Graphics::ISharedBitmap const& strip,
                Graphics::ISharedBitmap const* mask);
  void SetAlphaImage(InactiveWidget::EStateValue state, Graphics::ISharedBitmap const& strip,
                     Graphics::ISharedBitmap const* mask, unsigned char alpha);
  void SetImageOrientation(Core::EOrientation orientation);
  void AutoSize();
  int GetFrame() const { return drawer_.GetStripIndex(); }

  void Draw(Graphics::IDrawSurface& surface) const override { drawer_.Draw(surface); }
  bool ContainsPoint(Core::C2DPoint const& point) const override { return drawer_.ContainsPoint(point); }
  bool HandleOpacity(double opacity) override { return drawer_.HandleOpacity(opacity); }
  bool IsTransparent() const override { return drawer_.IsTransparent(); }
  void SetSize(Core::C2DSize const& size) override;

 private:
  void OnModelValueChanged();
  void OnDrawerChanged(Core::C2DRectangle const& rectangle) { NotifyGraphicsChanged(rectangle); }

  Controls::IParamViewer& viewer_;
  CInactiveWidgetState& state_;
  Graphics::CMultiFilmStripDrawer drawer_;
  int statesCount_ = 2;
  Core::TCommand<CGUIImageParamMeterGraphics> modelChanged_;
  Core::TArgCommand<CGUIImageParamMeterGraphics, Core::C2DRectangle const&> invalidationForwarder_;
};

class CGUIImageParamMeter : public GUI::CLightWidget {
 public:
  explicit CGUIImageParamMeter(Controls::IConstCaptureParam* param = nullptr);
  ~CGUIImageParamMeter() override;

  Graphics::I2DGraphics& GetGraphics() override { return graphics_; }
  Controls::CParamViewer& GetViewer() { return viewer_; }
  CGUIImageParamMeterGraphics& GetMeterGraphics() { return graphics_; }

 private:
  Controls::CParamViewer viewer_;
  CInactiveWidgetState state_;
  CGUIImageParamMeterGraphics graphics_;
};

}  // namespace Omber::DataModel::GUIWidgets
