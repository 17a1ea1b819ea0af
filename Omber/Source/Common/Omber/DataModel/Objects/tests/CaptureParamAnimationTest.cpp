/*
 * Checks a parameter that glides a destination parameter to its own value over a duration, one
 * step per timer tick. A fake clock and a manual timer let each test choose the moment of every
 * step, so positions can be compared as exact fractions of the duration. The same link carries
 * gestures to the destination and takes over changes made there by others. Many tests are about
 * stopping: disabling, pausing, disconnecting, re-targeting or destroying the animation must end
 * the writes and close the gesture it opened, and no other.
 */
#include <Omber/Core/tests/support/EventRecorder.h>
#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/DataModel/Objects/CaptureParamAnimation.h>
#include <Omber/System/tests/support/FakeClock.h>
#include <Omber/System/tests/support/ManualTimerProvider.h>

#include <gtest/gtest.h>

#include <cmath>

#include <memory>
#include <string>
#include <vector>

using Omber::Core::Testing::CEventRecorder;
using Omber::DataModel::Objects::CCaptureParam;
using Omber::DataModel::Objects::CCaptureParamAnimation;
using Omber::DataModel::Objects::kParamTypeInteger;
using Omber::DataModel::Objects::kParamTypeReal;
using Omber::System::Testing::CFakeClock;
using Omber::System::Testing::CManualTimerProvider;
using Log = std::vector<std::string>;

namespace {

// A parameter over 0..10 at 0.
struct SParam : CCaptureParam {
  SParam() { GetWritableInfo().SetMax(10.0); }
};

// Counts the gestures that begin and end on a capture object.
struct SGestures {
  template <class T>
  explicit SGestures(T& object) {
    events.Listen(object.GetBeginCaptureEvent(), "begin");
    events.Listen(object.GetEndCaptureEvent(), "end");
  }
  int Begins() const { return events.Count("begin"); }
  int Ends() const { return events.Count("end"); }
  CEventRecorder events;
};

class CaptureParamAnimation : public ::testing::Test {
 protected:
  // Moves the clock by `ms` and runs the timer once.
  void TickAfter(double ms) {
    // One tick follows the whole advance, however long it is, so the position has to come from the
    // clock and not from a count of ticks.
    clock_.AdvanceMs(ms);
    timers_.TickAll();
  }

  // The animation is a local of each test, so it is destroyed before the clock, the timers and the
  // destination it refers to.
  CFakeClock clock_;
  CManualTimerProvider timers_;
  SParam destination_;
};

}  // namespace

TEST_F(CaptureParamAnimation, NewAnimationWithoutDestination) {
  CCaptureParamAnimation animation(timers_, nullptr, clock_);
  EXPECT_EQ(animation.GetValue(), 0.0);
  EXPECT_EQ(animation.GetInfo().GetType(), kParamTypeReal);
  EXPECT_EQ(animation.GetInfo().GetMin(), 0.0);
  EXPECT_EQ(animation.GetInfo().GetMax(), 0.0);
  EXPECT_TRUE(animation.IsEnabled());
  EXPECT_FALSE(animation.IsCapturing());
  EXPECT_EQ(animation.GetRefreshTime(), 50);
  EXPECT_EQ(timers_.GetPeriod(), 50);
  CEventRecorder events;
  events.Listen(animation.GetValueChangedEvent(), "changed");
  animation.SetValue(3.0);  // no clamping to the info's range
  animation.SetValue(3.0);
  // NaN is unequal to everything, itself included, so a plain test for a change would let it
  // through; it is ignored instead.
  animation.SetValue(std::nan(""));
  EXPECT_EQ(animation.GetValue(), 3.0);
  EXPECT_EQ(events.log, Log{"changed"});
}

TEST_F(CaptureParamAnimation, GlidesTheDestinationOverTheDuration) {
  destination_.GetWritableInfo().SetName("gain");
  destination_.GetWritableInfo().SetMin(-1.0);
  CCaptureParamAnimation animation(timers_, &destination_, clock_);
  EXPECT_STREQ(animation.GetInfo().GetName(), "gain");
  EXPECT_EQ(animation.GetInfo().GetMin(), -1.0);
  CEventRecorder events;
  events.Listen(destination_.GetValueChangedEvent(), "destination");
  events.Listen(animation.GetValueChangedEvent(), "animation");
  // The duration is 250 ms unless set, so each tick of 50 ms adds a fifth: 0.2, 0.4, 0.6 and 0.8.
  // Nothing moves before the first tick.
  animation.SetValue(1.0);
  EXPECT_EQ(destination_.GetValue(), 0.0);
  const double expected[] = {0.2, 0.4, 0.6, 0.8};
  for (double value : expected) {
    TickAfter(50);
    EXPECT_DOUBLE_EQ(destination_.GetValue(), value);
  }
  // The clock now stands at 260 ms. The position is held at the end value and does not overshoot
  // to 1.04.
  TickAfter(60);  // the first tick at or after 250 ms lands exactly
  EXPECT_EQ(destination_.GetValue(), 1.0);
  TickAfter(50);
  // Four steps and the landing make five; the tick after the landing writes nothing more.
  EXPECT_EQ(events.Count("destination"), 5);
  EXPECT_EQ(events.Count("animation"), 1);  // the link's own steps are not echoed
  EXPECT_EQ(animation.GetValue(), 1.0);
}

TEST_F(CaptureParamAnimation, ChangeOfTheDestinationElsewhereIsTakenOverAtOnce) {
  CCaptureParamAnimation animation(timers_, &destination_, clock_);
  animation.SetValue(5.0);
  TickAfter(50);
  CEventRecorder events;
  events.Listen(animation.GetValueChangedEvent(), "animation");
  // The glide stands at 5 * 50 / 250 = 1.0 when the destination is set from outside. The animation
  // takes 2.0 as its own value and drops the glide to 5.
  destination_.SetValue(2.0);  // host automation, say
  EXPECT_EQ(animation.GetValue(), 2.0);
  EXPECT_EQ(events.log, Log{"animation"});
  TickAfter(50);
  // Goes well past the 250 ms of the dropped glide, so a leftover step or landing would show.
  TickAfter(300);
  EXPECT_EQ(destination_.GetValue(), 2.0);  // the old transition does not come back
}

TEST_F(CaptureParamAnimation, FollowsTheDestinationInfoWithoutItsMetadata) {
  CCaptureParamAnimation animation(timers_, &destination_, clock_);
  destination_.GetWritableInfo().SetType(kParamTypeInteger);
  destination_.GetWritableInfo().SetUnit("dB");
  EXPECT_EQ(animation.GetInfo().GetType(), kParamTypeInteger);
  EXPECT_STREQ(animation.GetInfo().GetUnit(), "dB");
  // The info keeps its last contents, so the unit stays "dB" when the former destination turns to
  // "Hz".
  animation.Disconnect();
  destination_.GetWritableInfo().SetUnit("Hz");
  EXPECT_STREQ(animation.GetInfo().GetUnit(), "dB");
}

TEST_F(CaptureParamAnimation, DurationZeroEndsARunningTransitionAtOnce) {
  CCaptureParamAnimation animation(timers_, &destination_, clock_);
  animation.SetValue(4.0);
  TickAfter(50);
  // The glide stands at 0.8 after 50 ms. It lands within this call, without waiting for a tick.
  animation.SetDurationMs(0);
  EXPECT_EQ(destination_.GetValue(), 4.0);
  animation.SetValue(6.0);  // and later writes move it within the write
  EXPECT_EQ(destination_.GetValue(), 6.0);
}

TEST_F(CaptureParamAnimation, RefreshTimeRestartsTheTimer) {
  CCaptureParamAnimation animation(timers_, &destination_, clock_);
  animation.SetRefreshTime(20);
  EXPECT_EQ(animation.GetRefreshTime(), 20);
  EXPECT_EQ(timers_.GetPeriod(), 20);
  // The timer with the old period must be gone, or the animation would be stepped by two.
  EXPECT_EQ(timers_.GetTimerCount(), 1u);
  animation.SetRefreshTime(0);  // refused: the timer would spin
  EXPECT_EQ(animation.GetRefreshTime(), 20);
  EXPECT_EQ(timers_.GetPeriod(), 20);
}

TEST_F(CaptureParamAnimation, DisabledAnimationWritesNothingWhicheverSetterIsCalled) {
  CCaptureParamAnimation animation(timers_, &destination_, clock_);
  animation.SetValue(5.0);
  // 100 of 250 ms towards 5 gives 2.0, the point where disabling has to stop it.
  TickAfter(100);
  EXPECT_DOUBLE_EQ(destination_.GetValue(), 2.0);
  CEventRecorder events;
  events.Listen(animation.GetEnableChangedEvent(), "enable");
  events.Listen(destination_.GetValueChangedEvent(), "destination");
  animation.Enable(false);
  animation.Enable(false);
  EXPECT_FALSE(animation.IsEnabled());
  // The value and the duration are stored although nothing is written to the destination; enabling
  // uses both later.
  animation.SetValue(8.0);
  animation.SetDurationMs(0);
  animation.SetRefreshTime(25);
  animation.BeginCapture();
  animation.EndCapture();
  TickAfter(500);
  EXPECT_DOUBLE_EQ(destination_.GetValue(), 2.0);  // the transition stopped where it was
  EXPECT_EQ(events.log, Log{"enable"});

  animation.Enable(true);  // with the duration of 0 stored meanwhile
  EXPECT_EQ(destination_.GetValue(), 8.0);
  // The jump to 8.0 comes before the second "enable", so a listener of that event already finds
  // the destination moved.
  EXPECT_EQ(events.log, (Log{"enable", "destination", "enable"}));
}

TEST_F(CaptureParamAnimation, EnablingGlidesFromWhereTheDestinationStands) {
  CCaptureParamAnimation animation(timers_, &destination_, clock_);
  animation.Enable(false);
  animation.SetValue(10.0);
  TickAfter(50);
  EXPECT_EQ(destination_.GetValue(), 0.0);
  // The glide starts from 0 at this moment and not at the SetValue 50 ms earlier, so after 125 ms
  // it is halfway, at 5.0.
  animation.Enable(true);
  TickAfter(125);
  EXPECT_DOUBLE_EQ(destination_.GetValue(), 5.0);
  TickAfter(125);
  EXPECT_EQ(destination_.GetValue(), 10.0);
}

TEST_F(CaptureParamAnimation, PausedAnimationWritesNothingAndResumingGlidesToItsValue) {
  CCaptureParamAnimation animation(timers_, &destination_, clock_);
  animation.SetValue(5.0);
  TickAfter(50);
  EXPECT_DOUBLE_EQ(destination_.GetValue(), 1.0);
  animation.Pause(true);
  EXPECT_TRUE(animation.IsPaused());
  animation.SetValue(10.0);
  // When not paused, a duration of 0 would make the destination jump at once; here it must wait.
  animation.SetDurationMs(0);
  TickAfter(500);
  EXPECT_DOUBLE_EQ(destination_.GetValue(), 1.0);
  EXPECT_TRUE(animation.IsEnabled());
  animation.SetDurationMs(100);
  // A new glide starts from where the destination stopped, with the duration set last. After 50 of
  // 100 ms it is at 1 + 9 * 0.5 = 5.5.
  animation.Pause(false);
  TickAfter(50);
  EXPECT_DOUBLE_EQ(destination_.GetValue(), 5.5);
  TickAfter(50);
  EXPECT_EQ(destination_.GetValue(), 10.0);
}

TEST_F(CaptureParamAnimation, GestureEndWaitsForTheTransition) {
  CCaptureParamAnimation animation(timers_, &destination_, clock_);
  SGestures gestures(destination_);
  animation.BeginCapture();
  EXPECT_TRUE(destination_.IsCapturing());
  animation.SetValue(5.0);
  // The animation's own gesture ends at once, but the destination's stays open until the glide
  // lands at 250 ms. Otherwise the remaining steps would be written outside a gesture.
  animation.EndCapture();
  EXPECT_FALSE(animation.IsCapturing());
  EXPECT_TRUE(destination_.IsCapturing());
  TickAfter(200);
  EXPECT_TRUE(destination_.IsCapturing());
  TickAfter(50);
  EXPECT_EQ(destination_.GetValue(), 5.0);
  EXPECT_FALSE(destination_.IsCapturing());
  EXPECT_EQ(gestures.Begins(), 1);
  EXPECT_EQ(gestures.Ends(), 1);
}

// Each way of leaving a destination during a gesture closes the gesture the
// animation opened there, and only that one.
TEST_F(CaptureParamAnimation, LeavingADestinationClosesTheGestureItOpened) {
  // One way of leaving per case, as a plain function pointer; the lambdas capture nothing. Only
  // the re-target uses the second parameter.
  struct SCase {
    const char* name;
    void (*leave)(CCaptureParamAnimation&, SParam& other);
  };
  const SCase cases[] = {
      {"disconnect", [](CCaptureParamAnimation& a, SParam&) { a.Disconnect(); }},
      {"re-target", [](CCaptureParamAnimation& a, SParam& other) { a.ConnectTo(other); }},
      {"disable", [](CCaptureParamAnimation& a, SParam&) { a.Enable(false); }},
      {"pause", [](CCaptureParamAnimation& a, SParam&) { a.Pause(true); }},
  };
  for (const SCase& c : cases) {
    // Adds the name of the case to a failure, since all of them share the same checks.
    SCOPED_TRACE(c.name);
    SParam first;
    SParam other;
    SGestures firstGestures(first);
    SGestures otherGestures(other);
    {
      CCaptureParamAnimation animation(timers_, &first, clock_);
      animation.BeginCapture();
      animation.SetValue(5.0);  // a transition runs, so the end would be held back
      TickAfter(50);
      c.leave(animation, other);
      EXPECT_FALSE(first.IsCapturing());
      EXPECT_EQ(firstGestures.Begins(), 1);
      EXPECT_EQ(firstGestures.Ends(), 1);
      // The late end of the gesture and the late tick must not close the gesture on the first
      // destination a second time.
      animation.EndCapture();
      TickAfter(500);
    }
    // Checked again after the animation is destroyed, since its destructor closes open gestures
    // too.
    EXPECT_EQ(firstGestures.Ends(), 1);
    // A re-target may open a gesture on the new destination and the other cases don't, so begins
    // and ends are compared with each other and not with a fixed number.
    EXPECT_EQ(otherGestures.Begins(), otherGestures.Ends());
    EXPECT_FALSE(other.IsCapturing());
  }
}

TEST_F(CaptureParamAnimation, NeverEndsAGestureItDidNotOpen) {
  CCaptureParamAnimation animation(timers_, &destination_, clock_);
  destination_.BeginCapture();  // a widget holds the destination
  // Attached after the widget's begin, so an end counted here would mean that the widget's gesture
  // was closed by the animation.
  SGestures gestures(destination_);
  animation.BeginCapture();
  animation.SetValue(3.0);
  animation.EndCapture();
  TickAfter(300);
  animation.Enable(false);
  animation.Enable(true);
  animation.Disconnect();
  EXPECT_TRUE(destination_.IsCapturing());
  EXPECT_EQ(gestures.Ends(), 0);
}

TEST_F(CaptureParamAnimation, ResumingReopensAGestureStillRunningOnTheAnimation) {
  CCaptureParamAnimation animation(timers_, &destination_, clock_);
  SGestures gestures(destination_);
  animation.BeginCapture();
  // Pausing closes the gesture on the destination but not the one on the animation, so resuming
  // opens it there again. Disabling and enabling do the same.
  animation.Pause(true);
  animation.Pause(false);
  EXPECT_TRUE(destination_.IsCapturing());
  animation.Enable(false);
  animation.Enable(true);
  EXPECT_TRUE(destination_.IsCapturing());
  // No value was set, so no glide holds the end back. Begins come from the start, the resuming and
  // the enabling, ends from the pause, the disabling and this call: three of each.
  animation.EndCapture();
  EXPECT_FALSE(destination_.IsCapturing());
  EXPECT_EQ(gestures.Begins(), 3);
  EXPECT_EQ(gestures.Ends(), 3);
}

TEST_F(CaptureParamAnimation, DestructionStopsTheTimerAndLeavesTheDestination) {
  // Held by pointer, so that it can be destroyed in the middle of the test with its gesture still
  // open.
  auto animation = std::make_unique<CCaptureParamAnimation>(timers_, &destination_, clock_);
  animation->BeginCapture();
  animation.reset();
  EXPECT_EQ(timers_.GetTimerCount(), 0u);
  EXPECT_FALSE(destination_.IsCapturing());
  destination_.SetValue(1.0);  // no listener left behind
}
