#pragma once
// Collections: a model object that holds a varying number of items, each item a small set of
// named dynamic objects ("path", "name", "x"...). The skin model builds them; the dynamic objects
// factory publishes them under their type ids, and scripts and widgets follow their counts.
//
// Thread safety: none; a collection lives on the thread of the model that holds it.

#include <Omber/Core/ArgEventProvider.h>
#include <Omber/Core/Disconnect.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/Runtime/DynamicObject.h>

namespace Omber::DataModel {

class ICollectionItem : public virtual Core::IDisconnect {
 public:
  // The item's object of that name, or null.
  virtual Runtime::IDynamicObject* FindObject(const char* id) const = 0;
};

class IConstCollection {
 public:
  virtual int GetCount() const = 0;
  virtual ~IConstCollection() = default;
  // Notified with the coming count before the count changes.
  virtual Core::TIArgEventProvider<int>& GetCountWillChangeEvent() = 0;
  // Notified after the count changed.
  virtual Core::IEventProvider& GetCountChangedEvent() = 0;
  // The item at `index`, or null when there is none.
  virtual ICollectionItem* Item(int index) = 0;
};

class ICollection : public virtual IConstCollection {
 public:
  // Builds or drops items to reach `count`.
  virtual void SetCount(int count) = 0;
};

}  // namespace Omber::DataModel
