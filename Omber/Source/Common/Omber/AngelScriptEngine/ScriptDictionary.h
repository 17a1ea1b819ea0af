#pragma once
// The script types "dictionary" and "dictionaryValue" of the add-on
// (CScriptDictionary, CScriptDictValue, every declaration the add-on
// registers), with each entry charged to the script heap's current charge:
// the add-on keeps its keys and table nodes on the C++ heap, which no limit
// would see. An entry's charge (its key's length and an estimate of its
// node and its share of the table) is taken before the add-on makes it, and
// given back when the entry is deleted, when the dictionary is cleared or
// assigned, and when it goes. Past the limit nothing is added and the script
// gets the exception "Out of memory". The values are charged where the
// engine makes them (strings, objects), as elsewhere. A value that holds a
// handle (ScriptHeap.h) counts it against the cap of handles: a
// dictionary's entry to the dictionary's charge when it is set to one or
// indexed (the script may assign it one through the index; what an index
// counted for an entry that got none is given back after a while), until
// it is deleted, cleared, assigned over or the dictionary goes; a value of
// its own (a `dictionaryValue` variable, member or array element) to the
// current charge while it holds one. Past the cap the set, the index or
// the assignment is refused with "Out of memory".
//
// The add-on itself is registered too, in a namespace no script module can
// see, because its constructors need the per-engine record that only its
// registration makes; the collector knows every dictionary by that hidden
// type (FindCollectedDictionaryType).
//
// Threads: those of the engine's scripts.

#include <Omber/AngelScriptEngine/AngelScriptForward.h>

#include <string>

namespace Omber::AngelScriptEngine {

// Registers "dictionaryValue" and "dictionary" in place of the add-on's
// RegisterScriptDictionary (after the string and array types).
void RegisterChargedDictionary(AngelScript::asIScriptEngine* engine);

// An empty dictionary whose entries added by scripts are charged: what
// native code hands to scripts. Null past the limit (with the script
// exception raised in the active context).
AngelScript::CScriptDictionary* CreateChargedDictionary(AngelScript::asIScriptEngine* engine);

// Sets an entry from native code, charged as a script's entry is when the
// dictionary is charged (CreateChargedDictionary, or one a script made).
// False, with nothing set, when the charge refuses it.
bool SetChargedEntry(AngelScript::CScriptDictionary& dictionary, const std::string& key, void* value,
                     int typeId);
bool SetChargedEntry(AngelScript::CScriptDictionary& dictionary, const std::string& key, long long value);
bool SetChargedEntry(AngelScript::CScriptDictionary& dictionary, const std::string& key, double value);

// The type the collector holds dictionaries under (null when the engine has
// no dictionaries registered).
AngelScript::asITypeInfo* FindCollectedDictionaryType(AngelScript::asIScriptEngine* engine);

}  // namespace Omber::AngelScriptEngine
