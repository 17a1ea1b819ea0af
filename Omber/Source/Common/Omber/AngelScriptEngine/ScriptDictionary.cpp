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

// The add-on's dictionary, in the script heap, holding the charge of its
// entries: the add-on's Release frees it through its virtual destructor,
// and so gives the charge back.
class CChargedDictionary final : public CScriptDictionary {
 public:
  explicit CChargedDictionary(asIScriptEngine* engine) : CScriptDictionary(engine) {}
  explicit CChargedDictionary(asBYTE* list) : CScriptDictionary(list) {}

  static CChargedDictionary* Create(asIScriptEngine* engine) {
    void* block = CScriptHeap::Allocate(sizeof(CChargedDictionary));
    return block != nullptr ? new (block) CChargedDictionary(engine) : nullptr;
  }

  // Room for an entry of this key, unless it is there already.
  bool MakeRoom(const std::string& key) { return Exists(key) || hold_.Add(EntryCost(key)); }
  void GiveBack(long long bytes) { hold_.Drop(bytes); }
  long long Held() const { return hold_.GetBytes(); }
  bool Add(long long bytes) { return hold_.Add(bytes); }
  void GiveAll() { hold_.Drop(hold_.GetBytes()); }

 private:
  CScriptHeap::CHold hold_;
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
  if (!dictionary->Add(CostOf(*dictionary))) {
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
  if (charged != nullptr && !charged->MakeRoom(key)) return nullptr;
  return (*self)[key];
}

bool Delete(const std::string& key, CScriptDictionary* self) {
  if (!self->Delete(key)) return false;
  if (CChargedDictionary* charged = Charged(self)) charged->GiveBack(EntryCost(key));
  return true;
}

void DeleteAll(CScriptDictionary* self) {
  self->DeleteAll();
  if (CChargedDictionary* charged = Charged(self)) charged->GiveAll();
}

CScriptDictionary& Assign(const CScriptDictionary& other, CScriptDictionary* self) {
  // The add-on's assignment empties the dictionary before it copies: from
  // itself it would copy nothing. What it holds stays, and so its charge.
  if (&other == self) return *self;
  CChargedDictionary* charged = Charged(self);
  if (charged == nullptr) return *self = other;
  const long long bytes = CostOf(other);
  const long long before = charged->Held();
  if (!charged->Add(bytes)) return *self;
  *self = other;
  charged->GiveBack(before);
  return *self;
}

// dictionaryValue, with the engine of the call (the add-on's own functions
// find it through the active context).
void ValueConstruct(asIScriptGeneric* gen) {
  new (gen->GetObject()) CScriptDictValue();
}
void ValueDestruct(asIScriptGeneric* gen) {
  auto* value = static_cast<CScriptDictValue*>(gen->GetObject());
  value->FreeValue(gen->GetEngine());
  value->~CScriptDictValue();
}
void ValueAssignValue(asIScriptGeneric* gen) {
  auto* value = static_cast<CScriptDictValue*>(gen->GetObject());
  value->Set(gen->GetEngine(), *static_cast<CScriptDictValue*>(gen->GetArgAddress(0)));
  gen->SetReturnAddress(value);
}
void ValueAssignAny(asIScriptGeneric* gen) {
  auto* value = static_cast<CScriptDictValue*>(gen->GetObject());
  value->Set(gen->GetEngine(), gen->GetArgAddress(0), gen->GetArgTypeId(0));
  gen->SetReturnAddress(value);
}
void ValueAssignDouble(asIScriptGeneric* gen) {
  auto* value = static_cast<CScriptDictValue*>(gen->GetObject());
  double number = gen->GetArgDouble(0);
  value->Set(gen->GetEngine(), number);
  gen->SetReturnAddress(value);
}
void ValueAssignInt(asIScriptGeneric* gen) {
  auto* value = static_cast<CScriptDictValue*>(gen->GetObject());
  asINT64 number = static_cast<asINT64>(gen->GetArgQWord(0));
  value->Set(gen->GetEngine(), number);
  gen->SetReturnAddress(value);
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
                                  asMETHOD(CScriptDictValue, FreeValue), asCALL_THISCALL);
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

// Room for an entry of `key` in `dictionary`: always when it is not charged.
bool MakeRoom(CScriptDictionary& dictionary, const std::string& key) {
  CChargedDictionary* charged = Charged(&dictionary);
  return charged == nullptr || charged->MakeRoom(key);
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
  if (!MakeRoom(dictionary, key)) return false;
  dictionary.Set(key, value, typeId);
  return true;
}

bool SetChargedEntry(CScriptDictionary& dictionary, const std::string& key, long long value) {
  if (!MakeRoom(dictionary, key)) return false;
  dictionary.Set(key, static_cast<asINT64>(value));
  return true;
}

bool SetChargedEntry(CScriptDictionary& dictionary, const std::string& key, double value) {
  if (!MakeRoom(dictionary, key)) return false;
  dictionary.Set(key, value);
  return true;
}

}  // namespace Omber::AngelScriptEngine
