// What one engine wrapper's scripts may spend: the time of the module's
// global initialisers, the memory of the script heap, and the time of a
// burst of runs.

#include <Omber/AngelScriptEngine/ASEngine.h>
#include <Omber/AngelScriptEngine/ScriptHeap.h>
#include <Omber/AngelScriptEngine/ScriptString.h>
#include <Omber/Core/CoreShare.h>
#include <Omber/Core/WorkBudget.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <angelscript.h>
#include <angelscript/scriptarray.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "RecordingLog.h"
#include "support/CatchingScripts.h"

namespace Omber::AngelScriptEngine {
namespace {

using AngelScript::asFunctionPtr;
using AngelScript::asTYPEID_INT32;
using Testing::CRecordingLog;

// Long enough for any run here on a loaded, sanitized build; a run that
// reaches it was not stopped by its bounds.
constexpr auto kStoppedScriptHangLimit = std::chrono::seconds(20);

bool LogHas(const CRecordingLog& log, const std::string& part) {
  for (const std::string& line : log.Lines())
    if (line.find(part) != std::string::npos) return true;
  return false;
}

class ScriptBounds : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_.SetDefaultLog(&log_);
    // The backstop of every run here: none may keep the test going.
    engine_.SetTimeBudget(std::chrono::seconds(5));
    ASSERT_TRUE(engine_.Initialize(nullptr));
  }

  CRecordingLog log_;
  CASEngine engine_;
};

// Global variables are initialised in the wrapper's watched context: a
// looping initialiser is aborted within the budget, an exception or the
// memory ceiling fails the compile, and each failure says why and where.
TEST_F(ScriptBounds, GlobalInitialisersRunUnderTheBoundsOfEveryRun) {
  struct Case {
    const char* name;
    const char* code;
    const char* message;  // a part of the Error that says why
  } const cases[] = {
      {"a looping initialiser", "int spin() { while (true) {} return 0; }\nint spun = spin();",
       "Error|Error: Script aborted: failed to initialise the global variables in globals.as: they ran "
       "longer "
       "than their time budget of 100 ms"},
      {"an exception", "int zero = 0;\nint one = 1 / zero;",
       "Error|Error: Failed to initialise the global variables in globals.as: Exception: Divide by zero in "
       "globals.as(2:5)"},
      {"a null handle", "class C { int v; }\nC@ none;\nint v = none.v;",
       "Exception: Null pointer access in globals.as(3:5)"},
      {"the memory ceiling", "array<int> big(100000000);",
       "Error|Error: Failed to initialise the global variables: Exception: Out of memory (the script memory "
       "limit of 16 MiB is reached)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.Clear();
    engine_.SetTimeBudget(std::chrono::milliseconds(100));
    engine_.SetMemoryLimit(16LL << 20);
    ASSERT_TRUE(engine_.Initialize(nullptr));
    ASSERT_TRUE(engine_.AddCodeSectionFromString("globals.as", c.code, nullptr));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(engine_.CompileModule(nullptr));
    EXPECT_LT(std::chrono::steady_clock::now() - start, kStoppedScriptHangLimit);
    EXPECT_TRUE(LogHas(log_, c.message)) << log_.All();
    EXPECT_EQ(engine_.GetModule(), nullptr) << "a module whose globals are not all set is dropped";
    // The wrapper stays usable.
    int value = 0;
    EXPECT_TRUE(engine_.ExecuteScriptWithResult("return 6 * 7;", &value, asTYPEID_INT32, nullptr));
    EXPECT_EQ(value, 42);
  }

  // Initialisers that finish set their values before anything runs.
  ASSERT_TRUE(engine_.Initialize(nullptr));
  ASSERT_TRUE(engine_.AddCodeSectionFromString("globals.as",
                                               "int twice(int x) { return 2 * x; }\n"
                                               "int answer = twice(21);",
                                               nullptr));
  ASSERT_TRUE(engine_.CompileModule(nullptr)) << log_.All();
  int value = 0;
  EXPECT_TRUE(engine_.ExecuteScriptWithResult("return answer;", &value, asTYPEID_INT32, nullptr));
  EXPECT_EQ(value, 42);
}

// Whatever a run asks of the script heap, it is refused past the ceiling at
// once (an array's size is checked before it is allocated) as a script
// exception or a stop that names the limit, and every byte goes back to the
// account when the objects go.
TEST_F(ScriptBounds, ScriptHeapStopsAtItsCeiling) {
  struct Case {
    const char* name;
    const char* code;
    const char* message;
  } const cases[] = {
      {"one huge array", "array<int> a(1000000000);",
       "Error|Exception: Out of memory (the script memory limit of 4 MiB is reached)"},
      {"a large array filled with a default value", "array<int> a(2000000, 5);",
       "Error|Exception: Out of memory (the script memory limit of 4 MiB is reached)"},
      {"a huge array filled with a default value", "array<int> a(1000000000, 5);",
       "Error|Exception: Out of memory (the script memory limit of 4 MiB is reached)"},
      {"a default value filled into a buffer that fits but not its copies",
       "array<int> one(1000); array<array<int>> a(100000, one);",
       "Error|Exception: Out of memory (the script memory limit of 4 MiB is reached)"},
      {"many arrays made for the elements of a buffer that fits",
       "array<array<int>> a(300000, array<int>());",
       "Error|Exception: Out of memory (the script memory limit of 4 MiB is reached)"},
      {"arrays filled with a default value in a loop",
       "array<array<double>> all; while (true) all.insertLast(array<double>(1000, 1.5));",
       "(the script memory limit of 4 MiB is reached)"},
      {"many large copies in one native call", "array<array<int>> a(10000, array<int>(1000000));",
       "(the script memory limit of 4 MiB is reached)"},
      {"an array growing in a loop", "array<double> a; while (true) a.resize(a.length() * 2 + 1);",
       "(the script memory limit of 4 MiB is reached)"},
      {"script objects made by the virtual machine",
       "Node@ head; while (true) { Node n; @n.next = head; @head = n; }",
       "Error|Error: Script stopped: the script memory limit of 4 MiB is reached"},
  };
  ASSERT_TRUE(
      engine_.AddCodeSectionFromString("nodes", "class Node { Node@ next; double a, b, c, d; }", nullptr));
  ASSERT_TRUE(engine_.CompileModule(nullptr)) << log_.All();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.Clear();
    // A fresh account for the runs alone: what the engine and the module
    // took stays charged to the one before.
    engine_.SetMemoryLimit(4LL << 20);
    const long long pastBefore = CScriptHeap::GetServedPastCeiling();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(engine_.ExecuteScript(c.code, nullptr));
    EXPECT_LT(std::chrono::steady_clock::now() - start, kStoppedScriptHangLimit);
    // What is served past the ceiling (the library's own blocks, such as the
    // collector's list growing once more) stays of the ceiling's order.
    EXPECT_LE(CScriptHeap::GetServedPastCeiling() - pastBefore, 4LL << 20)
        << "what the ceiling refused was not taken anyway";
    EXPECT_TRUE(LogHas(log_, c.message)) << log_.All();
    EXPECT_LE(log_.Lines().size(), 3u) << "an exception raised again and again is said once\n" << log_.All();
    EXPECT_FALSE(LogHas(log_, "time budget")) << "stopped by the ceiling, not the clock\n" << log_.All();
    engine_.ForceGarbageCollect();
    const Core::CMemoryAccount& account = engine_.GetMemoryAccount();
    // The few blocks the refused run left uncharged make the peak pass the
    // limit by no more than they are.
    EXPECT_LE(account.GetPeak(), (4LL << 20) + (1LL << 16));
    // The collector keeps the room of its lists (24 bytes for each object it
    // held at once) for later objects.
    EXPECT_LT(account.GetHeld(), 1LL << 20) << "the run's objects gave their memory back";
  }
}

// A script that catches the refusal of an array past the ceiling goes on
// as if it had never asked: each refusal is the script exception, nothing of
// the refused arrays stays charged, and the engine stays sound.
TEST_F(ScriptBounds, ARefusedArrayCaughtAgainAndAgainLeavesNothingBehind) {
  const struct {
    const char* name;
    const char* code;
  } cases[] = {
      {"an array of a length", "array<int> a(100000000);"},
      {"an array of arrays", "array<array<int>> a(100000000);"},
      {"an array of strings", "array<string> a(100000000);"},
      {"a resize", "array<int> a; a.resize(100000000);"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log_.Clear();
    engine_.SetMemoryLimit(4LL << 20);
    const std::string code =
        std::string("int caught = 0; for (int i = 0; i < 1000; ++i) { try { ") + c.code +
        " } catch { if (getExceptionInfo() == \"Out of memory\") ++caught; } } return caught;";
    int caught = 0;
    EXPECT_TRUE(engine_.ExecuteScriptWithResult(code.c_str(), &caught, asTYPEID_INT32, nullptr))
        << log_.All();
    EXPECT_EQ(caught, 1000) << log_.All();
    engine_.ForceGarbageCollect();
    EXPECT_LT(engine_.GetMemoryAccount().GetHeld(), 64LL << 10)
        << "the refused arrays gave their charge back";
  }
}

// A run may catch any number of exceptions raised inside the functions it
// calls: each catch leaves the catching frame's stack as it was, so the run
// returns normally, the engine runs the next script, and what a refused array
// was charged goes back.
TEST_F(ScriptBounds, ExceptionsCaughtInCallersLeaveTheirStackAsItWas) {
  for (const Testing::SCatchingScript& script : Testing::CatchingScripts()) {
    SCOPED_TRACE(script.name);
    log_.Clear();
    ASSERT_TRUE(engine_.Initialize(nullptr));
    ASSERT_TRUE(engine_.AddCodeSectionFromString("catching", script.text.c_str(), nullptr));
    ASSERT_TRUE(engine_.CompileModule(nullptr)) << log_.All();
    engine_.ForceGarbageCollect();
    const long long held = engine_.GetMemoryAccount().GetHeld();
    for (int run = 0; run < 2; ++run) {
      int caught = 0;
      EXPECT_TRUE(engine_.ExecuteScriptWithResult("return catches();", &caught, asTYPEID_INT32, nullptr))
          << log_.All();
      EXPECT_EQ(caught, script.caught) << log_.All();
    }
    // The script handled what it caught: the run logs no exception (a skin
    // fails its load on a logged error).
    EXPECT_EQ(log_.All().find("Exception"), std::string::npos) << log_.All();
    engine_.ForceGarbageCollect();
    EXPECT_LT(engine_.GetMemoryAccount().GetHeld(), held + (64LL << 10)) << "what the runs made went back";
  }
  // A refusal of the heap inside the factory, caught in a snippet, not a module.
  log_.Clear();
  engine_.SetMemoryLimit(4LL << 20);
  int caught = 0;
  EXPECT_TRUE(
      engine_.ExecuteScriptWithResult("int n = 0; for (int i = 0; i < 3000; i++) { try { array<int> "
                                      "a(100000000, 7); } catch { n++; } } return n;",
                                      &caught, asTYPEID_INT32, nullptr))
      << log_.All();
  EXPECT_EQ(caught, 3000) << log_.All();
  engine_.ForceGarbageCollect();
  EXPECT_LT(engine_.GetMemoryAccount().GetHeld(), 64LL << 10) << "the refused arrays gave their charge back";
  EXPECT_TRUE(engine_.ExecuteScriptWithResult("int a = 6; return a * 7;", &caught, asTYPEID_INT32, nullptr))
      << log_.All();
  EXPECT_EQ(caught, 42);
}

// A class of `count` handle members `h0`, `h1`... and a function that sets
// each of them to one object.
std::string ClassOfHandles(const std::string& name, int count) {
  std::string members;
  std::string sets;
  for (int i = 0; i < count; ++i) {
    members += " V@ h" + std::to_string(i) + ";";
    sets += " @o.h" + std::to_string(i) + " = v;";
  }
  return "class " + name + " {" + members + " }\nvoid fill(" + name + "@ o, V@ v) {" + sets + " }\n";
}

// Every live script object, array and `any` holds a reference to its type,
// and every handle one to what it points to, wherever it is held; the script
// library ends the process when one count reaches a million. A run that
// keeps more objects or handles alive than the caps, however little memory
// they take, is stopped with the caps named, and everything goes back when
// the objects go.
class ScriptCaps : public ScriptBounds {
 protected:
  struct SCase {
    const char* name;
    const char* code;
  };

  void ExpectEachRefusedAtTheCaps(const std::vector<SCase>& cases) {
    ASSERT_TRUE(engine_.AddCodeSectionFromString(
        "objects", ("final class V {}\nfuncdef void F();\nvoid f() {}\n" + ClassOfHandles("H", 200)).c_str(),
        nullptr));
    ASSERT_TRUE(engine_.CompileModule(nullptr)) << log_.All();
    for (const SCase& c : cases) {
      SCOPED_TRACE(c.name);
      log_.Clear();
      engine_.SetMemoryLimit(128LL << 20);
      engine_.SetTimeBudget(kStoppedScriptHangLimit);
      EXPECT_FALSE(engine_.ExecuteScript(c.code, nullptr));
      EXPECT_TRUE(LogHas(log_, "the script limit of 400000 live objects (and of 400000 handles) is reached"))
          << log_.All();
      EXPECT_FALSE(LogHas(log_, "time budget")) << log_.All();
      engine_.ForceGarbageCollect();
      // The collector keeps the room of its lists (two of 24 bytes for each
      // object it held at once).
      EXPECT_LT(engine_.GetMemoryAccount().GetHeld(), 32LL << 20)
          << "the run's objects gave their memory back";
      // The objects went back to the charge: well under the cap, they are
      // made as ever.
      log_.Clear();
      EXPECT_TRUE(
          engine_.ExecuteScript("array<V@> a(50000); for (int i = 0; i < 50000; i++) @a[i] = V();", nullptr))
          << log_.All();
    }
  }
};

TEST_F(ScriptCaps, LiveObjectsPastTheCapAreRefused) {
  ExpectEachRefusedAtTheCaps({
      {"script objects held by value", "array<V> a(1100000);"},
      {"script objects made one by one",
       "array<V> a(300000); array<V@> h(300000); for (int i = 0; i < 300000; i++) @h[i] = V();"},
      {"arrays held by value", "array<array<int>> a(1100000);"},
      {"any objects", "array<any> a(1100000);"},
      {"handles to one object in one call", "V v; array<V@> a(1100000, v);"},
      {"handles to one object in two arrays", "V v; array<V@> a(600000, v); array<V@> b(600000, v);"},
      {"handles to one function", "array<F@> a(1100000, @f);"},
      {"values that are handles",
       "V v; array<ref> a(1100000); for (uint i = 0; i < a.length(); i++) @a[i] = v;"},
  });
}

// 200 handle members of 6,000 objects: 1.2 million handles to one object.
TEST_F(ScriptCaps, HandleMembersOfScriptObjectsPastTheCapAreRefused) {
  ExpectEachRefusedAtTheCaps({
      {"objects kept in an array of handles",
       "V v; array<H@> a; for (int i = 0; i < 6000; i++) { H h; fill(h, v); a.insertLast(h); }"},
      {"objects an array holds by value",
       "V v; array<H> a(6000); for (int i = 0; i < 6000; i++) fill(a[i], v);"},
      {"objects made without end", "V v; array<H@> a; while (true) { H h; fill(h, v); a.insertLast(h); }"},
  });
}

TEST_F(ScriptCaps, DictionaryValuesPastTheCapAreRefused) {
  ExpectEachRefusedAtTheCaps({
      {"entries set to one object",
       "V v; dictionary d; for (int i = 0; i < 1100000; i++) d.set(formatInt(i), @v);"},
      {"entries assigned one object",
       "V v; dictionary d; for (int i = 0; i < 1100000; i++) d[formatInt(i)] = @v;"},
      {"entries of many dictionaries",
       "V v; array<dictionary@> a; for (int i = 0; i < 1100; i++) { dictionary d; "
       "for (int j = 0; j < 1000; j++) d[formatInt(j)] = @v; a.insertLast(d); }"},
      {"values on their own",
       "V v; array<dictionaryValue> a(1100000); for (uint i = 0; i < a.length(); i++) a[i] = @v;"},
  });
}

// Copies of an array of handles that a native call makes (a factory of an
// outer array, `any`, a dictionary, an insertion) count their slots as the
// array made by the script does: 1,000 handles copied 1,100 times.
TEST_F(ScriptCaps, HandlesCopiesOfArraysMakePastTheCapAreRefused) {
  ExpectEachRefusedAtTheCaps({
      {"nested arrays filled with a copy", "V v; array<V@> a(1000, v); array<array<V@>> b(1100, a);"},
      {"nested arrays assigned",
       "V v; array<V@> a(1000, v); array<array<V@>> b(1100); "
       "for (uint i = 0; i < b.length(); i++) b[i] = a;"},
      {"copies stored in any objects",
       "V v; array<V@> a(1000, v); array<any@> xs; for (int i = 0; i < 1100; i++) { any x; x.store(a); "
       "xs.insertLast(x); }"},
      {"any objects filled with a copy",
       "V v; array<V@> a(1000, v); any x; x.store(a); array<any> xs(1100, x);"},
      {"copies set in a dictionary",
       "V v; array<V@> a(1000, v); dictionary d; for (int i = 0; i < 1100; i++) d.set(formatInt(i), a);"},
      {"copies inserted last",
       "V v; array<V@> a(1000, v); array<array<V@>> aa; "
       "for (int i = 0; i < 1100; i++) aa.insertLast(a);"},
      {"copies of copies",
       "V v; array<array<V@>> a(100, array<V@>(100, v)); "
       "array<array<array<V@>>> b(110, a);"},
  });
}

// The handles every kind of holder counts go back however it lets them go:
// after each way, the whole cap is there to take again, but for what the
// kept dictionary's indexes counted (an eighth of its entries at most).
TEST_F(ScriptBounds, HandlesGoBackWhenTheirHoldersLetThemGo) {
  ASSERT_TRUE(engine_.AddCodeSectionFromString(
      "holders",
      ("final class V {}\nclass Ring { dictionary d; }\nconst int n = 20000;\ndictionary@ kept;\n" +
       ClassOfHandles("H", 200))
          .c_str(),
      nullptr));
  ASSERT_TRUE(engine_.CompileModule(nullptr)) << log_.All();
  engine_.SetMemoryLimit(128LL << 20);
  engine_.SetTimeBudget(kStoppedScriptHangLimit);
  const char* const rounds[] = {
      "V v; dictionary d; for (int i = 0; i < n; i++) d.set(formatInt(i), @v); "
      "for (int i = 0; i < n; i++) d.delete(formatInt(i));",
      "V v; dictionary d; for (int i = 0; i < n; i++) d[formatInt(i)] = @v; d.deleteAll();",
      "V v; dictionary d; for (int i = 0; i < n; i++) d[formatInt(i)] = @v; dictionary small; d = small;",
      "V v; dictionary d; for (int i = 0; i < n; i++) d[formatInt(i)] = @v; "
      "for (int i = 0; i < n; i++) d[formatInt(i)] = i;",
      "V v; dictionary d; for (int i = 0; i < n; i++) d.set(formatInt(i), @v);",
      // Entries read through an index, in a dictionary that is kept.
      "V v; dictionary d; for (int i = 0; i < n; i++) d.set(formatInt(i), i); int sum = 0; "
      "for (int r = 0; r < 4; r++) for (int i = 0; i < n; i++) sum += int(d[formatInt(i)]); @kept = d;",
      // A dictionary that holds itself goes through the collector.
      "V v; Ring r; @r.d[\"self\"] = r; for (int i = 0; i < n; i++) @r.d[formatInt(i)] = v;",
      "V v; array<H@> a; for (int i = 0; i < n / 200; i++) { H h; fill(h, v); a.insertLast(h); }",
      "V v; array<H> a(n / 200); for (int i = 0; i < n / 200; i++) fill(a[i], v);",
      "V v; array<dictionaryValue> a(n); for (int i = 0; i < n; i++) a[i] = @v; a.resize(0);",
      "V v; array<dictionaryValue> a(n); for (int i = 0; i < n; i++) a[i] = @v; "
      "for (int i = 0; i < n; i++) a[i] = 1.5;",
      "V v; array<ref> a(n); for (int i = 0; i < n; i++) @a[i] = v;",
      "V v; array<any@> a; for (int i = 0; i < n; i++) a.insertLast(any(@v));",
  };
  for (const char* round : rounds) {
    SCOPED_TRACE(round);
    EXPECT_TRUE(engine_.ExecuteScript(round, nullptr)) << log_.All();
    engine_.ForceGarbageCollect();
    EXPECT_TRUE(engine_.ExecuteScript("V v; array<V@> a(395000, v);", nullptr)) << log_.All();
  }
}

// What a run allocates is charged where it is allocated, before it is
// taken, and to the wrapper whose script asks: a single native call that
// asks for more than the limit gets nothing (an exception naming the limit),
// copies count, what a script keeps between runs stays charged until the
// limit stops a later run, and memory that something else takes while a
// script runs stops nothing.
TEST_F(ScriptBounds, AllocationsAreChargedWhereTheScriptMakesThem) {
  constexpr long long kLimit = 16LL << 20;
  struct Case {
    const char* name;
    const char* code;
  } const cases[] = {
      {"one resize", "string g; g.resize(1500000000);"},
      {"a string doubling", "string s = 'abcdefgh'; while (true) s += s;"},
      {"a concatenation", "string s; s.resize(10000000); string t = s + s;"},
      {"a substring of a large string", "string s; s.resize(9000000); s += s.substr(0, 8000000);"},
      {"an insert", "string s; s.resize(9000000); s.insert(0, s);"},
      {"a width of a billion", "string s = formatInt(1, \"\", 1000000000);"},
      {"a join", "string p; p.resize(5000000); array<string> a(4, p); string j = join(a, \"\");"},
      {"copies of a string into an array", "string k; k.resize(1024); array<string> a(900000, k);"},
      {"copies appended one by one",
       "string k; k.resize(4000); array<string> a; for (int i = 0; i < 100000; i++) a.insertLast(k);"},
      {"a split",
       "string s; s.resize(6000000); for (uint i = 0; i < s.length(); i += 2) s[i] = 44; "
       "array<string>@ parts = s.split(\",\");"},
      {"a dictionary's values",
       "string k; k.resize(4000); dictionary d; for (int i = 0; i < 100000; i++) "
       "d.set(\"\" + i, k);"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.Clear();
    engine_.SetMemoryLimit(kLimit);
    const long long unchargedBefore = GetScriptStringBytesServedUncharged();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(engine_.ExecuteScript(c.code, nullptr));
    EXPECT_EQ(GetScriptStringBytesServedUncharged(), unchargedBefore) << "a refused string was served anyway";
    EXPECT_LT(std::chrono::steady_clock::now() - start, kStoppedScriptHangLimit);
    EXPECT_TRUE(LogHas(log_, "Error|Exception: Out of memory")) << log_.All();
    EXPECT_TRUE(LogHas(log_, "(the script memory limit of 16 MiB is reached)")) << log_.All();
    EXPECT_FALSE(LogHas(log_, "time budget")) << log_.All();
    const Core::CMemoryAccount& account = engine_.GetMemoryAccount();
    EXPECT_LE(account.GetPeak(), kLimit) << "nothing was taken past the limit";
    engine_.ForceGarbageCollect();
    EXPECT_LT(account.GetHeld(), 1LL << 20) << "the run's strings gave their memory back";
  }
}

// What a script keeps between runs (a global string grown a little by each
// run, as a timer or a trigger does) stays charged: the run that passes the
// limit is stopped, and the engine's end gives everything back.
TEST_F(ScriptBounds, WhatAScriptKeepsBetweenRunsStaysCharged) {
  for (const char* code : {"string more; more.resize(1 << 20); g += more;",
                           "string more; more.resize(1 << 20); all.insertLast(more);"}) {
    SCOPED_TRACE(code);
    log_.Clear();
    engine_.SetMemoryLimit(16LL << 20);
    ASSERT_TRUE(engine_.Initialize(nullptr));
    ASSERT_TRUE(engine_.AddCodeSectionFromString("kept.as", "string g;\narray<string> all;", nullptr));
    ASSERT_TRUE(engine_.CompileModule(nullptr)) << log_.All();
    int runs = 0;
    while (runs < 40 && engine_.ExecuteScript(code, nullptr)) ++runs;
    EXPECT_GT(runs, 4);
    EXPECT_LT(runs, 16) << "the kept bytes stopped a later run";
    EXPECT_TRUE(LogHas(log_, "Error|Exception: Out of memory")) << log_.All();
    EXPECT_TRUE(LogHas(log_, "(the script memory limit of 16 MiB is reached)")) << log_.All();
    EXPECT_LE(engine_.GetMemoryAccount().GetPeak(), 16LL << 20);
    engine_.Cleanup();
    EXPECT_LT(engine_.GetMemoryAccount().GetHeld(), 1LL << 16) << "the kept strings gave their bytes back";
  }
}

// Memory that another thread takes while a script runs (the host, the GUI,
// another plug-in) is not the script's: a script that allocates nothing runs
// to its end however much the process grows meanwhile.
TEST_F(ScriptBounds, AnotherThreadGrowingTheProcessStopsNoScript) {
  static std::vector<char>* grown = nullptr;
  std::vector<char> memory;
  grown = &memory;
  ASSERT_GE(engine_.GetEngine()->RegisterGlobalFunction(
                "void growProcess()",
                asFunctionPtr(+[] { std::thread([] { grown->assign(160u << 20, 1); }).join(); }),
                AngelScript::asCALL_CDECL),
            0);
  engine_.SetMemoryLimit(4LL << 20);
  int value = 0;
  // The watchdog wakes several times on each side of the growth.
  EXPECT_TRUE(engine_.ExecuteScriptWithResult(
      "int n = 0; for (int i = 0; i < 5000000; i++) n += i & 1; growProcess(); "
      "for (int i = 0; i < 5000000; i++) n += i & 1; return n;",
      &value, asTYPEID_INT32, nullptr))
      << log_.All();
  EXPECT_EQ(value, 5000000);
  EXPECT_EQ(memory.size(), 160u << 20);
  grown = nullptr;
}

// A script class's destructor sees its members, also when the engine's
// clean-up or a full collection frees what a script dropped: each node of a
// dropped chain sees the node it links to.
TEST_F(ScriptBounds, DestructorsOfDroppedObjectsSeeTheirMembers) {
  const char* const code =
      "class Node { Node@ next; ~Node() { if (next !is null) seen++; } }\n"
      "class Derived : Node {}\n"
      "Node@ head;\n"
      "void build(int n, bool derived) { for (int i = 0; i < n; ++i) { Node@ node = derived ? Derived() : "
      "Node(); @node.next = head; @head = node; } }";
  for (const bool derived : {false, true})
    for (const bool atTheEnd : {false, true}) {
      SCOPED_TRACE(std::string(derived ? "an inherited destructor" : "a destructor") +
                   (atTheEnd ? ", freed by the engine's end" : ", freed by a full collection"));
      int seen = 0;
      ASSERT_TRUE(engine_.Initialize(nullptr));
      ASSERT_TRUE(engine_.RegisterGlobalProperty("int seen", &seen, nullptr));
      ASSERT_TRUE(engine_.AddCodeSectionFromString("nodes", code, nullptr));
      ASSERT_TRUE(engine_.CompileModule(nullptr)) << log_.All();
      ASSERT_TRUE(engine_.ExecuteScript(derived ? "build(10, true);" : "build(10, false);", nullptr))
          << log_.All();
      if (atTheEnd) {
        engine_.Cleanup();
      } else {
        ASSERT_TRUE(engine_.ExecuteScript("@head = null;", nullptr)) << log_.All();
        engine_.ForceGarbageCollect();
      }
      EXPECT_EQ(seen, 9);
    }
}

// A second copy of this library in the process (another plug-in of this
// framework, loaded on its own, with a script library of its own) charges
// through its own heap: each copy's wrappers keep their limits, for arrays
// and strings alike, after the other copy has loaded.
TEST_F(ScriptBounds, TwoCopiesOfTheLibraryInOneProcessKeepTheirLimits) {
  const char* const tooLarge[] = {"array<int> a(5000000);", "string s; s.resize(20000000);"};
  engine_.SetMemoryLimit(4LL << 20);
  for (const char* code : tooLarge) EXPECT_FALSE(engine_.ExecuteScript(code, nullptr)) << code;
  void* module = dlopen(OMBER_SCRIPT_HEAP_PROBE_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto isProcessHeap = reinterpret_cast<bool (*)()>(dlsym(module, "ScriptHeapProbe_IsProcessHeap"));
  auto run = reinterpret_cast<bool (*)(const char*, long long, char*, std::size_t)>(
      dlsym(module, "ScriptHeapProbe_Run"));
  ASSERT_NE(isProcessHeap, nullptr);
  ASSERT_NE(run, nullptr);
  EXPECT_TRUE(CScriptHeap::IsProcessHeap());
  EXPECT_TRUE(isProcessHeap()) << "the module's script library took another copy's heap";
  for (const char* code : tooLarge) {
    SCOPED_TRACE(code);
    log_.Clear();
    EXPECT_FALSE(engine_.ExecuteScript(code, nullptr)) << "this copy's limit holds after the module loaded";
    EXPECT_TRUE(LogHas(log_, "(the script memory limit of 4 MiB is reached)")) << log_.All();
    char log[4096] = {};
    EXPECT_FALSE(run(code, 4LL << 20, log, sizeof(log))) << "the module's limit holds";
    EXPECT_NE(std::string(log).find("(the script memory limit of 4 MiB is reached)"), std::string::npos)
        << log;
    EXPECT_TRUE(run("string s; s.resize(1000000); array<int> a(100000);", 4LL << 20, log, sizeof(log)))
        << log;
  }
  // What both copies allocate goes back to their accounts.
  EXPECT_TRUE(engine_.ExecuteScript("array<int> a(100000); string s; s.resize(100000);", nullptr))
      << log_.All();
  engine_.ForceGarbageCollect();
  EXPECT_LT(engine_.GetMemoryAccount().GetHeld(), 1LL << 20);
  dlclose(module);
}

// A run made for a stretch of work lasts no longer than the work has left:
// it is aborted when the work's time is spent, not at its own budget, and
// the work is then past its deadline.
TEST_F(ScriptBounds, ARunEndsWithTheWorkItWasMadeFor) {
  Core::CWorkBudget work(std::chrono::milliseconds(100), nullptr, "the test's work");
  Core::CWorkBudget::CScope scope(&work);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(engine_.ExecuteScript("while (true) {}", nullptr));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4))
      << "the run's own budget is 5 s";
  EXPECT_TRUE(work.IsPastDeadline());
  EXPECT_TRUE(LogHas(log_, "Error: Script aborted: the test's work needs more than")) << log_.All();
  // Later runs for that work are not started.
  log_.Clear();
  EXPECT_FALSE(engine_.ExecuteScript("int x = 1;", nullptr));
  // A module compiled for a work past its deadline is not compiled, and the refusal names its
  // sections.
  {
    Core::CWorkBudget spent(std::chrono::milliseconds(1), nullptr, "the other work");
    Core::CWorkBudget::CScope other(&spent);
    while (!spent.IsPastDeadline() && Core::CWorkBudget::CheckCurrentDeadline()) {
    }
    ASSERT_TRUE(engine_.AddCodeSectionFromString("skin.xml#3", "int v = 1;", nullptr));
    EXPECT_FALSE(engine_.CompileModule(nullptr));
    EXPECT_TRUE(LogHas(log_, "Error: Script not compiled: the other work needs more than " +
                                 std::to_string(Core::CWorkBudget::kBuildSlowdown) +
                                 " ms of processor time in skin.xml#3"))
        << log_.All();
  }
  // Without the work, runs have their own budget again.
  Core::CWorkBudget::CScope none(nullptr);
  EXPECT_TRUE(engine_.ExecuteScript("int x = 1;", nullptr)) << log_.All();
}

// A long chain of script objects that a script dropped is freed in one pass
// of the collector, whether a full collection or the engine's end frees it:
// the collector alone would pass over every object it holds once for each
// link, for minutes at this length.
TEST_F(ScriptBounds, ADroppedChainOfObjectsIsFreedInOnePass) {
  const char* const code =
      "class Node { Node@ next; Leaf@ leaf; double a, b; }\n"
      "class Leaf { int v; }\n"
      "Node@ head;\n"
      "Leaf kept;\n"
      "void build(int n) { for (int i = 0; i < n; ++i) { Node node; @node.next = head; "
      "@node.leaf = kept; @head = node; } }";
  for (const bool atTheEnd : {false, true}) {
    SCOPED_TRACE(atTheEnd ? "freed by the engine's end" : "freed by a full collection");
    auto whole = std::make_shared<Core::CMemoryAccount>(0);
    {
      CASEngine engine;
      engine.SetDefaultLog(&log_);
      engine.SetTimeBudget(kStoppedScriptHangLimit);
      engine.SetMemoryLimit(CASEngine::kDefaultMemoryLimit, whole);
      ASSERT_TRUE(engine.Initialize(nullptr));
      ASSERT_TRUE(engine.AddCodeSectionFromString("nodes", code, nullptr));
      ASSERT_TRUE(engine.CompileModule(nullptr)) << log_.All();
      const long long empty = whole->GetHeld();
      ASSERT_TRUE(engine.ExecuteScript("build(200000);", nullptr)) << log_.All();
      EXPECT_GT(whole->GetHeld(), empty + 200000LL * 40);
      const auto start = std::chrono::steady_clock::now();
      if (!atTheEnd) {
        ASSERT_TRUE(engine.ExecuteScript("@head = null;", nullptr)) << log_.All();
        engine.ForceGarbageCollect();
        EXPECT_LT(std::chrono::steady_clock::now() - start, kStoppedScriptHangLimit);
        // The collector keeps the room of its two lists (24 bytes an object
        // in each, grown by doubling); the nodes themselves are gone.
        EXPECT_LT(whole->GetHeld(), empty + 200000LL * 64);
        // What the chain held on to lives on.
        int value = 0;
        EXPECT_TRUE(
            engine.ExecuteScriptWithResult("kept.v = 7; return kept.v;", &value, asTYPEID_INT32, nullptr));
        EXPECT_EQ(value, 7);
      }
    }
    EXPECT_LT(whole->GetHeld(), 1LL << 16) << "every block went back when the engine ended";
  }
}

// A wrapper's heap is a part of a whole handed to it (a skin's account): the
// whole's limit stops it too, the message names both, and blocks freed on
// another thread, after the run, go back to the accounts that were charged.
TEST_F(ScriptBounds, HeapIsChargedToTheWholeWhateverThreadFreesIt) {
  auto whole = std::make_shared<Core::CMemoryAccount>(2LL << 20);
  engine_.SetMemoryLimit(CASEngine::kDefaultMemoryLimit, whole);
  EXPECT_FALSE(engine_.ExecuteScript("array<int> a(1000000);", nullptr));
  EXPECT_TRUE(
      LogHas(log_, "(the script memory limit of 128 MiB (within a shared limit of 2 MiB) is reached)"))
      << log_.All();

  const long long before = whole->GetHeld();
  AngelScript::CScriptArray* kept = nullptr;
  const int type = engine_.GetEngine()->GetTypeIdByDecl("array<int>@");
  ASSERT_TRUE(engine_.ExecuteScriptWithResult("array<int> a(100000); return a;", &kept, type, nullptr))
      << log_.All();
  ASSERT_NE(kept, nullptr);
  EXPECT_GE(whole->GetHeld(), before + 400000);
  // The context keeps the returned array until it is reset.
  engine_.GetContext()->Unprepare();
  std::thread([kept] { kept->Release(); }).join();
  EXPECT_LT(whole->GetHeld(), before + 4096) << "the block went back to the account it was taken from";

  // Nothing outside a wrapper's work is charged.
  CScriptHeap::CScope none(nullptr);
  const long long outside = whole->GetHeld();
  void* block = CScriptHeap::Allocate(1 << 20);
  EXPECT_EQ(whole->GetHeld(), outside);
  CScriptHeap::Free(block);
}

// A clock that moves only when a script or the test says so.
std::atomic<std::uint64_t> g_burstNow{1};
std::uint64_t BurstClock() {
  return g_burstNow.load();
}
void Advance(int milliseconds) {
  g_burstNow += static_cast<std::uint64_t>(milliseconds) * 1000000;
}

// The runs of a burst share one budget: once their time adds up to it, every
// further run is refused at once with one Error, until the thread has rested
// as long as they ran.
TEST_F(ScriptBounds, RunsOfABurstShareOneBudget) {
  engine_.SetTimeBudget(std::chrono::seconds(1), BurstClock);
  engine_.SetBurstBudget(std::chrono::seconds(1));
  ASSERT_GE(engine_.GetEngine()->RegisterGlobalFunction("void advance(int)", asFUNCTION(Advance),
                                                        AngelScript::asCALL_CDECL),
            0);
  ASSERT_TRUE(engine_.AddCodeSectionFromString("runs", "int runs = 0;", nullptr));
  ASSERT_TRUE(engine_.CompileModule(nullptr));
  EXPECT_TRUE(engine_.ExecuteScript("++runs; advance(600);", nullptr));
  // 400 ms are left: this run is aborted at their end.
  EXPECT_FALSE(engine_.ExecuteScript("++runs; while (true) advance(1);", nullptr));
  EXPECT_TRUE(LogHas(log_, "Error: Script aborted: the scripts ran longer than their budget of 1000 ms"))
      << log_.All();
  log_.Clear();
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(engine_.ExecuteScript("++runs;", nullptr));
  std::size_t refusals = 0;
  for (const std::string& line : log_.Lines())
    refusals += line.find("Error: Script not run: the scripts ran 1000 ms with no rest") != std::string::npos;
  EXPECT_EQ(refusals, 1u) << log_.All();

  // After a rest as long as the runs, they run again; a shorter rest gives
  // back as much as it lasted.
  g_burstNow += std::uint64_t{1} << 50;
  EXPECT_TRUE(engine_.ExecuteScript("++runs; advance(700);", nullptr)) << log_.All();
  Advance(500);
  EXPECT_TRUE(engine_.ExecuteScript("++runs; advance(700);", nullptr)) << log_.All();
  EXPECT_TRUE(engine_.ExecuteScript("++runs;", nullptr)) << "900 ms of the burst spent\n" << log_.All();

  engine_.SetBurstBudget(std::chrono::nanoseconds(0));
  int value = -1;
  EXPECT_TRUE(engine_.ExecuteScriptWithResult("return runs;", &value, asTYPEID_INT32, nullptr));
  EXPECT_EQ(value, 5);
}

// A run inside a piece of work that charges a share of a core (a worker model's work) is charged
// when the piece ends. Until then what the run spent stays set aside of the share, so that runs
// that other threads of the skin start meanwhile are not granted that time again; once the piece is
// charged, it is given back. A run outside such work charges itself and keeps nothing aside.
TEST_F(ScriptBounds, ARunsTimeStaysSetAsideUntilTheWorkAroundItIsCharged) {
  auto const share = std::make_shared<Core::CCoreShare>();
  engine_.SetCoreShare(share);
  engine_.SetTimeBudget(std::chrono::seconds(1), BurstClock);
  ASSERT_GE(engine_.GetEngine()->RegisterGlobalFunction("void advance(int)", asFUNCTION(Advance),
                                                        AngelScript::asCALL_CDECL),
            0);
  auto const piece = std::make_shared<Core::CWorkBudget>(std::chrono::seconds(10), nullptr, "a piece");
  piece->SetCoreShare(share, true);
  {
    Core::CWorkBudget::CScope const charged(piece.get());
    EXPECT_TRUE(engine_.ExecuteScript("advance(40);", nullptr)) << log_.All();
    EXPECT_EQ(share->GetReserved(), 40000000u) << "the run's 40 ms, not charged yet";
  }
  EXPECT_EQ(share->GetReserved(), 0u);
  EXPECT_LT(share->GetAvailable(), 250000000u) << "the piece's processor time is charged";

  EXPECT_TRUE(engine_.ExecuteScript("advance(40);", nullptr)) << log_.All();
  EXPECT_EQ(share->GetReserved(), 0u);
}

// A module's globals whose run is refused before it starts (the skin's share of a core used up,
// the burst's budget spent) are not left unset: the module is given up, as when an initialiser
// fails, and the compile's own log says why, even where the share says it on the skin's log alone
// (a worker model's load that the refusal stops then names the reason in its own report).
TEST_F(ScriptBounds, GlobalsRefusedARunGiveUpTheModuleAndSayWhy) {
  struct CCase {
    const char* name;
    bool share;
    const char* reason;
  };
  for (const CCase& c :
       {CCase{"share used up", true, "the scripts took their share of 25 % of a core over the last second"},
        CCase{"burst spent", false, "the scripts ran 1000 ms with no rest"}}) {
    SCOPED_TRACE(c.name);
    log_.Clear();
    CRecordingLog skinLog;
    auto const share = std::make_shared<Core::CCoreShare>();
    share->SetLog(&skinLog);
    ASSERT_TRUE(engine_.Initialize(nullptr));
    engine_.SetTimeBudget(std::chrono::seconds(5), BurstClock);
    ASSERT_GE(engine_.GetEngine()->RegisterGlobalFunction("void advance(int)", asFUNCTION(Advance),
                                                          AngelScript::asCALL_CDECL),
              0);
    if (c.share) {
      engine_.SetCoreShare(share);
      share->Charge(Core::CCoreShare::Now(), 10 * Core::CCoreShare::GetShareTime());
    } else {
      engine_.SetBurstBudget(std::chrono::seconds(1));
      EXPECT_FALSE(engine_.ExecuteScript("while (true) advance(1);", nullptr));
    }
    ASSERT_TRUE(engine_.AddCodeSectionFromString("globals", "int g = 7; int get() { return g; }", nullptr));
    EXPECT_FALSE(engine_.CompileModule(nullptr));
    EXPECT_TRUE(LogHas(log_, std::string("Error: Script not run: the global variables of globals were not "
                                         "initialised: ") +
                                 c.reason))
        << log_.All();
    EXPECT_EQ(LogHas(skinLog, c.reason), c.share) << skinLog.All();

    engine_.SetCoreShare(nullptr);
    engine_.SetBurstBudget(std::chrono::nanoseconds(0));
    int value = -1;
    EXPECT_FALSE(engine_.ExecuteScriptWithResult("return get();", &value, asTYPEID_INT32, nullptr))
        << "nothing of the module runs with its globals unset";
    EXPECT_EQ(value, -1);
  }
}

}  // namespace
}  // namespace Omber::AngelScriptEngine
