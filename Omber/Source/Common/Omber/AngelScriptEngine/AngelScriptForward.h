#pragma once

// Forward declarations of the AngelScript types that the host's public headers
// name, so that those headers need not include <angelscript.h>. The library is
// built with its symbols inside the namespace AngelScript (AS_USE_NAMESPACE,
// which the OmberAngelScriptEngine target passes on to its users).
namespace AngelScript {
class asIScriptEngine;
class asIScriptContext;
class asIScriptObject;
class asIScriptModule;
class asIScriptFunction;
class asIScriptGeneric;
class asITypeInfo;
class CScriptDictionary;
class CScriptAny;
class CScriptBuilder;
struct asSMessageInfo;
}  // namespace AngelScript
