#include <Omber/DataModel/Objects/CaptureParam.h>

#include <cmath>

namespace Omber::DataModel::Objects {

CCaptureParam::CCaptureParam() : TCaptureObject(nullptr), infoListener_(this, &CCaptureParam::OnInfoChanged) {
  GetWritableInfo().GetInfoChangedEvent().AddListener(infoListener_);
}

CCaptureParam::CCaptureParam(const CCaptureParam& other)
    : TCaptureObject(other), infoListener_(this, &CCaptureParam::OnInfoChanged) {
  GetWritableInfo().GetInfoChangedEvent().AddListener(infoListener_);
}

CCaptureParam::~CCaptureParam() {
  GetWritableInfo().GetInfoChangedEvent().RemoveListener(infoListener_);
}

double CCaptureParam::ClampToRange(double value, double minimum, double maximum) {
  // Written as "less than" tests so that a NaN bound never replaces the value.
  if (value < minimum) value = minimum;
  if (value > maximum) value = maximum;
  return value;
}

void CCaptureParam::_DoSetValue(double value) {
  // A NaN would otherwise become the maximum (a gain jumping to full scale):
  // it is dropped and the stored value kept.
  if (std::isnan(value)) return;
  const IConstParamInfo& info = GetInfo();
  _GetValueCell().SetValue(ClampToRange(value, info.GetMin(), info.GetMax()));
}

void CCaptureParam::OnInfoChanged() {
  // A narrowed range moves the stored value inside it, so that readers never
  // see a value outside the range the info now announces.
  const IConstParamInfo& info = GetInfo();
  _SetValueNoNotifyValueSet(ClampToRange(GetValue(), info.GetMin(), info.GetMax()));
}

}  // namespace Omber::DataModel::Objects
