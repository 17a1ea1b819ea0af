#pragma once

#include <Omber/AngelScriptEngine/AngelScriptForward.h>

namespace Omber::AngelScriptEngine {

// Registers the math functions of the AngelScript math add-on in double
// precision ("double cos(double)", ...), with "double exp(double)" between
// pow and sqrt, plus the add-on's IEEE bit conversions and closeTo. The
// packaged add-on registers single-precision functions only, which would
// round every script computation to float; this registration replaces it.
// Thread: the thread that configures the engine, before scripts are built.
void RegisterScriptMath(AngelScript::asIScriptEngine* engine);
void RegisterScriptMath_Native(AngelScript::asIScriptEngine* engine);
// Generic calling convention; like the add-on's own generic form it has no exp.
void RegisterScriptMath_Generic(AngelScript::asIScriptEngine* engine);

}  // namespace Omber::AngelScriptEngine
