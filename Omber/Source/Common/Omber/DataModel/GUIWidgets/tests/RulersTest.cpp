/*
 * Draws rulers onto a surface that records the text written to it and compares the labels with the
 * expected ones. Labels() sizes the ruler, draws it and gathers position and text pairs, while
 * Expected() builds the same kind of pairs from whole numbers. The tests that compare positions
 * switch text centring off first, so a label's box starts at the axis position itself.
 */
#include <Omber/DataModel/GUIWidgets/Rulers.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/Graphics/tests/support/RecordingSurface.h>
#include <Omber/Graphics/tests/support/TestBitmaps.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace Omber::DataModel::GUIWidgets {
namespace {

using Objects::CParamInfo;

// The labels a ruler writes, each with the x (or y) of its box, sorted.
std::vector<std::pair<double, std::string>> Labels(CGUIRulerGraphics& ruler, int width, int height,
                                                   bool vertical = false) {
  ruler.SetSize(Core::C2DSize(width, height));
  auto bitmap = Graphics::Testing::MakeBitmap(width, height, 0u);
  Graphics::Testing::CRecordingSurface surface(*bitmap);
  ruler.Draw(surface);
  std::vector<std::pair<double, std::string>> labels;
  for (auto const& written : surface.written)
    labels.push_back({vertical ? written.matrix.y0 : written.matrix.x0, written.text});
  // Sorting by position makes the result independent of the order in which the ruler writes its
  // labels.
  std::sort(labels.begin(), labels.end());
  return labels;
}

std::vector<std::pair<double, std::string>> Expected(std::vector<std::pair<double, int>> const& labels) {
  std::vector<std::pair<double, std::string>> expected;
  // The ruler's label text ends in a space, so the expected text needs one too.
  for (auto const& [at, value] : labels) expected.push_back({at, std::to_string(value) + " "});
  return expected;
}

TEST(Ruler, LabelsStandOnTheAxisPositionsFromTheDefaultBothWays) {
  // A default of 0 lets the labels run one way from the end, 5 makes them run both ways from the
  // middle. The labels must be the same.
  for (double defaultValue : {0.0, 5.0}) {
    CParamInfo info(Objects::kParamTypeInteger, 0, 10, defaultValue);
    CGUIRuler ruler(&info);
    ruler.GetRulerGraphics().SetCenterText(false);
    std::vector<std::pair<double, int>> expected;
    // A width of 101 puts the last position at pixel 100, so value v stands at 100 * v / 10: 7 is
    // at 70.
    for (int v = 0; v <= 10; ++v) expected.push_back({10.0 * v, v});
    EXPECT_EQ(Labels(ruler.GetRulerGraphics(), 101, 20), Expected(expected)) << defaultValue;
  }
}

TEST(Ruler, MarginKeepsTheEndsFree) {
  CParamInfo info(Objects::kParamTypeReal, 0, 1, 0);
  CGUIRuler ruler(&info);
  ruler.GetConfig().SetPositionsCount(2);
  ruler.GetRulerGraphics().SetCenterText(false);
  // The margin is taken off both ends: of the positions 0 to 100, the labels get 10 to 90.
  ruler.GetRulerGraphics().SetMargin(10);
  auto const labels = Labels(ruler.GetRulerGraphics(), 101, 20);
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0].first, 10.0);
  EXPECT_EQ(labels[1].first, 90.0);
}

TEST(Ruler, VerticalLabelsRunUpAndNothingIsDrawnWithoutAParameter) {
  CParamInfo info(Objects::kParamTypeInteger, 0, 1, 0);
  CGUIRuler ruler(&info);
  ruler.GetRulerGraphics().SetOrientation(Core::kVertical);
  ruler.GetRulerGraphics().SetCenterText(false);
  // The higher value is at the top, with the smaller y. The two labels are 100 px apart in a
  // height of 101.
  EXPECT_EQ(Labels(ruler.GetRulerGraphics(), 30, 101, true), Expected({{1.0, 1}, {101.0, 0}}));
  CGUIRuler none;
  EXPECT_TRUE(Labels(none.GetRulerGraphics(), 101, 20).empty());
}

}  // namespace
}  // namespace Omber::DataModel::GUIWidgets
