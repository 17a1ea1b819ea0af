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

class CSurfaceViewer : public virtual ISurfaceViewer,
                       public virtual Core::IUpdate,
                       public virtual Core::TIConnect<IConstCaptureSurface>,
                       public virtual Core::IDisconnect {
 public:
  explicit CSurfaceViewer(IConstCaptureSurface* surface = nullptr);
  CSurfaceViewer(const CSurfaceViewer&) = delete;
  CSurfaceViewer& operator=(const CSurfaceViewer&) = delete;
  ~CSurfaceViewer() override;

  // Follows another surface (or none); no event.
  virtual void ConnectConstCaptureSurface(IConstCaptureSurface* surface);
  void ConnectTo(IConstCaptureSurface& surface) override { ConnectConstCaptureSurface(&surface); }
  void Disconnect() override { ConnectConstCaptureSurface(nullptr); }

  Core::IEventProvider& GetBeginCaptureEvent() override { return beginCaptureEvent_; }
  Core::IEventProvider& GetEndCaptureEvent() override { return endCaptureEvent_; }
  bool IsCapturing() const override { return surface_ != nullptr && surface_->IsCapturing(); }
  CParamViewerConfig& GetXParamConfig() override { return xConfig_; }
  const CParamViewerConfig& GetXParamConfig() const override { return xConfig_; }
  CParamViewerConfig& GetYParamConfig() override { return yConfig_; }
  const CParamViewerConfig& GetYParamConfig() const override { return yConfig_; }
  CParamViewerConfig& GetZParamConfig() override { return zConfig_; }
  const CParamViewerConfig& GetZParamConfig() const override { return zConfig_; }
  double GetPosition(double xPosition, double yPosition, bool clip) const override;
  void AutoSetPositionsCount() override;
  Core::IEventProvider& GetSurfaceViewChangedEvent() override { return viewChangedEvent_; }
  Core::IEventProvider& GetSurfaceViewSpecChangedEvent() override { return viewSpecChangedEvent_; }
  Core::IEventProvider& GetZoomChangedEvent() override { return zoomChangedEvent_; }
  IConstCaptureSurface* GetConstCaptureSurface() const override { return surface_; }
  // Notifies view changed.
  void Update() override { viewChangedEvent_.Notify(); }

 private:
  void OnBeginCapture() { beginCaptureEvent_.Notify(); }
  void OnEndCapture() { endCaptureEvent_.Notify(); }
  void OnConfigChanged();
  void OnZoomChanged() { zoomChangedEvent_.Notify(); }

  IConstCaptureSurface* surface_ = nullptr;
  CParamViewerConfig xConfig_;
  CParamViewerConfig yConfig_;
  CParamViewerConfig zConfig_;
  Core::CEventProvider viewChangedEvent_;
  Core::CEventProvider beginCaptureEvent_;
  Core::CEventProvider endCaptureEvent_;
  Core::CEventProvider viewSpecChangedEvent_;
  Core::CEventProvider zoomChangedEvent_;
  Core::TCommand<CSurfaceViewer> valueListener_;
  Core::TCommand<CSurfaceViewer> beginListener_;
  Core::TCommand<CSurfaceViewer> endListener_;
  Core::TCommand<CSurfaceViewer> configListener_;
  Core::TCommand<CSurfaceViewer> zoomListener_;
  bool connecting_ = false;
};

}  // namespace Omber::DataModel::Controls
