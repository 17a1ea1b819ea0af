#pragma once
// Read-only parameters that read a curve or a surface at a point given by
// other parameters:
//   CCaptureCurveValueParam    curve.f(x)
//   CCaptureSurfaceValueParam  surface.f(x, y)
// The value is computed on every read and never clamped; with a source
// missing it is the info's default. The info is a copy of the curve's Y info
// (the surface's Z info), metadata included, kept up to date with it.
//
// Events: a change of the function or of a coordinate parameter is notified
// as a value change; the gestures of all sources merge into one gesture,
// begun by the first source that begins and ended by the last that ends.
// A source that is replaced or disconnected while its gesture is open counts
// as having ended it, so that the merged gesture never stays open on a
// source the parameter no longer follows.
//
// Sources are not owned and may be replaced at any time; owners disconnect
// (or destroy) the value parameter before the sources die.
//
// Thread safety: no lock; the sources, the value parameter and its readers
// are used on one thread (the skin's or model's). Real-time safety: reading
// is when the function's f is; connecting is not.

#include <Omber/Core/Command.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/DataModel/CaptureObjectWrapper.h>
#include <Omber/DataModel/Objects/CurveInfo.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/DataModel/Objects/SurfaceInfo.h>

namespace Omber::Math {
class IFunction;
class IBinaryFunction;
}  // namespace Omber::Math

namespace Omber::DataModel::Objects {

using IConstCaptureParam = TIConstCaptureObject<double, IConstParamInfo>;
using IConstCaptureCurve = TIConstCaptureObject<const Math::IFunction&, IConstCurveInfo>;
using IConstCaptureSurface = TIConstCaptureObject<const Math::IBinaryFunction&, IConstSurfaceInfo>;

namespace Detail {

// What the two value parameters share: the info, the three events and the
// merging of the sources' gestures.
class CFunctionValueParamBase : public virtual TIConstCaptureObjectWrapper<double, IConstParamInfo> {
 public:
  CFunctionValueParamBase(const CFunctionValueParamBase&) = delete;
  CFunctionValueParamBase& operator=(const CFunctionValueParamBase&) = delete;

  const IConstParamInfo& GetInfo() const override { return info_; }
  IConstParamInfo& GetInfo() override { return info_; }
  Core::IEventProvider& GetValueChangedEvent() override { return valueChangedEvent_; }
  Core::IEventProvider& GetBeginCaptureEvent() override { return beginCaptureEvent_; }
  Core::IEventProvider& GetEndCaptureEvent() override { return endCaptureEvent_; }
  bool IsCapturing() const override { return capturingSources_ > 0; }

 protected:
  // One followed object: its value-changed event runs the owner's value
  // handler, its begin and end of capture move the owner's merged gesture.
  template <class TSource>
  class TSourceSlot {
   public:
    explicit TSourceSlot(CFunctionValueParamBase& owner)
        : owner_(owner),
          beginListener_(this, &TSourceSlot::OnBegin),
          endListener_(this, &TSourceSlot::OnEnd) {}
    TSourceSlot(const TSourceSlot&) = delete;
    TSourceSlot& operator=(const TSourceSlot&) = delete;

    TSource* Get() const { return source_; }
    // Leaves the old source (ending its open gesture) and follows the new.
    void Connect(TSource* source) {
      if (source_ != nullptr) {
        source_->GetValueChangedEvent().RemoveListener(owner_.valueListener_);
        source_->GetBeginCaptureEvent().RemoveListener(beginListener_);
        source_->GetEndCaptureEvent().RemoveListener(endListener_);
        OnEnd();
      }
      source_ = source;
      if (source_ != nullptr) {
        source_->GetValueChangedEvent().AddListener(owner_.valueListener_);
        source_->GetBeginCaptureEvent().AddListener(beginListener_);
        source_->GetEndCaptureEvent().AddListener(endListener_);
      }
    }

   private:
    void OnBegin() {
      if (capturing_) return;
      capturing_ = true;
      owner_.SourceBeganCapture();
    }
    void OnEnd() {
      if (!capturing_) return;
      capturing_ = false;
      owner_.SourceEndedCapture();
    }

    CFunctionValueParamBase& owner_;
    TSource* source_ = nullptr;
    bool capturing_ = false;
    Core::TCommand<TSourceSlot> beginListener_;
    Core::TCommand<TSourceSlot> endListener_;
  };

  CFunctionValueParamBase();
  ~CFunctionValueParamBase() override = default;

  CParamInfo& _GetWritableInfo() { return info_; }

 private:
  void OnSourceValueChanged() { valueChangedEvent_.Notify(); }
  void SourceBeganCapture() {
    if (capturingSources_++ == 0) beginCaptureEvent_.Notify();
  }
  void SourceEndedCapture() {
    if (--capturingSources_ == 0) endCaptureEvent_.Notify();
  }

  Core::CEventProvider valueChangedEvent_;
  Core::CEventProvider beginCaptureEvent_;
  Core::CEventProvider endCaptureEvent_;
  CParamInfo info_;
  int capturingSources_ = 0;
  Core::TCommand<CFunctionValueParamBase> valueListener_;
};

}  // namespace Detail

class CCaptureCurveValueParam : public Detail::CFunctionValueParamBase {
 public:
  explicit CCaptureCurveValueParam(IConstCaptureCurve* curve = nullptr, IConstCaptureParam* xParam = nullptr);
  // Disconnects.
  ~CCaptureCurveValueParam() override;

  // Follows another curve (or none); the info becomes a copy of its Y info.
  void ConnectCurve(IConstCaptureCurve* curve);
  void ConnectXParam(IConstCaptureParam* xParam);
  // Leaves every source; the info keeps its last contents.
  void Disconnect() override;

  // curve.f(x), or the info's default while a source is missing.
  double GetValue() const override;

 private:
  void OnCurveInfoChanged();

  TSourceSlot<IConstCaptureCurve> curve_;
  TSourceSlot<IConstCaptureParam> xParam_;
  Core::TCommand<CCaptureCurveValueParam> infoListener_;
};

class CCaptureSurfaceValueParam : public Detail::CFunctionValueParamBase {
 public:
  explicit CCaptureSurfaceValueParam(IConstCaptureSurface* surface = nullptr,
                                     IConstCaptureParam* xParam = nullptr,
                                     IConstCaptureParam* yParam = nullptr);
  ~CCaptureSurfaceValueParam() override;

  // Follows another surface (or none); the info becomes a copy of its Z info.
  void ConnectSurface(IConstCaptureSurface* surface);
  void ConnectXParam(IConstCaptureParam* xParam);
  void ConnectYParam(IConstCaptureParam* yParam);
  void Disconnect() override;

  // surface.f(x, y), or the info's default while a source is missing.
  double GetValue() const override;

 private:
  void OnSurfaceInfoChanged();

  TSourceSlot<IConstCaptureSurface> surface_;
  TSourceSlot<IConstCaptureParam> xParam_;
  TSourceSlot<IConstCaptureParam> yParam_;
  Core::TCommand<CCaptureSurfaceValueParam> infoListener_;
};

}  // namespace Omber::DataModel::Objects
