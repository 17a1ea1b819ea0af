/*
 * Keeps a text in step with a parameter by listening to its value, its info and the text builder.
 * Each of these changes ends in _UpdateValueText, which builds the text anew, compares it with the
 * stored one and notifies on a difference. The parameter's begin and end of a gesture pass
 * straight through to the viewer's own events.
 */
#include <Omber/DataModel/Controls/ParamTextViewer.h>

namespace Omber::DataModel::Controls {

CBaseParamTextViewer::CBaseParamTextViewer(IConstCaptureParam* param)
    : builder_("%.1f", false, "{text_value} {unit}"),
      valueListener_(this, &CBaseParamTextViewer::Update),
      builderListener_(this, &CBaseParamTextViewer::Update),
      beginListener_(this, &CBaseParamTextViewer::OnBeginCapture),
      endListener_(this, &CBaseParamTextViewer::OnEndCapture),
      infoListener_(this, &CBaseParamTextViewer::OnInfoChanged) {
  CBaseParamTextViewer::ConnectConstParam(param);
  if (param != nullptr) {
    switch (param->GetInfo().GetType()) {
      case Objects::kParamTypeBoolean:
      case Objects::kParamTypeInteger:
      case Objects::kParamTypeTrigger:
        builder_.SetValueFormat("%.0f");
        break;
      default:
        break;
    }
  }
  builder_.GetModifiedEvent().AddListener(builderListener_);
}

CBaseParamTextViewer::~CBaseParamTextViewer() {
  // The parameter can outlive this viewer, so its events must let go of the listener members
  // before those are destroyed.
  _RemoveParamListeners();
  param_ = nullptr;
  builder_.GetModifiedEvent().RemoveListener(builderListener_);
}

void CBaseParamTextViewer::_RemoveParamListeners() {
  if (param_ == nullptr) return;
  param_->GetValueChangedEvent().RemoveListener(valueListener_);
  param_->GetBeginCaptureEvent().RemoveListener(beginListener_);
  param_->GetEndCaptureEvent().RemoveListener(endListener_);
  param_->GetInfo().GetInfoChangedEvent().RemoveListener(infoListener_);
}

void CBaseParamTextViewer::ConnectConstParam(IConstCaptureParam* param) {
  // Has to run before param_ is overwritten, because the listeners are removed from the parameter
  // that param_ still names.
  _RemoveParamListeners();
  param_ = param;
  if (param_ == nullptr) return;
  param_->GetValueChangedEvent().AddListener(valueListener_);
  param_->GetBeginCaptureEvent().AddListener(beginListener_);
  param_->GetEndCaptureEvent().AddListener(endListener_);
  param_->GetInfo().GetInfoChangedEvent().AddListener(infoListener_);
  builder_.SetParamInfo(param_->GetInfo());
  _UpdateValueText();
}

void CBaseParamTextViewer::OnInfoChanged() {
  if (param_ == nullptr) return;
  builder_.SetParamInfo(param_->GetInfo());
  _UpdateValueText();
}

void CBaseParamTextViewer::_UpdateValueText() {
  if (param_ == nullptr) return;
  char* text = nullptr;
  builder_.ParamValueToText(param_->GetValue(), text);
  Core::CCharString written;
  written.Attach(text);
  // A value change that leaves the text alone stays silent: where "%.1f" writes the number, 5.01
  // and 5.04 both read 5.0.
  if (written == text_) return;
  text_ = written;
  valueChangedEvent_.Notify();
}

}  // namespace Omber::DataModel::Controls
