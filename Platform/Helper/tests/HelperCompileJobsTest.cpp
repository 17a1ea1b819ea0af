// The helper's compile jobs through its protocol: a module's text that
// snippets compile against is built once per configuration and text, in a
// keeper under the asking job's limits (never in the helper's own process),
// a build past its allowance refuses every later snippet against that text
// at once, and a compile does not wait for a module's trial load.

#include <Platform/BuildSlowdown.h>
#include <Platform/HelperMessage.h>
#include <Platform/HelperProcess.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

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
                                        .Take());
    CHelperMessageReader answer(message);
    EXPECT_EQ(answer.Number(), kHelperDone);
    return key;
  }

  SSnippet Snippet(std::uint64_t module, std::chrono::nanoseconds processor, const std::string& code) {
    const std::string message =
        Ask(CHelperMessageWriter()
                .Number(kHelperTryFunction)
                .Number(configuration_)
                .Number(module)
                .Number(static_cast<std::uint64_t>(processor.count()))
                .Number(static_cast<std::uint64_t>(std::chrono::nanoseconds(10s).count()))
                .Number(0)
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
                         [&] { return TryModuleLoad(fd, module, RTLD_NOW, false, nullptr, limits); });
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

}  // namespace
