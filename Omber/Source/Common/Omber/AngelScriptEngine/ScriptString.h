#pragma once
// The script type "string" (std::string) with the script heap's charge on its
// storage: every buffer that a script's string takes (a literal's copy,
// assignment, concatenation, resize, insert, substr, split, join, the format
// functions, a copy into an array or a dictionary's value) is charged to the
// current charge of the script heap before it is taken. Past the limit the
// buffer is not taken: the string stays as it was and the script gets the
// exception "Out of memory" (the wrapper names the limit), so a single call
// never takes more than the limit allows. The charge lasts as long as the
// buffer does, across runs, and goes back to the charge it was taken from
// when the string lets the buffer go, whatever thread that is.
//
// The type, its methods and the global functions are those of the string
// add-on (RegisterStdString and RegisterStdStringUtils), which this replaces:
// the C++ type stays std::string, so every other interface that takes or
// returns strings works unchanged. What native functions of other interfaces
// build into a string is not charged (their results are of bounded size or
// their own concern); the buffers they hand to scripts are given back
// nothing when they go.
//
// Threads: any; the record of charged buffers is guarded by locks.

#include <Omber/AngelScriptEngine/AngelScriptForward.h>

#include <cstddef>
#include <string>

namespace Omber::AngelScriptEngine {

// Registers the type "string", its string factory and the functions
// formatInt, formatUInt, formatFloat, parseInt, parseUInt, parseFloat and
// join (and the method split, once the array type is registered: call it
// after RegisterScriptArray, or again after it).
void RegisterChargedString(AngelScript::asIScriptEngine* engine);
void RegisterChargedStringUtilities(AngelScript::asIScriptEngine* engine);

// Makes room for `size` characters in the string, charging a larger buffer
// to the current charge first; false (with the script exception raised in
// the active context, when there is one) when the charge refuses it.
bool ReserveScriptString(std::string& text, std::size_t size);

// Gives back what the string's buffer was charged, before native code lets
// the string go without the script type's destructor.
void ForgetScriptString(const std::string& text);

// The bytes of string buffers served uncharged past their charge's limit so
// far in the process (outside any run, where nothing can be refused), for
// tests and diagnostics.
long long GetScriptStringBytesServedUncharged();

}  // namespace Omber::AngelScriptEngine
