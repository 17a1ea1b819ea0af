// What a whole skin load spends, through the skin widget: widgets charged to the skin's memory, and
// collection item bodies that read only the skin's folders.
#include <Omber/AppEngine/SkinParser/SkinLoadBudget.h>
#include <Omber/AppEngine/SkinParser/SkinLoadingReport.h>
#include <Omber/AppEngine/SkinUI/GUISkinWidget.h>
#include <Omber/AppEngine/SkinUI/tests/GUISkinTestHarness.h>
#include <Omber/GUI/Native/FrameWindow.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace Omber::AppEngine {
namespace {

using ::testing::AnyOf;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// The loading report's texts.
class CReportRecorder : public virtual SkinUtils::IMessageBoxPresenter {
 public:
  CReportRecorder() { SkinUtils::SetMessageBoxPresenter(this); }
  ~CReportRecorder() override { SkinUtils::SetMessageBoxPresenter(nullptr); }
  void Show(SkinUtils::EReportKind, char const*, char const* text, objc_object*) override { texts += text; }
  std::string texts;
};

class GUISkinBudgetTest : public ::testing::Test {
 protected:
  System::Testing::CTempFolder folder_;
};

TEST_F(GUISkinBudgetTest, SkinsThatBuildTooManyWidgetsFailFastNamingTheCeiling) {
  struct CCase {
    char const* name;
    std::string skin;
  };
  CCase const cases[] = {
      {"many texts", "<SKIN><REPEAT count=\"100000\"><TEXT value=\"x\"/></REPEAT></SKIN>"},
      {"a collection of many items",
       "<SKIN><COLUMN><COLLECTION id=\"c\" count=\"4096\"><REPEAT count=\"10\"><TEXT value=\"x\"/></REPEAT>"
       "</COLLECTION></COLUMN></SKIN>"},
  };
  for (CCase const& c : cases) {
    std::string const path = folder_ / "skin.xml";
    std::ofstream(path) << c.skin;
    CReportRecorder report;
    CGUISkinWidget widget(nullptr);
    EXPECT_FALSE(widget.LoadSkin(path.c_str(), 1.0)) << c.name;
    // Whichever of the skin's ceilings comes first on this build: its memory (widgets are charged) or its
    // load's processor time.
    EXPECT_THAT(report.texts,
                AnyOf(HasSubstr("Too much memory at 'TEXT': the skin needs more than 256 MiB of "
                                "memory; loading stopped"),
                      HasSubstr("Too much processor time at '")))
        << c.name;
  }
}

// The layout of a widget's text is charged to the skin's memory before it is made (40 bytes a byte
// of its text): a text whose layout would pass the skin's ceiling fails the load at once, naming the
// ceiling, one line or wrapped.
TEST_F(GUISkinBudgetTest, ATextWhoseLayoutPassesTheSkinsMemoryFailsTheLoad) {
  std::string const text(8 << 20, 'x');
  for (char const* attributes : {"", " width=\"400\""}) {
    std::string const path = folder_ / "skin.xml";
    std::ofstream(path) << "<SKIN><TEXT value=\"" << text << "\"" << attributes << "/></SKIN>";
    CReportRecorder report;
    CGUISkinWidget widget(nullptr);
    EXPECT_FALSE(widget.LoadSkin(path.c_str(), 1.0)) << attributes;
    EXPECT_THAT(report.texts, HasSubstr("Too much memory")) << attributes;
  }
}

// The widget elements, each with what it connects to (the objects that StopsInTheMiddle's skin
// declares).
struct CWidgetElement {
  char const* tag;
  char const* attributes;
};
CWidgetElement const kWidgetElements[] = {
    {"TEXT", "value=\"x\""},
    {"TEXT", "string_id=\"s\""},
    {"TEXT_FIELD", "string_id=\"s\""},
    {"TEXT_EDIT_BOX", "string_id=\"s\""},
    {"WIDGET", ""},
    {"IMAGE", "image=\"missing.png\""},
    {"PARAM_TEXT", "param_id=\"p\""},
    {"PARAM_TEXT_CONTROL", "param_id=\"p\""},
    {"PARAM_TEXT_EDIT_BOX", "param_id=\"p\""},
    {"INVISIBLE_PARAM_BUTTON", "param_id=\"p\""},
    {"INVISIBLE_PARAM_TOGGLE_SWITCH", "param_id=\"p\""},
    {"INVISIBLE_PARAM_KNOB", "param_id=\"p\""},
    {"INVISIBLE_PARAM_SLIDER", "param_id=\"p\""},
    {"INVISIBLE_PARAM_MENU_BUTTON", "param_id=\"p\""},
    {"XY_PARAM_PAD", "x_param_id=\"p\" y_param_id=\"p\""},
    {"IMAGE_PARAM_BUTTON", "param_id=\"p\""},
    {"IMAGE_PARAM_TOGGLE_SWITCH", "param_id=\"p\""},
    {"IMAGE_PARAM_KNOB", "param_id=\"p\""},
    {"IMAGE_PARAM_SLIDER", "param_id=\"p\""},
    {"IMAGE_PARAM_METER", "param_id=\"p\""},
    {"IMAGE_PARAM_LINEAR_METER", "param_id=\"p\""},
    {"IMAGE_PARAM_MENU_BUTTON", "param_id=\"p\""},
    {"IMAGE_ACTION_BUTTON", ""},
    {"INVISIBLE_ACTION_BUTTON", ""},
    {"XYZ_PARAM_CLICK_PAD", "x_param_id=\"p\""},
    {"XYZ_PARAM_SCRATCH_PAD", "x_param_id=\"p\""},
    {"XYZ_IMAGE_PARAM_JOYSTICK", "x_param_id=\"p\""},
    {"XY_ZOOM_SELECT_PAD", ""},
    {"SYSTEM_PARAM_CHECKBOX", "param_id=\"p\""},
    {"SYSTEM_PARAM_DROPDOWN_LIST", "param_id=\"p\""},
    {"SYSTEM_ACTION_BUTTON", ""},
    {"RULER", ""},
    {"COLOR_SCALE", ""},
    {"CURVE_GRID", ""},
    {"CURVE_XSCALE", ""},
    {"CURVE_YSCALE", ""},
    {"CURVE_GRAPH", ""},
    {"XY_CURVES_GRAPH", ""},
    {"CURVE_OVER_TIME_COLOR_MAP", ""},
    {"SURFACE_COLORMAP_2DPLOT", ""},
    {"GRID", ""},
    {"svg", "width=\"4\" height=\"4\""},
    {"VIEW_3D", ""},
    {"OUIML_WIDGET", ""},
    {"WINDOW", ""},
};

// Builds, through the element handler, a skin that replays a template of two `element`s four times,
// inside a light widget (its parent takes each widget) or at the top (an adapter takes it), on a
// budget that stops the load in the middle; the load's errors.
std::vector<std::string> StopsInTheMiddle(std::string const& element, bool inLightWidget,
                                          CSkinLoadBudget::CLimits const& limits, long long memory) {
  Testing::CHarness harness;
  harness.parser.SetLoadBudget(std::make_shared<CSkinLoadBudget>(
      limits,
      std::make_shared<Core::CWorkBudget>(
          CSkinLoadBudget::kLoadTime, std::make_shared<Core::CMemoryAccount>(memory), "the skin's load")));
  std::string body =
      "<TEMPLATE id=\"T\">" + element + element + "</TEMPLATE><REPEAT count=\"4\"><T/></REPEAT>";
  if (inLightWidget) body = "<WIDGET>" + body + "</WIDGET>";
  EXPECT_FALSE(
      harness.Build("<PARAM id=\"p\"/><STRING id=\"s\"/>" + body,
                    [](CSkinUIElementsHandler&, Containers::IConstNamedAttributes const&) { return true; }))
      << element;
  return harness.Errors();
}

// A load that stops at the skin's memory ceiling stops in the middle of an element's handler, between
// making the element's widget and handing it to its parent (the widget's charge is refused), here in
// the middle of a template's replay. Every widget made is released all the same, with the skin:
// LeakSanitizer checks that at the end of the sanitized build's test.
TEST_F(GUISkinBudgetTest, ALoadStoppedAtTheMemoryCeilingReleasesEveryWidgetItMade) {
  for (CWidgetElement const& e : kWidgetElements) {
    std::string const element = std::string("<") + e.tag + " " + e.attributes + "/>";
    for (bool const inLightWidget : {true, false}) {
      // Room for four widgets.
      EXPECT_THAT(StopsInTheMiddle(element, inLightWidget, CSkinLoadBudget::kDefaultLimits,
                                   4 * CSkinLoadBudget::kWidgetCost),
                  Contains(HasSubstr(std::string("Too much memory at '") + e.tag + "'")))
          << element << (inLightWidget ? " in a light widget" : " at the top");
    }
  }
}

// A formula "scaling" is read by every element twice: for its text settings, before its widget is
// made, and for its cell, after. A load whose formula text runs out at one of these reads leaves no
// widget and no cell behind, layout cells included.
TEST_F(GUISkinBudgetTest, ALoadStoppedInTheMiddleOfACellsSetUpReleasesTheCellAndItsWidget) {
  std::vector<CWidgetElement> elements(std::begin(kWidgetElements), std::end(kWidgetElements));
  for (char const* tag : {"ROW", "COLUMN", "LAYER_STACK", "CELL", "TABLE"}) elements.push_back({tag, ""});
  for (CWidgetElement const& e : elements) {
    std::string const element = std::string("<") + e.tag + " " + e.attributes + " scaling=\"1+0\"/>";
    for (bool const inLightWidget : {true, false}) {
      // Room for one to four formulas: the load stops at the second element's text settings or cell,
      // or at the third's.
      for (int formulas = 1; formulas <= 4; ++formulas) {
        CSkinLoadBudget::CLimits limits = CSkinLoadBudget::kDefaultLimits;
        limits[CSkinLoadBudget::kFormulaText] = formulas * (CSkinLoadBudget::kFormulaSetupCost + 3);
        EXPECT_THAT(StopsInTheMiddle(element, inLightWidget, limits, CSkinLoadBudget::kMaxMemory),
                    Contains(HasSubstr(std::string("Too much formula text at '") + e.tag + "'")))
            << element << (inLightWidget ? " in a light widget" : " at the top") << ", " << formulas
            << " formulas";
      }
    }
  }
}

// A collection item's body replays inside its skin's folders: an INCLUDE there, even one whose path
// an item builds, reads only what the skin itself may read.
TEST_F(GUISkinBudgetTest, ACollectionItemReadsOnlyTheSkinsFolders) {
  folder_.File("outside.xml", "<TEXT value=\"outside\"/>");
  folder_.File("skin/part.xml", "<WIDGET width=\"7\" height=\"5\"/>");
  std::string const path = folder_ / "skin/skin.xml";
  struct CCase {
    char const* file;
    bool loads;
  };
  CCase const cases[] = {{"part.xml", true}, {"../outside.xml", false}};
  for (CCase const& c : cases) {
    std::ofstream(path) << "<SKIN><ROW><COLLECTION id=\"c\" count=\"1\"><INCLUDE file=\"" << c.file
                        << "\"/></COLLECTION></ROW></SKIN>";
    CReportRecorder report;
    CGUISkinWidget widget(nullptr);
    EXPECT_EQ(widget.LoadSkin(path.c_str(), 1.0), c.loads) << c.file << report.texts;
    if (c.loads) {
      EXPECT_THAT(report.texts, Not(HasSubstr("Error")));
    } else {
      EXPECT_THAT(report.texts, HasSubstr("outside.xml: file lies outside the skin's folders"));
    }
  }
}

}  // namespace
}  // namespace Omber::AppEngine
