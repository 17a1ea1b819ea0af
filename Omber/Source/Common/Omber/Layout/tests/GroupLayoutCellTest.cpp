/*
 * Checks how a group layout cell works out its size, wraps children into lines, keeps their order
 * and reacts to changed options. Several tests build the group through CGroupFixture, which adds
 * boxes of fixed size and runs one AutoLayout, so sizes and positions can be read straight away.
 * Tests that steer the insertion cursor, ownership or options build the group by hand. A change
 * made after the layout needs automatic recompute switched on first, or another AutoLayout call,
 * before its effect can be read.
 */
#include <Omber/Core/tests/support/EventRecorder.h>
#include <Omber/Layout/GroupLayoutCell.h>
#include <Omber/Layout/tests/LayoutTestCells.h>
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

namespace Omber::Layout {
namespace {

using Core::C2DFloatPoint;
using Core::C2DPoint;
using Core::C2DSize;
using Testing::NewBox;

struct CBoxSpec {
  int width, height;
  bool hidden = false;
  int xPosition = -1;  // -1: not set
};

// A group over boxes of the given sizes, laid out at (0, 0).
struct CGroupFixture {
  CGroupFixture(ELayoutType type, int xMargin, int yMargin, int spacing, std::vector<CBoxSpec> const& specs,
                bool reflow = false, int width = 0) {
    group = std::make_unique<CGroupLayoutCell>(width, 0, xMargin, yMargin, spacing, type);
    group->SetReflowable(reflow);
    // A positive width fixes the x axis and gives reflow a limit to wrap at; with 0 the width
    // follows the children.
    if (width > 0) group->SetAutoSizeX(false);
    for (const CBoxSpec& spec : specs) {
      CGroupLayoutCell* box = NewBox(spec.width, spec.height);
      CLayoutOptions options;
      if (spec.xPosition >= 0) options.SetXPosition(spec.xPosition);
      group->AddCell(box, options, Core::kOwned);
      box->Display(!spec.hidden);
      boxes.push_back(box);
    }
    group->AutoLayout(C2DFloatPoint(0.0, 0.0));
  }
  C2DSize Internal() {
    group->ComputeInternalSize(false);
    return group->GetSize();
  }
  std::unique_ptr<CGroupLayoutCell> group;
  // The group owns the boxes, so these pointers end with the group.
  std::vector<CGroupLayoutCell*> boxes;
};

// The plain row is 4 + 10 + 5 + 30 + 5 + 20 + 4 = 78 wide and 20 + 2 x 3 = 26 high. A hidden box
// drops out together with one spacing, which leaves 43. An empty row or column keeps the margins
// along its own direction only, and an empty stack keeps none. With an x position of 50 the next
// box follows from there: 50 + 20 + 5 + 5 = 80.
TEST(GroupLayoutCell, InternalSizeByLayoutType) {
  struct Case {
    const char* name;
    ELayoutType type;
    int xMargin, yMargin, spacing;
    std::vector<CBoxSpec> boxes;
    C2DSize expected;
  };
  const Case cases[] = {
      {"row", kHorizontal, 4, 3, 5, {{10, 20}, {30, 10}, {20, 15}}, {78, 26}},
      {"row, middle hidden", kHorizontal, 4, 3, 5, {{10, 20}, {30, 10, true}, {20, 15}}, {43, 26}},
      {"empty row", kHorizontal, 4, 3, 5, {}, {8, 0}},
      {"empty column", kVertical, 4, 3, 5, {}, {0, 6}},
      {"empty stack", kStack, 4, 3, 5, {}, {0, 0}},
      {"column", kVertical, 4, 3, 5, {{10, 20}, {30, 10}}, {38, 41}},
      {"stack", kStack, 4, 3, 5, {{10, 20}, {30, 10}}, {38, 26}},
      {"row, x position restarts", kHorizontal, 0, 0, 5, {{10, 10}, {20, 10, false, 50}, {5, 10}}, {80, 10}},
      // Sizes past the int range stay at its end instead of wrapping round to a small size.
      {"row past the int range",
       kHorizontal,
       0,
       0,
       0,
       {{1 << 30, 10}, {1 << 30, 10}, {1 << 30, 10}, {1 << 30, 10}, {100, 10}},
       {INT_MAX, 10}},
      {"column past the int range", kVertical, 2, 2, 4, {{10, INT_MAX}, {10, INT_MAX}}, {14, INT_MAX}},
      {"stack with margins past the int range", kStack, 1 << 30, 0, 0, {{INT_MAX, 10}}, {INT_MAX, 10}},
  };
  // In 32 bits the overflowing cases would wrap to believable or negative sizes: the row to 100,
  // the column's height to 6 and the stack's width to -1.
  for (const Case& c : cases) {
    CGroupFixture f(c.type, c.xMargin, c.yMargin, c.spacing, c.boxes);
    EXPECT_EQ(f.group->GetSize(), c.expected) << c.name;
  }
}

TEST(GroupLayoutCell, ScaledChildrenCountInTheGroupsUnits) {
  CGroupFixture f(kHorizontal, 0, 0, 0, {{10, 10}, {3, 3}});
  // Without automatic recompute the scale changes below would leave the group at the size from the
  // fixture's layout.
  f.group->SetAutoRecompute(true, true);
  f.boxes[0]->SetScaleFactor(2.0);
  f.boxes[1]->SetScaleFactor(0.5);  // 1.5 rounds to 2
  EXPECT_EQ(f.group->GetSize(), C2DSize(22, 20));
}

// The child's width is a share of the group's, so its own 40 can't help to decide the group's
// width. It counts with its minimum, here nothing, while the height of 10 counts as usual.
TEST(GroupLayoutCell, ARelativeAxisCountsWithTheMinimumWhileComputing) {
  auto group = std::make_unique<CGroupLayoutCell>(0, 0, 0, 0, 0, kHorizontal);
  CGroupLayoutCell* box = NewBox(40, 10);
  CLayoutOptions options;
  options.SetRelSizeX(0.5f);
  group->AddCell(box, options, Core::kOwned);
  group->ComputeSize();
  EXPECT_EQ(group->GetSize(), C2DSize(0, 10));
}

TEST(GroupLayoutCell, ReflowWrapsIntoLines) {
  // Three 40-wide children in 100: two lines of 80 and 40.
  CGroupFixture f(kHorizontal, 0, 0, 0, {{40, 10}, {40, 10}, {40, 10}}, true, 100);
  f.group->SetAutoSizeY(true);
  f.group->AutoLayout(C2DFloatPoint(0.0, 0.0));
  f.group->ComputeInternalSize(true);
  EXPECT_EQ(f.group->GetSize().height, 20);
  EXPECT_EQ(f.boxes[0]->GetPosition(), C2DPoint(0, 0));
  EXPECT_EQ(f.boxes[1]->GetPosition(), C2DPoint(40, 0));
  EXPECT_EQ(f.boxes[2]->GetPosition(), C2DPoint(0, 10));

  // With a y margin of 5 the lines are 5 apart.
  f.group->SetYMargin(5);
  f.group->AutoLayout(C2DFloatPoint(0.0, 0.0));
  EXPECT_EQ(f.boxes[2]->GetPosition(), C2DPoint(0, 15));
  EXPECT_EQ(f.group->GetSize().height, 35);
}

TEST(GroupLayoutCell, InsertionPointAndRemoval) {
  auto group = std::make_unique<CGroupLayoutCell>(0, 0, 0, 0, 0, kHorizontal);
  std::vector<ILayoutCell*> cells;
  CGroupLayoutCell* a = NewBox(1, 1);
  cells.push_back(a);
  for (int i = 1; i < 5; ++i) cells.push_back(NewBox(i + 1, 1));
  group->AddCell(cells[0], CLayoutOptions(), Core::kOwned);
  group->AddCell(cells[1], CLayoutOptions(), Core::kOwned);
  group->AddCell(cells[2], CLayoutOptions(), Core::kOwned);
  // New cells go in behind the current cell and become current themselves, so cells 3 and 4 land
  // in turn between cells 1 and 2.
  group->SetCurrentCell(cells[1]);
  group->AddCell(cells[3], CLayoutOptions(), Core::kOwned);
  group->AddCell(cells[4], CLayoutOptions(), Core::kOwned);
  EXPECT_EQ(group->GetCurrentCell(), cells[4]);
  std::vector<ILayoutCell*> order;
  std::unique_ptr<Containers::IIterator<CLayoutCell::CLayoutElement>> it(group->BuildIterator());
  for (it->First(); !it->IsNull(); it->Next()) order.push_back(it->Item()->cell);
  EXPECT_EQ(order, (std::vector<ILayoutCell*>{cells[0], cells[1], cells[3], cells[4], cells[2]}));

  // Not deleted without deleteIfOwned, whatever the ownership.
  group->RemoveCell(a, false);
  EXPECT_EQ(a->GetParent(), group.get());  // alive, its parent link left alone
  // The group has let go of the cell, so the test must delete it.
  delete a;
  group->SetCurrentCell(nullptr);
  EXPECT_EQ(group->GetCurrentCell(), nullptr);
}

// With reflow on, the widths add up even in a vertical group: 3 x 2^30 is past INT_MAX. The widest
// child alone would give 1 << 30.
TEST(GroupLayoutCell, AReflowPastTheIntRangeStaysAtItsEnd) {
  CGroupFixture f(kVertical, 0, 0, 0, {{1 << 30, 10}, {1 << 30, 10}, {1 << 30, 10}}, true);
  EXPECT_EQ(f.group->GetSize().width, INT_MAX);
}

// Finding a child costs constant time: a group of very many children (a
// skin's repeated widgets) removes them all, last first, at once.
TEST(GroupLayoutCell, HundredsOfThousandsOfChildrenLeaveInAnyOrder) {
  constexpr int kCount = 200000;
  auto group = std::make_unique<CGroupLayoutCell>(0, 0, 0, 0, 0, kStack);
  std::vector<CGroupLayoutCell*> cells;
  for (int i = 0; i < kCount; ++i) {
    cells.push_back(NewBox(1, 1));
    group->AddCell(cells.back(), CLayoutOptions(), Core::kOwned);
  }
  // A cell listed twice: the second entry stays when the first goes.
  group->SetCurrentCell(cells[10]);
  EXPECT_EQ(group->GetCurrentCell(), cells[10]);
  group->AddCell(cells[kCount - 1], CLayoutOptions(), Core::kNotOwned);
  // The last cell must outlive its first removal because the second entry still points to it. Cell
  // 0 is left for the group.
  for (int i = kCount - 1; i > 0; --i) group->RemoveCell(cells[i], i != kCount - 1);
  std::vector<ILayoutCell*> order;
  std::unique_ptr<Containers::IIterator<CLayoutCell::CLayoutElement>> it(group->BuildIterator());
  for (it->First(); !it->IsNull(); it->Next()) order.push_back(it->Item()->cell);
  EXPECT_EQ(order, (std::vector<ILayoutCell*>{cells[0], cells[kCount - 1]}));
  group->RemoveCell(cells[kCount - 1], false);
  delete cells[kCount - 1];
}

TEST(GroupLayoutCell, ChangingOptionsRecomputesOnce) {
  auto group = std::make_unique<CGroupLayoutCell>(100, 20, 0, 0, 0, kHorizontal);
  group->SetAutoSize(false);
  CGroupLayoutCell* box = NewBox(10, 10);
  // The group works with the options returned here, so a later change has to go through this
  // pointer and not through the object passed in.
  ILayoutOptions* options = group->AddCell(box, CLayoutOptions(), Core::kOwned);
  group->SetAutoRecompute(true, true);
  Core::Testing::CEventRecorder recorder;
  // Listening starts after automatic recompute is on, so an earlier layout can't add to the count.
  recorder.Listen(box->GetSizeChangedEvent(), "size");
  options->SetFlexValue(1.0f);
  EXPECT_EQ(box->GetSize(), C2DSize(100, 10));
  EXPECT_EQ(recorder.Count("size"), 1);
}

}  // namespace
}  // namespace Omber::Layout
