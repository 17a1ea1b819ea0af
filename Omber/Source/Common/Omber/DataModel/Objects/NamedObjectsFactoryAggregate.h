#pragma once
// An ordered list of named-objects factories asked one after the other: the first that builds an
// object (or destroys one) answers, and the names are those of every factory in list order. Object
// metadata keeps its custom factories (runtime object attributes, say) in one.
//
// The aggregate owns its factories; a copy holds clones of them.
//
// Thread safety: building, destroying and listing are const and take no lock; factories are
// appended before the aggregate is shared. Not real-time safe.

#include <Omber/Runtime/NamedObjectsFactory.h>

#include <vector>

namespace Omber::DataModel::Objects {

class CNamedObjectsFactoryAggregate : public virtual Runtime::IClonableNamedObjectsFactory {
 public:
  CNamedObjectsFactoryAggregate() = default;
  // Clones of the other's factories, in order.
  CNamedObjectsFactoryAggregate(const CNamedObjectsFactoryAggregate& other);
  CNamedObjectsFactoryAggregate& operator=(const CNamedObjectsFactoryAggregate&) = delete;
  ~CNamedObjectsFactoryAggregate() override;

  // Takes the factory over (null is kept as an entry that is skipped).
  void Add(Runtime::IClonableNamedObjectsFactory* factory);
  int GetCount() const { return static_cast<int>(factories_.size()); }

  // The first non-null result of the factories in order; null for a null name or type id, without
  // asking any factory.
  void* BuildObjectWithType(const char* objectId, const char* interfaceId,
                            System::IThreadInvoker* invoker) const override;
  // The first factory that destroys the object stops the walk; false for a null type id.
  bool DestroyObjectWithType(void* object, const char* interfaceId) const override;
  // The names of every factory in order (factories that list none are passed over); an empty
  // iterator, never null, when no factory lists any.
  Containers::IConstValueIterator<const char*>* BuildIdsConstIterator() const override;
  IClonableNamedObjectsFactory* Clone() const override;

 private:
  std::vector<Runtime::IClonableNamedObjectsFactory*> factories_;
};

}  // namespace Omber::DataModel::Objects
