// Widget state values, the pushable image graphics, and the parameter text
// control whose text colour follows its state.

#include <Omber/DataModel/GUIWidgets/ParamTextControl.h>
#include <Omber/DataModel/GUIWidgets/WidgetState.h>
#include <Omber/DataModel/GUIWidgets/tests/WidgetTestSupport.h>
#include <Omber/DataModel/Objects/Action.h>
#include <Omber/GUI/tests/support/WidgetBench.h>

#include <gtest/gtest.h>

#include <functional>

namespace Omber::DataModel::GUIWidgets {
namespace {

using Core::C2DPoint;
using Graphics::Testing::MakeBitmap;
using GUI::Testing::CWidgetBench;

class CCounter : public Core::ICommand {
 public:
  void Execute() override { ++count; }
  int count = 0;
};

// A 20 x 20 widget with nothing of its own to test: it gives the state objects a widget whose
// focus, mouse, and enabled flag can change. Placed at (10, 10) it covers 10 to 29 on both axes,
// so the mouse at (15, 15) is over it and at (150, 150) is not.
class CPlainWidget : public GUI::CLightWidget {
 public:
  CPlainWidget() : fill_(Core::CColor(0, 0, 0), true) { fill_.SetSize(Core::C2DSize(20, 20)); }
  Graphics::I2DGraphics& GetGraphics() override { return fill_; }

 private:
  Graphics::CColorDrawer fill_;
};

TEST(WidgetStateTest, DisabledWinsThenPushedThenHoverThenFocus) {
  CWidgetBench bench;
  ASSERT_TRUE(bench.IsReady());
  CPlainWidget widget;
  bench.Add(widget, C2DPoint(10, 10));
  CPushableWidgetState state(widget);
  CInactiveWidgetState inactive(widget);
  // The rows are steps of one sequence, not independent cases: each change is applied on top of
  // those before it. "Enabled again, still pushed" expects kPushed because the push two rows
  // earlier was never released, so a row cannot be moved or removed without working out the later
  // ones again.
  struct Case {
    const char* name;
    std::function<void()> change;
    PushableWidget::EStateValue pushable;
    InactiveWidget::EStateValue display;
  } cases[] = {
      {"normal", [] {}, PushableWidget::kNormal, InactiveWidget::kNormal},
      {"focused", [&] { bench.Focus(widget); }, PushableWidget::kFocus, InactiveWidget::kNormal},
      {"the mouse over the focused widget", [&] { bench.MouseMove(15, 15); }, PushableWidget::kHover,
       InactiveWidget::kNormal},
      {"pushed", [&] { state.Push(true); }, PushableWidget::kPushed, InactiveWidget::kNormal},
      {"disabled while pushed", [&] { widget.Enable(false); }, PushableWidget::kDisabled,
       InactiveWidget::kDisabled},
      {"enabled again, still pushed", [&] { widget.Enable(true); }, PushableWidget::kPushed,
       InactiveWidget::kNormal},
      {"released, the mouse over", [&] { state.Push(false); }, PushableWidget::kHover,
       InactiveWidget::kNormal},
      {"the mouse gone: focus", [&] { bench.MouseMove(150, 150); }, PushableWidget::kFocus,
       InactiveWidget::kNormal},
  };
  for (const Case& k : cases) {
    k.change();
    EXPECT_EQ(state.GetValue(), k.pushable) << k.name;
    // The display state of the same widget ignores focus, hover and push in these steps and leaves
    // kNormal only while the widget is disabled.
    EXPECT_EQ(inactive.GetValue(), k.display) << k.name;
  }
  // The current flag changes nothing and notifies nothing.
  CCounter pushed, value;
  state.GetPushedChangedEvent().AddListener(pushed);
  state.GetValueChangedEvent().AddListener(value);
  state.Push(false);
  // The last push in the table was already released, so Push(false) repeats the current flag.
  // Counts never go down, so a sum of zero means that both events stayed silent.
  EXPECT_EQ(pushed.count + value.count, 0);
  // The counters are declared after the state and are destroyed before it, so they are taken off
  // its events first.
  state.GetPushedChangedEvent().RemoveListener(pushed);
  state.GetValueChangedEvent().RemoveListener(value);
  bench.Remove(widget);
}

TEST(WidgetStateTest, PushableImageGraphicsDrawTheImageOfTheStateAndRepaintOnEveryChange) {
  CWidgetBench bench;
  ASSERT_TRUE(bench.IsReady());
  CPlainWidget widget;
  CPushableWidgetState state(widget);
  CPushableImageWidgetGraphics graphics(state);
  graphics.SetImage(PushableWidget::kNormal, *MakeBitmap(10, 10, 0xFF112233u), nullptr);
  // The pixels equal those of the normal image on purpose: the push below must still ask for a
  // repaint, so the count follows the change of state and not a difference between pictures.
  graphics.SetImage(PushableWidget::kPushed, *MakeBitmap(10, 10, 0xFF112233u), nullptr);  // the same picture
  graphics.SetImage(PushableWidget::kDisabled, *MakeBitmap(12, 8, 0xFF445566u), nullptr);
  graphics.AutoSize();
  // The size is the largest width and the largest height, taken separately: 12 from the disabled
  // image and 10 from the other two. No single image measures 12 x 10.
  EXPECT_EQ(graphics.GetSize(), Core::C2DSize(12, 10));
  int repaints = 0;
  struct CCount : Core::TIArgCommand<Core::C2DRectangle const&> {
    int* count;
    void Execute(Core::C2DRectangle const&) override { ++*count; }
  } count;
  count.count = &repaints;
  graphics.GetGraphicsChangedEvent().AddListener(count);
  state.Push(true);
  EXPECT_EQ(repaints, 1);
  widget.Enable(false);
  // The widget is disabled while still pushed. The state moves from pushed to disabled, which adds
  // exactly one repaint to the one from the push.
  EXPECT_EQ(repaints, 2);
  graphics.GetGraphicsChangedEvent().RemoveListener(count);
}

TEST(ParamTextControlTest, TheTextTakesTheColourOfItsState) {
  Objects::CCaptureParam param;
  // Starting at 88 leaves room for the drag at the end, which adds 10 and stops at 98, below the
  // maximum of 100 where clamping could hide a wrong step.
  Testing::Prepare(param, Objects::kParamTypeReal, 0.0, 100.0, 50.0, 88.0);
  CWidgetBench bench(200, 100);
  ASSERT_TRUE(bench.IsReady());
  bench.Follow(param);
  CGUIParamTextControl text(&param, false, true);
  CTextControlGraphics& graphics = text.GetTextGraphics();
  // On black, the blended edge pixels of a letter keep the hue of the text and have almost nothing
  // in the other two channels, which the pixel search below relies on.
  graphics.GetTextDrawer().SetBgColor(Core::CColor(0, 0, 0));
  graphics.SetTextColor(PushableWidget::kNormal, Core::CColor(255, 0, 0));
  graphics.SetTextColor(PushableWidget::kHover, Core::CColor(0, 255, 0));
  // With an empty size the search would visit no pixel, and the checks that a colour is absent
  // would pass without having looked at anything.
  ASSERT_GT(graphics.GetSize().width, 0);
  bench.Add(text, C2DPoint(10, 10));
  // Whether some pixel of the text shows the hue: red, green or blue first.
  auto shows = [&](int channel) {
    const Core::C2DSize size = graphics.GetSize();
    for (int y = 10; y < 10 + size.height; ++y) {
      for (int x = 10; x < 10 + size.width; ++x) {
        // Pixels are packed with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. The
        // limits accept a partly covered pixel such as (200, 0, 0) and reject grey or mixed ones.
        // The index wraps round, so for channel 2 the other two are 0 and 1.
        const std::uint32_t p = bench.PixelAt(x, y);
        const int c[3] = {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
        if (c[channel] > 128 && c[(channel + 1) % 3] < 40 && c[(channel + 2) % 3] < 40) return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(shows(0));
  EXPECT_FALSE(shows(1));
  // A colour set for another state shows only in that state.
  graphics.SetTextColor(PushableWidget::kFocus, Core::CColor(0, 0, 255));
  // The widget is in the normal state, so the blue set for focus is kept for later and the drawer
  // still holds red.
  EXPECT_EQ(graphics.GetTextDrawer().GetColor(), Core::CColor(255, 0, 0));
  bench.MouseMove(15, 15);
  EXPECT_TRUE(shows(1));
  EXPECT_FALSE(shows(0));
  // The rendered hover state is also left as a picture in the test's temporary directory. The
  // check covers the writing of the file, not its content.
  EXPECT_TRUE(bench.WritePNG(std::string(::testing::TempDir()) + "ParamTextControlTest-hover.png"));

  // It drags like a knob over its pixel range, one gesture.
  text.SetPixelsRange(100);
  bench.Press(15, 15);
  bench.DragTo(15, 5);
  bench.Release(15, 5);
  // The drag goes up by 10 of the 100 pixels that stand for the whole range of 0 to 100, so the
  // value rises by 10: 88 + 10 = 98.
  EXPECT_NEAR(param.GetValue(), 98.0, 1e-9);
  EXPECT_TRUE(bench.AllGesturesBalanced());
  bench.Remove(text);
}

TEST(ParamTextControlTest, ANegativeSizeIsZeroForTheDrawerAndTheGraphics) {
  Objects::CCaptureParam param;
  CPlainWidget widget;
  CPushableWidgetState state(widget);
  Controls::CParamTextViewer viewer(&param);
  CTextControlGraphics graphics(viewer, state, false);
  // Each dimension is limited on its own: the width of -5 becomes 0 while the height of 12 is
  // kept. The graphics and its inner text drawer must agree on the result.
  graphics.SetSize(Core::C2DSize(-5, 12));
  EXPECT_EQ(graphics.GetSize(), Core::C2DSize(0, 12));
  EXPECT_EQ(graphics.GetTextDrawer().GetSize(), Core::C2DSize(0, 12));
}

}  // namespace
}  // namespace Omber::DataModel::GUIWidgets
