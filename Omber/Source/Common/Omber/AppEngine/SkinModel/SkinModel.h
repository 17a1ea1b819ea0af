#pragma once
// The skin model: the store behind every skin and every model file. Model elements and skin
// elements put data-model objects into it under textual ids (parameters, strings, curves,
// surfaces, custom properties, actions, collections, groups, events); widgets, scripts, links and
// actions find them again by id.
//
// Besides each object, an add publishes what the model's exposure expects of it (ids made of the
// object's id, a point and a fixed suffix, created only when a skin refers to them):
//   every value object and group  ".value_changed" (event), ".capturing" (1 during a gesture),
//                                 ".BeginCapture" and ".EndCapture" (actions, writable objects),
//                                 ".meta.<item>" (one object per metadata item)
//   parameters                    ".default", ".min", ".max" (writable only for AddParam, whose
//                                 range becomes the whole double range), ".unit", ".name",
//                                 ".text_value" (the value as text, kept up to date by a link),
//                                 ".info" (its info)
//   strings                       ".length" (bytes)
//   curves, surfaces              ".x_info", ".y_info" (and ".z_info")
//   actions                       ".running", ".name", ".meta.<item>"
//
// Ownership: an object handed over as kOwned belongs to the model from the call on, also when the
// add fails; the model deletes it in Destroy. The model owns everything it builds for
// sub-objects. The dynamic object that publishes an object belongs to the objects dictionary.
//
// Life: built disabled and empty. Enable(true) refreshes the proxies and resumes the links;
// Enable(false) pauses the links. Disconnect cuts every connection (links, wrappers, script
// engine, persistence listeners) but leaves the objects readable; Destroy (which disconnects
// first) deletes them. The destructor does both; both may be called again.
//
// Persistence: objects made persistent (PersistObject) raise the dirty event on every change, and
// the undo-dirty event too when made undoable; SaveStateTo / RestoreStateFrom and the model's own
// serialisation ("state", CModelState) save and restore their values.
//
// Thread safety: none. A model is used on one thread at a time, normally that of its thread
// invoker; other threads reach its objects only through proxies.

#include <Omber/AppEngine/SkinModel/AppObjectsDictionary.h>
#include <Omber/AppEngine/SkinModel/AppScriptEngine.h>
#include <Omber/AppEngine/SkinModel/SkinModelExposure.h>
#include <Omber/Containers/NamedAttributes.h>
#include <Omber/Core/Capture.h>
#include <Omber/Core/CharString.h>
#include <Omber/Core/Command.h>
#include <Omber/Core/Enable.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/DataModel/CaptureObjectProxy.h>
#include <Omber/DataModel/CaptureObjectWrapper.h>
#include <Omber/DataModel/Collection.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/DataModel/DisconnectAndPause.h>
#include <Omber/DataModel/Objects/Action.h>
#include <Omber/DataModel/Objects/ActionMTProxy.h>
#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/DataModel/Objects/DynamicObjectsFactory.h>
#include <Omber/DataModel/ObjectsGroup.h>
#include <Omber/Serialization/DataStream.h>
#include <Omber/System/ThreadInvoker.h>
#include <Omber/System/TimerProvider.h>

#include <list>
#include <string>
#include <unordered_map>
#include <vector>

namespace Omber::DataModel::Objects {
class ICustomPropertyInitFactory;
}  // namespace Omber::DataModel::Objects

namespace Omber::AppEngine {

class CModelState;

// The capture object interfaces of the add family, by kind.
using IParamWrapper = DataModel::TICaptureObjectWrapper<double, DataModel::Objects::IConstParamInfo>;
using IConstParamWrapper =
    DataModel::TIConstCaptureObjectWrapper<double, DataModel::Objects::IConstParamInfo>;
using IParamTimerProxy =
    DataModel::TICaptureObjectTimerProxy<DataModel::IConstCaptureParam, DataModel::ICaptureParam>;
using IConstParamTimerProxy = DataModel::TIConstCaptureObjectTimerProxy<DataModel::IConstCaptureParam>;
using IConstCurveWrapper =
    DataModel::TIConstCaptureObjectWrapper<Math::IFunction const&, DataModel::Objects::IConstCurveInfo>;
using ICurveTimerProxy =
    DataModel::TICaptureObjectTimerProxy<DataModel::IConstCaptureCurve, DataModel::ICaptureCurve>;
using IConstCurveTimerProxy = DataModel::TIConstCaptureObjectTimerProxy<DataModel::IConstCaptureCurve>;
using IStringWrapper = DataModel::TICaptureObjectWrapper<char const*, DataModel::Objects::IConstStringInfo>;
using IConstStringWrapper =
    DataModel::TIConstCaptureObjectWrapper<char const*, DataModel::Objects::IConstStringInfo>;
using IStringTimerProxy =
    DataModel::TICaptureObjectTimerProxy<DataModel::IConstCaptureString, DataModel::ICaptureString>;
using IConstStringTimerProxy = DataModel::TIConstCaptureObjectTimerProxy<DataModel::IConstCaptureString>;
using IConstSurfaceWrapper = DataModel::TIConstCaptureObjectWrapper<Math::IBinaryFunction const&,
                                                                    DataModel::Objects::IConstSurfaceInfo>;
using ISurfaceTimerProxy =
    DataModel::TICaptureObjectTimerProxy<DataModel::IConstCaptureSurface, DataModel::ICaptureSurface>;
using IConstSurfaceTimerProxy = DataModel::TIConstCaptureObjectTimerProxy<DataModel::IConstCaptureSurface>;
using ICustomPropertyTimerProxy = DataModel::TICaptureObjectTimerProxy<DataModel::IConstCaptureCustomProperty,
                                                                       DataModel::ICaptureCustomProperty>;
using IConstCustomPropertyTimerProxy =
    DataModel::TIConstCaptureObjectTimerProxy<DataModel::IConstCaptureCustomProperty>;

// The add family of value objects, in the order of their slots in ISkinModel:
// X(how the model adds it, the function, the object's type, the interface the object is
// published under). ADD: the entry, sub-objects and ".value_changed"; ADD_WRAPPER and
// ADD_PROXY: as ADD, then the object joins the disconnectables or the proxies; ADD_TIMER_PROXY:
// the object joins the proxies as soon as its entry is made.
#define OMBER_SKIN_MODEL_VALUE_ADDS(X)                                                                      \
  X(ADD, AddParam, DataModel::Objects::CCaptureParam, DataModel::Objects::CCaptureParam)                    \
  X(ADD, AddWrappedParam, DataModel::ICaptureParam, DataModel::ICaptureParam)                               \
  X(ADD_WRAPPER, AddParamWrapper, IParamWrapper, DataModel::ICaptureParam)                                  \
  X(ADD_PROXY, AddParamProxy, DataModel::ICaptureParamProxy, DataModel::ICaptureParam)                      \
  X(ADD_TIMER_PROXY, AddParamTimerProxy, IParamTimerProxy, DataModel::ICaptureParam)                        \
  X(ADD, AddConstParam, DataModel::IConstCaptureParam, DataModel::IConstCaptureParam)                       \
  X(ADD_WRAPPER, AddConstParamWrapper, IConstParamWrapper, DataModel::IConstCaptureParam)                   \
  X(ADD_PROXY, AddConstParamProxy, DataModel::IConstCaptureParamProxy, DataModel::IConstCaptureParam)       \
  X(ADD_TIMER_PROXY, AddConstParamTimerProxy, IConstParamTimerProxy, DataModel::IConstCaptureParam)         \
  X(ADD, AddCurve, DataModel::ICaptureCurve, DataModel::ICaptureCurve)                                      \
  X(ADD_PROXY, AddCurveProxy, DataModel::ICaptureCurveProxy, DataModel::ICaptureCurve)                      \
  X(ADD_TIMER_PROXY, AddCurveTimerProxy, ICurveTimerProxy, DataModel::ICaptureCurve)                        \
  X(ADD, AddConstCurve, DataModel::IConstCaptureCurve, DataModel::IConstCaptureCurve)                       \
  X(ADD_WRAPPER, AddConstCurveWrapper, IConstCurveWrapper, DataModel::IConstCaptureCurve)                   \
  X(ADD_PROXY, AddConstCurveProxy, DataModel::IConstCaptureCurveProxy, DataModel::IConstCaptureCurve)       \
  X(ADD_TIMER_PROXY, AddConstCurveTimerProxy, IConstCurveTimerProxy, DataModel::IConstCaptureCurve)         \
  X(ADD, AddString, DataModel::ICaptureString, DataModel::ICaptureString)                                   \
  X(ADD_WRAPPER, AddStringWrapper, IStringWrapper, DataModel::ICaptureString)                               \
  X(ADD_PROXY, AddStringProxy, DataModel::ICaptureStringProxy, DataModel::ICaptureString)                   \
  X(ADD_TIMER_PROXY, AddStringTimerProxy, IStringTimerProxy, DataModel::ICaptureString)                     \
  X(ADD, AddConstString, DataModel::IConstCaptureString, DataModel::IConstCaptureString)                    \
  X(ADD_WRAPPER, AddConstStringWrapper, IConstStringWrapper, DataModel::IConstCaptureString)                \
  X(ADD_PROXY, AddConstStringProxy, DataModel::IConstCaptureStringProxy, DataModel::IConstCaptureString)    \
  X(ADD_TIMER_PROXY, AddConstStringTimerProxy, IConstStringTimerProxy, DataModel::IConstCaptureString)      \
  X(ADD, AddSurface, DataModel::ICaptureSurface, DataModel::ICaptureSurface)                                \
  X(ADD_PROXY, AddSurfaceProxy, DataModel::ICaptureSurfaceProxy, DataModel::ICaptureSurface)                \
  X(ADD_TIMER_PROXY, AddSurfaceTimerProxy, ISurfaceTimerProxy, DataModel::ICaptureSurface)                  \
  X(ADD, AddConstSurface, DataModel::IConstCaptureSurface, DataModel::IConstCaptureSurface)                 \
  X(ADD_WRAPPER, AddConstSurfaceWrapper, IConstSurfaceWrapper, DataModel::IConstCaptureSurface)             \
  X(ADD_PROXY, AddConstSurfaceProxy, DataModel::IConstCaptureSurfaceProxy, DataModel::IConstCaptureSurface) \
  X(ADD_TIMER_PROXY, AddConstSurfaceTimerProxy, IConstSurfaceTimerProxy, DataModel::IConstCaptureSurface)   \
  X(ADD, AddCustomProperty, DataModel::ICaptureCustomProperty, DataModel::ICaptureCustomProperty)           \
  X(ADD_PROXY, AddCustomPropertyProxy, DataModel::ICaptureCustomPropertyProxy,                              \
    DataModel::ICaptureCustomProperty)                                                                      \
  X(ADD_TIMER_PROXY, AddCustomPropertyTimerProxy, ICustomPropertyTimerProxy,                                \
    DataModel::ICaptureCustomProperty)                                                                      \
  X(ADD, AddConstCustomProperty, DataModel::IConstCaptureCustomProperty,                                    \
    DataModel::IConstCaptureCustomProperty)                                                                 \
  X(ADD_PROXY, AddConstCustomPropertyProxy, DataModel::IConstCaptureCustomPropertyProxy,                    \
    DataModel::IConstCaptureCustomProperty)                                                                 \
  X(ADD_TIMER_PROXY, AddConstCustomPropertyTimerProxy, IConstCustomPropertyTimerProxy,                      \
    DataModel::IConstCaptureCustomProperty)

class ISkinModel : public virtual Serialization::ISerializable, public virtual Core::IEnable {
 public:
  using Exposure = ISkinModelExposure const*;
  using EOwnership = Core::EOwnership;

  virtual char const* GetIdentifier() const = 0;
  virtual void SetIdentifier(char const* identifier) = 0;
  virtual System::ITimerProvider& GetTimerProvider() = 0;
  virtual System::IThreadInvoker& GetThreadInvoker() = 0;
  virtual DataModel::Objects::ICustomPropertyInitFactory const* GetCustomPropertiesInitFactory() const = 0;
  virtual void SetCustomPropertiesInitFactory(
      DataModel::Objects::ICustomPropertyInitFactory const* factory) = 0;
  // Replaces the factory (not owned); an engine already built stays.
  virtual void SetScriptEngineFactory(IAppScriptEngineFactory* factory) = 0;
  // The factory, handed on to the models nested in this one (sub-skins, collection items).
  virtual IAppScriptEngineFactory* GetScriptEngineFactory() const = 0;
  // What the factory is asked for when it builds the engine: by default no system access and a
  // budget of 2 seconds per run. An engine already built stays as it is.
  virtual void SetScriptEngineSettings(CScriptEngineSettings const& settings) = 0;
  virtual CScriptEngineSettings const& GetScriptEngineSettings() const = 0;
  // The model's engine, built by the factory on the first call; null without factory or when the
  // factory builds none.
  virtual IAppScriptEngine* GetOrCreateScriptEngine() = 0;
  virtual IAppScriptEngine* GetScriptEngine() = 0;

  // The values of the persistent objects into `state` under the persistence rules of `metadata`
  // (may be null); the state's ExtractFromObjects result.
  virtual bool SaveStateTo(CModelState& state, Containers::IConstNamedAttributes const* metadata,
                           bool incremental) const = 0;
  // Writes the state into the persistent objects, the links paused meanwhile when enabled.
  virtual void RestoreStateFrom(CModelState const& state) = 0;

  // The add family: the object under `id` (only when the exposure, which may be null, expects
  // it), its info objects and the sub-objects the exposure expects. False when an id was taken.
#define OMBER_SKIN_MODEL_DECLARE_ADD(HOW, NAME, TYPE, PUBLISHED) \
  virtual bool NAME(char const* id, TYPE& object, Exposure exposure, EOwnership ownership) = 0;
  OMBER_SKIN_MODEL_VALUE_ADDS(OMBER_SKIN_MODEL_DECLARE_ADD)
#undef OMBER_SKIN_MODEL_DECLARE_ADD

  virtual bool AddConstAction(char const* id, DataModel::Objects::IConstAction& object, Exposure exposure,
                              EOwnership ownership) = 0;
  virtual bool AddConstActionProxy(char const* id, DataModel::Objects::IConstActionProxy& object,
                                   Exposure exposure, EOwnership ownership) = 0;
  virtual bool AddConstActionWrapper(char const* id, DataModel::Objects::IConstActionWrapper& object,
                                     Exposure exposure, EOwnership ownership) = 0;
  virtual bool AddConstCollection(char const* id, DataModel::IConstCollection& object, Exposure exposure,
                                  EOwnership ownership) = 0;
  virtual bool AddCollection(char const* id, DataModel::ICollection& object, Exposure exposure,
                             EOwnership ownership) = 0;
  // The exposure is not consulted: callers do.
  virtual bool AddEvent(char const* id, Core::IEventProvider& event, Exposure exposure,
                        EOwnership ownership) = 0;
  virtual bool AddGroup(char const* id, DataModel::IObjectsGroup& object, Exposure exposure,
                        EOwnership ownership) = 0;
  virtual bool AddConstGroup(char const* id, DataModel::IConstObjectsGroup& object, Exposure exposure,
                             EOwnership ownership) = 0;

  // A link, paused at once while the model is disabled.
  virtual void AttachLink(DataModel::IDisconnectAndPause& link, EOwnership ownership) = 0;
  virtual void AttachIDisconnect(Core::IDisconnect& object, EOwnership ownership) = 0;
  // Removes every occurrence from the disconnectables (nothing is deleted).
  virtual void UnRegisterIDisconnect(Core::IDisconnect& object) = 0;
  // The model deletes the object in Destroy, the most recently attached first.
  virtual void AttachObject(Core::IDestroy& object) = 0;
  virtual ISkinModelExposure& GetModelExposure() = 0;
  virtual ISkinModelExposure& GetExposedModelExposure() = 0;
  virtual void EnableProxiesUpdate(bool enable) = 0;
  // The object of `id` (looked up when null) made persistent; false when there is none or it is
  // persistent already.
  virtual bool PersistObject(char const* id, Runtime::IDynamicObject* object, bool undoable) = 0;
  // The object of `id` (looked up when null) exported to a parent model; false when there is none.
  virtual bool ExposeObject(char const* id, Runtime::IDynamicObject* object) = 0;
  virtual IConstAppObjectsDictionary const& GetExposedObjects() const = 0;
  virtual IAppObjectsDictionary& GetExposedObjects() = 0;
  virtual IConstAppObjectsDictionary const& GetPersistentObjects() const = 0;
  virtual IAppObjectsDictionary& GetPersistentObjects() = 0;
  virtual IConstAppObjectsDictionary const& GetObjects() const = 0;
  virtual IAppObjectsDictionary& GetObjects() = 0;
  // Drops `id` from the exposed, persistent and objects dictionaries (the model object stays).
  virtual void RemoveRegisteredObject(char const* id) = 0;
  virtual Core::IEventProvider& GetDirtyEvent() = 0;
  virtual Core::IEventProvider& GetUndoDirtyEvent() = 0;
  virtual void Disconnect() = 0;
  virtual void Destroy() = 0;
};

class CSkinModel : public virtual ISkinModel {
 public:
  // None of the arguments is owned; the init factory and the log may be null (the log goes to
  // the objects dictionary only).
  CSkinModel(System::ITimerProvider& timers, System::IThreadInvoker& invoker,
             DataModel::Objects::ICustomPropertyInitFactory const* initFactory, Core::IMessageLog* log);
  CSkinModel(CSkinModel const&) = delete;
  CSkinModel& operator=(CSkinModel const&) = delete;
  // Disconnect, then Destroy.
  ~CSkinModel() override;

  // Serialisation: the persistent objects' state under "state" (Part of ISerializable). Reading a
  // complete stream that cannot be read changes nothing and returns false.
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(Serialization::IReadDataStream const& stream) override;

  char const* GetIdentifier() const override { return identifier_; }
  void SetIdentifier(char const* identifier) override { identifier_ = identifier; }
  System::ITimerProvider& GetTimerProvider() override { return timers_; }
  System::IThreadInvoker& GetThreadInvoker() override { return invoker_; }
  DataModel::Objects::ICustomPropertyInitFactory const* GetCustomPropertiesInitFactory() const override {
    return initFactory_;
  }
  void SetCustomPropertiesInitFactory(DataModel::Objects::ICustomPropertyInitFactory const* factory) override;
  void SetScriptEngineFactory(IAppScriptEngineFactory* factory) override { scriptEngineFactory_ = factory; }
  IAppScriptEngineFactory* GetScriptEngineFactory() const override { return scriptEngineFactory_; }
  void SetScriptEngineSettings(CScriptEngineSettings const& settings) override { scriptSettings_ = settings; }
  CScriptEngineSettings const& GetScriptEngineSettings() const override { return scriptSettings_; }
  IAppScriptEngine* GetOrCreateScriptEngine() override;
  IAppScriptEngine* GetScriptEngine() override { return scriptEngine_; }

  bool SaveStateTo(CModelState& state, Containers::IConstNamedAttributes const* metadata,
                   bool incremental) const override;
  void RestoreStateFrom(CModelState const& state) override;

#define OMBER_SKIN_MODEL_DECLARE_ADD(HOW, NAME, TYPE, PUBLISHED) \
  bool NAME(char const* id, TYPE& object, Exposure exposure, EOwnership ownership) override;
  OMBER_SKIN_MODEL_VALUE_ADDS(OMBER_SKIN_MODEL_DECLARE_ADD)
#undef OMBER_SKIN_MODEL_DECLARE_ADD
  bool AddConstAction(char const* id, DataModel::Objects::IConstAction& object, Exposure exposure,
                      EOwnership ownership) override;
  bool AddConstActionProxy(char const* id, DataModel::Objects::IConstActionProxy& object, Exposure exposure,
                           EOwnership ownership) override;
  bool AddConstActionWrapper(char const* id, DataModel::Objects::IConstActionWrapper& object,
                             Exposure exposure, EOwnership ownership) override;
  bool AddConstCollection(char const* id, DataModel::IConstCollection& object, Exposure exposure,
                          EOwnership ownership) override;
  bool AddCollection(char const* id, DataModel::ICollection& object, Exposure exposure,
                     EOwnership ownership) override;
  bool AddEvent(char const* id, Core::IEventProvider& event, Exposure exposure,
                EOwnership ownership) override;
  bool AddGroup(char const* id, DataModel::IObjectsGroup& object, Exposure exposure,
                EOwnership ownership) override;
  bool AddConstGroup(char const* id, DataModel::IConstObjectsGroup& object, Exposure exposure,
                     EOwnership ownership) override;

  void AttachLink(DataModel::IDisconnectAndPause& link, EOwnership ownership) override;
  void AttachIDisconnect(Core::IDisconnect& object, EOwnership ownership) override;
  void UnRegisterIDisconnect(Core::IDisconnect& object) override;
  void AttachObject(Core::IDestroy& object) override;
  ISkinModelExposure& GetModelExposure() override {
    return modelExposure_;
  }
  ISkinModelExposure& GetExposedModelExposure() override {
    return exposedModelExposure_;
  }
  void EnableProxiesUpdate(bool enable) override;
  bool PersistObject(char const* id, Runtime::IDynamicObject* object, bool undoable) override;
  bool ExposeObject(char const* id, Runtime::IDynamicObject* object) override;
  IConstAppObjectsDictionary const& GetExposedObjects() const override {
    return exposedObjects_;
  }
  IAppObjectsDictionary& GetExposedObjects() override {
    return exposedObjects_;
  }
  IConstAppObjectsDictionary const& GetPersistentObjects() const override {
    return persistentObjects_;
  }
  IAppObjectsDictionary& GetPersistentObjects() override {
    return persistentObjects_;
  }
  IConstAppObjectsDictionary const& GetObjects() const override {
    return objects_;
  }
  IAppObjectsDictionary& GetObjects() override {
    return objects_;
  }
  void RemoveRegisteredObject(char const* id) override;
  Core::IEventProvider& GetDirtyEvent() override {
    return dirtyEvent_;
  }
  Core::IEventProvider& GetUndoDirtyEvent() override {
    return undoDirtyEvent_;
  }
  void Disconnect() override;
  void Destroy() override;

  bool IsEnabled() const override {
    return enabled_;
  }
  Core::IEventProvider& GetEnableChangedEvent() override {
    return enableChangedEvent_;
  }
  void Enable(bool enable) override;

  // Replaces the objects dictionary's log (null silences it).
  void SetMessageLog(Core::IMessageLog* log) {
    objects_.SetMessageLog(log);
  }

  // The sub-objects of each kind (see the header comment), created only for expected ids; true
  // when every one tried was added.
  bool ExposeSubObjects(char const* id, Core::IConstCapture& capture, Exposure exposure);
  bool ExposeSubObjects(char const* id, Core::ICapture& capture, bool withCapturing, Exposure exposure);
  bool ExposeSubObjects(char const* id, DataModel::Objects::IConstAction& action, Exposure exposure);
  bool ExposeSubObjects(char const* id, DataModel::IConstCaptureParam& param, Exposure exposure);
  bool ExposeSubObjects(char const* id, DataModel::ICaptureParam& param, Exposure exposure);
  bool ExposeSubObjects(char const* id, DataModel::Objects::CCaptureParam& param, Exposure exposure);
  bool ExposeSubObjects(char const* id, DataModel::IConstCaptureString& string, Exposure exposure);
  bool ExposeSubObjects(char const* id, DataModel::ICaptureString& string, Exposure exposure);
  bool ExposeSubObjects(char const* id, DataModel::IConstCaptureCurve& curve, Exposure exposure);
  bool ExposeSubObjects(char const* id, DataModel::ICaptureCurve& curve, Exposure exposure);
  bool ExposeSubObjects(char const* id, DataModel::IConstCaptureSurface& surface, Exposure exposure);
  bool ExposeSubObjects(char const* id, DataModel::ICaptureSurface& surface, Exposure exposure);
  bool ExposeSubObjects(char const* id, DataModel::IConstCaptureCustomProperty& property, Exposure exposure);
  bool ExposeSubObjects(char const* id, DataModel::ICaptureCustomProperty& property, Exposure exposure);
  bool ExposeSubObjects(char const* id, DataModel::IConstCollection& collection, Exposure exposure);
  bool ExposeSubObjects(char const* id, DataModel::IConstObjectsGroup& group, Exposure exposure);
  bool ExposeSubObjects(char const* id, DataModel::IObjectsGroup& group, Exposure exposure);
  // id + ".value_changed" for objects with a value-changed event.
  template <class T>
  bool TExposeValueChangedEvent(char const* id, T& object, Exposure exposure);
  // id + ".meta." + item for every item of the metadata (may be null) that the exposure expects.
  bool ExposeObjectMetadata(char const* id, Runtime::IClonableNamedObjectsFactory const* metadata,
                            Exposure exposure);

 private:
  class CMetadataHelperCallback;

  // Steps shared by the add family (see SkinModel.cpp).
  template <class Published, class Owned>
  bool AddEntry(char const* id, Published& published, Owned& owned, Exposure exposure, EOwnership ownership,
                Core::IRefreshTime* refreshTime, bool& entered);
  template <class Published, class Owned>
  bool AddValue(char const* id, Published& published, Owned& owned, Exposure exposure, EOwnership ownership,
                Core::IRefreshTime* refreshTime, bool& entered);
  template <class Collection>
  bool AddCollectionEntry(char const* id, Collection& object, Exposure exposure, EOwnership ownership);
  bool AddSubObject(std::string const& id, Runtime::IDynamicObject* object,
                    std::vector<Core::IDestroy*> built, Core::IEventProvider* valueChanged,
                    Exposure exposure);
  static bool IsExpected(Exposure exposure, std::string const& id);
  void AppendDisconnectable(Core::IDisconnect& object) {
    disconnectables_.push_back(&object);
  }
  void AppendProxy(DataModel::IProxyValueUpdate& proxy) {
    proxies_.push_back(&proxy);
  }
  template <class Const, class Info>
  bool ExposeConstParamInfoSubObjects(char const* id, Info& info, Exposure exposure);
  bool ExposeTextValue(char const* id, DataModel::IConstCaptureParam& param, Exposure exposure);
  bool ExposeStringSubObjects(char const* id, DataModel::IConstCaptureString& string, Exposure exposure);
  void RegisterModifiedCallbacks(Runtime::IDynamicObject& object, bool undoable);
  void RemoveModifiedCallbacks(Runtime::IDynamicObject& object);
  CMetadataHelperCallback* BuildMetadataChain(DataModel::IConstObjectInfo& info, bool undoable);
  void OnDirty();
  void OnUndoDirty();

  std::vector<DataModel::IDisconnectAndPause*> links_;
  std::vector<Core::IDisconnect*> disconnectables_;
  std::vector<DataModel::IProxyValueUpdate*> proxies_;
  std::list<Core::IDestroy*> attachedObjects_;
  std::unordered_map<Runtime::IDynamicObject*, Core::IDestroy*> metadataCallbacks_;
  System::ITimerProvider& timers_;
  System::IThreadInvoker& invoker_;
  CAppObjectsDictionary persistentObjects_;
  CAppObjectsDictionary exposedObjects_;
  CAppObjectsDictionary objects_;
  Core::CCharString identifier_;
  Core::CEventProvider undoDirtyEvent_;
  Core::CEventProvider dirtyEvent_;
  Core::CEventProvider enableChangedEvent_;
  Core::TCommand<CSkinModel> dirtyCommand_;
  Core::TCommand<CSkinModel> undoDirtyCommand_;
  bool enabled_ = false;
  CSkinModelExposure modelExposure_;
  CSkinModelExposure exposedModelExposure_;
  IAppScriptEngineFactory* scriptEngineFactory_ = nullptr;
  CScriptEngineSettings scriptSettings_;
  IAppScriptEngine* scriptEngine_ = nullptr;
  DataModel::Objects::ICustomPropertyInitFactory const* initFactory_;
  DataModel::Objects::CDynamicObjectsFactory dynamicObjectsFactory_;
};

template <class T>
bool CSkinModel::TExposeValueChangedEvent(char const* id, T& object, Exposure exposure) {
  std::string const eventId = std::string(id != nullptr ? id : "") + ".value_changed";
  if (!IsExpected(exposure, eventId)) return true;
  return AddEvent(eventId.c_str(), object.GetValueChangedEvent(), exposure, Core::kNotOwned);
}

}  // namespace Omber::AppEngine

OMBER_DECLARE_TYPE_INFO(Omber::AppEngine::ISkinModel);
