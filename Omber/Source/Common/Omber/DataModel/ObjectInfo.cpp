/*
 * Keeps an info's two texts in heap buffers and its metadata behind an ownership holder. Each
 * public setter runs a silent _Set helper and then notifies, so listeners that read the info back
 * see the finished state. Whole-info copies pass through the same helpers, texts first and
 * metadata second, which is why they raise one event instead of three.
 */
#include <Omber/DataModel/ObjectInfo.h>

#include <Omber/CoreUtilities/CharUtils.h>

namespace Omber::DataModel {

using CoreUtilities::CharUtils::Duplicate;
using CoreUtilities::CharUtils::NonNullString;
using CoreUtilities::CharUtils::ReplaceWith;

namespace {

// The result belongs to the caller; each use here pairs it with Core::kOwned. Null passes through,
// so an info without metadata is copied without a special case.
const Runtime::IClonableNamedObjectsFactory* CloneOf(const Runtime::IClonableNamedObjectsFactory* metadata) {
  return metadata != nullptr ? metadata->Clone() : nullptr;
}

}  // namespace

CObjectInfo::CObjectInfo(const char* name, const char* comment,
                         const Runtime::IClonableNamedObjectsFactory* metadata)
    : name_(Duplicate(name)), comment_(Duplicate(comment)), metadata_(CloneOf(metadata), Core::kOwned) {}

// Reads the raw fields, not the getters: a null name_ stays null here, whereas assignment goes
// through GetName and would store "".
CObjectInfo::CObjectInfo(const CObjectInfo& other)
    : IConstObjectInfo(),
      IObjectInfo(),
      name_(Duplicate(other.name_)),
      comment_(Duplicate(other.comment_)),
      metadata_(CloneOf(other.metadata_.pointer), Core::kOwned) {}

CObjectInfo::CObjectInfo(const IConstObjectInfo& other)
    : name_(Duplicate(other.GetName())),
      comment_(Duplicate(other.GetComment())),
      metadata_(CloneOf(other.GetMetadata()), Core::kOwned) {}

// The array form of delete means that whatever fills name_ and comment_ must allocate with new[].
// Null fields need no check.
CObjectInfo::~CObjectInfo() {
  delete[] name_;
  delete[] comment_;
}

const char* CObjectInfo::GetName() const {
  return NonNullString(name_);
}

const char* CObjectInfo::GetComment() const {
  return NonNullString(comment_);
}

void CObjectInfo::SetName(const char* name) {
  ReplaceWith(name_, name);
  _NotifyInfoChanged();
}

void CObjectInfo::SetComment(const char* comment) {
  ReplaceWith(comment_, comment);
  _NotifyInfoChanged();
}

void CObjectInfo::SetMetadata(const Runtime::IClonableNamedObjectsFactory* metadata) {
  _SetMetadata(metadata);
  _NotifyInfoChanged();
}

// With Core::kNotOwned nothing is cloned, so the caller must keep the object alive for as long as
// this info holds it.
void CObjectInfo::SetMetadataPtr(const Runtime::IClonableNamedObjectsFactory* metadata,
                                 Core::EOwnership ownership) {
  _SetMetadataPtr(metadata, ownership);
  _NotifyInfoChanged();
}

void CObjectInfo::SetObjectInfo(const IConstObjectInfo& info) {
  _SetObjectInfo(info);
  _NotifyInfoChanged();
}

void CObjectInfo::SetObjectInfoWithoutMetadata(const IConstObjectInfo& info) {
  _SetObjectInfoWithoutMetadata(info);
  _NotifyInfoChanged();
}

CObjectInfo& CObjectInfo::operator=(const CObjectInfo& other) {
  SetObjectInfo(other);
  return *this;
}

bool CObjectInfo::operator==(const IConstObjectInfo& other) const {
  return CoreUtilities::CharUtils::Equals(GetName(), other.GetName()) &&
         CoreUtilities::CharUtils::Equals(GetComment(), other.GetComment());
}

// Stays silent so that SetObjectInfo can announce texts and metadata together.
void CObjectInfo::_SetObjectInfo(const IConstObjectInfo& info) {
  _SetObjectInfoWithoutMetadata(info);
  _SetMetadata(info.GetMetadata());
}

void CObjectInfo::_SetObjectInfoWithoutMetadata(const IConstObjectInfo& info) {
  // The getters never return null, so both texts become present; reading our
  // own texts back (self-assignment) hands ReplaceWith the held pointer,
  // which it leaves alone.
  ReplaceWith(name_, info.GetName());
  ReplaceWith(comment_, info.GetComment());
}

void CObjectInfo::_SetMetadata(const Runtime::IClonableNamedObjectsFactory* metadata) {
  // Clone before releasing: the argument may be the metadata we hold.
  _SetMetadataPtr(CloneOf(metadata), Core::kOwned);
}

void CObjectInfo::_SetMetadataPtr(const Runtime::IClonableNamedObjectsFactory* metadata,
                                  Core::EOwnership ownership) {
  metadata_.Reset(metadata, ownership);
}

}  // namespace Omber::DataModel
