// Two threads that each reach the other's objects through thread proxies: a call that one thread
// waits for, and that uses the waiting thread's objects through proxies, runs to its end instead
// of leaving both threads waiting for each other (as a worker model's script that writes an object
// of the skin's model while the skin's thread waits for the worker would).

#include <Omber/DataModel/CaptureObjectMTProxy.h>
#include <Omber/DataModel/Objects/ActionMTProxy.h>
#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/DataModel/ThreadHandOff.h>
#include <Omber/System/MessageLoop.h>

#include <Omber/Core/tests/support/FunctionCommand.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>

namespace Omber::DataModel {
namespace {

using Core::Testing::CFunctionCommand;
using namespace std::chrono_literals;

// A skin's thread and a worker's thread (message loops), a parameter on each, and the proxies
// through which each thread reaches the other's parameter.
struct CTwoThreads {
  System::CMessageLoop skin;
  System::CMessageLoop worker;
  Objects::CCaptureParam skinParam;
  Objects::CCaptureParam workerParam;
  CTwoThreads() {
    skinParam.GetWritableInfo().SetMax(100.0);
    workerParam.GetWritableInfo().SetMax(100.0);
    EXPECT_TRUE(skin.LaunchThreadedLoop(-1.0f));
    EXPECT_TRUE(worker.LaunchThreadedLoop(-1.0f));
  }
  ~CTwoThreads() {
    skin.Stop();
    worker.Stop();
  }
  // Runs `function` on the skin's thread; false when it did not end in time (the threads wait
  // for each other).
  bool OnSkinThread(std::function<void()> function) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> ended = done->get_future();
    skin.InvokeLater(*new CFunctionCommand([function, done] {
      function();
      done->set_value();
    }),
                     Core::kOwned);
    return ended.wait_for(30s) == std::future_status::ready;
  }
};

TEST(ThreadHandOff, ACallTheSkinsThreadWaitsForMayUseItsObjectsThroughProxies) {
  struct CCase {
    char const* name;
    // What the skin's thread does, and what the worker's thread then does with the skin's
    // parameter through its proxy.
    std::function<void(CTwoThreads&, std::function<void()> const&)> run;
  };
  CCase const cases[] = {
      {"an action of the worker run through a proxy",
       [](CTwoThreads& x, std::function<void()> const& onWorker) {
         CFunctionCommand command(onWorker);
         Objects::CAction action(&command, Core::kNotOwned);
         Objects::CConstActionMTProxy proxy(action, &x.skin, x.worker);
         EXPECT_TRUE(x.OnSkinThread([&proxy] { proxy.Execute(); }));
       }},
      {"a write through a proxy whose listener on the worker writes back",
       [](CTwoThreads& x, std::function<void()> const& onWorker) {
         CFunctionCommand listener(onWorker);
         x.workerParam.GetValueChangedEvent().AddListener(listener);
         {
           CCaptureParamMTProxy proxy(x.workerParam, &x.skin, x.worker);
           EXPECT_TRUE(x.OnSkinThread([&proxy] { proxy.SetValue(7.0); }));
           EXPECT_TRUE(x.OnSkinThread([] {}));
         }
         x.workerParam.GetValueChangedEvent().RemoveListener(listener);
       }},
  };
  for (CCase const& c : cases) {
    CTwoThreads x;
    std::unique_ptr<CCaptureParamMTProxy> imported;
    // The worker's proxy of the skin's parameter, made on the worker's thread.
    std::promise<void> made;
    x.worker.InvokeLater(*new CFunctionCommand([&] {
      imported = std::make_unique<CCaptureParamMTProxy>(x.skinParam, &x.worker, x.skin);
      made.set_value();
    }),
                         Core::kOwned);
    ASSERT_EQ(made.get_future().wait_for(30s), std::future_status::ready);
    double read = -1.0;
    c.run(x, [&] {
      imported->BeginCapture();
      imported->SetValue(42.0);
      imported->EndCapture();
      read = imported->GetValue();
    });
    EXPECT_EQ(x.skinParam.GetValue(), 42.0) << c.name;
    EXPECT_EQ(read, 42.0) << c.name;
    EXPECT_FALSE(x.skinParam.IsCapturing()) << c.name;
    std::promise<void> gone;
    x.worker.InvokeLater(*new CFunctionCommand([&] {
      imported.reset();
      gone.set_value();
    }),
                         Core::kOwned);
    ASSERT_EQ(gone.get_future().wait_for(30s), std::future_status::ready);
  }
}

// A thread that is not waiting hands nothing off: the proxy waits for the object's thread as
// before, and the write happens there.
TEST(ThreadHandOff, OnlyTheWaitingThreadHandsItsObjectsOff) {
  System::CMessageLoop loop;
  ASSERT_TRUE(loop.LaunchThreadedLoop(-1.0f));
  EXPECT_FALSE(CThreadHandOff::IsWaitingForThisThread(loop));
  bool onLoop = false;
  CFunctionCommand probe([&] { onLoop = loop.IsCurrentThread(); });
  // The caller named is not this thread: nothing is handed off, the command runs on the loop.
  EXPECT_TRUE(CThreadHandOff::InvokeAndWait(loop, probe, Core::kNotOwned, &loop));
  EXPECT_TRUE(onLoop);
  {
    CThreadHandOff const scope(&loop);
    EXPECT_TRUE(CThreadHandOff::IsWaitingForThisThread(loop));
    onLoop = true;
    EXPECT_TRUE(CThreadHandOff::InvokeAndWait(loop, probe, Core::kNotOwned, nullptr));
    EXPECT_FALSE(onLoop) << "ran here, at once";
  }
  EXPECT_FALSE(CThreadHandOff::IsWaitingForThisThread(loop));
  loop.Stop();
}

}  // namespace
}  // namespace Omber::DataModel
