#pragma once
// A display-only widget drawn from a parameter info alone (no parameter):
// a viewer configuration made from the info and a graphics of type
// `TGraphics` built on that configuration. The mouse passes through it.
//
// Thread safety: the main thread only.
// Lifetime: the info (which may be null) must outlive the widget.

#include <Omber/DataModel/Controls/ParamViewerConfig.h>
#include <Omber/GUI/LightWidget.h>

namespace Omber::DataModel::GUIWidgets {

template <class TGraphics>
class TGUIParamInfoViewer : public GUI::CLightWidget {
 public:
  explicit TGUIParamInfoViewer(Objects::IConstParamInfo* info = nullptr) : config_(info), graphics_(config_) {
    SetMouseSensitive(false);
    RegisterGraphicsInvalidatedEvents();
  }
  ~TGUIParamInfoViewer() override { UnRegisterGraphicsInvalidatedEvents(); }

  Graphics::I2DGraphics& GetGraphics() override { return graphics_; }
  Controls::CParamViewerConfig& GetConfig() { return config_; }

 protected:
  Controls::CParamViewerConfig config_;
  TGraphics graphics_;
};

}  // namespace Omber::DataModel::GUIWidgets
