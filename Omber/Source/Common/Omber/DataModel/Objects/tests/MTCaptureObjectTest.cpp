#include <Omber/DataModel/Objects/MTCaptureObject.h>

#include <Omber/Math/Function.h>
#include <Omber/System/CriticalSection.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace Omber::DataModel::Objects {
namespace {

// Counts how often it is taken.
class CCountingLock : public System::CCriticalSection {
 public:
  void Lock() override {
    ++taken;
    CCriticalSection::Lock();
  }
  int taken = 0;
};

TEST(MTCaptureObjectTest, InitialValues) {
  CMTCaptureCurve curve;
  EXPECT_EQ(curve.GetValue().f(0.25), 0.25);
  EXPECT_EQ(curve.GetValue().f(-3.0), -3.0);
  CMTCaptureString text;
  EXPECT_EQ(text.GetValue(), nullptr);
  CMTCaptureSurface surface;
  EXPECT_EQ(surface.GetValue().f(0.5, 0.5), surface.GetInfo().GetDefault().f(0.5, 0.5));
  CMTCaptureParam param;
  EXPECT_EQ(param.GetValue(), 0);
}

TEST(MTCaptureObjectTest, WritesTakeTheObjectLockAndCopiesHaveNone) {
  CCountingLock lock;
  CMTCaptureString text(&lock);
  text.SetValue("a");
  text.BeginCapture();
  text.EndCapture();
  EXPECT_EQ(lock.taken, 3);
  CMTCaptureString copy(text);
  EXPECT_STREQ(copy.GetValue(), "a");
  copy.SetValue("b");
  EXPECT_EQ(lock.taken, 3);
  EXPECT_EQ(copy.GetLock(), nullptr);
}

TEST(MTCaptureObjectTest, StringAndParamChanges) {
  CMTCaptureString text;
  int changes = 0;
  class CCount : public Core::ICommand {
   public:
    explicit CCount(int& n) : n_(n) {}
    void Execute() override { ++n_; }

   private:
    int& n_;
  } count(changes);
  text.GetValueChangedEvent().AddListener(count);
  text.SetValue(nullptr);  // null equals null
  text.SetValue("x");
  text.SetValue("x");
  text.SetValue("");
  EXPECT_EQ(changes, 2);
  text.GetValueChangedEvent().RemoveListener(count);

  CMTCaptureParam param;
  CParamInfo info;
  info.SetMax(10);
  param.SetInfo(info);
  param.SetValue(20);
  EXPECT_EQ(param.GetValue(), 10);
  param.SetValue(std::nan(""));
  EXPECT_EQ(param.GetValue(), 10);
  info.SetMax(5);
  param.SetInfo(info);
  EXPECT_EQ(param.GetValue(), 5);
}

// One thread writes while another adds and removes listeners and reads the
// value; run under the thread sanitizer this shows the locking is complete.
TEST(MTCaptureObjectTest, ListenersChangeWhileAnotherThreadWrites) {
  System::CCriticalSection lock;
  CMTCaptureParam param(&lock);
  CParamInfo info;
  info.SetMax(1000);
  param.SetInfo(info);
  std::atomic<int> calls{0};
  class CCount : public Core::ICommand {
   public:
    explicit CCount(std::atomic<int>& n) : n_(n) {}
    void Execute() override { n_.fetch_add(1, std::memory_order_relaxed); }

   private:
    std::atomic<int>& n_;
  } count(calls);
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int i = 0; !stop.load(); ++i) {
      param.BeginCapture();
      param.SetValue(i % 1000);
      param.EndCapture();
    }
  });
  double seen = 0;
  for (int i = 0; i < 2000; ++i) {
    param.GetValueChangedEvent().AddListener(count);
    seen = param.GetValue();
    EXPECT_GE(seen, 0);
    EXPECT_LE(seen, 1000);
    param.GetValueChangedEvent().RemoveListener(count);
  }
  stop.store(true);
  writer.join();
}

}  // namespace
}  // namespace Omber::DataModel::Objects
