#pragma once
// A parameter viewer: a viewer configuration bound to a capture parameter.
// It keeps the parameter's current position (clipped into 0 to 1) and
// notifies the position-changed event when it moves, whether the value or
// the configuration moved it. Its position capture mirrors the parameter's
// gestures; its own begin-capture and end-capture events and capturing flag
// are driven by the parameter control that derives from it.
//
// Thread safety: no lock; the viewer and the parameter it follows live on
// the thread that draws the widgets (for the plug-in's parameters, a timer
// proxy brings the values to that thread).
// Lifetime: the parameter is not owned; disconnect before it dies.

#include <Omber/Core/Capture.h>
#include <Omber/Core/Command.h>
#include <Omber/Core/Connect.h>
#include <Omber/Core/Update.h>
#include <Omber/DataModel/CaptureObject.h>
#include <Omber/DataModel/Controls/ParamViewerConfig.h>

namespace Omber::DataModel::Controls {

using IConstCaptureParam = TIConstCaptureObject<double, Objects::IConstParamInfo>;

class IParamViewer : public virtual Core::IConstCapture, public virtual IParamViewerConfig {
 public:
  virtual IConstCaptureParam* GetConstParam() const = 0;
  // The parameter's value as a position, clipped into 0 to 1.
  virtual double GetPosition() const = 0;
  // Begins and ends with the parameter's gestures.
  virtual Core::IConstCapture& GetConstPositionCapture() = 0;
  virtual Core::IEventProvider& GetPositionChangedEvent() = 0;
};

class CBaseParamViewer : public CParamViewerConfig,
                         public virtual IParamViewer,
                         public virtual Core::IUpdate {
 public:
  explicit CBaseParamViewer(IConstCaptureParam* param = nullptr);
  ~CBaseParamViewer() override;

  // Follows another parameter (or none, which also stops following its
  // info) and takes its position.
  void ConnectConstParam(IConstCaptureParam* param);
  // Stops following the parameter and its info.
  void Disconnect() override;

  Core::IEventProvider& GetPositionChangedEvent() override { return positionChangedEvent_; }
  IConstCaptureParam* GetConstParam() const override { return param_; }
  double GetPosition() const override { return position_; }
  Core::IConstCapture& GetConstPositionCapture() override { return positionCapture_; }
  // Takes the parameter's position again.
  void Update() override { _UpdatePosition(); }
  Core::IEventProvider& GetBeginCaptureEvent() override { return beginCaptureEvent_; }
  Core::IEventProvider& GetEndCaptureEvent() override { return endCaptureEvent_; }
  bool IsCapturing() const override { return capturing_; }

 protected:
  // With a parameter: stores its clipped position and notifies the
  // position-changed event when it moved.
  virtual void _UpdatePosition();

  Core::ICapture& _GetPositionCapture() { return positionCapture_; }
  // The control's gesture state.
  bool capturing_ = false;
  Core::CEventProvider beginCaptureEvent_;
  Core::CEventProvider endCaptureEvent_;

 private:
  void _RemoveParamListeners();

  double position_ = 0.0;
  Core::CCapture positionCapture_;
  IConstCaptureParam* param_ = nullptr;
  Core::CEventProvider positionChangedEvent_;
  Core::TCommand<CBaseParamViewer> valueListener_;
  Core::TCommand<Core::CCapture> beginListener_;
  Core::TCommand<Core::CCapture> endListener_;
  Core::TCommand<CBaseParamViewer> configListener_;
};

// The read-only parameter viewer that display widgets (meters, read-only
// views) hold: a parameter viewer connected to a constant parameter.
class CParamViewer : public CBaseParamViewer, public virtual Core::TIConnect<IConstCaptureParam> {
 public:
  explicit CParamViewer(IConstCaptureParam* param = nullptr) : CBaseParamViewer(param) {}
  void ConnectTo(IConstCaptureParam& param) override { ConnectConstParam(&param); }
};

}  // namespace Omber::DataModel::Controls
