#include <Omber/CoreUtilities/CharUtils.h>
#include <Omber/DataModel/DataModelPersistencyPolicy.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/DataModel/ObjectInfo.h>

#include <optional>
#include <string>

namespace Omber::DataModel {

namespace {

using CoreUtilities::CharUtils::Equals;
using CoreUtilities::CharUtils::IsItemInList;

const char* ApplicativeContext(const Containers::IConstNamedAttributes* streamContext) {
  return streamContext == nullptr ? nullptr : streamContext->GetAttribute("ApplicativeContext");
}

// The value of a parameter item, read through a proxy that is deleted at once.
std::optional<double> ReadParamItem(const Runtime::IClonableNamedObjectsFactory& metadata, const char* key) {
  auto* item = static_cast<IConstCaptureParam*>(
      metadata.BuildObjectWithType(key, Runtime::TTypeInfo<IConstCaptureParam>::id, nullptr));
  if (item == nullptr) return std::nullopt;
  double value = item->GetValue();
  delete item;
  return value;
}

// The text of a string item (a null text reads as ""), read through a proxy deleted at once.
std::optional<std::string> ReadStringItem(const Runtime::IClonableNamedObjectsFactory& metadata,
                                          const char* key) {
  auto* item = static_cast<IConstCaptureString*>(
      metadata.BuildObjectWithType(key, Runtime::TTypeInfo<IConstCaptureString>::id, nullptr));
  if (item == nullptr) return std::nullopt;
  const char* text = item->GetValue();
  std::string value = text == nullptr ? std::string() : std::string(text);
  delete item;
  return value;
}

bool IsNotPersistent(const Runtime::IClonableNamedObjectsFactory& metadata) {
  std::optional<double> persistent = ReadParamItem(metadata, "persistent");
  return persistent.has_value() && *persistent == 0.0;
}

// What saving and loading a value both ask: the value is not marked not
// persistent, and its "persistence_context" list, when it has one, includes
// the stream's applicative context (a stream without one passes).
bool IsPersistentInContext(const Containers::IConstNamedAttributes* streamContext,
                           const Runtime::IClonableNamedObjectsFactory& metadata) {
  if (IsNotPersistent(metadata)) return false;
  const char* context = ApplicativeContext(streamContext);
  if (context == nullptr) return true;
  std::optional<std::string> list = ReadStringItem(metadata, "persistence_context");
  return !list.has_value() || CDataModelPersistencyPolicy::IsItemIncluded(context, list->c_str());
}

}  // namespace

const CDataModelPersistencyPolicy& CDataModelPersistencyPolicy::GetDefault() {
  static const CDataModelPersistencyPolicy policy;
  return policy;
}

bool CDataModelPersistencyPolicy::IsItemIncluded(const char* context, const char* list) {
  if (list == nullptr) return false;
  if (list[0] == '-') return !IsItemInList(context, list + 1, ';');
  if (list[0] == '+') ++list;
  return IsItemInList(context, list, ';');
}

bool CDataModelPersistencyPolicy::IsLockContext(const Containers::IConstNamedAttributes* streamContext,
                                                const Runtime::IClonableNamedObjectsFactory& metadata) {
  const char* context = ApplicativeContext(streamContext);
  if (context == nullptr) return false;
  std::optional<std::string> lockList = ReadStringItem(metadata, "lock_context");
  return IsItemIncluded(context, lockList.has_value() ? lockList->c_str() : "Preset");
}

bool CDataModelPersistencyPolicy::ShouldSaveMetadataItem(
    const Containers::IConstNamedAttributes* streamContext,
    const Runtime::IClonableNamedObjectsFactory& metadata, const char* itemName) const {
  if (!Equals(itemName, "locked")) return true;
  return !IsLockContext(streamContext, metadata);
}

bool CDataModelPersistencyPolicy::ShouldLoadMetadataItem(
    const Containers::IConstNamedAttributes* streamContext,
    const Runtime::IClonableNamedObjectsFactory& metadata, const char* itemName) const {
  return static_cast<const IDataModelPersistencyPolicy*>(this)->ShouldSaveMetadataItem(streamContext,
                                                                                       metadata, itemName);
}

bool CDataModelPersistencyPolicy::ShouldSaveObjectValue(
    const Containers::IConstNamedAttributes* streamContext, const IConstObjectInfo* info) const {
  if (info == nullptr || info->GetMetadata() == nullptr) return true;
  return IsPersistentInContext(streamContext, *info->GetMetadata());
}

bool CDataModelPersistencyPolicy::ShouldLoadObjectValue(
    const Containers::IConstNamedAttributes* streamContext, const IConstObjectInfo* info) const {
  if (info == nullptr || info->GetMetadata() == nullptr) return true;
  const Runtime::IClonableNamedObjectsFactory& metadata = *info->GetMetadata();
  if (!IsPersistentInContext(streamContext, metadata)) return false;
  std::optional<double> locked = ReadParamItem(metadata, "locked");
  if (locked.has_value() && *locked == 1.0) return !IsLockContext(streamContext, metadata);
  return true;
}

}  // namespace Omber::DataModel
