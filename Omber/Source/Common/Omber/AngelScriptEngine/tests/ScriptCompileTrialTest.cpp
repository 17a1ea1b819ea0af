// Every compile of script text is tried first in the helper process, in a
// child of its own: what the script library does there with a hostile text
// (crash, loop, grow) ends that child, and the text is refused with the
// reason. The helper is started once and again after it ends; nothing of the
// process forks.

#include <Omber/AngelScriptEngine/ASEngine.h>
#include <Omber/AngelScriptEngine/ScriptCompileTrial.h>
#include <Omber/AngelScriptEngine/tests/support/HostileScripts.h>
#include <Omber/Core/WorkBudget.h>
#include <Platform/HelperMessage.h>
#include <Platform/HelperProcess.h>

#include <gtest/gtest.h>

#include <angelscript.h>
#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "RecordingLog.h"

namespace Omber::AngelScriptEngine {
namespace {

using Testing::CRecordingLog;
using namespace std::chrono_literals;

class ScriptCompileTrialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_.SetDefaultLog(&log_);
    ASSERT_TRUE(engine_.Initialize(nullptr));
    ASSERT_TRUE(engine_.RegisterGlobalProperty("string text", &text_, nullptr));
  }

  bool Refused() const {
    for (const std::string& line : log_.Lines())
      if (line.find("Error|Error: Script not compiled: ") == 0) return true;
    return false;
  }

  CRecordingLog log_;
  CASEngine engine_;
  std::string text_;
};

// Each hostile text is refused as a module within the deadline of the work
// it is compiled for, and the engine goes on compiling and running sound
// scripts.
class ScriptCompileTrialHostileText : public ScriptCompileTrialTest,
                                      public ::testing::WithParamInterface<Testing::SHostileScript> {};

TEST_P(ScriptCompileTrialHostileText, IsRefusedWithinTheWorksDeadline) {
  auto work = std::make_shared<Core::CWorkBudget>(1s, nullptr, "the load");
  {
    Core::CWorkBudget::CScope scope(work.get());
    EXPECT_FALSE(engine_.NewModule("m", nullptr) &&
                 engine_.AddCodeSectionFromString("skin.xml#1", GetParam().text.c_str(), nullptr) &&
                 engine_.CompileModule(nullptr));
    EXPECT_TRUE(Refused()) << log_.All();
  }
  EXPECT_LE(work->GetSpent(), work->GetLimit() + 100ms * Core::CWorkBudget::kBuildSlowdown);

  log_.Clear();
  ASSERT_TRUE(engine_.NewModule("m", nullptr) &&
              engine_.AddCodeSectionFromString("s", "int twice(int x) { return 2 * x; }", nullptr) &&
              engine_.CompileModule(nullptr))
      << log_.All();
  int result = 0;
  EXPECT_TRUE(
      engine_.ExecuteScriptWithResult("return twice(21);", &result, AngelScript::asTYPEID_INT32, nullptr));
  EXPECT_EQ(result, 42);
}

INSTANTIATE_TEST_SUITE_P(Texts, ScriptCompileTrialHostileText, ::testing::ValuesIn(Testing::HostileScripts()),
                         [](const auto& info) { return Testing::TestName(info.param.name); });

// A running script's exec of a hostile text is refused, and the same text is
// tried once for the load: the second exec is refused from the first one's
// verdict, at no cost. A sound exec comes first, so that the helper holds the
// engine's interface and the module before the hostile text's trial starts
// its wall deadline. (A trial that a loaded machine kept past that deadline,
// or that was not answered, gives no verdict of the text, by design: the pair
// of execs is then made again.)
TEST_F(ScriptCompileTrialTest, ExecOfAHostileTextIsTriedOnce) {
  ASSERT_TRUE(engine_.NewModule("m", nullptr) && engine_.CompileModule(nullptr));
  const auto exec = [this](bool& done) {
    log_.Clear();
    return engine_.ExecuteScriptWithResult("return exec(text);", &done, AngelScript::asTYPEID_BOOL, nullptr);
  };
  text_ = "int y = 2;";
  bool done = false;
  EXPECT_TRUE(exec(done)) << log_.All();
  EXPECT_TRUE(done) << log_.All();

  text_ = "int x = 1; int y = x" + Testing::Parts(20000, [](auto&) { return " + x"; }) + ";";
  const std::string verdictSaid = " of processor time";
  bool verdict = false;
  for (int attempt = 0; attempt < 5 && !verdict; ++attempt) {
    SCOPED_TRACE(attempt);
    done = true;
    EXPECT_TRUE(exec(done)) << log_.All();
    EXPECT_FALSE(done);
    EXPECT_TRUE(Refused()) << log_.All();
    const std::string first = log_.All();
    verdict = first.find(verdictSaid) != std::string::npos;
    if (!verdict) continue;
    const auto start = std::chrono::steady_clock::now();
    done = true;
    EXPECT_TRUE(exec(done)) << log_.All();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms * Core::CWorkBudget::kBuildSlowdown)
        << "the first exec: " << first << "the second: " << log_.All();
    EXPECT_FALSE(done);
    EXPECT_NE(log_.All().find(verdictSaid), std::string::npos) << log_.All();
  }
  EXPECT_TRUE(verdict) << "no trial of five gave a verdict: " << log_.All();
  // Sound text still compiles and runs.
  text_ = "int y = 2;";
  done = false;
  EXPECT_TRUE(exec(done)) << log_.All();
  EXPECT_TRUE(done) << log_.All();
}

// A snippet that compiles in a few tens of milliseconds here, and the
// same with a sum of `terms` terms.
std::string CostlySnippet(int terms) {
  return "int x = 1; int y = x" + Testing::Parts(terms, [](auto&) { return " + x"; }) + "; text = \"" +
         std::to_string(terms) + "\";";
}

// Kills the helper and waits until it has ended (its descriptors closed).
void KillHelper() {
  const pid_t helper = LinuxSpecifics::GetHelperProcessId();
  if (helper <= 0) return;
  ::kill(helper, SIGKILL);
  const std::string stat = "/proc/" + std::to_string(helper) + "/stat";
  for (;;) {
    std::FILE* file = std::fopen(stat.c_str(), "r");
    if (file == nullptr) return;
    char state = 0;
    const bool read = std::fscanf(file, "%*d %*s %c", &state) == 1;
    std::fclose(file);
    if (!read || state == 'Z' || state == 'X') return;
    std::this_thread::yield();
  }
}

// The helper is started at the first trial and kept: a second trial finds
// it. Killed between two trials, it is started again and the next text is
// tried and compiled.
TEST_F(ScriptCompileTrialTest, TheHelperIsStartedOnceAndAgainAfterItEnds) {
  ASSERT_TRUE(engine_.NewModule("m", nullptr) && engine_.CompileModule(nullptr));
  ASSERT_TRUE(engine_.ExecuteScript("text = \"first\";", nullptr)) << log_.All();
  const pid_t first = LinuxSpecifics::GetHelperProcessId();
  ASSERT_GT(first, 0);
  ASSERT_TRUE(engine_.ExecuteScript("text = \"second\";", nullptr)) << log_.All();
  EXPECT_EQ(LinuxSpecifics::GetHelperProcessId(), first);
  KillHelper();
  log_.Clear();
  ASSERT_TRUE(engine_.ExecuteScript("text = \"third\";", nullptr)) << log_.All();
  EXPECT_EQ(text_, "third");
  EXPECT_FALSE(Refused()) << log_.All();
  EXPECT_NE(LinuxSpecifics::GetHelperProcessId(), first);
  EXPECT_GT(LinuxSpecifics::GetHelperProcessId(), 0);
}

// The processes below `process`, children first.
std::vector<pid_t> Descendants(pid_t process) {
  std::vector<pid_t> found;
  const std::string list =
      "/proc/" + std::to_string(process) + "/task/" + std::to_string(process) + "/children";
  if (std::FILE* file = std::fopen(list.c_str(), "r")) {
    for (int child = 0; std::fscanf(file, "%d", &child) == 1;) found.push_back(child);
    std::fclose(file);
  }
  for (std::size_t i = 0, children = found.size(); i < children; ++i)
    for (const pid_t below : Descendants(found[i])) found.push_back(below);
  return found;
}

// A text whose trial is under way when the helper is killed is tried once
// more by a new helper and compiled; killed again there, it is refused,
// never compiled unchecked, and the next one is tried by a new helper.
TEST_F(ScriptCompileTrialTest, ATextInTrialWhenTheHelperIsKilledIsTriedOnceMore) {
  ASSERT_TRUE(engine_.NewModule("m", nullptr) && engine_.CompileModule(nullptr));
  for (const int kills : {1, 2}) {
    SCOPED_TRACE(kills);
    ASSERT_TRUE(engine_.ExecuteScript("text = \"started\";", nullptr)) << log_.All();
    // Each helper is killed once the trial of the costly text has begun
    // there: when a process for it exists below the helper (its keepers,
    // which hold engines between trials, were there before).
    const std::vector<pid_t> before = Descendants(LinuxSpecifics::GetHelperProcessId());
    std::atomic<bool> done{false};
    std::thread killer([&] {
      pid_t last = 0;
      for (int left = kills; left > 0 && !done.load();) {
        const pid_t helper = LinuxSpecifics::GetHelperProcessId();
        bool found = false;
        if (helper > 0 && helper != last)
          for (const pid_t process : Descendants(helper))
            found = found || std::find(before.begin(), before.end(), process) == before.end();
        if (found) {
          ::kill(helper, SIGKILL);
          last = helper;
          --left;
        }
        std::this_thread::yield();
      }
    });
    text_.clear();
    log_.Clear();
    // Different texts each round: a verdict is kept per text.
    const bool ran = engine_.ExecuteScript(CostlySnippet(4000 + kills).c_str(), nullptr);
    done = true;
    killer.join();
    if (kills == 1) {
      EXPECT_TRUE(ran) << log_.All();
      EXPECT_EQ(text_, std::to_string(4000 + kills));
    } else {
      EXPECT_FALSE(ran);
      EXPECT_NE(log_.All().find("Error: Script not compiled: the helper ended before it answered"),
                std::string::npos)
          << log_.All();
      EXPECT_EQ(text_, "") << "the text was compiled and run after its trial was lost";
    }
    log_.Clear();
    EXPECT_TRUE(engine_.ExecuteScript("text = \"after\";", nullptr)) << log_.All();
    EXPECT_EQ(text_, "after");
  }
}

// A helper stopped (SIGSTOP) before an exec() in a run answers nobody: it is
// replaced and the text tried by a new one, well within the run's budget.
TEST_F(ScriptCompileTrialTest, AStoppedHelperIsReplacedWithinARunsBudget) {
  ASSERT_TRUE(engine_.NewModule("m", nullptr) && engine_.CompileModule(nullptr));
  std::string inner = "text = \"first\";";
  ASSERT_TRUE(engine_.RegisterGlobalProperty("string inner", &inner, nullptr));
  ASSERT_TRUE(engine_.ExecuteScript("exec(inner);", nullptr)) << log_.All();
  ASSERT_EQ(text_, "first");
  const pid_t stopped = LinuxSpecifics::GetHelperProcessId();
  ASSERT_GT(stopped, 0);
  ::kill(stopped, SIGSTOP);
  const auto budget = 1s * Core::CWorkBudget::kBuildSlowdown;
  engine_.SetTimeBudget(budget);
  inner = "text = \"second\";";
  log_.Clear();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(engine_.ExecuteScript("exec(inner);", nullptr)) << log_.All();
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(text_, "second");
  EXPECT_LT(took, budget) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
  EXPECT_NE(LinuxSpecifics::GetHelperProcessId(), stopped);
}

// A trial that does not end costs an exec() in a run half of what the run
// has left of its budget, not the trial's own deadline: the text is refused
// this time only, the run goes on within its budget, and the helper serves
// the next.
TEST_F(ScriptCompileTrialTest, AHelperThatDoesNotAnswerCostsARunHalfOfWhatItHasLeft) {
  ASSERT_TRUE(engine_.NewModule("m", nullptr) && engine_.CompileModule(nullptr));
  std::string inner = "text = \"first\";";
  ASSERT_TRUE(engine_.RegisterGlobalProperty("string inner", &inner, nullptr));
  // The run's own text is tried (and its verdict kept) before any job is stopped.
  const char* const run = "if (!exec(inner)) text = \"went on\";";
  ASSERT_TRUE(engine_.ExecuteScript(run, nullptr)) << log_.All();
  ASSERT_EQ(text_, "first");
  // The helper's job for the text is stopped: it ends only at the job's
  // wall deadline, past the run's budget.
  const pid_t helper = LinuxSpecifics::GetHelperProcessId();
  ASSERT_GT(helper, 0);
  // Its keepers (children that hold engines and start the jobs) are there
  // already; the job's processes are the new ones.
  const std::vector<pid_t> before = Descendants(helper);
  std::atomic<bool> done{false};
  std::thread stopper([&] {
    while (!done.load()) {
      bool stopped = false;
      for (const pid_t process : Descendants(helper))
        if (std::find(before.begin(), before.end(), process) == before.end()) {
          ::kill(process, SIGSTOP);
          stopped = true;
        }
      if (stopped) return;
      std::this_thread::yield();
    }
  });
  constexpr auto kBudget = 300ms;
  engine_.SetTimeBudget(kBudget);
  // A text whose compile takes a while, so that its job is seen.
  inner = CostlySnippet(4000);
  log_.Clear();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(engine_.ExecuteScript(run, nullptr)) << log_.All();
  const auto took = std::chrono::steady_clock::now() - start;
  done = true;
  stopper.join();
  EXPECT_EQ(text_, "went on");
  EXPECT_NE(log_.All().find("Error: Script not compiled: its trial needs more than half of what the running "
                            "script has left of its time budget of 300 ms (the helper did not answer within"),
            std::string::npos)
      << log_.All();
  EXPECT_LT(took, kBudget) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
  engine_.SetTimeBudget(0ms);
  inner = "text = \"after\";";
  log_.Clear();
  EXPECT_TRUE(engine_.ExecuteScript("exec(inner);", nullptr)) << log_.All();
  EXPECT_EQ(text_, "after");
  EXPECT_EQ(LinuxSpecifics::GetHelperProcessId(), helper);
}

// A verdict holds for the allowance it was reached under: a text accepted
// under a generous allowance is tried again under one too small for it (and
// refused), and the refusal under the small allowance does not hold under a
// larger one.
TEST_F(ScriptCompileTrialTest, AVerdictHoldsForTheAllowanceItWasReachedUnder) {
  ASSERT_TRUE(engine_.NewModule("m", nullptr) && engine_.CompileModule(nullptr));
  const std::string costly = CostlySnippet(2000);
  const auto underWork = [&](std::chrono::milliseconds limit) {
    auto work = std::make_shared<Core::CWorkBudget>(limit, nullptr, "the test's work");
    Core::CWorkBudget::CScope scope(work.get());
    log_.Clear();
    return engine_.ExecuteScript(costly.c_str(), nullptr);
  };
  ASSERT_TRUE(underWork(20s)) << log_.All();
  EXPECT_FALSE(underWork(4ms)) << "compiled untried under a small allowance";
  EXPECT_TRUE(Refused()) << log_.All();
  EXPECT_NE(log_.All().find("of processor time"), std::string::npos) << log_.All();
  EXPECT_TRUE(underWork(20s)) << log_.All();
}

// A host that ignores SIGCHLD (the setting is kept across exec, so a host's
// launcher may leave it so) or reaps every child itself compiles as any
// other: the helper's end is learnt from its socket.
TEST_F(ScriptCompileTrialTest, AHostsSigchldSettingsChangeNothing) {
  ASSERT_TRUE(engine_.NewModule("m", nullptr) && engine_.CompileModule(nullptr));
  struct sigaction previous {};
  ::sigaction(SIGCHLD, nullptr, &previous);
  for (const bool ignore : {true, false}) {
    SCOPED_TRACE(ignore ? "ignored" : "reaped by a handler");
    struct sigaction setting {};
    sigemptyset(&setting.sa_mask);
    if (ignore) {
      setting.sa_handler = SIG_IGN;
      setting.sa_flags = SA_NOCLDWAIT;
    } else {
      setting.sa_handler = [](int) {
        while (::waitpid(-1, nullptr, WNOHANG) > 0) {
        }
      };
      setting.sa_flags = SA_RESTART;
    }
    ::sigaction(SIGCHLD, &setting, nullptr);
    // A new helper under the setting, then a second trial on it.
    KillHelper();
    for (const char* value : {"one", "two"}) {
      log_.Clear();
      EXPECT_TRUE(engine_.ExecuteScript(("text = \"" + std::string(value) + "\";").c_str(), nullptr))
          << log_.All();
      EXPECT_EQ(text_, value);
    }
  }
  ::sigaction(SIGCHLD, &previous, nullptr);
}

// Threads that compile at once (instances of a plug-in, a DSP script's
// thread, worker models) each talk to the helper over a connection of their
// own: sound texts with string literals are never refused.
TEST(ScriptCompileTrialThreads, SoundTextsCompiledAtOnceAreNeverRefused) {
  constexpr int kThreads = 4;
  constexpr int kTexts = 50;
  std::atomic<int> refused{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      CRecordingLog log;
      CASEngine engine;
      engine.SetDefaultLog(&log);
      std::string text;
      if (!engine.Initialize(nullptr) || !engine.RegisterGlobalProperty("string text", &text, nullptr) ||
          !engine.NewModule("m", nullptr) || !engine.CompileModule(nullptr)) {
        refused += kTexts;
        return;
      }
      for (int i = 0; i < kTexts; ++i) {
        const std::string value = std::to_string(t) + "-" + std::to_string(i);
        if (!engine.ExecuteScript(("text = \"literal " + value + "\";").c_str(), nullptr) ||
            text != "literal " + value)
          ++refused;
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(refused.load(), 0);
}

// A text is tried in the context the process compiles it in, and the trial's
// verdict is the process's: what the module holds since its build (the
// snippets it keeps, which a later text may name), nothing of another engine
// of the same interface (whose shared entities would clash), and a compile
// that ends with errors is refused with its own messages, once (it is not
// compiled again here). A compile that makes a message too long for the
// script library to format (which crashes formatting it) is refused, and the
// process lives on. Each text is compiled for a stretch of work, which it
// never overruns: a costly text that an early error ended in a trial lacking
// the context would be compiled whole here.
struct SCompileContext {
  const char* name;
  // The module of another engine of the same interface, compiled first
  // (and a snippet against it).
  std::string otherEngine;
  // This engine's module, and a snippet returning an int run before the
  // text (one that makes an anonymous function is kept in the module).
  std::string module;
  std::string before;
  // The text: a snippet, or (with `asModule`) a new module whose main() runs.
  std::string text;
  bool asModule = false;
  // Whether the text compiles and runs; else what the log says of it, once.
  bool compiles = true;
  std::string refusal;
};

// A type name of 64 characters and a declaration of 40 parameters of it: a
// signature of some 2.7 KB.
const std::string kLongType = "T" + std::string(63, 'a');
const std::string kLongSignature =
    "class " + kLongType + " {}\nvoid f(" +
    Testing::Parts(40, [](auto& i) { return (i == "0" ? "" : ", ") + kLongType + "@ p" + i; }) + ") {}\n";
// A sum of members whose compile takes seconds.
const std::string kCostlySum = "c.m" + Testing::Parts(1000, [](auto&) { return " + c.m"; });

std::vector<SCompileContext> CompileContexts() {
  const std::string module =
      "funcdef void CB();\nint calls = 0;\nvoid take(CB@ f) { f(); }\nclass D { int m; }\nD c;\n";
  const std::string keep = "take(function() { ++calls; }); return calls;";
  return {
      {"a kept snippet's function named", "", module, keep, "text = \"\" + _LocalScript_kept1_();", false,
       true, ""},
      {"a kept snippet's function starting a costly sum", "", module, keep,
       "int y = _LocalScript_kept1_() + " + kCostlySum + ";", false, false, "of processor time"},
      {"an unknown name", "", module, "", "int y = unknownName(" + kCostlySum + ");", false, false,
       "Error|Error: No matching symbol 'unknownName' in _LocalScript_(1:9)"},
      {"a shared class that another engine declares otherwise", "shared class C { int a; }", "", "",
       "shared class C { float b; }\nvoid main() { C c; text = \"\" + (c.b + 1); }", true, true, ""},
      {"a costly module after a shared class that another engine declares otherwise",
       "shared class C { int a; }", "", "",
       "shared class C { float b; }\n" + module + "int sum() { return " + kCostlySum + "; }", true, false,
       "of processor time"},
      {"a class declared twice in the module", "", "", "",
       "shared class C { int a; }\nshared class C { float b; }", true, false,
       "Error|Error: Name conflict. 'C' is a class. in module(2:14)"},
      {"a long signature in the module", "", "", "", kLongSignature, true, false,
       "longer than the script library formats safely"},
      {"a long signature in a call", "",
       "class " + kLongType + " {}\nvoid f(int) {}\n" + kLongType + "@ t;\n", "",
       "f(" + Testing::Parts(40, [](auto& i) { return std::string(i == "0" ? "" : ", ") + "t"; }) + ", 1);",
       false, false, "longer than the script library formats safely"},
  };
}

class ScriptCompileTrialContext : public ScriptCompileTrialTest,
                                  public ::testing::WithParamInterface<SCompileContext> {};

TEST_P(ScriptCompileTrialContext, TheTrialsVerdictIsTheProcesss) {
  const SCompileContext& context = GetParam();
  CASEngine other;
  CRecordingLog otherLog;
  other.SetDefaultLog(&otherLog);
  ASSERT_TRUE(other.Initialize(nullptr) && other.RegisterGlobalProperty("string text", &text_, nullptr));
  ASSERT_TRUE(other.NewModule("module", nullptr) &&
              other.AddCodeSectionFromString("module", context.otherEngine.c_str(), nullptr) &&
              other.CompileModule(nullptr) && other.ExecuteScript("text = \"other\";", nullptr))
      << otherLog.All();
  ASSERT_TRUE(engine_.NewModule("module", nullptr) &&
              engine_.AddCodeSectionFromString("module", context.module.c_str(), nullptr) &&
              engine_.CompileModule(nullptr))
      << log_.All();
  int result = 0;
  if (!context.before.empty()) {
    ASSERT_TRUE(engine_.ExecuteScriptWithResult(context.before.c_str(), &result, AngelScript::asTYPEID_INT32,
                                                nullptr))
        << log_.All();
  }
  log_.Clear();
  text_.clear();
  bool done = false;
  auto work = std::make_shared<Core::CWorkBudget>(1s, nullptr, "the load");
  {
    Core::CWorkBudget::CScope scope(work.get());
    if (context.asModule) {
      done = engine_.NewModule("module", nullptr) &&
             engine_.AddCodeSectionFromString("module", context.text.c_str(), nullptr) &&
             engine_.CompileModule(nullptr);
      if (done && context.compiles) done = engine_.ExecuteScript("main();", nullptr);
    } else {
      done = engine_.ExecuteScript(context.text.c_str(), nullptr);
    }
  }
  EXPECT_LE(work->GetSpent(), work->GetLimit() + 100ms * Core::CWorkBudget::kBuildSlowdown);
  EXPECT_EQ(done, context.compiles) << log_.All();
  if (context.compiles) {
    EXPECT_FALSE(text_.empty()) << log_.All();
    return;
  }
  int found = 0;
  for (const std::string& line : log_.Lines()) found += line.find(context.refusal) != std::string::npos;
  EXPECT_EQ(found, 1) << log_.All();
}

INSTANTIATE_TEST_SUITE_P(Contexts, ScriptCompileTrialContext, ::testing::ValuesIn(CompileContexts()),
                         [](const auto& info) { return Testing::TestName(info.param.name); });

// Engines that name one configuration share its interface text for their
// trials only while they hold exactly it: one that registered more after
// naming it (the same counts as another, or not), or that has system access,
// is tried against its own registrations, so each compile's verdict is the
// process's.
TEST(ScriptCompileTrialNamedConfiguration, EachEngineIsTriedAgainstWhatItRegistered) {
  static int alpha = 1;
  static float beta = 2;
  const struct {
    const char* name;
    bool systemAccess;
    const char* declaration;
    void* address;
    const char* module;
    const char* refusal;  // null: it compiles
  } cases[] = {
      {"the named interface", false, nullptr, nullptr, "int v = 1;", nullptr},
      {"a property registered after naming", false, "int alpha", &alpha, "int v = alpha;", nullptr},
      {"another of the same counts", false, "float beta", &beta, "float w = beta;", nullptr},
      {"the named interface again", false, nullptr, nullptr, "int v = alpha;",
       "Error|Error: No matching symbol 'alpha' in m(1:9)"},
      {"system access", true, nullptr, nullptr, "file f;", nullptr},
      {"the named interface without it", false, nullptr, nullptr, "file f;",
       "Error|Error: Identifier 'file' is not a data type in global namespace in m(1:1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CRecordingLog log;
    CASEngine engine;
    engine.SetDefaultLog(&log);
    engine.SetSystemAccess(c.systemAccess);
    ASSERT_TRUE(engine.Initialize(nullptr));
    engine.NameConfiguration("trial test");
    if (c.declaration) {
      ASSERT_TRUE(engine.RegisterGlobalProperty(c.declaration, c.address, nullptr));
    }
    const bool built = engine.NewModule("m", nullptr) &&
                       engine.AddCodeSectionFromString("m", c.module, nullptr) &&
                       engine.CompileModule(nullptr);
    EXPECT_EQ(built, c.refusal == nullptr) << log.All();
    if (c.refusal) {
      EXPECT_NE(log.All().find(c.refusal), std::string::npos) << log.All();
    }
    EXPECT_EQ(log.All().find("Script not compiled"), std::string::npos) << log.All();
  }
}

// Each snippet kept in the module is there for the trials of the snippets
// after it: each of a series names the function the one before it left.
TEST_F(ScriptCompileTrialTest, SnippetsNameEveryFunctionKeptBeforeThem) {
  ASSERT_TRUE(engine_.NewModule("m", nullptr) &&
              engine_.AddCodeSectionFromString(
                  "m", "funcdef void CB();\nint calls = 0;\nvoid take(CB@ f) { f(); }\n", nullptr) &&
              engine_.CompileModule(nullptr))
      << log_.All();
  for (int i = 1; i <= 5; ++i) {
    SCOPED_TRACE(i);
    const std::string before = i == 1 ? "0" : "_LocalScript_kept" + std::to_string(i - 1) + "_()";
    int result = -1;
    EXPECT_TRUE(engine_.ExecuteScriptWithResult(
        ("take(function() { ++calls; }); return " + before + " + calls;").c_str(), &result,
        AngelScript::asTYPEID_INT32, nullptr))
        << log_.All();
    EXPECT_GT(result, 0);
  }
}

// Nothing of a script runs in the trial: a global's initialiser runs once.
TEST_F(ScriptCompileTrialTest, GlobalInitialisersRunOnceInTheProcess) {
  int calls = 0;
  ASSERT_GE(engine_.GetEngine()->RegisterGlobalProperty("int calls", &calls), 0);
  ASSERT_TRUE(
      engine_.NewModule("m", nullptr) &&
      engine_.AddCodeSectionFromString("s", "int count() { return ++calls; }\nint g = count();", nullptr) &&
      engine_.CompileModule(nullptr))
      << log_.All();
  EXPECT_EQ(calls, 1);
}

// An interface the helper let go for newer ones (engines of other
// interfaces) is sent again when the helper asks for it, and the trial
// passes: nothing is refused for it.
TEST_F(ScriptCompileTrialTest, AnInterfaceTheHelperLetGoIsSentAgain) {
  ASSERT_TRUE(engine_.ExecuteScript("text = \"first\";", nullptr)) << log_.All();
  int values[12] = {};
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    CASEngine other;
    CRecordingLog otherLog;
    other.SetDefaultLog(&otherLog);
    const std::string name = "only" + std::to_string(i);
    ASSERT_TRUE(other.Initialize(nullptr) &&
                other.RegisterGlobalProperty(("int " + name).c_str(), &values[i], nullptr));
    EXPECT_TRUE(other.ExecuteScript((name + " = 1;").c_str(), nullptr)) << otherLog.All();
    EXPECT_EQ(values[i], 1);
  }
  log_.Clear();
  EXPECT_TRUE(engine_.ExecuteScript("text = \"again\";", nullptr)) << log_.All();
  EXPECT_EQ(text_, "again");
  EXPECT_FALSE(Refused()) << log_.All();
}

// Only a whole job's end is a verdict: an answer cut short (a helper that
// greets as this build's and then answers in part) refuses the text, however
// its first fields read, and a whole one passes it. The answers come from a
// stand-in helper beside a copy of the probe module, which the trial asks as
// the code that asks.
TEST(ScriptCompileTrialAnswers, AJobsEndCutShortIsNoVerdict) {
  using namespace LinuxSpecifics;
  const auto numbers = [](std::initializer_list<std::uint64_t> values) {
    CHelperMessageWriter writer;
    for (const std::uint64_t value : values) writer.Number(value);
    return writer.Take();
  };
  const std::string whole = numbers({kHelperJobEnded, kJobPassed, 0, 0, 0}) + numbers({0}) + numbers({0});
  struct SCase {
    const char* name;
    std::string answer;
    bool accepted;
  };
  const SCase cases[] = {
      {"whole", whole, true},
      {"its kind and end only", numbers({kHelperJobEnded, kJobPassed}), false},
      {"without its texts", numbers({kHelperJobEnded, kJobPassed, 0, 0, 0}), false},
      {"a text longer than the answer", numbers({kHelperJobEnded, kJobPassed, 0, 0, 0, 64}), false},
      {"its kind only", numbers({kHelperJobEnded}), false},
  };
  for (const SCase& item : cases) {
    SCOPED_TRACE(item.name);
    char pattern[] = "/tmp/script-trial-answer-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    std::filesystem::copy_file(OMBER_SCRIPT_HEAP_PROBE_MODULE, folder / "probe.so");
    std::filesystem::copy_file(OMBER_SCRIPT_TRIAL_HELPER_STAND_IN, folder / kHelperName);
    std::string hex;
    for (const unsigned char c : item.answer) {
      char digits[3];
      std::snprintf(digits, sizeof digits, "%02x", c);
      hex += digits;
    }
    ::setenv("PF_STAND_IN_ANSWER", hex.c_str(), 1);
    void* probe = dlopen((folder / "probe.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(probe, nullptr) << dlerror();
    const std::string configuration, snippet = "int x = 1;";
    CScriptCompileTrial::SText text;
    text.configuration = &configuration;
    text.configurationKey = CScriptCompileTrial::KeyOf(configuration);
    text.function = &snippet;
    text.section = "snippet";
    text.codeAddress = dlsym(probe, "ScriptHeapProbe_IsProcessHeap");
    ASSERT_NE(text.codeAddress, nullptr);
    const CScriptCompileTrial::SOutcome outcome = CScriptCompileTrial::Run(text, 200ms);
    if (item.accepted) {
      EXPECT_EQ(outcome.verdict, CScriptCompileTrial::kAccepted) << outcome.refusal;
      EXPECT_EQ(outcome.refusal, "");
    } else {
      EXPECT_EQ(outcome.verdict, CScriptCompileTrial::kRefusedNow);
      EXPECT_EQ(outcome.refusal.find("the helper's answer could not be read"), 0u) << outcome.refusal;
    }
    ::unsetenv("PF_STAND_IN_ANSWER");
    dlclose(probe);
    std::filesystem::remove_all(folder);
  }
}

}  // namespace
}  // namespace Omber::AngelScriptEngine
