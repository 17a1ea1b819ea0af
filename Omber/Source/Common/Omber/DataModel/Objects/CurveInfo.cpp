#include <Omber/DataModel/Objects/CurveInfo.h>

#include <Omber/Math/ConstantFunction.h>
#include <Omber/Math/Function.h>

namespace Omber::DataModel::Objects {

CCurveInfo::CCurveInfo(const char* name, const char* comment)
    : CObjectInfo(name, comment, nullptr), axisListener_(this, &CCurveInfo::OnXYInfoChanged) {
  _Register();
}

CCurveInfo::CCurveInfo(const char* name, const char* comment, const IConstParamInfo& xInfo,
                       const IConstParamInfo& yInfo, const Math::IFunction* defaultCurve)
    : CObjectInfo(name, comment, nullptr),
      xInfo_(xInfo),
      yInfo_(yInfo),
      axisListener_(this, &CCurveInfo::OnXYInfoChanged),
      default_(defaultCurve) {
  _Register();
}

CCurveInfo::CCurveInfo(const CCurveInfo& other)
    : CObjectInfo(other),
      xInfo_(other.GetXInfo()),
      yInfo_(other.GetYInfo()),
      axisListener_(this, &CCurveInfo::OnXYInfoChanged),
      default_(other.default_) {
  _Register();
}

CCurveInfo::CCurveInfo(const IConstCurveInfo& other)
    : CObjectInfo(static_cast<const IConstObjectInfo&>(other)),
      xInfo_(other.GetXInfo()),
      yInfo_(other.GetYInfo()),
      axisListener_(this, &CCurveInfo::OnXYInfoChanged),
      default_(&other.GetDefault()) {
  _Register();
}

CCurveInfo::~CCurveInfo() {
  _UnRegister();
}

CCurveInfo& CCurveInfo::operator=(const CCurveInfo& other) {
  SetInfo(other);
  return *this;
}

CCurveInfo& CCurveInfo::operator=(const IConstCurveInfo& other) {
  SetInfo(other);
  return *this;
}

CObjectInfo& CCurveInfo::operator=(const CObjectInfo& other) {
  SetObjectInfo(other);
  return *this;
}

void CCurveInfo::SetObjectInfo(const IConstObjectInfo& info) {
  if (const auto* curveInfo = dynamic_cast<const IConstCurveInfo*>(&info)) {
    SetInfo(*curveInfo);
  } else {
    CObjectInfo::SetObjectInfo(info);
  }
}

const Math::IFunction& CCurveInfo::GetDefault() const {
  return default_.Get(yInfo_);
}

void CCurveInfo::_SetDefault(const Math::IFunction& function) {
  default_.Set(function);
}

void CCurveInfo::SetDefault(const Math::IFunction& function) {
  _SetDefault(function);
  _NotifyInfoChanged();
}

void CCurveInfo::SetInfo(const IConstCurveInfo& info) {
  if (&info != this) {
    // The axes' own events would each notify: listen again only once done.
    _UnRegister();
    _SetObjectInfo(info);
    SetXInfo(info.GetXInfo());
    SetYInfo(info.GetYInfo());
    _SetDefault(info.GetDefault());
    _Register();
  }
  _NotifyInfoChanged();
}

void CCurveInfo::OnXYInfoChanged() {
  default_.ForgetImplicit();
  _NotifyInfoChanged();
}

void CCurveInfo::_Register() {
  xInfo_.GetInfoChangedEvent().RemoveListener(axisListener_);
  yInfo_.GetInfoChangedEvent().RemoveListener(axisListener_);
  xInfo_.GetInfoChangedEvent().AddListener(axisListener_);
  yInfo_.GetInfoChangedEvent().AddListener(axisListener_);
}

void CCurveInfo::_UnRegister() {
  xInfo_.GetInfoChangedEvent().RemoveListener(axisListener_);
  yInfo_.GetInfoChangedEvent().RemoveListener(axisListener_);
}

}  // namespace Omber::DataModel::Objects
