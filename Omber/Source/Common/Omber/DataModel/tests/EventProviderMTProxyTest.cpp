#include <Omber/DataModel/EventProviderMTProxy.h>

#include <Omber/Core/EventProvider.h>
#include <Omber/Core/tests/support/FunctionCommand.h>
#include <Omber/System/MTEventProvider.h>
#include <Omber/System/MessageLoop.h>
#include <Omber/System/tests/support/ManualInvoker.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace Omber::DataModel {
namespace {

using Omber::Core::Testing::CCounter;
using Omber::System::Testing::CManualInvoker;

TEST(EventProviderMTProxyTest, RegistersOnSourceThreadAndRemovesOnDestruction) {
  Core::CEventProvider source;
  CManualInvoker sourceInvoker;
  {
    CEventProviderMTProxy proxy(source, nullptr, sourceInvoker);
    EXPECT_EQ(sourceInvoker.GetWaitCount(), 1);
    EXPECT_EQ(source.GetListenerCount(), 1);
  }
  EXPECT_EQ(sourceInvoker.GetWaitCount(), 2);
  EXPECT_EQ(source.GetListenerCount(), 0);
}

TEST(EventProviderMTProxyTest, NotifiesAtOnceWithoutTargetOrOnTargetThread) {
  Core::CEventProvider source;
  CManualInvoker sourceInvoker, targetInvoker;
  CCounter counter;
  Core::TCommand<CCounter> listener(counter, &CCounter::Count);
  for (bool withTarget : {false, true}) {
    targetInvoker.SetIsCurrentThread(true);
    CEventProviderMTProxy proxy(source, withTarget ? &targetInvoker : nullptr, sourceInvoker);
    proxy.AddListener(listener);
    counter.count = 0;
    source.Notify();
    source.Notify();
    EXPECT_EQ(counter.count, 2);
    EXPECT_EQ(targetInvoker.GetPendingCount(), 0u);
    proxy.RemoveListener(listener);
  }
}

TEST(EventProviderMTProxyTest, PostsOneNotificationPerSourceNotificationOffTargetThread) {
  Core::CEventProvider source;
  CManualInvoker sourceInvoker, targetInvoker;
  CCounter counter;
  Core::TCommand<CCounter> listener(counter, &CCounter::Count);
  CEventProviderMTProxy proxy(source, &targetInvoker, sourceInvoker);
  proxy.AddListener(listener);
  source.Notify();
  source.Notify();
  source.Notify();
  EXPECT_EQ(counter.count, 0);
  EXPECT_EQ(targetInvoker.GetPendingCount(), 3u);
  targetInvoker.RunAll();
  EXPECT_EQ(counter.count, 3);
  proxy.RemoveListener(listener);
}

TEST(EventProviderMTProxyTest, PostedNotificationNeverRunsAfterDestruction) {
  Core::CEventProvider source;
  CManualInvoker sourceInvoker, targetInvoker;
  CCounter counter;
  Core::TCommand<CCounter> listener(counter, &CCounter::Count);
  {
    CEventProviderMTProxy proxy(source, &targetInvoker, sourceInvoker);
    proxy.AddListener(listener);
    source.Notify();
  }
  EXPECT_EQ(targetInvoker.GetPendingCount(), 1u);
  targetInvoker.RunAll();  // must not touch the destroyed proxy
  EXPECT_EQ(counter.count, 0);
}

// A source thread notifies continuously while proxies are built and destroyed
// on the test thread and the target loop runs the posted notifications.
TEST(EventProviderMTProxyTest, StressWithRealThreads) {
  System::CMTEventProvider source;
  System::CMessageLoopThread sourceLoop;
  System::CMessageLoopThread targetLoop;
  std::atomic<bool> stop{false};
  std::atomic<int> delivered{0};
  class CAtomicCounter : public Core::ICommand {
   public:
    explicit CAtomicCounter(std::atomic<int>& count) : count_(count) {}
    void Execute() override { count_.fetch_add(1, std::memory_order_relaxed); }

   private:
    std::atomic<int>& count_;
  } listener(delivered);

  std::thread notifier([&] {
    while (!stop.load()) source.Notify();
  });
  for (int round = 0; round < 50; ++round) {
    auto proxy = std::make_unique<CEventProviderMTProxy>(source, &targetLoop, sourceLoop);
    proxy->AddListener(listener);
    std::this_thread::yield();
    proxy.reset();
  }
  stop.store(true);
  notifier.join();
  sourceLoop.Stop();
  targetLoop.Stop();
  EXPECT_EQ(source.HasListeners(), false);
}

}  // namespace
}  // namespace Omber::DataModel
