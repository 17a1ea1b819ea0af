// The helper's compile jobs through its protocol: a module's text that
// snippets compile against is built once per configuration and text, in a
// keeper under the asking job's limits (never in the helper's own process),
// a build past its allowance refuses every later snippet against that text
// at once, and a compile does not wait for a module's trial load. An
// interface is configured in a keeper of its own, under the limits of the
// job that first needed it and at its cost: one that loops, exhausts its
// memory or does not configure is refused in the helper's words, a killed
// keeper is started again at the next ask, and an interface the helper let
// go is asked for again.

#include <Platform/BuildSlowdown.h>
#include <Platform/HelperMessage.h>
#include <Platform/HelperProcess.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <future>
#include <string>

namespace {

using namespace LinuxSpecifics;
using namespace std::chrono_literals;

constexpr auto kWait = 20s;

// Asks the helper and reads the answer's kind; the rest in `reader`'s text.
std::string Ask(const std::string& request) {
  const SHelperAnswer answer = AskHelper(request, kWait * kBuildSlowdown, nullptr);
  EXPECT_TRUE(answer.answered) << answer.failure;
  return answer.message;
}

struct SSnippet {
  std::uint64_t kind = 0;
  SHelperJobEnd end;
};

// A configuration of its own for the test (an engine with nothing
// registered), and the module keys it defines.
class HelperCompileJobs : public ::testing::Test {
 protected:
  void SetUp() override {
    configuration_ = NewHelperKey() ^ 0x5a5a5a5a00000000ull;
    const std::string message =
        Ask(CHelperMessageWriter().Number(kHelperConfigure).Number(configuration_).Text("").Take());
    CHelperMessageReader answer(message);
    ASSERT_EQ(answer.Number(), kHelperDone) << answer.Text();
  }

  std::uint64_t Define(const std::string& text) {
    const std::uint64_t key = NewHelperKey();
    const std::string message = Ask(CHelperMessageWriter()
                                        .Number(kHelperDefineModule)
                                        .Number(configuration_)
                                        .Number(key)
                                        .Text(std::string("m") + '\0' + text + '\0')
                                        .Text("")
                                        .Take());
    CHelperMessageReader answer(message);
    EXPECT_EQ(answer.Number(), kHelperDone);
    return key;
  }

  SSnippet Snippet(std::uint64_t module, std::chrono::nanoseconds processor, const std::string& code) {
    return SnippetOf(configuration_, module, processor, code);
  }

  // A snippet's trial under a configuration, with an address allowance
  // (0: none).
  static SSnippet SnippetOf(std::uint64_t configuration, std::uint64_t module,
                            std::chrono::nanoseconds processor, const std::string& code,
                            long long address = 0) {
    const std::string message =
        Ask(CHelperMessageWriter()
                .Number(kHelperTryFunction)
                .Number(configuration)
                .Number(module)
                .Number(0)
                .Number(static_cast<std::uint64_t>(processor.count()))
                .Number(static_cast<std::uint64_t>(std::chrono::nanoseconds(20s * kBuildSlowdown).count()))
                .Number(static_cast<std::uint64_t>(address))
                .Text("snippet")
                .Number(0)
                .Text(code)
                .Take());
    CHelperMessageReader answer(message);
    SSnippet snippet;
    snippet.kind = answer.Number();
    if (snippet.kind == kHelperJobEnded) {
      EXPECT_TRUE(snippet.end.Read(answer));
    }
    return snippet;
  }

  // Gives the helper an interface under a new key.
  static std::uint64_t Configure(const std::string& interface) {
    const std::uint64_t key = NewHelperKey() ^ 0x3c3c3c3c00000000ull;
    const std::string message =
        Ask(CHelperMessageWriter().Number(kHelperConfigure).Number(key).Text(interface).Take());
    CHelperMessageReader answer(message);
    EXPECT_EQ(answer.Number(), kHelperDone);
    return key;
  }

  std::uint64_t configuration_ = 0;
};

// Globals whose initialisers each name the next: its build takes time in
// the script library's compiler, more the more there are.
std::string SlowModule(int globals) {
  std::string text;
  for (int i = 0; i < globals; ++i)
    text += "int g" + std::to_string(i) + " = g" + std::to_string(i + 1) + ";\n";
  return text + "int g" + std::to_string(globals) + " = 0;\n";
}

// Many engines of one interface with the same module (a plug-in's
// instances, each with a key of its own, more than the helper keeps texts
// for): the module is built for the first snippet only, at its cost.
TEST_F(HelperCompileJobs, OneTextIsBuiltOnceForEveryKeyThatNamesIt) {
  const std::string text = SlowModule(300);
  std::chrono::nanoseconds first{0};
  for (int instance = 0; instance < 40; ++instance) {
    SCOPED_TRACE(instance);
    const std::uint64_t key = Define(text);
    const SSnippet snippet = Snippet(key, 10s * kBuildSlowdown, "void f() { g0 = 1; }");
    ASSERT_EQ(snippet.kind, kHelperJobEnded);
    EXPECT_EQ(snippet.end.how, kJobPassed);
    if (instance == 0)
      first = snippet.end.processor;
    else
      EXPECT_LT(snippet.end.processor, first / 2) << "the module was built again";
  }
}

// A module whose build passes its allowance: the snippet that asked is
// refused at its processor limit, and so is every later one against the
// same text, at once (a skin's many build-time values).
TEST_F(HelperCompileJobs, ABuildPastItsAllowanceRefusesEverySnippetAtOnce) {
  const std::string text = SlowModule(3000);
  const auto start = std::chrono::steady_clock::now();
  for (int value = 0; value < 20; ++value) {
    SCOPED_TRACE(value);
    const SSnippet snippet = Snippet(Define(text), 100ms, "int f() { return g0; }");
    ASSERT_EQ(snippet.kind, kHelperJobEnded);
    EXPECT_EQ(snippet.end.how, kJobProcessorLimit);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s * kBuildSlowdown);
}

// A compile does not wait for a module's trial load that hangs (one that
// closed its descriptors and waits): its job is answered at once.
TEST_F(HelperCompileJobs, ACompileDoesNotWaitForALoad) {
  char folder[] = "/tmp/helper-jobs-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string module = std::string(folder) + "/closesleep.so";
  std::filesystem::copy_file(std::string(PF_TRIAL_MODULES) + "/PfTrial_closesleep.so", module);
  const int fd = open(module.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const LinuxSpecifics::SModuleTrialLimits limits{20s, 3s};
  auto load = std::async(std::launch::async,
                         [&] { return TryModuleLoad(fd, module, "", "", RTLD_NOW, nullptr, limits); });
  // The module's code runs (it noted itself) before the compile is asked.
  while (!std::filesystem::exists(module + ".pids") && load.wait_for(5ms) != std::future_status::ready) {
  }
  const auto start = std::chrono::steady_clock::now();
  const SSnippet snippet = Snippet(0, 10s, "int f() { return 1; }");
  ASSERT_EQ(snippet.kind, kHelperJobEnded);
  EXPECT_EQ(snippet.end.how, kJobPassed);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s * kBuildSlowdown);
  EXPECT_EQ(load.get(), "it did not finish loading within 3000 ms");
  close(fd);
  std::filesystem::remove_all(folder);
}

// The helper's children (its keepers, and the leaders of load jobs).
std::vector<pid_t> HelperChildren() {
  const pid_t helper = GetHelperProcessId();
  std::vector<pid_t> children;
  const std::string list =
      "/proc/" + std::to_string(helper) + "/task/" + std::to_string(helper) + "/children";
  if (std::FILE* file = std::fopen(list.c_str(), "r")) {
    for (int child = 0; std::fscanf(file, "%d", &child) == 1;) children.push_back(child);
    std::fclose(file);
  }
  return children;
}

// An interface of `count` lines made by `line` from each number.
template <typename Line>
std::string Interface(int count, Line line) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line(i);
  return text;
}

struct SHostileInterface {
  const char* name;
  std::string interface;
  std::chrono::nanoseconds processor;
  long long address;
  // What the helper says of it, and the least it charges the asker.
  std::string words;
  std::chrono::nanoseconds charged;
};

// Interfaces whose configuring fails: each refuses the job that asked in
// the helper's words (the job could not start), charges what it spent to
// that job, and refuses the next ask at once with the same words.
TEST_F(HelperCompileJobs, AnInterfaceThatDoesNotConfigureIsRefusedInTheHelpersWords) {
  const auto loopAllowance = 300ms * kBuildSlowdown;
  const SHostileInterface cases[] = {
      // Each registration is checked against all those before it.
      {"loops", Interface(200000, [](int i) { return "func \"void f" + std::to_string(i) + "()\"\n"; }),
       loopAllowance, 0,
       "the script engine's interface needs more than " + std::to_string(loopAllowance.count()) +
           " ms of processor time to configure",
       loopAllowance / 2},
      // Every type takes its share of the address space; the library does
      // not check its allocations and crashes when one fails.
      {"exhausts its memory",
       Interface(400000, [](int i) { return "objtype \"T" + std::to_string(i) + "\" 1\n"; }),
       20s * kBuildSlowdown, 32LL << 20,
       "the script engine's interface needs more than its memory allowance of 32 MiB to configure", 0ms},
      {"is not an interface", "objtype \"x\n", 1s, 0,
       "the script engine's interface does not configure an engine", 0ms},
      {"registers what it cannot", "func \"void f()\"\nfunc \"void f()\"\n", 1s, 0,
       "the script engine's interface does not configure an engine", 0ms},
  };
  for (const SHostileInterface& hostile : cases) {
    SCOPED_TRACE(hostile.name);
    const std::uint64_t key = Configure(hostile.interface);
    const SSnippet first = SnippetOf(key, 0, hostile.processor, "int f() { return 1; }", hostile.address);
    ASSERT_EQ(first.kind, kHelperJobEnded);
    EXPECT_EQ(first.end.how, kJobNotStarted);
    // The words, and the library's end after them when it crashed.
    EXPECT_EQ(first.end.text.substr(0, hostile.words.size()), hostile.words);
    EXPECT_GE(first.end.processor, hostile.charged) << "not charged to the asker";
    const auto start = std::chrono::steady_clock::now();
    const SSnippet again = SnippetOf(key, 0, hostile.processor, "int f() { return 1; }", hostile.address);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms * kBuildSlowdown) << "configured again";
    ASSERT_EQ(again.kind, kHelperJobEnded);
    EXPECT_EQ(again.end.how, kJobNotStarted);
    EXPECT_EQ(again.end.text, first.end.text);
  }
}

// A configuring that loops holds no other asker: a snippet of another
// interface is answered meanwhile.
TEST_F(HelperCompileJobs, AnInterfaceBeingConfiguredHoldsNoOtherAsker) {
  const std::uint64_t slow =
      Configure(Interface(200000, [](int i) { return "func \"void g" + std::to_string(i) + "()\"\n"; }));
  const std::vector<pid_t> before = HelperChildren();
  auto looping = std::async(std::launch::async,
                            [&] { return SnippetOf(slow, 0, 1s * kBuildSlowdown, "int f() { return 1; }"); });
  // Its keeper has started.
  while (HelperChildren().size() <= before.size() && looping.wait_for(1ms) != std::future_status::ready) {
  }
  const auto start = std::chrono::steady_clock::now();
  const SSnippet other = Snippet(0, 10s, "int f() { return 1; }");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s * kBuildSlowdown);
  EXPECT_EQ(other.end.how, kJobPassed);
  EXPECT_EQ(looping.get().end.how, kJobNotStarted);
}

// Two interfaces side by side each compile against their own engine; the
// keeper of one, killed, is started again at the next ask, and the other's
// keeper is not touched.
TEST_F(HelperCompileJobs, EachInterfaceHasAKeeperOfItsOwn) {
  const std::uint64_t first = Configure("func \"int onlyFirst()\"\n");
  std::vector<pid_t> known = HelperChildren();
  const auto newKeeper = [&known] {
    pid_t found = 0;
    for (const pid_t child : HelperChildren())
      if (std::find(known.begin(), known.end(), child) == known.end()) found = child;
    known = HelperChildren();
    return found;
  };
  EXPECT_EQ(SnippetOf(first, 0, 10s, "int f() { return onlyFirst(); }").end.how, kJobPassed);
  const pid_t firstKeeper = newKeeper();
  ASSERT_GT(firstKeeper, 0);
  const std::uint64_t second = Configure("func \"int onlySecond()\"\n");
  EXPECT_EQ(SnippetOf(second, 0, 10s, "int f() { return onlySecond(); }").end.how, kJobPassed);
  const pid_t secondKeeper = newKeeper();
  ASSERT_GT(secondKeeper, 0);
  EXPECT_NE(firstKeeper, secondKeeper);
  // Each engine knows its own interface only.
  EXPECT_EQ(SnippetOf(first, 0, 10s, "int f() { return onlySecond(); }").end.how, kJobFailed);
  EXPECT_EQ(SnippetOf(second, 0, 10s, "int f() { return onlyFirst(); }").end.how, kJobFailed);
  ASSERT_EQ(::kill(firstKeeper, SIGKILL), 0);
  // The helper reaps it; the next ask starts another.
  const auto reaped = [firstKeeper] {
    const std::vector<pid_t> children = HelperChildren();
    return std::find(children.begin(), children.end(), firstKeeper) == children.end();
  };
  for (const auto start = std::chrono::steady_clock::now();
       !reaped() && std::chrono::steady_clock::now() - start < kWait;)
    usleep(1000);
  const SSnippet after = SnippetOf(first, 0, 10s, "int f() { return onlyFirst(); }");
  ASSERT_EQ(after.kind, kHelperJobEnded);
  EXPECT_EQ(after.end.how, kJobPassed) << after.end.text;
  EXPECT_GT(newKeeper(), 0) << "no keeper was started again";
  EXPECT_EQ(SnippetOf(second, 0, 10s, "int f() { return onlySecond(); }").end.how, kJobPassed);
  EXPECT_NE(std::find(known.begin(), known.end(), secondKeeper), known.end());
  // Killed under a job: the job is refused this time, for a reason that
  // says nothing of its text, and the next ask passes.
  std::string slow = "int f() { int x = 0;\n";
  for (int i = 0; i < 40000; ++i) slow += "x += onlySecond();\n";
  auto inFlight = std::async(
      std::launch::async, [&] { return SnippetOf(second, 0, 20s * kBuildSlowdown, slow + "return x; }"); });
  const std::string jobs =
      "/proc/" + std::to_string(secondKeeper) + "/task/" + std::to_string(secondKeeper) + "/children";
  for (bool started = false; !started && inFlight.wait_for(1ms) != std::future_status::ready;) {
    std::FILE* file = std::fopen(jobs.c_str(), "r");
    int job = 0;
    started = file != nullptr && std::fscanf(file, "%d", &job) == 1;
    if (file) std::fclose(file);
  }
  ASSERT_EQ(::kill(secondKeeper, SIGKILL), 0);
  const SSnippet lost = inFlight.get();
  ASSERT_EQ(lost.kind, kHelperJobEnded);
  EXPECT_EQ(lost.end.how, kJobNotStarted) << lost.end.text;
  EXPECT_EQ(SnippetOf(second, 0, 10s, "int f() { return onlySecond(); }").end.how, kJobPassed);
}

// An interface the helper does not hold (never sent, or let go for newer
// ones) is asked for, and a trial after it is sent again passes.
TEST_F(HelperCompileJobs, AnInterfaceLetGoIsAskedForAgain) {
  const std::string interface = "func \"int kept()\"\n";
  const std::uint64_t key = NewHelperKey() ^ 0x1e1e1e1e00000000ull;
  EXPECT_EQ(SnippetOf(key, 0, 10s, "int f() { return kept(); }").kind, kHelperUnknownConfiguration);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const std::string message =
        Ask(CHelperMessageWriter().Number(kHelperConfigure).Number(key).Text(interface).Take());
    CHelperMessageReader answer(message);
    ASSERT_EQ(answer.Number(), kHelperDone);
    EXPECT_EQ(SnippetOf(key, 0, 10s, "int f() { return kept(); }").end.how, kJobPassed);
    // Newer interfaces, more than the helper keeps.
    for (int other = 0; other < 10; ++other) Configure("func \"int other" + std::to_string(other) + "()\"\n");
    EXPECT_EQ(SnippetOf(key, 0, 10s, "int f() { return kept(); }").kind, kHelperUnknownConfiguration);
  }
}

}  // namespace
