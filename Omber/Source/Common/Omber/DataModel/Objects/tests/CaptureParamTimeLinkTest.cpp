#include <Omber/Core/tests/support/EventRecorder.h>
#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/DataModel/Objects/CaptureParamTimeLink.h>
#include <Omber/DataModel/tests/support/GestureCounter.h>
#include <Omber/System/tests/support/FakeClock.h>
#include <Omber/System/tests/support/ManualTimerProvider.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

using Omber::Core::Testing::CEventRecorder;
using Omber::DataModel::Objects::CCaptureParam;
using Omber::DataModel::Objects::CCaptureParamTimeLink;
using Omber::DataModel::Testing::CGestureCounter;
using Omber::System::Testing::CFakeClock;
using Omber::System::Testing::CManualTimerProvider;

namespace {

void SetRange(CCaptureParam& param, double minimum, double maximum) {
  param.GetWritableInfo().SetMax(maximum);
  param.GetWritableInfo().SetMin(minimum);
}

// A source and a destination over 0..1 at 0, an enabled time link between
// them with the default timing, a timer driven by hand and a clock that
// moves only with the ticks.
struct CGlide {
  explicit CGlide(uint64_t clockStart = 0) {
    clock.SetTicks(clockStart);
    SetRange(source, 0, 1);
    SetRange(destination, 0, 1);
    SetRange(other, 0, 1);
    link = std::make_unique<CCaptureParamTimeLink>(timers, nullptr, nullptr, clock);
    link->SetFrom(&source);
    link->SetTo(&destination);
    link->Enable(true);
  }
  // Moves the clock, then runs the timers once.
  void Tick(double milliseconds = 50) {
    clock.AdvanceMs(milliseconds);
    timers.TickAll();
  }
  CManualTimerProvider timers;
  CFakeClock clock;
  CCaptureParam source, destination, other;
  std::unique_ptr<CCaptureParamTimeLink> link;
};

}  // namespace

TEST(CaptureParamTimeLink, GlidesInAStraightLineAndArrivesExactly) {
  CGlide glide;
  EXPECT_EQ(glide.timers.GetPeriod(), 50);
  glide.source.SetValue(1);
  EXPECT_EQ(glide.destination.GetValue(), 0);  // nothing before the first tick
  EXPECT_TRUE(glide.link->IsMoving());
  for (double expected : {0.2, 0.4, 0.6, 0.8}) {
    glide.Tick();
    EXPECT_DOUBLE_EQ(glide.destination.GetValue(), expected);
  }
  glide.Tick();
  EXPECT_EQ(glide.destination.GetValue(), 1.0);
  EXPECT_FALSE(glide.link->IsMoving());

  // Irregular ticks: the position follows the time, and a late tick ends
  // the movement on the target itself.
  glide.source.SetValue(0.3);
  glide.Tick(60);
  EXPECT_DOUBLE_EQ(glide.destination.GetValue(), 1 - 0.7 * 0.24);
  glide.Tick(400);
  EXPECT_EQ(glide.destination.GetValue(), 0.3);
  EXPECT_FALSE(glide.link->IsMoving());
}

TEST(CaptureParamTimeLink, KeepsItsResolutionAfterDaysOfRunning) {
  // 100 days of monotonic time in nanoseconds: a single-precision clock
  // could no longer tell 50 ms apart.
  CGlide glide(uint64_t{100} * 24 * 3600 * 1000000000);
  glide.source.SetValue(1);
  glide.Tick();
  EXPECT_DOUBLE_EQ(glide.destination.GetValue(), 0.2);
  glide.Tick(1);
  EXPECT_DOUBLE_EQ(glide.destination.GetValue(), 0.204);
}

TEST(CaptureParamTimeLink, DurationOfZeroMovesAtOnce) {
  CGlide glide;
  glide.link->SetDelay(0);
  glide.source.SetValue(0.7);
  EXPECT_EQ(glide.destination.GetValue(), 0.7);
  EXPECT_FALSE(glide.link->IsMoving());

  // Setting the duration to 0 during a movement finishes it at once.
  glide.link->SetDelay(250);
  glide.source.SetValue(0.2);
  glide.Tick();
  glide.link->SetDelay(0);
  EXPECT_EQ(glide.destination.GetValue(), 0.2);
  EXPECT_FALSE(glide.link->IsMoving());
}

TEST(CaptureParamTimeLink, SourceChangeRestartsFromTheCurrentValue) {
  CGlide glide;
  glide.source.SetValue(1);
  glide.Tick();
  glide.Tick();  // 0.4
  glide.source.SetValue(0);
  EXPECT_EQ(glide.link->GetStartValue(), 0.4);
  glide.Tick();  // a fifth of the way from 0.4 down to 0, on a restarted clock
  EXPECT_DOUBLE_EQ(glide.destination.GetValue(), 0.32);

  // A destination already at the source's new value starts nothing.
  glide.link->SetDelay(0);
  glide.link->SetDelay(250);
  glide.destination.SetValue(0.6);
  glide.source.SetValue(0.6);
  EXPECT_FALSE(glide.link->IsMoving());
}

TEST(CaptureParamTimeLink, StepsAreMarkedAndASourceChangeDuringAStepTakesOver) {
  CGlide glide;
  std::vector<bool> stepping;
  bool retarget = true;
  CEventRecorder recorder;
  recorder.Listen(glide.destination.GetValueChangedEvent(), "changed", [&] {
    stepping.push_back(glide.link->IsStepping());
    if (retarget && glide.destination.GetValue() == 1.0) {
      retarget = false;
      glide.source.SetValue(0.5);  // back towards 0.5, on a new clock
    }
  });
  glide.source.SetValue(1);
  glide.Tick(250);  // the last step: the listener starts a new movement
  EXPECT_TRUE(glide.link->IsMoving());
  EXPECT_EQ(glide.link->GetStartValue(), 1.0);
  glide.Tick(125);
  EXPECT_DOUBLE_EQ(glide.destination.GetValue(), 0.75);
  glide.destination.SetValue(0.1);  // somebody else's write
  EXPECT_EQ(stepping, (std::vector<bool>{true, true, false}));
}

TEST(CaptureParamTimeLink, EndOfAGestureWaitsForTheArrival) {
  CGlide glide;
  CGestureCounter gestures(glide.destination);
  glide.source.BeginCapture();
  EXPECT_TRUE(gestures.IsOpen());
  glide.source.SetValue(1);
  glide.source.EndCapture();
  for (int tick = 0; tick < 4; ++tick) {
    glide.Tick();
    EXPECT_TRUE(gestures.IsOpen()) << "tick " << tick;
  }
  glide.Tick();
  EXPECT_EQ(glide.destination.GetValue(), 1.0);
  EXPECT_TRUE(gestures.IsBalanced());

  // Without a movement the end goes through at once.
  glide.source.BeginCapture();
  glide.source.EndCapture();
  EXPECT_TRUE(gestures.IsBalanced());
  EXPECT_EQ(gestures.begins, 2);

  // A new gesture while an end is held back: the destination stays in one
  // gesture until the source's second gesture ends.
  glide.source.BeginCapture();
  glide.source.SetValue(0);
  glide.source.EndCapture();
  glide.source.BeginCapture();
  glide.Tick(300);
  EXPECT_TRUE(gestures.IsOpen());
  glide.source.EndCapture();
  EXPECT_TRUE(gestures.IsBalanced());
  EXPECT_EQ(gestures.begins, 3);
}

TEST(CaptureParamTimeLink, ClampedGlideEndsWhenItsTimeIsUp) {
  CGlide glide;
  SetRange(glide.source, 0, 2);
  CGestureCounter gestures(glide.destination);
  glide.source.BeginCapture();
  glide.source.SetValue(2);  // the destination stops at 1
  glide.source.EndCapture();
  glide.Tick(150);
  EXPECT_TRUE(gestures.IsOpen());
  glide.Tick(100);
  EXPECT_EQ(glide.destination.GetValue(), 1.0);
  EXPECT_FALSE(glide.link->IsMoving());
  EXPECT_TRUE(gestures.IsBalanced());
}

TEST(CaptureParamTimeLink, AnInactiveLinkWritesNothing) {
  const std::pair<const char*, std::function<void(CGlide&, bool)>> states[] = {
      {"disabled", [](CGlide& g, bool on) { g.link->Enable(!on); }},
      {"paused", [](CGlide& g, bool on) { g.link->Pause(on); }},
  };
  for (const auto& [name, state] : states) {
    CGlide glide;
    glide.source.SetValue(1);
    glide.Tick();  // 0.2
    state(glide, true);
    glide.Tick();
    glide.link->SetDelay(0);
    glide.source.SetValue(0.9);
    EXPECT_EQ(glide.destination.GetValue(), 0.2) << name;

    // Back on, the destination glides from where it stopped.
    glide.link->SetDelay(250);
    state(glide, false);
    EXPECT_EQ(glide.link->GetStartValue(), 0.2) << name;
    glide.Tick(125);
    EXPECT_DOUBLE_EQ(glide.destination.GetValue(), 0.55) << name;
  }
}

TEST(CaptureParamTimeLink, ClosesExactlyTheGesturesItOpened) {
  // Each path runs while a gesture of the source is carried to the
  // destination and its end is held back by a movement.
  const std::pair<const char*, std::function<void(CGlide&)>> paths[] = {
      {"arrival", [](CGlide& g) { g.Tick(300); }},
      {"disable", [](CGlide& g) { g.link->Enable(false); }},
      {"pause and resume",
       [](CGlide& g) { g.link->Pause(true), g.Tick(), g.link->Pause(false), g.Tick(300); }},
      {"new destination", [](CGlide& g) { g.link->SetTo(&g.other), g.Tick(300); }},
      {"new source", [](CGlide& g) { g.link->SetFrom(&g.other), g.Tick(300); }},
      {"disconnect", [](CGlide& g) { g.link->Disconnect(); }},
      {"destruction", [](CGlide& g) { g.link.reset(); }},
      {"duration set to 0", [](CGlide& g) { g.link->SetDelay(0); }},
      {"new gesture before the arrival",
       [](CGlide& g) { g.source.BeginCapture(), g.Tick(300), g.source.EndCapture(); }},
      {"forwarding switched off", [](CGlide& g) { g.link->SetCaptureForwarding(false), g.Tick(300); }},
  };
  for (const auto& [name, path] : paths) {
    CGlide glide;
    CGestureCounter destination(glide.destination), other(glide.other);
    glide.source.BeginCapture();
    glide.source.SetValue(1);
    glide.Tick();
    glide.source.EndCapture();
    ASSERT_TRUE(destination.IsOpen()) << name;
    path(glide);
    if (glide.link) glide.link->Disconnect();
    EXPECT_TRUE(destination.IsBalanced()) << name;
    EXPECT_EQ(destination.begins, 1) << name;
    EXPECT_TRUE(other.IsBalanced()) << name;
  }
}

TEST(CaptureParamTimeLink, LeavesGesturesItDidNotOpen) {
  CGlide glide;
  glide.destination.BeginCapture();  // somebody else's gesture
  CGestureCounter gestures(glide.destination);
  glide.source.BeginCapture();
  glide.source.SetValue(1);
  glide.source.EndCapture();
  glide.Tick(300);
  glide.link->Enable(false);
  glide.link->Disconnect();
  EXPECT_TRUE(gestures.IsOpen());
  EXPECT_EQ(gestures.ends, 0);

  // Without capture forwarding nothing is opened, and nothing is closed.
  glide.destination.EndCapture();
  glide.link->SetFrom(&glide.source);
  glide.link->SetTo(&glide.destination);
  glide.link->SetCaptureForwarding(false);
  glide.link->Enable(true);
  glide.source.BeginCapture();
  glide.source.SetValue(0);
  glide.source.EndCapture();
  glide.Tick(300);
  EXPECT_EQ(gestures.begins, 0);
  EXPECT_EQ(gestures.ends, 1);  // the one ended above by its owner
}

TEST(CaptureParamTimeLink, TimerFollowsTheRefreshTimeForTheLinksWholeLife) {
  CManualTimerProvider timers;
  {
    CCaptureParamTimeLink link(timers, nullptr, nullptr);
    EXPECT_EQ(timers.GetPeriod(), 50);  // set at once, disabled or not
    link.SetRefreshTime(20);
    EXPECT_EQ(timers.GetPeriod(), 20);
    EXPECT_EQ(link.GetRefreshTime(), 20);
    link.SetRefreshTime(0);  // would spin: refused
    link.SetRefreshTime(-5);
    EXPECT_EQ(timers.GetPeriod(), 20);
    EXPECT_EQ(link.GetDelay(), 250.0);
  }
  EXPECT_EQ(timers.GetTimerCount(), 0u);
}
