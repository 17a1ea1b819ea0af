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
// kinds: script objects (their handles to objects of these kinds are
// cleared), and the add-ons' `any` and `dictionary` (their values are let go,
// as the collector itself does to break a cycle). Once dead, such an object is
// never seen again by a script, so letting its links go first changes nothing
// a script can see.
//
// What a destructor sees stays as the collector leaves it: a dead object
// whose class (or a base of it) has a destructor has that destructor run
// first, with every member in place, the way the collector would run it; only
// then are its handles let go. The destructor runs through the library's own
// release, so it runs once, and an object that its destructor keeps alive (a
// handle to `this` stored somewhere) is left alone from then on. Without a
// CDestructorRuns for the engine, such objects are left to the collector.
//
// Threads: the engine's, while no script of it runs.

#include <Omber/AngelScriptEngine/AngelScriptForward.h>
#include <Omber/AngelScriptEngine/ScriptWatchdog.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

namespace Omber::AngelScriptEngine {

// Lets UnlinkDeadObjects run the destructors of dead objects itself. It serves
// the contexts in which the library runs destructors outside a script (as the
// library's default would) and notes, there, every object a destructor kept
// alive, whose destructor the library never runs again. Attach it to an
// engine before any script of it runs, detach it before the engine shuts
// down.
//
// With a time budget, every run it serves (a destructor run by a collection
// or a release between scripts, the callbacks a native function makes from
// there) is watched as a script run is (CScriptWatchdog): one that outlasts
// the budget is aborted, and its object is freed without the rest of its
// destructor. While the engine ends (BeginEnd to EndEnd) the runs share one
// budget; once it is spent no destructor is run at all: its object is given
// up (freed, its destructor not run). What was stopped or given up is
// counted for the owner to say.
class CDestructorRuns {
 public:
  CDestructorRuns() = default;
  CDestructorRuns(const CDestructorRuns&) = delete;
  CDestructorRuns& operator=(const CDestructorRuns&) = delete;
  ~CDestructorRuns() { Detach(); }

  void Attach(AngelScript::asIScriptEngine* engine);
  void Detach();

  // The time budget of each run served (0: none, runs are not watched);
  // `clock` as for CScriptWatchdog::CWatch::Arm. Between runs.
  void SetTimeBudget(std::chrono::nanoseconds budget, CScriptWatchdog::TClock clock);
  // The engine's end: from now on every run served shares `budget` (none:
  // nothing ends them), and once it is spent none is run.
  void BeginEnd(std::chrono::nanoseconds budget);
  void EndEnd();
  // The destructors stopped by the budget and those given up since the last
  // call; the counts start again.
  struct SStops {
    unsigned stopped = 0;
    unsigned givenUp = 0;
  };
  SStops TakeStops();

  // Runs the destructor of `object`, a dead object of a class with a
  // destructor that the caller holds one reference to (the collector holds
  // the other). True when it is still dead afterwards, with the caller's
  // reference; false when it cannot be run here (the caller's reference
  // is then still its own) or when the destructor kept the object alive.
  bool Run(AngelScript::asIScriptObject* object);

 private:
  static AngelScript::asIScriptContext* Request(AngelScript::asIScriptEngine* engine, void* self);
  static void Return(AngelScript::asIScriptEngine* engine, AngelScript::asIScriptContext* context,
                     void* self);
  static AngelScript::asIScriptObject* DestructorObject(AngelScript::asIScriptContext& context,
                                                        bool& unknown);
  void Returned(AngelScript::asIScriptObject& object);

  // Past this many objects kept alive by their destructors, none is run here.
  static constexpr std::size_t kKeptAliveLimit = 1 << 16;

  // A watched context: in use while it serves a run.
  struct SWatched {
    AngelScript::asIScriptContext* context = nullptr;
    CScriptWatchdog::CWatch watch;
    bool inUse = false;
  };
  // Runs served one inside another (a destructor's release of an object
  // whose destructor cannot run in its context) take a watched context
  // each; past this many, the destructor is given up.
  static constexpr std::size_t kMaxWatched = 8;
  AngelScript::asIScriptContext* RequestWatched();
  // Whether the end's budget is spent (with the watches' budget cut to what
  // is left otherwise).
  bool EndSpent();
  void DropWatched();

  AngelScript::asIScriptEngine* engine_ = nullptr;
  std::vector<AngelScript::asIScriptContext*> spare_;
  std::vector<std::unique_ptr<SWatched>> watched_;
  std::chrono::nanoseconds budget_{0};
  CScriptWatchdog::TClock clock_ = nullptr;
  bool ending_ = false;
  std::chrono::nanoseconds endBudget_{0};
  std::uint64_t endDeadline_ = 0;
  SStops stops_;
  // Contexts handed out for runs that may not run (the end's budget spent,
  // no watched context left): the engine is sealed while any is out, so
  // that what runs in them fails at once. The engine's depth of nested
  // executions before that.
  std::vector<AngelScript::asIScriptContext*> refused_;
  std::uintptr_t nestedCalls_ = 0;
  AngelScript::asIScriptContext* Refuse();
  // The object Run releases, and whether its context was asked for (which
  // takes two references to it, so that its release leaves it alive).
  AngelScript::asIScriptObject* running_ = nullptr;
  bool runningHeld_ = false;
  // Objects whose destructor has run and that lived on. An address may
  // outlive its object and name a new one: that object is then left to the
  // collector, which is slower, never wrong.
  std::unordered_set<void*> keptAlive_;
  bool overflow_ = false;
};

void UnlinkDeadObjects(AngelScript::asIScriptEngine* engine, CDestructorRuns* destructors = nullptr);

}  // namespace Omber::AngelScriptEngine
