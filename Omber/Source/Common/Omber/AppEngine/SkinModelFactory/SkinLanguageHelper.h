#pragma once
// Moving objects between skin models: loading a model file into a model, publishing the objects of
// one model in another (on the same thread, or across threads through thread proxies), removing a
// sub-model's objects from its root model, and watching the metadata of an object.
//
// Qualified ids: an object X of a source model whose identifier is P is published under "P.X",
// under X alone when P is empty.
//
// Ownership: objects published on the same thread stay the source's; the caller removes them from
// the target (RemoveSubModelObjectsFromModelDictionary) before the source goes. Proxies, and the
// model entry of the proxy variants, belong to the target.
//
// Thread safety: every function runs on the target's thread. The same-thread variants need both
// models on one thread; the proxy variants are the crossing point between a model on one thread
// and a model on another (the proxies carry every later access).

#include <Omber/AppEngine/SkinModel/SkinModel.h>
#include <Omber/AppEngine/SkinModel/SkinModelExposure.h>
#include <Omber/Core/Command.h>
#include <Omber/Core/MessageLog.h>
#include <Omber/DataModel/ObjectInfo.h>

#include <functional>

namespace Omber::AppEngine {

class ICustomAppModel;

namespace SkinLanguageHelper {

// Builds `model` from the model file at `path` (a pre-pass, then the full pass, root element
// "MODEL"); `prepare`, when given, is called with the model factory and the path first (to
// register custom actions or build-time variables). Failures are in the log.
void LoadModel(char const* path, ISkinModel& model, Core::IMessageLog& log,
               std::function<void(ICustomAppModel&, char const*)> const& prepare);

// Publishes the source's exposed objects (or all its objects) in the target through thread
// proxies, with a model entry under the source's identifier from which any object of the source
// is reached on demand. Only the ids `filter` (may be null) expects are published. Objects
// without a value facet (collections, events, groups) are not published. False when an addition
// failed (a clash of ids).
bool AddExposedObjectsToModelUsingMTProxies(ISkinModel& target, ISkinModel& source,
                                            ISkinModelExposure* filter);
bool AddObjectsToModelUsingMTProxies(ISkinModel& target, ISkinModel& source, ISkinModelExposure* filter);

// Publishes the source's objects themselves (not owned) under qualified ids.
void AddExposedObjectsToModelSameThread(ISkinModel& target, ISkinModel& source, ISkinModelExposure* filter);
bool AddObjectsToModelSameThread(ISkinModel& target, ISkinModel& source, ISkinModelExposure* include,
                                 ISkinModelExposure* exclude);

// Removes every id of the sub-model's objects (ids that are already qualified) from the root.
void RemoveSubModelObjectsFromModelDictionary(ISkinModel& root, ISkinModel& subModel);

// Runs `first` and `second` (not owned, either may be null; both outlive the model) whenever a
// saved metadata value of the info changes, at any depth of nested infos, for as long as the
// model lives.
void RegisterMetadataCallbacks(ISkinModel& model, DataModel::IConstObjectInfo const& info,
                               Core::ICommand* first, Core::ICommand* second);

}  // namespace SkinLanguageHelper
}  // namespace Omber::AppEngine
