// The parameter elements of skins, loaded by a skin widget whose view lives
// in the widget bench's window; input goes through the window as the system
// delivers it.
#include <Omber/AppEngine/SkinParser/SkinLoadingReport.h>
#include <Omber/AppEngine/SkinUI/GUISkinWidget.h>
#include <Omber/DataModel/Collection.h>
#include <Omber/DataModel/Controls/ParamControl.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/DataModel/GUIWidgets/ImageParamMeter.h>
#include <Omber/DataModel/GUIWidgets/ParamTextControl.h>
#include <Omber/DataModel/GUIWidgets/SysParamControls.h>
#include <Omber/DataModel/GUIWidgets/SysStringControls.h>
#include <Omber/DataModel/Objects/Action.h>
#include <Omber/DataModel/Objects/CaptureString.h>
#include <Omber/GUI/Native/NativeControls.h>
#include <Omber/GUI/tests/support/WidgetBench.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace Omber::AppEngine {
namespace {

using GUI::Testing::CWidgetBench;

// The message boxes the loading report shows.
class CBoxRecorder : public virtual SkinUtils::IMessageBoxPresenter {
 public:
  // The presenter is one global slot, and the destructor sets it to null rather than to the
  // previous one. Keep a single recorder alive at a time, and create it before the load whose
  // boxes it should catch.
  CBoxRecorder() { SkinUtils::SetMessageBoxPresenter(this); }
  ~CBoxRecorder() override { SkinUtils::SetMessageBoxPresenter(nullptr); }
  void Show(SkinUtils::EReportKind, char const* title, char const* text, objc_object*) override {
    // Both texts are copied into strings, so a test can read them after the report has finished.
    titles.emplace_back(title);
    texts.emplace_back(text);
  }
  std::vector<std::string> titles;
  std::vector<std::string> texts;
};

// An opaque PNG of the size.
void WritePNG(std::string const& path, int width, int height) {
  // The format has no alpha channel, and the size in pixels is what the frame sizes expected below
  // are worked out from.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0.2, 0.4, 0.6);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
}

// The place and size of a light widget, with the position counted from the skin's root widget. The
// member-wise comparison lets whole lists be compared in one expectation.
struct CRect {
  int x, y, width, height;
  bool operator==(CRect const&) const = default;
};

// Test failures print rectangles through this operator; without it the framework would show raw
// bytes.
std::ostream& operator<<(std::ostream& out, CRect const& r) {
  return out << "(" << r.x << "," << r.y << "," << r.width << "," << r.height << ")";
}

// Loads a skin from a file, shows it in the bench's window and finds its objects by id. References
// and pointers taken from one skin must not be used after the next Load, which replaces the widget
// that holds the model.
class GUISkinParamElementsTest : public ::testing::Test {
 protected:
  // Loads `content` inside "SKIN" (after `model`) and opens its view in the
  // bench's window.
  bool Load(std::string const& content, std::string const& model = "") {
    const std::string path = folder_ / "t.xml";
    std::ofstream(path) << "<SKIN>" << model << content << "</SKIN>";
    // Several tests load one skin after another in a loop; the old view is taken down here before
    // its widget is replaced.
    if (widget_ != nullptr) widget_->Destroy();
    widget_ = std::make_unique<CGUISkinWidget>(nullptr);
    // On failure the widget stays in place without a view, and TearDown still calls Destroy on it.
    if (!widget_->LoadSkin(path.c_str(), 1.0)) return false;
    return widget_->CreateWithOSRef(bench_.GetContent().GetOSRef());
  }
  void TearDown() override {
    // Covers the parameters passed to the bench's Follow. Tests that make their own gesture
    // counter check the balance themselves.
    EXPECT_TRUE(bench_.AllGesturesBalanced());
    if (widget_ != nullptr) widget_->Destroy();
  }
  DataModel::ICaptureParam& Param(char const* id) {
    // The lookup may find nothing, or an object of another type, for which the cast gives null.
    // Both end in the exception below, which fails the test with the id instead of crashing on a
    // null reference.
    Runtime::IDynamicObject* object = widget_->GetSkinUI().GetModel().GetObjects().FindObject(id);
    auto* param = object != nullptr ? static_cast<DataModel::ICaptureParam*>(
                                          object->CastTo(Runtime::TTypeInfo<DataModel::ICaptureParam>::id))
                                    : nullptr;
    if (param == nullptr) throw std::runtime_error(std::string("no parameter ") + id);
    return *param;
  }
  // The parameters of these skins range from 0 to 1: the value is the position.
  double Position(char const* id) { return Param(id).GetValue(); }
  std::vector<CRect> Rectangles() {
    std::vector<CRect> rectangles;
    for (GUI::ILightWidget* light : widget_->GetSkinData().GetLightWidgets()) {
      Core::C2DPoint at = light->GetPosition();
      // A position is relative to the parent, so the offsets of the enclosing widgets are added
      // up. The walk stops at the skin's root widget, whose own position is left out.
      for (GUI::ILightWidget* parent = light->GetParent();
           parent != nullptr && parent != widget_->GetSkinLightWidget(); parent = parent->GetParent()) {
        at.x += parent->GetPosition().x;
        at.y += parent->GetPosition().y;
      }
      const Core::C2DSize size = light->GetGraphics().GetSize();
      rectangles.push_back(CRect{at.x, at.y, size.width, size.height});
    }
    return rectangles;
  }

  System::Testing::CTempFolder folder_;
  // The skin outlives the bench's gesture counters on its parameters.
  std::unique_ptr<CGUISkinWidget> widget_;
  CWidgetBench bench_{200, 200};
};

// The range 0 to 1 makes value and position the same number, and the default of 0 gives clicks and
// drags a known start.
constexpr char kParam[] = "<PARAM id=\"p\" min=\"0\" max=\"1\" default=\"0\"/>";

TEST_F(GUISkinParamElementsTest, AnXYPadWithoutParametersWarnsAndKeepsItsCell) {
  CBoxRecorder boxes;
  ASSERT_TRUE(Load("<XY_PARAM_PAD width=\"50\" height=\"50\"/>"));
  ASSERT_EQ(boxes.titles, std::vector<std::string>{"OUIML Warning"});
  // Searching backwards from position 0 makes this a prefix test, so the file name, the heading
  // and the first warning are all fixed, but not what follows.
  EXPECT_EQ(boxes.texts[0].rfind("There were warnings while loading t.xml:\n- warning: XY_PARAM_PAD, not "
                                 "connected to any parameter (x or y)",
                                 0),
            0u)
      << boxes.texts[0];
  // The unconnected pad still takes up its 50 by 50 cell, so the layout around it would not shift.
  EXPECT_EQ(Rectangles(), std::vector<CRect>{(CRect{0, 0, 50, 50})});
}

TEST_F(GUISkinParamElementsTest, PadsWithoutParametersWarnAndKeepTheirCells) {
  for (char const* tag : {"XYZ_PARAM_CLICK_PAD", "XYZ_PARAM_SCRATCH_PAD", "XYZ_IMAGE_PARAM_JOYSTICK"}) {
    SCOPED_TRACE(tag);
    // A new recorder for each tag keeps the warning of one load out of the next comparison. It is
    // gone before the one after the loop registers itself.
    CBoxRecorder boxes;
    ASSERT_TRUE(Load(std::string("<") + tag + " width=\"50\" height=\"40\"/>"));
    ASSERT_EQ(boxes.titles, std::vector<std::string>{"OUIML Warning"});
    EXPECT_NE(boxes.texts[0].find(std::string(tag) + ", not connected to any parameter (x, y or z)"),
              std::string::npos)
        << boxes.texts[0];
    EXPECT_EQ(Rectangles(), std::vector<CRect>{(CRect{0, 0, 50, 40})});
  }
  CBoxRecorder boxes;
  ASSERT_TRUE(Load("<XY_ZOOM_SELECT_PAD width=\"50\" height=\"40\"/>"));
  EXPECT_TRUE(boxes.texts.empty()) << "the zoom selector does not warn";
}

TEST_F(GUISkinParamElementsTest, AClickPadPutsXAndYAtThePressedPointInOneGesture) {
  ASSERT_TRUE(Load("<XYZ_PARAM_CLICK_PAD x_param_id=\"x\" y_param_id=\"y\" width=\"101\" height=\"101\"/>",
                   "<PARAM id=\"x\" max=\"1\"/><PARAM id=\"y\" max=\"1\"/>"));
  DataModel::Testing::CGestureCounter& gestures = bench_.Follow(Param("x"));
  bench_.Follow(Param("y"));
  // Over 101 pixels the position runs from 0 to 100, so x is 25 / 100 = 0.25. The vertical axis
  // points up: (100 - 75) / 100 = 0.25. The tolerance of 0.011 allows about one pixel.
  bench_.Click(25, 75);
  EXPECT_NEAR(Position("x"), 0.25, 0.011);
  EXPECT_NEAR(Position("y"), 0.25, 0.011);
  // Press and release count as one begin for x; that y also ends what it began is checked in
  // TearDown, since it is followed as well.
  EXPECT_EQ(gestures.begins, 1);
}

TEST_F(GUISkinParamElementsTest, AScratchPadPublishesItsPixelRangesInPixels) {
  ASSERT_TRUE(
      Load("<ROW scaling=\"2\"><XYZ_PARAM_SCRATCH_PAD id=\"s\" x_param_id=\"p\" x_pixel_range=\"50\" "
           "width=\"20\" height=\"20\"/></ROW><WIDGET drag_source_ids=\"s.x_pixel_range\"/>",
           kParam));
  DataModel::ICaptureParam& range = Param("s.x_pixel_range");
  // The range is given as 50 in skin units, and the scaling of 2 turns it into 100 pixels.
  EXPECT_EQ(range.GetValue(), 100.0);
  // A value written at run time is already in pixels and is not scaled again: 30 stays 30.
  range.SetValue(30.0);
  EXPECT_EQ(range.GetValue(), 30.0);
}

TEST_F(GUISkinParamElementsTest, AnXYPadFollowsThePointer) {
  ASSERT_TRUE(Load("<XY_PARAM_PAD x_param_id=\"x\" y_param_id=\"y\" width=\"101\" height=\"101\"/>",
                   "<PARAM id=\"x\" max=\"1\"/><PARAM id=\"y\" max=\"1\"/>"));
  bench_.Follow(Param("x"));
  bench_.Follow(Param("y"));
  // A move without a press is enough for this pad. The result is exact here, 25 / 100 and (100 -
  // 75) / 100, hence the much smaller tolerance than for the click pad.
  bench_.MouseMove(25, 75);
  EXPECT_NEAR(Position("x"), 0.25, 1e-9);
  EXPECT_NEAR(Position("y"), 0.25, 1e-9);
}

TEST_F(GUISkinParamElementsTest, ButtonsStepThroughThePositionsAndLoopUnlessTold) {
  // The strip has two frames of 40 by 40, but the buttons are told to use four positions, so the
  // steps do not depend on the number of frames.
  WritePNG(folder_ / "strip.png", 40, 80);
  struct Case {
    char const* element;
    char const* attributes;
    std::vector<double> positions;
  };
  // Four positions lie at 0, 1/3, 2/3 and 1, and each row lists the value after each click. Where
  // looping is on, the fourth click goes from 1 back to 0; where it is off, it stays at 1. "no"
  // does not stop either button.
  const Case cases[] = {
      {"INVISIBLE_PARAM_BUTTON", "", {1.0 / 3, 2.0 / 3, 1.0, 0.0, 1.0 / 3}},
      {"INVISIBLE_PARAM_BUTTON", "loop=\"no\"", {1.0 / 3, 2.0 / 3, 1.0, 0.0}},
      {"INVISIBLE_PARAM_BUTTON", "loop=\"0\"", {1.0 / 3, 2.0 / 3, 1.0, 1.0}},
      {"INVISIBLE_PARAM_BUTTON", "loop=\"false\"", {1.0 / 3, 2.0 / 3, 1.0, 1.0}},
      {"IMAGE_PARAM_BUTTON", "image=\"strip.png\"", {1.0 / 3, 2.0 / 3, 1.0, 0.0, 1.0 / 3}},
      // Only "false" stops the image button.
      {"IMAGE_PARAM_BUTTON", "image=\"strip.png\" loop=\"0\"", {1.0 / 3, 2.0 / 3, 1.0, 0.0}},
      {"IMAGE_PARAM_BUTTON", "image=\"strip.png\" loop=\"false\"", {1.0 / 3, 2.0 / 3, 1.0, 1.0}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.element) + " " + c.attributes);
    ASSERT_TRUE(Load(std::string("<") + c.element +
                         " param_id=\"p\" positions_count=\"4\" width=\"40\" height=\"40\" " + c.attributes +
                         "/>",
                     kParam));
    // Made after the load, because each load builds a new parameter, and destroyed at the end of
    // the pass, before the next load replaces the skin.
    DataModel::Testing::CGestureCounter gestures(Param("p"));
    std::vector<double> positions;
    for (std::size_t i = 0; i < c.positions.size(); ++i) {
      bench_.Click(20, 20);
      // Rounding to the nearest third gives exactly the doubles written in the table, so the lists
      // can be compared with plain equality.
      positions.push_back(std::round(Position("p") * 3) / 3);
    }
    EXPECT_EQ(positions, c.positions);
    EXPECT_TRUE(gestures.IsBalanced());
    // A click counts as a gesture even when it changes nothing, as the last one does on a button
    // that stops at 1.
    EXPECT_EQ(gestures.begins, static_cast<int>(c.positions.size()));
  }
}

TEST_F(GUISkinParamElementsTest, KnobsCrossTheirRangeOverSixtyPixelsAndPublishTheirPosition) {
  // Five frames: the image knob's positions are its frames.
  WritePNG(folder_ / "knob.png", 40, 200);
  // Neither skin declares a parameter: window.opacity is there without one.
  for (char const* knob : {"<INVISIBLE_PARAM_KNOB id=\"k\" param_id=\"window.opacity\" width=\"40\" "
                           "height=\"40\"/>",
                           "<IMAGE_PARAM_KNOB id=\"k\" param_id=\"window.opacity\" image=\"knob.png\" "
                           "images_count=\"5\"/>"}) {
    SCOPED_TRACE(knob);
    // The spacer puts the knob at y 100 to 140, which leaves room above it for an upward drag of
    // 60 pixels.
    ASSERT_TRUE(Load(std::string("<COLUMN><WIDGET width=\"10\" height=\"100\"/>") + knob +
                     "</COLUMN><WIDGET drag_source_ids=\"k.value\"/>"));
    DataModel::Testing::CGestureCounter gestures(Param("window.opacity"));
    // The drag is relative to the present value, so the start is set to 0 here.
    Param("window.opacity").SetValue(0.0);
    bench_.Press(20, 120);
    // 15 pixels up out of 60 is a quarter of the range. With five frames the positions are 0,
    // 0.25, 0.5, 0.75 and 1, so the image knob can land on it as well.
    bench_.DragTo(20, 105);
    EXPECT_NEAR(Position("window.opacity"), 0.25, 1e-9);
    EXPECT_NEAR(Param("k.value").GetValue(), 0.25, 1e-9) << "the published position is not rounded";
    // 60 pixels above the press at y 120 is the whole range, so the value reaches its maximum.
    bench_.DragTo(20, 60);
    EXPECT_EQ(Position("window.opacity"), 1.0);
    bench_.Release(20, 60);
    EXPECT_EQ(gestures.begins, 1);
    EXPECT_TRUE(gestures.IsBalanced());
  }
}

TEST_F(GUISkinParamElementsTest, ImageWidgetsTakeTheSizeOfOneFrame) {
  WritePNG(folder_ / "strip2.png", 40, 80);
  WritePNG(folder_ / "strip4.png", 40, 160);
  WritePNG(folder_ / "switch.png", 30, 20);
  WritePNG(folder_ / "track.png", 20, 150);
  struct Case {
    char const* element;
    CRect rectangle;
  };
  // Without images_count a strip counts as two frames: 80 / 2 = 40 high, or 40 / 2 = 20 wide when
  // horizontal. Four frames of 160 also give 40. The switch, menu button and action button use the
  // whole picture. For the linear meter and the slider, a given width replaces the picture's,
  // while the height of 150 remains.
  const Case cases[] = {
      {"<IMAGE_PARAM_BUTTON param_id=\"window.opacity\" image=\"strip2.png\"/>", {0, 0, 40, 40}},
      {"<IMAGE_PARAM_BUTTON param_id=\"window.opacity\" image=\"strip4.png\" images_count=\"4\"/>",
       {0, 0, 40, 40}},
      {"<IMAGE_PARAM_BUTTON param_id=\"window.opacity\" image=\"strip2.png\" "
       "image_orientation=\"horizontal\"/>",
       {0, 0, 20, 80}},
      {"<IMAGE_PARAM_KNOB param_id=\"window.opacity\" image=\"strip4.png\" images_count=\"4\"/>",
       {0, 0, 40, 40}},
      {"<IMAGE_PARAM_TOGGLE_SWITCH param_id=\"window.opacity\" image=\"switch.png\"/>", {0, 0, 30, 20}},
      {"<IMAGE_PARAM_MENU_BUTTON param_id=\"window.opacity\" image_hover=\"switch.png\"/>", {0, 0, 30, 20}},
      {"<IMAGE_ACTION_BUTTON image=\"switch.png\"/>", {0, 0, 30, 20}},

      {"<IMAGE_PARAM_METER param_id=\"window.opacity\" image=\"strip2.png\"/>", {0, 0, 40, 40}},
      {"<IMAGE_PARAM_LINEAR_METER param_id=\"window.opacity\" image=\"track.png\" width=\"30\"/>",
       {0, 0, 30, 150}},
      {"<IMAGE_PARAM_SLIDER param_id=\"window.opacity\" image=\"track.png\" width=\"100\"/>",
       {0, 0, 100, 150}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.element);
    CBoxRecorder boxes;
    ASSERT_TRUE(Load(c.element)) << (boxes.texts.empty() ? "" : boxes.texts[0]);
    // The text after the expectation is evaluated only when it fails, and then the list has a
    // first entry, so the index is valid.
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts[0];
    EXPECT_EQ(Rectangles(), std::vector<CRect>{c.rectangle});
  }
}

TEST_F(GUISkinParamElementsTest, AClickOnAnInvisibleSliderMovesToThePointAndTheDragGoesOn) {
  ASSERT_TRUE(
      Load("<INVISIBLE_PARAM_SLIDER param_id=\"p\" orientation=\"horizontal\" width=\"101\" "
           "height=\"20\"/>",
           kParam));
  EXPECT_EQ(Rectangles(), std::vector<CRect>{(CRect{0, 0, 101, 20})});
  DataModel::Testing::CGestureCounter& gestures = bench_.Follow(Param("p"));
  // The slider covers 101 pixels, so the press at 75 gives 75 / 100 = 0.75 at once, without a
  // drag.
  bench_.Press(75, 10);
  EXPECT_NEAR(Position("p"), 0.75, 0.011);
  // The button is still down, so the move to the last pixel, 100 / 100 = 1, belongs to the gesture
  // begun by the press.
  bench_.DragTo(100, 10);
  EXPECT_NEAR(Position("p"), 1.0, 0.011);
  bench_.Release(100, 10);
  EXPECT_EQ(gestures.begins, 1);
}

TEST_F(GUISkinParamElementsTest, AMeterShowsTheFrameOfItsParameter) {
  WritePNG(folder_ / "strip.png", 40, 80);
  ASSERT_TRUE(Load("<IMAGE_PARAM_METER param_id=\"p\" image=\"strip.png\"/>", kParam));
  // The cast checks that the element made an image meter and gives access to its current frame.
  auto* meter = dynamic_cast<DataModel::GUIWidgets::CGUIImageParamMeter*>(
      widget_->GetSkinData().GetLightWidgets().front());
  ASSERT_NE(meter, nullptr);
  // Two frames split the range in the middle: 0.49 still shows frame 0, and 0.5 already shows
  // frame 1.
  for (double value : {0.0, 0.49, 0.5, 1.0}) {
    Param("p").SetValue(value);
    EXPECT_EQ(meter->GetMeterGraphics().GetFrame(), value < 0.5 ? 0 : 1) << value;
  }
}

TEST_F(GUISkinParamElementsTest, AnInvisibleMenuButtonListsThePositionsAndChoosesOne) {
  ASSERT_TRUE(
      Load("<INVISIBLE_PARAM_MENU_BUTTON param_id=\"p\" positions_count=\"5\" value_format=\".2\" "
           "content=\"{value}\" "
           "width=\"40\" height=\"40\"/>",
           kParam));
  DataModel::Testing::CGestureCounter& gestures = bench_.Follow(Param("p"));
  pf::appkit::null::ClearShownMenus();
  // The answer has to be queued before the click, because the menu is opened and answered while
  // the click is being handled. Indices start at 0, so 2 picks the third entry, which is 2 / 4 =
  // 0.5.
  pf::appkit::null::QueueMenuAnswer({2});
  bench_.Click(20, 20);
  ASSERT_EQ(pf::appkit::null::ShownMenus().size(), 1u);
  std::vector<std::string> titles;
  for (pf::appkit::MenuItemInfo const& item : pf::appkit::null::ShownMenus().front().items)
    titles.push_back(item.title);
  // Five positions over 0 to 1 are 0.25 apart, and the format ".2" writes them with two decimals.
  EXPECT_EQ(titles, (std::vector<std::string>{"0.00", "0.25", "0.50", "0.75", "1.00"}));
  EXPECT_EQ(Position("p"), 0.5);
  EXPECT_EQ(gestures.begins, 1);
  // Shown menus and queued answers are global to the null backend and would otherwise carry over
  // into the next test.
  pf::appkit::null::ClearMenuScript();
  pf::appkit::null::ClearShownMenus();
}

TEST_F(GUISkinParamElementsTest, AValueFormatIsFlagsWidthAndPrecisionOnly) {
  struct Case {
    char const* format;
    char const* text;  // of 0.5
  };
  // A format holds neither the percent sign nor the conversion letter. For 0.5, "+06.3" means a
  // sign, zero padding to six characters and three decimals: "+0.500". A null text marks a format
  // that must be refused.
  const Case cases[] = {{".2", "0.50"},     {"", "0.5"},     {"+06.3", "+0.500"}, {"%.2f", nullptr},
                        {".2f%s", nullptr}, {"%n", nullptr}, {"1.2.3", nullptr}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.format);
    CBoxRecorder boxes;
    ASSERT_TRUE(
        Load(std::string("<PARAM_TEXT param_id=\"window.opacity\" content=\"{value}\" value_format=\"") +
             c.format + "\"/>"));
    // Set after the load, so the text read below also shows that the widget follows its parameter.
    Param("window.opacity").SetValue(0.5);
    ASSERT_EQ(widget_->GetSkinData().GetLightWidgets().size(), 1u);
    auto* text = dynamic_cast<DataModel::GUIWidgets::CGUIParamTextWidget*>(
        widget_->GetSkinData().GetLightWidgets().front());
    ASSERT_NE(text, nullptr);
    if (c.text != nullptr) {
      EXPECT_TRUE(boxes.texts.empty());
      EXPECT_STREQ(text->GetTextViewer().GetValue(), c.text);
    } else {
      ASSERT_EQ(boxes.titles, std::vector<std::string>{"OUIML Warning"});
      const std::string warning =
          std::string("PARAM_TEXT, '") + c.format + "' : Invalid value format. Using default.";
      // The warning quotes the refused format as it was written; the load itself still succeeds,
      // and the text falls back to the default format.
      EXPECT_NE(boxes.texts[0].find(warning), std::string::npos) << boxes.texts[0];
      EXPECT_STREQ(text->GetTextViewer().GetValue(), "0.5") << "the default format";
    }
  }
}

TEST_F(GUISkinParamElementsTest, ParamTextsMeasureTheirTextUnlessGivenAWidth) {
  for (char const* element : {"<PARAM_TEXT param_id=\"p\" content=\"A long text\"/>",
                              "<PARAM_TEXT param_id=\"p\" content=\"A long text\" width=\"30\"/>",
                              "<PARAM_TEXT_CONTROL param_id=\"p\" content=\"A long text\"/>"}) {
    SCOPED_TRACE(element);
    ASSERT_TRUE(Load(element, kParam));
    const std::vector<CRect> rectangles = Rectangles();
    ASSERT_EQ(rectangles.size(), 1u);
    // Whether the width is fixed is read from the element text itself, so a new row needs no extra
    // flag.
    const bool fixed = std::string(element).find("width") != std::string::npos;
    if (fixed) {
      EXPECT_EQ(rectangles[0].width, 30);
    } else {
      // The same text measures wider than the 30 pixels of the fixed case, so that case really
      // overrides the measured width.
      EXPECT_GT(rectangles[0].width, 30);
    }
    EXPECT_GT(rectangles[0].height, 0);
  }
}

TEST_F(GUISkinParamElementsTest, AnInvisibleToggleSwitchHoldsTheMaximumWhilePressedAndPublishesIt) {
  ASSERT_TRUE(
      Load("<INVISIBLE_PARAM_TOGGLE_SWITCH id=\"s\" param_id=\"p\" width=\"40\" height=\"30\"/>"
           "<WIDGET drag_source_ids=\"s.pushed\"/>",
           kParam));
  bench_.Follow(Param("p"));
  EXPECT_EQ(Rectangles().front(), (CRect{0, 0, 40, 30}));
  Runtime::IDynamicObject* pushed = widget_->GetSkinUI().GetModel().GetObjects().FindObject("s.pushed");
  ASSERT_NE(pushed, nullptr);
  // The published state can be read but not written: the cast to the writable interface gives
  // null, while the read-only one below succeeds.
  EXPECT_EQ(pushed->CastTo(Runtime::TTypeInfo<DataModel::ICaptureParam>::id), nullptr) << "read only";
  auto* pushedParam = static_cast<DataModel::IConstCaptureParam*>(
      pushed->CastTo(Runtime::TTypeInfo<DataModel::IConstCaptureParam>::id));
  ASSERT_NE(pushedParam, nullptr);
  // Pressed and released in two steps, so that the held state can be checked in between: 1 while
  // down, back to 0 after the release.
  bench_.Press(10, 10);
  EXPECT_EQ(Position("p"), 1.0);
  EXPECT_EQ(pushedParam->GetValue(), 1.0);
  bench_.Release(10, 10);
  EXPECT_EQ(Position("p"), 0.0);
  EXPECT_EQ(pushedParam->GetValue(), 0.0);
}

TEST_F(GUISkinParamElementsTest, ASystemCheckBoxSetsOneThenZeroEachInOneGesture) {
  ASSERT_TRUE(Load("<SYSTEM_PARAM_CHECKBOX param_id=\"p\"/>", kParam));
  DataModel::Testing::CGestureCounter& gestures = bench_.Follow(Param("p"));
  // System controls are native widgets and are listed apart from the light widgets that Rectangles
  // walks through.
  std::vector<GUI::IWidget*> natives = widget_->GetSkinData().GetGUIWidgets();
  ASSERT_EQ(natives.size(), 1u);
  auto* box = dynamic_cast<GUI::CWidget*>(natives[0]);
  ASSERT_NE(box, nullptr);
  const Core::C2DSize size = box->GetSize();
  ASSERT_GT(size.width, 0);
  // The size comes from the system control, so the click point is computed from it; the box sits
  // at the skin's origin.
  bench_.Click(size.width / 2, size.height / 2);
  EXPECT_EQ(Position("p"), 1.0);
  EXPECT_EQ(gestures.begins, 1);
  // The second click clears the box and makes a gesture of its own, so the count goes from 1 to 2.
  bench_.Click(size.width / 2, size.height / 2);
  EXPECT_EQ(Position("p"), 0.0);
  EXPECT_EQ(gestures.begins, 2);
}

TEST_F(GUISkinParamElementsTest, AtScaleTwoACheckBoxKeepsItsNaturalSizeAndAButtonDoubles) {
  // Controls made without a skin give the natural sizes to compare with, so no platform-dependent
  // numbers are written here.
  const Core::C2DSize box = DataModel::GUIWidgets::CGUISysParamCheckBox().GetSize();
  const Core::C2DSize button = DataModel::GUIWidgets::CGUISysActionButton().GetSize();
  ASSERT_GT(box.width, 0);
  // The button names the Popup action of a menu that is declared after it.
  ASSERT_TRUE(Load(
      "<ROW scaling=\"2\"><SYSTEM_PARAM_CHECKBOX param_id=\"p\"/>"
      "<SYSTEM_PARAM_CHECKBOX param_id=\"p\" width=\"50\"/><SYSTEM_ACTION_BUTTON action=\"m.Popup\"/></ROW>"
      "<POPUP_MENU id=\"m\"/>",
      kParam));
  std::vector<GUI::IWidget*> natives = widget_->GetSkinData().GetGUIWidgets();
  ASSERT_EQ(natives.size(), 3u);
  EXPECT_EQ(dynamic_cast<GUI::CWidget&>(*natives[0]).GetSize(), box);
  // A width given in the skin is scaled, 50 * 2 = 100, unlike the natural size of the first box.
  EXPECT_EQ(dynamic_cast<GUI::CWidget&>(*natives[1]).GetSize().width, 100);
  EXPECT_EQ(dynamic_cast<GUI::CWidget&>(*natives[2]).GetSize(),
            Core::C2DSize(button.width * 2, button.height * 2));
}

TEST_F(GUISkinParamElementsTest, ASystemDropDownListListsTheTextsOfAnEnumerationAndChoosesOne) {
  ASSERT_TRUE(Load("<SYSTEM_PARAM_DROPDOWN_LIST param_id=\"e\"/>",
                   "<PARAM id=\"e\" type=\"enumeration\" enum_values=\"Low;Mid;High\"/>"));
  DataModel::Testing::CGestureCounter& gestures = bench_.Follow(Param("e"));
  std::vector<GUI::IWidget*> natives = widget_->GetSkinData().GetGUIWidgets();
  ASSERT_EQ(natives.size(), 1u);
  auto* list = dynamic_cast<GUI::CWidget*>(natives[0]);
  ASSERT_NE(list, nullptr);
  const Core::C2DSize size = list->GetSize();
  pf::appkit::null::ClearShownMenus();
  // Index 1 is the second text, "Mid", and the parameter takes that index as its value.
  pf::appkit::null::QueueMenuAnswer({1});
  bench_.Click(size.width / 2, size.height / 2);
  ASSERT_EQ(pf::appkit::null::ShownMenus().size(), 1u);
  std::vector<std::string> titles;
  for (pf::appkit::MenuItemInfo const& item : pf::appkit::null::ShownMenus().front().items)
    titles.push_back(item.title);
  // The menu titles are the enumeration texts with a space after each.
  EXPECT_EQ(titles, (std::vector<std::string>{"Low ", "Mid ", "High "}));
  EXPECT_EQ(Param("e").GetValue(), 1.0);
  EXPECT_EQ(gestures.begins, 1);
  pf::appkit::null::ClearMenuScript();
  pf::appkit::null::ClearShownMenus();
}

TEST_F(GUISkinParamElementsTest, ASystemActionButtonFollowsItsActionAndRunsIt) {
  // A folder of the skin's own: a skin lists no other.
  std::string const files = folder_.Folder("files");
  // One matching file, so a scan that has run can be told from one that has not by a count of 1
  // instead of 0.
  std::ofstream(files + "/a.wav") << "x";
  ASSERT_TRUE(Load("<SYSTEM_ACTION_BUTTON action=\"scan\"/>",
                   "<COLLECTION id=\"files\"><STRING id=\"$item_id$.name\"/></COLLECTION>"
                   "<ACTION type=\"ScanDirectory\" id=\"scan\" root_path=\"" +
                       files + "\" file_types=\"*.wav\" files_collection_id=\"files\"/>"));
  std::vector<GUI::IWidget*> natives = widget_->GetSkinData().GetGUIWidgets();
  ASSERT_EQ(natives.size(), 1u);
  auto* button = dynamic_cast<GUI::Widgets::CButton*>(natives[0]);
  ASSERT_NE(button, nullptr);
  auto* scan = static_cast<DataModel::Objects::IConstAction*>(
      widget_->GetSkinUI().GetModel().GetObjects().FindObject("scan")->CastTo(
          Runtime::TTypeInfo<DataModel::Objects::IConstAction>::id));
  ASSERT_NE(scan, nullptr);
  // The stock action keeps its own (empty) name; the title follows it.
  EXPECT_STREQ(button->GetTitle(), scan->GetInfo().GetName());
  EXPECT_TRUE(button->IsEnabled()) << "enabled once its action is linked";
  auto* collection = static_cast<DataModel::ICollection*>(
      widget_->GetSkinUI().GetModel().GetObjects().FindObject("files")->CastTo(
          Runtime::TTypeInfo<DataModel::ICollection>::id));
  ASSERT_NE(collection, nullptr);
  // Still empty after the load: the folder is scanned only when the click below runs the action.
  EXPECT_EQ(collection->GetCount(), 0);
  const Core::C2DSize size = button->GetSize();
  bench_.Click(size.width / 2, size.height / 2);
  EXPECT_EQ(collection->GetCount(), 1);
}

// The titles, check marks and sub-menus of a menu the backend was shown.
std::string Describe(std::vector<pf::appkit::MenuItemInfo> const& items) {
  // Builds one line from a menu, so that a whole tree fits in one comparison:
  // "Refresh*;-;More[Plain]" is a checked entry, a separator and an entry with a sub-menu of one.
  std::string text;
  for (pf::appkit::MenuItemInfo const& item : items) {
    if (!text.empty()) text += ";";
    text += item.separator ? "-" : item.title;
    if (item.checked) text += "*";
    // Sub-menus go through the same function, so deeper levels nest their brackets; the check mark
    // of the parent comes before them.
    if (item.hasSubmenu) text += "[" + Describe(item.submenu) + "]";
  }
  return text;
}

// A folder inside the skin's own (a skin lists no other), named as the temporary folders are.
struct CSkinFolder {
  std::string path;
  std::string const& Path() const { return path; }
  std::string operator/(std::string const& relative) const { return path + "/" + relative; }
};

// Adds lookups for actions and strings, and keeps the null backend's global menu state from
// passing between tests.
class GUISkinMenuElementsTest : public GUISkinParamElementsTest {
 protected:
  void SetUp() override {
    // Cleared before as well as after each test, since tests with the other fixture also show
    // menus.
    pf::appkit::null::ClearShownMenus();
    pf::appkit::null::ClearMenuScript();
  }
  void TearDown() override {
    pf::appkit::null::ClearMenuScript();
    pf::appkit::null::ClearShownMenus();
    // The override hides the base version, which must be called to check the gestures and destroy
    // the view.
    GUISkinParamElementsTest::TearDown();
  }
  DataModel::Objects::IConstAction& Action(char const* id) {
    Runtime::IDynamicObject* object = widget_->GetSkinUI().GetModel().GetObjects().FindObject(id);
    auto* action = object != nullptr ? static_cast<DataModel::Objects::IConstAction*>(object->CastTo(
                                           Runtime::TTypeInfo<DataModel::Objects::IConstAction>::id))
                                     : nullptr;
    // As for Param, a missing id and an object of another type both end in an exception that names
    // the id.
    if (action == nullptr) throw std::runtime_error(std::string("no action ") + id);
    return *action;
  }
  char const* String(char const* id) {
    Runtime::IDynamicObject* object = widget_->GetSkinUI().GetModel().GetObjects().FindObject(id);
    auto* string = object != nullptr ? static_cast<DataModel::IConstCaptureString*>(object->CastTo(
                                           Runtime::TTypeInfo<DataModel::IConstCaptureString>::id))
                                     : nullptr;
    if (string == nullptr) throw std::runtime_error(std::string("no string ") + id);
    return string->GetValue();
  }
};

TEST_F(GUISkinMenuElementsTest, APopupMenuListsItsActionsChecksAndSubMenusAndRunsTheChosenAction) {
  CSkinFolder const files{folder_.Folder("files")};
  std::ofstream(files / "a.txt") << "x";
  std::ofstream(files / "b.txt") << "x";
  ASSERT_TRUE(Load("<FILE_SELECT_MENU id=\"fm\" directories=\"" + files.Path() +
                       "\" scan_on_load=\"false\"/>"
                       "<POPUP_MENU id=\"pm\" name=\"Menu\">"
                       "<MENU_ITEM name=\"ignored\" action_id=\"fm.Refresh\" checked_param_id=\"on\"/>"
                       "<MENU_SEPARATOR/>"
                       "<MENU_ITEM name=\"More\" action_id=\"fm.Refresh\"><MENU_ITEM name=\"Plain\" "
                       "checked_param_id=\"off\"/></MENU_ITEM>"
                       "</POPUP_MENU>"
                       "<REQUIRED_OBJECTS object_ids=\"pm.Popup;fm.selected_file_index\"/>",
                   "<PARAM id=\"on\" max=\"1\" default=\"1\"/><PARAM id=\"off\" max=\"1\"/>"));
  DataModel::ICaptureParam& selection = Param("fm.selected_file_index");
  // The maximum is the number of files minus one, so a menu that has not scanned yet gives -1.
  EXPECT_EQ(selection.GetInfo().GetMax(), -1.0) << "not scanned at load";
  EXPECT_STREQ(Action("pm.Popup").GetInfo().GetName(), "Menu");
  DataModel::Testing::CGestureCounter gestures(Param("on"));

  // Index 0 is the first entry, whose action is the Refresh of the file menu; running it is what
  // fills in the selection.
  pf::appkit::null::QueueMenuAnswer({0});
  Action("pm.Popup").Execute();
  ASSERT_EQ(pf::appkit::null::ShownMenus().size(), 1u);
  // An entry with an action shows the action's name, "Refresh", and not its own "ignored". The
  // entry with a sub-menu keeps "More" although it names the same action.
  EXPECT_EQ(Describe(pf::appkit::null::ShownMenus().front().items), "Refresh*;-;More[Plain]");
  // Two files were found, so the highest index is 2 - 1 = 1.
  EXPECT_EQ(selection.GetInfo().GetMax(), 1.0) << "the chosen action ran: two files";

  // The check mark follows its parameter.
  pf::appkit::null::ClearShownMenus();
  pf::appkit::null::QueueMenuNoAnswer();
  Param("on").SetValue(0.0);
  // 0.5 in a range of 0 to 1 is enough for a check mark, so Plain appears checked below while
  // Refresh loses its mark.
  Param("off").SetValue(0.5);
  pf::appkit::null::ClearMenuScript();
  Action("pm.Popup").Execute();
  ASSERT_EQ(pf::appkit::null::ShownMenus().size(), 1u);
  EXPECT_EQ(Describe(pf::appkit::null::ShownMenus().front().items), "Refresh;-;More[Plain*]");
}

TEST_F(GUISkinMenuElementsTest, AFileSelectMenuInsideAPopupIsOneSubMenuEntry) {
  CSkinFolder const files{folder_.Folder("files")};
  std::ofstream(files / "a.txt") << "x";
  std::ofstream(files / "b.txt") << "x";
  ASSERT_TRUE(
      Load("<POPUP_MENU id=\"pm\"><MENU_ITEM name=\"First\"/><FILE_SELECT_MENU name=\"Files\" "
           "directories=\"" +
               files.Path() +
               "\" checked_param_id=\"on\" file_name_string_id=\"name\"/></POPUP_MENU>"
               "<REQUIRED_OBJECTS object_ids=\"pm.Popup\"/>",
           "<PARAM id=\"on\" max=\"1\" default=\"1\"/><STRING id=\"name\"/>"));
  // The answer is a path through the tree: the second entry, "Files", and in its sub-menu the
  // second file, b.
  pf::appkit::null::QueueMenuAnswer({1, 1});
  Action("pm.Popup").Execute();
  ASSERT_EQ(pf::appkit::null::ShownMenus().size(), 1u);
  // The files are listed without their extension, and checked_param_id puts the mark on the
  // sub-menu entry itself.
  EXPECT_EQ(Describe(pf::appkit::null::ShownMenus().front().items), "First;Files*[a;b]");
  EXPECT_STREQ(String("name"), "b");
}

TEST_F(GUISkinMenuElementsTest, MenuElementsOutsideAMenuOrNestedPopupsAreErrors) {
  CBoxRecorder boxes;
  EXPECT_FALSE(Load("<MENU_ITEM name=\"x\"/><MENU_SEPARATOR/><POPUP_MENU><POPUP_MENU/></POPUP_MENU>"));
  // The errors of one load are gathered in a single box, so both messages are searched for in the
  // same text.
  ASSERT_EQ(boxes.texts.size(), 1u);
  for (char const* error :
       {"Cannot instantiate a menu item outside of a menu", "Cannot instantiate a popup menu within another"})
    EXPECT_NE(boxes.texts[0].find(error), std::string::npos) << boxes.texts[0];
}

TEST_F(GUISkinMenuElementsTest, ARefusedNestedPopupMenuLeavesTheEnclosingMenuOpen) {
  CBoxRecorder boxes;
  // The load fails because of the nested menu alone; the item, the separator and the file menu
  // after it are valid where they stand.
  EXPECT_FALSE(
      Load("<POPUP_MENU id=\"pm\"><POPUP_MENU/><MENU_ITEM name=\"x\"/><MENU_SEPARATOR/>"
           "<FILE_SELECT_MENU name=\"Files\" scan_on_load=\"false\"/></POPUP_MENU>"));
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_NE(boxes.texts[0].find("Cannot instantiate a popup menu within another"), std::string::npos)
      << boxes.texts[0];
  // The entries after the refused menu still belong to the enclosing one.
  EXPECT_EQ(boxes.texts[0].find("outside of a menu"), std::string::npos) << boxes.texts[0];
}

TEST_F(GUISkinMenuElementsTest, AFileSelectMenuSkipsLinkedFoldersAndWritesTheChosenFile) {
  CSkinFolder const files{folder_.Folder("files")};
  std::filesystem::create_directory(files / "sub");
  std::ofstream(files / "sub/c.txt") << "x";
  std::ofstream(files / "a.txt") << "x";
  std::ofstream(files / "b.wav") << "x";
  // The link points back to the folder that contains it, so a scan that followed it would go round
  // in circles.
  std::filesystem::create_directory_symlink(files.Path(), files / "sub/loop");
  ASSERT_TRUE(Load("<FILE_SELECT_MENU id=\"fm\" name=\"Files\" directories=\"" + files.Path() +
                       "\" root_path=\"" + files.Path() +
                       "\" file_types=\"*.txt\" file_path_string_id=\"path\" file_name_string_id=\"name\"/>"
                       "<REQUIRED_OBJECTS object_ids=\"fm.Popup;fm.selected_file_index\"/>",
                   "<STRING id=\"path\"/><STRING id=\"name\"/>"));
  // Folders are listed before files here, so index 0 is "sub" and index 1 is the file a.
  pf::appkit::null::QueueMenuAnswer({1});
  Action("fm.Popup").Execute();
  ASSERT_EQ(pf::appkit::null::ShownMenus().size(), 1u);
  // The *.txt filter drops b.wav, and the linked folder does not appear inside "sub".
  EXPECT_EQ(Describe(pf::appkit::null::ShownMenus().front().items), "sub[c];a");
  // The path is written relative to root_path and keeps its extension, while the name string below
  // loses it.
  EXPECT_STREQ(String("path"), "a.txt");
  EXPECT_STREQ(String("name"), "a");
  // The index counts files in menu order through the sub-menus: c inside "sub" is 0, so a is 1.
  EXPECT_EQ(Param("fm.selected_file_index").GetValue(), 1.0);
  // Without this the list would hold both menus, and the count and front() below would refer to
  // the first one.
  pf::appkit::null::ClearShownMenus();
  Action("fm.Popup").Execute();
  ASSERT_EQ(pf::appkit::null::ShownMenus().size(), 1u);
  // The second opening marks the file that was chosen in the first.
  EXPECT_EQ(Describe(pf::appkit::null::ShownMenus().front().items), "sub[c];a*");
}

}  // namespace
}  // namespace Omber::AppEngine
