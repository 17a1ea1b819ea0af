#pragma once
// The script type "array<T>" of the add-on (CScriptArray), registered with
// the add-on's declarations through functions of our own around its
// methods, in place of the add-on's RegisterScriptArray. They add two
// things the add-on lacks:
//
// - An array is not changed while one of its own operations calls back into
//   a script (a sort's comparisons, a find's opEquals, an element's
//   constructor, opAssign or destructor): the add-on keeps pointers into its
//   buffer across those calls, so a change then (a comparison that sorts or
//   resizes the array being sorted) would free or duplicate what it still
//   uses. Such a change, and a sort, of an array whose operation is calling
//   back fails with the script exception kArrayInUse; reading it (find,
//   opIndex, length, equality) stays allowed. Arrays of primitives call no
//   script and are not watched.
// - What an array allocates while it is made or assigned, by whichever
//   native call (a factory filling its elements, any.store, a dictionary's
//   set, insertLast of a nested array), is charged as that array's own
//   (CScriptHeap::CArrayScope): the handle slots of every copy of an array of
//   handles count against the cap of handles.
// An array assigned to itself keeps its elements, as with the add-on.
//
// Threads: those of the engine's scripts (the watched operations are per
// thread).

#include <Omber/AngelScriptEngine/AngelScriptForward.h>

namespace Omber::AngelScriptEngine {

inline constexpr const char* kArrayInUse = "The array is in use by one of its own operations";

// Registers "array<T>" (as the default array type).
void RegisterGuardedArray(AngelScript::asIScriptEngine* engine);

}  // namespace Omber::AngelScriptEngine
