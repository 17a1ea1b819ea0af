/*
 * Checks where a group puts its children and how it shares out free space, through flex, relative
 * sizes, alignment, hiding and flipping. CLaidOut builds the group and its boxes but does not lay
 * them out, so a test can still set scale, alignment or order before it calls Layout. Positions
 * are measured inside the margins in the group's own units, while origins are absolute and include
 * margin, scale and the origin passed to Layout.
 */
#include <Omber/Core/tests/support/EventRecorder.h>
#include <Omber/Layout/GroupLayoutCell.h>
#include <Omber/Layout/tests/LayoutTestCells.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Omber::Layout {
namespace {

using Core::C2DFloatPoint;
using Core::C2DPoint;
using Core::C2DSize;
using Testing::CBox;
using Testing::NewBox;

// The constructor is implicit, so the case tables can write a child as a braced size with or
// without options.
struct CChild {
  CChild(C2DSize size, CLayoutOptions options = CLayoutOptions()) : size(size), options(options) {}
  C2DSize size;
  CLayoutOptions options;
};

// A group of a given size (automatic on an axis given as 0) over boxes.
struct CLaidOut {
  CLaidOut(ELayoutType type, C2DSize size, int xMargin, int yMargin, int spacing,
           std::vector<CChild> children, double spacingFlex = 0.0) {
    group = std::make_unique<CGroupLayoutCell>(size, xMargin, yMargin, spacing, type);
    // An axis given as 0 follows the children; any other value is fixed and can leave free space
    // to share.
    group->SetAutoSizeX(size.width == 0);
    group->SetAutoSizeY(size.height == 0);
    group->SetSpacingFlex(spacingFlex);
    for (CChild& child : children) {
      boxes.push_back(NewBox(child.size.width, child.size.height));
      group->AddCell(boxes.back(), child.options, Core::kOwned);
    }
  }
  void Layout(C2DFloatPoint origin = C2DFloatPoint(0.0, 0.0)) { group->AutoLayout(origin); }
  std::unique_ptr<CGroupLayoutCell> group;
  // Owned by the group; valid while it lives.
  std::vector<CBox*> boxes;
};

CLayoutOptions Flex(float flex) {
  CLayoutOptions options;
  options.SetFlexValue(flex);
  return options;
}

CLayoutOptions HAlign(Core::Align::EHAlign align) {
  CLayoutOptions options;
  options.SetHAlign(align);
  return options;
}

// Across the row the content is 20 high, so the second box sits at (20 - 10) / 2 = 5 and the third
// at 2.5, cut to 2. Each origin is the position plus the margins, for example 15 + 4 = 19.
TEST(GroupLayoutPositioning, RowPlacesChildrenAfterOneAnotherCentredAcross) {
  CLaidOut row(kHorizontal, C2DSize(0, 0), 4, 3, 5, {{{10, 20}}, {{30, 10}}, {{20, 15}}});
  row.Layout();
  EXPECT_EQ(row.group->GetSize(), C2DSize(78, 26));
  const C2DPoint positions[] = {{0, 0}, {15, 5}, {50, 2}};
  const C2DFloatPoint origins[] = {{4, 3}, {19, 8}, {54, 5}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(row.boxes[i]->GetPosition(), positions[i]) << i;
    EXPECT_EQ(row.boxes[i]->GetOrigin(), origins[i]) << i;
  }
}

TEST(GroupLayoutPositioning, FreeSpaceIsSharedByFlex) {
  struct Case {
    const char* name;
    ELayoutType type;
    C2DSize size;
    double spacingFlex;
    std::vector<CChild> children;
    std::vector<C2DSize> sizes;
    std::vector<C2DPoint> positions;
  };
  // The first column has 100 - 60 = 40 to share, 20 for each flex of 1. With a spacing flex of 1
  // the two gaps get 20 each instead. In the row each share is 3.33 and the rounding rest is
  // carried on, which gives 3, 4 and 3, so the sum stays exactly 10. In the stack the half flex
  // gains half of what is free on each axis: 20 + 80 / 2 = 60 and 10 + 40 / 2 = 30.
  const Case cases[] = {
      {"column flex 1, 0, 1",
       kVertical,
       {50, 100},
       0.0,
       {{{50, 20}, Flex(1)}, {{50, 20}}, {{50, 20}, Flex(1)}},
       {{50, 40}, {50, 20}, {50, 40}},
       {{0, 0}, {0, 40}, {0, 60}}},
      {"column, spacing takes it all",
       kVertical,
       {50, 100},
       1.0,
       {{{50, 20}}, {{50, 20}}, {{50, 20}}},
       {{50, 20}, {50, 20}, {50, 20}},
       {{0, 0}, {0, 40}, {0, 80}}},
      {"row, 10 pixels over three equal flexes",
       kHorizontal,
       {40, 10},
       0.0,
       {{{10, 10}, Flex(1)}, {{10, 10}, Flex(1)}, {{10, 10}, Flex(1)}},
       {{13, 10}, {14, 10}, {13, 10}},
       {{0, 0}, {13, 0}, {27, 0}}},
      {"stack, largest flex fills, half flex gains half",
       kStack,
       {100, 50},
       0.0,
       {{{20, 10}, Flex(1)}, {{20, 10}, Flex(0.5f)}},
       {{100, 50}, {60, 30}},
       {{0, 0}, {20, 10}}},
      {"negative flex counts as none",
       kHorizontal,
       {40, 10},
       0.0,
       {{{10, 10}, Flex(-1)}, {{10, 10}, Flex(1)}},
       {{10, 10}, {30, 10}},
       {{0, 0}, {10, 0}}},
  };
  for (const Case& c : cases) {
    CLaidOut laid(c.type, c.size, 0, 0, 0, c.children, c.spacingFlex);
    laid.Layout();
    for (std::size_t i = 0; i < c.sizes.size(); ++i) {
      EXPECT_EQ(laid.boxes[i]->GetSize(), c.sizes[i]) << c.name << " " << i;
      EXPECT_EQ(laid.boxes[i]->GetPosition(), c.positions[i]) << c.name << " " << i;
    }
  }
}

// The share is taken from the width inside the margins: 0.333 x (200 - 20) = 59.94, which becomes
// 59 and not 60.
TEST(GroupLayoutPositioning, RelativeSizesTruncate) {
  CLayoutOptions third;
  third.SetRelSizeX(0.333f);
  CLaidOut row(kHorizontal, C2DSize(200, 20), 10, 0, 0, {{{5, 5}, third}});
  row.Layout();
  EXPECT_EQ(row.boxes[0]->GetSize().width, 59);
}

TEST(GroupLayoutPositioning, AlignmentAndPositionsAreMeasuredOverTheWholeGroup) {
  CLaidOut column(kVertical, C2DSize(100, 0), 5, 0, 0,
                  {{{20, 10}, HAlign(Core::Align::kRight)}, {{20, 10}, HAlign(Core::Align::kHCenter)}});
  // The scale changes the origins but not the positions. Right alignment gives 100 - 2 x 5 - 20 =
  // 70, and the origin is 1 + (5 + 70) x 2 = 151.
  column.group->SetScaleFactor(2.0);
  column.Layout(C2DFloatPoint(1.0, 0.0));
  EXPECT_EQ(column.boxes[0]->GetPosition().x, 70);
  EXPECT_DOUBLE_EQ(column.boxes[0]->GetOrigin().x, 1.0 + 75 * 2.0);
  EXPECT_EQ(column.boxes[1]->GetPosition().x, 35);
  EXPECT_DOUBLE_EQ(column.boxes[1]->GetOrigin().x, 1.0 + 40 * 2.0);

  CLaidOut bottom(kVertical, C2DSize(50, 100), 0, 0, 0, {{{20, 30}}, {{20, 30}}});
  // The two boxes move as one block: 100 - 60 leaves 40 above the first.
  bottom.group->SetYInternalAlign(Core::Align::kBottom);
  bottom.Layout();
  EXPECT_EQ(bottom.boxes[0]->GetPosition().y, 40);
}

TEST(GroupLayoutPositioning, HiddenChildrenAndFlippedOrder) {
  CLaidOut column(kVertical, C2DSize(0, 0), 0, 0, 0, {{{10, 10}}, {{10, 10}}, {{10, 10}}});
  // This layout sets the origin that the recompute after hiding starts from, hence 7 + 10 = 17
  // below.
  column.Layout(C2DFloatPoint(7.0, 7.0));
  column.group->SetAutoRecompute(true, true);
  column.boxes[1]->Display(false);
  // The hidden child takes no space.
  EXPECT_EQ(column.group->GetSize(), C2DSize(10, 20));
  EXPECT_EQ(column.boxes[2]->GetPosition(), C2DPoint(0, 10));
  EXPECT_EQ(column.boxes[2]->GetOrigin(), C2DFloatPoint(7.0, 17.0));

  CLaidOut row(kHorizontal, C2DSize(0, 0), 0, 0, 0, {{{10, 10}}, {{20, 10}}, {{30, 10}}});
  // Flipping places the last child first: 0, then 30, then 30 + 20 = 50.
  row.group->SetFlipped(true);
  row.Layout();
  EXPECT_EQ(row.boxes[2]->GetPosition().x, 0);
  EXPECT_EQ(row.boxes[1]->GetPosition().x, 30);
  EXPECT_EQ(row.boxes[0]->GetPosition().x, 50);
}

TEST(GroupLayoutPositioning, ListenersSeeEachChangeOncePerRecompute) {
  CLaidOut row(kHorizontal, C2DSize(100, 20), 0, 0, 0, {{{10, 10}, Flex(1)}, {{10, 10}, Flex(1)}});
  row.group->SetAutoRecompute(true, true);
  Core::Testing::CEventRecorder recorder;
  for (CBox* box : row.boxes) {
    recorder.Listen(box->GetSizeChangedEvent(), "size");
    recorder.Listen(box->GetPositionChangedEvent(), "position");
  }
  // Both boxes grow from 50 to 100, which makes two size events. The first stays at x 0 and only
  // the second moves, from 50 to 100, so there is one position event.
  row.group->SetFixedSize(C2DSize(200, 20));
  EXPECT_EQ(row.boxes[1]->GetSize(), C2DSize(100, 10));
  EXPECT_EQ(row.boxes[1]->GetPosition(), C2DPoint(100, 5));
  EXPECT_EQ(recorder.Count("size"), 2);
  EXPECT_EQ(recorder.Count("position"), 1);
}

}  // namespace
}  // namespace Omber::Layout
