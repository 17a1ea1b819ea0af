// Worker models: a skin model enabled, run and disabled on a message-loop thread of its own, used
// from other threads through proxies.
#include <Omber/AppEngine/SkinModel/WorkerSkinModel.h>
#include <Omber/Core/tests/support/FunctionCommand.h>
#include <Omber/DataModel/CaptureObjectMTProxy.h>
#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/DataModel/Objects/CaptureParamLink.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace Omber::AppEngine {
namespace {

using Core::Testing::CFunctionCommand;
using DataModel::Objects::CCaptureParam;
using namespace std::chrono_literals;

TEST(WorkerSkinModel, AsyncEnableReturnsFirstAndTheModelIsEnabledOnTheLoopThread) {
  CWorkerSkinModel worker;
  CSkinModel& model = worker.GetModel();
  std::promise<bool> enabledOnLoop;
  CFunctionCommand onEnable([&] {
    if (model.IsEnabled()) enabledOnLoop.set_value(worker.GetMessageLoop().IsCurrentThread());
  });
  model.GetEnableChangedEvent().AddListener(onEnable);
  ASSERT_TRUE(worker.GetMessageLoop().LaunchThreadedLoop(-1.0f));

  // The loop is held busy, so the enabling can only run after AsyncEnable has returned.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  CFunctionCommand hold([released] { released.wait(); });
  worker.GetMessageLoop().InvokeLater(hold, Core::kNotOwned);
  EXPECT_TRUE(worker.AsyncEnable());
  EXPECT_FALSE(model.IsEnabled());
  release.set_value();
  std::future<bool> enabled = enabledOnLoop.get_future();
  ASSERT_EQ(enabled.wait_for(20s), std::future_status::ready);
  EXPECT_TRUE(enabled.get());

  worker.Disconnect();
  EXPECT_FALSE(model.IsEnabled());
  model.GetEnableChangedEvent().RemoveListener(onEnable);
}

TEST(WorkerSkinModel, DisconnectNeverWaitsOnAStoppedLoopAndDisablesAtOnceOnItsOwnThread) {
  {
    CWorkerSkinModel neverLaunched;
    neverLaunched.GetModel().Enable(true);
    neverLaunched.Disconnect();
    EXPECT_FALSE(neverLaunched.GetModel().IsEnabled());
  }
  CWorkerSkinModel worker;
  ASSERT_TRUE(worker.GetMessageLoop().LaunchThreadedLoop(-1.0f));
  worker.Disconnect();  // never enabled: the loop runs the disabling, which does nothing
  std::promise<bool> disabled;
  CFunctionCommand fromLoop([&] {
    worker.GetModel().Enable(true);
    worker.Disconnect();
    disabled.set_value(!worker.GetModel().IsEnabled());
  });
  worker.GetMessageLoop().InvokeLater(fromLoop, Core::kNotOwned);
  std::future<bool> result = disabled.get_future();
  ASSERT_EQ(result.wait_for(20s), std::future_status::ready);
  EXPECT_TRUE(result.get());
}

// Built on this thread, written through thread proxies from another one while the model runs
// links and a timer on its loop, then deleted with the timer due: run under ThreadSanitizer.
TEST(WorkerSkinModel, StressBuildWriteThroughProxiesAndDeleteWithATimerDue) {
  for (int round = 0; round < 20; ++round) {
    std::atomic<int> ticks{0};
    std::atomic<bool> deleted{false};
    std::atomic<bool> tickAfterDelete{false};
    CFunctionCommand tick([&] {
      if (deleted.load()) tickAfterDelete = true;
      ++ticks;
    });
    {
      auto worker = std::make_unique<CWorkerSkinModel>();
      ASSERT_TRUE(worker->GetMessageLoop().LaunchThreadedLoop(-1.0f));
      CSkinModel& model = worker->GetModel();
      auto* source = new CCaptureParam;
      auto* target = new CCaptureParam;
      source->GetWritableInfo().SetMax(1000.0);
      target->GetWritableInfo().SetMax(1000.0);
      ASSERT_TRUE(model.AddParam("source", *source, nullptr, Core::kOwned));
      ASSERT_TRUE(model.AddParam("target", *target, nullptr, Core::kOwned));
      ASSERT_TRUE(model.PersistObject("source", nullptr, true));
      auto* link = new DataModel::Objects::CCaptureParamLink(source, target);
      link->Enable(true);
      model.AttachLink(*link, Core::kOwned);
      // The writes start once the model runs on its loop (the link follows only then).
      std::promise<void> enabled;
      CFunctionCommand onEnable([&] {
        if (model.IsEnabled()) enabled.set_value();
      });
      model.GetEnableChangedEvent().AddListener(onEnable);
      worker->AsyncEnable();
      model.GetTimerProvider().SetTimer(0, &tick);
      ASSERT_EQ(enabled.get_future().wait_for(20s), std::future_status::ready);

      std::thread writer([&] {
        DataModel::CCaptureParamMTProxy sourceProxy(*source, nullptr, worker->GetMessageLoop());
        DataModel::CConstCaptureParamMTProxy targetProxy(*target, nullptr, worker->GetMessageLoop());
        for (int i = 0; i < 50; ++i) {
          sourceProxy.BeginCapture();
          sourceProxy.SetValue(i);
          sourceProxy.EndCapture();
          EXPECT_EQ(targetProxy.GetValue(), i);
        }
      });
      writer.join();
      std::this_thread::sleep_for(1ms);
      worker->Disconnect();
      model.GetEnableChangedEvent().RemoveListener(onEnable);
      worker.reset();
      deleted = true;
    }
    EXPECT_GT(ticks.load(), 0);
    EXPECT_FALSE(tickAfterDelete.load());
  }
}

}  // namespace
}  // namespace Omber::AppEngine
