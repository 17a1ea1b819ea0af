#include <Omber/AngelScriptEngine/ScriptUnlink.h>

#include <Omber/AngelScriptEngine/ScriptDictionary.h>

#include <angelscript.h>
#include <angelscript/scriptany.h>
#include <angelscript/scriptdictionary.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

using namespace AngelScript;

namespace Omber::AngelScriptEngine {
namespace {

// A class's own destructor (not its bases'), or null.
asIScriptFunction* DestructorOf(asITypeInfo& type) {
  for (asUINT b = 0; b < type.GetBehaviourCount(); ++b) {
    asEBehaviours behaviour;
    asIScriptFunction* function = type.GetBehaviourByIndex(b, &behaviour);
    if (function != nullptr && behaviour == asBEHAVE_DESTRUCT) return function;
  }
  return nullptr;
}

class CUnlinker {
 public:
  CUnlinker(asIScriptEngine* engine, CDestructorRuns* destructors)
      : engine_(engine),
        // A destructor run from here must get its context through the
        // engine's callbacks, which it does only while no script runs.
        runs_(asGetActiveContext() == nullptr ? destructors : nullptr),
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
      if (Unlinkable(type) && References(object, type) == 1) {
        engine_->AddRefScriptObject(object, type);
        dead_.emplace_back(object, type);
      }
    }
    // Each object in the list is dead and held by the pass as well as by the
    // collector, so that nothing a destructor does can free it meanwhile.
    while (!dead_.empty()) {
      const auto [object, type] = dead_.back();
      dead_.pop_back();
      if (type == any_)
        UnlinkAny(*static_cast<CScriptAny*>(object));
      else if (IsDictionary(type))
        UnlinkDictionary(*static_cast<CScriptDictionary*>(object));
      else if (!HasDestructor(type) || runs_->Run(static_cast<asIScriptObject*>(object)))
        UnlinkScriptObject(*static_cast<asIScriptObject*>(object));
      engine_->ReleaseScriptObject(object, type);
    }
  }

 private:
  bool IsDictionary(asITypeInfo* type) const {
    return type != nullptr && (type == dictionary_ || type == collectedDictionary_);
  }

  // Whether a class or a base of it has a destructor of its own.
  bool HasDestructor(asITypeInfo* type) {
    auto [entry, added] = hasDestructor_.try_emplace(type, false);
    if (added)
      for (asITypeInfo* t = type; t != nullptr && !entry->second; t = t->GetBaseType())
        entry->second = DestructorOf(*t) != nullptr;
    return entry->second;
  }

  // The kinds of objects whose links the pass lets go of.
  bool Unlinkable(asITypeInfo* type) {
    if (type == nullptr) return false;
    if (type == any_ || IsDictionary(type)) return true;
    return (type->GetFlags() & asOBJ_SCRIPT_OBJECT) != 0 && (type->GetFlags() & asOBJ_GC) != 0 &&
           (runs_ != nullptr || !HasDestructor(type));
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
  // an unlinkable object held by the collector and the pass alone is dead,
  // and the pass keeps its reference while it waits in the list.
  void LetGo(void* object, asITypeInfo* type) {
    if (Unlinkable(type) && References(object, type) == 2)
      dead_.emplace_back(object, type);
    else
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

  // Whether objects of the type are counted references (reference types and
  // function handles), which the pass may hold and give back; values of a
  // value type belong to their holder alone.
  static bool IsCounted(asITypeInfo* type) { return type != nullptr && (type->GetFlags() & asOBJ_REF) != 0; }

  // The reference types held by a value, with a reference of the pass's own.
  void Hold(void* object, int typeId, std::vector<std::pair<void*, asITypeInfo*>>& held) {
    if ((typeId & asTYPEID_MASK_OBJECT) == 0 || object == nullptr) return;
    asITypeInfo* type = engine_->GetTypeInfoById(typeId);
    if (!IsCounted(type)) return;
    engine_->AddRefScriptObject(object, type);
    held.emplace_back(object, type);
  }

  void UnlinkAny(CScriptAny& any) {
    std::vector<std::pair<void*, asITypeInfo*>> held;
    const int typeId = any.GetTypeId();
    asITypeInfo* type = (typeId & asTYPEID_MASK_OBJECT) != 0 ? engine_->GetTypeInfoById(typeId) : nullptr;
    void* target = nullptr;
    // Only an object of a reference type is counted: a value (a string, a
    // datetime) is the any's own copy, which its release frees, and its
    // retrieval as a handle takes nothing the pass could give back.
    if (IsCounted(type) && any.Retrieve(&target, typeId | asTYPEID_OBJHANDLE) && target != nullptr) {
      // Retrieve took a reference: it is the pass's.
      held.emplace_back(target, type);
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
  CDestructorRuns* runs_;
  asITypeInfo* any_;
  // Dictionaries as handles name the script type, in the collector the
  // add-on's own (ScriptDictionary.h).
  asITypeInfo* dictionary_;
  asITypeInfo* collectedDictionary_;
  std::unordered_map<asITypeInfo*, bool> hasDestructor_;
  std::vector<std::pair<void*, asITypeInfo*>> dead_;
};

}  // namespace

// Destructors -----------------------------------------------------------------

void CDestructorRuns::Attach(asIScriptEngine* engine) {
  Detach();
  // Run relies on how this library's release runs a script destructor: once,
  // at the last reference, in a context asked of the engine when no script
  // runs, before the count is lowered.
  if (std::strncmp(asGetLibraryVersion(), "2.35.", 5) != 0) return;
  if (engine->SetContextCallbacks(&CDestructorRuns::Request, &CDestructorRuns::Return, this) < 0) return;
  engine_ = engine;
  nestedCalls_ = static_cast<std::uintptr_t>(engine->GetEngineProperty(asEP_MAX_NESTED_CALLS));
  if (nestedCalls_ == 0) nestedCalls_ = CScriptWatchdog::kLibraryNestedCalls;
}

void CDestructorRuns::Detach() {
  if (engine_ == nullptr) return;
  engine_->SetContextCallbacks(nullptr, nullptr, nullptr);
  for (asIScriptContext* context : spare_) context->Release();
  spare_.clear();
  DropWatched();
  if (ending_ || !refused_.empty()) engine_->SetEngineProperty(asEP_MAX_NESTED_CALLS, nestedCalls_);
  refused_.clear();
  ending_ = false;
  budget_ = std::chrono::nanoseconds(0);
  keptAlive_.clear();
  overflow_ = false;
  engine_ = nullptr;
}

void CDestructorRuns::DropWatched() {
  for (auto& watched : watched_) {
    watched->watch.Disarm();
    if (!watched->inUse) watched->context->Release();
  }
  watched_.clear();
}

void CDestructorRuns::SetTimeBudget(std::chrono::nanoseconds budget, CScriptWatchdog::TClock clock) {
  budget_ = budget.count() > 0 ? budget : std::chrono::nanoseconds(0);
  clock_ = clock;
  if (ending_) return;
  for (auto& watched : watched_)
    if (!watched->inUse) watched->watch.Arm(watched->context, budget_, clock_);
}

void CDestructorRuns::BeginEnd(std::chrono::nanoseconds budget) {
  if (engine_ == nullptr || budget.count() <= 0) return;
  ending_ = true;
  endBudget_ = budget;
  endDeadline_ = (clock_ != nullptr ? clock_ : CScriptWatchdog::SteadyNanoseconds)() +
                 static_cast<std::uint64_t>(budget.count());
  for (auto& watched : watched_)
    if (!watched->inUse) watched->watch.Arm(watched->context, endBudget_, clock_);
}

void CDestructorRuns::EndEnd() {
  if (!ending_) return;
  ending_ = false;
  if (refused_.empty()) engine_->SetEngineProperty(asEP_MAX_NESTED_CALLS, nestedCalls_);
  for (auto& watched : watched_)
    if (!watched->inUse) watched->watch.Arm(watched->context, budget_, clock_);
}

CDestructorRuns::SStops CDestructorRuns::TakeStops() {
  const SStops stops = stops_;
  stops_ = SStops();
  return stops;
}

bool CDestructorRuns::EndSpent() {
  const std::uint64_t now = (clock_ != nullptr ? clock_ : CScriptWatchdog::SteadyNanoseconds)();
  return now >= endDeadline_;
}

asIScriptContext* CDestructorRuns::RequestWatched() {
  SWatched* free = nullptr;
  for (auto& watched : watched_)
    if (!watched->inUse) {
      free = watched.get();
      break;
    }
  const std::chrono::nanoseconds budget = ending_ ? endBudget_ : budget_;
  if (free == nullptr) {
    if (watched_.size() >= kMaxWatched) return nullptr;
    asIScriptContext* context = engine_->CreateContext();
    if (context == nullptr) return nullptr;
    watched_.push_back(std::make_unique<SWatched>());
    free = watched_.back().get();
    free->context = context;
    free->watch.Arm(context, budget, clock_);
  }
  if (ending_) {
    // What is left of the end's budget, no less than the quarter a watch's
    // budget may be cut to: the end lasts at most a quarter more than it.
    const std::uint64_t now = (clock_ != nullptr ? clock_ : CScriptWatchdog::SteadyNanoseconds)();
    const auto left = std::chrono::nanoseconds(endDeadline_ > now ? endDeadline_ - now : 0);
    free->watch.SetBudget(std::max(left, endBudget_ / 4));
  }
  free->inUse = true;
  free->watch.BeginRun();
  return free->context;
}

asIScriptContext* CDestructorRuns::Refuse() {
  ++stops_.givenUp;
  engine_->SetEngineProperty(asEP_MAX_NESTED_CALLS, 0);
  asIScriptContext* context = spare_.empty() ? engine_->CreateContext() : spare_.back();
  if (context == nullptr) return nullptr;
  if (!spare_.empty()) spare_.pop_back();
  refused_.push_back(context);
  return context;
}

bool CDestructorRuns::Run(asIScriptObject* object) {
  if (engine_ == nullptr || overflow_ || running_ != nullptr || keptAlive_.count(object) != 0) return false;
  // The pass's reference goes first, so that the next release is the last:
  // the library runs the destructor there, and Request takes two references
  // before it does. The release then leaves the collector's and one for the
  // pass, or more if the destructor stored a handle to the object.
  object->Release();
  running_ = object;
  runningHeld_ = false;
  object->Release();
  running_ = nullptr;
  // Without the request the object is gone while the collector still lists
  // it; Attach takes this library only, whose release always asks for it.
  if (!runningHeld_) std::abort();
  const int count = object->AddRef() - 1;
  object->Release();
  return count == 2;
}

asIScriptContext* CDestructorRuns::Request(asIScriptEngine* engine, void* self) {
  auto& runs = *static_cast<CDestructorRuns*>(self);
  if (runs.running_ != nullptr && !runs.runningHeld_) {
    runs.running_->AddRef();
    runs.running_->AddRef();
    runs.runningHeld_ = true;
  }
  if (runs.ending_ && runs.EndSpent()) return runs.Refuse();
  if (runs.ending_ || runs.budget_.count() > 0) {
    if (asIScriptContext* context = runs.RequestWatched()) return context;
    return runs.Refuse();
  }
  if (runs.spare_.empty()) return engine->CreateContext();
  asIScriptContext* context = runs.spare_.back();
  runs.spare_.pop_back();
  return context;
}

void CDestructorRuns::Return(asIScriptEngine*, asIScriptContext* context, void* self) {
  if (context == nullptr) return;
  auto& runs = *static_cast<CDestructorRuns*>(self);
  bool unknown = false;
  asIScriptObject* object = DestructorObject(*context, unknown);
  SWatched* watched = nullptr;
  for (auto& each : runs.watched_)
    if (each->context == context && each->inUse) watched = each.get();
  if (watched != nullptr && watched->watch.EndRun()) ++runs.stops_.stopped;
  // The context holds the object it ran on until it is unprepared.
  context->Unprepare();
  if (unknown) runs.overflow_ = true;
  if (object != nullptr) runs.Returned(*object);
  if (watched != nullptr) {
    watched->inUse = false;
    return;
  }
  if (auto refused = std::find(runs.refused_.begin(), runs.refused_.end(), context);
      refused != runs.refused_.end()) {
    runs.refused_.erase(refused);
    if (runs.refused_.empty() && !runs.ending_)
      runs.engine_->SetEngineProperty(asEP_MAX_NESTED_CALLS, runs.nestedCalls_);
  }
  if (runs.spare_.size() < 4)
    runs.spare_.push_back(context);
  else
    context->Release();
}

// The object a context ran a script destructor on, or null when it ran
// something else (`unknown` when it ran a destructor on an object it no
// longer names).
asIScriptObject* CDestructorRuns::DestructorObject(asIScriptContext& context, bool& unknown) {
  asIScriptFunction* function = context.GetFunction();
  asITypeInfo* type = function != nullptr ? function->GetObjectType() : nullptr;
  if (type == nullptr || (type->GetFlags() & asOBJ_SCRIPT_OBJECT) == 0) return nullptr;
  if (DestructorOf(*type) != function) return nullptr;
  auto* object = static_cast<asIScriptObject*>(context.GetThisPointer(0));
  unknown = object == nullptr;
  return object;
}

// After its destructor, an object held by more than its releaser (and, for
// the one Run releases, the two references Request took) lives on.
void CDestructorRuns::Returned(asIScriptObject& object) {
  const int count = object.AddRef() - 1;
  object.Release();
  if (count <= (&object == running_ ? 3 : 1)) return;
  if (keptAlive_.size() >= kKeptAliveLimit)
    overflow_ = true;
  else
    keptAlive_.insert(&object);
}

void UnlinkDeadObjects(asIScriptEngine* engine, CDestructorRuns* destructors) {
  CUnlinker(engine, destructors).Run();
}

}  // namespace Omber::AngelScriptEngine
