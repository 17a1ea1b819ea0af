#include <Omber/DataModel/Objects/MTCaptureObject.h>

#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/Math/Function.h>
#include <Omber/Math/FunctionObjectsLibrary.h>

#include <cmath>

namespace Omber::DataModel::Objects {

using ParamBase = TCaptureObject<IConstParamInfo, CParamInfo, System::CMTEventProvider>;
using StringBase = TCaptureObject<IConstStringInfo, CStringInfo, System::CMTEventProvider>;
using CurveBase = TCaptureObject<IConstCurveInfo, CCurveInfo, System::CMTEventProvider>;
using SurfaceBase = TCaptureObject<IConstSurfaceInfo, CSurfaceInfo, System::CMTEventProvider>;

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
  const IConstParamInfo& info = GetInfo();
  _SetValueNoNotifyValueSet(CCaptureParam::ClampToRange(GetValue(), info.GetMin(), info.GetMax()));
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

}  // namespace Omber::DataModel::Objects
