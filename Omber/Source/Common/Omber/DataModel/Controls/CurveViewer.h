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
#include <Omber/DataModel/Controls/FunctionViewer.h>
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

class CCurveViewer : public TFunctionViewer<ICurveViewer, IConstCaptureCurve, 2> {
 public:
  explicit CCurveViewer(IConstCaptureCurve* curve = nullptr);
  ~CCurveViewer() override;

  // Follows another curve (or none); connecting notifies view changed once.
  void ConnectConstCaptureCurve(IConstCaptureCurve* curve);
  void ConnectTo(IConstCaptureCurve& curve) override { ConnectConstCaptureCurve(&curve); }
  // No event.
  void Disconnect() override { ConnectConstCaptureCurve(nullptr); }

  void SetVertical(bool vertical) override;
  bool IsVertical() const override { return vertical_; }
  IConstCaptureCurve* GetConstCaptureCurve() const override { return object_; }
  double GetPosition(double position, bool clip) const override;
  Core::IEventProvider& GetCurveViewChangedEvent() override { return viewChangedEvent_; }
  Core::IEventProvider& GetCurveViewSpecChangedEvent() override { return viewSpecChangedEvent_; }

 private:
  bool vertical_ = false;
};

}  // namespace Omber::DataModel::Controls
