#include <Omber/Containers/IteratorMux.h>
#include <Omber/Core/Lock.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/DataModel/Objects/DynamicObjectsFactory.h>
#include <Omber/DataModel/Objects/EnumToText.h>
#include <Omber/DataModel/Objects/MTSharedMetadata.h>
#include <Omber/DataModel/Objects/NamedObjectsFactoryAggregate.h>
#include <Omber/DataModel/Objects/NamedObjectsMTProxyFactory.h>

#include <memory>
#include <type_traits>

namespace Omber::DataModel::Objects {

namespace {

template <class I>
I* As(Runtime::IDynamicObject& object) {
  return static_cast<I*>(object.CastTo(Runtime::TTypeInfo<I>::id));
}

}  // namespace

CMTSharedMetadata::CMTSharedMetadata(const ICustomPropertyInitFactory* initFactory)
    : initFactory_(initFactory) {}

CMTSharedMetadata::CMTSharedMetadata(const CMTSharedMetadata& other)
    : IClonableNamedObjectsFactory(), initFactory_(other.initFactory_) {
  // The source's items read their values under this same lock (it is recursive), and nothing
  // changes them meanwhile.
  Core::CLockGuard guard(&other.invoker_.GetLock());
  if (other.customFactories_ != nullptr)
    customFactories_ = new CNamedObjectsFactoryAggregate(*other.customFactories_);
  std::unique_ptr<Containers::IConstIterator<Runtime::IDynamicObject>> objects(
      other.objects_.BuildConstIterator());
  std::unique_ptr<Containers::IConstValueIterator<const char*>> ids(other.objects_.BuildIdsConstIterator());
  if (objects == nullptr || ids == nullptr) return;
  for (objects->First(), ids->First(); !objects->IsNull() && !ids->IsNull(); objects->Next(), ids->Next()) {
    // Items are reached through their published interfaces only; the dictionary hands out
    // const objects whose non-const CastTo the copy needs to find the writable ones.
    auto& source = const_cast<Runtime::IDynamicObject&>(*objects->Item());
    const char* name = ids->Item();
    CopyItem<CMTCaptureParam, ICaptureParam>(source, name) ||
        CopyItem<CMTCaptureParam, IConstCaptureParam>(source, name) ||
        CopyItem<CMTCaptureString, ICaptureString>(source, name) ||
        CopyItem<CMTCaptureString, IConstCaptureString>(source, name) ||
        CopyItem<CMTCaptureCurve, ICaptureCurve>(source, name) ||
        CopyItem<CMTCaptureCurve, IConstCaptureCurve>(source, name) ||
        CopyItem<CMTCaptureSurface, ICaptureSurface>(source, name) ||
        CopyItem<CMTCaptureSurface, IConstCaptureSurface>(source, name) ||
        CopyItem<CMTCaptureCustomProperty, ICaptureCustomProperty>(source, name) ||
        CopyItem<CMTCaptureCustomProperty, IConstCaptureCustomProperty>(source, name);
  }
}

CMTSharedMetadata::~CMTSharedMetadata() {
  delete customFactories_;
  customFactories_ = nullptr;
}

template <class TObject, class I>
bool CMTSharedMetadata::CopyItem(Runtime::IDynamicObject& source, const char* name) {
  I* item = As<I>(source);
  if (item == nullptr) return false;
  if (TObject* copy = AddItem<TObject, I>(name, item->GetInfo(), false)) copy->SetValue(item->GetValue());
  return true;
}

template <class TObject, class IPublished, class Info>
TObject* CMTSharedMetadata::AddItem(const char* name, const Info& info, bool initFactoryStep) {
  auto* object = new TObject(&invoker_.GetLock());
  object->GetWritableInfo().SetInfo(info);
  object->SetValue(info.GetDefault());
  Runtime::IDynamicObject* dynamicObject =
      CDynamicObjectsFactory().BuildDynamicObject(static_cast<IPublished&>(*object), Core::kOwned);
  if (dynamicObject == nullptr) {
    delete object;
    return nullptr;
  }
  // A refused name makes the dictionary delete the dynamic object, and with it the item: there is
  // then nothing to return.
  if (!objects_.AddObject(name, *dynamicObject, Core::kOwned)) return nullptr;
  if constexpr (std::is_same_v<TObject, CMTCaptureCustomProperty>) {
    if (initFactoryStep) object->SetInitFactory(initFactory_);
  }
  return object;
}

void* CMTSharedMetadata::BuildObjectWithType(const char* objectId, const char* interfaceId,
                                             System::IThreadInvoker* invoker) const {
  if (customFactories_ != nullptr)
    if (void* object = customFactories_->BuildObjectWithType(objectId, interfaceId, invoker)) return object;
  return CNamedObjectsMTProxyFactory(objects_, invoker_).BuildObjectWithType(objectId, interfaceId, invoker);
}

bool CMTSharedMetadata::DestroyObjectWithType(void* object, const char* interfaceId) const {
  if (customFactories_ != nullptr && customFactories_->DestroyObjectWithType(object, interfaceId))
    return true;
  return CNamedObjectsMTProxyFactory(objects_, invoker_).DestroyObjectWithType(object, interfaceId);
}

Containers::IConstValueIterator<const char*>* CMTSharedMetadata::BuildIdsConstIterator() const {
  using Ids = Containers::IConstValueIterator<const char*>;
  Ids* items = objects_.BuildIdsConstIterator();
  Ids* custom = customFactories_ != nullptr ? customFactories_->BuildIdsConstIterator() : nullptr;
  if (items == nullptr || custom == nullptr) return items != nullptr ? items : custom;
  return new Containers::TConstValueIteratorMux<const char*>(items, custom, Core::kOwned);
}

Runtime::IClonableNamedObjectsFactory* CMTSharedMetadata::Clone() const {
  auto* copy = new CMTSharedMetadata(*this);
  copy->initFactory_ = nullptr;
  return copy;
}

void CMTSharedMetadata::AddCustomFactory(const Runtime::IClonableNamedObjectsFactory& factory) {
  if (customFactories_ == nullptr) customFactories_ = new CNamedObjectsFactoryAggregate();
  customFactories_->Add(factory.Clone());
}

CMTCaptureParam* CMTSharedMetadata::AddConstParameter(const char* name, const IConstParamInfo& info) {
  return AddItem<CMTCaptureParam, IConstCaptureParam>(name, info, true);
}
CMTCaptureParam* CMTSharedMetadata::AddParameter(const char* name, const IConstParamInfo& info) {
  return AddItem<CMTCaptureParam, ICaptureParam>(name, info, true);
}
CMTCaptureString* CMTSharedMetadata::AddConstString(const char* name, const IConstStringInfo& info) {
  return AddItem<CMTCaptureString, IConstCaptureString>(name, info, true);
}
CMTCaptureString* CMTSharedMetadata::AddString(const char* name, const IConstStringInfo& info) {
  return AddItem<CMTCaptureString, ICaptureString>(name, info, true);
}
CMTCaptureCurve* CMTSharedMetadata::AddConstCurve(const char* name, const IConstCurveInfo& info) {
  return AddItem<CMTCaptureCurve, IConstCaptureCurve>(name, info, true);
}
CMTCaptureCurve* CMTSharedMetadata::AddCurve(const char* name, const IConstCurveInfo& info) {
  return AddItem<CMTCaptureCurve, ICaptureCurve>(name, info, true);
}
CMTCaptureSurface* CMTSharedMetadata::AddConstSurface(const char* name, const IConstSurfaceInfo& info) {
  return AddItem<CMTCaptureSurface, IConstCaptureSurface>(name, info, true);
}
CMTCaptureSurface* CMTSharedMetadata::AddSurface(const char* name, const IConstSurfaceInfo& info) {
  return AddItem<CMTCaptureSurface, ICaptureSurface>(name, info, true);
}
CMTCaptureCustomProperty* CMTSharedMetadata::AddConstCustomProperty(const char* name,
                                                                    const IConstCustomPropertyInfo& info) {
  return AddItem<CMTCaptureCustomProperty, IConstCaptureCustomProperty>(name, info, true);
}
CMTCaptureCustomProperty* CMTSharedMetadata::AddCustomProperty(const char* name,
                                                               const IConstCustomPropertyInfo& info) {
  return AddItem<CMTCaptureCustomProperty, ICaptureCustomProperty>(name, info, true);
}

bool CMTSharedMetadata::AddObject(const char* name, Runtime::IDynamicObject& object) {
  return objects_.AddObject(name, object, Core::kOwned);
}

void CMTSharedMetadata::Clear() {
  delete customFactories_;
  customFactories_ = nullptr;
  objects_.Clear();
}

namespace Meta {

namespace {

void AddBoolean(CMTSharedMetadata& metadata, bool writable, const char* key, const char* name,
                const char* comment, double value, const char* texts) {
  CParamInfo info(kParamTypeBoolean, 0.0, 1.0, value, name, "", comment, new CEnumToText(texts));
  if (writable) {
    metadata.AddParameter(key, info);
  } else {
    metadata.AddConstParameter(key, info);
  }
}

void AddText(CMTSharedMetadata& metadata, bool writable, const char* key, const char* name,
             const char* value) {
  CStringInfo info(name, "", value);
  if (writable) {
    metadata.AddString(key, info);
  } else {
    metadata.AddConstString(key, info);
  }
}

}  // namespace

void AddConstLockAttr(CMTSharedMetadata& metadata) {
  AddBoolean(metadata, false, "locked", "Locked", "Item is Locked when loading presets", 1.0, "Off;On");
}
void AddLockAttr(CMTSharedMetadata& metadata, bool locked) {
  AddBoolean(metadata, true, "locked", "Locked", "If true, item is Locked when loading presets",
             locked ? 1.0 : 0.0, "Off;On");
}
void AddConstLockContextAttr(CMTSharedMetadata& metadata, const char* context) {
  AddText(metadata, false, "lock_context", "Lock Context", context);
}
void AddLockContextAttr(CMTSharedMetadata& metadata, const char* context) {
  AddText(metadata, true, "lock_context", "Lock Context", context);
}
void AddConstPersistentAttr(CMTSharedMetadata& metadata, bool persistent) {
  AddBoolean(metadata, false, "persistent", "Persistent", "Object not saved if false", persistent ? 1.0 : 0.0,
             "No;Yes");
}
void AddConstPersistenceContextAttr(CMTSharedMetadata& metadata, const char* context) {
  AddText(metadata, false, "persistence_context", "Persistence Context", context);
}
void AddConstReadOnlyAttr(CMTSharedMetadata& metadata) {
  AddBoolean(metadata, false, "read_only", "Read Only", "Object not editable if true", 1.0, "No;Yes");
}
void AddConstIsReferenceAttr(CMTSharedMetadata& metadata) {
  AddBoolean(metadata, false, "is_reference", "Is Reference Type",
             "Object can be cloned without much memory usage", 1.0, "No;Yes");
}
void AddConstLoadFileTypesAttr(CMTSharedMetadata& metadata, const char* types) {
  AddText(metadata, false, "load_file_types", "File Types", types);
}
void AddConstMaxSlopeAttr(CMTSharedMetadata& metadata, double slope) {
  CParamInfo info(kParamTypeReal, 0.0, slope, slope, "Max Parameter Slope", "", "");
  metadata.AddConstParameter("max_slope", info);
}

}  // namespace Meta

}  // namespace Omber::DataModel::Objects
