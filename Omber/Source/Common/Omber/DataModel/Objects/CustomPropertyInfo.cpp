#include <Omber/DataModel/Objects/CustomPropertyInfo.h>

namespace Omber::DataModel::Objects {

CCustomPropertyInfo::CCustomPropertyInfo(const char* name, const char* comment,
                                         const Runtime::IClonableNamedObjectsFactory* metadata)
    : CObjectInfo(name, comment, metadata), default_(new CEmptyDynamicPropertyValue()) {}

CCustomPropertyInfo::CCustomPropertyInfo(const CCustomPropertyInfo& other)
    : IConstObjectInfo(),
      IObjectInfo(),
      IConstCustomPropertyInfo(),
      CObjectInfo(other),
      default_(other.default_->Clone()) {}

CCustomPropertyInfo::CCustomPropertyInfo(const IConstCustomPropertyInfo& other)
    : CObjectInfo(static_cast<const IConstObjectInfo&>(other)), default_(other.GetDefault().Clone()) {}

CCustomPropertyInfo::~CCustomPropertyInfo() {
  delete default_;
}

CCustomPropertyInfo& CCustomPropertyInfo::operator=(const CCustomPropertyInfo& other) {
  SetInfo(other);
  return *this;
}

CObjectInfo& CCustomPropertyInfo::operator=(const CObjectInfo& other) {
  SetObjectInfo(other);
  return *this;
}

void CCustomPropertyInfo::SetObjectInfo(const IConstObjectInfo& info) {
  if (const auto* propertyInfo = dynamic_cast<const IConstCustomPropertyInfo*>(&info)) {
    SetInfo(*propertyInfo);
  } else {
    CObjectInfo::SetObjectInfo(info);
  }
}

void CCustomPropertyInfo::_SetDefault(const IDynamicPropertyValue& value) {
  // Clone first: the value may be our own default.
  IDynamicPropertyValue* copy = value.Clone();
  delete default_;
  default_ = copy;
}

void CCustomPropertyInfo::SetDefault(const IDynamicPropertyValue& value) {
  _SetDefault(value);
  _NotifyInfoChanged();
}

void CCustomPropertyInfo::SetInfo(const IConstCustomPropertyInfo& info) {
  if (&info != this) {
    _SetObjectInfo(info);
    _SetDefault(info.GetDefault());
  }
  _NotifyInfoChanged();
}

}  // namespace Omber::DataModel::Objects
