#pragma once
// The dictionaries of a skin model: ids (the names by which skins, scripts, links and actions refer
// to model objects) mapped to dynamic objects, as Runtime::CDynamicObjectsDictionary keeps them,
// with a message log that reports a clash of ids in the skin author's words:
//   'gain' : this object identifier already exists, use another identifier.
//
// CConstObjectsDictionaryMux shows two dictionaries as one, the first one's objects first.
//
// Thread safety: none; a dictionary belongs to the thread of its model.

#include <Omber/Containers/IteratorMux.h>
#include <Omber/Core/MessageLog.h>
#include <Omber/CoreUtilities/EventProviderMux.h>
#include <Omber/Runtime/DynamicObjectsDictionary.h>

namespace Omber::AppEngine {

class IConstAppObjectsDictionary : public virtual Runtime::IConstDynamicObjectsDictionary {
 public:
  // Replaces the log (not owned, null silences it) and returns the previous one.
  virtual Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) = 0;
  virtual Core::IMessageLog* GetMessageLog() const = 0;
};

class IAppObjectsDictionary : public virtual IConstAppObjectsDictionary,
                              public virtual Runtime::IDynamicObjectsDictionary {
 public:
  // Takes the object of `id` out without deleting it; `ownership` receives whether the caller now
  // owns it. Null for an absent id.
  virtual Runtime::IDynamicObject* ExtractObject(char const* id, Core::EOwnership& ownership) = 0;
};

class CAppObjectsDictionary : public virtual IAppObjectsDictionary {
 public:
  // The log (may be null) is not owned.
  explicit CAppObjectsDictionary(Core::IMessageLog* log = nullptr) : log_(log) {}
  CAppObjectsDictionary(CAppObjectsDictionary const&) = delete;
  CAppObjectsDictionary& operator=(CAppObjectsDictionary const&) = delete;
  // Clears the dictionary first, so that listeners hear every departure while the log is valid.
  ~CAppObjectsDictionary() override;

  Runtime::IDynamicObject* FindObject(char const* id) const override { return objects_.FindObject(id); }
  Containers::IIterator<Runtime::IDynamicObject>* BuildIterator() override {
    return objects_.BuildIterator();
  }
  Containers::IConstIterator<Runtime::IDynamicObject>* BuildConstIterator() const override {
    return objects_.BuildConstIterator();
  }
  Containers::IConstValueIterator<char const*>* BuildIdsConstIterator() const override {
    return objects_.BuildIdsConstIterator();
  }
  Core::TIArgEventProvider<Entry&>& GetObjectAddedEvent() override { return objects_.GetObjectAddedEvent(); }
  Core::TIArgEventProvider<Entry&>& GetObjectWillBeRemovedEvent() override {
    return objects_.GetObjectWillBeRemovedEvent();
  }

  Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override;
  Core::IMessageLog* GetMessageLog() const override { return log_; }

  void Clear() override { objects_.Clear(); }
  // False when the id is null, empty or taken; a taken id is logged as an Error when a log is
  // attached. A refused object given as kOwned is deleted at once.
  bool AddObject(char const* id, Runtime::IDynamicObject& object, Core::EOwnership ownership) override;
  Runtime::IDynamicObject* ExtractObject(char const* id, Core::EOwnership& ownership) override;
  void DeleteObject(char const* id) override { objects_.DeleteObject(id); }

 private:
  Runtime::CDynamicObjectsDictionary objects_;
  Core::IMessageLog* log_;
};

// A read-only view of two dictionaries (not owned; both outlive the view): lookups ask the first,
// then the second; iteration walks the first, then the second; the events relay both.
class CConstObjectsDictionaryMux : public virtual IConstAppObjectsDictionary {
 public:
  CConstObjectsDictionaryMux(IConstAppObjectsDictionary& first, IConstAppObjectsDictionary& second);
  CConstObjectsDictionaryMux(CConstObjectsDictionaryMux const&) = delete;
  CConstObjectsDictionaryMux& operator=(CConstObjectsDictionaryMux const&) = delete;

  Runtime::IDynamicObject* FindObject(char const* id) const override;
  Containers::IIterator<Runtime::IDynamicObject>* BuildIterator() override;
  Containers::IConstIterator<Runtime::IDynamicObject>* BuildConstIterator() const override;
  Containers::IConstValueIterator<char const*>* BuildIdsConstIterator() const override;
  Core::TIArgEventProvider<Entry&>& GetObjectAddedEvent() override { return added_; }
  Core::TIArgEventProvider<Entry&>& GetObjectWillBeRemovedEvent() override { return willBeRemoved_; }

  Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override;
  Core::IMessageLog* GetMessageLog() const override { return log_; }

 private:
  IConstAppObjectsDictionary& first_;
  IConstAppObjectsDictionary& second_;
  CoreUtilities::TArgEventProviderMux<Entry&> added_;
  CoreUtilities::TArgEventProviderMux<Entry&> willBeRemoved_;
  Core::IMessageLog* log_ = nullptr;
};

}  // namespace Omber::AppEngine
