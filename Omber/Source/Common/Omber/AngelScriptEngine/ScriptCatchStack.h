#pragma once
// Gives a catching script function its stack back after each caught exception.
//
// When an exception raised inside a call is caught by a `try` in the calling
// script function, the script library unwinds to the caller's frame but leaves
// the caller's stack pointer where it was at the call: below the arguments
// pushed for it (and below anything the caller had pushed for an outer call).
// A normal return pops them; a catch never does. Each catch in one activation
// therefore moves that frame's stack down by the callee's arguments (12 bytes
// for `f(1, 2, 3)`, as much for `array<int> a(n, 7)`, whose factory runs
// through a generated script function of two parameters). The library checks
// a frame's room against its stack block only when the frame is entered, so
// once the frame's small reserve is spent its pushes run off the start of the
// block: a heap overflow that ends the host after a few catches in a frame at
// the end of a block, or some hundreds anywhere.
//
// The library's JIT interface is the one public way to reach the VM's
// registers. This "compiler" compiles nothing: it marks two kinds of the
// library's JIT entry points in each function that can catch, and the VM
// calls it there with the registers:
//  - the entry at the function's start, where the distance from the frame
//    pointer to the stack pointer is exactly the frame's variable space;
//  - the entry that begins each catch block, reached only by the unwinding
//    (it follows an unconditional jump or a return and no jump leads to it),
//    where a try statement always begins with nothing pushed.
// At a catch block's start it puts the stack pointer back to the frame's
// variable space, so a frame may catch any number of exceptions, and releases
// what a native function returned with the exception it raised (left in the
// object register, it would end the process at the next run's start). Every
// other instruction runs as the interpreter runs it.
//
// JIT entry points cost the interpreter a few per cent to a third of its speed
// in tight code, so a build includes them only when its text can catch
// (`MayCatch`). Functions without a catch block are left uncompiled. The
// compiler stays set for the engine's life, since the library hands every
// function it compiled back to it when the function goes.
//
// Threads: the compiler holds no state; what it keeps per function belongs to
// that function and is freed with it.

#include <Omber/AngelScriptEngine/AngelScriptForward.h>

#include <string_view>

namespace Omber::AngelScriptEngine {

class CScriptCatchStack {
 public:
  // Sets the compiler on the engine (for the engine's life) and the cleanup of
  // what it keeps per function. Returns false if the engine refuses either.
  static bool Install(AngelScript::asIScriptEngine* engine);
  // Whether the text holds the keyword `try` anywhere (comments and strings
  // included: a text that holds it nowhere cannot catch).
  static bool MayCatch(std::string_view text);
  // Sets whether the next build includes the JIT entry points: when `text`
  // may catch.
  static void PrepareBuild(AngelScript::asIScriptEngine* engine, std::string_view text);
  // Whether a message of the library is its warning that a function was
  // built without JIT entry points: true of every function built from a text
  // that cannot catch, and of the generated ones, so it says nothing.
  static bool IsNoEntryPointsWarning(int type, const char* message);
};

}  // namespace Omber::AngelScriptEngine
