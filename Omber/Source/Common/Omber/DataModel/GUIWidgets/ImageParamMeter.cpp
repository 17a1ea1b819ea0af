#include <Omber/DataModel/GUIWidgets/ImageParamMeter.h>

#include <algorithm>

namespace Omber::DataModel::GUIWidgets {

CGUIImageParamMeterGraphics::CGUIImageParamMeterGraphics(Controls::IParamViewer& viewer,
                                                         CInactiveWidgetState& state)
    : viewer_(viewer),
      state_(state),
      modelChanged_(this, &CGUIImageParamMeterGraphics::OnModelValueChanged),
      invalidationForwarder_(this, &CGUIImageParamMeterGraphics::OnDrawerChanged) {
  drawer_.catalog.SetCount(0);
  drawer_.frameCount = statesCount_;
  viewer_.GetPositionChangedEvent().AddListener(modelChanged_);
  state_.GetValueChangedEvent().AddListener(modelChanged_);
  drawer_.GetGraphicsChangedEvent().AddListener(invalidationForwarder_);
  OnModelValueChanged();
}

CGUIImageParamMeterGraphics::~CGUIImageParamMeterGraphics() {
  viewer_.GetPositionChangedEvent().RemoveListener(modelChanged_);
  state_.GetValueChangedEvent().RemoveListener(modelChanged_);
  drawer_.GetGraphicsChangedEvent().RemoveListener(invalidationForwarder_);
}

void CGUIImageParamMeterGraphics::SetStatesCount(int count) {
  count = std::max(count, 1);
  drawer_.catalog.SetCount(2 * count);
  viewer_.SetPositionsCount(count);
  statesCount_ = count;
  drawer_.frameCount = count;
  NotifyGraphicsChanged();
  OnModelValueChanged();
}

void CGUIImageParamMeterGraphics::SetImage(InactiveWidget::EStateValue state,
                                           Graphics::ISharedBitmap const& strip,
                                           Graphics::ISharedBitmap const* mask) {
  drawer_.catalog.SetImage(state, strip, mask);
  NotifyGraphicsChanged();
}

void CGUIImageParamMeterGraphics::SetAlphaImage(InactiveWidget::EStateValue state,
                                                Graphics::ISharedBitmap const& strip,
                                                Graphics::ISharedBitmap const* mask, unsigned char alpha) {
  drawer_.catalog.SetAlphaImage(state, strip, mask, alpha);
  NotifyGraphicsChanged();
}

void CGUIImageParamMeterGraphics::SetImageOrientation(Core::EOrientation orientation) {
  if (drawer_.orientation == orientation) return;
  drawer_.orientation = orientation;
  NotifyGraphicsChanged();
}

void CGUIImageParamMeterGraphics::AutoSize() {
  drawer_.AutoSize();
  SetSize(drawer_.GetSize());
}

void CGUIImageParamMeterGraphics::SetSize(Core::C2DSize const& size) {
  C2DGraphicsBase::SetSize(size);
  drawer_.SetSize(size);
}

void CGUIImageParamMeterGraphics::OnModelValueChanged() {
  drawer_.SetStripIndex(static_cast<int>((statesCount_ - 1) * viewer_.GetPosition() + 0.5));
  drawer_.SetIndex(state_.GetValue());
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
