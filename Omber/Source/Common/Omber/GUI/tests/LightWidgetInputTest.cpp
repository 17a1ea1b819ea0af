#include <Omber/Core/tests/support/EventRecorder.h>
#include <Omber/GUI/LightWidget.h>
#include <Omber/GUI/tests/GUITestDoubles.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Omber::GUI {
namespace {

using Core::C2DPoint;
using Core::C2DSize;
using Testing::CInputManagerStandIn;
using Testing::CNativeWidgetStandIn;
using Testing::CTestEvent;
using Testing::CTestKeyEvent;
using Testing::CTestMouseEvent;
using Testing::CTestWidget;

// Counts the events of the widget's input, in order.
struct CInputLog {
  // The two commands and the recorder all append to recorder.log, which is what makes the order
  // between different events visible. The commands keep a pointer to this object, so a log must
  // stay where it was built.
  explicit CInputLog(CLightWidget& widget)
      : system(this, &CInputLog::OnSystem), buttons(this, &CInputLog::OnButtons) {
    widget.GetSystemEvent().AddListener(system);
    widget.GetMouseButtonsChangedEvent().AddListener(buttons);
    recorder.Listen(widget.GetFocusEvent(), "focus");
    recorder.Listen(widget.GetMouseEnterLeaveEvent(), "enter/leave");
  }
  void OnSystem(IEvent const&) { recorder.log.push_back("system"); }
  void OnButtons(IMouseEvent const&) { recorder.log.push_back("buttons"); }
  Core::TArgCommand<CInputLog, IEvent const&> system;
  Core::TArgCommand<CInputLog, IMouseEvent const&> buttons;
  Core::Testing::CEventRecorder recorder;
};

// The widget is declared last and therefore destroyed first, while the native widget and the
// manager it is attached to still exist.
struct CRoot {
  CRoot() { widget.SetParent(native, manager); }
  CNativeWidgetStandIn native;
  CInputManagerStandIn manager;
  CTestWidget widget{C2DSize(10, 10)};
};

TEST(LightWidgetInput, FocusGoesThroughTheInputManager) {
  CTestWidget free(C2DSize(10, 10));
  // Without a parent there is no input manager to ask, so the request has no effect.
  free.SetFocus(true);
  EXPECT_FALSE(free.HasFocus());

  CRoot root;
  CTestWidget other(C2DSize(5, 5));
  root.widget.AddWidget(other, Core::kNotOwned, nullptr);
  root.widget.SetAcceptsFocus(false);
  root.widget.SetFocus(true);
  // A widget that refuses the focus does not reach the manager's focus at all, yet its child can
  // still take it below.
  EXPECT_EQ(root.manager.focus, nullptr);
  other.SetFocus(true);
  EXPECT_TRUE(other.HasFocus());
  EXPECT_EQ(other.GetState().GetValue(), IWidgetBase::kFocused);
  root.widget.SetAcceptsFocus(true);
  root.widget.SetFocus(false);  // not the focus: nothing changes
  EXPECT_TRUE(other.HasFocus());
  other.Enable(false);
  // The same widget reported kFocused before; being disabled decides the reported state.
  EXPECT_EQ(other.GetState().GetValue(), IWidgetBase::kDisabled);
  root.widget.DetachChildren();
}

TEST(LightWidgetInput, AutoFocusTakesTheFocusOnEnterInTheActiveWindowOnly) {
  CRoot root;
  root.widget.SetAutoFocus(true);
  root.native.active = false;
  root.widget.GetMouseEventsHandler().OnMouseEnter(CTestMouseEvent());
  EXPECT_FALSE(root.widget.HasFocus());
  EXPECT_EQ(root.widget.GetState().GetValue(), IWidgetBase::kMouseOver);
  root.native.active = true;
  // A second enter without a leave in between is enough, now that the window is active.
  root.widget.GetMouseEventsHandler().OnMouseEnter(CTestMouseEvent());
  EXPECT_TRUE(root.widget.HasFocus());

  // Switched on while the mouse is over: at once.
  CRoot second;
  second.widget.GetMouseEventsHandler().OnMouseEnter(CTestMouseEvent());
  second.widget.SetAutoFocus(true);
  EXPECT_TRUE(second.widget.HasFocus());
}

TEST(LightWidgetInput, TargetsRaiseTheirEventsInOrder) {
  CRoot root;
  CInputLog log(root.widget);
  IMouseTarget& mouse = root.widget.GetMouseEventsHandler();
  CTestMouseEvent event;
  mouse.OnLButtonDown(event);
  // The press, then the focus it takes (seen by the system event too).
  EXPECT_EQ(log.recorder.log, (std::vector<std::string>{"system", "system", "focus", "buttons"}));
  // Cleared between steps so that each comparison covers its own calls alone.
  log.recorder.log.clear();
  mouse.OnRButtonClick(event);
  mouse.OnLButtonClick(event);
  // Two clicks give a single "buttons" entry, at the end. There is no "focus" entry because the
  // press above already took the focus.
  EXPECT_EQ(log.recorder.log, (std::vector<std::string>{"system", "system", "buttons"}));
  log.recorder.log.clear();
  EXPECT_FALSE(mouse.OnMouseDrag(event));
  mouse.OnMouseLeave(CTestEvent());
  // The drag, which is not consumed, adds just "system"; the leave adds "system" and then
  // "enter/leave".
  EXPECT_EQ(log.recorder.log, (std::vector<std::string>{"system", "system", "enter/leave"}));
  EXPECT_FALSE(root.widget.IsMouseOver());
  // Once the mouse has left, the focus gained by the press is what the state shows.
  EXPECT_EQ(root.widget.GetState().GetValue(), IWidgetBase::kFocused);
}

TEST(LightWidgetInput, KeyListenersMakeAKeyHandled) {
  CRoot root;
  IKeyboardTarget& keyboard = root.widget.GetKeyboardEventsHandler();
  CTestKeyEvent enter(Keys::kEnter);
  // With nobody listening the widget does not claim the key.
  EXPECT_FALSE(keyboard.IsHandledKey(enter));
  struct CListener : Core::TIArgCommand<IKeyEvent const&> {
    void Execute(IKeyEvent const&) override { ++count; }
    int count = 0;
  } listener;
  root.widget.GetKeyDownEvent(nullptr).AddListener(listener);
  EXPECT_TRUE(keyboard.IsHandledKey(enter));
  keyboard.OnKeyDown(enter);
  keyboard.OnKeyUp(enter);
  // The key-up does not reach a key-down listener, so the count stays at 1.
  EXPECT_EQ(listener.count, 1);
  // The listener is destroyed before the root, so it is taken off the event first.
  root.widget.GetKeyDownEvent(nullptr).RemoveListener(listener);
}

TEST(LightWidgetInput, MouseHitsOnlyInsideTheWidgetAndItsDrawable) {
  CTestWidget widget(C2DSize(10, 10));
  struct Case {
    C2DPoint point;
    bool hit;
  };
  // The right and bottom edges are exclusive: a width of 10 covers x 0 to 9, so (9, 9) hits and
  // (10, 5) misses.
  const Case cases[] = {{{0, 0}, true}, {{9, 9}, true}, {{10, 5}, false}, {{-1, 5}, false}, {{5, 10}, false}};
  for (const Case& c : cases) EXPECT_EQ(widget.DoesMouseHit(c.point), c.hit) << c.point.x << "," << c.point.y;
  widget.graphics.hole = true;
  // The point is inside the widget's bounds, but the drawable reports a hole there and has the
  // last word.
  EXPECT_FALSE(widget.DoesMouseHit(C2DPoint(0, 0)));
}

TEST(LightWidgetInput, CaptureIsTheInputManagers) {
  CRoot root;
  EXPECT_FALSE(root.widget.HasMouseCapture());
  // Set on the manager directly, so the widget's answer must be looked up there and not remembered
  // from a call of its own.
  root.manager.SetCapture(&root.widget);
  EXPECT_TRUE(root.widget.HasMouseCapture());
}

}  // namespace
}  // namespace Omber::GUI
