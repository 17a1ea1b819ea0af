#include <Omber/AppEngine/SkinModel/ModelState.h>
#include <Omber/CoreUtilities/CharHashMap.h>
#include <Omber/DataModel/Collection.h>
#include <Omber/DataModel/DataModelPersistencyPolicy.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/DataModel/ObjectInfo.h>
#include <Omber/DataModel/Objects/CurveInfo.h>
#include <Omber/DataModel/Objects/CustomPropertyInfo.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/DataModel/Objects/StringInfo.h>
#include <Omber/DataModel/Objects/SurfaceInfo.h>
#include <Omber/DataModel/ObjectsGroup.h>
#include <Omber/Serialization/SerializationTypeInfo.h>
#include <Omber/Serialization/StdContainerSerializer.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace Omber::AppEngine {

namespace {

using DataModel::ICaptureCurve;
using DataModel::ICaptureCustomProperty;
using DataModel::ICaptureParam;
using DataModel::ICaptureString;
using DataModel::ICaptureSurface;
using DataModel::IConstObjectInfo;
using DataModel::Objects::ICustomPropertyInit;
using DataModel::Objects::ICustomPropertyInitFactory;
using DataModel::Objects::IDynamicPropertyValue;
using Policy = DataModel::IDataModelPersistencyPolicy;
using Metadata = Runtime::IClonableNamedObjectsFactory;

// Versions of the stored form that introduced each list.
constexpr int kCollectionCountsVersion = 2;
constexpr int kPropertiesVersion = 3;
constexpr int kGroupsVersion = 4;
constexpr int kMetadataVersion = 5;

template <class I>
I* Cast(Runtime::IDynamicObject& object) {
  return static_cast<I*>(object.CastTo(Runtime::TTypeInfo<I>::id));
}
template <class I>
I const* Cast(Runtime::IDynamicObject const& object) {
  return static_cast<I const*>(object.CastTo(Runtime::TTypeInfo<I>::id));
}

Policy const& GetPolicy() {
  return DataModel::CDataModelPersistencyPolicy::GetDefault();
}

// The element's name without `suffix`; false when the name does not end with it.
bool StripSuffix(char const* name, char const* suffix, std::string& id) {
  std::size_t const length = name != nullptr ? std::strlen(name) : 0;
  std::size_t const suffixLength = std::strlen(suffix);
  if (length < suffixLength || std::strcmp(name + length - suffixLength, suffix) != 0) return false;
  id.assign(name, length - suffixLength);
  return true;
}

// The init command of a property element: an initialiser of the factory, run on every value that
// a read of the element builds.
class CPropertyInitCommand : public virtual Core::TIArgCommand<IDynamicPropertyValue&> {
 public:
  explicit CPropertyInitCommand(ICustomPropertyInit* init) : init_(init) {}
  CPropertyInitCommand(CPropertyInitCommand const&) = delete;
  CPropertyInitCommand& operator=(CPropertyInitCommand const&) = delete;
  ~CPropertyInitCommand() override { delete init_; }
  void Execute(IDynamicPropertyValue& value) override { init_->Execute(&value); }

 private:
  ICustomPropertyInit* init_;
};

// A new, unconnected init command for a property element, or none.
void ResetInitCommand(CModelState::PropertyElement& element, ICustomPropertyInitFactory const* factory) {
  ICustomPropertyInit* const init = factory != nullptr ? factory->BuildPropertyInit() : nullptr;
  element.SetNewObjectCommand(init != nullptr ? new CPropertyInitCommand(init) : nullptr);
}

// Prepares the property elements that a read appends.
class CPropNameValueInit : public virtual Core::TIArgCommand<CModelState::PropertyElement&> {
 public:
  explicit CPropNameValueInit(ICustomPropertyInitFactory const* factory) : factory_(factory) {}
  void Execute(CModelState::PropertyElement& element) override {
    if (factory_ != nullptr) ResetInitCommand(element, factory_);
  }

 private:
  ICustomPropertyInitFactory const* factory_;
};

// Prepares the group and metadata elements that a read appends.
class CModelStateNameValueInit : public virtual Core::TIArgCommand<CModelState::StateElement&> {
 public:
  explicit CModelStateNameValueInit(ICustomPropertyInitFactory const* factory) : factory_(factory) {}
  void Execute(CModelState::StateElement& element) override {
    if (factory_ != nullptr) element.GetValue().SetCustomPropertiesInitFactory(factory_);
  }

 private:
  ICustomPropertyInitFactory const* factory_;
};

// One metadata item seen as a model object: every interface asked for is built by the metadata
// once and kept until the proxy goes.
class CMetadataItemPersistentProxy : public virtual Runtime::IDynamicObject {
 public:
  CMetadataItemPersistentProxy(Metadata const& metadata, char const* item)
      : metadata_(metadata), item_(item) {}
  CMetadataItemPersistentProxy(CMetadataItemPersistentProxy const&) = delete;
  CMetadataItemPersistentProxy& operator=(CMetadataItemPersistentProxy const&) = delete;
  ~CMetadataItemPersistentProxy() override {
    for (auto& entry : cache_)
      if (entry.second != nullptr) metadata_.DestroyObjectWithType(entry.second, entry.first);
  }

  void* CastTo(char const* id) override {
    if (id == nullptr || *id == '\0') return nullptr;
    auto const found = cache_.find(id);
    if (found != cache_.end()) return found->second;
    void* const object = metadata_.BuildObjectWithType(item_, id, nullptr);
    cache_.Insert(id, object);
    return object;
  }
  void const* CastTo(char const* id) const override {
    return const_cast<CMetadataItemPersistentProxy*>(this)->CastTo(id);
  }

 private:
  CoreUtilities::CharHashMap<void*> cache_;
  Metadata const& metadata_;
  Core::CCharString item_;
};

// Fills `dictionary` with a proxy of every item of the metadata that is to be saved (loaded);
// true when at least one was added.
template <bool kSave>
bool FillMetadataDictionary(Metadata const& metadata, Runtime::IDynamicObjectsDictionary& dictionary,
                            Containers::IConstNamedAttributes const* context, Policy const* policy) {
  std::unique_ptr<Containers::IConstValueIterator<char const*>> items(metadata.BuildIdsConstIterator());
  if (!items) return false;
  bool added = false;
  for (items->First(); !items->IsNull(); items->Next()) {
    char const* const name = items->Item();
    if (policy != nullptr) {
      bool const wanted = kSave ? policy->ShouldSaveMetadataItem(context, metadata, name)
                                : policy->ShouldLoadMetadataItem(context, metadata, name);
      if (!wanted) continue;
    }
    auto* proxy = new CMetadataItemPersistentProxy(metadata, name);
    bool keep = false;
    if constexpr (kSave) {
      keep = Cast<Serialization::IValueSerializable>(*proxy) != nullptr &&
             (policy == nullptr || policy->ShouldSaveObjectValue(context, Cast<IConstObjectInfo>(*proxy)));
    } else {
      keep = Cast<Serialization::IValueDeSerialize>(*proxy) != nullptr;
    }
    if (keep && dictionary.AddObject(name, *proxy, Core::kOwned)) {
      added = true;
    } else if (!keep) {
      delete proxy;
    }
  }
  return added;
}

template <class T>
bool LessByName(T const& a, T const& b) {
  char const* const first = a.GetName();
  char const* const second = b.GetName();
  return std::strcmp(first != nullptr ? first : "", second != nullptr ? second : "") < 0;
}

template <class T>
void SortByName(std::vector<T>& list) {
  std::stable_sort(list.begin(), list.end(), LessByName<T>);
}

// Writes one list when it is not empty; true when it is empty or was written.
template <class T>
bool WriteList(Serialization::IWriteDataStream& stream, char const* key, char const* prefix,
               std::vector<T> const& list) {
  if (list.empty()) return true;
  Serialization::TStdContainerSerializer<std::vector<T>> writer(&list, prefix);
  return stream.WriteAttribute(key, static_cast<Serialization::ISerialize const&>(writer));
}

// Reads one list. A complete stream without it empties the list (and counts as read).
template <class T>
bool ReadList(Serialization::IReadDataStream const& stream, char const* key, char const* prefix,
              std::vector<T>& list, Core::TIArgCommand<T&>* newItem = nullptr) {
  Serialization::TStdContainerDeSerializer<T, std::vector<T>> reader(list, prefix, newItem);
  bool const read = stream.ReadAttribute(key, static_cast<Serialization::IDeSerialize&>(reader));
  if (reader.HasRun()) return read || stream.IsIncremental();
  if (!stream.IsIncremental()) list.clear();
  return true;
}

}  // namespace

CModelState::CModelState(ICustomPropertyInitFactory const* initFactory) : initFactory_(initFactory) {}

CModelState::CModelState(CModelState const& other)
    : ISerialize(),
      IDeSerialize(),
      ISerializable(),
      params_(other.params_),
      curves_(other.curves_),
      surfaces_(other.surfaces_),
      strings_(other.strings_),
      properties_(other.properties_),
      collectionCounts_(other.collectionCounts_),
      groups_(other.groups_),
      metadata_(other.metadata_),
      initFactory_(other.initFactory_),
      connected_(other.connected_),
      context_(other.context_),
      incremental_(other.incremental_),
      version_(other.version_) {}

CModelState& CModelState::operator=(CModelState const& other) {
  if (this == &other) return *this;
  params_ = other.params_;
  curves_ = other.curves_;
  surfaces_ = other.surfaces_;
  strings_ = other.strings_;
  properties_ = other.properties_;
  collectionCounts_ = other.collectionCounts_;
  groups_ = other.groups_;
  metadata_ = other.metadata_;
  initFactory_ = other.initFactory_;
  connected_ = other.connected_;
  context_ = other.context_;
  incremental_ = other.incremental_;
  version_ = other.version_;
  return *this;
}

CModelState::~CModelState() = default;

void CModelState::Clear() {
  params_.clear();
  curves_.clear();
  surfaces_.clear();
  strings_.clear();
  properties_.clear();
  collectionCounts_.clear();
  groups_.clear();
  metadata_.clear();
  connected_ = false;
  incremental_ = false;
  context_.Empty();
  version_ = kVersion;
}

void CModelState::Sort() {
  SortByName(params_);
  SortByName(curves_);
  SortByName(surfaces_);
  SortByName(strings_);
  SortByName(properties_);
  SortByName(collectionCounts_);
  SortByName(groups_);
  SortByName(metadata_);
}

void CModelState::SetCustomPropertiesInitFactory(ICustomPropertyInitFactory const* initFactory) {
  if (initFactory == initFactory_) return;
  initFactory_ = initFactory;
  for (PropertyElement& element : properties_) ResetInitCommand(element, initFactory_);
  for (StateElement& element : groups_) element.GetValue().SetCustomPropertiesInitFactory(initFactory_);
  for (StateElement& element : metadata_) element.GetValue().SetCustomPropertiesInitFactory(initFactory_);
}

void CModelState::DisconnectFromModel() {
  for (PropertyElement& element : properties_) ResetInitCommand(element, initFactory_);
  for (StateElement& element : groups_) element.GetValue().DisconnectFromModel();
  for (StateElement& element : metadata_) element.GetValue().DisconnectFromModel();
  connected_ = false;
}

std::size_t CModelState::GetValueCount() const {
  std::size_t count = params_.size() + curves_.size() + surfaces_.size() + strings_.size() +
                      properties_.size() + collectionCounts_.size() + groups_.size() + metadata_.size();
  for (StateElement const& element : groups_) count += element.GetValue().GetValueCount();
  for (StateElement const& element : metadata_) count += element.GetValue().GetValueCount();
  return count;
}

bool CModelState::SerializeTo(Serialization::IWriteDataStream& stream) const {
  bool result = stream.WriteAttribute("version", kVersion);
  result = WriteList(stream, "params", "p", params_) && result;
  result = WriteList(stream, "curves", "c", curves_) && result;
  result = WriteList(stream, "surfaces", "s", surfaces_) && result;
  result = WriteList(stream, "strings", "s", strings_) && result;
  result = WriteList(stream, "collectionCounts", "c", collectionCounts_) && result;
  result = WriteList(stream, "properties", "p", properties_) && result;
  result = WriteList(stream, "groups", "g", groups_) && result;
  result = WriteList(stream, "meta", "m", metadata_) && result;
  return result;
}

bool CModelState::DeSerializeFrom(Serialization::IReadDataStream const& stream) {
  if (Containers::IConstNamedAttributes const* metadata = stream.GetReadMetadata()) {
    context_ = *metadata;
  } else {
    context_.Empty();
  }
  incremental_ = stream.IsIncremental();
  int version = 0;
  stream.ReadAttribute("version", version);
  bool const all = incremental_;
  bool result = ReadList(stream, "params", "p", params_);
  result = ReadList(stream, "curves", "c", curves_) && result;
  result = ReadList(stream, "surfaces", "s", surfaces_) && result;
  result = ReadList(stream, "strings", "s", strings_) && result;
  // A list that the stream's version predates holds nothing of that stream: it is emptied, and the
  // kind of object it stands for is left alone on restore (neither applied nor reset).
  CPropNameValueInit propertyInit(initFactory_);
  CModelStateNameValueInit stateInit(initFactory_);
  if (all || version >= kCollectionCountsVersion) {
    result = ReadList(stream, "collectionCounts", "c", collectionCounts_) && result;
  } else {
    collectionCounts_.clear();
  }
  if (all || version >= kPropertiesVersion) {
    result = ReadList<PropertyElement>(stream, "properties", "p", properties_, &propertyInit) && result;
  } else {
    properties_.clear();
  }
  if (all || version >= kGroupsVersion) {
    result = ReadList<StateElement>(stream, "groups", "g", groups_, &stateInit) && result;
  } else {
    groups_.clear();
  }
  if (all || version >= kMetadataVersion) {
    result = ReadList<StateElement>(stream, "meta", "m", metadata_, &stateInit) && result;
  } else {
    metadata_.clear();
  }
  version_ = all ? kVersion : version;
  Sort();
  return result || stream.IsIncremental();
}

void CModelState::ExtractFromObjects(Runtime::IConstDynamicObjectsDictionary const& objects,
                                     Containers::IConstNamedAttributes const* context, bool incremental) {
  Clear();
  if (context != nullptr) context_ = *context;
  incremental_ = incremental;
  Containers::IConstNamedAttributes const* const saveContext = &context_;
  Policy const& policy = GetPolicy();

  std::unique_ptr<Containers::IConstIterator<Runtime::IDynamicObject>> items(objects.BuildConstIterator());
  std::unique_ptr<Containers::IConstValueIterator<char const*>> ids(objects.BuildIdsConstIterator());
  if (items && ids) {
    for (items->First(), ids->First(); !items->IsNull() && !ids->IsNull(); items->Next(), ids->Next()) {
      if (auto const* collection = Cast<DataModel::ICollection>(*items->Item()))
        collectionCounts_.emplace_back((std::string(ids->Item()) + ".count").c_str(), collection->GetCount());
    }
    for (items->First(), ids->First(); !items->IsNull() && !ids->IsNull(); items->Next(), ids->Next()) {
      // The interfaces are writable ones, reached through the dictionary's objects.
      auto& object = const_cast<Runtime::IDynamicObject&>(*items->Item());
      std::string const id = ids->Item();

      if (auto const* info = Cast<IConstObjectInfo>(object);
          info != nullptr && info->GetMetadata() != nullptr) {
        Runtime::CDynamicObjectsDictionary items;
        if (FillMetadataDictionary<true>(*info->GetMetadata(), items, saveContext, &policy)) {
          CModelState nested(initFactory_);
          nested.ExtractFromObjects(items, saveContext, incremental);
          metadata_.emplace_back((id + ".meta").c_str(), nested);
        }
      }
      if (auto* param = Cast<ICaptureParam>(object);
          param && policy.ShouldSaveObjectValue(saveContext, &param->GetInfo()))
        params_.emplace_back(id.c_str(), param->GetValue());
      if (auto* curve = Cast<ICaptureCurve>(object);
          curve && policy.ShouldSaveObjectValue(saveContext, &curve->GetInfo()))
        curves_.emplace_back(id.c_str(), curve->GetValue().Clone());
      if (auto* surface = Cast<ICaptureSurface>(object);
          surface && policy.ShouldSaveObjectValue(saveContext, &surface->GetInfo()))
        surfaces_.emplace_back(id.c_str(), surface->GetValue().Clone());
      if (auto* string = Cast<ICaptureString>(object);
          string && policy.ShouldSaveObjectValue(saveContext, &string->GetInfo()))
        strings_.emplace_back(id.c_str(), string->GetValue());
      if (auto* property = Cast<ICaptureCustomProperty>(object);
          property && policy.ShouldSaveObjectValue(saveContext, &property->GetInfo())) {
        PropertyElement element(id.c_str(), property->GetValue().Clone());
        if (ICustomPropertyInit* init =
                initFactory_ != nullptr ? initFactory_->BuildPropertyInit() : nullptr) {
          init->ConnectTo(property->GetInfo());
          element.SetNewObjectCommand(new CPropertyInitCommand(init));
        }
        properties_.push_back(element);
      }
      if (auto* group = Cast<DataModel::IObjectsGroup>(object);
          group && policy.ShouldSaveObjectValue(saveContext, &group->GetInfo())) {
        CModelState nested(initFactory_);
        nested.ExtractFromObjects(group->GetObjects(), saveContext, incremental);
        groups_.emplace_back(id.c_str(), nested);
      }
    }
  }
  Sort();
  connected_ = initFactory_ != nullptr;
}

void CModelState::RestoreToObjects(Runtime::IConstDynamicObjectsDictionary& objects) const {
  Containers::IConstNamedAttributes const* const context = &context_;
  Policy const& policy = GetPolicy();
  auto const loads = [&](IConstObjectInfo const* info) {
    return policy.ShouldLoadObjectValue(context, info);
  };

  std::string id;
  for (CountElement const& element : collectionCounts_) {
    if (!StripSuffix(element.GetName(), ".count", id)) continue;
    Runtime::IDynamicObject* const object = objects.FindObject(id.c_str());
    auto* collection = object != nullptr ? Cast<DataModel::ICollection>(*object) : nullptr;
    if (collection != nullptr && collection->GetCount() != element.GetValue())
      collection->SetCount(element.GetValue());
  }
  for (StateElement const& element : metadata_) {
    if (!StripSuffix(element.GetName(), ".meta", id)) continue;
    Runtime::IDynamicObject* const object = objects.FindObject(id.c_str());
    auto const* info = object != nullptr ? Cast<IConstObjectInfo>(*object) : nullptr;
    if (info == nullptr || info->GetMetadata() == nullptr) continue;
    Runtime::CDynamicObjectsDictionary items;
    if (FillMetadataDictionary<false>(*info->GetMetadata(), items, context, &policy))
      element.GetValue().RestoreToObjects(items);
  }
  for (StateElement const& element : groups_) {
    Runtime::IDynamicObject* const object = objects.FindObject(element.GetName());
    auto* group = object != nullptr ? Cast<DataModel::IObjectsGroup>(*object) : nullptr;
    if (group != nullptr && loads(&group->GetInfo()))
      element.GetValue().RestoreToObjects(group->GetObjects());
  }

  if (!incremental_) {
    // Every object that the state does not name goes back to its default.
    std::map<std::string, Runtime::IDynamicObject*> unnamed;
    std::unique_ptr<Containers::IIterator<Runtime::IDynamicObject>> items(objects.BuildIterator());
    std::unique_ptr<Containers::IConstValueIterator<char const*>> ids(objects.BuildIdsConstIterator());
    if (items && ids)
      for (items->First(), ids->First(); !items->IsNull() && !ids->IsNull(); items->Next(), ids->Next())
        unnamed.emplace(ids->Item(), items->Item());
    auto const drop = [&](auto const& list) {
      for (auto const& element : list) unnamed.erase(element.GetName());
    };
    drop(params_);
    drop(curves_);
    drop(surfaces_);
    drop(strings_);
    drop(properties_);
    for (CountElement const& element : collectionCounts_)
      if (StripSuffix(element.GetName(), ".count", id)) unnamed.erase(id);
    bool const hasProperties = version_ >= kPropertiesVersion;
    for (auto& [name, object] : unnamed) {
      if (!loads(Cast<IConstObjectInfo>(*object))) continue;
      if (auto* param = Cast<ICaptureParam>(*object)) param->SetValue(param->GetInfo().GetDefault());
      if (auto* curve = Cast<ICaptureCurve>(*object)) curve->SetValue(curve->GetInfo().GetDefault());
      if (auto* surface = Cast<ICaptureSurface>(*object)) surface->SetValue(surface->GetInfo().GetDefault());
      if (auto* string = Cast<ICaptureString>(*object)) string->SetValue(string->GetInfo().GetDefault());
      if (auto* property = Cast<ICaptureCustomProperty>(*object); property && hasProperties)
        property->SetValue(property->GetInfo().GetDefault());
    }
  }

  auto const find = [&](char const* name) { return objects.FindObject(name); };
  for (ParamElement const& element : params_) {
    Runtime::IDynamicObject* const object = find(element.GetName());
    auto* param = object != nullptr ? Cast<ICaptureParam>(*object) : nullptr;
    if (param != nullptr && loads(&param->GetInfo())) param->SetValue(element.GetValue());
  }
  for (CurveElement const& element : curves_) {
    Runtime::IDynamicObject* const object = find(element.GetName());
    auto* curve = object != nullptr ? Cast<ICaptureCurve>(*object) : nullptr;
    if (curve != nullptr && element.GetObject() != nullptr && loads(&curve->GetInfo()))
      curve->SetValue(*element.GetObject());
  }
  for (SurfaceElement const& element : surfaces_) {
    Runtime::IDynamicObject* const object = find(element.GetName());
    auto* surface = object != nullptr ? Cast<ICaptureSurface>(*object) : nullptr;
    if (surface != nullptr && element.GetObject() != nullptr && loads(&surface->GetInfo()))
      surface->SetValue(*element.GetObject());
  }
  for (StringElement const& element : strings_) {
    Runtime::IDynamicObject* const object = find(element.GetName());
    auto* string = object != nullptr ? Cast<ICaptureString>(*object) : nullptr;
    if (string != nullptr && loads(&string->GetInfo())) string->SetValue(element.GetValue());
  }
  for (PropertyElement& element : properties_) {
    Runtime::IDynamicObject* const object = find(element.GetName());
    auto* property = object != nullptr ? Cast<ICaptureCustomProperty>(*object) : nullptr;
    if (property == nullptr) continue;
    IDynamicPropertyValue* const value = element.GetObject();
    if (!connected_ && initFactory_ != nullptr) {
      if (ICustomPropertyInit* init = initFactory_->BuildPropertyInit()) {
        init->ConnectTo(property->GetInfo());
        if (value != nullptr) init->Execute(value);
        // The element keeps the connected initialiser for the values that later reads build.
        element.SetNewObjectCommand(new CPropertyInitCommand(init));
      }
    }
    if (value != nullptr && loads(&property->GetInfo())) property->SetValue(*value);
  }
  connected_ = initFactory_ != nullptr;
}

}  // namespace Omber::AppEngine
