#include <Omber/Core/Command.h>
#include <Omber/Core/tests/support/FunctionCommand.h>
#include <Plugins/Filters/ScriptThread.h>

#include <gtest/gtest.h>

#include <atomic>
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
  for (int spins : {0, CScriptThread::kDefaultSpins}) {
    CScriptThread thread(-1.0f, spins);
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

}  // namespace
}  // namespace PluginsFilters::QuillonFilter
