// The skin model's stores, its add family, enabling, disconnection and destruction. The
// sub-objects of each kind are built in SkinModelSubObjects.cpp, persistence in
// SkinModelPersistence.cpp.
#include <Omber/AppEngine/SkinModel/InfoFactory.h>
#include <Omber/AppEngine/SkinModel/ModelState.h>
#include <Omber/AppEngine/SkinModel/SkinModel.h>
#include <Omber/CoreUtilities/DestroyAdapter.h>
#include <Omber/DataModel/ChangePropagation.h>
#include <Omber/DataModel/DataModelPersistencyPolicy.h>

#include <algorithm>

OMBER_DEFINE_TYPE_INFO(Omber::AppEngine::ISkinModel, "AppEngine::ISkinModel",
                       "{B016A005-F4AF-4481-90F5-E26269045BAE}");

namespace Omber::AppEngine {

using Core::EOwnership;
using Core::kNotOwned;
using Core::kOwned;

CSkinModel::CSkinModel(System::ITimerProvider& timers, System::IThreadInvoker& invoker,
                       DataModel::Objects::ICustomPropertyInitFactory const* initFactory,
                       Core::IMessageLog* log)
    : timers_(timers),
      invoker_(invoker),
      objects_(log),
      dirtyCommand_(this, &CSkinModel::OnDirty),
      undoDirtyCommand_(this, &CSkinModel::OnUndoDirty),
      initFactory_(initFactory),
      dynamicObjectsFactory_(&DataModel::CDataModelPersistencyPolicy::GetDefault(), initFactory) {}

CSkinModel::~CSkinModel() {
  Disconnect();
  Destroy();
}

// The model and its dynamic object factory each keep the pointer, so both change together. Entries
// already in the dictionaries are not revisited here.
void CSkinModel::SetCustomPropertiesInitFactory(
    DataModel::Objects::ICustomPropertyInitFactory const* factory) {
  initFactory_ = factory;
  dynamicObjectsFactory_.SetCustomPropertiesInitFactory(factory);
}

// The engine is built on the first call that finds a factory, with the settings of that moment.
// Without a factory, or when the build gives null, null is returned and the next call tries again.
// Once built, the engine is disconnected with the other disconnectables and deleted by Destroy.
IAppScriptEngine* CSkinModel::GetOrCreateScriptEngine() {
  if (scriptEngine_ != nullptr || scriptEngineFactory_ == nullptr) return scriptEngine_;
  scriptEngine_ = scriptEngineFactory_->BuildScriptEngine(scriptSettings_);
  if (scriptEngine_ != nullptr) AppendDisconnectable(*scriptEngine_);
  return scriptEngine_;
}

// A null exposure means that every id is expected.
bool CSkinModel::IsExpected(Exposure exposure, std::string const& id) {
  return exposure == nullptr || exposure->IsObjectExpected(id.c_str());
}

// Steps 1 to 5 of an add: the object's own entry when it is expected, its info objects, and the
// model's ownership of it. `entered` tells whether the entry was made.
template <class Published, class Owned>
bool CSkinModel::AddEntry(char const* id, Published& published, Owned& owned, Exposure exposure,
                          EOwnership ownership, Core::IRefreshTime* refreshTime, bool& entered) {
  entered = false;
  // Both ways out of this function call this once, so an object handed over as kOwned belongs to
  // the model even when the add returns false; the caller must not delete it then.
  auto const takeOwnership = [&] {
    if (ownership == kOwned) AttachObject(*new CoreUtilities::TDestroyAdapter<Owned>(&owned));
  };
  if (exposure == nullptr || exposure->IsObjectExpected(id)) {
    Runtime::CDynamicObject* object =
        dynamicObjectsFactory_.BuildDynamicObjectImpl(published, kNotOwned, refreshTime != nullptr ? 1 : 0);
    // The timer proxies pass themselves as the refresh time, so this second interface must not own
    // it: the object's lifetime is already settled by `ownership`.
    if (refreshTime != nullptr)
      object->AddObject(new Core::TOwnership<Core::IRefreshTime>(refreshTime, kNotOwned),
                        Runtime::TTypeInfo<Core::IRefreshTime>::id);
    // When the dictionary refuses the entry, the add stops before the info objects and, in the
    // callers, before the sub-objects.
    if (!objects_.AddObject(id, *object, kOwned)) {
      takeOwnership();
      return false;
    }
    entered = true;
  }
  // The info objects are offered even when the object itself is not expected, since the exposure
  // may name them alone. A true result therefore does not prove that an entry exists; `entered`
  // does.
  bool const infos = InfoFactory::RegisterInfoObjects(published, id, objects_, exposure);
  takeOwnership();
  return infos;
}

// A whole add of a value object: the entry, then its sub-objects and ".value_changed". A timer
// proxy joins the proxies once its entry is made.
template <class Published, class Owned>
bool CSkinModel::AddValue(char const* id, Published& published, Owned& owned, Exposure exposure,
                          EOwnership ownership, Core::IRefreshTime* refreshTime, bool& entered) {
  if (!AddEntry(id, published, owned, exposure, ownership, refreshTime, entered)) return false;
  // The result is kept in a variable so that the event is still exposed when a sub-object fails. A
  // false return does not take back the entry or whatever was registered before the failure.
  bool const subObjects = ExposeSubObjects(id, published, exposure);
  return TExposeValueChangedEvent(id, published, exposure) && subObjects;
}

namespace {
bool Expected(ISkinModelExposure const* exposure, char const* id) {
  return exposure == nullptr || exposure->IsObjectExpected(id);
}
}  // namespace

// The add family. Each passes the interface under which the object is published, and the object
// as handed over (which the model deletes through that type when it owns it).
#define OMBER_SKIN_MODEL_ADD(NAME, TYPE, PUBLISHED)                                                      \
  bool CSkinModel::NAME(char const* id, TYPE& object, Exposure exposure, EOwnership ownership) {         \
    bool entered = false;                                                                                \
    return AddValue(id, static_cast<PUBLISHED&>(object), object, exposure, ownership, nullptr, entered); \
  }
// The wrapper joins the disconnectables only after a complete add under an expected id. An object
// that the exposure leaves out may be owned by the model without being disconnected by it.
#define OMBER_SKIN_MODEL_ADD_WRAPPER(NAME, TYPE, PUBLISHED)                                              \
  bool CSkinModel::NAME(char const* id, TYPE& object, Exposure exposure, EOwnership ownership) {         \
    bool entered = false;                                                                                \
    bool const result =                                                                                  \
        AddValue(id, static_cast<PUBLISHED&>(object), object, exposure, ownership, nullptr, entered);    \
    if (result && Expected(exposure, id)) AppendDisconnectable(static_cast<Core::IDisconnect&>(object)); \
    return result;                                                                                       \
  }
#define OMBER_SKIN_MODEL_ADD_PROXY(NAME, TYPE, PUBLISHED)                                                  \
  bool CSkinModel::NAME(char const* id, TYPE& object, Exposure exposure, EOwnership ownership) {           \
    bool entered = false;                                                                                  \
    bool const result =                                                                                    \
        AddValue(id, static_cast<PUBLISHED&>(object), object, exposure, ownership, nullptr, entered);      \
    if (result && Expected(exposure, id)) AppendProxy(static_cast<DataModel::IProxyValueUpdate&>(object)); \
    return result;                                                                                         \
  }
// The object goes in as its own refresh time, so its entry answers IRefreshTime too. It joins the
// proxies before its sub-objects are exposed and stays there if they fail, whereas a plain proxy
// joins only after a complete add.
#define OMBER_SKIN_MODEL_ADD_TIMER_PROXY(NAME, TYPE, PUBLISHED)                                  \
  bool CSkinModel::NAME(char const* id, TYPE& object, Exposure exposure, EOwnership ownership) { \
    bool entered = false;                                                                        \
    auto& published = static_cast<PUBLISHED&>(object);                                           \
    if (!AddEntry(id, published, object, exposure, ownership, &object, entered)) return false;   \
    if (entered) AppendProxy(static_cast<DataModel::IProxyValueUpdate&>(object));                \
    bool const subObjects = ExposeSubObjects(id, published, exposure);                           \
    return TExposeValueChangedEvent(id, published, exposure) && subObjects;                      \
  }

// HOW is pasted onto the common prefix to choose one of the four macros above: ADD_PROXY gives
// OMBER_SKIN_MODEL_ADD_PROXY. Each HOW in the list must therefore be ADD, ADD_WRAPPER, ADD_PROXY
// or ADD_TIMER_PROXY.
#define OMBER_SKIN_MODEL_DEFINE_ADD(HOW, NAME, TYPE, PUBLISHED) OMBER_SKIN_MODEL_##HOW(NAME, TYPE, PUBLISHED)
OMBER_SKIN_MODEL_VALUE_ADDS(OMBER_SKIN_MODEL_DEFINE_ADD)

#undef OMBER_SKIN_MODEL_DEFINE_ADD
#undef OMBER_SKIN_MODEL_ADD
#undef OMBER_SKIN_MODEL_ADD_WRAPPER
#undef OMBER_SKIN_MODEL_ADD_PROXY
#undef OMBER_SKIN_MODEL_ADD_TIMER_PROXY

bool CSkinModel::AddConstAction(char const* id, DataModel::Objects::IConstAction& object, Exposure exposure,
                                EOwnership ownership) {
  // Actions go through AddEntry instead of AddValue, so the value-changed step is left out for
  // them.
  bool entered = false;
  if (!AddEntry(id, object, object, exposure, ownership, nullptr, entered)) return false;
  return ExposeSubObjects(id, object, exposure);
}

bool CSkinModel::AddConstActionProxy(char const* id, DataModel::Objects::IConstActionProxy& object,
                                     Exposure exposure, EOwnership ownership) {
  bool entered = false;
  // The cast makes the entry answer as IConstAction, while `object` keeps its own type for
  // deletion.
  auto& action = static_cast<DataModel::Objects::IConstAction&>(object);
  if (!AddEntry(id, action, object, exposure, ownership, nullptr, entered)) return false;
  bool const result = ExposeSubObjects(id, action, exposure);
  if (result && Expected(exposure, id)) AppendProxy(object);
  return result;
}

bool CSkinModel::AddConstActionWrapper(char const* id, DataModel::Objects::IConstActionWrapper& object,
                                       Exposure exposure, EOwnership ownership) {
  bool entered = false;
  auto& action = static_cast<DataModel::Objects::IConstAction&>(object);
  if (!AddEntry(id, action, object, exposure, ownership, nullptr, entered)) return false;
  bool const result = ExposeSubObjects(id, action, exposure);
  if (result && Expected(exposure, id)) AppendDisconnectable(object);
  return result;
}

// Collections have no sub-objects; they join the disconnectables through the IDisconnect that
// their classes implement.
template <class Collection>
bool CSkinModel::AddCollectionEntry(char const* id, Collection& object, Exposure exposure,
                                    EOwnership ownership) {
  bool entered = false;
  if (!AddEntry(id, object, object, exposure, ownership, nullptr, entered)) return false;
  // A collection whose class has no IDisconnect gives null here and is simply not registered.
  if (entered)
    if (auto* disconnect = dynamic_cast<Core::IDisconnect*>(&object)) AppendDisconnectable(*disconnect);
  return true;
}

bool CSkinModel::AddConstCollection(char const* id, DataModel::IConstCollection& object, Exposure exposure,
                                    EOwnership ownership) {
  return AddCollectionEntry(id, object, exposure, ownership);
}

bool CSkinModel::AddCollection(char const* id, DataModel::ICollection& object, Exposure exposure,
                               EOwnership ownership) {
  return AddCollectionEntry(id, object, exposure, ownership);
}

// The exposure is ignored, so an event is entered whether expected or not, and without info
// objects. Ownership goes into the entry through TOwnership, not through AttachObject as in the
// other adds.
bool CSkinModel::AddEvent(char const* id, Core::IEventProvider& event, Exposure, EOwnership ownership) {
  auto* object = new Runtime::CDynamicObject(1);
  object->AddObject(new Core::TOwnership<Core::IEventProvider>(&event, ownership),
                    Runtime::TTypeInfo<Core::IEventProvider>::id);
  return objects_.AddObject(id, *object, kOwned);
}

bool CSkinModel::AddGroup(char const* id, DataModel::IObjectsGroup& object, Exposure exposure,
                          EOwnership ownership) {
  bool entered = false;
  bool const result = AddValue(id, object, object, exposure, ownership, nullptr, entered);
  // This tests `entered`, not `result`: a group whose sub-objects failed still has its entry and
  // must still be disconnected.
  if (entered) AppendDisconnectable(object);
  return result;
}

bool CSkinModel::AddConstGroup(char const* id, DataModel::IConstObjectsGroup& object, Exposure exposure,
                               EOwnership ownership) {
  bool entered = false;
  bool const result = AddValue(id, object, object, exposure, ownership, nullptr, entered);
  if (entered) AppendDisconnectable(object);
  return result;
}

void CSkinModel::AttachLink(DataModel::IDisconnectAndPause& link, EOwnership ownership) {
  // A link attached while the model is disabled has to wait like the others; the next Enable(true)
  // resumes it.
  if (!enabled_) link.Pause(true);
  links_.push_back(&link);
  if (ownership == kOwned)
    AttachObject(*new CoreUtilities::TDestroyAdapter<DataModel::IDisconnectAndPause>(&link));
}

void CSkinModel::AttachIDisconnect(Core::IDisconnect& object, EOwnership ownership) {
  disconnectables_.push_back(&object);
  if (ownership == kOwned) AttachObject(*new CoreUtilities::TDestroyAdapter<Core::IDisconnect>(&object));
}

// An object that dies before the model must call this, or Disconnect would call it through a
// dangling pointer. Ownership given in AttachIDisconnect is not withdrawn.
void CSkinModel::UnRegisterIDisconnect(Core::IDisconnect& object) {
  std::erase(disconnectables_, &object);
}

// Adding at the front makes Destroy delete in reverse order: objects attached as A, B, C go as C,
// B, A, so a later object may still use an earlier one while it dies.
void CSkinModel::AttachObject(Core::IDestroy& object) {
  attachedObjects_.push_front(&object);
}

// The choice is not stored: a proxy added afterwards keeps its own setting.
void CSkinModel::EnableProxiesUpdate(bool enable) {
  for (DataModel::IProxyValueUpdate* proxy : proxies_) proxy->EnableProxyUpdate(enable);
}

bool CSkinModel::ExposeObject(char const* id, Runtime::IDynamicObject* object) {
  if (object == nullptr) object = objects_.FindObject(id);
  if (object == nullptr) return false;
  exposedObjects_.AddObject(id, *object, kNotOwned);
  return true;
}

void CSkinModel::RemoveRegisteredObject(char const* id) {
  // The callbacks go while the object still exists, and objects_, which owns the entry, comes last
  // so that exposedObjects_ is not left with a deleted one. An object attached to the model lives
  // on until Destroy.
  if (Runtime::IDynamicObject* object = objects_.FindObject(id)) RemoveModifiedCallbacks(*object);
  exposedObjects_.DeleteObject(id);
  persistentObjects_.DeleteObject(id);
  objects_.DeleteObject(id);
}

void CSkinModel::Enable(bool enable) {
  if (enable == enabled_) return;
  if (enable) {
    // Proxies are refreshed before the links resume, so that links reading from them pass on
    // current values.
    for (DataModel::IProxyValueUpdate* proxy : proxies_) proxy->UpdateProxyValue();
    {
      // Each resumed link writes its destination; what follows those writes is followed once, after
      // the last link, not once per link resumed after it.
      DataModel::CChangeFollower::CHold const hold;
      for (DataModel::IDisconnectAndPause* link : links_) link->Pause(false);
    }
    // The hold has ended with its block, and the flag is set before the notification, so listeners
    // find resumed links and an enabled model.
    enabled_ = true;
    enableChangedEvent_.Notify();
    return;
  }
  // Disabling mirrors this: listeners are told while the links still run, and a link they attach
  // meanwhile starts paused because the flag is already false.
  enabled_ = false;
  enableChangedEvent_.Notify();
  for (DataModel::IDisconnectAndPause* link : links_) link->Pause(true);
}

void CSkinModel::Disconnect() {
  // Pausing the links first keeps them from carrying values between objects that are being taken
  // apart.
  Enable(false);
  if (auto* iterator = persistentObjects_.BuildIterator()) {
    for (iterator->First(); !iterator->IsNull(); iterator->Next()) RemoveModifiedCallbacks(*iterator->Item());
    delete iterator;
  }
  for (auto& entry : metadataCallbacks_) delete entry.second;
  metadataCallbacks_.clear();
  // Copies: a disconnected object may unregister itself meanwhile.
  std::vector<Core::IDisconnect*> const disconnectables = disconnectables_;
  // Because the loop runs over a copy, an object unregistered during it is still called, so it
  // must stay alive until the loop ends.
  for (Core::IDisconnect* object : disconnectables) object->Disconnect();
  std::vector<DataModel::IDisconnectAndPause*> const links = links_;
  for (DataModel::IDisconnectAndPause* link : links) link->Disconnect();
  // With the lists empty and the model disabled, a second call has no object or link left to
  // disconnect; the destructor relies on this, since Destroy disconnects again.
  links_.clear();
  disconnectables_.clear();
  proxies_.clear();
}

void CSkinModel::Destroy() {
  Disconnect();
  // The dictionaries are emptied before the attached objects are deleted, because their entries
  // refer to those objects without owning them.
  exposedObjects_.Clear();
  persistentObjects_.Clear();
  objects_.Clear();
  while (!attachedObjects_.empty()) {
    Core::IDestroy* const object = attachedObjects_.front();
    // The pointer leaves the list before the delete, so the list holds no dying object, and
    // anything a destructor attaches is picked up by the same loop.
    attachedObjects_.pop_front();
    delete object;
  }
  modelExposure_.Clear();
  exposedModelExposure_.Clear();
  delete scriptEngine_;
  // Destroy may run again from the destructor; the null pointer makes the second delete do
  // nothing.
  scriptEngine_ = nullptr;
}

}  // namespace Omber::AppEngine
