/*
 * Exercises a link that reduces several source parameters to one number, shapes it by curve,
 * reversal and range, and writes it to the destination parameters. A change of a source, a change
 * of the link's settings or enabling the link can each start a write; the disabled, paused and
 * modify-only states and the trigger bounds hold writes back. Capture gestures travel along the
 * same connections, and the gesture tests count begins and ends to show that the link closes what
 * it opened. The two-by-two fixture needs Connect before its link has anything to do.
 */
#include <Omber/Core/tests/support/EventRecorder.h>
#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/DataModel/Objects/MultipleCaptureParamLink.h>
#include <Omber/DataModel/tests/support/GestureCounter.h>
#include <Omber/Math/ConstantFunction.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using Omber::Core::Testing::CEventRecorder;
using Omber::DataModel::Objects::CCaptureParam;
using Omber::DataModel::Objects::CMultipleCaptureParamLink;
using Omber::DataModel::Testing::CGestureCounter;
namespace Functions = Omber::DataModel::Objects::MultiLinkFunctions;

namespace {

// The range goes in before the value because a parameter clamps what it is given to its range. A
// value of 10 meant for 0..10 would otherwise be judged against the range the parameter was
// created with.
std::unique_ptr<CCaptureParam> MakeParam(double minimum, double maximum, double value) {
  auto param = std::make_unique<CCaptureParam>();
  param->GetWritableInfo().SetMax(maximum);
  param->GetWritableInfo().SetMin(minimum);
  param->SetValue(value);
  return param;
}

// Two sources over 0..1 and two destinations over 0..1, at 0, not yet linked.
struct CTwoByTwo {
  CTwoByTwo() {
    for (int i = 0; i < 2; ++i) {
      sources.push_back(MakeParam(0, 1, 0));
      destinations.push_back(MakeParam(0, 1, 0));
    }
  }
  void Connect() {
    for (auto& source : sources) link.AddFrom(source.get());
    for (auto& destination : destinations) link.AddTo(destination.get());
  }
  // The parameters sit behind unique_ptr, so the addresses handed to the link stay the same when a
  // test appends to the vector and it reallocates.
  std::vector<std::unique_ptr<CCaptureParam>> sources;
  std::vector<std::unique_ptr<CCaptureParam>> destinations;
  // Last member, hence destroyed first: the link goes while the parameters it is connected to
  // still exist.
  CMultipleCaptureParamLink link;
};

}  // namespace

TEST(MultipleCaptureParamLink, GroupFollowsTheMaximumWithoutWritingTheChangedParameter) {
  std::vector<std::unique_ptr<CCaptureParam>> group;
  CMultipleCaptureParamLink link;
  for (int i = 0; i < 3; ++i) group.push_back(MakeParam(0, 1, 0.5));
  for (auto& param : group) {
    link.AddFrom(param.get());
    link.AddTo(param.get());
  }
  link.Enable(true);
  CEventRecorder recorder;
  recorder.Listen(group[1]->GetValueChangedEvent(), "1");
  recorder.Listen(group[2]->GetValueChangedEvent(), "2");

  group[0]->SetValue(0.8);
  EXPECT_EQ(group[1]->GetValue(), 0.8);
  EXPECT_EQ(group[2]->GetValue(), 0.8);
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"1", "2"}));  // one write each, no echo

  group[1]->SetValue(0.3);  // the maximum of 0.8, 0.3, 0.8 is still 0.8
  EXPECT_EQ(group[0]->GetValue(), 0.8);
  EXPECT_EQ(group[1]->GetValue(), 0.3);
  EXPECT_EQ(group[2]->GetValue(), 0.8);
}

TEST(MultipleCaptureParamLink, MapsThroughRangesCurvesAndReverse) {
  struct Case {
    const char* name;
    Functions::TComputeFunction function;
    std::vector<std::pair<double, double>> sourceRanges;  // (maximum, value), minimum 0
    double destinationMin, destinationMax;
    bool normalized, reverse;
    Omber::DataModel::Objects::EParamValueCurve curve;
    double expected;
  };
  using Omber::DataModel::Objects::kParamValueCurveLinear;
  using Omber::DataModel::Objects::kParamValueCurveSquare;
  // The numbers trace the order of the steps. For the square curve, 5 out of 10 becomes 0.5, the
  // curve makes it 0.25, and 0..100 turns that into 25. Reversed, 1 - 0.25 = 0.75 gives 75;
  // reversing before the curve would give 0.5 squared and again 25. The offset range maps 0.2 to
  // 100 + 0.2 * 100 = 120, and its reversed twin maps 0.8 to 180. Without normalizing, 5 squared
  // is 25, which the 0..1 destination cuts to 1.
  const Case cases[] = {
      {"mean", &Functions::Mean, {{1, 0.25}, {1, 0.5}}, 0, 1, false, false, kParamValueCurveLinear, 0.375},
      {"mean reversed",
       &Functions::Mean,
       {{1, 0.25}, {1, 0.5}},
       0,
       1,
       false,
       true,
       kParamValueCurveLinear,
       0.625},
      {"min normalized",
       &Functions::Min,
       {{10, 5}, {10, 10}},
       0,
       100,
       true,
       false,
       kParamValueCurveLinear,
       50},
      {"normalized into an offset range",
       &Functions::Max,
       {{10, 2}},
       100,
       200,
       true,
       false,
       kParamValueCurveLinear,
       120},
      {"normalized reversed", &Functions::Max, {{10, 2}}, 100, 200, true, true, kParamValueCurveLinear, 180},
      {"square curve", &Functions::Max, {{10, 5}}, 0, 100, true, false, kParamValueCurveSquare, 25},
      {"square curve reversed", &Functions::Max, {{10, 5}}, 0, 100, true, true, kParamValueCurveSquare, 75},
      // Not normalized, the curve's result is written as it is and the
      // destination clamps it.
      {"not normalized, clamped", &Functions::Max, {{10, 5}}, 0, 1, false, false, kParamValueCurveSquare, 1},
      // Normalized results are limited to 0..1 before being mapped.
      {"negated, normalized",
       &Functions::MinusMax,
       {{10, 5}},
       0,
       100,
       true,
       false,
       kParamValueCurveLinear,
       0},
  };
  for (const Case& c : cases) {
    std::vector<std::unique_ptr<CCaptureParam>> sources;
    auto destination = MakeParam(c.destinationMin, c.destinationMax, c.destinationMin);
    CMultipleCaptureParamLink link;
    link.SetComputeFunction(c.function);
    link.SetNormalized(c.normalized);
    link.SetReverse(c.reverse);
    link.SetValueCurve(c.curve);
    for (const auto& [maximum, value] : c.sourceRanges) {
      sources.push_back(MakeParam(0, maximum, value));
      link.AddFrom(sources.back().get());
    }
    link.AddTo(destination.get());
    // Everything is configured while the link is disabled, so the value checked below comes from
    // the recomputation that this call starts.
    link.Enable(true);
    EXPECT_DOUBLE_EQ(destination->GetValue(), c.expected) << c.name;
  }
}

TEST(MultipleCaptureParamLink, OwnedCurveFunctionIsUsedAndReplaced) {
  CTwoByTwo fixture;
  fixture.Connect();
  fixture.link.Enable(true);
  // With kOwned the link takes over the function and has to delete it. The constant ignores its
  // input, so 0.7 appears although both sources stand at 0.
  fixture.link.SetValueCurveFunction(*new Omber::Math::CConstantFunction(0.7), Omber::Core::kOwned);
  EXPECT_EQ(fixture.destinations[0]->GetValue(), 0.7);
  fixture.link.SetValueCurveFunction(*new Omber::Math::CConstantFunction(0.2), Omber::Core::kOwned);
  EXPECT_EQ(fixture.destinations[1]->GetValue(), 0.2);  // the first one is deleted (leak check builds)
}

TEST(MultipleCaptureParamLink, TriggerBoundsGateChangesAndRecomputations) {
  CTwoByTwo fixture;
  fixture.link.SetComputeFunction(&Functions::Max);
  fixture.link.SetInputTriggerMin(0.5);
  fixture.link.EnableInputTriggerMin(true);
  fixture.Connect();
  fixture.link.Enable(true);  // the destinations at 0 lie outside the bounds: written (0)

  fixture.sources[0]->SetValue(0.3);
  EXPECT_EQ(fixture.destinations[0]->GetValue(), 0.0);
  fixture.sources[0]->SetValue(0.5);  // the bound is inclusive
  EXPECT_EQ(fixture.destinations[0]->GetValue(), 0.5);

  // A full recomputation leaves alone the destinations whose own value
  // passes the bounds.
  fixture.destinations[1]->SetValue(0.2);
  // This destination now passes the lower bound by its own value (0.9); the other stands at 0.2
  // and is the one open to a recomputation.
  fixture.destinations[0]->SetValue(0.9);
  fixture.sources[1]->SetValue(0.1);  // outside the bound: writes nothing
  // The mean uses the current source values, including the 0.1 that triggered nothing: (0.5 + 0.1)
  // / 2 = 0.3. It reaches the destination at 0.2 and spares the one at 0.9.
  fixture.link.SetComputeFunction(&Functions::Mean);
  EXPECT_EQ(fixture.destinations[0]->GetValue(), 0.9);
  EXPECT_EQ(fixture.destinations[1]->GetValue(), 0.3);

  fixture.link.SetInputTriggerMax(0.6);
  fixture.link.EnableInputTriggerMax(true);
  // Above the upper bound of 0.6, so the new mean (0.7 + 0.1) / 2 = 0.4 is not written.
  fixture.sources[0]->SetValue(0.7);
  EXPECT_EQ(fixture.destinations[1]->GetValue(), 0.3);
  EXPECT_TRUE(fixture.link.IsTriggerOk(nullptr));
}

TEST(MultipleCaptureParamLink, WritesOnlyWhenActiveAndNotModifyOnly) {
  // Every way to make the link write, tried on links that must not write:
  // disabled, paused and modify-only.
  const std::pair<const char*, std::function<void(CTwoByTwo&)>> actions[] = {
      {"SetComputeFunction", [](CTwoByTwo& f) { f.link.SetComputeFunction(&Functions::TConstant<1>); }},
      {"SetValueCurve",
       [](CTwoByTwo& f) { f.link.SetValueCurve(Omber::DataModel::Objects::kParamValueCurveSquare); }},
      {"SetValueCurveFunction",
       [](CTwoByTwo& f) {
         f.link.SetValueCurveFunction(*new Omber::Math::CConstantFunction(1), Omber::Core::kOwned);
       }},
      {"SetNormalized", [](CTwoByTwo& f) { f.link.SetNormalized(true); }},
      {"SetReverse", [](CTwoByTwo& f) { f.link.SetReverse(true); }},
      {"AddFrom",
       [](CTwoByTwo& f) {
         f.sources.push_back(MakeParam(0, 1, 0.5)), f.link.AddFrom(f.sources.back().get());
       }},
      {"AddTo",
       [](CTwoByTwo& f) {
         f.destinations.push_back(MakeParam(0, 1, 0)), f.link.AddTo(f.destinations.back().get());
       }},
  };
  const std::pair<const char*, std::function<void(CTwoByTwo&)>> states[] = {
      {"disabled", [](CTwoByTwo&) {}},
      {"paused", [](CTwoByTwo& f) { f.link.Enable(true), f.link.Pause(true); }},
      {"disabled and paused", [](CTwoByTwo& f) { f.link.Pause(true); }},
      {"modify-only", [](CTwoByTwo& f) { f.link.SetModifyOnly(true), f.link.Enable(true); }},
  };
  for (const auto& [stateName, state] : states) {
    for (const auto& [actionName, action] : actions) {
      CTwoByTwo fixture;
      fixture.sources[0]->SetValue(0.4);
      fixture.Connect();
      state(fixture);
      // The modify-only link now holds 0.6 in both destinations; the paused one keeps the 0.4
      // written by Enable, and the disabled ones keep 0.
      fixture.sources[1]->SetValue(0.6);  // written by the modify-only link alone
      const double before[] = {fixture.destinations[0]->GetValue(), fixture.destinations[1]->GetValue()};
      action(fixture);
      EXPECT_EQ(fixture.destinations[0]->GetValue(), before[0]) << stateName << ", " << actionName;
      EXPECT_EQ(fixture.destinations[1]->GetValue(), before[1]) << stateName << ", " << actionName;
      // AddTo appends a third destination at 0, which has to stay at 0. For the other actions
      // back() is destination 1 and the check repeats the previous one.
      EXPECT_EQ(fixture.destinations.back()->GetValue(), fixture.destinations.size() > 2 ? 0.0 : before[1])
          << stateName << ", " << actionName;
    }
  }

  // The same actions write at once on an active link.
  for (const auto& [actionName, action] : actions) {
    CTwoByTwo fixture;
    fixture.Connect();
    fixture.link.Enable(true);
    fixture.sources[0]->SetValue(0.4);
    // Overwrites the link's 0.4 without starting a write, as this parameter is not a source. Any
    // recomputation then replaces 0.1: the square curve gives 0.16, reversal 0.6, the added source
    // 0.5, and a plain rewrite 0.4.
    fixture.destinations[0]->SetValue(0.1);
    action(fixture);
    EXPECT_NE(fixture.destinations[0]->GetValue(), 0.1) << actionName;
  }
}

TEST(MultipleCaptureParamLink, EnablePauseAndResume) {
  CTwoByTwo fixture;
  CEventRecorder recorder;
  recorder.Listen(fixture.link.GetEnableChangedEvent(), "enable");
  fixture.sources[0]->SetValue(0.4);
  fixture.Connect();
  EXPECT_FALSE(fixture.link.IsEnabled());
  EXPECT_EQ(fixture.destinations[0]->GetValue(), 0.0);  // a new link writes nothing

  fixture.link.Enable(true);
  EXPECT_EQ(fixture.destinations[0]->GetValue(), 0.4);
  fixture.link.Enable(true);  // no change, no event
  EXPECT_EQ(recorder.Count("enable"), 1);

  fixture.link.Pause(true);
  fixture.sources[0]->SetValue(0.7);  // lost while paused
  EXPECT_EQ(fixture.destinations[0]->GetValue(), 0.4);
  EXPECT_TRUE(fixture.link.IsEnabled());
  fixture.link.Pause(false);  // resuming disables and enables: two events, a recomputation
  EXPECT_EQ(recorder.Count("enable"), 3);
  EXPECT_EQ(fixture.destinations[0]->GetValue(), 0.7);

  fixture.link.Enable(false);
  fixture.sources[0]->SetValue(0.9);
  EXPECT_EQ(fixture.destinations[0]->GetValue(), 0.7);
  EXPECT_EQ(recorder.Count("enable"), 4);

  // Modify-only: enabling writes nothing, the next change does.
  fixture.link.SetModifyOnly(true);
  fixture.link.Enable(true);
  EXPECT_EQ(fixture.destinations[0]->GetValue(), 0.7);
  // A source change triggers the full combination: the maximum of 0.9 and 0.2 is written, although
  // 0.2 is the value that changed.
  fixture.sources[1]->SetValue(0.2);
  EXPECT_EQ(fixture.destinations[0]->GetValue(), 0.9);
}

TEST(MultipleCaptureParamLink, NullObjectsAndDisconnection) {
  CTwoByTwo fixture;
  fixture.link.AddFrom(nullptr);
  fixture.link.AddTo(nullptr);
  fixture.Connect();
  fixture.link.Enable(true);
  fixture.sources[0]->SetValue(0.5);
  EXPECT_EQ(fixture.destinations[1]->GetValue(), 0.5);

  // Drops the sources and destinations but leaves the link enabled, so whatever is added next
  // takes effect at once.
  fixture.link.Disconnect();
  fixture.sources[0]->SetValue(0.8);
  EXPECT_EQ(fixture.destinations[1]->GetValue(), 0.5);
  EXPECT_TRUE(fixture.link.IsEnabled());

  // The same source added twice is listened to twice; a link without
  // destinations computes for nobody.
  fixture.link.AddFrom(fixture.sources[0].get());
  fixture.link.AddFrom(fixture.sources[0].get());
  fixture.sources[0]->SetValue(0.1);
  // The write of 0.1 comes from adding the destination to an enabled link, not from the earlier
  // change, which had no destination to reach.
  fixture.link.AddTo(fixture.destinations[0].get());
  EXPECT_EQ(fixture.destinations[0]->GetValue(), 0.1);
  fixture.link.ClearFrom();
  fixture.sources[0]->SetValue(0.3);
  EXPECT_EQ(fixture.destinations[0]->GetValue(), 0.1);

  // Without a combination function nothing is written.
  fixture.link.AddFrom(fixture.sources[0].get());
  fixture.link.SetComputeFunction(nullptr);
  fixture.sources[0]->SetValue(0.6);
  // The 0.3 was written when the source was added again with its current value; the change to 0.6
  // found no function to combine with.
  EXPECT_EQ(fixture.destinations[0]->GetValue(), 0.3);
  EXPECT_EQ(fixture.link.ComputeValue(), 0.0);
}

TEST(MultipleCaptureParamLink, CarriesGesturesToTheOtherDestinations) {
  std::vector<std::unique_ptr<CCaptureParam>> group;
  CMultipleCaptureParamLink link;
  for (int i = 0; i < 3; ++i) group.push_back(MakeParam(0, 1, 0));
  for (auto& param : group) link.AddFrom(param.get()), link.AddTo(param.get());
  link.Enable(true);
  // Every parameter in the group is also a source, so a gesture opened on one of them comes back
  // to the link. A count of one begin shows that it does not travel round again.
  CGestureCounter first(*group[0]), second(*group[1]), third(*group[2]);

  group[0]->BeginCapture();
  EXPECT_EQ(first.begins, 1);  // the user's own, not carried back
  EXPECT_TRUE(second.IsOpen());
  EXPECT_TRUE(third.IsOpen());
  group[0]->EndCapture();
  EXPECT_TRUE(first.IsBalanced());
  EXPECT_TRUE(second.IsBalanced());
  EXPECT_TRUE(third.IsBalanced());
  EXPECT_EQ(second.begins, 1);
}

TEST(MultipleCaptureParamLink, ClosesExactlyTheGesturesItOpened) {
  // Each path starts with the user's gesture on source 0 carried to both
  // destinations, while somebody else holds a gesture open on destination 1
  // from the start (so the link opens only destination 0).
  const std::pair<const char*, std::function<void(CTwoByTwo&)>> paths[] = {
      {"end of the gesture", [](CTwoByTwo& f) { f.sources[0]->EndCapture(); }},
      {"another source's gesture inside it, then its end",
       [](CTwoByTwo& f) {
         f.sources[1]->BeginCapture(), f.sources[1]->EndCapture();
         EXPECT_TRUE(f.destinations[0]->IsCapturing());  // ends with the last gesture
         f.sources[0]->EndCapture();
       }},
      {"disable", [](CTwoByTwo& f) { f.link.Enable(false); }},
      {"pause", [](CTwoByTwo& f) { f.link.Pause(true); }},
      {"pause, end, resume",
       [](CTwoByTwo& f) { f.link.Pause(true), f.sources[0]->EndCapture(), f.link.Pause(false); }},
      {"disable, enable, end",
       [](CTwoByTwo& f) { f.link.Enable(false), f.link.Enable(true), f.sources[0]->EndCapture(); }},
      {"disconnect", [](CTwoByTwo& f) { f.link.Disconnect(); }},
      {"clear the sources", [](CTwoByTwo& f) { f.link.ClearFrom(); }},
      {"capture forwarding switched off, then end",
       [](CTwoByTwo& f) { f.link.SetCaptureForwarding(false), f.sources[0]->EndCapture(); }},
  };
  for (const auto& [name, path] : paths) {
    auto fixture = std::make_unique<CTwoByTwo>();
    fixture->Connect();
    fixture->link.Enable(true);
    fixture->destinations[1]->BeginCapture();  // somebody else's gesture
    // The counters come after the fixture and go before it, while the parameters they were given
    // still exist.
    CGestureCounter opened(*fixture->destinations[0]);
    CGestureCounter foreign(*fixture->destinations[1]);
    fixture->sources[0]->BeginCapture();
    EXPECT_TRUE(opened.IsOpen()) << name;
    // For each path the link has to close destination 0 by itself. After a pause, disable,
    // disconnect or clearing of the sources, the source's gesture is still open and its later end
    // can no longer reach the destination, so the closing cannot wait for it.
    path(*fixture);
    EXPECT_TRUE(opened.IsBalanced()) << name;  // closed by the path itself
    // Two begins are allowed for the path that disables and enables again: source 0 is still in
    // its gesture, so enabling opens destination 0 a second time.
    EXPECT_LE(opened.begins, 2) << name;
    // Ends the user's gesture for the paths that left it open, so that a late end also gets its
    // chance to disturb the foreign gesture.
    if (fixture->sources[0]->IsCapturing()) fixture->sources[0]->EndCapture();
    fixture->link.Enable(false);
    EXPECT_EQ(foreign.ends, 0) << name;
    EXPECT_TRUE(foreign.IsOpen()) << name;
  }
}

TEST(MultipleCaptureParamLink, EnablingDuringAGestureOpensItAndDestructionClosesIt) {
  auto source = MakeParam(0, 1, 0);
  auto destination = MakeParam(0, 1, 0);
  auto link = std::make_unique<CMultipleCaptureParamLink>();
  link->AddFrom(source.get());
  link->AddTo(destination.get());
  CGestureCounter gestures(*destination);
  source->BeginCapture();
  EXPECT_FALSE(gestures.IsOpen());  // disabled: not carried
  link->Enable(true);
  EXPECT_TRUE(gestures.IsOpen());
  // The source's gesture is still open at this point, so the closing end can come from nowhere but
  // the link's destruction.
  link.reset();
  EXPECT_TRUE(gestures.IsBalanced());
  EXPECT_EQ(gestures.begins, 1);
}

TEST(MultipleCaptureParamLink, WithoutCaptureForwardingGesturesStayOnTheSources) {
  CTwoByTwo fixture;
  fixture.link.SetCaptureForwarding(false);
  fixture.Connect();
  fixture.link.Enable(true);
  CGestureCounter destination(*fixture.destinations[0]);
  fixture.sources[0]->BeginCapture();
  // Resuming enables the link again in the middle of the gesture, which would open it on the
  // destination if forwarding were on.
  fixture.link.Pause(true);
  fixture.link.Pause(false);
  fixture.sources[0]->EndCapture();
  EXPECT_EQ(destination.begins, 0);
  EXPECT_EQ(destination.ends, 0);
}
