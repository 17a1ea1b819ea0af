#include <Omber/Core/Command.h>
#include <Omber/Core/tests/support/FunctionCommand.h>
#include <Omber/System/Threading.h>
#include <Plugins/Filters/ScriptThread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace PluginsFilters::QuillonFilter {
namespace {

using Omber::Core::kNotOwned;
using Omber::Core::kOwned;
using Omber::Core::Testing::CFunctionCommand;

TEST(ScriptThread, CommandsRunOnTheThreadInTheOrderHandedOver) {
  CScriptThread thread(-1.0f);
  std::vector<int> order;
  bool onThread = true;
  std::thread::id id;
  for (int i = 0; i < 50; ++i) {
    auto* command = new CFunctionCommand([&, i] {
      order.push_back(i);
      onThread = onThread && thread.IsCurrentThread();
      id = std::this_thread::get_id();
    });
    if (i % 2)
      thread.InvokeLater(*command, kOwned);
    else
      thread.InvokeAndWait(*command, kOwned);
  }
  thread.Wait();
  ASSERT_EQ(order.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
  EXPECT_TRUE(onThread);
  EXPECT_NE(id, std::this_thread::get_id());
  EXPECT_FALSE(thread.IsCurrentThread());
}

TEST(ScriptThread, ACommandMayInvokeOnItsOwnThread) {
  CScriptThread thread(-1.0f);
  int depth = 0;
  CFunctionCommand inner([&] { depth = 2; });
  CFunctionCommand outer([&] {
    depth = 1;
    thread.InvokeAndWait(inner, kNotOwned);
  });
  EXPECT_TRUE(thread.InvokeAndWait(outer, kNotOwned));
  EXPECT_EQ(depth, 2);
}

TEST(ScriptThread, CallersOnSeveralThreadsAreServedOneAtATimeAndSleepingSidesWake) {
  // No spinning at all: every wait goes to sleep and must be woken.
  for (int spins : {0, CScriptThread::kDefaultThreadSpinMicroseconds}) {
    CScriptThread thread(-1.0f, spins, spins);
    int counter = 0;  // touched only on the script thread
    std::atomic<int> inside{0};
    bool overlapped = false;
    CFunctionCommand add([&] {
      overlapped = overlapped || inside.fetch_add(1) != 0;
      ++counter;
      inside.fetch_sub(1);
    });
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t)
      callers.emplace_back([&] {
        for (int i = 0; i < 2000; ++i) thread.InvokeAndWait(add, kNotOwned);
      });
    for (std::thread& caller : callers) caller.join();
    int result = 0;
    CFunctionCommand read([&] { result = counter; });
    thread.InvokeAndWait(read, kNotOwned);
    EXPECT_EQ(result, 8000) << spins;
    EXPECT_FALSE(overlapped);
  }
}

TEST(ScriptThread, DestructionLetsTheCommandInFlightFinish) {
  std::atomic<bool> finished{false};
  {
    CScriptThread thread(-1.0f);
    auto* slow = new CFunctionCommand([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      finished = true;
    });
    thread.InvokeLater(*slow, kOwned);
  }
  EXPECT_TRUE(finished);
}

struct SSpinSetting {
  const char* name;
  int callerSpin;
  int threadSpin;
  int lead;
  // The setting's hand-offs are run in this many tests of equal shares
  // (sleeping sides make hand-offs slow; the test runner runs the shares
  // side by side).
  int shares = 1;
};

void PrintTo(const SSpinSetting& setting, std::ostream* out) {
  *out << setting.name;
}

// The number of hand-offs per spin setting; OMBER_HANDOFFS overrides it (a
// sanitizer build runs fewer, a soak run more).
long HandOffsPerSetting() {
  const char* text = std::getenv("OMBER_HANDOFFS");
  const long count = text ? std::strtol(text, nullptr, 10) : 0;
  return count > 0 ? count : 500000;
}

// A hand-off that never finishes would hang the test run: the watchdog ends
// the process with a failure and both sides' states once no hand-off has
// finished for that long.
constexpr std::chrono::seconds kStallLimit{20};

const SSpinSetting kSpinSettings[] = {
    {"BothSidesSleepAtOnceShare1", 0, 0, 0, 5},
    {"BothSidesSleepAtOnceShare2", 0, 0, 0, 5},
    {"BothSidesSleepAtOnceShare3", 0, 0, 0, 5},
    {"BothSidesSleepAtOnceShare4", 0, 0, 0, 5},
    {"BothSidesSleepAtOnceShare5", 0, 0, 0, 5},
    {"OnlyTheCallerSpins", CScriptThread::kDefaultCallerSpinMicroseconds, 0, 0},
    {"OnlyTheScriptThreadSpins", 0, CScriptThread::kDefaultThreadSpinMicroseconds, 0},
    {"DefaultSpins", CScriptThread::kDefaultCallerSpinMicroseconds,
     CScriptThread::kDefaultThreadSpinMicroseconds, 0},
    // Hand-offs said to come 0 to 1 ms later, most of them sooner or later
    // than said: the script thread's timed sleeps end before, during and
    // after the commands' arrival.
    {"ExpectedHandOffsNoSpinsShare1", 0, 0, 20, 4},
    {"ExpectedHandOffsNoSpinsShare2", 0, 0, 20, 4},
    {"ExpectedHandOffsNoSpinsShare3", 0, 0, 20, 4},
    {"ExpectedHandOffsNoSpinsShare4", 0, 0, 20, 4},
    {"ExpectedHandOffsDefaultSpins", CScriptThread::kDefaultCallerSpinMicroseconds,
     CScriptThread::kDefaultThreadSpinMicroseconds, CScriptThread::kDefaultLeadMicroseconds},
};

// Each spin setting (or share of one) is a test of its own, so that the test
// runner runs them side by side; the shares of a setting together make its
// hand-offs.
class ScriptThreadHandOffs : public ::testing::TestWithParam<SSpinSetting> {};

TEST_P(ScriptThreadHandOffs, HundredsOfThousandsOfRealTimeHandOffsNeverLoseAWakeUp) {
  const SSpinSetting& setting = GetParam();
  const long count = HandOffsPerSetting() / setting.shares;
  CScriptThread thread(1.0f, setting.callerSpin, setting.threadSpin, setting.lead);
  long counter = 0;  // touched only on the script thread
  // Commands of varying length, so that either side reaches its wait
  // first: most return at once, some outlast a short spin.
  CFunctionCommand add([&] {
    ++counter;
    if (counter % 97 == 0) std::this_thread::sleep_for(std::chrono::microseconds(counter % 5 * 20));
  });
  std::atomic<long> finished{0};
  std::atomic<bool> done{false};
  std::thread caller([&] {
    Omber::System::Threading::SetThreadPriority(Omber::System::Threading::GetCurrentThreadId(), 1.0f);
    for (long i = 0; i < count; ++i) {
      if (setting.lead > 0) thread.ExpectNextHandOffIn(3000 * (i % 7) * (i % 53));
      thread.InvokeAndWait(add, kNotOwned);
      finished.store(i + 1, std::memory_order_relaxed);
    }
    done = true;
  });
  // A second, ordinary caller now and then: the callers' lock and a
  // second sleeper on the state word.
  std::atomic<long> laterRun{0};
  CFunctionCommand later([&] { laterRun.fetch_add(1, std::memory_order_relaxed); });
  std::thread other([&] {
    while (!done) {
      thread.InvokeLater(later, kNotOwned);
      thread.Wait();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });

  long seen = -1;
  auto lastProgress = std::chrono::steady_clock::now();
  while (!done) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const long now = finished.load(std::memory_order_relaxed);
    if (now != seen) {
      seen = now;
      lastProgress = std::chrono::steady_clock::now();
    } else if (!done && std::chrono::steady_clock::now() - lastProgress > kStallLimit) {
      const std::string state = thread.DescribeState();
      ADD_FAILURE() << setting.name << ": no hand-off finished for " << kStallLimit.count() << " s after "
                    << now << " of " << count << "; " << state;
      std::fprintf(stderr, "Stalled hand-off (%s): %s\n", setting.name, state.c_str());
      std::fflush(stderr);
      std::_Exit(1);
    }
  }
  caller.join();
  other.join();
  long result = 0;
  CFunctionCommand read([&] { result = counter; });
  thread.InvokeAndWait(read, kNotOwned);
  EXPECT_EQ(result, count) << setting.name;
  EXPECT_GT(laterRun.load(), 0) << setting.name;
}

INSTANTIATE_TEST_SUITE_P(EverySpinSetting, ScriptThreadHandOffs, ::testing::ValuesIn(kSpinSettings),
                         [](const ::testing::TestParamInfo<SSpinSetting>& info) { return info.param.name; });

TEST(ScriptThread, DescribesBothSidesStates) {
  CScriptThread thread(-1.0f, 0, 0);
  std::atomic<bool> holding{false};
  std::atomic<bool> release{false};
  CFunctionCommand hold([&] {
    holding = true;
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  thread.InvokeLater(hold, kNotOwned);
  while (!holding) std::this_thread::yield();
  const std::string busy = thread.DescribeState();
  EXPECT_NE(busy.find("requested"), std::string::npos) << busy;
  EXPECT_NE(busy.find("script thread running a command"), std::string::npos) << busy;
  release = true;
  thread.Wait();
  // The thread goes back to sleep on its own time: the description is read
  // until it tells so (a safety net of 60 s against a thread that never does).
  std::string idle = thread.DescribeState();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (idle.find("script thread asleep") == std::string::npos ||
         idle.find("sleeper announced") == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    idle = thread.DescribeState();
  }
  EXPECT_NE(idle.find("idle, sleeper announced"), std::string::npos) << idle;
  EXPECT_NE(idle.find("script thread asleep on the state word"), std::string::npos) << idle;
  EXPECT_NE(idle.find("commands run 1"), std::string::npos) << idle;
}

}  // namespace
}  // namespace PluginsFilters::QuillonFilter
