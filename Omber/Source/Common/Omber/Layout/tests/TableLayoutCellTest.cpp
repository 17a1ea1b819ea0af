/*
 * Checks how a table layout cell sizes its columns and rows, shares spare space and tracks its
 * current row and cell. Each test adds a row with AddRow and then fills it through Add, since
 * cells go into the current row and a table without rows refuses them. Boxes of known size stand
 * in the cells, and after AutoLayout their sizes and origins show what the table decided.
 */
#include <Omber/Layout/TableLayoutCell.h>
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

// With the defaults a row has neither a fixed nor a relative height and is as high as its highest
// cell.
CTableRowOptions Row(int height = -1, double relative = -1.0, double flex = 0.0) {
  CTableRowOptions options;
  options.height = height;
  options.relativeHeight = relative;
  options.flex = flex;
  return options;
}

// The table owns the box; the returned pointer is for reading results and must not be used once
// the cell is removed.
CBox* Add(CTableLayoutCell& table, int width, int height, CLayoutOptions options = CLayoutOptions()) {
  CBox* box = NewBox(width, height);
  EXPECT_NE(table.AddCell(box, options, Core::kOwned), nullptr);
  return box;
}

TEST(TableLayoutCell, ColumnsAreAsWideAsTheirWidestCellAndRowsAsHighAsTheirHighest) {
  CTableLayoutCell table(0, 0, 5, 5, 4, 2);
  table.AddRow(Row());
  CBox* a = Add(table, 40, 20);
  CBox* b = Add(table, 60, 10);
  table.AddRow(Row());
  CBox* c = Add(table, 30, 30);
  table.AutoLayout(C2DFloatPoint(0.0, 0.0));
  // Width 5 + 40 + 4 + 60 + 5 = 114, height 5 + 20 + 2 + 30 + 5 = 62. The smaller boxes are
  // centred in their cells: b starts at y 5 + (20 - 10) / 2 = 10 and c at x 5 + (40 - 30) / 2 =
  // 10.
  EXPECT_EQ(table.GetSize(), C2DSize(114, 62));
  EXPECT_EQ(a->GetOrigin(), C2DFloatPoint(5, 5));
  EXPECT_EQ(b->GetOrigin(), C2DFloatPoint(49, 10));
  EXPECT_EQ(c->GetOrigin(), C2DFloatPoint(10, 27));
  // A cell's position is its x in the content box and its y within its row.
  EXPECT_EQ(c->GetPosition(), C2DPoint(5, 0));
}

TEST(TableLayoutCell, AHiddenCellTakesNoColumnButCounts) {
  CTableLayoutCell table(0, 0, 0, 0, 3, 0);
  table.AddRow(Row());
  CBox* hidden = Add(table, 50, 10);
  hidden->Display(false);
  CBox* b = Add(table, 10, 10);
  CBox* c = Add(table, 20, 10);
  table.AutoLayout(C2DFloatPoint(0.0, 0.0));
  EXPECT_EQ(table.GetColumnCount(), 3);
  // The visible cells move up to x 0 and 10 + 3 = 13, but the width still counts the two gaps of
  // three columns.
  EXPECT_EQ(table.GetSize().width, 10 + 20 + 2 * 3);
  EXPECT_EQ(b->GetOrigin().x, 0.0);
  EXPECT_EQ(c->GetOrigin().x, 13.0);
}

TEST(TableLayoutCell, RowHeightsByRule) {
  // fixed 25, relative 0.5 of 200 - 2 x 10, then two relative rows sharing
  // 10 extra units by flex 1 and 2.
  CTableLayoutCell table(100, 200, 0, 10, 0, 0);
  table.SetAutoSize(false);
  // Each box fills its row, so the height of the box shows the height of the row.
  CLayoutOptions fill;
  fill.SetRelSizeY(1.0f);
  // The fixed 25 wins over the box's own height of 40.
  table.AddRow(Row(25));
  CBox* fixed = Add(table, 10, 40, fill);
  table.AddRow(Row(-1, 0.5));
  CBox* half = Add(table, 10, 10, fill);
  table.AddRow(Row(-1, 0.15, 1.0));
  CBox* first = Add(table, 10, 10, fill);
  table.AddRow(Row(-1, 0.1, 2.0));
  CBox* second = Add(table, 10, 10, fill);
  table.AutoLayout(C2DFloatPoint(0.0, 0.0));
  EXPECT_EQ(fixed->GetSize().height, 25);
  EXPECT_EQ(half->GetSize().height, 90);
  // 27 and 18 by their relative heights, 180 - 25 - 90 - 27 - 18 = 20 over
  // flexes 1 and 2: 6.67 rounds to 7, the carried -0.33 plus 13.33 gives 13.
  EXPECT_EQ(first->GetSize().height, 27 + 7);
  EXPECT_EQ(second->GetSize().height, 18 + 13);
}

TEST(TableLayoutCell, FlexibleCellsTakeTheirPartOfTheColumnAndOfTheSpareWidth) {
  CTableLayoutCell table(100, 0, 0, 0, 0, 0);
  table.SetAutoSizeX(false);
  table.AddRow(Row());
  // This box makes the column 40 wide, and its flex of 2 is the largest, by which the other flexes
  // are divided.
  Add(table, 40, 10, Testing::FlexOptions(2.0f));
  table.AddRow(Row());
  CBox* half = Add(table, 10, 10, Testing::FlexOptions(1.0f));
  table.AddRow(Row());
  CBox* negative = Add(table, 10, 10, Testing::FlexOptions(-1.0f));
  table.AutoLayout(C2DFloatPoint(0.0, 0.0));
  // Column 40 wide, 60 spare, largest flex 2: 1 x 30 + round(40 x 1 / 2).
  EXPECT_EQ(half->GetSize().width, 50);
  EXPECT_EQ(negative->GetSize().width, 10);
}

TEST(TableLayoutCell, CursorDecidesWhereRowsAndCellsGo) {
  CTableLayoutCell table(0, 0, 0, 0, 0, 0);
  // The box stays with the test: the table has no row yet, so AddCell must return null.
  std::unique_ptr<CBox> orphan(NewBox(1, 1));
  EXPECT_EQ(table.AddCell(orphan.get(), CLayoutOptions(), Core::kNotOwned), nullptr);

  ITableLayoutRow* first = table.AddRow(Row());
  CBox* a = Add(table, 10, 10);
  ITableLayoutRow* last = table.AddRow(Row());
  Add(table, 20, 20);
  // A new row goes in behind the current one and becomes current, so m lands in it.
  table.SetCurrentRow(first);
  ITableLayoutRow* middle = table.AddRow(Row());
  CBox* m = Add(table, 30, 30);
  // With no current row the next row goes to the front. The order is then 5, 10, 30 and 20 high,
  // 65 in all.
  table.SetCurrentRow(nullptr);
  table.AddRow(Row());
  CBox* front = Add(table, 5, 5);
  table.AutoLayout(C2DFloatPoint(0.0, 0.0));
  EXPECT_EQ(front->GetOrigin().y, 0.0);
  EXPECT_EQ(a->GetOrigin().y, 5.0);
  EXPECT_EQ(m->GetOrigin().y, 15.0);
  EXPECT_EQ(table.GetSize(), C2DSize(30, 65));

  // Choosing a cell also moves the row cursor to the row that holds it.
  table.SetCurrentCell(a);
  EXPECT_EQ(table.GetCurrentRow(), first);
  EXPECT_EQ(table.GetCurrentCell(), a);
  // The cursor stood on the first row, yet removing the middle one moves it to the last.
  middle->RemoveFromParent();
  EXPECT_EQ(table.GetCurrentRow(), last);
  EXPECT_EQ(table.GetRowCount(), 3);
  table.RemoveCell(a, true);
  table.Clear();
  EXPECT_EQ(table.GetCurrentRow(), nullptr);
  EXPECT_EQ(table.GetCurrentCell(), nullptr);
  table.AddRow(Row());
  EXPECT_NE(table.GetCurrentRow(), nullptr);
}

TEST(TableLayoutCell, AHiddenTableLeavesItsOwnPlacementAlone) {
  auto outer = std::make_unique<CGroupLayoutCell>(0, 0, 0, 0, 0, kVertical);
  auto* table = new CTableLayoutCell(0, 0, 2, 2, 0, 0);
  outer->AddCell(table, CLayoutOptions(), Core::kOwned);
  table->AddRow(Row());
  CBox* box = Add(*table, 10, 10);
  outer->AutoLayout(C2DFloatPoint(3.0, 3.0));
  EXPECT_EQ(box->GetOrigin(), C2DFloatPoint(5.0, 5.0));
  // Only the parent is hidden, but that counts for the table too: the direct AutoPosition call
  // below must not store (4, 4).
  outer->Display(false);
  outer->AutoLayout(C2DFloatPoint(3.0, 3.0));
  table->AutoPosition(C2DFloatPoint(9.0, 9.0), C2DPoint(4, 4));
  EXPECT_EQ(table->GetPosition(), C2DPoint(0, 0));
}

}  // namespace
}  // namespace Omber::Layout
