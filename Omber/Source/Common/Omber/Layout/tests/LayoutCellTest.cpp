#include <Omber/Core/tests/support/EventRecorder.h>
#include <Omber/Layout/GroupLayoutCell.h>
#include <Omber/Layout/tests/LayoutTestCells.h>
#include <gtest/gtest.h>

#include <memory>

namespace Omber::Layout {
namespace {

using Core::C2DFloatPoint;
using Core::C2DPoint;
using Core::C2DSize;
using Core::C2DVector;
using Core::Testing::CEventRecorder;
using Testing::NewBox;

// A leaf that counts its size computations and placements.
class CCountingCell : public CLayoutCell {
 public:
  void Clear() override {}
  void ComputeSize() override {
    ++computed;
    sizeDirty_.UnDirty();
  }
  void AutoPosition(C2DFloatPoint const& origin, C2DPoint const& position) override {
    ++positioned;
    lastOrigin = origin;
    layoutOrigin_ = origin;
    StoreCellPositionAttribute(position, true);
  }
  bool IsSizeDirty() const { return sizeDirty_.IsDirty(); }
  int computed = 0;
  int positioned = 0;
  C2DFloatPoint lastOrigin;
};

TEST(LayoutCell, SetSizeClampsToMaximumThenMinimumAndKeepsForcedAxes) {
  struct Case {
    C2DSize max, min;
    bool forceWidth;
    C2DSize requested, expected;
  };
  const Case cases[] = {
      {{100, -1}, {150, -1}, false, {200, 50}, {150, 50}},  // the minimum wins
      {{-1, -1}, {-1, -1}, true, {300, 40}, {80, 40}},      // the forced width stays
      {{60, -1}, {-1, -1}, true, {300, 40}, {60, 40}},      // and is still clamped
      {{-1, 30}, {-1, 35}, false, {10, 10}, {10, 35}},
  };
  for (const Case& c : cases) {
    CCountingCell cell;
    cell.SetMaxSize(c.max);
    cell.SetMinSize(c.min);
    if (c.forceWidth) cell.ForceWidth(C2DSize(80, 0));
    cell.SetSize(c.requested);
    EXPECT_EQ(cell.GetSize(), c.expected);
  }
}

TEST(LayoutCell, SetSizeNotifiesOnlyRealChangesAndForceSizeSetsBothFlags) {
  CCountingCell cell;
  CEventRecorder recorder;
  recorder.Listen(cell.GetSizeChangedEvent(), "size");
  cell.SetSize(C2DSize(10, 10));
  cell.SetSize(C2DSize(10, 10));
  EXPECT_EQ(recorder.Count("size"), 1);
  cell.ForceSize(C2DSize(10, 10));  // the same size: no event, but both axes are now forced
  EXPECT_EQ(recorder.Count("size"), 1);
  cell.SetSize(C2DSize(30, 40));
  EXPECT_EQ(cell.GetSize(), C2DSize(10, 10));
}

TEST(LayoutCell, EventsSwitchedOffReportTheNetChangeOnce) {
  CCountingCell cell;
  cell.SetSize(C2DSize(5, 5));
  CEventRecorder recorder;
  recorder.Listen(cell.GetSizeChangedEvent(), "size");
  EXPECT_TRUE(cell.EnableEvents(false));
  EXPECT_FALSE(cell.EnableEvents(false));  // nested: the inner caller does not switch back on
  cell.SetSize(C2DSize(6, 6));
  cell.SetSize(C2DSize(7, 7));
  EXPECT_FALSE(cell.EnableEvents(true));
  EXPECT_EQ(recorder.Count("size"), 1);

  cell.EnableEvents(false);
  cell.SetSize(C2DSize(8, 8));
  cell.SetSize(C2DSize(7, 7));
  cell.EnableEvents(true);
  EXPECT_EQ(recorder.Count("size"), 1);
}

TEST(LayoutCell, DisplayAndScaleFollowTheAncestors) {
  auto parent = std::make_unique<CGroupLayoutCell>(0, 0, 0, 0, 0, kVertical);
  auto* child = new CCountingCell;
  parent->AddCell(child, CLayoutOptions(), Core::kOwned);
  child->SetScaleFactor(2.0);
  parent->SetScaleFactor(1.5);
  EXPECT_DOUBLE_EQ(child->GetAbsoluteScaleFactor(), 3.0);
  parent->Display(false);
  EXPECT_TRUE(child->GetDisplay());
  EXPECT_FALSE(child->IsDisplayed());
  EXPECT_EQ(child->GetParent(), parent.get());
  child->RemoveFromParent();
  EXPECT_EQ(child->GetParent(), nullptr);
  EXPECT_EQ(parent->GetCurrentCell(), nullptr);
  delete child;
}

TEST(LayoutCell, ChangesWaitForAutomaticRecompute) {
  CCountingCell cell;
  cell.Display(false);
  EXPECT_EQ(cell.computed, 0);
  EXPECT_TRUE(cell.IsSizeDirty());
  cell.SetAutoRecompute(true, true);
  EXPECT_EQ(cell.computed, 1);
  EXPECT_EQ(cell.positioned, 1);

  // With the size clean, an offset change made meanwhile only places again.
  CCountingCell placed;
  placed.ComputeSize();
  placed.AutoPosition(C2DFloatPoint(4.0, 5.0), C2DPoint(1, 2));
  placed.SetOffset(C2DVector(3, 3));
  placed.SetAutoRecompute(true, true);
  EXPECT_EQ(placed.computed, 1);
  EXPECT_EQ(placed.positioned, 2);
  EXPECT_EQ(placed.lastOrigin, C2DFloatPoint(4.0, 5.0));
  EXPECT_EQ(placed.GetPosition(), C2DPoint(1, 2));
}

TEST(LayoutCell, OptionsNotifyChangesOnly) {
  CLayoutOptions options;
  CEventRecorder recorder;
  recorder.Listen(options.GetLayoutOptionsChangedEvent(), "changed");
  options.SetXPosition(0);  // sets the position-set flag
  options.SetXPosition(0);
  options.SetHAlign(Core::Align::kHCenter);  // the default
  options.SetFlexValue(0.5f);
  options.SetFlexValue(0.5f);
  EXPECT_EQ(recorder.Count("changed"), 2);
  EXPECT_TRUE(options.IsXPositionSet());
  EXPECT_FALSE(options.IsYPositionSet());

  // A copy keeps the values and flags, not the listeners.
  CLayoutOptions copy(options);
  copy.SetFlexValue(2.0f);
  EXPECT_EQ(recorder.Count("changed"), 2);
  EXPECT_TRUE(copy.IsXPositionSet());

  options.SetFlexValue(-1.0f);
  EXPECT_EQ(options.GetFlexValue(), -1.0f);
  EXPECT_EQ(options.GetFlex(), 0.0);  // a negative share counts as none
}

TEST(LayoutCell, ARecomputeClimbsOnlyWhileSizesChange) {
  // root column > middle column > box; the box grows: the middle grows with
  // it, and so would the root; with a fixed-size middle the root is spared.
  auto root = std::make_unique<CGroupLayoutCell>(0, 0, 0, 0, 0, kVertical);
  auto* middle = new CGroupLayoutCell(50, 50, 0, 0, 0, kVertical);
  auto* box = NewBox(10, 10);
  root->AddCell(middle, CLayoutOptions(), Core::kOwned);
  middle->AddCell(box, CLayoutOptions(), Core::kOwned);
  root->SetAutoRecompute(true, true);
  EXPECT_EQ(root->GetSize(), C2DSize(10, 10));

  CEventRecorder recorder;
  recorder.Listen(root->GetSizeChangedEvent(), "root");
  recorder.Listen(middle->GetSizeChangedEvent(), "middle");
  recorder.Listen(box->GetSizeChangedEvent(), "box");
  box->SetFixedSize(C2DSize(20, 30));
  EXPECT_EQ(root->GetSize(), C2DSize(20, 30));
  EXPECT_EQ(recorder.Count("root"), 1);
  EXPECT_EQ(recorder.Count("middle"), 1);
  EXPECT_EQ(recorder.Count("box"), 1);

  middle->SetAutoSize(false);  // 50 x 50 from now on
  recorder.log.clear();
  box->SetFixedSize(C2DSize(5, 5));
  EXPECT_EQ(middle->GetSize(), C2DSize(50, 50));
  EXPECT_EQ(root->GetSize(), C2DSize(50, 50));
  EXPECT_EQ(recorder.log, std::vector<std::string>{"box"});
  // The middle column centres the box: its position changed.
  EXPECT_EQ(box->GetPosition(), C2DPoint(22, 0));
}

}  // namespace
}  // namespace Omber::Layout
