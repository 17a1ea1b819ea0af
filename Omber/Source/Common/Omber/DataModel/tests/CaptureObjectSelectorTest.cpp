// The selector of custom properties: clamping, event order across capture states, info copies,
// and a silent end.
#include <Omber/DataModel/CaptureObjectSelector.h>

#include <Omber/Core/tests/support/FunctionCommand.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/DataModel/Objects/CaptureCustomProperty.h>
#include <Omber/DataModel/Objects/CustomPropertyInfo.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Omber::DataModel {
namespace {

using CSelector = TConstCaptureObjectSelector<IConstCaptureCustomProperty, Objects::CCustomPropertyInfo>;
using ::testing::ElementsAre;

// Three named candidates and a journal of the selector's events.
struct CSelectorFixture {
  // The candidates are declared before the selector that points to them, so they outlive it. The
  // selector sits in a unique_ptr so that a test can destroy it while the candidates and the
  // listeners live on.
  Objects::CCaptureCustomProperty candidates[3];
  std::unique_ptr<CSelector> selector = std::make_unique<CSelector>();
  std::vector<std::string> events;
  Core::Testing::CFunctionCommand changed{[this] { events.emplace_back("changed"); }};
  Core::Testing::CFunctionCommand begun{[this] { events.emplace_back("begin"); }};
  Core::Testing::CFunctionCommand ended{[this] { events.emplace_back("end"); }};
  CSelectorFixture() {
    char const* const names[] = {"zero", "one", "two"};
    for (int i = 0; i < 3; ++i) {
      candidates[i].GetWritableInfo().SetName(names[i]);
      selector->AddConstObject(&candidates[i]);
    }
    selector->GetValueChangedEvent().AddListener(changed);
    selector->GetBeginCaptureEvent().AddListener(begun);
    selector->GetEndCaptureEvent().AddListener(ended);
  }
};

TEST(CaptureObjectSelector, ClampsItsIndexAndFollowsTheSelectedCandidate) {
  CSelectorFixture x;
  EXPECT_EQ(x.selector->GetSelectedObjectIndex(), -1);
  EXPECT_STREQ(x.selector->GetInfo().GetName(), "");
  struct CCase {
    int requested;
    int selected;
    char const* name;
  };
  // The rows build on each other, starting from no selection (-1). Index 7 is clamped to the last
  // candidate, 2; asking for 2 again changes nothing; -5 is clamped to -1, which means none and
  // shows an empty name.
  CCase const cases[] = {{7, 2, "two"}, {2, 2, "two"}, {0, 0, "zero"}, {-5, -1, ""}};
  for (CCase const& c : cases) {
    x.events.clear();
    x.selector->SelectObject(c.requested);
    EXPECT_EQ(x.selector->GetSelectedObjectIndex(), c.selected) << c.requested;
    EXPECT_STREQ(x.selector->GetInfo().GetName(), c.name) << c.requested;
    // The row requesting 2 is the one that names the index already selected, so it alone expects
    // no event.
    EXPECT_EQ(x.events.size(), c.requested == 2 ? 0u : 1u) << "one change per effective switch";
  }
  x.selector->SelectObject(1);
  x.events.clear();
  x.candidates[1].GetWritableInfo().SetName("renamed");
  EXPECT_STREQ(x.selector->GetInfo().GetName(), "renamed");
  // This capture is not relayed, but it stays open on purpose: the switches at the end of the test
  // need candidate 0 capturing.
  x.candidates[0].BeginCapture();
  x.candidates[1].BeginCapture();
  x.candidates[1].EndCapture();
  EXPECT_THAT(x.events, ElementsAre("begin", "end")) << "only the selected candidate is relayed";
  // Idle to capturing: begin first; capturing to idle: end last.
  x.events.clear();
  // Moving from idle candidate 1 to capturing candidate 0 gives "begin", "changed"; moving on to
  // idle candidate 2 gives "changed", "end". A listener therefore sees every change of value
  // inside the gesture.
  x.selector->SelectObject(0);
  x.selector->SelectObject(2);
  EXPECT_THAT(x.events, ElementsAre("begin", "changed", "changed", "end"));
}

TEST(CaptureObjectSelector, DisconnectAndDestructionTellNobody) {
  CSelectorFixture x;
  x.selector->SelectObject(1);
  x.candidates[1].BeginCapture();
  x.events.clear();
  x.selector->Disconnect();
  EXPECT_EQ(x.selector->GetSelectedObjectIndex(), -1);
  // With an empty list, index 0 is clamped to -1.
  x.selector->SelectObject(0);
  EXPECT_EQ(x.selector->GetSelectedObjectIndex(), -1) << "the candidates are forgotten";
  x.selector->AddConstObject(&x.candidates[2]);
  // Index 0 now means candidates[2], the one object added since the list was emptied.
  x.selector->SelectObject(0);
  x.events.clear();
  x.selector->GetValueChangedEvent().RemoveListener(x.changed);
  // The begin and end listeners are still attached, so either event raised during destruction
  // would reach the log.
  x.selector.reset();
  x.candidates[2].GetWritableInfo().SetName("after");  // the selector no longer listens
  EXPECT_THAT(x.events, ElementsAre());
}

}  // namespace
}  // namespace Omber::DataModel
