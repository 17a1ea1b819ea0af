/*
 * Puts light widgets into layout cells and checks the positions and sizes that groups and tables
 * give them, and the way back, where a widget's own size change alters the layout. CWidgets owns
 * the widgets and hands out cells that refer to them; the group or table owns the cells. CWidgets
 * therefore comes first in each test, so that the widgets outlive the cells. Layout runs either
 * through an explicit AutoLayout() or by itself after SetAutoRecompute().
 */
#include <Omber/GUI/LightWidgetLayoutCell.h>
#include <Omber/GUI/tests/GUITestDoubles.h>
#include <Omber/Layout/TableLayoutCell.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Omber::GUI {
namespace {

using Core::C2DFloatPoint;
using Core::C2DPoint;
using Core::C2DSize;
using Testing::CTestWidget;

struct CWidgets {
  explicit CWidgets(std::vector<C2DSize> sizes) {
    for (C2DSize size : sizes) widgets.push_back(std::make_unique<CTestWidget>(size));
  }
  // Returns a bare pointer that must be passed on with Core::kOwned, or nobody deletes the cell.
  // The cell refers to widget i, so i has to be a valid index.
  CLightWidgetLayoutCell* Cell(int i) {
    return new CLightWidgetLayoutCell(*widgets[i], 0, 0, 0, Layout::kVertical);
  }
  // Held by pointer so that a widget's address does not change when the vector grows.
  std::vector<std::unique_ptr<CTestWidget>> widgets;
};

TEST(LightWidgetLayoutCell, ARowPlacesItsWidgets) {
  CWidgets w({{10, 20}, {30, 10}, {20, 15}});
  Layout::CGroupLayoutCell row(0, 0, 4, 3, 5, Layout::kHorizontal);
  std::vector<CLightWidgetLayoutCell*> cells;
  for (int i = 0; i < 3; ++i) {
    cells.push_back(w.Cell(i));
    row.AddCell(cells.back(), Layout::CLayoutOptions(), Core::kOwned);
  }
  row.AutoLayout(C2DFloatPoint(0.0, 0.0));
  // Width: 4 + 10 + 5 + 30 + 5 + 20 + 4 = 78, with 4 as side border and 5 as spacing. Height: 3 +
  // 20 + 3 = 26, from the tallest widget.
  EXPECT_EQ(row.GetSize(), C2DSize(78, 26));
  // Widgets are centred across the row: the 10 high one sits at 3 + (20 - 10) / 2 = 8, and the 15
  // high one at 3 + 2 = 5, its half pixel dropped.
  const C2DPoint widgetPositions[] = {{4, 3}, {19, 8}, {54, 5}};
  // Cell positions leave out the row's border of (4, 3), which the widget positions include.
  const C2DPoint cellPositions[] = {{0, 0}, {15, 5}, {50, 2}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(w.widgets[i]->GetPosition(), widgetPositions[i]) << i;
    EXPECT_EQ(cells[i]->GetPosition(), cellPositions[i]) << i;
  }
}

TEST(LightWidgetLayoutCell, ATablePlacesItsWidgets) {
  CWidgets w({{40, 20}, {60, 10}, {30, 30}});
  Layout::CTableLayoutCell table(0, 0, 5, 5, 4, 2);
  table.AddRow(Layout::CTableRowOptions());
  table.AddCell(w.Cell(0), Layout::CLayoutOptions(), Core::kOwned);
  table.AddCell(w.Cell(1), Layout::CLayoutOptions(), Core::kOwned);
  table.AddRow(Layout::CTableRowOptions());
  table.AddCell(w.Cell(2), Layout::CLayoutOptions(), Core::kOwned);
  table.AutoLayout(C2DFloatPoint(0.0, 0.0));
  // Columns are 40 and 60 wide, rows 20 and 30 high: 5 + 40 + 4 + 60 + 5 = 114 and 5 + 20 + 2 + 30
  // + 5 = 62.
  EXPECT_EQ(table.GetSize(), C2DSize(114, 62));
  EXPECT_EQ(w.widgets[0]->GetPosition(), C2DPoint(5, 5));
  // Second column at 5 + 40 + 4 = 49, centred in the 20 high row at 5 + 5 = 10.
  EXPECT_EQ(w.widgets[1]->GetPosition(), C2DPoint(49, 10));
  // Centred in the 40 wide column at 5 + 5 = 10, in the second row at 5 + 20 + 2 = 27.
  EXPECT_EQ(w.widgets[2]->GetPosition(), C2DPoint(10, 27));
}

TEST(LightWidgetLayoutCell, UnitsBecomePixelsByTheAbsoluteScale) {
  CWidgets w({{100, 40}});
  Layout::CGroupLayoutCell parent(0, 0, 0, 0, 0, Layout::kVertical);
  parent.SetScaleFactor(2.0);
  CLightWidgetLayoutCell* cell = w.Cell(0);
  parent.AddCell(cell, Layout::CLayoutOptions(), Core::kOwned);
  parent.AutoLayout(C2DFloatPoint(0.0, 0.0));
  // The cell measures in units: the widget's 100 x 40 pixels at scale 2 are 50 x 20. The factor is
  // set on the parent and applies to the cell below it.
  EXPECT_EQ(cell->GetSize(), C2DSize(50, 20));
  EXPECT_EQ(w.widgets[0]->GetSize(), C2DSize(100, 40));

  // The offset moves the widget, and its child cells are laid out inside it.
  cell->SetOffset(Core::C2DVector(3, 4));
  // The origin counts as pixels and the offset as units: 10 + 3 * 2 = 16 and 20 + 4 * 2 = 28.
  cell->AutoPosition(C2DFloatPoint(10.0, 20.0), C2DPoint(0, 0));
  EXPECT_EQ(w.widgets[0]->GetPosition(), C2DPoint(16, 28));
}

TEST(LightWidgetLayoutCell, TheWidgetsOwnSizeChangesReachTheLayout) {
  CWidgets w({{10, 10}, {20, 20}});
  Layout::CGroupLayoutCell column(0, 0, 0, 0, 0, Layout::kVertical);
  CLightWidgetLayoutCell* follows = w.Cell(0);
  CLightWidgetLayoutCell* resizable = w.Cell(1);
  resizable->SetFixedSize(C2DSize(20, 20));
  resizable->resizeEnabled = true;
  column.AddCell(follows, Layout::CLayoutOptions(), Core::kOwned);
  column.AddCell(resizable, Layout::CLayoutOptions(), Core::kOwned);
  // From here on the test calls no AutoLayout(); the sizes below come from the automatic
  // recompute.
  column.SetAutoRecompute(true, true);
  EXPECT_EQ(column.GetSize(), C2DSize(20, 30));

  w.widgets[0]->SetSize(C2DSize(30, 10));  // the fixed size follows
  EXPECT_EQ(column.GetSize(), C2DSize(30, 30));
  w.widgets[1]->SetSize(C2DSize(20, 40));  // forced
  EXPECT_EQ(resizable->GetSize(), C2DSize(20, 40));
  // Width from the wider first widget, height 10 + 40 = 50.
  EXPECT_EQ(column.GetSize(), C2DSize(30, 50));
  // Centred in the column's new width at (30 - 20) / 2 = 5, below the first widget's 10.
  EXPECT_EQ(w.widgets[1]->GetPosition(), C2DPoint(5, 10));
}

TEST(LightWidgetLayoutCell, TheSizeTheCellAppliesItselfForcesNothing) {
  CWidgets w({{10, 10}});
  Layout::CGroupLayoutCell row(100, 10, 0, 0, 0, Layout::kHorizontal);
  // The row keeps the size it is given instead of shrinking to the widget, so the flexible cell
  // has space to fill.
  row.SetAutoSize(false);
  CLightWidgetLayoutCell* cell = w.Cell(0);
  cell->resizeEnabled = true;
  Layout::CLayoutOptions flex;
  flex.SetFlexValue(1.0f);
  row.AddCell(cell, flex, Core::kOwned);
  row.SetAutoRecompute(true, true);
  // Giving the widget this size makes it report a size change of its own, which the cell must not
  // take for a request from outside.
  EXPECT_EQ(w.widgets[0]->GetSize(), C2DSize(100, 10));
  row.SetFixedSize(C2DSize(200, 10));  // not held at 100 by a forced size
  EXPECT_EQ(w.widgets[0]->GetSize(), C2DSize(200, 10));

  // Without automatic recompute the cell stops listening to its widget.
  row.SetAutoRecompute(false, false);
  w.widgets[0]->SetSize(C2DSize(50, 10));
  // The widget is now 50 wide, but the cell keeps the 200 from the last layout.
  EXPECT_EQ(cell->GetSize(), C2DSize(200, 10));
}

TEST(LightWidgetLayoutCell, AHiddenCellHidesItsWidget) {
  CWidgets w({{10, 10}});
  Layout::CGroupLayoutCell column(0, 0, 0, 0, 0, Layout::kVertical);
  CLightWidgetLayoutCell* cell = w.Cell(0);
  column.AddCell(cell, Layout::CLayoutOptions(), Core::kOwned);
  column.Display(false);
  column.AutoLayout(C2DFloatPoint(0.0, 0.0));
  EXPECT_FALSE(w.widgets[0]->GetShow());
  cell->Show(true);
  // The cell is switched on, but the column above it is still off, and the widget follows the two
  // together. The cell's GetShow() reports its own flag alone.
  EXPECT_FALSE(w.widgets[0]->GetShow());
  EXPECT_TRUE(cell->GetShow());
  column.Display(true);
  // Carries the column's new visibility down to the widget without a new layout.
  column.AutoSetVisibility();
  EXPECT_TRUE(w.widgets[0]->GetShow());
}

}  // namespace
}  // namespace Omber::GUI
