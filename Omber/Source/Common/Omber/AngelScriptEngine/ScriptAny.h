#pragma once
// The script type "any" of the add-on (CScriptAny, its declarations and
// behaviours), registered with factories that make each object in the script
// heap, charged to its current charge: an `any` is 40 bytes the add-on takes
// from the C++ heap, which no limit would see. Past the limit the script gets
// the exception "Out of memory". Objects that native code makes with the
// add-on's own constructor work alongside.
//
// Threads: those of the engine's scripts.

#include <Omber/AngelScriptEngine/AngelScriptForward.h>

namespace Omber::AngelScriptEngine {

// Registers "any" in place of the add-on's RegisterScriptAny.
void RegisterChargedAny(AngelScript::asIScriptEngine* engine);

}  // namespace Omber::AngelScriptEngine
