// Controls whose parameter has a single position: every position maps to one
// end of the range, so the user's keys, wheel, clicks, drags and moves leave
// the value where it is and open no gesture, on every positioned control.

#include <Omber/DataModel/GUIWidgets/InvisibleWidgets.h>
#include <Omber/DataModel/GUIWidgets/LinearMeter.h>
#include <Omber/DataModel/GUIWidgets/ParamButton.h>
#include <Omber/DataModel/GUIWidgets/ParamDropDownList.h>
#include <Omber/DataModel/GUIWidgets/ParamKnob.h>
#include <Omber/DataModel/GUIWidgets/ScratchPad.h>
#include <Omber/DataModel/GUIWidgets/SysParamControls.h>
#include <Omber/DataModel/GUIWidgets/tests/XYZBenchTest.h>
#include <Omber/GUI/tests/support/WidgetBench.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace Omber::DataModel::GUIWidgets {
namespace {

using Core::C2DPoint;
using Core::C2DSize;
using Graphics::Testing::MakeBitmap;
namespace Keys = GUI::Testing::BenchKeys;

constexpr int kX = 40, kY = 40, kSize = 40;
constexpr std::uint32_t kGrey = 0xFF808080u;

// x, y and z at 0.3, away from the end a single position stands for.
class SinglePositionTest : public Testing::XYZBenchTest {
 protected:
  SinglePositionTest() : XYZBenchTest(200, 200, 0.3) {}
};

// Each widget, bound to x (or x, y and z), with a single position on each
// of its controls, as a skin's positions count or a one-frame strip gives.
// The drop-down list still opens its menu of one item, checked, when it is
// pressed and released (the menu is dismissed here).
struct Control {
  const char* name;
  std::function<std::unique_ptr<GUI::CLightWidget>(Objects::CCaptureParam&, Objects::CCaptureParam&,
                                                   Objects::CCaptureParam&)>
      make;
  bool opensMenu = false;
};

template <class TPad>
std::unique_ptr<GUI::CLightWidget> MakePad(Objects::CCaptureParam& x, Objects::CCaptureParam& y,
                                           Objects::CCaptureParam& z) {
  auto pad = std::make_unique<TPad>(&x, &y, &z);
  for (Controls::CParamControl* c : {&pad->GetXControl(), &pad->GetYControl(), &pad->GetZControl()})
    c->SetPositionsCount(1);
  pad->SetSize(C2DSize(kSize, kSize));
  return pad;
}

template <class TWidget>
std::unique_ptr<GUI::CLightWidget> MakeInvisible(Objects::CCaptureParam& x, Objects::CCaptureParam&,
                                                 Objects::CCaptureParam&) {
  auto widget = std::make_unique<TWidget>(&x);
  widget->GetControl().SetPositionsCount(1);
  widget->SetSize(C2DSize(kSize, kSize));
  return widget;
}

// Every state's image of `g`: one colour, kSize square.
template <class TGraphics>
void SetImages(TGraphics& g) {
  for (int state = 0; state < PushableWidget::kStatesCount; ++state)
    g.SetImage(PushableWidget::EStateValue(state), *MakeBitmap(kSize, kSize, kGrey), nullptr);
  g.AutoSize();
}

// A horizontal bar of kSize x 10 with a 6-px thumb, which a single position
// keeps at the bar's start: the middle of the bar is beside it.
std::unique_ptr<GUI::CLightWidget> MakeImageSlider(Objects::CCaptureParam& x, Objects::CCaptureParam&,
                                                   Objects::CCaptureParam&) {
  auto slider = std::make_unique<CSkinLinearParamSlider>(&x);
  slider->GetControl().SetPositionsCount(1);
  slider->SetHorizontal(true);
  CSkinParamLinearSliderGraphics& g = slider->GetSliderGraphics();
  for (int state = 0; state < 4; ++state) {
    g.GetChannel().GetNormalLook().SetImage(state, *MakeBitmap(kSize, 10, kGrey), nullptr);
    g.GetChannel().GetSelectedLook().SetImage(state, *MakeBitmap(kSize, 10, kGrey), nullptr);
    g.GetThumb().catalog.SetImage(state, *MakeBitmap(6, 10, 0xFFFFFFFFu), nullptr);
  }
  g.GetChannel().AutoSize();
  g.GetThumb().AutoSize();
  slider->SetSize(g.GetTotalSize());
  return slider;
}

TEST_F(SinglePositionTest, NoInputMovesTheValueOrOpensAGesture) {
  const Control controls[] = {
      {"image knob",
       [](auto& x, auto&, auto&) {
         auto knob = std::make_unique<CGUIImageParamKnob>(&x);
         knob->GetKnobGraphics().SetStatesCount(1);  // one frame, one position
         SetImages(knob->GetKnobGraphics());
         return knob;
       }},
      {"invisible knob", MakeInvisible<CGUIInvisibleParamKnob>},
      {"image slider", MakeImageSlider},
      {"invisible slider", MakeInvisible<CGUIInvisibleParamLinearSlider>},
      {"scratch pad", MakePad<CParamScratchPad>},
      {"click pad", MakePad<CGUIInvisibleParamPad>},
      {"mouse-coordinates pad",
       [](auto& x, auto& y, auto&) {
         auto area = std::make_unique<CGUIParamMouseCoordinates>(&x, &y);
         area->GetXControl().SetPositionsCount(1);
         area->GetYControl().SetPositionsCount(1);
         area->SetSize(C2DSize(kSize, kSize));
         return area;
       }},
      {"image button",
       [](auto& x, auto&, auto&) {
         auto button = std::make_unique<CGUIImageParamButton>(&x);
         button->GetButtonGraphics().SetStatesCount(1);
         SetImages(button->GetButtonGraphics());
         return button;
       }},
      {"toggle switch",
       [](auto& x, auto&, auto&) {
         auto toggle = std::make_unique<CGUIImageParamToggleSwitch>(&x);
         toggle->GetControl().SetPositionsCount(1);
         SetImages(toggle->GetSwitchGraphics());
         return toggle;
       }},
      {"drop-down list",
       [](auto& x, auto&, auto&) {
         auto list = std::make_unique<CGUIImageParamDropDownList>(&x);
         list->GetControl().SetPositionsCount(1);
         SetImages(list->GetButtonGraphics());
         return list;
       },
       true},
  };
  struct Input {
    const char* name;
    std::function<void(int mx, int my)> apply;
  } inputs[] = {
      {"ArrowUp", [&](int, int) { bench.Type(Keys::kArrowUp); }},
      {"ArrowRight", [&](int, int) { bench.Type(Keys::kArrowRight); }},
      {"Shift-ArrowDown", [&](int, int) { bench.Type(Keys::kArrowDown, NSEventModifierFlagShift); }},
      {"PgUp", [&](int, int) { bench.Type(Keys::kPageUp); }},
      {"PgDn", [&](int, int) { bench.Type(Keys::kPageDown); }},
      {"'+'", [&](int, int) { bench.Type("+"); }},
      {"'-'", [&](int, int) { bench.Type("-"); }},
      {"Return", [&](int, int) { bench.Type(Keys::kReturn); }},
      {"a wheel notch up", [&](int mx, int my) { bench.Wheel(mx, my, 1); }},
      {"a Shift wheel notch down",
       [&](int mx, int my) { bench.Wheel(mx, my, -1, NSEventModifierFlagShift); }},
      {"a click", [&](int mx, int my) { bench.Click(mx, my); }},
      {"a drag",
       [&](int mx, int my) {
         bench.Press(mx, my);
         bench.DragTo(mx + 8, my - 8);
         bench.Release(mx + 8, my - 8);
       }},
      {"a fine drag",
       [&](int mx, int my) {
         bench.Press(mx, my, NSEventModifierFlagShift);
         bench.DragTo(mx + 8, my - 8, NSEventModifierFlagShift);
         bench.Release(mx + 8, my - 8, NSEventModifierFlagShift);
       }},
      {"a move", [&](int mx, int my) { bench.MouseMove(mx + 5, my - 5); }},
  };
  pf::appkit::null::ClearShownMenus();
  for (const Control& control : controls) {
    std::unique_ptr<GUI::CLightWidget> widget = control.make(x, y, z);
    bench.Add(*widget, C2DPoint(kX, kY));
    const C2DSize size = widget->GetSize();
    const int mx = kX + size.width / 2, my = kY + size.height / 2;
    for (const Input& input : inputs) {
      for (Objects::CCaptureParam* p : {&x, &y, &z}) p->SetValue(0.3);
      DataModel::Testing::CGestureCounter gx(x), gy(y), gz(z);
      bench.Focus(*widget);
      input.apply(mx, my);
      EXPECT_EQ(x.GetValue(), 0.3) << control.name << ", " << input.name;
      EXPECT_EQ(y.GetValue(), 0.3) << control.name << ", " << input.name;
      EXPECT_EQ(z.GetValue(), 0.3) << control.name << ", " << input.name;
      EXPECT_EQ(gx.begins + gy.begins + gz.begins, 0) << control.name << ", " << input.name;
      EXPECT_EQ(gx.ends + gy.ends + gz.ends, 0) << control.name << ", " << input.name;
    }
    if (control.opensMenu) {
      // The click, Return and the two drags, which end on the button.
      EXPECT_EQ(pf::appkit::null::ShownMenus().size(), 4u) << control.name;
      for (const auto& menu : pf::appkit::null::ShownMenus()) {
        ASSERT_EQ(menu.items.size(), 1u) << control.name;
        EXPECT_TRUE(menu.items[0].checked) << control.name;
      }
    } else {
      EXPECT_TRUE(pf::appkit::null::ShownMenus().empty()) << control.name;
    }
    pf::appkit::null::ClearShownMenus();
    bench.Remove(*widget);
  }
}

// The native check box and list: a click or a choice leaves the value, and
// the control shows it again.
TEST_F(SinglePositionTest, NativeControlsKeepTheValueToo) {
  CGUISysParamCheckBox box(&x);
  box.GetControl().SetPositionsCount(1);
  box.MoveTo(C2DPoint(10, 10));
  ASSERT_TRUE(box.Create(bench.GetContent()));
  CGUISysParamDropDownList list(&y, true);
  list.GetControl().SetPositionsCount(1);
  list.MoveTo(C2DPoint(10, 100));
  ASSERT_TRUE(list.Create(bench.GetContent()));
  EXPECT_EQ(list.GetCount(), 1);
  DataModel::Testing::CGestureCounter gx(x), gy(y);
  bench.Click(15, 15);
  EXPECT_EQ(x.GetValue(), 0.3);
  EXPECT_FALSE(box.IsChecked());
  pf::appkit::null::QueueMenuAnswer({0});
  bench.Click(20, 110);
  pf::appkit::null::ClearMenuScript();
  EXPECT_EQ(y.GetValue(), 0.3);
  EXPECT_EQ(list.GetSelectedItem(), 0);
  EXPECT_EQ(gx.begins + gy.begins, 0);
  list.Destroy();
  box.Destroy();
}

// The pad decides axis by axis: the axis with several positions still moves.
TEST_F(SinglePositionTest, APadMovesItsOtherAxes) {
  CParamScratchPad pad(&x, &y, &z);
  pad.GetXControl().SetPositionsCount(1);
  pad.SetSize(C2DSize(kSize, kSize));
  bench.Add(pad, C2DPoint(kX, kY));
  bench.Focus(pad);
  DataModel::Testing::CGestureCounter gx(x), gy(y);
  const int mx = kX + kSize / 2, my = kY + kSize / 2;
  bench.Press(mx, my);
  bench.DragTo(mx + 8, my - 8);  // 8 px of the 40-px range each way
  bench.Release(mx + 8, my - 8);
  bench.Type(Keys::kArrowRight);
  EXPECT_EQ(x.GetValue(), 0.3);
  EXPECT_EQ(gx.begins, 0);
  EXPECT_DOUBLE_EQ(y.GetValue(), 0.5);
  EXPECT_EQ(gy.begins, 1);
  bench.Remove(pad);
}

}  // namespace
}  // namespace Omber::DataModel::GUIWidgets
