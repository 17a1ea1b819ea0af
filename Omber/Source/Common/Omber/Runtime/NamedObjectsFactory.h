#pragma once
// Factories of named objects: they build, for an object name (an item of a data-model object, say)
// and an interface type id, a new object that offers that interface. The data model's metadata
// classes implement them; the skin and script sides use them to reach named items without
// knowing their classes.
//
// Thread safety and real-time safety are those of each implementation.

#include <Omber/Containers/Iterator.h>
#include <Omber/Runtime/BaseTypeInfo.h>

namespace Omber::System {
class IThreadInvoker;
}

namespace Omber::Runtime {

class INamedObjectsFactory {
 public:
  // A new object for the name `objectId` seen through the interface `interfaceId` (to be cast to
  // that interface), owned by the caller; null when the factory has no such object or interface.
  // `invoker` is the calling side's thread invoker, or null.
  virtual void* BuildObjectWithType(char const* objectId, char const* interfaceId,
                                    System::IThreadInvoker* invoker) const = 0;
  // Destroys an object that this factory built and that is seen through `interfaceId`; false when
  // the factory does not destroy objects of that interface (the object is then left alone).
  virtual bool DestroyObjectWithType(void* object, char const* interfaceId) const = 0;
  // A new iterator over the names the factory can build, owned by the caller, or null.
  virtual Containers::IConstValueIterator<char const*>* BuildIdsConstIterator() const = 0;
  virtual ~INamedObjectsFactory() = default;
};

class IClonableNamedObjectsFactory : public virtual INamedObjectsFactory {
 public:
  // A new, independent copy of this factory, owned by the caller.
  virtual IClonableNamedObjectsFactory* Clone() const = 0;
};

}  // namespace Omber::Runtime
