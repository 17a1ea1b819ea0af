#pragma once
// Generic-call forms of plain functions of any number of parameters, for the extensions whose
// functions take more parameters than the add-ons' wrapper templates: GenericCall<f> calls a
// global function, GenericObjFirst<f> a function that takes the script object first. Arguments
// are read in place from the call record (references and handles as objects), and the result is
// stored with the width of its type: a pointer as an address (a handle's reference passes to the
// caller), a reference as an address, a class by copy into the return location. For the sources
// of this library only: it includes the script library's header.

#include <angelscript.h>

#include <new>
#include <type_traits>
#include <utility>

namespace Omber::AppEngineAngelScript::GenericCalls {

template <class T>
decltype(auto) Arg(AngelScript::asIScriptGeneric* generic, AngelScript::asUINT index) {
  if constexpr (std::is_reference_v<T>)
    return static_cast<T>(*static_cast<std::remove_reference_t<T>*>(generic->GetArgObject(index)));
  else if constexpr (std::is_pointer_v<T>)
    return static_cast<T>(generic->GetArgObject(index));
  else
    return static_cast<T>(*static_cast<T*>(generic->GetAddressOfArg(index)));
}

template <class R>
void SetReturn(AngelScript::asIScriptGeneric* generic, R&& value) {
  using T = std::remove_cv_t<std::remove_reference_t<R>>;
  if constexpr (std::is_lvalue_reference_v<R>)
    generic->SetReturnAddress(const_cast<T*>(&value));
  else if constexpr (std::is_pointer_v<T>)
    generic->SetReturnAddress(const_cast<void*>(static_cast<void const*>(value)));
  else if constexpr (std::is_class_v<T>)
    new (generic->GetAddressOfReturnLocation()) T(value);
  else if constexpr (std::is_same_v<T, double>)
    generic->SetReturnDouble(value);
  else if constexpr (std::is_same_v<T, float>)
    generic->SetReturnFloat(value);
  else if constexpr (sizeof(T) == 1)
    generic->SetReturnByte(static_cast<AngelScript::asBYTE>(value));
  else if constexpr (sizeof(T) == 2)
    generic->SetReturnWord(static_cast<AngelScript::asWORD>(value));
  else if constexpr (sizeof(T) == 4)
    generic->SetReturnDWord(static_cast<AngelScript::asDWORD>(value));
  else
    generic->SetReturnQWord(static_cast<AngelScript::asQWORD>(value));
}

template <class R, class... A, size_t... I>
void Call(R (*function)(A...), AngelScript::asIScriptGeneric* generic, std::index_sequence<I...>) {
  if constexpr (std::is_void_v<R>)
    function(Arg<A>(generic, static_cast<AngelScript::asUINT>(I))...);
  else
    SetReturn<R>(generic, function(Arg<A>(generic, static_cast<AngelScript::asUINT>(I))...));
}

template <class R, class O, class... A, size_t... I>
void CallObjFirst(R (*function)(O*, A...), AngelScript::asIScriptGeneric* generic,
                  std::index_sequence<I...>) {
  O* object = static_cast<O*>(generic->GetObject());
  if constexpr (std::is_void_v<R>)
    function(object, Arg<A>(generic, static_cast<AngelScript::asUINT>(I))...);
  else
    SetReturn<R>(generic, function(object, Arg<A>(generic, static_cast<AngelScript::asUINT>(I))...));
}

template <class R, class... A>
constexpr size_t ParameterCount(R (*)(A...)) {
  return sizeof...(A);
}

template <auto F>
void GenericCall(AngelScript::asIScriptGeneric* generic) {
  [generic]<class R, class... A>(R (*function)(A...)) {
    Call(function, generic, std::index_sequence_for<A...>{});
  }(F);
}

template <auto F>
void GenericObjFirst(AngelScript::asIScriptGeneric* generic) {
  [generic]<class R, class O, class... A>(R (*function)(O*, A...)) {
    CallObjFirst(function, generic, std::index_sequence_for<A...>{});
  }(F);
}

}  // namespace Omber::AppEngineAngelScript::GenericCalls
