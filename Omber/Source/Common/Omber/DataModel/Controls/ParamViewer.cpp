/*
 * Follows a parameter and turns its value into a stored, clipped position using the inherited
 * configuration. Value changes and configuration changes both lead to _UpdatePosition, which
 * notifies only on a move, while the parameter's gestures drive the position capture directly.
 */
#include <Omber/DataModel/Controls/ParamViewer.h>

namespace Omber::DataModel::Controls {

CBaseParamViewer::CBaseParamViewer(IConstCaptureParam* param)
    : CParamViewerConfig(nullptr),
      valueListener_(this, &CBaseParamViewer::Update),
      beginListener_(&positionCapture_, &Core::CCapture::BeginCapture),
      endListener_(&positionCapture_, &Core::CCapture::EndCapture),
      configListener_(this, &CBaseParamViewer::_UpdatePosition) {
  GetConfigChangedEvent().AddListener(configListener_);
  ConnectConstParam(param);
}

CBaseParamViewer::~CBaseParamViewer() {
  _RemoveParamListeners();
  param_ = nullptr;
  GetConfigChangedEvent().RemoveListener(configListener_);
}

void CBaseParamViewer::_RemoveParamListeners() {
  if (param_ == nullptr) return;
  param_->GetValueChangedEvent().RemoveListener(valueListener_);
  param_->GetBeginCaptureEvent().RemoveListener(beginListener_);
  param_->GetEndCaptureEvent().RemoveListener(endListener_);
}

void CBaseParamViewer::ConnectConstParam(IConstCaptureParam* param) {
  _RemoveParamListeners();
  param_ = param;
  if (param_ == nullptr) {
    // Passing null also takes the base class's listener off the old info; position_ keeps its last
    // value.
    DoConnectParamInfo(nullptr);
    return;
  }
  param_->GetValueChangedEvent().AddListener(valueListener_);
  param_->GetBeginCaptureEvent().AddListener(beginListener_);
  param_->GetEndCaptureEvent().AddListener(endListener_);
  // The info goes in before the position is taken, since ValueToPosition relies on the range
  // cached from it.
  DoConnectParamInfo(&param_->GetInfo());
  _UpdatePosition();
}

void CBaseParamViewer::Disconnect() {
  ConnectConstParam(nullptr);
}

void CBaseParamViewer::_UpdatePosition() {
  if (param_ == nullptr) return;
  const double position = ValueToPosition(param_->GetValue(), true);
  // Compared after clipping and snapping, so values at unclipped positions 1.2 and 1.5 both count
  // as 1 and cause no event between them.
  if (position == position_) return;
  position_ = position;
  positionChangedEvent_.Notify();
}

}  // namespace Omber::DataModel::Controls
