#pragma once
// The persistence policy: whether an object's value, and each item of its metadata, is written to
// or read from a data stream. Every writer and reader of model values (plug-in state and presets,
// undo history, clipboard, object files, skin model state) asks it object by object and item by
// item.
//
// The answer depends on the object's metadata items and on the applicative context that the
// stream's metadata names in its attribute "ApplicativeContext" ("Preset", "Undo"...):
//   "persistent"          (parameter) 0: never saved nor loaded;
//   "persistence_context" (string)    context list: saved and loaded only in listed contexts;
//   "locked"              (parameter) exactly 1: not loaded in a lock context;
//   "lock_context"        (string)    context list of the lock ("Preset" when absent).
// The "locked" item itself is neither saved nor loaded in a lock context.
// A context list is names separated by ';', optionally preceded by "+" (include list, the
// default) or "-" (exclude list); names are matched whole, without trimming.
// A missing info, metadata, item or stream context means save (load).
//
// Thread safety: stateless; any thread. Metadata items are read through proxies that the metadata
// builds and that take the metadata's own lock. Not real-time safe (building proxies allocates).

#include <Omber/Containers/NamedAttributes.h>
#include <Omber/Runtime/NamedObjectsFactory.h>

namespace Omber::DataModel {

class IConstObjectInfo;

class IDataModelPersistencyPolicy {
 public:
  virtual bool ShouldSaveMetadataItem(const Containers::IConstNamedAttributes* streamContext,
                                      const Runtime::IClonableNamedObjectsFactory& metadata,
                                      const char* itemName) const = 0;
  virtual bool ShouldLoadMetadataItem(const Containers::IConstNamedAttributes* streamContext,
                                      const Runtime::IClonableNamedObjectsFactory& metadata,
                                      const char* itemName) const = 0;
  // `info` may be null.
  virtual bool ShouldSaveObjectValue(const Containers::IConstNamedAttributes* streamContext,
                                     const IConstObjectInfo* info) const = 0;
  virtual bool ShouldLoadObjectValue(const Containers::IConstNamedAttributes* streamContext,
                                     const IConstObjectInfo* info) const = 0;
  virtual ~IDataModelPersistencyPolicy() = default;
};

class CDataModelPersistencyPolicy : public virtual IDataModelPersistencyPolicy {
 public:
  // The process-wide policy, built on first use (thread-safe) and kept until the process ends.
  static const CDataModelPersistencyPolicy& GetDefault();

  bool ShouldSaveMetadataItem(const Containers::IConstNamedAttributes* streamContext,
                              const Runtime::IClonableNamedObjectsFactory& metadata,
                              const char* itemName) const override;
  // The same answer as ShouldSaveMetadataItem.
  bool ShouldLoadMetadataItem(const Containers::IConstNamedAttributes* streamContext,
                              const Runtime::IClonableNamedObjectsFactory& metadata,
                              const char* itemName) const override;
  bool ShouldSaveObjectValue(const Containers::IConstNamedAttributes* streamContext,
                             const IConstObjectInfo* info) const override;
  bool ShouldLoadObjectValue(const Containers::IConstNamedAttributes* streamContext,
                             const IConstObjectInfo* info) const override;

  // Whether `context` is included by the context list (see above). A null list includes nothing.
  static bool IsItemIncluded(const char* context, const char* list);
  // Whether the stream names a context included by the metadata's lock list.
  static bool IsLockContext(const Containers::IConstNamedAttributes* streamContext,
                            const Runtime::IClonableNamedObjectsFactory& metadata);
};

}  // namespace Omber::DataModel
