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
#include <Omber/DataModel/GUIWidgets/FilmStripParamGraphics.h>
#include <Omber/DataModel/GUIWidgets/WidgetState.h>
#include <Omber/GUI/LightWidget.h>
#include <Omber/Graphics/SimpleDrawers.h>

namespace Omber::DataModel::GUIWidgets {

class CGUIImageParamMeterGraphics : public TFilmStripParamGraphics<InactiveWidget::EStateValue> {
 public:
  // Both must outlive the graphics.
  CGUIImageParamMeterGraphics(Controls::IParamViewer& viewer, CInactiveWidgetState& state);

  // The strip's frame count, which also becomes the viewer's positions
  // count; a count below 1 counts as 1. The catalog is empty until then:
  // images set before are dropped.
  void SetStatesCount(int count);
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
