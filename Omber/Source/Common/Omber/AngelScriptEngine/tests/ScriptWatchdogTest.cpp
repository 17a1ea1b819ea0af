// The watchdog's abort ends what a run started inside native calls (the
// add-ons' callbacks into scripts) and what an engine's end runs (its
// objects' destructors), each with its reason said.

#include <Omber/AngelScriptEngine/ASEngine.h>
#include <Omber/Core/WorkBudget.h>

#include <gtest/gtest.h>

#include <angelscript.h>

#include <chrono>
#include <memory>
#include <string>

#include "RecordingLog.h"

namespace Omber::AngelScriptEngine {
namespace {

using Testing::CRecordingLog;

// Well past the budget, well under what a run that no abort ends takes.
constexpr auto kBudget = std::chrono::milliseconds(100);
constexpr auto kEnded = std::chrono::seconds(3) * Core::CWorkBudget::kBuildSlowdown;

std::chrono::steady_clock::duration Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::steady_clock::now() - start;
}

bool Has(const CRecordingLog& log, const std::string& part) {
  return log.All().find(part) != std::string::npos;
}

constexpr const char* kAborted = "Error: Script aborted: it ran longer than its time budget of 100 ms";
constexpr const char* kInUse = "Exception: The array is in use by one of its own operations";

struct SCallbackCase {
  const char* name;
  const char* module;
  const char* run;
  // What ends the run: the watchdog, or the array refusing a change while
  // its own operation calls back (the library's depth of nested calls, for
  // a comparison that ends at its first failure).
  const char* said;
  bool fails = true;
};

// Each recursion goes back into the script from inside an add-on's native
// call: once the run's budget is spent, the call that made the callback
// ends, and the run around it. A callback that changes the array whose
// operation called it is refused at once.
const SCallbackCase kCallbackCases[] = {
    {"opCmp that sorts its array",
     "class O { int v; int opCmp(const O &in o) const { all.sortAsc(); return v - o.v; } }\n"
     "array<O> all(40);",
     "all.sortAsc();", kInUse},
    {"opEquals that calls find",
     "class O { int v; bool opEquals(const O &in o) const { return all.find(o) >= 0; } }\n"
     "array<O> all(40);",
     "all.find(O());", kAborted},
    {"sort callback that sorts",
     "array<int> all(40);\n"
     "bool less(const int &in a, const int &in b) { all.sort(less); return a < b; }",
     "all.sort(less);", kInUse},
    {"sort callback that empties the array",
     "array<int> all(40);\n"
     "bool less(const int &in a, const int &in b) { all.resize(0); return a < b; }",
     "all.sort(less);", kInUse},
    {"opCmp of handles that sorts descending",
     "class O { int v; int opCmp(const O &in o) const { all.sortDesc(); return 0; } }\n"
     "array<O@> all = {O(), O(), O(), O(), O(), O(), O(), O(), O(), O(), O(), O()};",
     "all.sortDesc();", kInUse},
    {"array equality through opEquals that compares arrays",
     "class O { bool opEquals(const O &in o) const { return all == other; } }\n"
     "array<O> all(30); array<O> other(30);",
     "bool same = all == other;", "Exception: Too many nested calls", false},
    {"opCmp that empties its array",
     "class O { int v; int opCmp(const O &in o) const { all.resize(0); return v - o.v; } }\n"
     "array<O> all(40);",
     "all.sortAsc();", kInUse},
    {"opEquals that removes from the array it searches",
     "class O { bool opEquals(const O &in o) const { all.removeLast(); return false; } }\n"
     "array<O> all(40);",
     "all.find(O());", kInUse},
    {"opAssign that empties the array it is inserted in",
     "class O { O& opAssign(const O &in o) { all.resize(0); return this; } }\n"
     "array<O> all(4);",
     "for (int i = 0; i < 10; i++) all.insertLast(O());", kInUse},
    {"destructor that empties the array releasing it",
     "class O { ~O() { all.resize(0); } }\n"
     "array<O@> all = {O(), O(), O()};",
     "all.removeAt(0);", kInUse},
};

TEST(ScriptWatchdog, AnAbortEndsTheNativeCallThatMadeTheCallback) {
  for (const SCallbackCase& c : kCallbackCases) {
    SCOPED_TRACE(c.name);
    CRecordingLog log;
    CASEngine engine;
    engine.SetDefaultLog(&log);
    engine.SetTimeBudget(kBudget);
    ASSERT_TRUE(engine.Initialize(nullptr));
    ASSERT_TRUE(engine.AddCodeSectionFromString("m", c.module, nullptr));
    ASSERT_TRUE(engine.CompileModule(nullptr)) << log.All();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_NE(engine.ExecuteScript(c.run, nullptr), c.fails);
    EXPECT_LT(Since(start), kEnded);
    EXPECT_TRUE(Has(log, c.said)) << log.All();
    EXPECT_LT(log.Lines().size(), 4u) << "the seal's failures are not said\n" << log.All();
    // The engine runs the next script as before, nested calls and all.
    int value = 0;
    EXPECT_TRUE(engine.ExecuteScriptWithResult(
        "array<int> a = {3, 1, 2}; a.sort(function(x, y) { return x < y; }); return a[0];", &value,
        AngelScript::asTYPEID_INT32, nullptr))
        << log.All();
    EXPECT_EQ(value, 1);
  }
}

struct SEndCase {
  const char* name;
  const char* module;
  const char* run;
};

// Destructors that never end, reached by each route of an engine's end: a
// global, an object a cycle holds (the collector's), a chain whose every
// link loops, a destructor that sorts through a looping opCmp.
const SEndCase kEndCases[] = {
    {"global", "class L { ~L() { while (true) {} } }\nL kept;", ""},
    {"cycle", "class L { L@ other; ~L() { for (;;) {} } }", "L a; L b; @a.other = b; @b.other = a;"},
    {"chain", "class L { L@ next; ~L() { while (true) {} } }\nL@ head;",
     "for (int i = 0; i < 50; i++) { L l; @l.next = head; @head = l; }"},
    {"derived", "class B { ~B() { while (true) {} } }\nclass D : B { ~D() { while (true) {} } }\nD kept;",
     ""},
    {"callback in a destructor",
     "class O { int opCmp(const O &in o) const { while (true) {} return 0; } }\n"
     "class L { array<O> all(5); ~L() { all.sortAsc(); } }\nL kept;",
     ""},
};

TEST(ScriptWatchdog, AnEnginesEndStopsItsDestructorsAndCompletes) {
  for (const SEndCase& c : kEndCases) {
    SCOPED_TRACE(c.name);
    CRecordingLog log;
    auto engine = std::make_unique<CASEngine>();
    engine->SetDefaultLog(&log);
    engine->SetTimeBudget(kBudget);
    ASSERT_TRUE(engine->Initialize(nullptr));
    ASSERT_TRUE(engine->AddCodeSectionFromString("m", c.module, nullptr));
    ASSERT_TRUE(engine->CompileModule(nullptr)) << log.All();
    if (*c.run != '\0') {
      ASSERT_TRUE(engine->ExecuteScript(c.run, nullptr)) << log.All();
    }
    const auto start = std::chrono::steady_clock::now();
    engine.reset();
    // One budget for the whole end, a quarter more at most, and the
    // watchdog's wake-ups.
    EXPECT_LT(Since(start), kEnded);
    EXPECT_TRUE(Has(log,
                    "Error: Script aborted: the script's destructors at the engine's end ran longer "
                    "than the end's budget of 100 ms"))
        << log.All();
  }
}

// A destructor that loops when a collection between runs frees its object is
// stopped by the time budget and said, and the object is freed.
TEST(ScriptWatchdog, ACollectionStopsADestructorThatLoops) {
  CRecordingLog log;
  CASEngine engine;
  engine.SetDefaultLog(&log);
  engine.SetTimeBudget(kBudget);
  ASSERT_TRUE(engine.Initialize(nullptr));
  ASSERT_TRUE(engine.AddCodeSectionFromString("m", "class L { L@ self; ~L() { while (true) {} } }", nullptr));
  ASSERT_TRUE(engine.CompileModule(nullptr)) << log.All();
  ASSERT_TRUE(engine.ExecuteScript("L l; @l.self = l;", nullptr)) << log.All();
  const auto start = std::chrono::steady_clock::now();
  engine.ForceGarbageCollect();
  EXPECT_LT(Since(start), kEnded);
  EXPECT_TRUE(Has(log,
                  "Error: Script aborted: script destructors ran longer than their time budget of "
                  "100 ms (1 stopped, 0 not run)"))
      << log.All();
  AngelScript::asUINT held = 0;
  engine.GetEngine()->GetGCStatistics(&held);
  EXPECT_EQ(held, 0u);
  EXPECT_TRUE(engine.ExecuteScript("L l;", nullptr)) << "the engine runs on";
}

}  // namespace
}  // namespace Omber::AngelScriptEngine
