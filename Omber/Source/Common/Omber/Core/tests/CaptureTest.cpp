/*
 * Tests the notifications sent by CCapture, CEnable and TReferenceCounter, all with the same kind
 * of listener. CCounter counts its runs and can carry an action, which lets a test inspect or
 * change the sender in the middle of a notification.
 */
#include <Omber/Core/Capture.h>
#include <Omber/Core/Enable.h>
#include <Omber/Core/ReferenceCounter.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace Omber::Core {
namespace {

class CCounter : public ICommand {
 public:
  void Execute() override {
    ++runs;
    if (action) action();
  }
  int runs = 0;
  std::function<void()> action;
};

TEST(Capture, CapturesDoNotNest) {
  CCapture capture;
  CCounter begins;
  CCounter ends;
  capture.GetBeginCaptureEvent().AddListener(begins);
  capture.GetEndCaptureEvent().AddListener(ends);

  capture.EndCapture();  // nothing to end
  EXPECT_EQ(ends.runs, 0);
  // The capturing state must already be set when the begin listeners run.
  begins.action = [&] { EXPECT_TRUE(capture.IsCapturing()); };
  capture.BeginCapture();
  // A second begin is ignored, so one end is enough to finish.
  capture.BeginCapture();
  capture.EndCapture();
  EXPECT_EQ(begins.runs, 1);
  EXPECT_EQ(ends.runs, 1);
  EXPECT_FALSE(capture.IsCapturing());
}

TEST(Enable, NotifiesOnlyChanges) {
  CEnable enable;
  CCounter changes;
  enable.GetEnableChangedEvent().AddListener(changes);
  // A new CEnable is already enabled, so this is no change.
  enable.Enable(true);
  EXPECT_EQ(changes.runs, 0);
  enable.Enable(false);
  enable.Enable(false);
  EXPECT_EQ(changes.runs, 1);
  EXPECT_FALSE(enable.IsEnabled());
}

class CShared {
 public:
  // The tally lives outside the object, so it can be read after the deletion.
  explicit CShared(int& deaths) : deaths_(deaths) {}
  virtual ~CShared() { ++deaths_; }

 private:
  int& deaths_;
};

TEST(ReferenceCounter, AnnouncesEveryCountChangeBeforeTheLastReleaseDeletes) {
  int deaths = 0;
  auto* counter = new TReferenceCounter<CShared>(new CShared(deaths));
  std::vector<int> seen;
  CCounter listener;
  listener.action = [&] {
    seen.push_back(counter->GetCount());
    EXPECT_EQ(deaths, 0);  // the object is alive while listeners run
  };
  counter->AddListener(listener);
  counter->AddRef();
  counter->Release();
  counter->Release();
  // The count starts at 1; AddRef makes it 2 and the releases make it 1 and 0.
  EXPECT_EQ(seen, (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(deaths, 1);
}

TEST(ReferenceCounter, AListenerMayKeepItAlive) {
  int deaths = 0;
  auto* counter = new TReferenceCounter<CShared>(new CShared(deaths));
  CCounter rescuer;
  rescuer.action = [&] {
    // AddRef notifies this listener again, now with a count of 1, and the condition ends the
    // recursion.
    if (counter->GetCount() == 0) counter->AddRef();
  };
  counter->AddListener(rescuer);
  counter->Release();
  EXPECT_EQ(deaths, 0);
  EXPECT_EQ(counter->GetCount(), 1);
  // While still registered, the rescuer would undo the next release too.
  counter->RemoveListener(rescuer);
  counter->Release();
  EXPECT_EQ(deaths, 1);

  auto* empty = new TReferenceCounter<CShared>(nullptr);
  empty->Release();  // no object to delete
}

}  // namespace
}  // namespace Omber::Core
