#include <Omber/DataModel/CaptureObjectTimerProxy.h>

#include <Omber/Core/ValueFactory.h>
#include <Omber/DataModel/Objects/StringInfo.h>
#include <Omber/DataModel/tests/support/CaptureEventLog.h>
#include <Omber/System/CriticalSection.h>
#include <Omber/System/MTEventProvider.h>
#include <Omber/System/MessageLoop.h>
#include <Omber/System/tests/support/ManualTimerProvider.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Omber::DataModel {
namespace {

using Objects::CStringInfo;
using Objects::IConstStringInfo;
using Omber::System::Testing::CManualTimerProvider;
using Log = std::vector<std::string>;

// A thread-safe string holder: copies under its lock, notifies through
// thread-safe providers, counts the copies it hands out.
class CStringHolder : public virtual TICaptureObjectFactory<const char*, IConstStringInfo> {
 public:
  Core::IEventProvider& GetValueChangedEvent() override { return value_.GetValueChangedEvent(); }
  char* BuildValue() const override {
    Core::CLockGuard guard(lock_);
    builds.fetch_add(1);
    return value_.BuildValue();
  }
  void SetValue(const char* value) override {
    Core::CLockGuard guard(lock_);
    value_.SetValue(value);
  }
  void Announce() { dynamic_cast<Core::INotify&>(value_.GetValueChangedEvent()).Notify(); }
  const IConstStringInfo& GetInfo() const override { return info_; }
  IConstStringInfo& GetInfo() override { return info_; }
  Core::IEventProvider& GetBeginCaptureEvent() override { return begin_; }
  Core::IEventProvider& GetEndCaptureEvent() override { return end_; }
  bool IsCapturing() const override { return capturing_.load(); }
  void BeginCapture() override {
    Core::CLockGuard guard(lock_);
    if (!capturing_.exchange(true)) begin_.Notify();
  }
  void EndCapture() override {
    Core::CLockGuard guard(lock_);
    if (capturing_.exchange(false)) end_.Notify();
  }
  mutable std::atomic<int> builds{0};

 private:
  mutable System::CCriticalSection lock_;
  Core::TValueFactory<const char*, System::CMTEventProvider> value_;
  CStringInfo info_;
  System::CMTEventProvider begin_, end_;
  std::atomic<bool> capturing_{false};
};

using CStringProxy = TCaptureObjectTimerProxy<const char*, IConstStringInfo>;

// Records the proxy's events as words, with the text for value changes.
class CProxyLog : public Testing::TCaptureEventLog<CStringProxy> {
 public:
  explicit CProxyLog(CStringProxy& proxy)
      : TCaptureEventLog(proxy, [](CStringProxy& p) {
          const char* value = p.GetValue();
          return std::string(value != nullptr ? value : "null");
        }) {}
};

TEST(CaptureObjectTimerProxyTest, FetchesLazilyOncePerPassedOnChange) {
  CStringHolder holder;
  CManualTimerProvider timer;
  CStringProxy proxy(holder, timer);
  EXPECT_EQ(proxy.GetValue(), nullptr);  // no string: nothing cached
  EXPECT_EQ(proxy.GetValue(), nullptr);
  EXPECT_EQ(holder.builds.load(), 2);
  holder.SetValue("a");
  holder.SetValue("b");
  CProxyLog log(proxy);
  timer.TickAll();
  EXPECT_EQ(log.Take(), Log{"b"});
  int builds = holder.builds.load();
  const char* first = proxy.GetValue();
  EXPECT_EQ(proxy.GetValue(), first);  // the same copy
  EXPECT_EQ(holder.builds.load(), builds);
  holder.Announce();  // an announced change with the same value
  timer.TickAll();
  EXPECT_EQ(log.Take(), Log{"b"});
  timer.TickAll();
  EXPECT_EQ(log.Take(), Log{});
}

TEST(CaptureObjectTimerProxyTest, CaptureOrderSuspensionAndPause) {
  CStringHolder holder;
  CManualTimerProvider timer;
  CStringProxy proxy(holder, timer);
  CProxyLog log(proxy);
  holder.BeginCapture();
  holder.SetValue("x");
  timer.TickAll();
  EXPECT_EQ(log.Take(), (Log{"begin", "x"}));
  holder.SetValue("y");
  holder.EndCapture();
  timer.TickAll();
  EXPECT_EQ(log.Take(), (Log{"y", "end"}));
  holder.BeginCapture();
  holder.EndCapture();
  timer.TickAll();
  EXPECT_EQ(log.Take(), Log{});

  // Suspended: capture changes still pass, value changes wait.
  proxy.EnableProxyUpdate(false);
  holder.BeginCapture();
  holder.SetValue("z");
  timer.TickAll();
  EXPECT_EQ(log.Take(), Log{"begin"});
  proxy.EnableProxyUpdate(true);
  timer.TickAll();
  EXPECT_EQ(log.Take(), Log{"z"});

  // Paused: nothing; then the accumulated changes once.
  proxy.Pause(true);
  holder.SetValue("p");
  holder.SetValue("q");
  holder.EndCapture();
  timer.TickAll();
  EXPECT_EQ(log.Take(), Log{});
  proxy.Pause(false);
  timer.TickAll();
  EXPECT_EQ(log.Take(), (Log{"q", "end"}));
}

TEST(CaptureObjectTimerProxyTest, WritableProxyNotifiesAtOnceWithTheKeptValue) {
  CStringHolder holder;
  CManualTimerProvider timer;
  CStringProxy proxy(holder, timer);
  CProxyLog log(proxy);
  proxy.SetValue("w");
  EXPECT_EQ(log.Take(), Log{"w"});
  proxy.SetValue("w");  // equal: still one event
  EXPECT_EQ(log.Take(), Log{"w"});
  timer.TickAll();
  EXPECT_EQ(log.Take(), Log{});
  proxy.BeginCapture();
  proxy.BeginCapture();
  proxy.EndCapture();
  proxy.EndCapture();
  timer.TickAll();
  EXPECT_EQ(log.Take(), (Log{"begin", "end"}));
  proxy.SetRefreshTime(-1);
  EXPECT_EQ(timer.GetPeriod(), 1);
}

// A real writer thread and a message-loop timer: values read on the loop are
// always whole texts the writer wrote.
TEST(CaptureObjectTimerProxyTest, WriterThreadAndLoopTimer) {
  CStringHolder holder;
  holder.SetValue("start");
  System::CMessageLoopThread loop;
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    const char* texts[] = {"alpha", "beta", "gamma"};
    for (int i = 0; !stop.load(); ++i) {
      if (i % 5 == 0) holder.BeginCapture();
      holder.SetValue(texts[i % 3]);
      if (i % 5 == 2) holder.EndCapture();
    }
  });
  std::atomic<int> events{0};
  std::atomic<bool> torn{false};
  std::unique_ptr<CStringProxy> proxy;
  class CRead : public Core::ICommand {
   public:
    std::function<void()> run;
    void Execute() override { run(); }
  } read, build, destroy;
  read.run = [&] {
    const char* value = proxy->GetValue();
    std::string text = value != nullptr ? value : "";
    if (text != "alpha" && text != "beta" && text != "gamma" && text != "start") torn.store(true);
    events.fetch_add(1);
  };
  build.run = [&] {
    proxy = std::make_unique<CStringProxy>(holder, loop);
    proxy->SetRefreshTime(1);
    proxy->GetValueChangedEvent().AddListener(read);
  };
  destroy.run = [&] {
    proxy->GetValueChangedEvent().RemoveListener(read);
    proxy.reset();
  };
  for (int round = 0; round < 5; ++round) {
    events.store(0);
    ASSERT_TRUE(loop.InvokeAndWait(build, Core::kNotOwned));
    while (events.load() < 3) std::this_thread::yield();
    ASSERT_TRUE(loop.InvokeAndWait(destroy, Core::kNotOwned));
  }
  stop.store(true);
  writer.join();
  loop.Stop();
  EXPECT_FALSE(torn.load());
}

}  // namespace
}  // namespace Omber::DataModel
