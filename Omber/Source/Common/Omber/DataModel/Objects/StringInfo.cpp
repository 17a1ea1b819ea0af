#include <Omber/DataModel/Objects/StringInfo.h>

#include <Omber/CoreUtilities/CharUtils.h>

namespace Omber::DataModel::Objects {

using CoreUtilities::CharUtils::Duplicate;
using CoreUtilities::CharUtils::ReplaceWith;

CStringInfo::CStringInfo(const char* name, const char* comment, const char* defaultText)
    : CObjectInfo(name, comment, nullptr), default_(Duplicate(defaultText)) {}

CStringInfo::CStringInfo(const CStringInfo& other)
    : IConstObjectInfo(),
      IObjectInfo(),
      IConstStringInfo(),
      IStringInfo(),
      CObjectInfo(other),
      default_(Duplicate(other.default_)) {}

CStringInfo::CStringInfo(const IConstStringInfo& other)
    : CObjectInfo(static_cast<const IConstObjectInfo&>(other)), default_(Duplicate(other.GetDefault())) {}

CStringInfo::~CStringInfo() {
  delete[] default_;
}

CStringInfo& CStringInfo::operator=(const CStringInfo& other) {
  SetInfo(other);
  return *this;
}

CStringInfo& CStringInfo::operator=(const IConstStringInfo& other) {
  SetInfo(other);
  return *this;
}

CObjectInfo& CStringInfo::operator=(const CObjectInfo& other) {
  SetObjectInfo(other);
  return *this;
}

void CStringInfo::SetObjectInfo(const IConstObjectInfo& info) {
  if (const auto* stringInfo = dynamic_cast<const IConstStringInfo*>(&info)) {
    SetInfo(*stringInfo);
  } else {
    CObjectInfo::SetObjectInfo(info);
  }
}

void CStringInfo::SetDefault(const char* text) {
  ReplaceWith(default_, text);
  _NotifyInfoChanged();
}

void CStringInfo::SetInfo(const IConstStringInfo& info) {
  if (&info != this) {
    _SetObjectInfo(info);
    ReplaceWith(default_, info.GetDefault());
  }
  _NotifyInfoChanged();
}

}  // namespace Omber::DataModel::Objects
