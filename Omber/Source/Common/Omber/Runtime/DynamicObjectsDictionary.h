#pragma once
// Dictionaries of dynamic objects: object ids (the names by which skins and scripts refer to
// objects) mapped to dynamic objects, owned or not, with events that announce each addition and
// each departure.
//
// Every departure (ExtractObject, DeleteObject, Clear, destruction) is announced once on the
// will-be-removed event, while the object is still in the dictionary and before it is deleted.
// Listeners of that event may change the dictionary while they run: they may add objects, remove
// other objects or clear it. An object whose departure is being announced is already on its way
// out: removing it again from a listener does nothing (ExtractObject gives null), and the removal
// in progress completes after the listeners return. Clear also removes the objects that its
// listeners add meanwhile, so the dictionary is empty when it returns (a listener that adds an
// object on every departure therefore keeps Clear going). A listener is never re-entered by its
// own event: it does not hear of the departures that it causes itself, while the other listeners
// do.
//
// Ids are compared byte for byte, letter case included. Iteration follows a hash table (neither
// insertion order nor sorted); iterators must not be used after the dictionary changes.
//
// Thread safety: none. A dictionary belongs to the thread of the model that holds it (the main
// thread for skins, the model thread for the plug-in model); its listeners run on that thread.

#include <Omber/Containers/Iterator.h>
#include <Omber/Core/ArgEventProvider.h>
#include <Omber/Core/Ownership.h>
#include <Omber/CoreUtilities/CharHashMap.h>
#include <Omber/Runtime/DynamicObject.h>

namespace Omber::Runtime {

class IConstDynamicObjectsDictionary {
 public:
  // The argument of the added and will-be-removed events.
  struct Entry {
    char const* id;
    IDynamicObject* object;
  };

  // The object registered under `id`, or null (also for a null id).
  virtual IDynamicObject* FindObject(char const* id) const = 0;
  // New iterators over the objects (writable and read-only) and over their ids, owned by the
  // caller. All three walk the same entries in the same order.
  virtual Containers::IIterator<IDynamicObject>* BuildIterator() = 0;
  virtual Containers::IConstIterator<IDynamicObject>* BuildConstIterator() const = 0;
  virtual Containers::IConstValueIterator<char const*>* BuildIdsConstIterator() const = 0;
  virtual Core::TIArgEventProvider<Entry&>& GetObjectAddedEvent() = 0;
  virtual Core::TIArgEventProvider<Entry&>& GetObjectWillBeRemovedEvent() = 0;
  virtual ~IConstDynamicObjectsDictionary() = default;
};

class IDynamicObjectsDictionary : public virtual IConstDynamicObjectsDictionary {
 public:
  // Removes every object (deleting the owned ones).
  virtual void Clear() = 0;
  // Adds `object` under a copy of `id` and announces it; returns false when the id is null, empty
  // or taken, in which case an object given as kOwned has been deleted at once.
  virtual bool AddObject(char const* id, IDynamicObject& object, Core::EOwnership ownership) = 0;
  // Removes the object of `id` and deletes it when owned; a null or absent id does nothing.
  virtual void DeleteObject(char const* id) = 0;
};

class CDynamicObjectsDictionary : public virtual IDynamicObjectsDictionary {
 public:
  CDynamicObjectsDictionary() = default;
  CDynamicObjectsDictionary(CDynamicObjectsDictionary const&) = delete;
  CDynamicObjectsDictionary& operator=(CDynamicObjectsDictionary const&) = delete;
  // Clears the dictionary (announcing each departure).
  ~CDynamicObjectsDictionary() override;

  IDynamicObject* FindObject(char const* id) const override;
  Containers::IIterator<IDynamicObject>* BuildIterator() override;
  Containers::IConstIterator<IDynamicObject>* BuildConstIterator() const override;
  Containers::IConstValueIterator<char const*>* BuildIdsConstIterator() const override;
  Core::TIArgEventProvider<Entry&>& GetObjectAddedEvent() override;
  Core::TIArgEventProvider<Entry&>& GetObjectWillBeRemovedEvent() override;

  void Clear() override;
  bool AddObject(char const* id, IDynamicObject& object, Core::EOwnership ownership) override;
  void DeleteObject(char const* id) override;
  // Takes the object of `id` out without deleting it; `ownership` receives the ownership it had
  // here, so the caller deletes it when that was kOwned. A null or absent id, or an object whose
  // departure is already being announced, gives null and leaves `ownership` unchanged.
  virtual IDynamicObject* ExtractObject(char const* id, Core::EOwnership& ownership);

 private:
  // The holder of one object; `leaving` marks an object whose departure is being announced.
  class CHolder : public Core::TOwnership<IDynamicObject> {
   public:
    using TOwnership::TOwnership;
    bool leaving = false;
  };
  using Map = CoreUtilities::CharHashMap<CHolder*>;

  // Announces the departure of the entry of `id` (passing `announcedId` to the listeners), then
  // unlinks it and returns its holder; null when there is no such entry or it is already leaving.
  CHolder* Detach(char const* id, char const* announcedId);

  Map objects_;
  Core::TArgEventProvider<Entry&> objectAdded_;
  Core::TArgEventProvider<Entry&> objectWillBeRemoved_;
};

}  // namespace Omber::Runtime
