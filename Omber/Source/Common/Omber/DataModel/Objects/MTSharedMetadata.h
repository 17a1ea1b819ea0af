#pragma once
// Object metadata: the named, typed items that say how the system treats an object ("locked",
// "lock_context", "persistent", "persistence_context", "read_only", "is_reference",
// "load_file_types", "max_slope", "persistence_priority"...). An info's GetMetadata is a
// named-objects factory: asked for an item's name and an interface type id, it builds a new object
// offering that interface for the item; it lists its item names and clones itself.
//
// CMTSharedMetadata keeps its items as thread-safe capture objects that all share the lock of the
// metadata's own mutex invoker, each published as a dynamic object (DynamicObjectsFactory.h):
//   - a const item (AddConst...) offers only its read-only interfaces, and its value writer but
//     no value reader, so it is never read back from a file: whoever builds the metadata fixes it;
//   - a plain item offers its read-write interfaces too, and its value travels with the object
//     (the user's lock of a parameter, say).
// BuildObjectWithType asks the custom factories first (runtime object attributes, see
// RuntimeObjectFactory.h), then builds a thread proxy of the item (NamedObjectsMTProxyFactory.h)
// whose every access runs under the metadata's lock, so that metadata attached to an info may be
// read from the model thread, the editor's main thread and the DSP side alike.
//
// The usual life: build a metadata object on the stack, add items (directly or with the Meta
// functions below), hand it to an info's SetMetadata, which keeps a Clone().
//
// Item names are unique: adding a name that exists adds nothing and returns null (the object built
// for it is deleted at once).
//
// Thread safety: items are added, and custom factories appended, before the metadata is shared;
// the dictionary and the factory list themselves take no lock. Building proxies, listing names and
// cloning may then run on any thread: the copy holds the source's lock for the whole copy.
// Proxies built by BuildObjectWithType are owned by the caller and must not outlive the metadata.
// Not real-time safe.

#include <Omber/DataModel/Objects/MTCaptureObject.h>
#include <Omber/Math/Function.h>
#include <Omber/Runtime/DynamicObjectsDictionary.h>
#include <Omber/Runtime/NamedObjectsFactory.h>
#include <Omber/System/MutexThreadInvoker.h>

namespace Omber::DataModel::Objects {

class CNamedObjectsFactoryAggregate;
class ICustomPropertyInitFactory;

class CMTSharedMetadata : public virtual Runtime::IClonableNamedObjectsFactory {
 public:
  // The init factory (may be null, not owned) is handed to every custom property added here.
  explicit CMTSharedMetadata(const ICustomPropertyInitFactory* initFactory = nullptr);
  // Items of the ten kinds with the same names, constness, infos and current values, on this
  // metadata's own lock, and clones of the custom factories; items added with AddObject are not
  // copied. Holds the source's lock meanwhile.
  CMTSharedMetadata(const CMTSharedMetadata& other);
  CMTSharedMetadata& operator=(const CMTSharedMetadata&) = delete;
  // Deletes the custom factories, then every item.
  ~CMTSharedMetadata() override;

  // The custom factories' object when they build one; otherwise a thread proxy of the item's
  // interface, owned by the caller, or null for an unknown name or an interface the item lacks.
  void* BuildObjectWithType(const char* objectId, const char* interfaceId,
                            System::IThreadInvoker* invoker) const override;
  bool DestroyObjectWithType(void* object, const char* interfaceId) const override;
  // The item names, then the names the custom factories list; null only when there is neither a
  // dictionary iterator nor a custom factory.
  Containers::IConstValueIterator<const char*>* BuildIdsConstIterator() const override;
  // A copy without init factory.
  IClonableNamedObjectsFactory* Clone() const override;

  // Appends a clone of the factory (the caller keeps its own).
  void AddCustomFactory(const Runtime::IClonableNamedObjectsFactory& factory);

  // Add an item built on the metadata's lock with a copy of the info and the info's default value.
  // The metadata owns the item; null when the name is null, empty or taken.
  CMTCaptureParam* AddConstParameter(const char* name, const IConstParamInfo& info);
  CMTCaptureParam* AddParameter(const char* name, const IConstParamInfo& info);
  CMTCaptureString* AddConstString(const char* name, const IConstStringInfo& info);
  CMTCaptureString* AddString(const char* name, const IConstStringInfo& info);
  CMTCaptureCurve* AddConstCurve(const char* name, const IConstCurveInfo& info);
  CMTCaptureCurve* AddCurve(const char* name, const IConstCurveInfo& info);
  CMTCaptureSurface* AddConstSurface(const char* name, const IConstSurfaceInfo& info);
  CMTCaptureSurface* AddSurface(const char* name, const IConstSurfaceInfo& info);
  CMTCaptureCustomProperty* AddConstCustomProperty(const char* name, const IConstCustomPropertyInfo& info);
  CMTCaptureCustomProperty* AddCustomProperty(const char* name, const IConstCustomPropertyInfo& info);

  // Adds an existing dynamic object under the name; the metadata owns it (and deletes it at once
  // when the name is refused). The dictionary's result.
  bool AddObject(const char* name, Runtime::IDynamicObject& object);
  // Removes every item and the custom factories.
  void Clear();

  // The lock shared by every item.
  Core::ILock& GetLock() { return invoker_.GetLock(); }
  const ICustomPropertyInitFactory* GetInitFactory() const { return initFactory_; }

 private:
  template <class TObject, class IPublished, class Info>
  TObject* AddItem(const char* name, const Info& info, bool initFactoryStep);
  // Adds a copy of the source's item when it answers I; false when it does not.
  template <class TObject, class I>
  bool CopyItem(Runtime::IDynamicObject& source, const char* name);

  // The proxies run every access through it; it is not changed by the const operations that use it.
  mutable System::CMutexThreadInvoker invoker_;
  Runtime::CDynamicObjectsDictionary objects_;
  CNamedObjectsFactoryAggregate* customFactories_ = nullptr;
  const ICustomPropertyInitFactory* initFactory_ = nullptr;
};

// The well-known items, added with fixed infos. Boolean items are boolean parameters over 0 to 1
// with an enumeration text ("Off;On" or "No;Yes"); string items have an empty comment and the
// argument as default. Each function adds one item; a name already present is left as it is.
namespace Meta {

void AddConstLockAttr(CMTSharedMetadata& metadata);                              // "locked" = 1
void AddLockAttr(CMTSharedMetadata& metadata, bool locked);                      // "locked", writable
void AddConstLockContextAttr(CMTSharedMetadata& metadata, const char* context);  // "lock_context"
void AddLockContextAttr(CMTSharedMetadata& metadata, const char* context);       // writable
void AddConstPersistentAttr(CMTSharedMetadata& metadata, bool persistent);       // "persistent"
void AddConstPersistenceContextAttr(CMTSharedMetadata& metadata, const char* context);
void AddConstReadOnlyAttr(CMTSharedMetadata& metadata);                          // "read_only" = 1
void AddConstIsReferenceAttr(CMTSharedMetadata& metadata);                       // "is_reference" = 1
void AddConstLoadFileTypesAttr(CMTSharedMetadata& metadata, const char* types);  // "load_file_types"
// "max_slope": a real parameter whose maximum and default are the slope.
void AddConstMaxSlopeAttr(CMTSharedMetadata& metadata, double slope);

// Lets the metadata build, for `attributeName` and T's type id, a new object of the registered
// type `objectType` (a value loader of a custom property's file type, say).
template <class T>
void AddRuntimeObjectAttribute(CMTSharedMetadata& metadata, const char* attributeName,
                               const char* objectType);

}  // namespace Meta

}  // namespace Omber::DataModel::Objects

#include <Omber/DataModel/Objects/RuntimeObjectFactory.h>

template <class T>
void Omber::DataModel::Objects::Meta::AddRuntimeObjectAttribute(CMTSharedMetadata& metadata,
                                                                const char* attributeName,
                                                                const char* objectType) {
  metadata.AddCustomFactory(TRuntimeObjectFactory<T, T>(attributeName, objectType));
}
