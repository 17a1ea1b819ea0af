// The skin model's persistent objects: the listeners that turn their changes (and those of their
// saved metadata) into the dirty and undo-dirty events, and the saving and restoring of their
// state.
#include <Omber/AppEngine/SkinModel/ModelState.h>
#include <Omber/AppEngine/SkinModel/SkinModel.h>
#include <Omber/CoreUtilities/CallbackHelper.h>
#include <Omber/DataModel/ObjectInfo.h>
#include <Omber/Serialization/SerializationTypeInfo.h>

#include <memory>

namespace Omber::AppEngine {

// One watched metadata item of a persistent object's info, and the next of the chain. Deleting a
// record deletes its listeners, its event provider, its nested chain and the rest of the chain.
class CSkinModel::CMetadataHelperCallback : public virtual Core::IDestroy {
 public:
  CMetadataHelperCallback() = default;
  CMetadataHelperCallback(CMetadataHelperCallback const&) = delete;
  CMetadataHelperCallback& operator=(CMetadataHelperCallback const&) = delete;
  ~CMetadataHelperCallback() override {
    delete undoDirtyListener;
    delete dirtyListener;
    delete provider;
    // The chain is deleted record by record, so that a long chain does not nest deletions.
    CMetadataHelperCallback* next = this->next;
    this->next = nullptr;
    delete nested;
    while (next != nullptr) {
      CMetadataHelperCallback* const following = next->next;
      next->next = nullptr;
      delete next;
      next = following;
    }
  }
  bool IsEmpty() const { return provider == nullptr && nested == nullptr; }

  Core::IValueChangedEventProvider* provider = nullptr;
  CoreUtilities::CCallbackHelper* dirtyListener = nullptr;
  CoreUtilities::CCallbackHelper* undoDirtyListener = nullptr;
  CMetadataHelperCallback* nested = nullptr;
  CMetadataHelperCallback* next = nullptr;
};

namespace {
template <class I>
I* Cast(Runtime::IDynamicObject& object) {
  return static_cast<I*>(object.CastTo(Runtime::TTypeInfo<I>::id));
}
}  // namespace

void CSkinModel::OnDirty() {
  dirtyEvent_.Notify();
}
void CSkinModel::OnUndoDirty() {
  undoDirtyEvent_.Notify();
}

bool CSkinModel::PersistObject(char const* id, Runtime::IDynamicObject* object, bool undoable) {
  if (object == nullptr) object = objects_.FindObject(id);
  if (object == nullptr) return false;
  if (!persistentObjects_.AddObject(id, *object, Core::kNotOwned)) return false;
  RegisterModifiedCallbacks(*object, undoable);
  return true;
}

namespace {
// The event that tells of a change of the object's saved value: its value-changed event, or a
// collection's count-changed event; null when it has neither.
Core::IEventProvider* GetChangedEvent(Runtime::IDynamicObject& object) {
  if (auto* provider = Cast<Core::IValueChangedEventProvider>(object))
    return &provider->GetValueChangedEvent();
  if (auto* collection = Cast<DataModel::ICollection>(object)) return &collection->GetCountChangedEvent();
  return nullptr;
}
}  // namespace

void CSkinModel::RegisterModifiedCallbacks(Runtime::IDynamicObject& object, bool undoable) {
  if (Core::IEventProvider* const changed = GetChangedEvent(object)) {
    changed->AddListener(dirtyCommand_);
    if (undoable) changed->AddListener(undoDirtyCommand_);
  }
  if (auto* info = Cast<DataModel::IConstObjectInfo>(object);
      info != nullptr && metadataCallbacks_.find(&object) == metadataCallbacks_.end()) {
    if (CMetadataHelperCallback* chain = BuildMetadataChain(*info, undoable))
      metadataCallbacks_[&object] = chain;
  }
}

void CSkinModel::RemoveModifiedCallbacks(Runtime::IDynamicObject& object) {
  if (Core::IEventProvider* const changed = GetChangedEvent(object)) {
    changed->RemoveListener(dirtyCommand_);
    changed->RemoveListener(undoDirtyCommand_);
  }
  auto const found = metadataCallbacks_.find(&object);
  if (found != metadataCallbacks_.end()) {
    delete found->second;
    metadataCallbacks_.erase(found);
  }
}

// Only the items that are saved with the object (those that build as value-serialisable) are
// watched; an item that has metadata of its own is watched through a nested chain.
CSkinModel::CMetadataHelperCallback* CSkinModel::BuildMetadataChain(DataModel::IConstObjectInfo& info,
                                                                    bool undoable) {
  Runtime::IClonableNamedObjectsFactory const* const metadata = info.GetMetadata();
  if (metadata == nullptr) return nullptr;
  std::unique_ptr<Containers::IConstValueIterator<char const*>> keys(metadata->BuildIdsConstIterator());
  if (!keys) return nullptr;
  CMetadataHelperCallback* head = nullptr;
  CMetadataHelperCallback* tail = nullptr;
  for (keys->First(); !keys->IsNull(); keys->Next()) {
    char const* const key = keys->Item();
    using Serializable = Serialization::IValueSerializable;
    void* const probe = metadata->BuildObjectWithType(key, Runtime::TTypeInfo<Serializable>::id, nullptr);
    if (probe == nullptr) continue;
    if (!metadata->DestroyObjectWithType(probe, Runtime::TTypeInfo<Serializable>::id))
      delete static_cast<Serializable*>(probe);

    auto* record = new CMetadataHelperCallback;
    record->provider = static_cast<Core::IValueChangedEventProvider*>(metadata->BuildObjectWithType(
        key, Runtime::TTypeInfo<Core::IValueChangedEventProvider>::id, &invoker_));
    if (record->provider != nullptr) {
      Core::IEventProvider& changed = record->provider->GetValueChangedEvent();
      record->dirtyListener = new CoreUtilities::CCallbackHelper(changed, dirtyCommand_);
      if (undoable)
        record->undoDirtyListener = new CoreUtilities::CCallbackHelper(changed, undoDirtyCommand_);
    }
    if (auto* itemInfo = static_cast<DataModel::IConstObjectInfo*>(metadata->BuildObjectWithType(
            key, Runtime::TTypeInfo<DataModel::IConstObjectInfo>::id, nullptr))) {
      record->nested = BuildMetadataChain(*itemInfo, undoable);
      if (!metadata->DestroyObjectWithType(itemInfo, Runtime::TTypeInfo<DataModel::IConstObjectInfo>::id))
        delete itemInfo;
    }
    if (record->IsEmpty()) {
      delete record;
      continue;
    }
    if (tail == nullptr) {
      head = record;
    } else {
      tail->next = record;
    }
    tail = record;
  }
  return head;
}

bool CSkinModel::SaveStateTo(CModelState& state, Containers::IConstNamedAttributes const* metadata,
                             bool incremental) const {
  state.ExtractFromObjects(persistentObjects_, metadata, incremental);
  return true;
}

void CSkinModel::RestoreStateFrom(CModelState const& state) {
  // Links stay paused during the restore, so that they propagate the restored values once.
  if (enabled_) {
    Enable(false);
    state.RestoreToObjects(persistentObjects_);
    Enable(true);
    return;
  }
  state.RestoreToObjects(persistentObjects_);
}

bool CSkinModel::SerializeTo(Serialization::IWriteDataStream& stream) const {
  CModelState state(initFactory_);
  SaveStateTo(state, stream.GetWriteMetadata(), false);
  return stream.WriteAttribute("state", static_cast<Serialization::ISerialize const&>(state));
}

bool CSkinModel::DeSerializeFrom(Serialization::IReadDataStream const& stream) {
  CModelState state(initFactory_);
  // An incremental stream updates the current values: what it does not hold stays as it is.
  if (stream.IsIncremental()) SaveStateTo(state, stream.GetReadMetadata(), true);
  // A state that cannot be read changes nothing.
  if (!stream.ReadAttribute("state", static_cast<Serialization::IDeSerialize&>(state))) return false;
  RestoreStateFrom(state);
  return true;
}

}  // namespace Omber::AppEngine
