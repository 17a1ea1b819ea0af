/*
 * Drives a proxy that mirrors an action's enable state, running state and info for use on another
 * thread. In most tests manual invokers stand for the source and the target thread, so a change
 * posted to the target waits until RunAll and the proxy can be looked at before and after. Running
 * the proxy goes the other way, through the source invoker to the action. The last test puts real
 * message loops in their place. A proxy refers to its action, so the tests declare the action
 * first and the proxy after it.
 */
#include <Omber/DataModel/Objects/ActionMTProxy.h>

#include <Omber/System/MessageLoop.h>
#include <Omber/System/tests/support/ManualInvoker.h>

#include <Omber/Core/tests/support/FunctionCommand.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Omber::DataModel::Objects {
namespace {

using Omber::System::Testing::CManualInvoker;

using Core::Testing::CFunctionCommand;

// Records the proxy's events as words.
class CProxyLog {
 public:
  // Each listener reads the proxy's state at the moment of the event, so a word shows what a
  // listener would see then, not merely that the event fired.
  explicit CProxyLog(CConstActionMTProxy& proxy)
      : proxy_(proxy),
        onRunning_([this] { log.push_back(proxy_.IsRunning() ? "running" : "idle"); }),
        onEnable_([this] { log.push_back(proxy_.IsEnabled() ? "enabled" : "disabled"); }),
        onInfo_([this] { log.push_back(std::string("info ") + proxy_.GetInfo().GetName()); }) {
    proxy_.GetRunningChangedEvent().AddListener(onRunning_);
    proxy_.GetEnableChangedEvent().AddListener(onEnable_);
    proxy_.GetInfo().GetInfoChangedEvent().AddListener(onInfo_);
  }
  // The commands are members and die with the log, so they have to leave the events first. The
  // proxy must still be alive here, which is why tests declare the log after it.
  ~CProxyLog() {
    proxy_.GetRunningChangedEvent().RemoveListener(onRunning_);
    proxy_.GetEnableChangedEvent().RemoveListener(onEnable_);
    proxy_.GetInfo().GetInfoChangedEvent().RemoveListener(onInfo_);
  }
  std::vector<std::string> log;

 private:
  CConstActionMTProxy& proxy_;
  CFunctionCommand onRunning_, onEnable_, onInfo_;
};

using Log = std::vector<std::string>;

TEST(ActionMTProxyTest, CopiesStateAtRegistration) {
  int runs = 0;
  CFunctionCommand command([&] { ++runs; });
  CAction action(&command, Core::kNotOwned);
  action.GetActionInfo().SetName("Save");
  action.Enable(false);
  CManualInvoker sourceInvoker, targetInvoker;
  // The rename and the disabling came before this line and RunAll is not called, so what the proxy
  // reports below can only come from its constructor.
  CConstActionMTProxy proxy(action, &targetInvoker, sourceInvoker);
  EXPECT_FALSE(proxy.IsEnabled());
  EXPECT_FALSE(proxy.IsRunning());
  EXPECT_STREQ(proxy.GetInfo().GetName(), "Save");
  EXPECT_EQ(proxy.GetInfo().GetMetadata(), action.GetInfo().GetMetadata());
  proxy.Execute();  // disabled: the source is not reached
  EXPECT_EQ(runs, 0);
}

TEST(ActionMTProxyTest, ProxyBuiltWhileTheSourceRunsReportsRunning) {
  CManualInvoker sourceInvoker, targetInvoker;
  bool running = false;
  // The command needs the action and the action needs the command's address, so a pointer filled
  // in after both exist closes the circle.
  CAction* self = nullptr;
  CFunctionCommand command([&] {
    // Built inside the command, while the action's Execute is still on the stack, so no running
    // event will come to tell the proxy that a run has begun.
    CConstActionMTProxy proxy(*self, &targetInvoker, sourceInvoker);
    running = proxy.IsRunning();
  });
  CAction action(&command, Core::kNotOwned);
  self = &action;
  action.Execute();
  EXPECT_TRUE(running);
}

TEST(ActionMTProxyTest, ExecuteReportsRunningOnceAroundTheSource) {
  CManualInvoker sourceInvoker, targetInvoker;
  bool sawRunning = false;
  CConstActionMTProxy* proxyPointer = nullptr;
  CFunctionCommand command([&] { sawRunning = proxyPointer->IsRunning(); });
  CAction action(&command, Core::kNotOwned);
  CConstActionMTProxy proxy(action, &targetInvoker, sourceInvoker);
  proxyPointer = &proxy;
  CProxyLog log(proxy);
  // The command runs within this call, without a RunAll, and the proxy already reports running by
  // then. The source's own on and off must not be posted as well, or the log would later show a
  // second pair.
  proxy.Execute();
  EXPECT_TRUE(sawRunning);
  EXPECT_EQ(log.log, (Log{"running", "idle"}));
  EXPECT_EQ(targetInvoker.GetPendingCount(), 0u);  // the source's own running changes are ignored
}

TEST(ActionMTProxyTest, FollowsEnableInfoAndRunningChangesThroughTheTargetInvoker) {
  CManualInvoker sourceInvoker, targetInvoker;
  CFunctionCommand command([] {});
  CAction action(&command, Core::kNotOwned);
  CConstActionMTProxy proxy(action, &targetInvoker, sourceInvoker);
  CProxyLog log(proxy);
  action.Enable(false);
  action.GetActionInfo().SetName("Load");
  // The action has changed twice, but the proxy must not notify before the target invoker runs the
  // posted updates.
  EXPECT_EQ(log.log, Log{});
  targetInvoker.RunAll();
  // Both posted updates ran; the second found nothing left to take over.
  EXPECT_EQ(log.log, (Log{"disabled", "info Load"}));
  log.log.clear();
  action.Enable(true);
  action.Execute();  // the source runs on its own: on, then off, posted
  targetInvoker.RunAll();
  // The run was over before RunAll, yet it still shows as running and then idle, because its two
  // steps are posted and replayed one by one.
  EXPECT_EQ(log.log, (Log{"enabled", "running", "idle"}));
}

TEST(ActionMTProxyTest, WithoutTargetInvokerChangesWaitForAnExplicitUpdate) {
  CManualInvoker sourceInvoker;
  CFunctionCommand command([] {});
  CAction action(&command, Core::kNotOwned);
  CConstActionMTProxy proxy(action, nullptr, sourceInvoker);
  CProxyLog log(proxy);
  action.Enable(false);
  action.Execute();
  EXPECT_TRUE(proxy.IsEnabled());
  EXPECT_EQ(log.log, Log{});
  // The run began and ended before this update, so it leaves no word in the log. Only the enable
  // state still differs from the proxy's copy.
  proxy.UpdateProxyValue();
  EXPECT_EQ(log.log, Log{"disabled"});
}

TEST(ActionMTProxyTest, SuspendedUpdatesAccumulate) {
  CManualInvoker sourceInvoker;
  CFunctionCommand command([] {});
  CAction action(&command, Core::kNotOwned);
  CConstActionMTProxy proxy(action, nullptr, sourceInvoker);
  CProxyLog log(proxy);
  // While updates are off, UpdateProxyValue takes nothing over, but the changes are not lost. Two
  // renames, A and then B, later give the single word "info B", since only the latest name is
  // fetched.
  proxy.EnableProxyUpdate(false);
  action.Enable(false);
  action.GetActionInfo().SetName("A");
  action.GetActionInfo().SetName("B");
  proxy.UpdateProxyValue();
  EXPECT_EQ(log.log, Log{});
  proxy.EnableProxyUpdate(true);
  proxy.UpdateProxyValue();
  EXPECT_EQ(log.log, (Log{"disabled", "info B"}));
}

TEST(ActionMTProxyTest, PostedCommandsNeverRunAfterDestruction) {
  CManualInvoker sourceInvoker, targetInvoker;
  CFunctionCommand command([] {});
  CAction action(&command, Core::kNotOwned);
  {
    // The proxy lives in a scope of its own, so that it is destroyed while its commands are still
    // queued in the target invoker.
    CConstActionMTProxy proxy(action, &targetInvoker, sourceInvoker);
    action.Enable(false);
    action.Execute();
    action.Enable(true);
    action.Execute();
  }
  // Makes sure that there is something left to run; with an empty queue the RunAll below would
  // prove nothing.
  EXPECT_GT(targetInvoker.GetPendingCount(), 0u);
  targetInvoker.RunAll();  // must not touch the destroyed proxy
  // The proxy's destructor must also have left the action's events. The cast to a reference throws
  // if the event is of another class, so the check can't pass by mistake.
  EXPECT_FALSE(dynamic_cast<Core::CEventProvider&>(action.GetEnableChangedEvent()).HasListeners());
  EXPECT_FALSE(dynamic_cast<Core::CEventProvider&>(action.GetRunningChangedEvent()).HasListeners());
}

// The source thread changes the action while the target thread executes it
// through the proxy and proxies come and go. With waits in both directions
// this would deadlock; the proxy never makes the source thread wait.
TEST(ActionMTProxyTest, StressWithRealThreads) {
  System::CMessageLoopThread sourceLoop;
  System::CMessageLoopThread targetLoop;
  std::atomic<int> runs{0};
  CFunctionCommand command([&] { runs.fetch_add(1); });
  CAction action(&command, Core::kNotOwned);
  std::atomic<bool> stop{false};
  // Source thread: toggles the enabled state and renames, again and again.
  CFunctionCommand churn([&] {
    // The flag is read before the first step too, so a churn that starts after the stop changes
    // nothing.
    for (int i = 0; i < 200 && !stop.load(); ++i) {
      action.Enable(i % 2 == 0);
      action.GetActionInfo().SetName(i % 2 == 0 ? "even" : "odd");
    }
  });
  for (int round = 0; round < 20; ++round) {
    CFunctionCommand onTarget([&] {
      // The proxy is built, used and destroyed on the target thread, while churns of this or
      // earlier rounds may be changing the action on the source thread.
      CConstActionMTProxy proxy(action, &targetLoop, sourceLoop);
      // Nothing waits for this run, and several may be queued at once, so churn is declared
      // outside the rounds and not owned by the loop.
      sourceLoop.InvokeLater(churn, Core::kNotOwned);
      for (int i = 0; i < 50; ++i) {
        // The action may be disabled at this moment, so the runs made here are not counted on; the
        // test is about getting through without a deadlock.
        proxy.Execute();
        proxy.UpdateProxyValue();
        (void)proxy.GetInfo().GetName();
      }
    });
    // The wait is needed because onTarget is a local of this round and must outlive its run.
    ASSERT_TRUE(targetLoop.InvokeAndWait(onTarget, Core::kNotOwned));
  }
  stop.store(true);
  // A churn that gets to its end stops at i = 199, an odd step, which leaves the action disabled.
  // It is enabled on the source thread, where its other changes are made, or the run counted below
  // would be refused.
  CFunctionCommand enable([&] { action.Enable(true); });
  ASSERT_TRUE(sourceLoop.InvokeAndWait(enable, Core::kNotOwned));
  // Whatever the churn left behind, a proxy built now runs the action.
  int before = runs.load();
  CFunctionCommand executeOnce([&] {
    CConstActionMTProxy proxy(action, &targetLoop, sourceLoop);
    proxy.Execute();
  });
  ASSERT_TRUE(targetLoop.InvokeAndWait(executeOnce, Core::kNotOwned));
  EXPECT_EQ(runs.load(), before + 1);
  sourceLoop.Stop();
  targetLoop.Stop();
}

}  // namespace
}  // namespace Omber::DataModel::Objects
