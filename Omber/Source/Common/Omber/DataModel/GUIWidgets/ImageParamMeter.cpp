/*
 * Shows a parameter as a film strip frame, with one frame count driving both the image catalog and
 * the viewer's positions, in a widget that ignores the mouse.
 */
#include <Omber/DataModel/GUIWidgets/ImageParamMeter.h>

#include <algorithm>

namespace Omber::DataModel::GUIWidgets {

CGUIImageParamMeterGraphics::CGUIImageParamMeterGraphics(Controls::IParamViewer& viewer,
                                                         CInactiveWidgetState& state)
    : TFilmStripParamGraphics(viewer, state, 0, 2) {}

void CGUIImageParamMeterGraphics::SetStatesCount(int count) {
  count = std::max(count, 1);
  // Normal and disabled strips each need every frame: 10 frames take 20 slots.
  drawer_.catalog.SetCount(2 * count);
  viewer_.SetPositionsCount(count);
  ApplyStatesCount(count);
}

CGUIImageParamMeter::CGUIImageParamMeter(Controls::IConstCaptureParam* param)
    : viewer_(param), state_(*this), graphics_(viewer_, state_) {
  RegisterGraphicsInvalidatedEvents();
  SetMouseSensitive(false);
}

CGUIImageParamMeter::~CGUIImageParamMeter() {
  UnRegisterGraphicsInvalidatedEvents();
}

}  // namespace Omber::DataModel::GUIWidgets
