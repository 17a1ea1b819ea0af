// The objects a script makes are charged before their memory is taken, and
// chains of them go in time linear in their length.

#include <Omber/AngelScriptEngine/ASEngine.h>
#include <Omber/AngelScriptEngine/ScriptHeap.h>
#include <Omber/Core/WorkBudget.h>

#include <gtest/gtest.h>

#include <angelscript.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "RecordingLog.h"

namespace Omber::AngelScriptEngine {
namespace {

using Testing::CRecordingLog;

constexpr long long kLimit = 16LL << 20;

// The address sanitizer keeps freed blocks aside and pads every block, so the
// process's memory says little about what a run took there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kResidentMemoryTells = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kResidentMemoryTells = false;
#else
constexpr bool kResidentMemoryTells = true;
#endif
#else
constexpr bool kResidentMemoryTells = true;
#endif
constexpr auto kHangLimit = std::chrono::seconds(20);

// The process's resident memory, with what malloc holds free given back.
long long ResidentBytes() {
  malloc_trim(0);
  long long pages = 0;
  long long resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

// The most resident memory the process holds while it lives, sampled by a
// thread of its own.
class CPeakResident {
 public:
  CPeakResident()
      : peak_(ResidentBytes()), sampler_([this] {
          while (!done_.load()) {
            long long pages = 0;
            long long resident = 0;
            std::ifstream("/proc/self/statm") >> pages >> resident;
            peak_ = std::max(peak_.load(), resident * sysconf(_SC_PAGESIZE));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        }) {}
  ~CPeakResident() { Stop(); }
  long long Stop() {
    done_ = true;
    if (sampler_.joinable()) sampler_.join();
    return peak_;
  }

 private:
  std::atomic<bool> done_{false};
  std::atomic<long long> peak_;
  std::thread sampler_;
};

bool LogHas(const CRecordingLog& log, const std::string& part) {
  return log.All().find(part) != std::string::npos;
}

class ScriptObjectCharges : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_.SetDefaultLog(&log_);
    // What these tests build (documents of 20,000 attributes, long chains) takes seconds in a
    // sanitized build on a loaded machine: the budget that bounds them is scaled as others are.
    engine_.SetTimeBudget(std::chrono::seconds(10) * Core::CWorkBudget::kBuildSlowdown);
    ASSERT_TRUE(engine_.Initialize(nullptr));
    ASSERT_TRUE(engine_.AddCodeSectionFromString(
        "types", "class Value { double x, y, z; }\nclass Node { Node@ next; double a, b; }", nullptr));
    ASSERT_TRUE(engine_.CompileModule(nullptr)) << log_.All();
  }

  CRecordingLog log_;
  CASEngine engine_;
};

// Each kind of object a script makes without end is refused at the limit:
// the run stops there with the limit named ("Out of memory" when the
// allocation that passed it was a native call's, else at the next
// suspension point), the process grows by no more than the limit allows,
// and everything the run took goes back.
TEST_F(ScriptObjectCharges, ObjectsAScriptMakesAreRefusedAtTheLimit) {
  struct Case {
    const char* name;
    const char* code;
  } const cases[] = {
      // The slots fit the limit, the strings the engine makes for them do not.
      {"strings of an array made at once", "array<string> a(1500000);"},
      {"strings of an array resized", "array<string> a; a.resize(1500000);"},
      {"strings of an array doubling", "array<string> a; while (true) a.resize(a.length() * 2 + 1);"},
      {"script objects held by value in an array", "array<Value> a(1000000);"},
      {"a chain of any", "any@ head; while (true) { any next; next.store(@head); @head = next; }"},
      {"a chain of any held in script objects",
       "Node@ head; while (true) { Node n; @n.next = head; any a; a.store(@n); @head = n; }"},
      // The add-on keeps keys and table nodes on the C++ heap.
      {"dictionary keys",
       "dictionary d; string k; k.resize(200); for (int i = 0; true; i++) d.set(formatInt(i) + k, i);"},
      {"dictionary entries with small keys", "dictionary d; for (int i = 0; true; i++) d[formatInt(i)] = i;"},
      {"dictionaries assigned from another",
       "dictionary d = {{'a', 1}}; for (int i = 0; i < 1000; i++) d.set(formatInt(i), i); "
       "array<dictionary@> a; while (true) { dictionary e; e = d; a.insertLast(e); }"},
      {"a flat document parsed",
       "string s = \"<r>\"; for (int i = 0; i < 300000; i++) s += \"<a/>x\"; s += \"</r>\"; "
       "XmlNode@ root = XmlParse(s);"},
      {"a chain of XML nodes",
       "XmlNode@ head = XmlNode(); while (true) { XmlNode n; n.childNodes.insertLast(head); @head = n; }"},
      {"a written tree that shares its nodes",
       "XmlNode@ n = XmlNode(); n.name = \"a\"; for (int i = 0; i < 40; i++) { XmlNode p; p.name = \"b\"; "
       "p.childNodes.insertLast(n); p.childNodes.insertLast(n); @n = p; } string s; XmlWrite(n, s);"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.Clear();
    engine_.SetMemoryLimit(kLimit);
    const long long before = ResidentBytes();
    const long long pastBefore = CScriptHeap::GetServedPastCeiling();
    const auto start = std::chrono::steady_clock::now();
    CPeakResident peak;
    EXPECT_FALSE(engine_.ExecuteScript(c.code, nullptr));
    EXPECT_LT(std::chrono::steady_clock::now() - start, kHangLimit);
    const long long grown = peak.Stop() - before;
    if (kResidentMemoryTells) {
      EXPECT_LT(grown, 2 * kLimit + (4LL << 20)) << "memory was taken past the limit";
    }
    // What is served past the limit is the library's own blocks (the
    // collector's list grown once more), not the objects refused.
    EXPECT_LT(CScriptHeap::GetServedPastCeiling() - pastBefore, kLimit / 2)
        << "the refused objects were made";
    EXPECT_TRUE(LogHas(log_, "Out of memory") || LogHas(log_, "Script stopped: ")) << log_.All();
    EXPECT_TRUE(LogHas(log_, "the script memory limit of 16 MiB is reached")) << log_.All();
    engine_.ForceGarbageCollect();
    // The collector keeps the room of its lists (24 bytes for each object it
    // held at once, in each of two lists) for later objects.
    EXPECT_LT(engine_.GetMemoryAccount().GetHeld(), kLimit / 4) << "the run's objects gave their memory back";
  }
  // The engine still runs scripts.
  EXPECT_TRUE(
      engine_.ExecuteScript("array<string> a(1000); any x(1); XmlNode@ n = XmlParse(\"<a/>\");", nullptr))
      << log_.All();
}

// A dictionary's entries give their charge back when deleted, cleared,
// assigned over or freed: a script that fills and empties dictionaries many
// times the limit over runs to its end, and leaves nothing charged.
TEST_F(ScriptObjectCharges, DictionaryEntriesGiveTheirChargeBackWhenTheyGo) {
  engine_.SetMemoryLimit(kLimit);
  const long long before = engine_.GetMemoryAccount().GetHeld();
  // Each round makes about 7 MB of entries (40-character keys); the rounds
  // together about 4 times the limit.
  EXPECT_TRUE(
      engine_.ExecuteScript("string k; k.resize(40); dictionary small = {{'a', 1}}; dictionary kept;"
                            "for (int round = 0; round < 10; round++) {"
                            "  for (int i = 0; i < 20000; i++) kept[formatInt(i) + k] = i;"
                            "  for (int i = 0; i < 20000; i++) kept.delete(formatInt(i) + k);"
                            "  dictionary d; for (int i = 0; i < 20000; i++) d.set(formatInt(i) + k, i);"
                            "  if (round % 2 == 0) d.deleteAll(); else d = small; }",
                            nullptr))
      << log_.All();
  EXPECT_FALSE(LogHas(log_, "Out of memory")) << log_.All();
  engine_.ForceGarbageCollect();
  EXPECT_LT(engine_.GetMemoryAccount().GetHeld() - before, 64 << 10) << "entries kept their charge";
  // The add-on's uncharged registration is out of the scripts' reach.
  EXPECT_FALSE(engine_.ExecuteScript("omber_addon::dictionary d; d.set('a', 1);", nullptr));
}

// A dictionary assigned to itself keeps its entries, and their charge: the
// add-on's own assignment emptied it first and copied nothing back.
TEST_F(ScriptObjectCharges, ADictionaryAssignedToItselfKeepsItsEntriesAndTheirCharge) {
  engine_.SetMemoryLimit(kLimit);
  ASSERT_TRUE(engine_.AddCodeSectionFromString("kept", "dictionary d;", nullptr));
  ASSERT_TRUE(engine_.CompileModule(nullptr)) << log_.All();
  const long long empty = engine_.GetMemoryAccount().GetHeld();
  ASSERT_TRUE(engine_.ExecuteScript("for (int i = 0; i < 20000; i++) d.set(formatInt(i), i);", nullptr))
      << log_.All();
  const long long full = engine_.GetMemoryAccount().GetHeld();
  int size = 0;
  ASSERT_TRUE(engine_.ExecuteScriptWithResult("d = d; return int(d.getSize());", &size,
                                              AngelScript::asTYPEID_INT32, nullptr))
      << log_.All();
  EXPECT_EQ(size, 20000);
  EXPECT_LT(std::abs(engine_.GetMemoryAccount().GetHeld() - full), 4 << 10);
  // Emptied, it gives the charge back.
  ASSERT_TRUE(engine_.ExecuteScript("d.deleteAll();", nullptr)) << log_.All();
  EXPECT_LT(engine_.GetMemoryAccount().GetHeld() - empty, 16 << 10);
}

// Every container assigned to itself keeps its value (the add-ons' own
// assignments free the old value before they copy the new one).
TEST_F(ScriptObjectCharges, ContainersAssignedToThemselvesKeepTheirValues) {
  struct SCase {
    const char* name;
    const char* code;
  };
  const SCase cases[] = {
      {"any holding a handle", "Value v; any x(@v); x = x; Value@ w; return x.retrieve(@w) && w is v;"},
      {"any holding a string",
       "any x(string(\"kept\")); x = x; string s; return x.retrieve(s) && s == \"kept\";"},
      {"any holding a number", "any x(int64(7)); x = x; int64 i = 0; return x.retrieve(i) && i == 7;"},
      {"any through a handle",
       "any x(string(\"kept\")); any@ y = x; x = y; string s; return x.retrieve(s) && s == \"kept\";"},
      {"dictionary",
       "dictionary d = {{\"a\", 1}, {\"b\", string(\"two\")}}; d = d; return d.getSize() == 2 && "
       "int(d[\"a\"]) == 1 && string(d[\"b\"]) == \"two\";"},
      {"dictionary value", "dictionaryValue x = string(\"kept\"); x = x; return string(x) == \"kept\";"},
      {"array of handles", "Value v; array<Value@> a = {v, v}; a = a; return a.length() == 2 && a[1] is v;"},
      {"array of strings",
       "array<string> a = {\"x\", \"y\"}; a = a; return a.length() == 2 && a[1] == \"y\";"},
      {"array of arrays",
       "array<array<int>> a = {{1}, {2, 3}}; a = a; return a.length() == 2 && a[1][1] == 3;"},
      {"string", "string s = \"kept\"; s = s; return s == \"kept\";"},
      {"dictionary value holding a handle",
       "Value v; dictionaryValue x = @v; x = x; Value@ w = cast<Value>(x); return w is v;"},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    bool kept = false;
    EXPECT_TRUE(engine_.ExecuteScriptWithResult(c.code, &kept, AngelScript::asTYPEID_BOOL, nullptr))
        << log_.All();
    EXPECT_TRUE(kept);
  }
}

// Entries native code sets in a script's dictionaries (here the attributes
// of a parsed document) are charged as a script's own, and go with them.
TEST_F(ScriptObjectCharges, EntriesNativeCodeSetsAreCharged) {
  engine_.SetMemoryLimit(kLimit);
  ASSERT_TRUE(engine_.AddCodeSectionFromString("kept",
                                               "XmlNode@ kept;\n"
                                               "string Document(int n) { string s = \"<a\"; for (int i = 0; "
                                               "i < n; i++) s += \" x\" + formatInt(i) + \"='v'\"; "
                                               "return s + \"/>\"; }",
                                               nullptr));
  ASSERT_TRUE(engine_.CompileModule(nullptr)) << log_.All();
  const long long before = engine_.GetMemoryAccount().GetHeld();
  ASSERT_TRUE(engine_.ExecuteScript("@kept = XmlParse(Document(20000));", nullptr)) << log_.All();
  int size = 0;
  ASSERT_TRUE(engine_.ExecuteScriptWithResult("return kept is null ? -1 : int(kept.attributes.getSize());",
                                              &size, AngelScript::asTYPEID_INT32, nullptr));
  ASSERT_EQ(size, 20000);
  // An entry costs more than its 80-byte node.
  EXPECT_GT(engine_.GetMemoryAccount().GetHeld() - before, 20000LL * 80) << "the attributes were not charged";
  ASSERT_TRUE(engine_.ExecuteScript("@kept = null;", nullptr));
  engine_.ForceGarbageCollect();
  EXPECT_LT(engine_.GetMemoryAccount().GetHeld() - before, 64 << 10) << "the attributes kept their charge";
  // Past the limit the parse is refused, and what it took goes back.
  EXPECT_FALSE(engine_.ExecuteScript("@kept = XmlParse(Document(300000));", nullptr));
  EXPECT_TRUE(LogHas(log_, "Out of memory")) << log_.All();
  engine_.ForceGarbageCollect();
  EXPECT_LT(engine_.GetMemoryAccount().GetHeld() - before, kLimit / 4);
}

// A chain of XML nodes of any length goes without native recursion, and a
// tree deeper than can be written gives false, not a crash.
TEST_F(ScriptObjectCharges, DeepXMLTreesAreReleasedAndRefusedWhenWritten) {
  engine_.SetMemoryLimit(CASEngine::kDefaultMemoryLimit);
  // The long chain below is deep enough to overflow a native recursion; building it takes a few
  // seconds in a sanitized build, more on a loaded machine than the default time budget allows.
  engine_.SetTimeBudget(std::chrono::seconds(60));
  ASSERT_TRUE(engine_.AddCodeSectionFromString(
      "xml",
      "XmlNode@ Chain(int n) { XmlNode@ head = XmlNode(); head.name = \"a\"; for (int i = 1; i < n; i++) "
      "{ XmlNode p; p.name = \"a\"; p.childNodes.insertLast(head); @head = p; } return head; }",
      nullptr));
  ASSERT_TRUE(engine_.CompileModule(nullptr)) << log_.All();
  int written = -1;
  EXPECT_TRUE(engine_.ExecuteScriptWithResult("string s; return XmlWrite(Chain(1000), s) ? 1 : 0;", &written,
                                              AngelScript::asTYPEID_INT32, nullptr))
      << log_.All();
  EXPECT_EQ(written, 1);
  EXPECT_TRUE(engine_.ExecuteScriptWithResult("string s; return XmlWrite(Chain(1001), s) ? 1 : 0;", &written,
                                              AngelScript::asTYPEID_INT32, nullptr))
      << log_.All();
  EXPECT_EQ(written, 0);
  const long long empty = engine_.GetMemoryAccount().GetHeld();
  EXPECT_TRUE(engine_.ExecuteScript("XmlNode@ chain = Chain(300000);", nullptr)) << log_.All();
  engine_.ForceGarbageCollect();
  // The nodes are gone; the collector keeps the room of its lists (two of
  // 24 bytes an object, grown by doubling).
  EXPECT_LT(engine_.GetMemoryAccount().GetHeld(), empty + 300000LL * 96);
}

// Chains of the add-ons\" objects and of script objects that a script
// dropped go in one pass: the chain twice as long takes about twice the time,
// not four times, whether a full collection or the engine\"s end frees it.
// Destructors still run once each, with the members they see in place.
TEST_F(ScriptObjectCharges, ChainsOfObjectsAreReleasedInTimeLinearInTheirLength) {
  struct Case {
    const char* name;
    const char* build;
    // Whether the script counts its destructors' runs.
    bool counted = false;
    // The shorter length. Destructor chains are longer, so that the longer
    // one has more objects than a collection remembers as kept alive by
    // their destructors.
    int length = 20000;
  } const cases[] = {
      {"any",
       "any@ head; for (int i = 0; i < n; i++) { any next; next.store(@head); @head = next; } "
       "kept.store(@head);"},
      {"dictionaries",
       "dictionary@ head; for (int i = 0; i < n; i++) { dictionary d; d.set(\"next\", @head); @head = d; } "
       "kept.store(@head);"},
      {"script objects linked through any",
       "Node@ head; for (int i = 0; i < n; i++) { Node node; any a; a.store(@head); @node.next = a; "
       "@head = node; } kept.store(@head);"},
      {"objects of a class with a destructor",
       "Mortal@ head; for (int i = 0; i < n; i++) { Mortal m; @m.next = head; @head = m; } "
       "kept.store(@head);",
       true, 40000},
      {"objects of a class whose base has a destructor",
       "Heir@ head; for (int i = 0; i < n; i++) { Heir h; @h.next = head; @head = h; } kept.store(@head);",
       true, 40000},
  };
  for (const Case& c : cases)
    for (const bool atTheEnd : {false, true}) {
      SCOPED_TRACE(std::string(c.name) +
                   (atTheEnd ? ", freed by the engine\"s end" : ", freed by a collection"));
      double seconds[2] = {};
      for (int twice = 0; twice < 2; ++twice) {
        const int n = twice ? 2 * c.length : c.length;
        auto whole = std::make_shared<Core::CMemoryAccount>(0);
        {
          CASEngine engine;
          engine.SetDefaultLog(&log_);
          engine.SetTimeBudget(kHangLimit);
          engine.SetMemoryLimit(CASEngine::kDefaultMemoryLimit, whole);
          ASSERT_TRUE(engine.Initialize(nullptr));
          ASSERT_TRUE(engine.AddCodeSectionFromString(
              "chain",
              (std::string(
                   "class Node { any@ next; }\nany kept;\nint ended = 0;\nint sawNext = 0;\n"
                   "class Mortal { Mortal@ next; ~Mortal() { ended++; if (next !is null) sawNext++; } }\n"
                   "class Heir : Mortal {}\nvoid build(int n) { ") +
               c.build + " }")
                  .c_str(),
              nullptr));
          ASSERT_TRUE(engine.CompileModule(nullptr)) << log_.All();
          ASSERT_TRUE(engine.ExecuteScript(("build(" + std::to_string(n) + ");").c_str(), nullptr))
              << log_.All();
          ASSERT_TRUE(engine.ExecuteScript("kept = any();", nullptr)) << log_.All();
          // The thread's processor time, not the wall clock: what the release
          // costs, whatever else a loaded machine does meanwhile.
          const long long start = Core::CWorkBudget::ReadThreadClock();
          if (atTheEnd)
            engine.Cleanup();
          else
            engine.ForceGarbageCollect();
          seconds[twice] = static_cast<double>(Core::CWorkBudget::ReadThreadClock() - start) * 1e-9;
          if (c.counted && !atTheEnd) {
            int ended = 0;
            int sawNext = 0;
            ASSERT_TRUE(engine.ExecuteScriptWithResult("return ended;", &ended, AngelScript::asTYPEID_INT32,
                                                       nullptr));
            ASSERT_TRUE(engine.ExecuteScriptWithResult("return sawNext;", &sawNext,
                                                       AngelScript::asTYPEID_INT32, nullptr));
            EXPECT_EQ(ended, n);
            EXPECT_EQ(sawNext, n - 1);
          }
        }
        EXPECT_LT(whole->GetHeld(), 1LL << 16) << "every block went back when the engine ended";
      }
      EXPECT_LT(seconds[1], 5.0);
      EXPECT_LT(seconds[1], 3 * seconds[0] + 0.25) << seconds[0] << " s, then " << seconds[1] << " s";
    }
}

// The values that dead `any` and dictionaries hold (a string, a datetime, an
// `any` holding one, a copy of a script object) go once, whether a
// collection or the engine's end frees them: a value is the holder's own
// copy, not a reference the unlinking pass could take and give back.
TEST_F(ScriptObjectCharges, ValuesThatDeadHoldersHoldAreFreedOnce) {
  struct Case {
    const char* name;
    const char* code;
  } const cases[] = {
      {"a string in an any", "any a; string s = \"text\"; a.store(s);"},
      {"a datetime in an any", "any a; datetime d; a.store(d);"},
      {"a script object copied into an any", "any a; Value v; a.store(v);"},
      {"an any holding a string, in a dictionary",
       "dictionary d; any a; string s = \"text\"; a.store(s); d.set(\"a\", @a);"},
      {"a copy of an any holding a string, in a dictionary",
       "dictionary d; any a; string s = \"text\"; a.store(s); d.set(\"a\", a);"},
      {"a string in a dictionary", "dictionary d; d.set(\"s\", string(\"text\"));"},
      {"a kept any holding a string", "@kept = any(); string s = \"text\"; kept.store(s);"},
  };
  for (const Case& c : cases)
    for (const bool atTheEnd : {false, true}) {
      SCOPED_TRACE(std::string(c.name) +
                   (atTheEnd ? ", freed by the engine's end" : ", freed by a collection"));
      auto whole = std::make_shared<Core::CMemoryAccount>(0);
      {
        CASEngine engine;
        engine.SetDefaultLog(&log_);
        engine.SetMemoryLimit(CASEngine::kDefaultMemoryLimit, whole);
        ASSERT_TRUE(engine.Initialize(nullptr));
        ASSERT_TRUE(engine.AddCodeSectionFromString(
            "values", "class Value { string s = \"text\"; }\nany@ kept;", nullptr));
        ASSERT_TRUE(engine.CompileModule(nullptr)) << log_.All();
        ASSERT_TRUE(engine.ExecuteScript(c.code, nullptr)) << log_.All();
        if (!atTheEnd) {
          ASSERT_TRUE(engine.ExecuteScript("@kept = null;", nullptr));
          engine.ForceGarbageCollect();
          EXPECT_TRUE(engine.ExecuteScript("any a; string s = \"again\"; a.store(s);", nullptr))
              << log_.All();
        }
        engine.Cleanup();
      }
      EXPECT_LT(whole->GetHeld(), 1LL << 16) << "every block went back when the engine ended";
    }
}

// A destructor that stores a handle to its own object keeps it alive, and the
// library never runs that destructor again: a chain whose links do so, first
// when a collection runs the destructors itself, then when the collector
// runs them, must still end with each destructor run once.
TEST_F(ScriptObjectCharges, DestructorsThatKeepTheirObjectsAliveRunOnce) {
  ASSERT_TRUE(
      engine_.AddCodeSectionFromString("keep",
                                       "class Mortal { Mortal@ next; ~Mortal() { ended++; "
                                       "if (ended == 1 || ended == 500) @kept = this; } }\n"
                                       "Mortal@ kept;\nint ended = 0;\n"
                                       "void build(int n) { Mortal@ head; for (int i = 0; i < n; i++) "
                                       "{ Mortal m; @m.next = head; @head = m; } }",
                                       nullptr));
  ASSERT_TRUE(engine_.CompileModule(nullptr)) << log_.All();
  const auto ended = [this] {
    int count = -1;
    EXPECT_TRUE(
        engine_.ExecuteScriptWithResult("return ended;", &count, AngelScript::asTYPEID_INT32, nullptr));
    return count;
  };
  ASSERT_TRUE(engine_.ExecuteScript("build(1000);", nullptr)) << log_.All();
  engine_.ForceGarbageCollect();
  EXPECT_EQ(ended(), 1) << "the head kept itself, and so the rest";
  ASSERT_TRUE(engine_.ExecuteScript("@kept = null;", nullptr));
  engine_.ForceGarbageCollect();
  EXPECT_EQ(ended(), 500) << "the head went without a second run; the 500th kept itself";
  ASSERT_TRUE(engine_.ExecuteScript("@kept = null;", nullptr));
  engine_.ForceGarbageCollect();
  EXPECT_EQ(ended(), 1000);
  AngelScript::asUINT held = 0;
  engine_.GetEngine()->GetGCStatistics(&held);
  EXPECT_EQ(held, 0u);
}

}  // namespace
}  // namespace Omber::AngelScriptEngine
