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
      : a_(MakeParam()),
        b_(MakeParam()),
        t1_(MakeParam()),
        t2_(MakeParam()),
        ga_(*a_),
        gb_(*b_),
        g1_(*t1_),
        g2_(*t2_) {
    Connect();
    link_.Enable(true);
  }

  void Connect() {
    link_.AddFrom(a_.get());
    link_.AddFrom(b_.get());
    link_.AddTo(b_.get());
    link_.AddTo(t1_.get());
    link_.AddTo(t2_.get());
  }

  // Every object's gestures began and ended in pairs, none runs.
  void ExpectBalanced() {
    for (auto* g : {&ga_, &gb_, &g1_, &g2_}) EXPECT_TRUE(g->IsBalanced());
  }

  std::unique_ptr<CCaptureParam> a_, b_, t1_, t2_;
  CGestureCounter ga_, gb_, g1_, g2_;
  CSumLink link_;
};

TEST_F(MultipleCaptureObjectLinkGestures, DestinationsEndWithTheLastSourceGesture) {
  auto c = MakeParam();
  link_.AddFrom(c.get());
  a_->BeginCapture();
  c->BeginCapture();
  a_->EndCapture();
  EXPECT_TRUE(link_.IsSourceCapturing());
  EXPECT_TRUE(t1_->IsCapturing());
  EXPECT_TRUE(t2_->IsCapturing());
  c->EndCapture();
  EXPECT_FALSE(link_.IsSourceCapturing());
  ExpectBalanced();
  EXPECT_EQ(g1_.begins, 1);

  // The link's own capture on b (a destination that is also a source) is not
  // a gesture of b: a's end is the last one.
  a_->BeginCapture();
  EXPECT_TRUE(b_->IsCapturing());
  a_->EndCapture();
  ExpectBalanced();

  // A gesture begun on b itself is one, and is not opened on b.
  b_->BeginCapture();
  EXPECT_EQ(gb_.begins, 3);
  a_->BeginCapture();
  b_->EndCapture();
  EXPECT_TRUE(t1_->IsCapturing());
  a_->EndCapture();
  ExpectBalanced();
  link_.ClearFrom();  // c goes before the link
}

TEST_F(MultipleCaptureObjectLinkGestures, CapturesOfOthersAreLeftAlone) {
  // Somebody ends the link's capture on t2 and begins one of their own.
  a_->BeginCapture();
  t2_->EndCapture();
  t2_->BeginCapture();
  a_->EndCapture();
  EXPECT_FALSE(t1_->IsCapturing());
  EXPECT_TRUE(t2_->IsCapturing());
  t2_->EndCapture();

  // A source gesture running before the link followed the source is not
  // counted: its end closes nothing the other source's gesture holds open.
  auto late = MakeParam();
  late->BeginCapture();
  link_.AddFrom(late.get());
  a_->BeginCapture();
  late->EndCapture();
  EXPECT_TRUE(t1_->IsCapturing());
  a_->EndCapture();
  ExpectBalanced();
  link_.ClearFrom();
}

TEST_F(MultipleCaptureObjectLinkGestures, IgnoredWhilePausedOrDisabled) {
  link_.Pause(true);
  a_->BeginCapture();
  EXPECT_FALSE(link_.IsSourceCapturing());
  EXPECT_FALSE(t1_->IsCapturing());
  a_->EndCapture();
  link_.Pause(false);

  link_.Enable(false);
  a_->BeginCapture();
  EXPECT_FALSE(link_.IsSourceCapturing());
  // Enabling during the gesture counts it and opens it on the destinations.
  link_.Enable(true);
  EXPECT_TRUE(link_.IsSourceCapturing());
  EXPECT_TRUE(t1_->IsCapturing());
  a_->EndCapture();
  ExpectBalanced();

  // Without capture forwarding the gestures are only counted.
  link_.SetCaptureForwarding(false);
  a_->BeginCapture();
  EXPECT_TRUE(link_.IsSourceCapturing());
  EXPECT_FALSE(t1_->IsCapturing());
  a_->EndCapture();
  EXPECT_FALSE(link_.IsSourceCapturing());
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
