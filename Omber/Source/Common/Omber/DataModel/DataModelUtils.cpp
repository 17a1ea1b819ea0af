#include <Omber/CoreUtilities/CharUtils.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/DataModel/DataModelUtils.h>
#include <Omber/DataModel/ObjectInfo.h>
#include <Omber/DataModel/Objects/CustomPropertyInfo.h>
#include <Omber/DataModel/Objects/DynamicPropertyValue.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/DataModel/Objects/StringInfo.h>
#include <Omber/DataModel/ObjectsGroup.h>
#include <Omber/Serialization/DataHolder.h>
#include <Omber/Serialization/DataStreamAttribute.h>
#include <Omber/Serialization/EmptyDataObject.h>
#include <Omber/Serialization/SerializationTypeInfo.h>

#include <memory>
#include <string>
#include <vector>

namespace Omber::DataModel::DataModelUtils {

namespace {

using Runtime::TTypeInfo;
using Serialization::IValueDeSerialize;
using Serialization::IValueSerializable;
using IdIterator = Containers::IConstValueIterator<const char*>;

template <class I>
std::unique_ptr<I> BuildItem(const Metadata& metadata, const char* id) {
  return std::unique_ptr<I>(static_cast<I*>(metadata.BuildObjectWithType(id, TTypeInfo<I>::id, nullptr)));
}

std::string MetaName(const char* name) {
  return std::string(name == nullptr ? "" : name) + ".meta";
}

// Writes the items of a metadata object, from the first storable one (already found, with its
// value interface) to the end of the id iterator.
class CMetaDataValueSerializer : public Serialization::ISerialize {
 public:
  CMetaDataValueSerializer(const Metadata& metadata, IdIterator& ids,
                           std::unique_ptr<IValueSerializable> first, const Policy* policy)
      : metadata_(metadata), ids_(ids), first_(std::move(first)), policy_(policy) {}

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override {
    bool ok = true;
    if (first_ != nullptr && !ids_.IsNull()) {
      ok = WriteItem(stream, ids_.Item(), *first_) && ok;
      ids_.Next();
    }
    for (; !ids_.IsNull(); ids_.Next()) {
      const char* id = ids_.Item();
      if (policy_ != nullptr && !policy_->ShouldSaveMetadataItem(stream.GetWriteMetadata(), metadata_, id))
        continue;
      auto item = BuildItem<IValueSerializable>(metadata_, id);
      if (item == nullptr) continue;
      ok = WriteItem(stream, id, *item) && ok;
    }
    return ok;
  }

 private:
  bool WriteItem(Serialization::IWriteDataStream& stream, const char* id,
                 const IValueSerializable& item) const {
    auto info = BuildItem<IConstObjectInfo>(metadata_, id);
    bool ok = true;
    if (!WriteAndCheckObjectMetadata(stream, id, info.get(), policy_, &ok)) return ok;
    Serialization::CWriteDataStreamAttribute attribute(stream, id);
    return item.SerializeValueTo(attribute) && ok;
  }

  const Metadata& metadata_;
  IdIterator& ids_;
  std::unique_ptr<IValueSerializable> first_;
  const Policy* policy_;
};

class CMetaDataValueDeserializer : public Serialization::IDeSerialize {
 public:
  CMetaDataValueDeserializer(const Metadata& metadata, IdIterator& ids,
                             std::unique_ptr<IValueDeSerialize> first, const Policy* policy)
      : metadata_(metadata), ids_(ids), first_(std::move(first)), policy_(policy) {}

  bool called = false;

  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override {
    called = true;
    if (first_ != nullptr && !ids_.IsNull()) {
      ReadItem(stream, ids_.Item(), *first_);
      ids_.Next();
      first_.reset();
    }
    for (; !ids_.IsNull(); ids_.Next()) {
      const char* id = ids_.Item();
      if (policy_ != nullptr && !policy_->ShouldLoadMetadataItem(stream.GetReadMetadata(), metadata_, id))
        continue;
      auto item = BuildItem<IValueDeSerialize>(metadata_, id);
      if (item == nullptr) continue;
      ReadItem(stream, id, *item);
    }
    return true;
  }

 private:
  void ReadItem(const Serialization::IReadDataStream& stream, const char* id, IValueDeSerialize& item) {
    auto info = BuildItem<IConstObjectInfo>(metadata_, id);
    if (!ReadAndCheckObjectMetadata(stream, id, info.get(), policy_)) return;
    Serialization::CReadDataStreamAttribute attribute(stream, id);
    item.DeSerializeValueFrom(attribute);
  }

  const Metadata& metadata_;
  IdIterator& ids_;
  std::unique_ptr<IValueDeSerialize> first_;
  const Policy* policy_;
};

std::unique_ptr<IdIterator> FirstId(const Metadata* metadata) {
  if (metadata == nullptr) return nullptr;
  std::unique_ptr<IdIterator> ids(metadata->BuildIdsConstIterator());
  if (ids == nullptr) return nullptr;
  ids->First();
  if (ids->IsNull()) return nullptr;
  return ids;
}

double ParamItemValue(const Metadata* metadata, const char* key, double missing) {
  if (metadata == nullptr) return missing;
  auto item = BuildItem<IConstCaptureParam>(*metadata, key);
  return item == nullptr ? missing : item->GetValue();
}

template <class I>
void* BuildAccess(const Metadata* metadata, const char* key) {
  if (metadata == nullptr) return nullptr;
  return metadata->BuildObjectWithType(key, TTypeInfo<I>::id, nullptr);
}

}  // namespace

bool WriteOptionalMetadataAttribute(Serialization::IWriteDataStream& stream, const char* attributeName,
                                    const Metadata* metadata, const Policy* policy) {
  std::unique_ptr<IdIterator> ids = FirstId(metadata);
  if (ids == nullptr) return true;
  const Containers::IConstNamedAttributes* context = stream.GetWriteMetadata();
  std::unique_ptr<IValueSerializable> first;
  for (; !ids->IsNull(); ids->Next()) {
    const char* id = ids->Item();
    if (policy != nullptr && !policy->ShouldSaveMetadataItem(context, *metadata, id)) continue;
    auto item = BuildItem<IValueSerializable>(*metadata, id);
    if (item == nullptr) continue;
    if (policy != nullptr) {
      auto info = BuildItem<IConstObjectInfo>(*metadata, id);
      if (!policy->ShouldSaveObjectValue(context, info.get())) continue;
    }
    first = std::move(item);
    break;
  }
  if (first == nullptr) return true;
  CMetaDataValueSerializer serializer(*metadata, *ids, std::move(first), policy);
  return stream.WriteAttribute(attributeName, static_cast<const Serialization::ISerialize&>(serializer));
}

bool WriteAndCheckObjectMetadata(Serialization::IWriteDataStream& stream, const char* objectName,
                                 const IConstObjectInfo* info, const Policy* policy, bool* streamOk) {
  if (info == nullptr || info->GetMetadata() == nullptr) return true;
  bool ok = WriteOptionalMetadataAttribute(stream, MetaName(objectName).c_str(), info->GetMetadata(), policy);
  if (streamOk != nullptr && !ok) *streamOk = false;
  return policy == nullptr || policy->ShouldSaveObjectValue(stream.GetWriteMetadata(), info);
}

void ReadOptionalMetadataAttribute(const Serialization::IReadDataStream& stream, const char* attributeName,
                                   const Metadata* metadata, const Policy* policy) {
  std::unique_ptr<IdIterator> ids = FirstId(metadata);
  if (ids == nullptr) return;
  std::unique_ptr<IValueDeSerialize> first;
  for (; !ids->IsNull(); ids->Next()) {
    const char* id = ids->Item();
    if (policy != nullptr && !policy->ShouldLoadMetadataItem(stream.GetReadMetadata(), *metadata, id))
      continue;
    first = BuildItem<IValueDeSerialize>(*metadata, id);
    if (first != nullptr) break;
  }
  if (first == nullptr) return;
  CMetaDataValueDeserializer deserializer(*metadata, *ids, std::move(first), policy);
  stream.ReadAttribute(attributeName, static_cast<Serialization::IDeSerialize&>(deserializer));
  if (!deserializer.called && !stream.IsIncremental()) {
    Serialization::CEmptyDataObject empty(false, stream.GetReadMetadata());
    deserializer.DeSerializeFrom(empty);
  }
}

bool ReadAndCheckObjectMetadata(const Serialization::IReadDataStream& stream, const char* objectName,
                                const IConstObjectInfo* info, const Policy* policy) {
  if (info == nullptr || info->GetMetadata() == nullptr) return true;
  ReadOptionalMetadataAttribute(stream, MetaName(objectName).c_str(), info->GetMetadata(), policy);
  return policy == nullptr || policy->ShouldLoadObjectValue(stream.GetReadMetadata(), info);
}

bool WriteModelObjectValueAttribute(Serialization::IWriteDataStream& stream, const char* objectName,
                                    const Runtime::IDynamicObject& object, const Policy* policy) {
  auto* writer = static_cast<const Serialization::IValueSerialize*>(
      object.CastTo(TTypeInfo<Serialization::IValueSerialize>::id));
  if (writer == nullptr) return false;
  auto* info = static_cast<const IConstObjectInfo*>(object.CastTo(TTypeInfo<IConstObjectInfo>::id));
  bool ok = true;
  if (!WriteAndCheckObjectMetadata(stream, objectName, info, policy, &ok)) return ok;
  Serialization::CWriteDataStreamAttribute attribute(stream, objectName);
  return writer->SerializeValueTo(attribute) && ok;
}

bool ReadModelObjectValueAttribute(const Serialization::IReadDataStream& stream, const char* objectName,
                                   Runtime::IDynamicObject& object, const Policy* policy) {
  auto* reader = static_cast<IValueDeSerialize*>(object.CastTo(TTypeInfo<IValueDeSerialize>::id));
  if (reader == nullptr) return false;
  auto* info = static_cast<const IConstObjectInfo*>(
      static_cast<const Runtime::IDynamicObject&>(object).CastTo(TTypeInfo<IConstObjectInfo>::id));
  if (!ReadAndCheckObjectMetadata(stream, objectName, info, policy)) return true;
  Serialization::CReadDataStreamAttribute attribute(stream, objectName);
  return reader->DeSerializeValueFrom(attribute);
}

bool SerializeModelObjectsValuesTo(Serialization::IWriteDataStream& stream,
                                   const Runtime::IConstDynamicObjectsDictionary& objects,
                                   const Policy* policy) {
  std::unique_ptr<Containers::IConstIterator<Runtime::IDynamicObject>> it(objects.BuildConstIterator());
  std::unique_ptr<IdIterator> ids(objects.BuildIdsConstIterator());
  if (it == nullptr || ids == nullptr) return true;
  bool ok = true;
  for (it->First(), ids->First(); !it->IsNull() && !ids->IsNull(); it->Next(), ids->Next()) {
    ok = WriteModelObjectValueAttribute(stream, ids->Item(), *it->Item(), policy) && ok;
  }
  return ok;
}

bool DeSerializeModelObjectsValuesFrom(const Serialization::IReadDataStream& stream,
                                       const Runtime::IConstDynamicObjectsDictionary& objects,
                                       const Policy* policy) {
  std::unique_ptr<IdIterator> ids(objects.BuildIdsConstIterator());
  if (ids == nullptr) return true;
  std::vector<std::pair<std::string, Runtime::IDynamicObject*>> first, second;
  for (ids->First(); !ids->IsNull(); ids->Next()) {
    Runtime::IDynamicObject* object = objects.FindObject(ids->Item());
    if (object == nullptr) continue;
    auto* info = static_cast<const IConstObjectInfo*>(
        static_cast<const Runtime::IDynamicObject*>(object)->CastTo(TTypeInfo<IConstObjectInfo>::id));
    double priority =
        info == nullptr ? 0.0 : ParamItemValue(info->GetMetadata(), "persistence_priority", 0.0);
    (priority > 0.0 ? first : second).emplace_back(ids->Item(), object);
  }
  bool ok = true;
  for (auto* pass : {&first, &second}) {
    for (auto& [id, object] : *pass)
      ok = ReadModelObjectValueAttribute(stream, id.c_str(), *object, policy) && ok;
  }
  return ok;
}

const char* GetModelObjectMainConstType(const Runtime::IDynamicObject& object) {
  for (const char* id : {TTypeInfo<IConstCaptureParam>::id, TTypeInfo<IConstCaptureString>::id,
                         TTypeInfo<IConstCaptureCurve>::id, TTypeInfo<IConstCaptureSurface>::id,
                         TTypeInfo<IConstCaptureCustomProperty>::id, TTypeInfo<IConstObjectsGroup>::id}) {
    if (object.CastTo(id) != nullptr) return id;
  }
  return nullptr;
}

bool EmptyObjectValue(Runtime::IDynamicObject& object) {
  bool emptied = false;
  if (auto* param = static_cast<ICaptureParam*>(object.CastTo(TTypeInfo<ICaptureParam>::id))) {
    param->SetValue(param->GetInfo().GetDefault());
    emptied = true;
  }
  if (auto* text = static_cast<ICaptureString*>(object.CastTo(TTypeInfo<ICaptureString>::id))) {
    text->SetValue("");
    emptied = true;
  }
  if (auto* property =
          static_cast<ICaptureCustomProperty*>(object.CastTo(TTypeInfo<ICaptureCustomProperty>::id))) {
    property->SetValue(Objects::CEmptyDynamicPropertyValue());
    emptied = true;
  }
  if (auto* group = static_cast<IObjectsGroup*>(object.CastTo(TTypeInfo<IObjectsGroup>::id))) {
    std::unique_ptr<Containers::IIterator<Runtime::IDynamicObject>> members(
        group->GetObjects().BuildIterator());
    if (members != nullptr) {
      for (members->First(); !members->IsNull(); members->Next())
        if (Runtime::IDynamicObject* member = members->Item()) emptied = EmptyObjectValue(*member) || emptied;
    }
  }
  return emptied;
}

bool IsObjectReadOnly(const IConstObjectInfo& info) {
  return ParamItemValue(info.GetMetadata(), "read_only", 0.0) > 0.0;
}

bool IsReference(const IConstObjectInfo& info) {
  return ParamItemValue(info.GetMetadata(), "is_reference", 0.0) > 0.0;
}

void* BuildLockAttrAccess(const Metadata* m) {
  return BuildAccess<ICaptureParam>(m, "locked");
}
void* BuildLockAttrConstAccess(const Metadata* m) {
  return BuildAccess<IConstCaptureParam>(m, "locked");
}
void* BuildLockContextAttrAccess(const Metadata* m) {
  return BuildAccess<ICaptureString>(m, "lock_context");
}
void* BuildLockContextAttrConstAccess(const Metadata* m) {
  return BuildAccess<IConstCaptureString>(m, "lock_context");
}
void* BuildPersistentAttrAccess(const Metadata* m) {
  return BuildAccess<ICaptureParam>(m, "persistent");
}
void* BuildPeristentAttrConstAccess(const Metadata* m) {
  return BuildAccess<IConstCaptureParam>(m, "persistent");
}
void* BuildReadOnlyAttrConstAccess(const Metadata* m) {
  return BuildAccess<IConstCaptureParam>(m, "read_only");
}
void* BuildIsReferenceAttrConstAccess(const Metadata* m) {
  return BuildAccess<IConstCaptureParam>(m, "is_reference");
}

}  // namespace Omber::DataModel::DataModelUtils
