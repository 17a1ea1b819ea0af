// Every compile of script text is tried first in a child process: what the
// script library does there with a hostile text (crash, loop, grow) ends the
// child, and the text is refused with the reason.

#include <Omber/AngelScriptEngine/ASEngine.h>
#include <Omber/AngelScriptEngine/ScriptCompileTrial.h>
#include <Omber/AngelScriptEngine/tests/support/HostileScripts.h>
#include <Omber/Core/WorkBudget.h>

#include <gtest/gtest.h>

#include <angelscript.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "RecordingLog.h"

namespace Omber::AngelScriptEngine {
namespace {

using Testing::CRecordingLog;
using Trial = CScriptCompileTrial;
using namespace std::chrono_literals;

// What the child does decides the outcome: its own result, or the limit or
// signal that ended it.
TEST(ScriptCompileTrial, TheChildsEndDecidesTheOutcome) {
  const struct {
    const char* name;
    std::function<Trial::EResult()> compile;
    bool ended;
    const char* refusal;
  } cases[] = {
      {"compiled", [] { return Trial::kCompiled; }, true, nullptr},
      {"not compiled", [] { return Trial::kNotCompiled; }, true, nullptr},
      {"a crash",
       [] {
         ::raise(SIGSEGV);
         return Trial::kCompiled;
       },
       false, "the compile ended by SIGSEGV"},
      {"an abort",
       [] {
         std::abort();
         return Trial::kCompiled;
       },
       false, "the compile ended by SIGABRT"},
      {"a loop",
       [] {
         for (;;) ::getpid();
         return Trial::kCompiled;
       },
       false, "the compile needs more than 200 ms of processor time"},
      {"a stray exit",
       [] {
         ::_exit(3);
         return Trial::kCompiled;
       },
       false, "exit status 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Trial::SOutcome outcome = Trial::Run(c.compile, 200ms);
    EXPECT_EQ(outcome.ended, c.ended) << outcome.refusal;
    if (c.refusal) {
      EXPECT_NE(outcome.refusal.find(c.refusal), std::string::npos) << outcome.refusal;
    }
    EXPECT_EQ(outcome.tries, 1);
  }
}

// The child may take what the process maps at the fork plus its allowance,
// however large the process is. A sanitized build sets no address-space limit
// (the sanitizer's reservations make the mapped size meaningless): there the
// child takes what it asks for.
TEST(ScriptCompileTrial, TheAddressSpaceAllowanceCountsFromTheProcessesSize) {
  const Trial::EResult pastTheAllowance =
      Trial::LimitsAddressSpace() ? Trial::kMemoryRefused : Trial::kCompiled;
  // A process that maps more than the allowance already.
  const std::size_t large = static_cast<std::size_t>(Trial::kAddressAllowance) + (256u << 20);
  void* mapped =
      ::mmap(nullptr, large, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(mapped, MAP_FAILED);
  const auto allocate = [](std::size_t bytes) {
    return [bytes] {
      void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      return block == MAP_FAILED ? Trial::kMemoryRefused : Trial::kCompiled;
    };
  };
  EXPECT_EQ(Trial::Run(allocate(64u << 20), 1s).result, Trial::kCompiled);
  EXPECT_EQ(Trial::Run(allocate(static_cast<std::size_t>(Trial::kAddressAllowance) + (64u << 20)), 1s).result,
            pastTheAllowance);
  ::munmap(mapped, large);
}

// A child that sleeps with a lock another thread held at the fork is ended and
// tried again; one that stalls twice is refused.
TEST(ScriptCompileTrial, AStalledChildIsTriedOnceMore) {
  auto* tries = static_cast<std::atomic<int>*>(
      ::mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(static_cast<void*>(tries), MAP_FAILED);
  std::mutex lock;
  for (const int stalls : {1, 2}) {
    SCOPED_TRACE(stalls);
    tries->store(0);
    lock.lock();
    const Trial::SOutcome outcome = Trial::Run(
        [&] {
          // The lock stays held in the child: the thread that holds it is not there.
          if (tries->fetch_add(1) < stalls) lock.lock();
          return Trial::kCompiled;
        },
        2s);
    lock.unlock();
    EXPECT_EQ(outcome.tries, 2);
    EXPECT_EQ(outcome.ended, stalls == 1) << outcome.refusal;
    if (stalls == 2) {
      EXPECT_NE(outcome.refusal.find("stalled"), std::string::npos) << outcome.refusal;
    }
  }
  ::munmap(tries, sizeof(std::atomic<int>));
}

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
// verdict, at no cost.
TEST_F(ScriptCompileTrialTest, ExecOfAHostileTextIsTriedOnce) {
  ASSERT_TRUE(engine_.NewModule("m", nullptr) && engine_.CompileModule(nullptr));
  text_ = "int x = 1; int y = x" + Testing::Parts(20000, [](auto&) { return " + x"; }) + ";";
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    log_.Clear();
    const auto start = std::chrono::steady_clock::now();
    bool done = true;
    EXPECT_TRUE(
        engine_.ExecuteScriptWithResult("return exec(text);", &done, AngelScript::asTYPEID_BOOL, nullptr))
        << log_.All();
    EXPECT_FALSE(done);
    EXPECT_TRUE(Refused()) << log_.All();
    if (run == 1) {
      EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms);
    }
  }
  // Sound text still compiles and runs.
  text_ = "int y = 2;";
  bool done = false;
  EXPECT_TRUE(
      engine_.ExecuteScriptWithResult("return exec(text);", &done, AngelScript::asTYPEID_BOOL, nullptr));
  EXPECT_TRUE(done) << log_.All();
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

}  // namespace
}  // namespace Omber::AngelScriptEngine
