#pragma once
// TFunctionViewer: what the curve and surface viewers share. The viewer
// follows one constant capture object (a curve or a surface, not owned),
// keeps one viewer configuration per axis of its info (X, Y and, for a
// surface, Z) and raises the events that make a graph widget redraw:
//   view changed       the object's value changed, Update was called, or an
//                      axis configuration changed (after view spec);
//   view spec changed  an axis configuration changed;
//   zoom changed       an axis configuration's zoom changed.
// The object's gestures are relayed on the viewer's capture events.
//
// TInterface is the viewer interface (ICurveViewer, ISurfaceViewer); the
// derived viewer implements the rest of it: how a connection is announced,
// the names of its view events and the position mapping.
//
// Thread safety: no lock; the editor's main thread.
// Lifetime: the object is not owned; disconnect before it dies.

#include <Omber/Core/Capture.h>
#include <Omber/Core/Command.h>
#include <Omber/Core/Connect.h>
#include <Omber/Core/Disconnect.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/Core/Update.h>
#include <Omber/DataModel/Controls/ParamViewerConfig.h>

#include <cstddef>

namespace Omber::DataModel::Controls {

template <class TInterface, class TCapture, std::size_t kAxes>
class TFunctionViewer : public virtual TInterface,
                        public virtual Core::IUpdate,
                        public virtual Core::TIConnect<TCapture>,
                        public virtual Core::IDisconnect {
  static_assert(kAxes == 2 || kAxes == 3, "a curve has two axes, a surface three");

 public:
  TFunctionViewer(const TFunctionViewer&) = delete;
  TFunctionViewer& operator=(const TFunctionViewer&) = delete;

  Core::IEventProvider& GetBeginCaptureEvent() override { return beginCaptureEvent_; }
  Core::IEventProvider& GetEndCaptureEvent() override { return endCaptureEvent_; }
  // The object's state; false while disconnected.
  bool IsCapturing() const override { return object_ != nullptr && object_->IsCapturing(); }
  CParamViewerConfig& GetXParamConfig() override { return configs_[0]; }
  const CParamViewerConfig& GetXParamConfig() const override { return configs_[0]; }
  CParamViewerConfig& GetYParamConfig() override { return configs_[1]; }
  const CParamViewerConfig& GetYParamConfig() const override { return configs_[1]; }
  void AutoSetPositionsCount() override {
    for (CParamViewerConfig& config : configs_) config.AutoSetPositionsCount();
  }
  Core::IEventProvider& GetZoomChangedEvent() override { return zoomChangedEvent_; }
  // Notifies view changed.
  void Update() override { viewChangedEvent_.Notify(); }

 protected:
  TFunctionViewer() {
    for (CParamViewerConfig& config : configs_) {
      config.GetConfigChangedEvent().AddListener(configListener_);
      config.GetZoomChangedEvent().AddListener(zoomListener_);
    }
  }
  // The derived viewer disconnects first.
  ~TFunctionViewer() override {
    for (CParamViewerConfig& config : configs_) {
      config.GetConfigChangedEvent().RemoveListener(configListener_);
      config.GetZoomChangedEvent().RemoveListener(zoomListener_);
    }
  }

  // Stops following the current object and follows another one (or none):
  // the axis configurations connect to its axis infos, or disconnect. No event
  // of the viewer's own, not even for the configurations' announcements.
  void Follow(TCapture* object) {
    if (object_ != nullptr) {
      object_->GetValueChangedEvent().RemoveListener(valueListener_);
      object_->GetBeginCaptureEvent().RemoveListener(beginListener_);
      object_->GetEndCaptureEvent().RemoveListener(endListener_);
    }
    object_ = object;
    if (object_ == nullptr) {
      for (CParamViewerConfig& config : configs_) config.Disconnect();
      return;
    }
    object_->GetValueChangedEvent().AddListener(valueListener_);
    object_->GetBeginCaptureEvent().AddListener(beginListener_);
    object_->GetEndCaptureEvent().AddListener(endListener_);
    connecting_ = true;
    configs_[0].ConnectParamInfo(object_->GetInfo().GetXInfo());
    configs_[1].ConnectParamInfo(object_->GetInfo().GetYInfo());
    if constexpr (kAxes == 3) configs_[2].ConnectParamInfo(object_->GetInfo().GetZInfo());
    connecting_ = false;
  }

  TCapture* object_ = nullptr;
  CParamViewerConfig configs_[kAxes];
  Core::CEventProvider viewChangedEvent_;
  Core::CEventProvider viewSpecChangedEvent_;

 private:
  void OnBeginCapture() { beginCaptureEvent_.Notify(); }
  void OnEndCapture() { endCaptureEvent_.Notify(); }
  void OnConfigChanged() {
    if (connecting_) return;
    viewSpecChangedEvent_.Notify();
    viewChangedEvent_.Notify();
  }
  void OnZoomChanged() { zoomChangedEvent_.Notify(); }

  Core::CEventProvider beginCaptureEvent_;
  Core::CEventProvider endCaptureEvent_;
  Core::CEventProvider zoomChangedEvent_;
  Core::TCommand<TFunctionViewer> valueListener_{this, &TFunctionViewer::Update};
  Core::TCommand<TFunctionViewer> beginListener_{this, &TFunctionViewer::OnBeginCapture};
  Core::TCommand<TFunctionViewer> endListener_{this, &TFunctionViewer::OnEndCapture};
  Core::TCommand<TFunctionViewer> configListener_{this, &TFunctionViewer::OnConfigChanged};
  Core::TCommand<TFunctionViewer> zoomListener_{this, &TFunctionViewer::OnZoomChanged};
  bool connecting_ = false;
};

}  // namespace Omber::DataModel::Controls
