/*
 * Makes the objects of one skin model reachable from another, and ties commands to metadata
 * changes. Each publishing route walks the source's ids, qualifies them with the source's
 * identifier, applies the filters and looks the object up under its plain id. The routes then
 * differ in what the target receives: a proxy it owns, which carries calls between the two models'
 * threads, or the object itself, not owned. Loading a file and taking a sub-model's ids out of its
 * root complete the life of such models.
 */
#include <Omber/AppEngine/SkinModelFactory/SkinLanguageHelper.h>

#include <Omber/AppEngine/SkinModelFactory/SkinModelFactory.h>
#include <Omber/AppEngine/SkinParser/SkinParser.h>
#include <Omber/CoreUtilities/CallbackHelper.h>
#include <Omber/DataModel/CaptureObjectMTProxy.h>
#include <Omber/DataModel/Objects/ActionMTProxy.h>
#include <Omber/DataModel/Objects/NamedObjectsMTProxyFactory.h>
#include <Omber/Runtime/DynamicObject.h>
#include <Omber/Runtime/NamedObjectsFactory.h>
#include <Omber/Serialization/DataHolder.h>
#include <Omber/Serialization/SerializationTypeInfo.h>

#include <memory>
#include <string>
#include <vector>

namespace Omber::AppEngine::SkinLanguageHelper {

namespace {

using Exposure = ISkinModelExposure*;

// A null identifier counts as an empty one. With prefix "audio" the id "gain" becomes
// "audio.gain"; without a prefix it stays "gain". The id itself must not be null, since it is
// turned into a std::string.
std::string QualifiedId(ISkinModel& source, char const* id) {
  char const* const prefix = source.GetIdentifier();
  if (prefix == nullptr || *prefix == '\0') return id;
  return std::string(prefix) + "." + id;
}

// A null filter lets every id through. Callers pass the qualified id, so a filter has to list
// "P.X" and not "X".
bool Expects(Exposure filter, std::string const& id) {
  return filter == nullptr || filter->IsObjectExpected(id.c_str());
}

template <class I>
I* Cast(Runtime::IDynamicObject& object) {
  // The cast is valid only because the type id asked for and the type cast to are the same I. A
  // null result means the object does not offer that facet.
  return static_cast<I*>(object.CastTo(Runtime::TTypeInfo<I>::id));
}

// The proxy of the first value facet the object offers, handed to the target's adder; true when
// the object has no such facet.
bool AddProxy(ISkinModel& target, ISkinModel& source, char const* id, Runtime::IDynamicObject& object,
              Exposure filter) {
  using namespace DataModel;
  // The proxy gets the target's invoker for its own side and the source's for the wrapped object.
  // Swapping the two would send calls to the wrong thread.
  System::IThreadInvoker* const proxyInvoker = &target.GetThreadInvoker();
  System::IThreadInvoker& objectInvoker = source.GetThreadInvoker();
  auto const owned = Core::kOwned;
  // The order of these tests decides what is published, because the first match returns. Each
  // writable facet is tried before its const counterpart; the other way round, an object offering
  // both would lose its writable side in the target.
  if (auto* o = Cast<ICaptureSurface>(object))
    return target.AddSurfaceProxy(id, *new CCaptureSurfaceMTProxy(*o, proxyInvoker, objectInvoker), filter,
                                  owned);
  if (auto* o = Cast<IConstCaptureSurface>(object))
    return target.AddConstSurfaceProxy(id, *new CConstCaptureSurfaceMTProxy(*o, proxyInvoker, objectInvoker),
                                       filter, owned);
  if (auto* o = Cast<ICaptureCurve>(object))
    return target.AddCurveProxy(id, *new CCaptureCurveMTProxy(*o, proxyInvoker, objectInvoker), filter,
                                owned);
  if (auto* o = Cast<IConstCaptureCurve>(object))
    return target.AddConstCurveProxy(id, *new CConstCaptureCurveMTProxy(*o, proxyInvoker, objectInvoker),
                                     filter, owned);
  // Custom properties are tried before plain params, so an object that offers both is published as
  // a custom property.
  if (auto* o = Cast<ICaptureCustomProperty>(object))
    return target.AddCustomPropertyProxy(
        id, *new CCaptureCustomPropertyMTProxy(*o, proxyInvoker, objectInvoker), filter, owned);
  if (auto* o = Cast<IConstCaptureCustomProperty>(object))
    return target.AddConstCustomPropertyProxy(
        id, *new CConstCaptureCustomPropertyMTProxy(*o, proxyInvoker, objectInvoker), filter, owned);
  // Actions have a const facet only in this chain, so there is no writable test before it.
  if (auto* o = Cast<Objects::IConstAction>(object))
    return target.AddConstActionProxy(id, *new Objects::CConstActionMTProxy(*o, proxyInvoker, objectInvoker),
                                      filter, owned);
  if (auto* o = Cast<ICaptureParam>(object))
    return target.AddParamProxy(id, *new CCaptureParamMTProxy(*o, proxyInvoker, objectInvoker), filter,
                                owned);
  if (auto* o = Cast<IConstCaptureParam>(object))
    return target.AddConstParamProxy(id, *new CConstCaptureParamMTProxy(*o, proxyInvoker, objectInvoker),
                                     filter, owned);
  if (auto* o = Cast<ICaptureString>(object))
    return target.AddStringProxy(id, *new CCaptureStringMTProxy(*o, proxyInvoker, objectInvoker), filter,
                                 owned);
  if (auto* o = Cast<IConstCaptureString>(object))
    return target.AddConstStringProxy(id, *new CConstCaptureStringMTProxy(*o, proxyInvoker, objectInvoker),
                                      filter, owned);
  // An object with no matching facet is skipped, not failed; returning false here would make the
  // caller report a failed addition.
  return true;
}

bool AddUsingMTProxies(ISkinModel& target, ISkinModel& source, IConstAppObjectsDictionary const& objects,
                       Exposure filter) {
  bool result = true;
  char const* const identifier = source.GetIdentifier();
  // The entry goes through the filter under the bare identifier, so a filter that lists only "P.X"
  // publishes the object without the entry. A source without an identifier gets no entry, as there
  // is no name to put it under.
  if (identifier != nullptr && *identifier != '\0' && Expects(filter, identifier)) {
    // The model entry: any object of the source, through proxies built on demand.
    auto* const entry = new Runtime::CDynamicObject;
    // The entry's factory works on all the source's objects, even when the list being published is
    // just the exposed ones. The entry owns this factory.
    entry->AddObject(new Core::TOwnership<Runtime::INamedObjectsFactory>(
                         new DataModel::Objects::CNamedObjectsMTProxyFactory(source.GetObjects(),
                                                                             source.GetThreadInvoker()),
                         Core::kOwned),
                     Runtime::TTypeInfo<Runtime::INamedObjectsFactory>::id);
    // Not owned, so that destroying the entry leaves the source model alone. The source therefore
    // has to live as long as anyone reaches it through the entry.
    entry->AddObject(new Core::TOwnership<ISkinModel>(&source, Core::kNotOwned),
                     Runtime::TTypeInfo<ISkinModel>::id);
    result &= target.GetObjects().AddObject(identifier, *entry, Core::kOwned);
  }
  std::unique_ptr<Containers::IConstValueIterator<char const*>> ids(objects.BuildIdsConstIterator());
  for (ids->First(); !ids->IsNull(); ids->Next()) {
    // The qualified id serves the filter and the target, while the lookup in the source's
    // dictionary below needs the plain one.
    std::string const id = QualifiedId(source, ids->Item());
    if (!Expects(filter, id)) continue;
    Runtime::IDynamicObject* const object = objects.FindObject(ids->Item());
    // The &= evaluates its right side even when result is already false, so one clash of ids does
    // not keep the remaining objects from being published.
    if (object != nullptr) result &= AddProxy(target, source, id.c_str(), *object, filter);
  }
  return result;
}

// Keeps a metadata value's change event and the listeners registered on it; the model deletes it.
class CMetadataWatch : public virtual Core::IDestroy {
 public:
  explicit CMetadataWatch(Core::IValueChangedEventProvider* provider) : provider_(provider) {}
  ~CMetadataWatch() override {
    // The destructor body runs before the members are destroyed, so without this clear the
    // callback helpers would still be registered on an event whose provider is already deleted.
    listeners_.clear();
    delete provider_;
  }
  CMetadataWatch(CMetadataWatch const&) = delete;
  CMetadataWatch& operator=(CMetadataWatch const&) = delete;
  void Listen(Core::ICommand* command) {
    // A null command is skipped here, so the caller can pass both of its commands without testing
    // them.
    if (command != nullptr)
      listeners_.push_back(
          std::make_unique<CoreUtilities::CCallbackHelper>(provider_->GetValueChangedEvent(), *command));
  }

 private:
  // Owned as a raw pointer and deleted in the destructor, which is why copying is disabled: two
  // copies would delete it twice.
  Core::IValueChangedEventProvider* provider_;
  std::vector<std::unique_ptr<CoreUtilities::CCallbackHelper>> listeners_;
};

}  // namespace

void LoadModel(char const* path, ISkinModel& model, Core::IMessageLog& log,
               std::function<void(ICustomAppModel&, char const*)> const& prepare) {
  // The parser and the model factory live only for this call, so prepare must not keep the
  // reference it is given.
  CSkinParser parser(log);
  CSkinModelFactory factory(log, parser, model, nullptr);
  if (prepare) prepare(factory, path);
  factory.BuildFromFile(path, true);
}

bool AddExposedObjectsToModelUsingMTProxies(ISkinModel& target, ISkinModel& source,
                                            ISkinModelExposure* filter) {
  return AddUsingMTProxies(target, source, source.GetExposedObjects(), filter);
}

bool AddObjectsToModelUsingMTProxies(ISkinModel& target, ISkinModel& source, ISkinModelExposure* filter) {
  return AddUsingMTProxies(target, source, source.GetObjects(), filter);
}

void AddExposedObjectsToModelSameThread(ISkinModel& target, ISkinModel& source, ISkinModelExposure* filter) {
  IConstAppObjectsDictionary const& objects = source.GetExposedObjects();
  std::unique_ptr<Containers::IConstValueIterator<char const*>> ids(objects.BuildIdsConstIterator());
  for (ids->First(); !ids->IsNull(); ids->Next()) {
    std::string const id = QualifiedId(source, ids->Item());
    if (!Expects(filter, id)) continue;
    // The target receives the very object of the source, under the qualified id, and must not
    // delete it.
    if (Runtime::IDynamicObject* const object = objects.FindObject(ids->Item()))
      target.GetObjects().AddObject(id.c_str(), *object, Core::kNotOwned);
  }
}

bool AddObjectsToModelSameThread(ISkinModel& target, ISkinModel& source, ISkinModelExposure* include,
                                 ISkinModelExposure* exclude) {
  bool result = true;
  IConstAppObjectsDictionary const& objects = source.GetObjects();
  std::unique_ptr<Containers::IConstValueIterator<char const*>> ids(objects.BuildIdsConstIterator());
  for (ids->First(); !ids->IsNull(); ids->Next()) {
    std::string const id = QualifiedId(source, ids->Item());
    // Both filters see the qualified id, and exclusion wins: an id expected by both is left out. A
    // null include admits everything, a null exclude drops nothing.
    if (include != nullptr && !include->IsObjectExpected(id.c_str())) continue;
    if (exclude != nullptr && exclude->IsObjectExpected(id.c_str())) continue;
    if (Runtime::IDynamicObject* const object = objects.FindObject(ids->Item()))
      result &= target.GetObjects().AddObject(id.c_str(), *object, Core::kNotOwned);
  }
  return result;
}

void RemoveSubModelObjectsFromModelDictionary(ISkinModel& root, ISkinModel& subModel) {
  // The ids are copied first: removing from the root may change what the sub-model lists when
  // both share a dictionary.
  std::vector<std::string> ids;
  std::unique_ptr<Containers::IConstValueIterator<char const*>> names(
      subModel.GetObjects().BuildIdsConstIterator());
  for (names->First(); !names->IsNull(); names->Next()) ids.emplace_back(names->Item());
  // The ids are used as listed, without adding a prefix, so they must match the root's entries
  // exactly.
  for (std::string const& id : ids) root.RemoveRegisteredObject(id.c_str());
}

void RegisterMetadataCallbacks(ISkinModel& model, DataModel::IConstObjectInfo const& info,
                               Core::ICommand* first, Core::ICommand* second) {
  Runtime::IClonableNamedObjectsFactory const* const metadata = info.GetMetadata();
  if (metadata == nullptr || (first == nullptr && second == nullptr)) return;
  std::unique_ptr<Containers::IConstValueIterator<char const*>> keys(metadata->BuildIdsConstIterator());
  if (!keys) return;
  for (keys->First(); !keys->IsNull(); keys->Next()) {
    char const* const key = keys->Item();
    using Serializable = Serialization::IValueSerializable;
    // Built merely to learn whether the key holds a serializable value; null means it does not,
    // and then no change event is asked for.
    if (void* const probe =
            metadata->BuildObjectWithType(key, Runtime::TTypeInfo<Serializable>::id, nullptr)) {
      // A false return means the factory did not destroy the object, so it is deleted here,
      // through the same type it was requested as.
      if (!metadata->DestroyObjectWithType(probe, Runtime::TTypeInfo<Serializable>::id))
        delete static_cast<Serializable*>(probe);
      // A second object for the same key, this time its change event, built with the model's
      // thread invoker.
      auto* const provider = static_cast<Core::IValueChangedEventProvider*>(metadata->BuildObjectWithType(
          key, Runtime::TTypeInfo<Core::IValueChangedEventProvider>::id, &model.GetThreadInvoker()));
      if (provider != nullptr) {
        auto* const watch = new CMetadataWatch(provider);
        // The watch is handed to the model before the commands are registered, which ties the
        // registrations to the model's lifetime.
        model.AttachObject(*watch);
        watch->Listen(first);
        watch->Listen(second);
      }
    }
    // Checked separately from the value test above, so a key that offers both a value and a nested
    // info gets both treatments. The nested info is needed for the recursion only; the watches
    // made in there stay attached to the model.
    if (auto* const nested = static_cast<DataModel::IConstObjectInfo*>(metadata->BuildObjectWithType(
            key, Runtime::TTypeInfo<DataModel::IConstObjectInfo>::id, nullptr))) {
      RegisterMetadataCallbacks(model, *nested, first, second);
      if (!metadata->DestroyObjectWithType(nested, Runtime::TTypeInfo<DataModel::IConstObjectInfo>::id))
        delete nested;
    }
  }
}

}  // namespace Omber::AppEngine::SkinLanguageHelper
