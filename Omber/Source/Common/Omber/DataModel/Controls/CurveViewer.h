#pragma once
// The curve viewer that a curve graph widget holds: it follows one constant
// curve object, keeps one viewer configuration per axis connected to the
// curve info's axis infos, maps positions along the graph's X axis to
// positions along its Y axis, and raises the events that make the widget
// redraw:
//   view changed       the curve's value changed, the viewer connected, or
//                      an axis configuration changed (after view spec);
//   view spec changed  an axis configuration or the vertical flag changed;
//   zoom changed       an axis configuration's zoom changed.
// The curve's gestures are relayed on the viewer's capture events.
//
// Thread safety: no lock; the editor's main thread, with the widget and the
// curve (usually a timer proxy) it follows.
// Lifetime: the curve is not owned; disconnect before it dies.

#include <Omber/Core/Capture.h>
#include <Omber/Core/Command.h>
#include <Omber/Core/Connect.h>
#include <Omber/Core/Disconnect.h>
#include <Omber/Core/Update.h>
#include <Omber/DataModel/CaptureObject.h>
#include <Omber/DataModel/Controls/ParamViewerConfig.h>
#include <Omber/DataModel/Objects/CurveInfo.h>

namespace Omber::DataModel::Controls {

using IConstCaptureCurve = TIConstCaptureObject<const Math::IFunction&, Objects::IConstCurveInfo>;

class ICurveViewer : public virtual Core::IConstCapture {
 public:
  // A flag for the widget; the viewer does not use it.
  virtual void SetVertical(bool vertical) = 0;
  virtual bool IsVertical() const = 0;
  virtual CParamViewerConfig& GetXParamConfig() = 0;
  virtual const CParamViewerConfig& GetXParamConfig() const = 0;
  virtual CParamViewerConfig& GetYParamConfig() = 0;
  virtual const CParamViewerConfig& GetYParamConfig() const = 0;
  virtual IConstCaptureCurve* GetConstCaptureCurve() const = 0;
  // The Y position of the curve at an X position (the Y default position
  // while disconnected).
  virtual double GetPosition(double position, bool clip) const = 0;
  virtual void AutoSetPositionsCount() = 0;
  virtual Core::IEventProvider& GetCurveViewChangedEvent() = 0;
  virtual Core::IEventProvider& GetCurveViewSpecChangedEvent() = 0;
  virtual Core::IEventProvider& GetZoomChangedEvent() = 0;
};

class CCurveViewer : public virtual ICurveViewer,
                     public virtual Core::IUpdate,
                     public virtual Core::TIConnect<IConstCaptureCurve>,
                     public virtual Core::IDisconnect {
 public:
  explicit CCurveViewer(IConstCaptureCurve* curve = nullptr);
  CCurveViewer(const CCurveViewer&) = delete;
  CCurveViewer& operator=(const CCurveViewer&) = delete;
  ~CCurveViewer() override;

  // Follows another curve (or none); connecting notifies view changed once.
  void ConnectConstCaptureCurve(IConstCaptureCurve* curve);
  void ConnectTo(IConstCaptureCurve& curve) override { ConnectConstCaptureCurve(&curve); }
  // No event.
  void Disconnect() override { ConnectConstCaptureCurve(nullptr); }

  Core::IEventProvider& GetBeginCaptureEvent() override { return beginCaptureEvent_; }
  Core::IEventProvider& GetEndCaptureEvent() override { return endCaptureEvent_; }
  // The curve's state; false while disconnected.
  bool IsCapturing() const override { return curve_ != nullptr && curve_->IsCapturing(); }
  void SetVertical(bool vertical) override;
  bool IsVertical() const override { return vertical_; }
  CParamViewerConfig& GetXParamConfig() override { return xConfig_; }
  const CParamViewerConfig& GetXParamConfig() const override { return xConfig_; }
  CParamViewerConfig& GetYParamConfig() override { return yConfig_; }
  const CParamViewerConfig& GetYParamConfig() const override { return yConfig_; }
  IConstCaptureCurve* GetConstCaptureCurve() const override { return curve_; }
  double GetPosition(double position, bool clip) const override;
  void AutoSetPositionsCount() override;
  Core::IEventProvider& GetCurveViewChangedEvent() override { return viewChangedEvent_; }
  Core::IEventProvider& GetCurveViewSpecChangedEvent() override { return viewSpecChangedEvent_; }
  Core::IEventProvider& GetZoomChangedEvent() override { return zoomChangedEvent_; }
  // Notifies view changed.
  void Update() override { viewChangedEvent_.Notify(); }

 private:
  void OnBeginCapture() { beginCaptureEvent_.Notify(); }
  void OnEndCapture() { endCaptureEvent_.Notify(); }
  void OnConfigChanged();
  void OnZoomChanged() { zoomChangedEvent_.Notify(); }

  IConstCaptureCurve* curve_ = nullptr;
  CParamViewerConfig xConfig_;
  CParamViewerConfig yConfig_;
  Core::CEventProvider viewChangedEvent_;
  Core::CEventProvider beginCaptureEvent_;
  Core::CEventProvider endCaptureEvent_;
  Core::CEventProvider viewSpecChangedEvent_;
  Core::CEventProvider zoomChangedEvent_;
  Core::TCommand<CCurveViewer> valueListener_;
  Core::TCommand<CCurveViewer> beginListener_;
  Core::TCommand<CCurveViewer> endListener_;
  Core::TCommand<CCurveViewer> configListener_;
  Core::TCommand<CCurveViewer> zoomListener_;
  bool vertical_ = false;
  bool connecting_ = false;
};

}  // namespace Omber::DataModel::Controls
