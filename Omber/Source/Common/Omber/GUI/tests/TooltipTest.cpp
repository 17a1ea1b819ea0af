// Tool-tip areas over a view widget and over light widgets inside it, asked
// the way the system asks when the pointer rests (the null backend's
// ToolTipAt), with window points of a 200 x 100 window whose view widget
// fills it (window y = 99 - widget y).

#include <Omber/Core/Value.h>
#include <Omber/GUI/Native/Tooltip.h>
#include <Omber/GUI/Native/Widget.h>
#include <Omber/GUI/tests/GUITestDoubles.h>
#include <Omber/GUI/tests/NativeTestObjects.h>

#include <Platform/AppKit/NSView.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace Omber::GUI::Widgets {
namespace {

using Testing::CPlainWidget;

using Core::C2DPoint;
using Core::C2DSize;
using Testing::CTestWidget;

class TooltipTest : public Testing::CHostWindowTest {
 protected:
  TooltipTest() : CHostWindowTest(200, 100) {}

  // The tip over a point of the widget, nullopt when none.
  std::optional<std::string> TipAt(int x, int y) {
    const auto answer = pf::appkit::ToolTipAt(window_, NSMakePoint(x + 0.5, 99 - y + 0.5));
    return answer ? std::optional<std::string>(answer->text) : std::nullopt;
  }

  Testing::CInputManagerStandIn manager_;
};

TEST_F(TooltipTest, AWholeWidgetAreaFollowsTheWidgetAndReadsTheTextWhenAsked) {
  Core::TValue<const char*> text;
  text.SetValue("Gain");
  CTooltipBase tooltip(&text, kTooltipPlain, Core::kNotOwned);
  host_.SetSize(C2DSize(100, 50));
  ASSERT_TRUE(tooltip.Create(host_));
  EXPECT_TRUE(host_.IsMouseSensitive());
  EXPECT_EQ(TipAt(10, 10), "Gain");
  EXPECT_EQ(TipAt(150, 10), std::nullopt);
  text.SetValue("Gain (dB)");  // nothing listens: the next question reads it
  EXPECT_EQ(TipAt(10, 10), "Gain (dB)");
  text.SetValue(nullptr);
  EXPECT_EQ(TipAt(10, 10), "");
  text.SetValue("Gain");

  host_.SetSize(C2DSize(200, 100));  // the rectangle grows with the widget
  EXPECT_EQ(TipAt(150, 10), "Gain");
  host_.Show(false);
  EXPECT_EQ(TipAt(150, 10), std::nullopt);
  host_.Show(true);

  tooltip.Destroy();
  EXPECT_EQ(TipAt(10, 10), std::nullopt);
  ASSERT_TRUE(tooltip.Create(host_));  // the area stays for a new Create
  EXPECT_EQ(TipAt(10, 10), "Gain");
}

// Light widgets: a, made by Create, takes the default text; b, added before
// Create with its own (owned) text, is registered by Create; c, added after,
// at once. The areas follow size, position and visibility, and a point that
// the light widget does not take shows nothing.
TEST_F(TooltipTest, LightWidgetAreasFollowTheirWidgetsAndAnswerOnlyWhereTheyAreHit) {
  CTestWidget a(C2DSize(20, 20)), b(C2DSize(0, 20)), c(C2DSize(20, 20));
  for (CTestWidget* light : {&a, &b, &c}) light->SetParent(host_, manager_);
  a.MoveTo(C2DPoint(10, 10));
  b.MoveTo(C2DPoint(50, 10));
  c.MoveTo(C2DPoint(90, 10));
  a.graphics.hole = true;  // (0, 0) of a is transparent
  Core::TValue<const char*> text;
  text.SetValue("default");
  CTooltipBase tooltip(&text, kTooltipBalloon, Core::kNotOwned);
  auto* bText = new Core::TValue<const char*>;
  bText->SetValue("b");
  tooltip.AddLightWidgetArea(b, bText, Core::kOwned);
  EXPECT_EQ(TipAt(55, 15), std::nullopt);  // not attached yet

  ASSERT_TRUE(tooltip.Create(a));
  ASSERT_TRUE(tooltip.Create(a));  // one area for a, still
  Core::TValue<const char*> cText;
  cText.SetValue("c");
  tooltip.AddLightWidgetArea(c, &cText, Core::kNotOwned);

  struct Case {
    C2DPoint point;
    std::optional<std::string> expected;
  };
  auto check = [&](const char* what, std::initializer_list<Case> cases) {
    for (const Case& k : cases)
      EXPECT_EQ(TipAt(k.point.x, k.point.y), k.expected) << what << " at " << k.point.x;
  };
  check("at first", {{{15, 15}, "default"},
                     {{10, 10}, std::nullopt},  // a's transparent corner
                     {{55, 15}, std::nullopt},  // b has no width yet
                     {{95, 15}, "c"},
                     {{150, 15}, std::nullopt}});
  b.SetSize(C2DSize(20, 20));
  a.Show(false);
  c.MoveTo(C2DPoint(120, 10));
  check("after changes",
        {{{15, 15}, std::nullopt}, {{55, 15}, "b"}, {{95, 15}, std::nullopt}, {{125, 15}, "c"}});
  a.Show(true);
  check("shown again", {{{15, 15}, "default"}});

  tooltip.CleanUp(false);  // unregistered, kept
  check("cleaned up", {{{15, 15}, std::nullopt}, {{55, 15}, std::nullopt}});
  ASSERT_TRUE(tooltip.DoCreate(host_));
  check("created again", {{{15, 15}, "default"}, {{55, 15}, "b"}});
}

TEST_F(TooltipTest, CreateFailsWithoutANativeWidgetToAttachTo) {
  // The refused light widget keeps its area, which reaches it again when the
  // tooltip goes: it must outlive the tooltip.
  CTestWidget orphan(C2DSize(20, 20));
  CTooltipBase tooltip(nullptr, kTooltipPlain, Core::kNotOwned);
  EXPECT_FALSE(tooltip.Create(orphan));
  Testing::CTestWindow window;
  EXPECT_FALSE(tooltip.Create(static_cast<IWindow&>(window)));
  // Without any text, an attached area shows nothing.
  ASSERT_TRUE(tooltip.Create(host_));
  EXPECT_EQ(TipAt(10, 10), std::nullopt);
}

}  // namespace
}  // namespace Omber::GUI::Widgets
