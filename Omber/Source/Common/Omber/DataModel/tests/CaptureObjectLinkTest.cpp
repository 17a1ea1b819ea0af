/*
 * Checks how a link carries values and gestures from a source object to a destination, and what
 * enabling, pausing, retargeting, disconnecting and destroying it do to both. Most tests build a
 * link on the fixture's parameters, act on the source or the link, then compare the destination's
 * value or the recorded event log. The gesture tests end with a balance check, made once their
 * links are destroyed, so that a gesture closed twice or left open shows up. The last tests cover
 * curves, strings and long chains of links.
 */
#include <Omber/Core/tests/support/EventRecorder.h>
#include <Omber/Core/tests/support/FunctionCommand.h>
#include <Omber/DataModel/CaptureObjectLink.h>
#include <Omber/DataModel/Objects/CaptureCurve.h>
#include <Omber/DataModel/Objects/CaptureCurveLink.h>
#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/DataModel/Objects/CaptureString.h>
#include <Omber/DataModel/Objects/CaptureStringLink.h>
#include <Omber/Math/FunctionObjectsLibrary.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using Omber::Core::Testing::CEventRecorder;
using Omber::DataModel::TCaptureObjectLink;
using Omber::DataModel::TICaptureObject;
using Omber::DataModel::TIConstCaptureObject;
using Omber::DataModel::Objects::CCaptureCurve;
using Omber::DataModel::Objects::CCaptureCurveLink;
using Omber::DataModel::Objects::CCaptureParam;
using Omber::DataModel::Objects::CCaptureString;
using Omber::DataModel::Objects::CCaptureStringLink;
using Omber::DataModel::Objects::IConstParamInfo;

namespace {

using CParamCopyLink = TCaptureObjectLink<TIConstCaptureObject<double, IConstParamInfo>,
                                          TICaptureObject<double, IConstParamInfo>>;

void SetRange(CCaptureParam& param, double minimum, double maximum) {
  param.GetWritableInfo().SetMax(maximum);
  param.GetWritableInfo().SetMin(minimum);
}

// A source and two destinations over 0 to 1, each recorded: "v" value
// changes, "b"/"e" gestures, prefixed by the object ("s", "d", "d2").
struct CLinkObjects {
  CLinkObjects() {
    // Ranges are set before the recorder listens, so whatever this notifies stays out of the log.
    for (CCaptureParam* param : {&source, &destination, &destination2}) SetRange(*param, 0, 1);
    recorder.Listen(destination.GetValueChangedEvent(), "dv");
    recorder.Listen(destination.GetBeginCaptureEvent(), "db");
    recorder.Listen(destination.GetEndCaptureEvent(), "de");
    recorder.Listen(destination2.GetBeginCaptureEvent(), "d2b");
    recorder.Listen(destination2.GetEndCaptureEvent(), "d2e");
  }
  // Every gesture the link opened on a destination was closed there.
  void ExpectBalanced() {
    // Equal counts also hold when no gesture was forwarded at all, so tests that care about the
    // number or order of events compare the log itself.
    EXPECT_EQ(recorder.Count("db"), recorder.Count("de"));
    EXPECT_EQ(recorder.Count("d2b"), recorder.Count("d2e"));
    EXPECT_FALSE(destination.IsCapturing());
    EXPECT_FALSE(destination2.IsCapturing());
  }

  // The recorder is declared after the parameters and so destroyed first, while the events it
  // listens to still exist.
  CCaptureParam source, destination, destination2;
  CEventRecorder recorder;
};

// CLinkObjects is kept apart from the test base so that a test can also build fresh sets of its
// own, as the table of gesture cases does.
struct CaptureObjectLink : ::testing::Test, CLinkObjects {};

}  // namespace

TEST_F(CaptureObjectLink, NewLinkWritesNothingUntilEnabled) {
  source.SetValue(0.4);
  // Neither the 0.4 set before the link was built nor the 0.5 set after it may reach the
  // destination, which stays at 0.
  CParamCopyLink link(&source, &destination);
  CEventRecorder enableEvents;
  enableEvents.Listen(link.GetEnableChangedEvent(), "enable");
  EXPECT_FALSE(link.IsEnabled());
  source.SetValue(0.5);
  EXPECT_EQ(destination.GetValue(), 0.0);
  EXPECT_TRUE(recorder.log.empty());

  link.Enable(true);
  // Enabling copies what the source holds at that moment, so the 0.5 set while the link was
  // disabled arrives without a new change.
  EXPECT_EQ(destination.GetValue(), 0.5);
  source.SetValue(0.75);
  EXPECT_EQ(destination.GetValue(), 0.75);
  link.Enable(true);  // no change, no event
  EXPECT_EQ(enableEvents.log, std::vector<std::string>({"enable"}));

  link.Enable(false);
  source.SetValue(0.1);
  EXPECT_EQ(destination.GetValue(), 0.75);
  enableEvents.StopAll();
}

TEST_F(CaptureObjectLink, ModifyOnlyWritesOnSourceChangesAlone) {
  source.SetValue(0.4);
  CParamCopyLink link(&source, nullptr);
  link.SetModifyOnly(true);
  link.Enable(true);
  // Enabling, attaching a destination and resuming all happen with the source at 0.4. None of them
  // may write it; the first value to arrive is the 0.6 set afterwards.
  link.SetTo(&destination);
  link.Pause(true);
  link.Pause(false);
  EXPECT_EQ(destination.GetValue(), 0.0);
  source.SetValue(0.6);
  EXPECT_EQ(destination.GetValue(), 0.6);
}

TEST_F(CaptureObjectLink, PausedLinkLosesChangesAndResumesWithoutEnableEvent) {
  CParamCopyLink link(&source, &destination);
  link.Enable(true);
  CEventRecorder enableEvents;
  enableEvents.Listen(link.GetEnableChangedEvent(), "enable");
  link.Pause(true);
  EXPECT_TRUE(link.IsEnabled());
  source.SetValue(0.3);
  EXPECT_EQ(destination.GetValue(), 0.0);
  link.Pause(false);
  // The change to 0.3 went by during the pause; resuming reads the source's current value, so only
  // the latest one can arrive.
  EXPECT_EQ(destination.GetValue(), 0.3);
  EXPECT_TRUE(enableEvents.log.empty());

  // Paused while disabled: enabling does not make it follow.
  link.Enable(false);
  link.Pause(true);
  link.Enable(true);
  source.SetValue(0.9);
  EXPECT_EQ(destination.GetValue(), 0.3);
  enableEvents.StopAll();
}

TEST_F(CaptureObjectLink, ReplacingTheSourceReEnablesAndFollowsTheNewOne) {
  CCaptureParam other;
  SetRange(other, 0, 1);
  other.SetValue(0.8);
  CParamCopyLink link(&source, &destination);
  link.Enable(true);
  CEventRecorder enableEvents;
  enableEvents.Listen(link.GetEnableChangedEvent(), "enable");
  link.SetFrom(&other);
  // One event for the link going off and one for it coming back on around the exchange of the
  // source.
  EXPECT_EQ(enableEvents.log.size(), 2u);
  EXPECT_EQ(destination.GetValue(), 0.8);
  // The old source must no longer be followed: its 0.2 leaves the destination at the 0.8 copied
  // from the new one.
  source.SetValue(0.2);
  EXPECT_EQ(destination.GetValue(), 0.8);
  other.SetValue(0.1);
  EXPECT_EQ(destination.GetValue(), 0.1);
  enableEvents.StopAll();
}

TEST_F(CaptureObjectLink, DisconnectKeepsTheEnabledFlag) {
  CParamCopyLink link(&source, &destination);
  link.Enable(true);
  CEventRecorder enableEvents;
  enableEvents.Listen(link.GetEnableChangedEvent(), "enable");
  link.Disconnect();
  EXPECT_TRUE(link.IsEnabled());
  // Two events, although the flag reads true both before and after the call.
  EXPECT_EQ(enableEvents.log.size(), 2u);
  EXPECT_EQ(link.GetFrom(), nullptr);
  EXPECT_EQ(link.GetTo(), nullptr);
  source.SetValue(0.5);
  EXPECT_EQ(destination.GetValue(), 0.0);
  enableEvents.StopAll();
}

TEST_F(CaptureObjectLink, EqualValueWritesWithoutChangeEvent) {
  CParamCopyLink link(&source, &destination);
  int sets = 0;
  CEventRecorder setEvents;
  setEvents.Listen(destination.GetValueSetEvent(), "set", [&] { ++sets; });
  link.Enable(true);
  // Both parameters hold 0, so enabling writes 0 over 0: the value-set event fires once, the
  // value-changed event not at all.
  EXPECT_EQ(sets, 1);
  EXPECT_EQ(recorder.Count("dv"), 0);
  setEvents.StopAll();
}

// Gestures: whatever happens to the link during a gesture of the source, each
// destination ends with as many ends as begins, and a gesture the link did not
// open is never ended by it.
TEST_F(CaptureObjectLink, ForwardsGesturesAndClosesThemOnEveryPath) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas cannot capture and get the link and the objects as
    // arguments.
    void (*during)(CParamCopyLink& link, CLinkObjects& f);
    std::vector<std::string> gestures;  // the destinations' begin/end log
  };
  const Case cases[] = {
      {"source ends", [](CParamCopyLink&, CLinkObjects& f) { f.source.EndCapture(); }, {"db", "de"}},
      {"disable", [](CParamCopyLink& link, CLinkObjects&) { link.Enable(false); }, {"db", "de"}},
      {"pause", [](CParamCopyLink& link, CLinkObjects&) { link.Pause(true); }, {"db", "de"}},
      {"pause and resume",
       [](CParamCopyLink& link, CLinkObjects& f) {
         link.Pause(true);
         link.Pause(false);  // the source still captures: opened again
         f.source.EndCapture();
       },
       {"db", "de", "db", "de"}},
      {"re-target",
       [](CParamCopyLink& link, CLinkObjects& f) {
         // The old destination's gesture must close before the new one's opens; the source is
         // still capturing, so the new destination joins in at once.
         link.SetTo(&f.destination2);
         f.source.EndCapture();
       },
       {"db", "de", "d2b", "d2e"}},
      {"release destination", [](CParamCopyLink& link, CLinkObjects&) { link.SetTo(nullptr); }, {"db", "de"}},
      {"disconnect", [](CParamCopyLink& link, CLinkObjects&) { link.Disconnect(); }, {"db", "de"}},
      {"replace source",
       [](CParamCopyLink& link, CLinkObjects&) {
         // Static because the link still points to it after this lambda returns. It is not
         // capturing, so the exchange closes the destination's gesture and opens none.
         static CCaptureParam idle;
         link.SetFrom(&idle);
       },
       {"db", "de"}},
      {"forwarding turned off meanwhile",
       [](CParamCopyLink& link, CLinkObjects& f) {
         // Turning forwarding off must not strand the gesture already open on the destination; it
         // still gets its one end.
         link.SetCaptureForwarding(false);
         f.source.EndCapture();
       },
       {"db", "de"}},
  };
  for (const Case& c : cases) {
    // New objects for each case, hiding the fixture's own, so no log or capture state carries
    // over.
    CLinkObjects f;
    {
      CParamCopyLink link(&f.source, &f.destination);
      link.Enable(true);
      f.source.BeginCapture();
      EXPECT_TRUE(f.destination.IsCapturing()) << c.name;
      c.during(link, f);
      // In cases that already ended the source's gesture this is a second end, and in the others
      // the link has already closed its part; either way the log must gain nothing.
      f.source.EndCapture();
      std::vector<std::string> gestures;
      // Value changes are left out, since only the order of begins and ends is compared.
      for (const std::string& entry : f.recorder.log)
        if (entry != "dv") gestures.push_back(entry);
      EXPECT_EQ(gestures, c.gestures) << c.name;
    }
    // Checked after the inner block, when the link's destructor has run, so an extra end sent from
    // there would be caught.
    f.ExpectBalanced();
  }
}

TEST_F(CaptureObjectLink, EnablingDuringASourceGestureOpensItAndDestructionClosesIt) {
  source.BeginCapture();
  {
    CParamCopyLink link(&source, &destination);
    EXPECT_FALSE(destination.IsCapturing());
    // The source's begin event came before the link existed, so enabling has to look at the
    // source's current state instead of waiting for an event.
    link.Enable(true);
    EXPECT_TRUE(destination.IsCapturing());
  }
  // The source is still capturing here; the destruction of the link alone closed the destination's
  // gesture.
  EXPECT_FALSE(destination.IsCapturing());
  source.EndCapture();
  ExpectBalanced();
}

TEST_F(CaptureObjectLink, NeverEndsAGestureItDidNotOpen) {
  // Forwarding off: nothing reaches the destination, not even on disabling.
  {
    CParamCopyLink link(&source, &destination);
    link.SetCaptureForwarding(false);
    link.Enable(true);
    // With forwarding off, this gesture belongs to the destination, so neither disabling the link
    // nor the source's end may close it.
    destination.BeginCapture();  // the destination's own gesture
    source.BeginCapture();
    link.Enable(false);
    source.EndCapture();
    EXPECT_TRUE(destination.IsCapturing());
    destination.EndCapture();
  }
  // The destination was already capturing when the source's gesture began.
  {
    CParamCopyLink link(&source, &destination);
    link.Enable(true);
    // The order matters: the destination begins first, so the link finds it capturing when the
    // source begins and does not take the gesture as its own.
    destination.BeginCapture();
    source.BeginCapture();
    EXPECT_FALSE(link.HoldsDestinationCapture());
    source.EndCapture();
    // Releasing the destination is another path that closes a held gesture; as none is held, the
    // destination keeps capturing until it ends its own.
    link.Disconnect();
    EXPECT_TRUE(destination.IsCapturing());
    destination.EndCapture();
  }
  ExpectBalanced();
}

TEST(CaptureCurveLink, CopiesTheSourceCurveAsAClone) {
  CCaptureCurve source(&Omber::Math::FunctionObjectsLibrary::Square(), Omber::Core::kNotOwned);
  CCaptureCurve destination;
  CCaptureCurveLink link(&source, &destination);
  link.Enable(true);
  EXPECT_EQ(destination.GetValue().f(3.0), 9.0);
  // Different addresses show that the destination holds its own clone and does not depend on the
  // source keeping its curve.
  EXPECT_NE(&destination.GetValue(), &source.GetValue());
  source.SetValue(Omber::Math::FunctionObjectsLibrary::Negate());
  EXPECT_EQ(destination.GetValue().f(3.0), -3.0);
}

TEST(CaptureStringLink, CopiesTheSourceText) {
  CCaptureString source("first");
  CCaptureString destination;
  CCaptureStringLink link(&source, &destination);
  link.Enable(true);
  EXPECT_STREQ(destination.GetValue(), "first");
  std::string changing = "second";
  source.SetValue(changing.c_str());
  // Overwrites the string whose pointer was passed to SetValue; the destination still reads
  // "second", so the text was copied along the way and not referenced.
  changing = "changed";
  EXPECT_STREQ(destination.GetValue(), "second");
  EXPECT_NE(destination.GetValue(), source.GetValue());
}

// A link writes where it listens on the source: the source's listeners after
// it see the destination, and what follows the destination through further
// links, already updated. A chain of links longer than the propagation's
// bound for writing at once is carried to its end all the same, without
// recursing along it.
TEST_F(CaptureObjectLink, ListenersAfterTheLinkSeeTheDestinationUpdated) {
  CParamCopyLink link(&source, &destination);
  CParamCopyLink onward(&destination, &destination2);
  link.Enable(true);
  onward.Enable(true);
  std::vector<double> seen;
  Omber::Core::Testing::CFunctionCommand after([&] {
    seen.insert(seen.end(), {destination.GetValue(), destination2.GetValue()});
  });
  // Added after the link was enabled, so it comes behind the link's own listener and is notified
  // once the link has written.
  source.GetValueChangedEvent().AddListener(after);
  source.SetValue(0.25);
  // A single notification records both values, so the second link had also written by then: 0.25
  // went from source to destination to destination2.
  EXPECT_EQ(seen, std::vector<double>({0.25, 0.25}));
  // The command is a local and the source outlives it, so it has to be taken off before the test
  // returns.
  source.GetValueChangedEvent().RemoveListener(after);

  // Five times the bound, so the chain runs well past the depth that is written at once.
  constexpr int kLinks = 5 * Omber::DataModel::CChangeFollower::kMaxImmediateDepth;
  // Declared before the links, so the links are destroyed first, while the parameters they point
  // to still exist.
  std::vector<std::unique_ptr<CCaptureParam>> chain;
  std::vector<std::unique_ptr<CParamCopyLink>> links;
  for (int i = 0; i <= kLinks; ++i) {
    chain.push_back(std::make_unique<CCaptureParam>());
    SetRange(*chain.back(), 0, 1);
    // The first parameter has no predecessor: kLinks links join kLinks + 1 parameters.
    if (i == 0) continue;
    links.push_back(std::make_unique<CParamCopyLink>(chain[i - 1].get(), chain[i].get()));
    links.back()->Enable(true);
  }
  chain.front()->SetValue(0.5);
  // Read straight after the single write at the front, so the writes beyond the bound must also be
  // done before SetValue returns.
  for (int i = 0; i <= kLinks; ++i) EXPECT_EQ(chain[i]->GetValue(), 0.5) << i;
}
