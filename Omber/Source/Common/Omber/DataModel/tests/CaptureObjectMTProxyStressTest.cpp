// Capture object proxies between real threads. These tests are meant for the
// thread sanitizer build: they pass in any build, and there they show the
// flags, the copies and the teardown free of data races. They also show that
// the waits cannot deadlock: the proxy thread keeps waiting for the object
// thread while the object thread keeps posting to it and switches the
// proxy's updates, which would hang if either side held a lock across its
// wait.

#include <Omber/DataModel/CaptureObjectMTProxy.h>

#include <Omber/DataModel/Objects/MTCaptureObject.h>
#include <Omber/DataModel/tests/support/NumberPropertyValue.h>
#include <Omber/System/MessageLoop.h>
#include <Omber/System/MutexThreadInvoker.h>

#include <Omber/Core/tests/support/FunctionCommand.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace Omber::DataModel {
namespace {

using Objects::CMTCaptureCustomProperty;
using Objects::CMTCaptureParam;
using Objects::CParamInfo;
using Testing::CNumberPropertyValue;

using Core::Testing::CFunctionCommand;

void Later(System::IThreadInvoker& invoker, std::function<void()> function) {
  invoker.InvokeLater(*new CFunctionCommand(std::move(function)), Core::kOwned);
}

void Wait(System::IThreadInvoker& invoker, std::function<void()> function) {
  invoker.InvokeAndWait(*new CFunctionCommand(std::move(function)), Core::kOwned);
}

// Returns once everything queued on the loop before the call has run.
void Drain(System::IThreadInvoker& loop) {
  std::promise<void> done;
  Later(loop, [&] { done.set_value(); });
  done.get_future().wait();
}

// One object loop writes a parameter and a custom property, begins and ends
// gestures, changes the info and switches the proxies' updates, while the
// proxy loop reads through two long-lived proxies (listeners that read each
// announced value), writes through them, and builds and destroys a third
// proxy with requests queued for it.
TEST(CaptureObjectMTProxyStressTest, TwoLoops) {
  System::CMessageLoopThread objectLoop, proxyLoop;
  CMTCaptureParam param;
  CParamInfo info;
  info.SetMax(100);
  param.SetInfo(info);
  CMTCaptureCustomProperty property;

  std::unique_ptr<CCaptureParamMTProxy> paramProxy;
  std::unique_ptr<CCaptureCustomPropertyMTProxy> propertyProxy;
  std::atomic<bool> inRange{true};
  std::atomic<int> announcements{0};
  CFunctionCommand readParam([&] {
    const double value = paramProxy->GetValue();
    if (value < 0 || value > 100) inRange.store(false);
    announcements.fetch_add(1);
  });
  CFunctionCommand readProperty([&] {
    const int number = CNumberPropertyValue::NumberOf(propertyProxy->GetValue());
    if (number < -1 || number >= 50) inRange.store(false);
  });
  Wait(proxyLoop, [&] {
    paramProxy = std::make_unique<CCaptureParamMTProxy>(param, &proxyLoop, objectLoop);
    propertyProxy = std::make_unique<CCaptureCustomPropertyMTProxy>(property, &proxyLoop, objectLoop);
    paramProxy->GetValueChangedEvent().AddListener(readParam);
    propertyProxy->GetValueChangedEvent().AddListener(readProperty);
  });

  constexpr int kRounds = 2000;
  std::thread feeder([&] {
    for (int i = 0; i < kRounds; ++i) {
      Later(objectLoop, [&, i] {
        if (i % 7 == 0) param.BeginCapture();
        param.SetValue(i % 101);
        property.SetValue(CNumberPropertyValue(i % 50));
        if (i % 7 == 3) param.EndCapture();
        if (i % 97 == 0) param.SetInfo(info);
        // From the object thread, while the proxy thread may be waiting for
        // it: must not wait for the proxy.
        if (i % 13 == 0) paramProxy->EnableProxyUpdate(i % 26 != 0);
      });
      if (i % 5 == 0) {
        Later(proxyLoop, [&, i] {
          paramProxy->SetValue(i % 101);
          if (i % 10 == 0) paramProxy->BeginCapture();
          if (i % 10 == 5) paramProxy->EndCapture();
          // A proxy that lives for a moment, destroyed with requests queued.
          CConstCaptureParamMTProxy shortLived(param, &proxyLoop, objectLoop);
          (void)shortLived.GetValue();
        });
      }
    }
  });
  feeder.join();
  Drain(objectLoop);
  Wait(objectLoop, [&] { paramProxy->EnableProxyUpdate(true); });
  Drain(proxyLoop);

  double shown = -1, held = -2;
  int shownNumber = -1, heldNumber = -2;
  Wait(proxyLoop, [&] {
    paramProxy->UpdateProxyValue();
    shown = paramProxy->GetValue();
    shownNumber = CNumberPropertyValue::NumberOf(propertyProxy->GetValue());
    paramProxy->GetValueChangedEvent().RemoveListener(readParam);
    propertyProxy->GetValueChangedEvent().RemoveListener(readProperty);
    paramProxy.reset();
    propertyProxy.reset();
  });
  Wait(objectLoop, [&] {
    held = param.GetValue();
    heldNumber = CNumberPropertyValue::NumberOf(property.GetValue());
  });
  Drain(proxyLoop);
  objectLoop.Stop();
  proxyLoop.Stop();

  EXPECT_TRUE(inRange.load());
  EXPECT_GT(announcements.load(), 0);
  EXPECT_EQ(shown, held);
  EXPECT_EQ(shownNumber, heldNumber);
}

// The shared-metadata arrangement: the object invoker is a mutex invoker
// whose mutex is also the objects' lock, and writers on other threads change
// the object under it. The proxy thread's fetches wait for the writers; the
// writers only post to the proxy loop.
TEST(CaptureObjectMTProxyStressTest, MutexObjectInvoker) {
  System::CMutexThreadInvoker objectInvoker;
  System::CMessageLoopThread proxyLoop;
  CMTCaptureParam param(&objectInvoker.GetLock());
  CParamInfo info;
  info.SetMax(1000);
  param.SetInfo(info);

  std::unique_ptr<CConstCaptureParamMTProxy> proxy;
  std::atomic<bool> inRange{true};
  CFunctionCommand read([&] {
    const double value = proxy->GetValue();
    if (value < 0 || value > 1000) inRange.store(false);
  });
  Wait(proxyLoop, [&] {
    proxy = std::make_unique<CConstCaptureParamMTProxy>(param, &proxyLoop, objectInvoker);
    proxy->GetValueChangedEvent().AddListener(read);
  });
  std::thread writers[2];
  for (int w = 0; w < 2; ++w) {
    writers[w] = std::thread([&, w] {
      for (int i = 0; i < 3000; ++i) {
        param.BeginCapture();
        param.SetValue((i * 2 + w) % 1001);
        param.EndCapture();
      }
    });
  }
  for (auto& writer : writers) writer.join();
  param.SetValue(999);
  Drain(proxyLoop);
  double shown = -1;
  bool capturing = true;
  Wait(proxyLoop, [&] {
    shown = proxy->GetValue();
    capturing = proxy->IsCapturing();
    proxy->GetValueChangedEvent().RemoveListener(read);
    proxy.reset();
  });
  Drain(proxyLoop);
  proxyLoop.Stop();
  EXPECT_TRUE(inRange.load());
  EXPECT_EQ(shown, 999);
  EXPECT_FALSE(capturing);
}

}  // namespace
}  // namespace Omber::DataModel
