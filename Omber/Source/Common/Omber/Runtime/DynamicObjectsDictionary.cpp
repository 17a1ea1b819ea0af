#include <Omber/Runtime/DynamicObjectsDictionary.h>

#include <Omber/Containers/Converter.h>
#include <Omber/Containers/StdIterator.h>

namespace Omber::Runtime {

namespace {

// A dictionary entry handed out as its object.
class CObjectConverter {
 public:
  template <class Pair>
  static IDynamicObject& Convert(Pair const& entry) {
    return *entry.second->pointer;
  }
};

}  // namespace

CDynamicObjectsDictionary::~CDynamicObjectsDictionary() {
  CDynamicObjectsDictionary::Clear();
}

IDynamicObject* CDynamicObjectsDictionary::FindObject(char const* id) const {
  if (id == nullptr) return nullptr;
  auto const found = objects_.find(id);
  return found == objects_.end() ? nullptr : found->second->pointer;
}

Containers::IIterator<IDynamicObject>* CDynamicObjectsDictionary::BuildIterator() {
  return new Containers::TStdIterator<IDynamicObject, Map, CObjectConverter>(objects_);
}

Containers::IConstIterator<IDynamicObject>* CDynamicObjectsDictionary::BuildConstIterator() const {
  return new Containers::TStdConstIterator<IDynamicObject, Map, CObjectConverter>(objects_);
}

Containers::IConstValueIterator<char const*>* CDynamicObjectsDictionary::BuildIdsConstIterator() const {
  return new Containers::TStdConstValueIterator<char const*, Map, Containers::TMapKeyConverter<char const*>>(
      objects_);
}

Core::TIArgEventProvider<IConstDynamicObjectsDictionary::Entry&>&
CDynamicObjectsDictionary::GetObjectAddedEvent() {
  return objectAdded_;
}

Core::TIArgEventProvider<IConstDynamicObjectsDictionary::Entry&>&
CDynamicObjectsDictionary::GetObjectWillBeRemovedEvent() {
  return objectWillBeRemoved_;
}

bool CDynamicObjectsDictionary::AddObject(char const* id, IDynamicObject& object,
                                          Core::EOwnership ownership) {
  auto* const holder = new CHolder(&object, ownership);
  auto const inserted = objects_.Insert(id, holder);
  if (!inserted.second) {
    // Deletes the object when it was handed over as owned; the object already present stays.
    delete holder;
    return false;
  }
  Entry entry{inserted.first->first, &object};
  objectAdded_.Notify(entry);
  return true;
}

CDynamicObjectsDictionary::CHolder* CDynamicObjectsDictionary::Detach(char const* id,
                                                                      char const* announcedId) {
  if (id == nullptr) return nullptr;
  auto found = objects_.find(id);
  if (found == objects_.end() || found->second->leaving) return nullptr;
  CHolder* const holder = found->second;
  holder->leaving = true;
  Entry entry{announcedId, holder->pointer};
  try {
    objectWillBeRemoved_.Notify(entry);
  } catch (...) {
    holder->leaving = false;
    throw;
  }
  // Listeners may have added or removed other objects, which invalidates `found`; none of them
  // could remove this entry while it was leaving, and its key copy (which `id` may be) is intact.
  found = objects_.find(id);
  objects_.Erase(found);
  return holder;
}

void CDynamicObjectsDictionary::DeleteObject(char const* id) {
  delete Detach(id, id);
}

IDynamicObject* CDynamicObjectsDictionary::ExtractObject(char const* id, Core::EOwnership& ownership) {
  CHolder* const holder = Detach(id, id);
  if (holder == nullptr) return nullptr;
  IDynamicObject* const object = holder->pointer;
  ownership = holder->ownership;
  holder->ownership = Core::kNotOwned;
  delete holder;
  return object;
}

void CDynamicObjectsDictionary::Clear() {
  // Entries whose departure is being announced by an enclosing removal are left to it. Each pass
  // starts again from the beginning because listeners may have changed the table.
  for (;;) {
    auto entry = objects_.begin();
    while (entry != objects_.end() && entry->second->leaving) ++entry;
    if (entry == objects_.end()) return;
    delete Detach(entry->first, entry->first);
  }
}

}  // namespace Omber::Runtime
