// The native parameter and string controls: the check box, the pop-up list,
// the fine-edit dialogs and the string edit box, driven through the null
// backend as a user would, one gesture per change.

#include <Omber/DataModel/Controls/ParamControl.h>
#include <Omber/DataModel/GUIWidgets/ParamKnob.h>
#include <Omber/DataModel/GUIWidgets/StringViewers.h>
#include <Omber/DataModel/GUIWidgets/SysParamControls.h>
#include <Omber/DataModel/GUIWidgets/SysStringControls.h>
#include <Omber/DataModel/GUIWidgets/tests/WidgetTestSupport.h>
#include <Omber/DataModel/Objects/Action.h>
#include <Omber/DataModel/Objects/CaptureString.h>
#include <Omber/GUI/tests/support/WidgetBench.h>
#include <Omber/System/tests/support/DiagnosticRecorder.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Omber::DataModel::GUIWidgets {
namespace {

using Core::C2DPoint;
using GUI::Testing::CWidgetBench;
using Objects::CCaptureParam;
using Objects::CCaptureString;
using Testing::MakeStrip;

// Counts the notifications of an event.
class CCounter : public Core::ICommand {
 public:
  void Execute() override { ++count; }
  int count = 0;
};

class SysControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bench.IsReady());
    Testing::Prepare(param, Objects::kParamTypeReal, 0.0, 1.0, 0.5, 0.0);
    bench.Follow(param);
    bench.Follow(string);
  }
  void TearDown() override { EXPECT_TRUE(bench.AllGesturesBalanced()); }

  CCaptureParam param;
  CCaptureString string{"start"};
  CWidgetBench bench;
};

TEST_F(SysControlsTest, ACheckBoxIsCheckedAboveOneHalfAndAClickIsOneGesture) {
  CGUISysParamCheckBox box(&param);
  box.MoveTo(C2DPoint(10, 10));
  ASSERT_TRUE(box.Create(bench.GetContent()));
  struct Case {
    double value;
    bool checked;
  } cases[] = {{0.5, false}, {0.5000001, true}, {1.0, true}, {0.0, false}};
  for (const Case& k : cases) {
    param.SetValue(k.value);
    EXPECT_EQ(box.IsChecked(), k.checked) << k.value;
  }
  DataModel::Testing::CGestureCounter gestures(param);
  bench.Click(15, 15);
  EXPECT_TRUE(box.IsChecked());
  EXPECT_EQ(param.GetValue(), 1.0);
  bench.Click(15, 15);
  EXPECT_EQ(param.GetValue(), 0.0);
  EXPECT_EQ(gestures.begins, 2);
  box.Destroy();
}

TEST_F(SysControlsTest, AListHasAnItemPerPositionAndAChoiceIsOneGesture) {
  CGUISysParamDropDownList list(&param, true);
  list.GetControl().SetPositionsCount(5);
  param.SetValue(0.6);
  list.MoveTo(C2DPoint(10, 10));
  ASSERT_TRUE(list.Create(bench.GetContent()));
  EXPECT_EQ(list.GetCount(), 5);
  EXPECT_EQ(list.GetSelectedItem(), 2);  // trunc(4 x 0.6 + 0.5)

  DataModel::Testing::CGestureCounter gestures(param);
  pf::appkit::null::QueueMenuAnswer({3});
  bench.Click(20, 20);
  EXPECT_DOUBLE_EQ(param.GetValue(), 0.75);
  EXPECT_EQ(gestures.begins, 1);

  // Refilling after a change of the text form changes no value.
  CCounter changes;
  param.GetValueChangedEvent().AddListener(changes);
  list.GetTextViewer().GetTextBuilder().SetContent("{text_value}!");
  EXPECT_EQ(list.GetCount(), 5);
  EXPECT_EQ(list.GetSelectedItem(), 3);
  EXPECT_EQ(changes.count, 0);
  param.GetValueChangedEvent().RemoveListener(changes);
  pf::appkit::null::ClearMenuScript();
  list.Destroy();

  // One item is position 0; no positions leave nothing to map.
  EXPECT_EQ(CGUISysParamDropDownList::ItemToPosition(0, 1), 0.0);
  EXPECT_EQ(CGUISysParamDropDownList::PositionToItem(0.6, 1), 0);
  EXPECT_EQ(CGUISysParamDropDownList::ItemToPosition(3, 5), 0.75);
}

// A knob whose fine-edit dialog opens on a double click.
class FineEditTest : public SysControlsTest {
 protected:
  void SetUp() override {
    SysControlsTest::SetUp();
    for (int state = 0; state < PushableWidget::kStatesCount; ++state)
      knob->GetKnobGraphics().SetImage(PushableWidget::EStateValue(state), *MakeStrip(2, 20), nullptr);
    knob->GetKnobGraphics().AutoSize();
    bench.Add(*knob, C2DPoint(50, 50));
  }
  void TearDown() override {
    if (knob) bench.Remove(*knob);
    knob.reset();
    CWidgetBench::Serve();
    SysControlsTest::TearDown();
  }
  CGUISysParamFineEditDialog* Open() {
    bench.DoubleClick(60, 60);
    return knob->GetMouseControl().GetFineEditDialog();
  }
  std::unique_ptr<CGUIImageParamKnob> knob = std::make_unique<CGUIImageParamKnob>(&param);
};

TEST_F(FineEditTest, ReturnCommitsTheTypedValueAndClosesInOneGesture) {
  CGUISysParamFineEditDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  // Showing the dialog took its focus away for a moment: it stays open once the main loop ran.
  CWidgetBench::Serve();
  ASSERT_NE(dialog->GetOSRef(), nullptr);
  EXPECT_TRUE(param.IsCapturing());
  DataModel::Testing::CGestureCounter gestures(param);
  bench.TypeText("0.3", dialog->GetOSRef());
  EXPECT_EQ(param.GetValue(), 0.0);  // not before editing ends
  bench.Type(GUI::Testing::BenchKeys::kReturn, 0, dialog->GetOSRef());
  EXPECT_DOUBLE_EQ(param.GetValue(), 0.3);
  EXPECT_EQ(dialog->GetOSRef(), nullptr);
  EXPECT_FALSE(param.IsCapturing());
  EXPECT_EQ(gestures.ends, 1);

  // A second opening deletes the first dialog, whose window closes.
  ASSERT_NE(Open(), nullptr);
  CGUISysParamFineEditDialog* second = Open();
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(param.IsCapturing());
  bench.KeyDown("\x1b", 0, 0, second->GetOSRef());  // Escape closes it
  EXPECT_FALSE(param.IsCapturing());
}

TEST_F(FineEditTest, DeletingTheOpenerBeforeThePostedCloseRunsIsClean) {
  CGUISysParamFineEditDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  // The dialog loses the focus: its window closes later, from the run loop.
  objc::Send<void, id>(bench.Window(), sel_registerName("makeKeyAndOrderFront:"), nullptr);
  dialog->OnFocusChanged();
  bench.Remove(*knob);
  knob.reset();  // deletes the dialog, whose close is still posted
  EXPECT_FALSE(param.IsCapturing());
  CWidgetBench::Serve();
}

// The parameter edit box and the fine-edit dialog read a typed value through one reader: the
// parameter's unit with its prefixes, another unit, a decimal comma, NaN and the infinities refused
// (the value kept, the refusal said), a value beyond the range clamped.
TEST_F(SysControlsTest, TheEditBoxAndTheFineEditDialogReadTypedValuesAlike) {
  Testing::Prepare(param, Objects::kParamTypeReal, 20.0, 20000.0, 1000.0, 1000.0);
  param.GetWritableInfo().SetUnit("Hz");
  param.GetWritableInfo().SetName("Cutoff");
  const struct {
    const char* typed;
    double value;      // after the edit (1000 when refused)
    const char* said;  // on the diagnostic log; null for nothing
  } cases[] = {
      {"1.5k", 1500.0, nullptr},
      {"6 kHz", 6000.0, nullptr},
      {"440", 440.0, nullptr},
      {"2 MHz", 20000.0, nullptr},
      {"1,5k", 1000.0,
       "Value not set for 'Cutoff': '1,5k' is not a value in Hz (numbers are written with a decimal point)"},
      {"6 dB", 1000.0, "Value not set for 'Cutoff': '6 dB' is not a value in Hz"},
      {"nan", 1000.0, "Value not set for 'Cutoff': 'nan' is not a number"},
      {"-inf", 1000.0, "Value not set for 'Cutoff': '-inf' is not a number"},
  };
  CGUISysParamTextEditBox box(&param);
  Controls::CParamControl control(&param);
  CGUISysParamFineEditDialog dialog(control);
  dialog.GetTextEditBox().GetTextControl().ConnectTo(param);
  Controls::CParamTextControl* const readers[] = {&box.GetTextControl(),
                                                  &dialog.GetTextEditBox().GetTextControl()};
  for (Controls::CParamTextControl* reader : readers) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.typed);
      param.SetValue(1000.0);
      System::Testing::CDiagnosticRecorder diagnostics;
      reader->SetValue(c.typed);
      EXPECT_DOUBLE_EQ(param.GetValue(), c.value);
      if (c.said != nullptr)
        EXPECT_EQ(diagnostics.Count(c.said), 1) << (diagnostics.texts.empty() ? "" : diagnostics.texts[0]);
      else
        EXPECT_TRUE(diagnostics.texts.empty());
    }
  }
  dialog.GetTextEditBox().GetTextControl().Disconnect();
}

TEST_F(SysControlsTest, AStringEditBoxSetsTheStringAsTypedInOneGesture) {
  CGUISysStringEditBox box(&string);
  box.MoveTo(C2DPoint(10, 10));
  box.SetSize(Core::C2DSize(100, 22));
  ASSERT_TRUE(box.Create(bench.GetContent()));
  bench.Click(20, 20);  // the field takes the focus
  DataModel::Testing::CGestureCounter gestures(string);
  CCounter sets;
  string.GetValueChangedEvent().AddListener(sets);
  box.SelectAll();
  bench.TypeText("abc");
  EXPECT_EQ(sets.count, 3);
  EXPECT_STREQ(string.GetValue(), "abc");
  bench.Type(GUI::Testing::BenchKeys::kReturn);
  string.GetValueChangedEvent().RemoveListener(sets);
  EXPECT_EQ(gestures.begins, 1);
  EXPECT_EQ(gestures.ends, 1);
  box.Destroy();
}

TEST_F(SysControlsTest, AnEditableTextOpensItsEditorAndResetsOnARightPress) {
  string.GetWritableInfo().SetDefault("");
  CGUIStringEditableViewer text(&string, true, false);
  text.SetSize(Core::C2DSize(80, 20));
  bench.Add(text, C2DPoint(20, 100));
  bench.Click(30, 110);
  CGUISysStringFineEditDialog* dialog = text.GetMouseEvents().GetDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(string.IsCapturing());
  bench.TypeText("xy", dialog->GetOSRef());
  bench.KeyDown("\x1b", 0, 0, dialog->GetOSRef());  // Escape: what was typed stays
  EXPECT_FALSE(string.IsCapturing());
  EXPECT_STREQ(string.GetValue(), "xy");

  DataModel::Testing::CGestureCounter gestures(string);
  bench.RightPress(30, 110);
  bench.RightRelease(30, 110);
  EXPECT_STREQ(string.GetValue(), "");
  EXPECT_EQ(gestures.begins, 1);
  bench.Remove(text);
}

TEST_F(SysControlsTest, AnActionButtonFollowsItsActionAndRunsItWhenClicked) {
  CCounter runs;
  Objects::CAction action(&runs);
  action.GetActionInfo().SetName("Randomise");
  CGUISysActionButton button(&action);
  button.MoveTo(C2DPoint(10, 10));
  ASSERT_TRUE(button.Create(bench.GetContent()));
  EXPECT_STREQ(button.GetTitle(), "Randomise");
  bench.Click(20, 20);
  EXPECT_EQ(runs.count, 1);
  action.GetActionInfo().SetName("Reset");
  EXPECT_STREQ(button.GetTitle(), "Reset");
  action.Enable(false);
  EXPECT_FALSE(button.IsEnabled());
  button.Click();
  EXPECT_EQ(runs.count, 1);
  button.Destroy();

  CGUISysActionButton none(nullptr);  // no action: disabled
  EXPECT_FALSE(none.IsEnabled());
}

TEST_F(SysControlsTest, AStringViewerShowsItsStringAndNothingWithoutOne) {
  CGUIStringViewer viewer(nullptr, false, true);
  viewer.GetTextDrawer().SetBgColor(Core::CColor(0, 0, 0));
  viewer.GetTextDrawer().SetColor(Core::CColor(255, 255, 255));
  bench.Add(viewer, C2DPoint(10, 10));
  const int empty = viewer.GetTextDrawer().GetSize().width;  // an empty text
  viewer.GetStringViewer().ConnectTo(string);
  const int start = viewer.GetTextDrawer().GetSize().width;
  EXPECT_GT(start, empty);
  string.SetValue("a longer text");
  EXPECT_GT(viewer.GetTextDrawer().GetSize().width, start);
  viewer.GetStringViewer().Disconnect();
  bench.Remove(viewer);
}

}  // namespace
}  // namespace Omber::DataModel::GUIWidgets
