/*
 * Binds the add-on's CScriptArray to scripts as array<T>, with small functions between the script
 * and the methods that change an array or compare its elements. RegisterGuardedArray gives these
 * functions to the engine: changes run through Change, find and equality through Read, and the
 * factories call Create directly. Change and Read hold a CBusy while they run, which enters the
 * array in a per-thread list when scripts may be called. A change that finds its array in that
 * list is refused, and a counter of refusals carries the failure out to the operations around it.
 */
#include <Omber/AngelScriptEngine/ScriptArray.h>

#include <Omber/AngelScriptEngine/ScriptHeap.h>

#include <angelscript.h>
#include <angelscript/scriptarray.h>

using namespace AngelScript;

namespace Omber::AngelScriptEngine {
namespace {

// The user data number under which the add-on keeps its per-type cache of
// comparison functions (allocated with the array's memory functions).
constexpr asPWORD kArrayCache = 1000;

// With no script running on this thread there is no active context, and nothing is raised.
void RaiseInScript(const char* text) {
  if (asIScriptContext* context = asGetActiveContext()) context->SetException(text);
}

// Whether the array's operations may call scripts: those of arrays of
// objects or handles (constructors, assignments, comparisons, the
// destructors of what they release).
bool CallsBack(const CScriptArray& array) {
  // The mask covers the bits of registered types, script classes and template instances. The id of
  // int has none of them, so array<int> gives false; a handle's id keeps the bits of its type, so
  // array<Foo@> gives true like array<Foo>.
  return (array.GetElementTypeId() & asTYPEID_MASK_OBJECT) != 0;
}

// The arrays whose operations are running on this thread (innermost last).
// Operations nest as deeply as scripts do (the library allows about 100
// nested executions); past this many, a further one is refused.
constexpr int kMaxBusy = 512;
// Entries 0 to t_busyCount - 1 are valid. They are plain pointers that hold no reference. One
// array can stand in several entries, as when a find calls an opEquals that searches the same
// array again.
thread_local const CScriptArray* t_busy[kMaxBusy];
thread_local int t_busyCount = 0;
// The operations refused on this thread so far: a refusal inside a
// callback ends only that callback (the add-on goes on without its result),
// so each operation around it fails with the same exception once it
// returns, up to the script that started it.
thread_local unsigned t_refusals = 0;

// Looks at all running operations, not just the innermost: a sort of A may call a script that
// works on B and comes back to A from there.
bool IsBusy(const CScriptArray& array) {
  for (int i = 0; i < t_busyCount; ++i)
    if (t_busy[i] == &array) return true;
  return false;
}

// Marks an array's operation running for its life; false (with the
// exception raised) when it may not start.
class CBusy {
 public:
  // A change is tested against the list before callsBack is looked at, so an operation that calls
  // no script itself can be refused too. While an array<int> is sorted by a script function, an
  // insertLast from that function has callsBack false but still finds the array in the list.
  CBusy(const CScriptArray& array, bool change, bool callsBack) {
    if (change && t_busyCount > 0 && IsBusy(array)) {
      Refuse();
      return;
    }
    if (!callsBack) return;
    // Index 511 is the last usable one; at a count of 512 the write below would fall past the end
    // of t_busy. This is the one way a read can be refused.
    if (t_busyCount >= kMaxBusy) {
      Refuse();
      return;
    }
    t_busy[t_busyCount++] = &array;
    marked_ = true;
    refusalsBefore_ = t_refusals;
  }
  // Marks end in the reverse order of their start, so lowering the count takes off this object's
  // own entry. Example: a sort starts with t_refusals at 4, and its comparison tries a resize,
  // which Refuse counts as 5. The exception ends the comparison, the sort runs to its end, and
  // here 5 differs from 4, so the exception is raised again for the script that called the sort.
  ~CBusy() {
    if (!marked_) return;
    --t_busyCount;
    if (t_refusals != refusalsBefore_) RaiseInScript(kArrayInUse);
  }
  CBusy(const CBusy&) = delete;
  CBusy& operator=(const CBusy&) = delete;
  bool Refused() const { return refused_; }

 private:
  // Leaves marked_ false, so the destructor of a refused operation takes nothing off the list.
  void Refuse() {
    RaiseInScript(kArrayInUse);
    ++t_refusals;
    refused_ = true;
  }

  bool marked_ = false;
  bool refused_ = false;
  unsigned refusalsBefore_ = 0;
};

// A change of the array, with what it allocates charged as the array's own.
template <class F>
void Change(CScriptArray* self, F&& change, bool callsBack = false) {
  // CallsBack judges by the elements; callsBack adds the case where an argument is itself a script
  // function. Since busy is declared before scope, a refused change opens no charge scope, and the
  // scope has closed by the time busy's destructor raises its exception.
  CBusy busy(*self, true, callsBack || CallsBack(*self));
  if (busy.Refused()) return;
  CScriptHeap::CArrayScope scope(self->GetArrayObjectType());
  change();
}

// A read that calls back (comparisons): the array may not change meanwhile.
template <class F>
auto Read(const CScriptArray* self, F&& read) -> decltype(read()) {
  CBusy busy(*self, false, CallsBack(*self));
  // A refused read still has to return something: 0 for the finds and false for Equals, along with
  // the exception.
  if (busy.Refused()) return decltype(read())();
  return read();
}

// The factories need no CBusy, as scripts hold no handle to the array before Create returns. The
// scope spans the whole of Create, so that the buffer and the elements made in it fall under the
// same charge.
CScriptArray* Factory(asITypeInfo* type) {
  CScriptHeap::CArrayScope scope(type);
  return CScriptArray::Create(type);
}
CScriptArray* FactoryOfLength(asITypeInfo* type, asUINT length) {
  CScriptHeap::CArrayScope scope(type);
  return CScriptArray::Create(type, length);
}
CScriptArray* FactoryOfValue(asITypeInfo* type, asUINT length, void* value) {
  CScriptHeap::CArrayScope scope(type);
  return CScriptArray::Create(type, length, value);
}
CScriptArray* ListFactory(asITypeInfo* type, void* list) {
  CScriptHeap::CArrayScope scope(type);
  return CScriptArray::Create(type, list);
}

// In this and the following functions self comes last because they are registered as
// asCALL_CDECL_OBJLAST. Assigning an array to itself skips Change, so it raises nothing even while
// the array is busy.
CScriptArray& Assign(const CScriptArray& other, CScriptArray* self) {
  if (&other != self) Change(self, [&] { *self = other; });
  return *self;
}
void InsertAt(asUINT index, void* value, CScriptArray* self) {
  Change(self, [&] { self->InsertAt(index, value); });
}
void InsertArrayAt(asUINT index, const CScriptArray& other, CScriptArray* self) {
  Change(self, [&] { self->InsertAt(index, other); });
}
void InsertLast(void* value, CScriptArray* self) {
  Change(self, [&] { self->InsertLast(value); });
}
// Releasing an element may run a script's destructor, so a removal can call back as well.
void RemoveAt(asUINT index, CScriptArray* self) {
  Change(self, [&] { self->RemoveAt(index); });
}
void RemoveLast(CScriptArray* self) {
  Change(self, [&] { self->RemoveLast(); });
}
void RemoveRange(asUINT start, asUINT count, CScriptArray* self) {
  Change(self, [&] { self->RemoveRange(start, count); });
}
// The length stays the same, but the elements may move to a new buffer, which pointers held by a
// running sort would not survive.
void Reserve(asUINT length, CScriptArray* self) {
  Change(self, [&] { self->Reserve(length); });
}
void Resize(asUINT length, CScriptArray* self) {
  Change(self, [&] { self->Resize(length); });
}
void Reverse(CScriptArray* self) {
  Change(self, [&] { self->Reverse(); });
}
void SortAsc(CScriptArray* self) {
  Change(self, [&] { self->SortAsc(); });
}
void SortAscRange(asUINT start, asUINT count, CScriptArray* self) {
  Change(self, [&] { self->SortAsc(start, count); });
}
void SortDesc(CScriptArray* self) {
  Change(self, [&] { self->SortDesc(); });
}
void SortDescRange(asUINT start, asUINT count, CScriptArray* self) {
  Change(self, [&] { self->SortDesc(start, count); });
}
// Without the last argument an array<int> would go unmarked, and less could resize it in the
// middle of the sort.
void SortWith(asIScriptFunction* less, asUINT start, asUINT count, CScriptArray* self) {
  // The comparison is a script whatever the elements are.
  Change(
      self, [&] { self->Sort(less, start, count); }, true);
}
int Find(void* value, const CScriptArray* self) {
  return Read(self, [&] { return self->Find(value); });
}
int FindFrom(asUINT start, void* value, const CScriptArray* self) {
  return Read(self, [&] { return self->Find(start, value); });
}
bool Equals(const CScriptArray& other, const CScriptArray* self) {
  return Read(self, [&] { return *self == other; });
}

// Whether an array of the template instance's subtype can be made: its
// elements need a default constructor (values) or factory (references);
// an array that can hold no cycle is not collected.
bool TemplateCallback(asITypeInfo* type, bool& dontCollect) {
  const int element = type->GetSubTypeId();
  if (element == asTYPEID_VOID) return false;
  asIScriptEngine* engine = type->GetEngine();
  // Primitives have to leave here: GetTypeInfoById gives null for them, and sub is dereferenced
  // below.
  if ((element & asTYPEID_MASK_OBJECT) == 0) {
    dontCollect = true;
    return true;
  }
  asITypeInfo* sub = engine->GetTypeInfoById(element);
  const asDWORD flags = sub->GetFlags();
  // A handle slot starts out null, so no constructor or factory is looked for: array<Foo@> can be
  // made where array<Foo> is refused.
  if ((element & asTYPEID_OBJHANDLE) != 0) {
    // A handle to a type that is not collected holds no cycle, unless it is
    // a script class another class may derive from.
    if ((flags & asOBJ_GC) == 0 && ((flags & asOBJ_SCRIPT_OBJECT) == 0 || (flags & asOBJ_NOINHERIT) != 0))
      dontCollect = true;
    return true;
  }
  // A POD value type passes without a search, as it may have no constructor registered.
  if ((flags & asOBJ_VALUE) != 0 && (flags & asOBJ_POD) == 0) {
    bool found = false;
    for (asUINT n = 0; n < sub->GetBehaviourCount() && !found; ++n) {
      asEBehaviours behaviour;
      asIScriptFunction* function = sub->GetBehaviourByIndex(n, &behaviour);
      found = behaviour == asBEHAVE_CONSTRUCT && function->GetParamCount() == 0;
    }
    if (!found) {
      engine->WriteMessage("array", 0, 0, asMSGTYPE_ERROR, "The subtype has no default constructor");
      return false;
    }
  } else if ((flags & asOBJ_REF) != 0) {
    bool found = false;
    // With this engine property on, the factories are not looked at and found stays false: an
    // array of a reference type is then refused, and only one of handles remains.
    if (!engine->GetEngineProperty(asEP_DISALLOW_VALUE_ASSIGN_FOR_REF_TYPE))
      for (asUINT n = 0; n < sub->GetFactoryCount() && !found; ++n)
        found = sub->GetFactoryByIndex(n)->GetParamCount() == 0;
    if (!found) {
      engine->WriteMessage("array", 0, 0, asMSGTYPE_ERROR, "The subtype has no default factory");
      return false;
    }
  }
  if ((flags & asOBJ_GC) == 0) dontCollect = true;
  return true;
}

// The engine calls this when a type goes away. A type whose arrays made no cache has a null
// pointer here. The cache comes from the array's memory functions, so it goes back through
// CScriptHeap::Free and not through free or delete.
void FreeArrayCache(asITypeInfo* type) {
  if (void* cache = type->GetUserData(kArrayCache)) CScriptHeap::Free(cache);
}

}  // namespace

// The order matters: the type comes before its behaviours and methods, the funcdef less before the
// sort that names it, and RegisterDefaultArrayType after the type it refers to.
void RegisterGuardedArray(asIScriptEngine* engine) {
  const char* const t = "array<T>";
  engine->SetTypeInfoUserDataCleanupCallback(FreeArrayCache, kArrayCache);
  // The flag asOBJ_GC obliges the type to have the five collector behaviours registered below,
  // from asBEHAVE_GETREFCOUNT to asBEHAVE_RELEASEREFS.
  engine->RegisterObjectType("array<class T>", 0, asOBJ_REF | asOBJ_GC | asOBJ_TEMPLATE);
  engine->RegisterObjectBehaviour(t, asBEHAVE_TEMPLATE_CALLBACK, "bool f(int&in, bool&out)",
                                  asFUNCTION(TemplateCallback), asCALL_CDECL);
  engine->RegisterObjectBehaviour(t, asBEHAVE_FACTORY, "array<T>@ f(int&in)", asFUNCTION(Factory),
                                  asCALL_CDECL);
  engine->RegisterObjectBehaviour(t, asBEHAVE_FACTORY, "array<T>@ f(int&in, uint length) explicit",
                                  asFUNCTION(FactoryOfLength), asCALL_CDECL);
  engine->RegisterObjectBehaviour(t, asBEHAVE_FACTORY, "array<T>@ f(int&in, uint length, const T &in value)",
                                  asFUNCTION(FactoryOfValue), asCALL_CDECL);
  engine->RegisterObjectBehaviour(t, asBEHAVE_LIST_FACTORY,
                                  "array<T>@ f(int&in type, int&in list) {repeat T}", asFUNCTION(ListFactory),
                                  asCALL_CDECL);
  engine->RegisterObjectBehaviour(t, asBEHAVE_ADDREF, "void f()", asMETHOD(CScriptArray, AddRef),
                                  asCALL_THISCALL);
  engine->RegisterObjectBehaviour(t, asBEHAVE_RELEASE, "void f()", asMETHOD(CScriptArray, Release),
                                  asCALL_THISCALL);
  engine->RegisterObjectMethod(t, "T &opIndex(uint index)", asMETHODPR(CScriptArray, At, (asUINT), void*),
                               asCALL_THISCALL);
  engine->RegisterObjectMethod(t, "const T &opIndex(uint index) const",
                               asMETHODPR(CScriptArray, At, (asUINT) const, const void*), asCALL_THISCALL);
  engine->RegisterObjectMethod(t, "array<T> &opAssign(const array<T>&in)", asFUNCTION(Assign),
                               asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod(t, "void insertAt(uint index, const T&in value)", asFUNCTION(InsertAt),
                               asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod(t, "void insertAt(uint index, const array<T>& arr)", asFUNCTION(InsertArrayAt),
                               asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod(t, "void insertLast(const T&in value)", asFUNCTION(InsertLast),
                               asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod(t, "void removeAt(uint index)", asFUNCTION(RemoveAt), asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod(t, "void removeLast()", asFUNCTION(RemoveLast), asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod(t, "void removeRange(uint start, uint count)", asFUNCTION(RemoveRange),
                               asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod(t, "uint length() const", asMETHOD(CScriptArray, GetSize), asCALL_THISCALL);
  engine->RegisterObjectMethod(t, "void reserve(uint length)", asFUNCTION(Reserve), asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod(t, "void resize(uint length)", asFUNCTION(Resize), asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod(t, "void sortAsc()", asFUNCTION(SortAsc), asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod(t, "void sortAsc(uint startAt, uint count)", asFUNCTION(SortAscRange),
                               asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod(t, "void sortDesc()", asFUNCTION(SortDesc), asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod(t, "void sortDesc(uint startAt, uint count)", asFUNCTION(SortDescRange),
                               asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod(t, "void reverse()", asFUNCTION(Reverse), asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod(t, "int find(const T&in if_handle_then_const value) const", asFUNCTION(Find),
                               asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod(t, "int find(uint startAt, const T&in if_handle_then_const value) const",
                               asFUNCTION(FindFrom), asCALL_CDECL_OBJLAST);
  // Compares addresses and calls no opEquals, so it is registered without going through Read.
  engine->RegisterObjectMethod(t, "int findByRef(const T&in if_handle_then_const value) const",
                               asMETHODPR(CScriptArray, FindByRef, (void*) const, int), asCALL_THISCALL);
  engine->RegisterObjectMethod(t, "int findByRef(uint startAt, const T&in if_handle_then_const value) const",
                               asMETHODPR(CScriptArray, FindByRef, (asUINT, void*) const, int),
                               asCALL_THISCALL);
  engine->RegisterObjectMethod(t, "bool opEquals(const array<T>&in) const", asFUNCTION(Equals),
                               asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod(t, "bool isEmpty() const", asMETHOD(CScriptArray, IsEmpty), asCALL_THISCALL);
  engine->RegisterFuncdef(
      "bool array<T>::less(const T&in if_handle_then_const a, const T&in if_handle_then_const b)");
  // The default count uint(-1) is 4294967295, which the add-on cuts to the elements there are, so
  // sort(f) covers the whole array.
  engine->RegisterObjectMethod(t, "void sort(const less &in, uint startAt = 0, uint count = uint(-1))",
                               asFUNCTION(SortWith), asCALL_CDECL_OBJLAST);
  engine->RegisterObjectBehaviour(t, asBEHAVE_GETREFCOUNT, "int f()", asMETHOD(CScriptArray, GetRefCount),
                                  asCALL_THISCALL);
  engine->RegisterObjectBehaviour(t, asBEHAVE_SETGCFLAG, "void f()", asMETHOD(CScriptArray, SetFlag),
                                  asCALL_THISCALL);
  engine->RegisterObjectBehaviour(t, asBEHAVE_GETGCFLAG, "bool f()", asMETHOD(CScriptArray, GetFlag),
                                  asCALL_THISCALL);
  engine->RegisterObjectBehaviour(t, asBEHAVE_ENUMREFS, "void f(int&in)",
                                  asMETHOD(CScriptArray, EnumReferences), asCALL_THISCALL);
  engine->RegisterObjectBehaviour(t, asBEHAVE_RELEASEREFS, "void f(int&in)",
                                  asMETHOD(CScriptArray, ReleaseAllHandles), asCALL_THISCALL);
  engine->RegisterDefaultArrayType(t);
}

}  // namespace Omber::AngelScriptEngine
