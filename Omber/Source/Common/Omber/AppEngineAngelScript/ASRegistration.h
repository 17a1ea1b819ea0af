#pragma once
// The registration calls of the script proxies, each made natively or through its generic-call
// adapter (the add-ons' gw::Wrapper for methods, gw::ObjLast for functions that take the object
// last), chosen once per registrar. For the sources of this library only: it includes the script
// library's headers.

#include <Omber/AppEngineAngelScript/ASProxyBase.h>

#include <angelscript.h>
#include <angelscript/aswrappedcall.h>

#include <string>

// A method in both forms: OMBER_AS_METHOD(Class, name) or, for overloads,
// OMBER_AS_METHODPR(Class, name, (params), result).
#define OMBER_AS_METHOD(C, m) asMETHOD(C, m), WRAP_MFN(C, m)
#define OMBER_AS_METHODPR(C, m, P, R) asMETHODPR(C, m, P, R), WRAP_MFN_PR(C, m, P, R)
// A plain function taking the object last, in both forms.
#define OMBER_AS_OBJLAST(f) asFUNCTION(f), WRAP_OBJ_LAST(f)
#define OMBER_AS_OBJLASTPR(f, P, R) asFUNCTIONPR(f, P, R), WRAP_OBJ_LAST_PR(f, P, R)

namespace Omber::AppEngineAngelScript {

// The registration macros of the script library name its types unqualified.
using namespace AngelScript;

// Sets a namespace for its life and restores the engine's previous default namespace after.
class CASNamespaceScope {
 public:
  CASNamespaceScope(AngelScript::asIScriptEngine* engine, char const* nameSpace)
      : engine_(engine), previous_(engine->GetDefaultNamespace()) {
    engine_->SetDefaultNamespace(nameSpace != nullptr ? nameSpace : "");
  }
  ~CASNamespaceScope() { engine_->SetDefaultNamespace(previous_.c_str()); }
  CASNamespaceScope(CASNamespaceScope const&) = delete;
  CASNamespaceScope& operator=(CASNamespaceScope const&) = delete;

 private:
  AngelScript::asIScriptEngine* engine_;
  std::string previous_;
};

// Registration calls on one class. Results are not checked, as registrations of missing types or
// invalid names simply leave the member out.
class CASClassRegistrar {
 public:
  CASClassRegistrar(AngelScript::asIScriptEngine* engine, char const* className)
      : engine_(engine), className_(className), generic_(UseGenericCalls()) {}

  void Method(char const* declaration, AngelScript::asSFuncPtr const& native,
              AngelScript::asSFuncPtr const& generic) const {
    engine_->RegisterObjectMethod(className_, declaration, generic_ ? generic : native,
                                  generic_ ? AngelScript::asCALL_GENERIC : AngelScript::asCALL_THISCALL);
  }
  void ObjLast(char const* declaration, AngelScript::asSFuncPtr const& native,
               AngelScript::asSFuncPtr const& generic) const {
    engine_->RegisterObjectMethod(className_, declaration, generic_ ? generic : native,
                                  generic_ ? AngelScript::asCALL_GENERIC : AngelScript::asCALL_CDECL_OBJLAST);
  }
  void Behaviour(AngelScript::asEBehaviours behaviour, char const* declaration,
                 AngelScript::asSFuncPtr const& native, AngelScript::asSFuncPtr const& generic) const {
    engine_->RegisterObjectBehaviour(className_, behaviour, declaration, generic_ ? generic : native,
                                     generic_ ? AngelScript::asCALL_GENERIC : AngelScript::asCALL_THISCALL);
  }
  bool IsGeneric() const { return generic_; }
  char const* GetClassName() const { return className_; }

 private:
  AngelScript::asIScriptEngine* engine_;
  char const* className_;
  bool generic_;
};

// The implicit cast of a class to a handle of proxy class T ("Om::X@ opImplCast()").
template <class T>
void RegisterRefCast(CASClassRegistrar const& registrar, char const* declaration) {
  registrar.ObjLast(declaration, OMBER_AS_OBJLASTPR(CASProxyBase::RefCast<T>, (T*), T*));
}

}  // namespace Omber::AppEngineAngelScript
