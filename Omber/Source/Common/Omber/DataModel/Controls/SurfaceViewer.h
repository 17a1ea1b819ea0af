#pragma once
// The surface viewer that a surface graph widget holds: it follows one
// constant surface object with one viewer configuration per axis (X and Y
// for the inputs, Z for the value) and maps graph positions to positions on
// the value axis. Events as for the curve viewer (CurveViewer.h), except
// that connecting raises none, and a disconnected viewer's GetPosition is 0.
//
// Thread safety: no lock; the editor's main thread.
// Lifetime: the surface is not owned; disconnect before it dies.

#include <Omber/Core/Capture.h>
#include <Omber/Core/Command.h>
#include <Omber/Core/Connect.h>
#include <Omber/Core/Disconnect.h>
#include <Omber/Core/Update.h>
#include <Omber/DataModel/CaptureObject.h>
#include <Omber/DataModel/Controls/FunctionViewer.h>
#include <Omber/DataModel/Controls/ParamViewerConfig.h>
#include <Omber/DataModel/Objects/SurfaceInfo.h>

namespace Omber::DataModel::Controls {

using IConstCaptureSurface = TIConstCaptureObject<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>;

class ISurfaceViewer : public virtual Core::IConstCapture {
 public:
  virtual CParamViewerConfig& GetXParamConfig() = 0;
  virtual const CParamViewerConfig& GetXParamConfig() const = 0;
  virtual CParamViewerConfig& GetYParamConfig() = 0;
  virtual const CParamViewerConfig& GetYParamConfig() const = 0;
  virtual CParamViewerConfig& GetZParamConfig() = 0;
  virtual const CParamViewerConfig& GetZParamConfig() const = 0;
  // The Z position of the surface at (x, y) positions; 0 while disconnected.
  virtual double GetPosition(double xPosition, double yPosition, bool clip) const = 0;
  virtual void AutoSetPositionsCount() = 0;
  virtual Core::IEventProvider& GetSurfaceViewChangedEvent() = 0;
  virtual Core::IEventProvider& GetSurfaceViewSpecChangedEvent() = 0;
  virtual Core::IEventProvider& GetZoomChangedEvent() = 0;
  virtual IConstCaptureSurface* GetConstCaptureSurface() const = 0;
};

class CSurfaceViewer : public TFunctionViewer<ISurfaceViewer, IConstCaptureSurface, 3> {
 public:
  explicit CSurfaceViewer(IConstCaptureSurface* surface = nullptr);
  ~CSurfaceViewer() override;

  // Follows another surface (or none); no event.
  virtual void ConnectConstCaptureSurface(IConstCaptureSurface* surface);
  void ConnectTo(IConstCaptureSurface& surface) override { ConnectConstCaptureSurface(&surface); }
  void Disconnect() override { ConnectConstCaptureSurface(nullptr); }

  CParamViewerConfig& GetZParamConfig() override { return configs_[2]; }
  const CParamViewerConfig& GetZParamConfig() const override { return configs_[2]; }
  double GetPosition(double xPosition, double yPosition, bool clip) const override;
  Core::IEventProvider& GetSurfaceViewChangedEvent() override { return viewChangedEvent_; }
  Core::IEventProvider& GetSurfaceViewSpecChangedEvent() override { return viewSpecChangedEvent_; }
  IConstCaptureSurface* GetConstCaptureSurface() const override { return object_; }
};

}  // namespace Omber::DataModel::Controls
