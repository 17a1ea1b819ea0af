/*
 * Computes a parameter's value on demand by evaluating a connected curve or surface at the current
 * values of its coordinate parameters. Source slots pass value changes and gestures to the shared
 * base, while a separate info listener keeps the output info in step with the function's. The
 * constructors use the same connect methods that later replace a source, and connecting null is
 * how a source is released.
 */
#include <Omber/DataModel/Objects/CaptureCurveValueParam.h>
#include <Omber/Math/Function.h>

namespace Omber::DataModel::Objects {

namespace Detail {

CFunctionValueParamBase::CFunctionValueParamBase()
    : info_(kParamTypeReal, 0.0, 0.0, 0.0),
      valueListener_(this, &CFunctionValueParamBase::OnSourceValueChanged) {}

}  // namespace Detail

// ---- curve ----

CCaptureCurveValueParam::CCaptureCurveValueParam(IConstCaptureCurve* curve, IConstCaptureParam* xParam)
    : curve_(*this), xParam_(*this), infoListener_(this, &CCaptureCurveValueParam::OnCurveInfoChanged) {
  ConnectCurve(curve);
  ConnectXParam(xParam);
}

CCaptureCurveValueParam::~CCaptureCurveValueParam() {
  // The slots do not unregister themselves when destroyed, so without this call the sources would
  // keep listeners that no longer exist.
  Disconnect();
}

void CCaptureCurveValueParam::ConnectCurve(IConstCaptureCurve* curve) {
  // The old curve must be fetched before Connect overwrites the slot. Connecting the same curve
  // again removes and re-adds the listener, so it stays registered once.
  if (IConstCaptureCurve* old = curve_.Get())
    old->GetInfo().GetInfoChangedEvent().RemoveListener(infoListener_);
  curve_.Connect(curve);
  if (curve == nullptr) return;
  _GetWritableInfo().SetInfo(curve->GetInfo().GetYInfo());
  curve->GetInfo().GetInfoChangedEvent().AddListener(infoListener_);
}

void CCaptureCurveValueParam::ConnectXParam(IConstCaptureParam* xParam) {
  xParam_.Connect(xParam);
}

void CCaptureCurveValueParam::Disconnect() {
  ConnectCurve(nullptr);
  ConnectXParam(nullptr);
}

double CCaptureCurveValueParam::GetValue() const {
  // After a disconnect this is still the last curve's default, because connecting null leaves the
  // info untouched.
  if (curve_.Get() == nullptr || xParam_.Get() == nullptr) return GetInfo().GetDefault();
  // With f(x) = 2x and x at 0.8 this returns 1.6, even if the Y info's maximum is 1.
  return curve_.Get()->GetValue().f(xParam_.Get()->GetValue());
}

void CCaptureCurveValueParam::OnCurveInfoChanged() {
  if (IConstCaptureCurve* curve = curve_.Get()) _GetWritableInfo().SetInfo(curve->GetInfo().GetYInfo());
}

// ---- surface ----

CCaptureSurfaceValueParam::CCaptureSurfaceValueParam(IConstCaptureSurface* surface,
                                                     IConstCaptureParam* xParam, IConstCaptureParam* yParam)
    : surface_(*this),
      xParam_(*this),
      yParam_(*this),
      infoListener_(this, &CCaptureSurfaceValueParam::OnSurfaceInfoChanged) {
  ConnectSurface(surface);
  ConnectXParam(xParam);
  ConnectYParam(yParam);
}

CCaptureSurfaceValueParam::~CCaptureSurfaceValueParam() {
  Disconnect();
}

void CCaptureSurfaceValueParam::ConnectSurface(IConstCaptureSurface* surface) {
  if (IConstCaptureSurface* old = surface_.Get())
    old->GetInfo().GetInfoChangedEvent().RemoveListener(infoListener_);
  surface_.Connect(surface);
  if (surface == nullptr) return;
  _GetWritableInfo().SetInfo(surface->GetInfo().GetZInfo());
  surface->GetInfo().GetInfoChangedEvent().AddListener(infoListener_);
}

void CCaptureSurfaceValueParam::ConnectXParam(IConstCaptureParam* xParam) {
  xParam_.Connect(xParam);
}

void CCaptureSurfaceValueParam::ConnectYParam(IConstCaptureParam* yParam) {
  yParam_.Connect(yParam);
}

void CCaptureSurfaceValueParam::Disconnect() {
  // Each step ends the gesture its source left open: with x and y both open the count goes 2, 1,
  // 0, and only releasing y notifies the end of capture.
  ConnectSurface(nullptr);
  ConnectXParam(nullptr);
  ConnectYParam(nullptr);
}

double CCaptureSurfaceValueParam::GetValue() const {
  if (surface_.Get() == nullptr || xParam_.Get() == nullptr || yParam_.Get() == nullptr)
    return GetInfo().GetDefault();
  return surface_.Get()->GetValue().f(xParam_.Get()->GetValue(), yParam_.Get()->GetValue());
}

void CCaptureSurfaceValueParam::OnSurfaceInfoChanged() {
  if (IConstCaptureSurface* surface = surface_.Get())
    _GetWritableInfo().SetInfo(surface->GetInfo().GetZInfo());
}

}  // namespace Omber::DataModel::Objects
