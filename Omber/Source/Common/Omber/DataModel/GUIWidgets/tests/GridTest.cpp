/*
 * Paints grids into small bitmaps and compares the colours met along one row or column with an
 * expected map. Main, origin and sub-division lines get distinct colours, so one map shows both
 * where a line is and which kind it is. The last test reads the overflow of a zoomed grid without
 * drawing.
 */
#include <Omber/DataModel/GUIWidgets/Grid.h>
#include <Omber/DataModel/GUIWidgets/tests/GraphTestSupport.h>
#include <Omber/DataModel/Objects/ParamInfo.h>

#include <gtest/gtest.h>

#include <map>

namespace Omber::DataModel::GUIWidgets {
namespace {

using Objects::CParamInfo;
using Testing::CPicture;

constexpr std::uint32_t kMain = 0xFFFF0000u, kOrigin = 0xFF00FF00u, kSub = 0xFF0000FFu;

void Colour(CGridGraphics& grid) {
  grid.SetColor(Core::CColor(255, 0, 0));
  grid.SetOriginColor(Core::CColor(0, 255, 0));
  grid.SetSubDivisionColor(Core::CColor(0, 0, 255));
}

// The colour of each painted column along row `y` (or of each painted row
// along column `x`).
std::map<int, std::uint32_t> AlongRow(CPicture const& picture, int width, int y) {
  std::map<int, std::uint32_t> columns;
  for (int x = 0; x < width; ++x) {
    // Transparent pixels are left out, so comparing maps also catches stray lines.
    if (picture.At(x, y) != 0) columns[x] = picture.At(x, y);
  }
  return columns;
}
std::map<int, std::uint32_t> AlongColumn(CPicture const& picture, int height, int x) {
  std::map<int, std::uint32_t> rows;
  for (int y = 0; y < height; ++y) {
    if (picture.At(x, y) != 0) rows[y] = picture.At(x, y);
  }
  return rows;
}

TEST(Grid, MainLinesCountFromTheOriginBothWaysWithSubDivisionsBetween) {
  CParamInfo xInfo(Objects::kParamTypeInteger, 0, 10, 5);
  for (int subDivisions : {0, 1}) {
    CGUIGrid widget(&xInfo, nullptr);
    CGridGraphics& grid = widget.GetGridGraphics();
    Colour(grid);
    grid.ShowY(false);
    grid.SetXSubDivCount(subDivisions);
    CPicture picture(grid, 101, 20);
    std::map<int, std::uint32_t> expected;
    // Ten steps over 101 columns put a line every 10 pixels; the origin value 5 falls on column
    // 50.
    for (int x = 0; x <= 100; x += 10) expected[x] = x == 50 ? kOrigin : kMain;
    if (subDivisions == 1) {
      // One sub-division halves each 10 pixel gap: 5, 15, up to 95.
      for (int x = 5; x <= 95; x += 10) expected[x] = kSub;
    }
    EXPECT_EQ(AlongRow(picture, 101, 10), expected) << subDivisions;
    EXPECT_EQ(picture.PaintedColumns().size(), expected.size());
  }
}

TEST(Grid, YAxisRunsUpFromItsOriginAndXOriginLiesOnTop) {
  CParamInfo xInfo(Objects::kParamTypeInteger, 0, 10, 0);
  CParamInfo yInfo(Objects::kParamTypeInteger, 0, 10, 0);
  CGUIGrid widget(&xInfo, &yInfo);
  CGridGraphics& grid = widget.GetGridGraphics();
  Colour(grid);
  CPicture picture(grid, 101, 101);
  std::map<int, std::uint32_t> rows;
  for (int y = 0; y <= 100; y += 10) rows[y] = kMain;
  // Value 0 is at the bottom, so the origin replaces the main line on row 100.
  rows[100] = kOrigin;
  // Column 0 is the x origin line, drawn over every y line (its ends stop
  // at pixel centres).
  EXPECT_EQ(AlongColumn(picture, 101, 5), rows);
  for (int y = 1; y < 100; ++y) EXPECT_EQ(picture.At(0, y), kOrigin) << y;
  grid.ShowX(false);
  CPicture noX(grid, 101, 101);
  EXPECT_EQ(noX.PaintedRows().size(), 11u);
  // Row 3 lies between the y lines at 0 and 10, so only an x line could paint it.
  EXPECT_TRUE(AlongRow(noX, 101, 3).empty());
}

TEST(Grid, CurveGridReportsTheZoomOverflow) {
  CGUICurveGridViewer widget;
  widget.GetGridGraphics().SetSize(Core::C2DSize(100, 50));
  widget.GetViewer().GetXParamConfig().SetZoomFactor(2.0);
  // 100 x (2 - 1) = 100 pixels beyond the area; the y zoom is untouched.
  EXPECT_DOUBLE_EQ(widget.GetGridGraphics().GetXExtraPixels(), 100.0);
  EXPECT_DOUBLE_EQ(widget.GetGridGraphics().GetYExtraPixels(), 0.0);
}

}  // namespace
}  // namespace Omber::DataModel::GUIWidgets
