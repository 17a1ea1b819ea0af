#include <Omber/DataModel/Objects/MTCaptureObject.h>

#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/Math/Function.h>
#include <Omber/Math/FunctionObjectsLibrary.h>

#include <cmath>
#include <memory>

namespace Omber::DataModel::Objects {

using ParamBase = TCaptureObject<IConstParamInfo, CParamInfo, System::CMTEventProvider>;
using StringBase = TCaptureObject<IConstStringInfo, CStringInfo, System::CMTEventProvider>;
using CurveBase = TCaptureObject<IConstCurveInfo, CCurveInfo, System::CMTEventProvider>;
using SurfaceBase = TCaptureObject<IConstSurfaceInfo, CSurfaceInfo, System::CMTEventProvider>;
using CustomPropertyBase =
    TCaptureObject<IConstCustomPropertyInfo, CCustomPropertyInfo, System::CMTEventProvider>;

CMTCaptureParam::CMTCaptureParam(Core::ILock* lock)
    : ParamBase(lock), infoListener_(this, &CMTCaptureParam::OnInfoChanged) {
  GetWritableInfo().GetInfoChangedEvent().AddListener(infoListener_);
}

CMTCaptureParam::CMTCaptureParam(const CMTCaptureParam& other)
    : ParamBase(other), infoListener_(this, &CMTCaptureParam::OnInfoChanged) {
  GetWritableInfo().GetInfoChangedEvent().AddListener(infoListener_);
}

CMTCaptureParam::~CMTCaptureParam() {
  GetWritableInfo().GetInfoChangedEvent().RemoveListener(infoListener_);
}

void CMTCaptureParam::_DoSetValue(double value) {
  // A NaN would otherwise become the maximum: it is dropped.
  if (std::isnan(value)) return;
  const IConstParamInfo& info = GetInfo();
  _GetValueCell().SetValue(CCaptureParam::ClampToRange(value, info.GetMin(), info.GetMax()));
}

void CMTCaptureParam::OnInfoChanged() {
  // The value equals itself, so this stores nothing: an owner that narrows
  // the range while another thread writes would otherwise race that write
  // with a second one of its own.
  _SetValueNoNotifyValueSet(GetValue());
}

CMTCaptureString::CMTCaptureString(Core::ILock* lock) : StringBase(lock) {
  // Null until set, whatever the info reports as its default.
  _GetValueCell().SetValue(nullptr);
}

CMTCaptureString::CMTCaptureString(const CMTCaptureString& other) : StringBase(other) {}

void CMTCaptureString::_DoSetValue(const char* text) {
  if (_GetValueCell().ValueEquals(text)) return;
  _DoSetValueWhenChanged(text);
}

void CMTCaptureString::_DoSetValueWhenChanged(const char* text) {
  _GetValueCell().SetValue(text);
}

CMTCaptureCurve::CMTCaptureCurve(Core::ILock* lock) : CurveBase(lock) {
  _GetValueCell().Adopt(Math::FunctionObjectsLibrary::Identity().Clone(), Core::kOwned, true);
}

CMTCaptureCurve::CMTCaptureCurve(const CMTCaptureCurve& other) : CurveBase(other) {}

CMTCaptureSurface::CMTCaptureSurface(Core::ILock* lock) : SurfaceBase(lock) {}

CMTCaptureSurface::CMTCaptureSurface(const CMTCaptureSurface& other) : SurfaceBase(other) {}

CMTCaptureCustomProperty::CMTCaptureCustomProperty(Core::ILock* lock) : CustomPropertyBase(lock) {
  // The base stored an owned clone of the default; the value is held by a
  // shared reference from now on.
  Store(GetValue().Clone(), false);
}

CMTCaptureCustomProperty::CMTCaptureCustomProperty(const CMTCaptureCustomProperty& other)
    : CustomPropertyBase(other), initFactory_(other.initFactory_) {
  Store(GetValue().Clone(), false);
}

CMTCaptureCustomProperty::~CMTCaptureCustomProperty() {
  delete init_;
}

void CMTCaptureCustomProperty::SetInitFactory(const ICustomPropertyInitFactory* factory) {
  delete init_;
  init_ = nullptr;
  initFactory_ = factory;
}

std::shared_ptr<const IDynamicPropertyValue> CMTCaptureCustomProperty::AcquireValue() const {
  Core::CLockGuard guard(GetLock());
  return stored_;
}

void CMTCaptureCustomProperty::_DoSetValue(const IDynamicPropertyValue& value) {
  if (init_ == nullptr && initFactory_ != nullptr) {
    init_ = initFactory_->BuildPropertyInit();
    if (init_ != nullptr) init_->ConnectTo(GetInfo());
  }
  if (init_ == nullptr) {
    if (_GetValueCell().ValueEquals(value)) return;
    Store(value.Clone(), true);
    return;
  }
  std::unique_ptr<IDynamicPropertyValue> copy(value.Clone());
  init_->Execute(copy.get());
  // Compared after the initialiser has completed the copy, before the old
  // value goes.
  const bool changed = !_GetValueCell().ValueEquals(*copy);
  Store(copy.release(), changed);
}

void CMTCaptureCustomProperty::_SetValueNoNotifyValueSet(const IDynamicPropertyValue& value) {
  Core::CLockGuard guard(GetLock());
  if (_GetValueCell().ValueEquals(value)) return;
  Store(value.Clone(), true);
}

void CMTCaptureCustomProperty::Store(IDynamicPropertyValue* value, bool notify) {
  std::shared_ptr<const IDynamicPropertyValue> previous = std::move(stored_);
  stored_.reset(value);
  _GetValueCell().Adopt(stored_.get(), Core::kNotOwned, notify);
}

}  // namespace Omber::DataModel::Objects
