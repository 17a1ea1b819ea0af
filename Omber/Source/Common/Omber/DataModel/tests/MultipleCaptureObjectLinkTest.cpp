#include <Omber/DataModel/MultipleCaptureObjectLink.h>
#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/DataModel/Objects/MTCaptureObject.h>
#include <Omber/DataModel/tests/support/GestureCounter.h>
#include <Omber/System/CriticalSection.h>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using Omber::DataModel::TICaptureObject;
using Omber::DataModel::TIConstCaptureObject;
using Omber::DataModel::TMultipleCaptureObjectLink;
using Omber::DataModel::Objects::CCaptureParam;
using Omber::DataModel::Objects::CMTCaptureParam;
using Omber::DataModel::Objects::IConstParamInfo;
using Omber::DataModel::Testing::CGestureCounter;

namespace {

using IConstParam = TIConstCaptureObject<double, IConstParamInfo>;
using IParam = TICaptureObject<double, IConstParamInfo>;

// The template's gestures and life cycle, seen through the smallest kind: the
// sum of the sources, written to every destination but the source that
// changed.
class CSumLink : public TMultipleCaptureObjectLink<IConstParam, IParam> {
 public:
  using TMultipleCaptureObjectLink::GetDestinationCount;
  using TMultipleCaptureObjectLink::GetSourceCount;

 protected:
  void OnValueChanged(IConstParam* source) override {
    double sum = 0.0;
    for (size_t i = 0; i < GetSourceCount(); ++i) sum += GetSourceAt(i)->GetValue();
    for (size_t i = 0; i < GetDestinationCount(); ++i)
      if (!IsSame(GetDestinationAt(i), source)) GetDestinationAt(i)->SetValue(sum);
  }
};

// A parameter over 0 to 1000 holding `value`.
std::unique_ptr<CCaptureParam> MakeParam(double value = 0.0) {
  auto param = std::make_unique<CCaptureParam>();
  param->GetWritableInfo().SetMax(1000.0);
  param->SetValue(value);
  return param;
}

}  // namespace

// Two sources and three destinations, the first destination also the second
// source, so that its gestures are both a source's and a destination's.
class MultipleCaptureObjectLinkGestures : public ::testing::Test {
 protected:
  MultipleCaptureObjectLinkGestures()
      : a(MakeParam()), b(MakeParam()), t1(MakeParam()), t2(MakeParam()), ga(*a), gb(*b), g1(*t1), g2(*t2) {
    Connect();
    link.Enable(true);
  }

  void Connect() {
    link.AddFrom(a.get());
    link.AddFrom(b.get());
    link.AddTo(b.get());
    link.AddTo(t1.get());
    link.AddTo(t2.get());
  }

  // Every object's gestures began and ended in pairs, none runs.
  void ExpectBalanced() {
    for (auto* g : {&ga, &gb, &g1, &g2}) EXPECT_TRUE(g->IsBalanced());
  }

  std::unique_ptr<CCaptureParam> a, b, t1, t2;
  CGestureCounter ga, gb, g1, g2;
  CSumLink link;
};

TEST_F(MultipleCaptureObjectLinkGestures, DestinationsEndWithTheLastSourceGesture) {
  auto c = MakeParam();
  link.AddFrom(c.get());
  a->BeginCapture();
  c->BeginCapture();
  a->EndCapture();
  EXPECT_TRUE(link.IsSourceCapturing());
  EXPECT_TRUE(t1->IsCapturing());
  EXPECT_TRUE(t2->IsCapturing());
  c->EndCapture();
  EXPECT_FALSE(link.IsSourceCapturing());
  ExpectBalanced();
  EXPECT_EQ(g1.begins, 1);

  // The link's own capture on b (a destination that is also a source) is not
  // a gesture of b: a's end is the last one.
  a->BeginCapture();
  EXPECT_TRUE(b->IsCapturing());
  a->EndCapture();
  ExpectBalanced();

  // A gesture begun on b itself is one, and is not opened on b.
  b->BeginCapture();
  EXPECT_EQ(gb.begins, 3);
  a->BeginCapture();
  b->EndCapture();
  EXPECT_TRUE(t1->IsCapturing());
  a->EndCapture();
  ExpectBalanced();
  link.ClearFrom();  // c goes before the link
}

TEST_F(MultipleCaptureObjectLinkGestures, CapturesOfOthersAreLeftAlone) {
  // Somebody ends the link's capture on t2 and begins one of their own.
  a->BeginCapture();
  t2->EndCapture();
  t2->BeginCapture();
  a->EndCapture();
  EXPECT_FALSE(t1->IsCapturing());
  EXPECT_TRUE(t2->IsCapturing());
  t2->EndCapture();

  // A source gesture running before the link followed the source is not
  // counted: its end closes nothing the other source's gesture holds open.
  auto late = MakeParam();
  late->BeginCapture();
  link.AddFrom(late.get());
  a->BeginCapture();
  late->EndCapture();
  EXPECT_TRUE(t1->IsCapturing());
  a->EndCapture();
  ExpectBalanced();
  link.ClearFrom();
}

TEST_F(MultipleCaptureObjectLinkGestures, IgnoredWhilePausedOrDisabled) {
  link.Pause(true);
  a->BeginCapture();
  EXPECT_FALSE(link.IsSourceCapturing());
  EXPECT_FALSE(t1->IsCapturing());
  a->EndCapture();
  link.Pause(false);

  link.Enable(false);
  a->BeginCapture();
  EXPECT_FALSE(link.IsSourceCapturing());
  // Enabling during the gesture counts it and opens it on the destinations.
  link.Enable(true);
  EXPECT_TRUE(link.IsSourceCapturing());
  EXPECT_TRUE(t1->IsCapturing());
  a->EndCapture();
  ExpectBalanced();

  // Without capture forwarding the gestures are only counted.
  link.SetCaptureForwarding(false);
  a->BeginCapture();
  EXPECT_TRUE(link.IsSourceCapturing());
  EXPECT_FALSE(t1->IsCapturing());
  a->EndCapture();
  EXPECT_FALSE(link.IsSourceCapturing());
  ExpectBalanced();
}

TEST(MultipleCaptureObjectLink, DisconnectedLinkOutlivesItsObjects) {
  auto link = std::make_unique<CSumLink>();
  {
    auto source = MakeParam();
    auto destination = MakeParam();
    CGestureCounter gestures(*destination);
    link->AddFrom(source.get());
    link->AddTo(destination.get());
    link->Enable(true);
    source->BeginCapture();
    link->Disconnect();
    EXPECT_TRUE(gestures.IsBalanced());
    EXPECT_TRUE(link->IsEnabled());
    EXPECT_EQ(link->GetSourceCount(), 0u);
    EXPECT_EQ(link->GetDestinationCount(), 0u);
  }
  // The objects are gone; the link touches nothing of theirs.
  link.reset();
}

TEST(MultipleCaptureObjectLink, DestroyedLinkLeavesItsObjects) {
  auto source = MakeParam();
  auto destination = MakeParam();
  CGestureCounter gestures(*destination);
  {
    CSumLink link;
    link.AddFrom(source.get());
    link.AddFrom(source.get());
    link.AddTo(destination.get());
    link.Enable(true);
    source->BeginCapture();
    EXPECT_TRUE(destination->IsCapturing());
  }
  EXPECT_TRUE(gestures.IsBalanced());
  source->SetValue(10.0);
  source->EndCapture();
  destination->BeginCapture();
  destination->EndCapture();
  EXPECT_EQ(destination->GetValue(), 0.0);
  EXPECT_EQ(gestures.begins, 2);
}

// Two threads make gestures and changes on two thread-safe sources that
// share one lock (so that the link sees one source's events at a time); the
// destination's captures stay paired and its final value combines both
// sources.
TEST(MultipleCaptureObjectLink, SourcesWrittenFromTwoThreads) {
  Omber::System::CCriticalSection lock;
  CMTCaptureParam a(&lock);
  CMTCaptureParam b(&lock);
  CMTCaptureParam destination(&lock);
  for (auto* p : {&a, &b, &destination}) p->GetWritableInfo().SetMax(1000.0);
  CGestureCounter gestures(destination);
  CSumLink link;
  link.AddFrom(&a);
  link.AddFrom(&b);
  link.AddTo(&destination);
  link.Enable(true);

  auto play = [](CMTCaptureParam& param) {
    for (int i = 1; i <= 200; ++i) {
      param.BeginCapture();
      param.SetValue(i);
      param.EndCapture();
    }
  };
  std::thread first(play, std::ref(a));
  std::thread second(play, std::ref(b));
  first.join();
  second.join();

  EXPECT_EQ(destination.GetValue(), 400.0);
  EXPECT_GE(gestures.begins, 1);
  EXPECT_TRUE(gestures.IsBalanced());
  link.Disconnect();
}
