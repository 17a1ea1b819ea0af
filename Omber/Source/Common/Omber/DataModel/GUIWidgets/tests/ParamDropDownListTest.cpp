// The parameter drop-down list: its menu (answered by the null backend's
// menu script), its wheel and its keys.

#include <Omber/DataModel/GUIWidgets/ParamDropDownList.h>
#include <Omber/DataModel/GUIWidgets/tests/WidgetTestSupport.h>
#include <Omber/GUI/tests/support/WidgetBench.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Omber::DataModel::GUIWidgets {
namespace {

using Core::C2DPoint;
using Graphics::Testing::MakeBitmap;
using GUI::Testing::CWidgetBench;
using Objects::CCaptureParam;

constexpr int kX = 40, kY = 40;
constexpr int kInX = kX + 10, kInY = kY + 10;

// Counts how often an event fires. It is registered by reference, so the test must remove it
// before it goes out of scope.
class CCounter : public Core::ICommand {
 public:
  void Execute() override { ++count; }
  int count = 0;
};

class ParamDropDownListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bench.IsReady());
    // The range is 0 to 3, the default 0 and the starting value 2; the unit set next appears in
    // the titles of the menu items.
    Testing::Prepare(param, Objects::kParamTypeInteger, 0, 3, 0, 2);
    param.GetWritableInfo().SetUnit("st");
    bench.Follow(param);
    // For an integer parameter the count follows from its range: 0 to 3 gives the four items that
    // the menu test expects.
    list.GetControl().AutoSetPositionsCount();
    for (int state = 0; state < PushableWidget::kStatesCount; ++state)
      list.GetButtonGraphics().SetImage(PushableWidget::EStateValue(state), *MakeBitmap(20, 20, 0xFF808080u),
                                        nullptr);
    list.GetButtonGraphics().AutoSize();
    bench.Add(list, C2DPoint(kX, kY));
    // The record of shown menus belongs to the backend and not to this fixture, so menus from an
    // earlier test would otherwise be counted here.
    pf::appkit::null::ClearShownMenus();
  }
  void TearDown() override {
    // An answer that no menu has used would otherwise wait in the script for the next test.
    pf::appkit::null::ClearMenuScript();
    EXPECT_TRUE(bench.AllGesturesBalanced());
    bench.Remove(list);
  }

  CCaptureParam param;
  CWidgetBench bench;
  CGUIImageParamDropDownList list{&param};
};

TEST_F(ParamDropDownListTest, TheMenuListsEveryPositionWithTheCurrentOneChecked) {
  struct Case {
    const char* name;
    std::optional<int> answer;  // none: dismissed
    double value;
  } cases[] = {{"item 0 chosen", 0, 0}, {"dismissed", std::nullopt, 2}, {"item 3 chosen", 3, 3}};
  for (const Case& k : cases) {
    // Back to 2 for each case, which is why item 2 is the one checked whatever the case before it
    // chose.
    param.SetValue(2);
    pf::appkit::null::ClearShownMenus();
    // The answer must be queued before the click, because the menu has opened and closed by the
    // time the click returns. An empty answer dismisses it.
    if (k.answer)
      pf::appkit::null::QueueMenuAnswer({*k.answer});
    else
      pf::appkit::null::QueueMenuAnswer({});
    DataModel::Testing::CGestureCounter gestures(param);
    bench.Click(kInX, kInY);
    EXPECT_EQ(param.GetValue(), k.value) << k.name;
    // Dismissing the menu also opens one gesture, though the value stays at 2.
    EXPECT_EQ(gestures.begins, 1) << k.name;
    ASSERT_EQ(pf::appkit::null::ShownMenus().size(), 1u) << k.name;
    const auto& items = pf::appkit::null::ShownMenus().front().items;
    ASSERT_EQ(items.size(), 4u) << k.name;
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(items[i].title, std::to_string(i) + " st") << k.name;
      EXPECT_EQ(items[i].checked, i == 2) << k.name;
    }
    EXPECT_FALSE(list.GetListAction().IsRunning());
  }
}

TEST_F(ParamDropDownListTest, WithoutPositionsNoMenuOpensButTheRunIsAnnounced) {
  CCaptureParam real;
  Testing::Prepare(real, Objects::kParamTypeReal, 0, 1, 0, 0.5);
  list.GetControl().ConnectTo(real);
  // A continuous parameter has no list of positions to show; -1 sets that explicitly after the
  // connection.
  list.GetControl().SetPositionsCount(-1);
  CCounter running;
  list.GetListAction().GetRunningChangedEvent().AddListener(running);
  bench.Click(kInX, kInY);
  // One event for the start of the run and one for its end, even though no menu appears in
  // between.
  EXPECT_EQ(running.count, 2);
  EXPECT_TRUE(pf::appkit::null::ShownMenus().empty());
  list.GetListAction().GetRunningChangedEvent().RemoveListener(running);
  // The list belongs to the fixture and outlives this local parameter, so it must let go of it
  // here.
  list.GetControl().Disconnect();
}

// An integer parameter whose minimum is its maximum: its one item shows, checked; choosing it
// or dismissing the menu changes nothing and opens no gesture.
TEST_F(ParamDropDownListTest, ASinglePositionShowsItsOneItemCheckedAndAChoiceChangesNothing) {
  CCaptureParam single;
  Testing::Prepare(single, Objects::kParamTypeInteger, 5, 5, 5, 5);
  single.GetWritableInfo().SetUnit("st");
  list.GetControl().ConnectTo(single);
  // The list lets go of the parameter before it dies, whatever fails below.
  struct CDisconnect {
    Controls::CParamControl& control;
    // Declared after the parameter, so it runs first when the test is left, including when a
    // failed ASSERT returns early.
    ~CDisconnect() { control.Disconnect(); }
  } disconnect{list.GetControl()};
  list.GetControl().AutoSetPositionsCount();
  ASSERT_EQ(list.GetControl().GetTotalPositionsCount(), 1);
  for (const bool choose : {true, false}) {
    SCOPED_TRACE(choose ? "chosen" : "dismissed");
    pf::appkit::null::ClearShownMenus();
    pf::appkit::null::QueueMenuAnswer(choose ? std::vector<int>{0} : std::vector<int>{});
    DataModel::Testing::CGestureCounter gestures(single);
    bench.Click(kInX, kInY);
    EXPECT_EQ(single.GetValue(), 5);
    // Unlike a list of several positions, where even a dismissed menu opens a gesture, this one
    // opens none. Begins and ends are added so that a stray end is caught too.
    EXPECT_EQ(gestures.begins + gestures.ends, 0);
    ASSERT_EQ(pf::appkit::null::ShownMenus().size(), 1u);
    const auto& items = pf::appkit::null::ShownMenus().front().items;
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].title, "5 st");
    EXPECT_TRUE(items[0].checked);
    EXPECT_FALSE(list.GetListAction().IsRunning());
  }
}

TEST_F(ParamDropDownListTest, TheWheelAndTheKeysStepOneItem) {
  // All cases start at 1. Down moves forward through the list and so raises the value to 2, while
  // up lowers it to 0; 'd' goes to the default, which is also 0.
  struct Case {
    const char* name;
    bool reverseWheel;
    bool reverse;
    std::function<void()> input;
    double value;
  } cases[] = {
      {"wheel up", false, false, [&] { bench.Wheel(kInX, kInY, 1); }, 2},
      {"reversed wheel", true, false, [&] { bench.Wheel(kInX, kInY, 1); }, 0},
      {"ArrowDown", false, false, [&] { bench.Type(GUI::Testing::BenchKeys::kArrowDown); }, 2},
      {"ArrowUp", false, false, [&] { bench.Type(GUI::Testing::BenchKeys::kArrowUp); }, 0},
      // '+' moves the position back on a reversed control, the value up.
      {"'+' on a reversed control", false, true, [&] { bench.Type("+"); }, 2},
      {"'d'", false, false, [&] { bench.Type("d"); }, 0},
  };
  bench.Focus(list);
  for (const Case& k : cases) {
    param.SetValue(1);
    // Both directions are set for each case, so none inherits the reversal of the one before.
    list.GetDropDownControl().SetMouseWheelReverse(k.reverseWheel);
    list.GetControl().SetReverse(k.reverse);
    DataModel::Testing::CGestureCounter gestures(param);
    k.input();
    EXPECT_EQ(param.GetValue(), k.value) << k.name;
    EXPECT_EQ(gestures.begins, 1) << k.name;
  }
  list.GetControl().SetReverse(false);
  // Nothing since SetUp has opened a menu: the wheel and the keys change the value directly.
  EXPECT_TRUE(pf::appkit::null::ShownMenus().empty());
}

}  // namespace
}  // namespace Omber::DataModel::GUIWidgets
