#include <Omber/AngelScriptEngine/ScriptDictionary.h>

#include <Omber/AngelScriptEngine/ScriptHeap.h>

#include <angelscript.h>
#include <angelscript/scriptarray.h>
#include <angelscript/scriptdictionary.h>

#include <algorithm>
#include <new>
#include <string>

using namespace AngelScript;

namespace Omber::AngelScriptEngine {
namespace {

// Where the add-on's own registration lives: a namespace whose access bit no
// module has, so that no script names its uncharged types.
constexpr const char* kAddOnNamespace = "omber_addon";
constexpr asDWORD kAddOnAccess = 0x80000000u;

// What one entry costs on the C++ heap, as libstdc++'s unordered_map keeps
// it: the node (link, key, value, cached hash: 64 bytes) in an 80-byte
// block, and the table's buckets (one pointer per entry, doubled while it
// grows and while the old table is still held).
constexpr long long kEntryBytes = 80 + 32;
// A key longer than the string's own room takes a block of its own.
constexpr std::size_t kInlineKey = 15;
constexpr long long kBlockOverhead = 16;

long long EntryCost(const std::string& key) {
  return kEntryBytes +
         (key.size() > kInlineKey ? static_cast<long long>(key.size()) + 1 + kBlockOverhead : 0);
}

// The charge of every entry of `dictionary`.
long long CostOf(const CScriptDictionary& dictionary) {
  long long bytes = 0;
  for (const auto& entry : dictionary) bytes += EntryCost(entry.GetKey());
  return bytes;
}

// Whether a value of the type holds a reference that counts as a handle
// (ScriptHeap.h): a handle, or a value that is one. No entry (-1) and no
// value (0) hold none.
bool HoldsHandle(asIScriptEngine* engine, int typeId) {
  if (typeId <= 0) return false;
  if ((typeId & asTYPEID_OBJHANDLE) != 0) return true;
  return (typeId & asTYPEID_MASK_OBJECT) != 0 && engine != nullptr &&
         CScriptHeap::IsHandleValue(engine->GetTypeInfoById(typeId));
}

// The entries of `dictionary` that hold a handle.
long long HandlesIn(const CScriptDictionary& dictionary, asIScriptEngine* engine) {
  long long handles = 0;
  for (const auto& entry : dictionary) handles += HoldsHandle(engine, entry.GetTypeId()) ? 1 : 0;
  return handles;
}

class CChargedDictionary;

// The entries that the latest indexes of charged dictionaries on this
// thread returned (by address only: they are never read through here). A
// script assigns the entry it indexed through the reference the index
// returned; the index counted the handle the entry may get, so the
// assignment does not (AssignValue).
struct SIndexed {
  const CScriptDictValue* value = nullptr;
  const CChargedDictionary* dictionary = nullptr;
};
constexpr std::size_t kIndexedKept = 8;
thread_local SIndexed t_indexed[kIndexedKept];
thread_local std::size_t t_nextIndexed = 0;

// True once when `value` is an entry an index returned lately.
bool TakeIndexed(const CScriptDictValue* value) {
  for (SIndexed& indexed : t_indexed)
    if (indexed.value == value) {
      indexed = SIndexed{};
      return true;
    }
  return false;
}

// The add-on's dictionary, in the script heap, holding the charge of its
// entries and of the handles they hold: the add-on's Release frees it
// through its virtual destructor, and so gives them back.
//
// The handles are counted, not looked up when they go, since the
// collector lets go of a dead dictionary's values through the add-on's own
// release: each entry that holds a handle, or may hold one once assigned
// through an index, is counted once. What an index counted for an entry
// that then got no handle (a read, a number) is given back from time to
// time (Settle), after as many indexes as an eighth of the entries, so
// that the count stays near what the entries hold in amortised constant
// time.
class CChargedDictionary final : public CScriptDictionary {
 public:
  explicit CChargedDictionary(asIScriptEngine* engine) : CScriptDictionary(engine) {}
  explicit CChargedDictionary(asBYTE* list) : CScriptDictionary(list) {}
  ~CChargedDictionary() override {
    hold_.DropHandles(handles_);
    for (SIndexed& indexed : t_indexed)
      if (indexed.dictionary == this) indexed = SIndexed{};
  }

  static CChargedDictionary* Create(asIScriptEngine* engine) {
    void* block = CScriptHeap::Allocate(sizeof(CChargedDictionary));
    return block != nullptr ? new (block) CChargedDictionary(engine) : nullptr;
  }

  // Room for an entry of this key, unless it is there already.
  bool MakeRoom(const std::string& key) { return Exists(key) || hold_.Add(EntryCost(key)); }
  // The same, knowing the entry's type id (-1: there is none).
  bool MakeRoom(const std::string& key, int typeId) { return typeId != -1 || hold_.Add(EntryCost(key)); }
  void GiveBack(long long bytes) { hold_.Drop(bytes); }
  long long Held() const { return hold_.GetBytes(); }
  bool Add(long long bytes) { return hold_.Add(bytes); }
  void GiveAll() { hold_.Drop(hold_.GetBytes()); }

  long long HandlesOf(const CScriptDictionary& dictionary) const { return HandlesIn(dictionary, engine); }
  bool HoldsHandleAt(const std::string& key) const { return HoldsHandle(engine, GetTypeId(key)); }
  // Counts `handles` more; false, with "Out of memory" raised, past the cap.
  bool CountHandles(long long handles) {
    if (!hold_.AddHandles(handles)) return false;
    handles_ += handles;
    return true;
  }
  void UncountHandles(long long handles) {
    handles = std::min(handles, handles_);
    hold_.DropHandles(handles);
    handles_ -= handles;
  }
  // After the entries are gone.
  void UncountAll() { UncountHandles(handles_); }

  // Sets the entry of `key` with `set`, to a value of `typeId`: false, with
  // nothing set, past the limit or the cap of handles.
  template <typename TSet>
  bool Put(const std::string& key, int typeId, TSet set) {
    const bool holds = HoldsHandle(engine, typeId);
    const int heldType = GetTypeId(key);
    const bool held = HoldsHandle(engine, heldType);
    const bool added = holds && !held;
    if (added && !CountHandles(1)) return false;
    if (!MakeRoom(key, heldType)) {
      if (added) UncountHandles(1);
      return false;
    }
    set();
    if (held && !holds) UncountHandles(1);
    return true;
  }

  // The entry of `key` for the script to read or assign, counted as a
  // handle unless it holds one; null, with "Out of memory" raised, past the
  // limit or the cap.
  CScriptDictValue* Index(const std::string& key) {
    const int heldType = GetTypeId(key);
    const bool counted = HoldsHandle(engine, heldType);
    if (!counted) {
      if (indexed_ >= kSettleAfter + GetSize() / 8) Settle();
      if (!CountHandles(1)) return nullptr;
      ++indexed_;
    }
    if (!MakeRoom(key, heldType)) {
      if (!counted) UncountHandles(1);
      return nullptr;
    }
    CScriptDictValue* value = (*this)[key];
    t_indexed[t_nextIndexed] = SIndexed{value, this};
    t_nextIndexed = (t_nextIndexed + 1) % kIndexedKept;
    return value;
  }

 private:
  // Gives back what indexes counted for entries that hold no handle, but
  // for those indexed lately, which the script may still assign.
  void Settle() {
    long long held = HandlesIn(*this, engine);
    for (const SIndexed& indexed : t_indexed) held += indexed.dictionary == this ? 1 : 0;
    if (handles_ > held) UncountHandles(handles_ - held);
    indexed_ = 0;
  }

  static constexpr long long kSettleAfter = 1024;
  CScriptHeap::CHold hold_;
  // The handles counted, and the entries indexed since the last Settle.
  long long handles_ = 0;
  long long indexed_ = 0;
};

// Every dictionary a script reaches is charged; one made with the add-on's
// own Create by native code is not (what it holds is the native's concern).
CChargedDictionary* Charged(CScriptDictionary* dictionary) {
  return dynamic_cast<CChargedDictionary*>(dictionary);
}

// "dictionary@ f()", also when native code makes one (CreateScriptObject).
void Factory(asIScriptGeneric* gen) {
  *static_cast<CScriptDictionary**>(gen->GetAddressOfReturnLocation()) =
      CChargedDictionary::Create(gen->GetEngine());
}

// "dictionary@ f(int&in) {repeat {string, ?}}": the list's entries are
// charged once made (a list is part of the script, of bounded size).
CScriptDictionary* ListFactory(asBYTE* list) {
  void* block = CScriptHeap::Allocate(sizeof(CChargedDictionary));
  if (block == nullptr) return nullptr;
  auto* dictionary = new (block) CChargedDictionary(list);
  if (!dictionary->CountHandles(dictionary->HandlesOf(*dictionary)) ||
      !dictionary->Add(CostOf(*dictionary))) {
    dictionary->Release();
    return nullptr;
  }
  return dictionary;
}

void Set(const std::string& key, void* value, int typeId, CScriptDictionary* self) {
  SetChargedEntry(*self, key, value, typeId);
}
void SetInt(const std::string& key, const asINT64& value, CScriptDictionary* self) {
  SetChargedEntry(*self, key, static_cast<long long>(value));
}
void SetDouble(const std::string& key, const double& value, CScriptDictionary* self) {
  SetChargedEntry(*self, key, value);
}

CScriptDictValue* Index(const std::string& key, CScriptDictionary* self) {
  CChargedDictionary* charged = Charged(self);
  return charged != nullptr ? charged->Index(key) : (*self)[key];
}

bool Delete(const std::string& key, CScriptDictionary* self) {
  CChargedDictionary* charged = Charged(self);
  const bool held = charged != nullptr && charged->HoldsHandleAt(key);
  if (!self->Delete(key)) return false;
  if (charged != nullptr) {
    charged->GiveBack(EntryCost(key));
    if (held) charged->UncountHandles(1);
  }
  return true;
}

void DeleteAll(CScriptDictionary* self) {
  self->DeleteAll();
  if (CChargedDictionary* charged = Charged(self)) {
    charged->GiveAll();
    charged->UncountAll();
  }
}

CScriptDictionary& Assign(const CScriptDictionary& other, CScriptDictionary* self) {
  // The add-on's assignment empties the dictionary before it copies: from
  // itself it would copy nothing. What it holds stays, and so its charge.
  if (&other == self) return *self;
  CChargedDictionary* charged = Charged(self);
  if (charged == nullptr) return *self = other;
  const long long bytes = CostOf(other);
  const long long handles = charged->HandlesOf(other);
  const long long before = charged->Held();
  if (!charged->Add(bytes)) return *self;
  // What the entries held before goes with them.
  charged->UncountAll();
  if (!charged->CountHandles(handles)) {
    self->DeleteAll();
    charged->GiveAll();
    return *self;
  }
  *self = other;
  charged->GiveBack(before);
  return *self;
}

// dictionaryValue, with the engine of the call (the add-on's own functions
// find it through the active context). A value of its own (a variable, a
// member, an array's element) that holds a handle counts it against the
// current charge; a dictionary's entry, which its index counted, does not.
void ValueConstruct(asIScriptGeneric* gen) {
  new (gen->GetObject()) CScriptDictValue();
}
// Lets go of the value's content, and of its handle.
void FreeValue(CScriptDictValue& value, asIScriptEngine* engine) {
  const bool held = HoldsHandle(engine, value.GetTypeId());
  value.FreeValue(engine);
  if (held) CScriptHeap::GiveHandles(CScriptHeap::GetCurrent(), 1);
}
void ValueDestruct(asIScriptGeneric* gen) {
  auto* value = static_cast<CScriptDictValue*>(gen->GetObject());
  FreeValue(*value, gen->GetEngine());
  value->~CScriptDictValue();
}
void ValueReleaseReferences(asIScriptEngine* engine, CScriptDictValue* value) {
  FreeValue(*value, engine);
}
// Sets the value with `set`, to one of `typeId`: nothing, with "Out of
// memory" raised, past the cap of handles.
template <typename TSet>
void AssignValue(asIScriptGeneric* gen, int typeId, TSet set) {
  auto* value = static_cast<CScriptDictValue*>(gen->GetObject());
  asIScriptEngine* engine = gen->GetEngine();
  if (TakeIndexed(value)) {
    set(*value, engine);
    gen->SetReturnAddress(value);
    return;
  }
  const bool held = HoldsHandle(engine, value->GetTypeId());
  const bool holds = HoldsHandle(engine, typeId);
  if (holds && !held && !CScriptHeap::CHold().AddHandles(1)) {
    gen->SetReturnAddress(value);
    return;
  }
  set(*value, engine);
  if (held && !holds) CScriptHeap::GiveHandles(CScriptHeap::GetCurrent(), 1);
  gen->SetReturnAddress(value);
}
void ValueAssignValue(asIScriptGeneric* gen) {
  auto& other = *static_cast<CScriptDictValue*>(gen->GetArgAddress(0));
  // The add-on's Set frees the value before it copies the other's: a value
  // assigned to itself stays as it is.
  if (&other == gen->GetObject()) {
    gen->SetReturnAddress(gen->GetObject());
    return;
  }
  AssignValue(gen, other.GetTypeId(),
              [&](CScriptDictValue& value, asIScriptEngine* engine) { value.Set(engine, other); });
}
void ValueAssignAny(asIScriptGeneric* gen) {
  AssignValue(gen, gen->GetArgTypeId(0), [&](CScriptDictValue& value, asIScriptEngine* engine) {
    value.Set(engine, gen->GetArgAddress(0), gen->GetArgTypeId(0));
  });
}
void ValueAssignDouble(asIScriptGeneric* gen) {
  AssignValue(gen, asTYPEID_DOUBLE, [&](CScriptDictValue& value, asIScriptEngine* engine) {
    double number = gen->GetArgDouble(0);
    value.Set(engine, number);
  });
}
void ValueAssignInt(asIScriptGeneric* gen) {
  AssignValue(gen, asTYPEID_INT64, [&](CScriptDictValue& value, asIScriptEngine* engine) {
    asINT64 number = static_cast<asINT64>(gen->GetArgQWord(0));
    value.Set(engine, number);
  });
}
void ValueCast(asIScriptGeneric* gen) {
  auto* value = static_cast<CScriptDictValue*>(gen->GetObject());
  value->Get(gen->GetEngine(), gen->GetArgAddress(0), gen->GetArgTypeId(0));
}
void ValueToInt(asIScriptGeneric* gen) {
  auto* value = static_cast<CScriptDictValue*>(gen->GetObject());
  asINT64 number = 0;
  value->Get(gen->GetEngine(), number);
  gen->SetReturnQWord(static_cast<asQWORD>(number));
}
void ValueToDouble(asIScriptGeneric* gen) {
  auto* value = static_cast<CScriptDictValue*>(gen->GetObject());
  double number = 0;
  value->Get(gen->GetEngine(), number);
  gen->SetReturnDouble(number);
}

void RegisterValue(asIScriptEngine* engine) {
  const char* type = "dictionaryValue";
  engine->RegisterObjectType(type, sizeof(CScriptDictValue),
                             asOBJ_VALUE | asOBJ_ASHANDLE | asOBJ_GC | asGetTypeTraits<CScriptDictValue>());
  engine->RegisterObjectBehaviour(type, asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(ValueConstruct),
                                  asCALL_GENERIC);
  engine->RegisterObjectBehaviour(type, asBEHAVE_DESTRUCT, "void f()", asFUNCTION(ValueDestruct),
                                  asCALL_GENERIC);
  engine->RegisterObjectBehaviour(type, asBEHAVE_ENUMREFS, "void f(int&in)",
                                  asMETHOD(CScriptDictValue, EnumReferences), asCALL_THISCALL);
  engine->RegisterObjectBehaviour(type, asBEHAVE_RELEASEREFS, "void f(int&in)",
                                  asFUNCTION(ValueReleaseReferences), asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod(type, "dictionaryValue &opAssign(const dictionaryValue &in)",
                               asFUNCTION(ValueAssignValue), asCALL_GENERIC);
  engine->RegisterObjectMethod(type, "dictionaryValue &opHndlAssign(const ?&in)", asFUNCTION(ValueAssignAny),
                               asCALL_GENERIC);
  engine->RegisterObjectMethod(type, "dictionaryValue &opHndlAssign(const dictionaryValue &in)",
                               asFUNCTION(ValueAssignValue), asCALL_GENERIC);
  engine->RegisterObjectMethod(type, "dictionaryValue &opAssign(const ?&in)", asFUNCTION(ValueAssignAny),
                               asCALL_GENERIC);
  engine->RegisterObjectMethod(type, "dictionaryValue &opAssign(double)", asFUNCTION(ValueAssignDouble),
                               asCALL_GENERIC);
  engine->RegisterObjectMethod(type, "dictionaryValue &opAssign(int64)", asFUNCTION(ValueAssignInt),
                               asCALL_GENERIC);
  engine->RegisterObjectMethod(type, "void opCast(?&out)", asFUNCTION(ValueCast), asCALL_GENERIC);
  engine->RegisterObjectMethod(type, "void opConv(?&out)", asFUNCTION(ValueCast), asCALL_GENERIC);
  engine->RegisterObjectMethod(type, "int64 opConv()", asFUNCTION(ValueToInt), asCALL_GENERIC);
  engine->RegisterObjectMethod(type, "double opConv()", asFUNCTION(ValueToDouble), asCALL_GENERIC);
}

void RegisterDictionary(asIScriptEngine* engine) {
  const char* type = "dictionary";
  engine->RegisterObjectType(type, sizeof(CScriptDictionary), asOBJ_REF | asOBJ_GC);
  engine->RegisterObjectBehaviour(type, asBEHAVE_FACTORY, "dictionary@ f()", asFUNCTION(Factory),
                                  asCALL_GENERIC);
  engine->RegisterObjectBehaviour(type, asBEHAVE_LIST_FACTORY, "dictionary @f(int &in) {repeat {string, ?}}",
                                  asFUNCTION(ListFactory), asCALL_CDECL);
  engine->RegisterObjectBehaviour(type, asBEHAVE_ADDREF, "void f()", asMETHOD(CScriptDictionary, AddRef),
                                  asCALL_THISCALL);
  engine->RegisterObjectBehaviour(type, asBEHAVE_RELEASE, "void f()", asMETHOD(CScriptDictionary, Release),
                                  asCALL_THISCALL);
  engine->RegisterObjectMethod(type, "dictionary &opAssign(const dictionary &in)", asFUNCTION(Assign),
                               asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod(type, "void set(const string &in, const ?&in)", asFUNCTION(Set),
                               asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod(type, "bool get(const string &in, ?&out) const",
                               asMETHODPR(CScriptDictionary, Get, (const dictKey_t&, void*, int) const, bool),
                               asCALL_THISCALL);
  engine->RegisterObjectMethod(type, "void set(const string &in, const int64&in)", asFUNCTION(SetInt),
                               asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod(type, "bool get(const string &in, int64&out) const",
                               asMETHODPR(CScriptDictionary, Get, (const dictKey_t&, asINT64&) const, bool),
                               asCALL_THISCALL);
  engine->RegisterObjectMethod(type, "void set(const string &in, const double&in)", asFUNCTION(SetDouble),
                               asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod(type, "bool get(const string &in, double&out) const",
                               asMETHODPR(CScriptDictionary, Get, (const dictKey_t&, double&) const, bool),
                               asCALL_THISCALL);
  engine->RegisterObjectMethod(type, "bool exists(const string &in) const",
                               asMETHOD(CScriptDictionary, Exists), asCALL_THISCALL);
  engine->RegisterObjectMethod(type, "bool isEmpty() const", asMETHOD(CScriptDictionary, IsEmpty),
                               asCALL_THISCALL);
  engine->RegisterObjectMethod(type, "uint getSize() const", asMETHOD(CScriptDictionary, GetSize),
                               asCALL_THISCALL);
  engine->RegisterObjectMethod(type, "bool delete(const string &in)", asFUNCTION(Delete),
                               asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod(type, "void deleteAll()", asFUNCTION(DeleteAll), asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod(type, "array<string> @getKeys() const", asMETHOD(CScriptDictionary, GetKeys),
                               asCALL_THISCALL);
  engine->RegisterObjectMethod(type, "dictionaryValue &opIndex(const string &in)", asFUNCTION(Index),
                               asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod(
      type, "const dictionaryValue &opIndex(const string &in) const",
      asMETHODPR(CScriptDictionary, operator[], (const dictKey_t&) const, const CScriptDictValue*),
      asCALL_THISCALL);
  engine->RegisterObjectBehaviour(type, asBEHAVE_GETREFCOUNT, "int f()",
                                  asMETHOD(CScriptDictionary, GetRefCount), asCALL_THISCALL);
  engine->RegisterObjectBehaviour(type, asBEHAVE_SETGCFLAG, "void f()",
                                  asMETHOD(CScriptDictionary, SetGCFlag), asCALL_THISCALL);
  engine->RegisterObjectBehaviour(type, asBEHAVE_GETGCFLAG, "bool f()",
                                  asMETHOD(CScriptDictionary, GetGCFlag), asCALL_THISCALL);
  engine->RegisterObjectBehaviour(type, asBEHAVE_ENUMREFS, "void f(int&in)",
                                  asMETHOD(CScriptDictionary, EnumReferences), asCALL_THISCALL);
  engine->RegisterObjectBehaviour(type, asBEHAVE_RELEASEREFS, "void f(int&in)",
                                  asMETHOD(CScriptDictionary, ReleaseAllReferences), asCALL_THISCALL);
}

// Sets the entry of `key` with `set` (a value of `typeId`), charged when the
// dictionary is.
template <typename TSet>
bool PutEntry(CScriptDictionary& dictionary, const std::string& key, int typeId, TSet set) {
  CChargedDictionary* charged = Charged(&dictionary);
  if (charged == nullptr) {
    set();
    return true;
  }
  return charged->Put(key, typeId, set);
}

}  // namespace

void RegisterChargedDictionary(asIScriptEngine* engine) {
  // The add-on's registration makes the record its constructors use, with
  // the collector's type for every dictionary.
  const std::string previousNamespace = engine->GetDefaultNamespace();
  const asDWORD previousAccess = engine->SetDefaultAccessMask(kAddOnAccess);
  engine->SetDefaultNamespace(kAddOnNamespace);
  RegisterScriptDictionary(engine);
  engine->SetDefaultNamespace(previousNamespace.c_str());
  engine->SetDefaultAccessMask(previousAccess);

  RegisterValue(engine);
  RegisterDictionary(engine);
}

CScriptDictionary* CreateChargedDictionary(asIScriptEngine* engine) {
  return CChargedDictionary::Create(engine);
}

asITypeInfo* FindCollectedDictionaryType(asIScriptEngine* engine) {
  return engine->GetTypeInfoByDecl((std::string(kAddOnNamespace) + "::dictionary").c_str());
}

bool SetChargedEntry(CScriptDictionary& dictionary, const std::string& key, void* value, int typeId) {
  return PutEntry(dictionary, key, typeId, [&] { dictionary.Set(key, value, typeId); });
}

bool SetChargedEntry(CScriptDictionary& dictionary, const std::string& key, long long value) {
  return PutEntry(dictionary, key, asTYPEID_INT64, [&] { dictionary.Set(key, static_cast<asINT64>(value)); });
}

bool SetChargedEntry(CScriptDictionary& dictionary, const std::string& key, double value) {
  return PutEntry(dictionary, key, asTYPEID_DOUBLE, [&] { dictionary.Set(key, value); });
}

}  // namespace Omber::AngelScriptEngine
