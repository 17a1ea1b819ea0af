#pragma once
// Frees chains of dead script objects in time linear in their length.
//
// The collector frees a dead object only once it holds the last reference to
// it, and it looks at its objects in the order of its lists: a chain of dead
// objects linked by handles (a list a script built and dropped) then costs a
// pass over every object it holds for each link, a time that grows with the
// square of the chain's length (a minute for a few MiB of nodes, hours for an
// engine's whole heap). UnlinkDeadObjects follows each chain from its dead end
// instead and lets go of its links, so that the collector finds every link
// dead in one pass.
//
// It touches only objects that nothing but the collector holds, of three
// kinds: script objects whose class has no destructor (their handles to
// objects of these kinds are cleared), and the add-ons' `any` and `dictionary`
// (their values are let go, as the collector itself does to break a cycle).
// Once dead, such an object is never seen again by a script, so letting its
// links go first changes nothing a script can see.
//
// What a destructor sees stays as the collector leaves it: an object whose
// class (or a base of it) has a destructor keeps its handles, so that its
// destructor reads its members, and whatever it reaches through them is held
// by it and therefore never unlinked before it has run. The collector frees
// such objects, and what they hold, itself.
//
// Threads: the engine's, while no script of it runs.

#include <Omber/AngelScriptEngine/AngelScriptForward.h>

namespace Omber::AngelScriptEngine {

void UnlinkDeadObjects(AngelScript::asIScriptEngine* engine);

}  // namespace Omber::AngelScriptEngine
