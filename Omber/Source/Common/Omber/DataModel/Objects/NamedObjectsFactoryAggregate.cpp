/*
 * Presents a list of factories as a single factory. Building and destroying walk the list in the
 * order of Add and stop at the first success, so an earlier factory hides a later one that serves
 * the same name and type. Listing joins the names of them all, and the destructor deletes what Add
 * took over.
 */
#include <Omber/Containers/IteratorMux.h>
#include <Omber/DataModel/Objects/NamedObjectsFactoryAggregate.h>

namespace Omber::DataModel::Objects {

CNamedObjectsFactoryAggregate::CNamedObjectsFactoryAggregate(const CNamedObjectsFactoryAggregate& other)
    : IClonableNamedObjectsFactory() {
  // Null entries are not copied, so the copy's GetCount can be lower than the original's.
  for (const Runtime::IClonableNamedObjectsFactory* factory : other.factories_)
    if (factory != nullptr) factories_.push_back(factory->Clone());
}

CNamedObjectsFactoryAggregate::~CNamedObjectsFactoryAggregate() {
  for (Runtime::IClonableNamedObjectsFactory* factory : factories_) delete factory;
}

// The pointer must come from new and be added once, since the destructor deletes each entry.
void CNamedObjectsFactoryAggregate::Add(Runtime::IClonableNamedObjectsFactory* factory) {
  factories_.push_back(factory);
}

void* CNamedObjectsFactoryAggregate::BuildObjectWithType(const char* objectId, const char* interfaceId,
                                                         System::IThreadInvoker* invoker) const {
  if (objectId == nullptr || interfaceId == nullptr) return nullptr;
  for (const Runtime::IClonableNamedObjectsFactory* factory : factories_) {
    if (factory == nullptr) continue;
    if (void* object = factory->BuildObjectWithType(objectId, interfaceId, invoker)) return object;
  }
  return nullptr;
}

bool CNamedObjectsFactoryAggregate::DestroyObjectWithType(void* object, const char* interfaceId) const {
  if (interfaceId == nullptr) return false;
  // The walk relies on a factory returning false for an object it does not destroy.
  for (const Runtime::IClonableNamedObjectsFactory* factory : factories_)
    if (factory != nullptr && factory->DestroyObjectWithType(object, interfaceId)) return true;
  return false;
}

Containers::IConstValueIterator<const char*>* CNamedObjectsFactoryAggregate::BuildIdsConstIterator() const {
  auto* chain = new Containers::TConstValueIteratorStdMux<const char*>();
  for (const Runtime::IClonableNamedObjectsFactory* factory : factories_) {
    if (factory == nullptr) continue;
    if (auto* ids = factory->BuildIdsConstIterator()) chain->Add(ids);
  }
  return chain;
}

Runtime::IClonableNamedObjectsFactory* CNamedObjectsFactoryAggregate::Clone() const {
  // Allocated with new, as the destructor of an aggregate holding this clone expects.
  return new CNamedObjectsFactoryAggregate(*this);
}

}  // namespace Omber::DataModel::Objects
