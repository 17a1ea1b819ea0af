#include <Omber/AngelScriptEngine/ScriptUnlink.h>

#include <Omber/AngelScriptEngine/ScriptDictionary.h>

#include <angelscript.h>
#include <angelscript/scriptany.h>
#include <angelscript/scriptdictionary.h>

#include <unordered_map>
#include <utility>
#include <vector>

using namespace AngelScript;

namespace Omber::AngelScriptEngine {
namespace {

class CUnlinker {
 public:
  explicit CUnlinker(asIScriptEngine* engine)
      : engine_(engine),
        any_(engine->GetTypeInfoByName("any")),
        dictionary_(engine->GetTypeInfoByName("dictionary")),
        collectedDictionary_(FindCollectedDictionaryType(engine)) {}

  void Run() {
    asUINT held = 0;
    engine_->GetGCStatistics(&held);
    for (asUINT i = 0; i < held; ++i) {
      void* object = nullptr;
      asITypeInfo* type = nullptr;
      if (engine_->GetObjectInGC(i, nullptr, &object, &type) < 0 || object == nullptr || type == nullptr)
        continue;
      if (Unlinkable(type) && References(object, type) == 1) dead_.emplace_back(object, type);
    }
    while (!dead_.empty()) {
      const auto [object, type] = dead_.back();
      dead_.pop_back();
      if (type == any_)
        UnlinkAny(*static_cast<CScriptAny*>(object));
      else if (IsDictionary(type))
        UnlinkDictionary(*static_cast<CScriptDictionary*>(object));
      else
        UnlinkScriptObject(*static_cast<asIScriptObject*>(object));
    }
  }

 private:
  bool IsDictionary(asITypeInfo* type) const {
    return type != nullptr && (type == dictionary_ || type == collectedDictionary_);
  }

  // Whether a class or a base of it has a destructor of its own.
  bool HasDestructor(asITypeInfo* type) {
    auto [entry, added] = destructors_.try_emplace(type, false);
    if (added)
      for (asITypeInfo* t = type; t != nullptr && !entry->second; t = t->GetBaseType())
        for (asUINT b = 0; b < t->GetBehaviourCount() && !entry->second; ++b) {
          asEBehaviours behaviour;
          if (t->GetBehaviourByIndex(b, &behaviour) != nullptr && behaviour == asBEHAVE_DESTRUCT)
            entry->second = true;
        }
    return entry->second;
  }

  // The kinds of objects whose links the pass lets go of.
  bool Unlinkable(asITypeInfo* type) {
    if (type == nullptr) return false;
    if (type == any_ || IsDictionary(type)) return true;
    return (type->GetFlags() & asOBJ_SCRIPT_OBJECT) != 0 && (type->GetFlags() & asOBJ_GC) != 0 &&
           !HasDestructor(type);
  }

  // An unlinkable object's count of references.
  int References(void* object, asITypeInfo* type) const {
    if (type == any_) return static_cast<CScriptAny*>(object)->GetRefCount();
    if (IsDictionary(type)) return static_cast<CScriptDictionary*>(object)->GetRefCount();
    auto* script = static_cast<asIScriptObject*>(object);
    const int count = script->AddRef();
    script->Release();
    return count - 1;
  }

  // Lets go of a reference the pass took to an object that a dead one held:
  // an unlinkable object left with the collector's reference alone is dead.
  void LetGo(void* object, asITypeInfo* type) {
    if (Unlinkable(type) && References(object, type) == 2) {
      engine_->ReleaseScriptObject(object, type);
      dead_.emplace_back(object, type);
      return;
    }
    engine_->ReleaseScriptObject(object, type);
  }

  void UnlinkScriptObject(asIScriptObject& script) {
    for (asUINT p = 0; p < script.GetPropertyCount(); ++p) {
      const int typeId = script.GetPropertyTypeId(p);
      if ((typeId & asTYPEID_OBJHANDLE) == 0) continue;
      asITypeInfo* type = engine_->GetTypeInfoById(typeId);
      if (type == nullptr) continue;
      const bool scriptObject = (type->GetFlags() & asOBJ_SCRIPT_OBJECT) != 0;
      if (!scriptObject && type != any_ && type != dictionary_) continue;
      void** slot = static_cast<void**>(script.GetAddressOfProperty(p));
      void* target = *slot;
      if (target == nullptr) continue;
      // The slot's reference becomes the pass's own; a handle names a base
      // class or an interface, its object may be of a class with a destructor.
      *slot = nullptr;
      LetGo(target, scriptObject ? static_cast<asIScriptObject*>(target)->GetObjectType() : type);
    }
  }

  // The reference types held by a value, with a reference of the pass's own.
  void Hold(void* object, int typeId, std::vector<std::pair<void*, asITypeInfo*>>& held) {
    if ((typeId & asTYPEID_MASK_OBJECT) == 0 || object == nullptr) return;
    asITypeInfo* type = engine_->GetTypeInfoById(typeId);
    if (type == nullptr || (type->GetFlags() & asOBJ_REF) == 0) return;
    engine_->AddRefScriptObject(object, type);
    held.emplace_back(object, type);
  }

  void UnlinkAny(CScriptAny& any) {
    std::vector<std::pair<void*, asITypeInfo*>> held;
    const int typeId = any.GetTypeId();
    void* target = nullptr;
    if ((typeId & asTYPEID_MASK_OBJECT) != 0 && any.Retrieve(&target, typeId | asTYPEID_OBJHANDLE) &&
        target != nullptr) {
      // Retrieve took a reference: it is the pass's.
      held.emplace_back(target, engine_->GetTypeInfoById(typeId));
    }
    any.ReleaseAllHandles(engine_);
    for (const auto& [object, type] : held) LetGo(object, type);
  }

  void UnlinkDictionary(CScriptDictionary& dictionary) {
    std::vector<std::pair<void*, asITypeInfo*>> held;
    for (CScriptDictionary::CIterator it = dictionary.begin(); it != dictionary.end(); ++it) {
      const int typeId = it.GetTypeId();
      const void* value = it.GetAddressOfValue();
      void* object =
          (typeId & asTYPEID_OBJHANDLE) != 0 ? *static_cast<void* const*>(value) : const_cast<void*>(value);
      Hold(object, typeId, held);
    }
    dictionary.ReleaseAllReferences(engine_);
    for (const auto& [object, type] : held) LetGo(object, type);
  }

  asIScriptEngine* engine_;
  asITypeInfo* any_;
  // Dictionaries as handles name the script type, in the collector the
  // add-on's own (ScriptDictionary.h).
  asITypeInfo* dictionary_;
  asITypeInfo* collectedDictionary_;
  std::unordered_map<asITypeInfo*, bool> destructors_;
  std::vector<std::pair<void*, asITypeInfo*>> dead_;
};

}  // namespace

void UnlinkDeadObjects(asIScriptEngine* engine) {
  CUnlinker(engine).Run();
}

}  // namespace Omber::AngelScriptEngine
