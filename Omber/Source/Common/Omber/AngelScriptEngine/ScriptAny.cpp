/*
 * Exposes the AngelScript add-on CScriptAny to scripts as the reference type `any`, with its
 * memory taken from CScriptHeap. A script's construction goes through Factory, which creates a
 * CChargedAny; from then on the registered methods work on it as a plain CScriptAny. The reference
 * count and the garbage collector decide when it dies, and its block then goes back to the same
 * heap. RegisterChargedAny has to run on an engine before scripts that use `any` are compiled
 * there.
 */
#include <Omber/AngelScriptEngine/ScriptAny.h>

#include <Omber/AngelScriptEngine/ScriptHeap.h>

#include <angelscript.h>
#include <angelscript/scriptany.h>

#include <cstddef>
#include <new>

using namespace AngelScript;

namespace Omber::AngelScriptEngine {
namespace {

// The add-on's object, in the script heap: the add-on's Release deletes it
// through its virtual destructor, and so through this class's own delete.
class CChargedAny final : public CScriptAny {
 public:
  using CScriptAny::CScriptAny;

  static void* operator new(std::size_t size) {
    if (void* block = CScriptHeap::AllocateObject(size)) return block;
    // Throws because a new-expression does not check the result of a throwing operator new: a null
    // return would let the constructor run on a null address.
    throw std::bad_alloc();
  }
  static void operator delete(void* block) { CScriptHeap::Free(block); }

 private:
  // Private, so outside code cannot delete the object directly or put one on the stack; its life
  // ends through Release.
  ~CChargedAny() override = default;
};

// "any@ f()" and the factories of one value: the value's address and type.
void Factory(asIScriptGeneric* gen) {
  asIScriptEngine* engine = gen->GetEngine();
  // One generic function serves the four factory declarations. With no argument the value stays
  // empty; otherwise the type id tells the constructor how to read the address, so `any(5.0)`
  // arrives as the address of a double with the id of double.
  CScriptAny* any = gen->GetArgCount() == 0
                        ? new CChargedAny(engine)
                        : new CChargedAny(gen->GetArgAddress(0), gen->GetArgTypeId(0), engine);
  // Made past the limit, it is let go at once: the script stops there.
  asIScriptContext* context = asGetActiveContext();
  // The context is null when no script is running on this thread. Release gives up the reference
  // meant for the caller, so the returned handle must become null too.
  if (context != nullptr && context->GetState() == asEXECUTION_EXCEPTION) {
    any->Release();
    any = nullptr;
  }
  *static_cast<CScriptAny**>(gen->GetAddressOfReturnLocation()) = any;
}

// The add-on's assignment frees its value before it copies the other's, so
// an `any` assigned to itself would lose its value: that assignment changes
// nothing.
CScriptAny& Assign(CScriptAny* other, CScriptAny* self) {
  if (other == self) return *self;
  return *self = *other;
}

}  // namespace

void RegisterChargedAny(asIScriptEngine* engine) {
  engine->RegisterObjectType("any", sizeof(CScriptAny), asOBJ_REF | asOBJ_GC);
  engine->RegisterObjectBehaviour("any", asBEHAVE_FACTORY, "any@ f()", asFUNCTION(Factory), asCALL_GENERIC);
  // `explicit` keeps a value from turning into an `any` unasked, for instance when passed as an
  // argument.
  engine->RegisterObjectBehaviour("any", asBEHAVE_FACTORY, "any@ f(?&in) explicit", asFUNCTION(Factory),
                                  asCALL_GENERIC);
  engine->RegisterObjectBehaviour("any", asBEHAVE_FACTORY, "any@ f(const int64&in) explicit",
                                  asFUNCTION(Factory), asCALL_GENERIC);
  engine->RegisterObjectBehaviour("any", asBEHAVE_FACTORY, "any@ f(const double&in) explicit",
                                  asFUNCTION(Factory), asCALL_GENERIC);
  engine->RegisterObjectBehaviour("any", asBEHAVE_ADDREF, "void f()", asMETHOD(CScriptAny, AddRef),
                                  asCALL_THISCALL);
  engine->RegisterObjectBehaviour("any", asBEHAVE_RELEASE, "void f()", asMETHOD(CScriptAny, Release),
                                  asCALL_THISCALL);
  engine->RegisterObjectMethod("any", "any &opAssign(any&in)", asFUNCTION(Assign), asCALL_CDECL_OBJLAST);
  // A `?` parameter reaches native code as two arguments, address and type id, hence the (void*,
  // int) signature.
  engine->RegisterObjectMethod("any", "void store(?&in)", asMETHODPR(CScriptAny, Store, (void*, int), void),
                               asCALL_THISCALL);
  engine->RegisterObjectMethod("any", "void store(const int64&in)",
                               asMETHODPR(CScriptAny, Store, (asINT64&), void), asCALL_THISCALL);
  engine->RegisterObjectMethod("any", "void store(const double&in)",
                               asMETHODPR(CScriptAny, Store, (double&), void), asCALL_THISCALL);
  engine->RegisterObjectMethod("any", "bool retrieve(?&out)",
                               asMETHODPR(CScriptAny, Retrieve, (void*, int) const, bool), asCALL_THISCALL);
  engine->RegisterObjectMethod("any", "bool retrieve(int64&out)",
                               asMETHODPR(CScriptAny, Retrieve, (asINT64&) const, bool), asCALL_THISCALL);
  engine->RegisterObjectMethod("any", "bool retrieve(double&out)",
                               asMETHODPR(CScriptAny, Retrieve, (double&) const, bool), asCALL_THISCALL);
  // An asOBJ_GC type needs this and the next four behaviours. They let the collector find and
  // break cycles, such as an `any` holding a handle to an object that holds the same `any`, whose
  // counts would never reach zero.
  engine->RegisterObjectBehaviour("any", asBEHAVE_GETREFCOUNT, "int f()", asMETHOD(CScriptAny, GetRefCount),
                                  asCALL_THISCALL);
  engine->RegisterObjectBehaviour("any", asBEHAVE_SETGCFLAG, "void f()", asMETHOD(CScriptAny, SetFlag),
                                  asCALL_THISCALL);
  engine->RegisterObjectBehaviour("any", asBEHAVE_GETGCFLAG, "bool f()", asMETHOD(CScriptAny, GetFlag),
                                  asCALL_THISCALL);
  engine->RegisterObjectBehaviour("any", asBEHAVE_ENUMREFS, "void f(int&in)",
                                  asMETHOD(CScriptAny, EnumReferences), asCALL_THISCALL);
  engine->RegisterObjectBehaviour("any", asBEHAVE_RELEASEREFS, "void f(int&in)",
                                  asMETHOD(CScriptAny, ReleaseAllHandles), asCALL_THISCALL);
}

}  // namespace Omber::AngelScriptEngine
