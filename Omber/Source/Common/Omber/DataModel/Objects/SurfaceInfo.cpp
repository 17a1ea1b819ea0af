#include <Omber/DataModel/Objects/SurfaceInfo.h>

#include <Omber/Math/ConstantBinaryFunction.h>
#include <Omber/Math/Function.h>

namespace Omber::DataModel::Objects {

CSurfaceInfo::CSurfaceInfo(const char* name, const char* comment)
    : CObjectInfo(name, comment, nullptr), axisListener_(this, &CSurfaceInfo::OnXYZInfoChanged) {
  _Register();
}

CSurfaceInfo::CSurfaceInfo(const char* name, const char* comment, const IConstParamInfo& xInfo,
                           const IConstParamInfo& yInfo, const IConstParamInfo& zInfo)
    : CObjectInfo(name, comment, nullptr),
      xInfo_(xInfo),
      yInfo_(yInfo),
      zInfo_(zInfo),
      axisListener_(this, &CSurfaceInfo::OnXYZInfoChanged) {
  _Register();
}

CSurfaceInfo::CSurfaceInfo(const CSurfaceInfo& other)
    : CObjectInfo(other),
      xInfo_(other.GetXInfo()),
      yInfo_(other.GetYInfo()),
      zInfo_(other.GetZInfo()),
      axisListener_(this, &CSurfaceInfo::OnXYZInfoChanged),
      default_(other.default_) {
  _Register();
}

CSurfaceInfo::CSurfaceInfo(const IConstSurfaceInfo& other)
    : CObjectInfo(static_cast<const IConstObjectInfo&>(other)),
      xInfo_(other.GetXInfo()),
      yInfo_(other.GetYInfo()),
      zInfo_(other.GetZInfo()),
      axisListener_(this, &CSurfaceInfo::OnXYZInfoChanged),
      default_(&other.GetDefault()) {
  _Register();
}

CSurfaceInfo::~CSurfaceInfo() {
  _UnRegister();
}

CSurfaceInfo& CSurfaceInfo::operator=(const CSurfaceInfo& other) {
  SetInfo(other);
  return *this;
}

CSurfaceInfo& CSurfaceInfo::operator=(const IConstSurfaceInfo& other) {
  SetInfo(other);
  return *this;
}

CObjectInfo& CSurfaceInfo::operator=(const CObjectInfo& other) {
  SetObjectInfo(other);
  return *this;
}

void CSurfaceInfo::SetObjectInfo(const IConstObjectInfo& info) {
  if (const auto* surfaceInfo = dynamic_cast<const IConstSurfaceInfo*>(&info)) {
    SetInfo(*surfaceInfo);
  } else {
    CObjectInfo::SetObjectInfo(info);
  }
}

const Math::IBinaryFunction& CSurfaceInfo::GetDefault() const {
  return default_.Get(zInfo_);
}

void CSurfaceInfo::_SetDefault(const Math::IBinaryFunction& function) {
  default_.Set(function);
}

void CSurfaceInfo::SetDefault(const Math::IBinaryFunction& function) {
  _SetDefault(function);
  _NotifyInfoChanged();
}

void CSurfaceInfo::SetInfo(const IConstSurfaceInfo& info) {
  if (&info != this) {
    // The axes' own events would each notify: listen again only once done.
    _UnRegister();
    _SetObjectInfo(info);
    SetXInfo(info.GetXInfo());
    SetYInfo(info.GetYInfo());
    SetZInfo(info.GetZInfo());
    _SetDefault(info.GetDefault());
    _Register();
  }
  _NotifyInfoChanged();
}

void CSurfaceInfo::OnXYZInfoChanged() {
  default_.ForgetImplicit();
  _NotifyInfoChanged();
}

void CSurfaceInfo::_Register() {
  _UnRegister();
  xInfo_.GetInfoChangedEvent().AddListener(axisListener_);
  yInfo_.GetInfoChangedEvent().AddListener(axisListener_);
  zInfo_.GetInfoChangedEvent().AddListener(axisListener_);
}

void CSurfaceInfo::_UnRegister() {
  xInfo_.GetInfoChangedEvent().RemoveListener(axisListener_);
  yInfo_.GetInfoChangedEvent().RemoveListener(axisListener_);
  zInfo_.GetInfoChangedEvent().RemoveListener(axisListener_);
}

}  // namespace Omber::DataModel::Objects
