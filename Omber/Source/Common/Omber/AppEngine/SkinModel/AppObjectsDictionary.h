#pragma once
// The dictionaries of a skin model: ids (the names by which skins, scripts, links and actions refer
// to model objects) mapped to dynamic objects, as Runtime::CDynamicObjectsDictionary keeps them,
// with a message log that reports a clash of ids in the skin author's words:
//   'gain' : this object identifier already exists, use another identifier.
//
// CConstObjectsDictionaryMux shows two dictionaries as one, the first one's objects first.
//
// FindTObject<T>(id, logErrors) looks an object up as the interface T, and reports (as Errors, when
// asked and a log is attached) an id that names nothing:
//   gain: Unknown identifier (object does not exist).
// and an object of another kind, naming the kind asked for (TTypeUserName):
//   gain: Unknown curve identifier (wrong object type).
// A null id is looked up, and reported, as "".
//
// An id that names nothing may be withheld: it begins with a prefix under which another part of the
// system publishes objects that it could not publish this time (the names of a DSP script that does
// not run, "dsp." and "midi."). Its lookup is then no fault of the skin's: nothing is logged, and a
// connect command that names it succeeds without connecting, so that its element stays unbound
// (inactive) and the skin still loads.
//
// Thread safety: none; a dictionary belongs to the thread of its model.

#include <Omber/Containers/IteratorMux.h>
#include <Omber/Core/MessageLog.h>
#include <Omber/CoreUtilities/EventProviderMux.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/Runtime/BaseTypeInfo.h>
#include <Omber/Runtime/DynamicObjectsDictionary.h>

#include <string>
#include <type_traits>
#include <vector>

namespace Omber::AppEngine {

class ISkinModel;

class IConstAppObjectsDictionary : public virtual Runtime::IConstDynamicObjectsDictionary {
 public:
  // The word that names the kind T in messages (specialised below for every kind looked up).
  template <class T>
  struct TTypeUserName;

  // The object of `id` as a T, or null; see the header comment for what is logged.
  template <class T>
  T* FindTObject(char const* id, bool logErrors) const;

  // Replaces the log (not owned, null silences it) and returns the previous one.
  virtual Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) = 0;
  virtual Core::IMessageLog* GetMessageLog() const = 0;
  // Whether `id` (not null) begins with a withheld prefix (see above); whether it names an object
  // is not looked at.
  virtual bool IsWithheld(char const* id) const = 0;
};

#define OMBER_APP_OBJECTS_TYPE_USER_NAME(TYPE, WORD)       \
  template <>                                              \
  struct IConstAppObjectsDictionary::TTypeUserName<TYPE> { \
    static constexpr char const* name = WORD;              \
  }
OMBER_APP_OBJECTS_TYPE_USER_NAME(DataModel::Objects::IConstParamInfo, "parameter info");
OMBER_APP_OBJECTS_TYPE_USER_NAME(DataModel::ICaptureParam, "parameter");
OMBER_APP_OBJECTS_TYPE_USER_NAME(DataModel::ICaptureCurve, "curve");
OMBER_APP_OBJECTS_TYPE_USER_NAME(DataModel::ICaptureSurface, "surface");
OMBER_APP_OBJECTS_TYPE_USER_NAME(DataModel::ICaptureString, "string");
OMBER_APP_OBJECTS_TYPE_USER_NAME(DataModel::ICollection, "collection");
OMBER_APP_OBJECTS_TYPE_USER_NAME(DataModel::ICaptureCustomProperty, "custom property");
OMBER_APP_OBJECTS_TYPE_USER_NAME(DataModel::IConstObjectsGroup, "group");
OMBER_APP_OBJECTS_TYPE_USER_NAME(DataModel::IConstCaptureParam, "read only parameter");
OMBER_APP_OBJECTS_TYPE_USER_NAME(DataModel::IConstCaptureCurve, "read only curve");
OMBER_APP_OBJECTS_TYPE_USER_NAME(DataModel::IConstCaptureSurface, "read only surface");
OMBER_APP_OBJECTS_TYPE_USER_NAME(DataModel::IConstCaptureString, "read only string");
OMBER_APP_OBJECTS_TYPE_USER_NAME(DataModel::IConstCaptureCustomProperty, "read only custom property");
OMBER_APP_OBJECTS_TYPE_USER_NAME(DataModel::IConstCollection, "read only collection");
OMBER_APP_OBJECTS_TYPE_USER_NAME(DataModel::Objects::IConstAction, "action");
OMBER_APP_OBJECTS_TYPE_USER_NAME(Core::IEventProvider, "event");
OMBER_APP_OBJECTS_TYPE_USER_NAME(Runtime::IDynamicObject, "object");
OMBER_APP_OBJECTS_TYPE_USER_NAME(DataModel::IObjectsGroup, "group");
OMBER_APP_OBJECTS_TYPE_USER_NAME(ISkinModel, "model");
#undef OMBER_APP_OBJECTS_TYPE_USER_NAME

namespace AppEngineUtils {

// The found object (may be null) of `id` as the facet T, with the messages of a lookup: a missing
// object, or one that is not a T (named by `typeWord`), is logged as an Error when a log is given.
template <class T>
T* CastFoundObject(Runtime::IDynamicObject* object, char const* id, Core::IMessageLog* log,
                   char const* typeWord) {
  if (object == nullptr) {
    if (log != nullptr)
      log->LogMessage(Core::IMessageLog::kError,
                      (std::string(id) + ": Unknown identifier (object does not exist).").c_str(), 0);
    return nullptr;
  }
  if constexpr (std::is_same_v<T, Runtime::IDynamicObject>) {
    return object;
  } else {
    T* const result = static_cast<T*>(object->CastTo(Runtime::TTypeInfo<T>::id));
    if (result == nullptr && log != nullptr)
      log->LogMessage(Core::IMessageLog::kError,
                      (std::string(id) + ": Unknown " + (typeWord != nullptr ? typeWord : "") +
                       " identifier (wrong object type).")
                          .c_str(),
                      0);
    return result;
  }
}

}  // namespace AppEngineUtils

template <class T>
T* IConstAppObjectsDictionary::FindTObject(char const* id, bool logErrors) const {
  if (id == nullptr) id = "";
  Runtime::IDynamicObject* const object = FindObject(id);
  // A withheld id that names nothing is said by whoever withheld it, not here.
  if (object == nullptr && IsWithheld(id)) return nullptr;
  return AppEngineUtils::CastFoundObject<T>(object, id, logErrors ? GetMessageLog() : nullptr,
                                            TTypeUserName<T>::name);
}

class IAppObjectsDictionary : public virtual IConstAppObjectsDictionary,
                              public virtual Runtime::IDynamicObjectsDictionary {
 public:
  // Takes the object of `id` out without deleting it; `ownership` receives whether the caller now
  // owns it. Null for an absent id.
  virtual Runtime::IDynamicObject* ExtractObject(char const* id, Core::EOwnership& ownership) = 0;
  // The prefixes whose ids are withheld (none at construction); replaces the earlier ones.
  virtual void SetWithheldPrefixes(std::vector<std::string> prefixes) = 0;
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
  bool IsWithheld(char const* id) const override;

  void Clear() override { objects_.Clear(); }
  // False when the id is null, empty or taken; a taken id is logged as an Error when a log is
  // attached. A refused object given as kOwned is deleted at once.
  bool AddObject(char const* id, Runtime::IDynamicObject& object, Core::EOwnership ownership) override;
  Runtime::IDynamicObject* ExtractObject(char const* id, Core::EOwnership& ownership) override;
  void DeleteObject(char const* id) override { objects_.DeleteObject(id); }
  void SetWithheldPrefixes(std::vector<std::string> prefixes) override { withheld_ = std::move(prefixes); }

 private:
  Runtime::CDynamicObjectsDictionary objects_;
  Core::IMessageLog* log_;
  std::vector<std::string> withheld_;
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
  // Withheld by either dictionary.
  bool IsWithheld(char const* id) const override;

 private:
  IConstAppObjectsDictionary& first_;
  IConstAppObjectsDictionary& second_;
  CoreUtilities::TArgEventProviderMux<Entry&> added_;
  CoreUtilities::TArgEventProviderMux<Entry&> willBeRemoved_;
  Core::IMessageLog* log_ = nullptr;
};

}  // namespace Omber::AppEngine
