// The light widget adapter: which light widget receives the mouse, the keys
// and the focus, what it remembers of them, and how its size and enable
// state follow the root's.

#include <Omber/GUI/Native/Cursor.h>
#include <Omber/GUI/Native/LightWidgetAdapter.h>
#include <Omber/GUI/Native/OSUtils.h>
#include <Omber/GUI/tests/GUITestDoubles.h>
#include <Omber/GUI/tests/NativeTestObjects.h>
#include <Omber/GUI/tests/support/TextTransferDoubles.h>
#include <Omber/System/ClipboardSystemTypes.h>

#include <Platform/AppKit/Backends/Null/NullBackend.h>
#include <Platform/AppKit/NSDragging.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Omber::GUI {
namespace {

using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;
using Testing::CTestEvent;
using Testing::CTestKeyEvent;
using Testing::CTestWidget;

using Log = std::vector<std::string>;

std::string At(char const* what, IMouseEvent const& event) {
  const C2DPoint p = event.GetPoint();
  return std::string(what) + "@" + std::to_string(p.x) + "," + std::to_string(p.y);
}

// A light widget that writes every input call its own handlers get into a
// shared log, as "name:call" (mouse calls with the point they were given).
class CRecordingWidget : public CTestWidget {
 public:
  CRecordingWidget(std::string name, Log& log, C2DRectangle const& area)
      : CTestWidget(area.GetSize()), mouse_(name, log), keys_(name, log) {
    MoveTo(area.GetOrigin());
  }

 protected:
  IMouseTarget& _GetMouseEventsHandler() override { return mouse_; }
  IKeyboardTarget& _GetKeyboardEventsHandler() override { return keys_; }

 private:
  class CMouse : public IMouseTarget {
   public:
    CMouse(std::string name, Log& log) : name_(std::move(name)), log_(log) {}
    void OnLButtonDown(IMouseEvent const& e) override { Add(At("down", e)); }
    void OnLButtonUp(IMouseEvent const& e) override { Add(At("up", e)); }
    void OnLButtonClick(IMouseEvent const& e) override { Add(At("click", e)); }
    void OnLButtonDoubleClick(IMouseEvent const& e) override { Add(At("double", e)); }
    void OnRButtonDown(IMouseEvent const& e) override { Add(At("rdown", e)); }
    void OnRButtonUp(IMouseEvent const& e) override { Add(At("rup", e)); }
    void OnRButtonClick(IMouseEvent const& e) override { Add(At("rclick", e)); }
    void OnRButtonDoubleClick(IMouseEvent const& e) override { Add(At("rdouble", e)); }
    void OnMouseEnter(IMouseEvent const& e) override { Add(At("enter", e)); }
    void OnMouseMove(IMouseEvent const& e) override { Add(At("move", e)); }
    void OnMouseHover(IMouseEvent const& e) override { Add(At("hover", e)); }
    void OnMouseLeave(IEvent const&) override { Add("leave"); }
    bool OnMouseDrag(IMouseEvent const& e) override {
      Add(At("drag", e));
      return false;  // a drag-and-drop may start
    }
    void OnMouseWheel(IMouseWheelEvent const&) override { Add("wheel"); }

   private:
    void Add(std::string const& what) { log_.push_back(name_ + ":" + what); }
    std::string name_;
    Log& log_;
  };
  class CKeys : public IKeyboardTarget {
   public:
    CKeys(std::string name, Log& log) : name_(std::move(name)), log_(log) {}
    void OnKeyDown(IKeyEvent const&) override { Add("keydown"); }
    void OnKeyUp(IKeyEvent const&) override { Add("keyup"); }
    void OnHotKey(IHotKeyEvent const&) override { Add("hotkey"); }
    bool IsHandledKey(IKeyEvent const&) const override { return true; }
    void OnSetFocus(IEvent const&) override { Add("setfocus"); }
    void OnKillFocus(IEvent const&) override { Add("killfocus"); }

   private:
    void Add(std::string const& what) const { log_.push_back(name_ + ":" + what); }
    std::string name_;
    Log& log_;
  };
  CMouse mouse_;
  CKeys keys_;
};

class CMouseEvent : public virtual IMouseEvent, public CTestEvent {
 public:
  CMouseEvent(C2DPoint point, bool buttonHeld) : point_(point), held_(buttonHeld) {}
  C2DPoint GetPoint() const override { return point_; }
  bool IsKeyDown(Keys::EVirtualModifierKey) const override { return false; }
  bool IsButtonDown(EMouseButton button) const override { return held_ && button == kLeftButton; }
  bool IsAnyButtonDown() const override { return held_; }

 private:
  C2DPoint point_;
  bool held_;
};

class CWheelEvent : public virtual IMouseWheelEvent, public CTestEvent {
 public:
  int GetDelta() const override { return 1; }
  bool IsKeyDown(Keys::EVirtualModifierKey) const override { return false; }
};

// An adapter in a window, over a 200 x 100 root that takes no mouse itself,
// with two widgets side by side and a third inside the second:
//   A (10, 10) 40 x 40, B (60, 10) 80 x 60, C (20, 20) 20 x 20 inside B.
class LightWidgetAdapterTest : public ::testing::Test {
 protected:
  LightWidgetAdapterTest() {
    root->SetMouseSensitive(false);
    root->AddWidget(*a, Core::kNotOwned, nullptr);
    root->AddWidget(*b, Core::kNotOwned, nullptr);
    b->AddWidget(*c, Core::kNotOwned, nullptr);
    id host = Testing::NewWidgetView(0, 0, 200, 100);
    objc::Send<void, id>(objc::Send<id>(window, Testing::Sel("contentView")), Testing::Sel("addSubview:"),
                         host);
    objc::Send<void>(host, Testing::Sel("release"));
    parent.Attach(host);
    EXPECT_TRUE(adapter->CreateWithWidget(parent));
  }
  ~LightWidgetAdapterTest() override {
    c.reset();
    b.reset();
    a.reset();
    adapter.reset();
    parent.Attach(nullptr);
    objc::Send<void>(window, Testing::Sel("close"));
  }
  IMouseTarget& Mouse() { return adapter->GetMouseEventsHandler(); }
  IKeyboardTarget& Keys() { return adapter->GetKeyboardEventsHandler(); }
  CLightWidgetAdapter::CInputManager& Manager() { return adapter->GetInputManager(); }

  // Runs `call` and answers what it logged.
  template <class Call>
  Log Run(Call call) {
    log.clear();
    call();
    return log;
  }

  Log log;
  id window = Testing::NewWindow(0, 0, 200, 100);
  Testing::CTestNativeWidget parent;
  CRecordingWidget* root = new CRecordingWidget("R", log, C2DRectangle(0, 0, 200, 100));
  std::unique_ptr<CLightWidgetAdapter> adapter = std::make_unique<CLightWidgetAdapter>(*root, Core::kOwned);
  std::unique_ptr<CRecordingWidget> a =
      std::make_unique<CRecordingWidget>("A", log, C2DRectangle(10, 10, 40, 40));
  std::unique_ptr<CRecordingWidget> b =
      std::make_unique<CRecordingWidget>("B", log, C2DRectangle(60, 10, 80, 60));
  std::unique_ptr<CRecordingWidget> c =
      std::make_unique<CRecordingWidget>("C", log, C2DRectangle(20, 20, 20, 20));
};

TEST_F(LightWidgetAdapterTest, TheMouseReachesTheDeepestTopmostWidgetThatTakesIt) {
  CRecordingWidget over("O", log, C2DRectangle(30, 30, 40, 40));  // over A's right part and B's left part
  root->AddWidget(over, Core::kNotOwned, nullptr);
  struct Case {
    const char* name;
    std::function<void()> setUp;
    C2DPoint point;
    ILightWidget* expected;
  } cases[] = {
      {"inside A", [] {}, {20, 20}, a.get()},
      {"A's left edge is outside A", [] {}, {10, 20}, nullptr},
      {"A's top edge is outside A", [] {}, {20, 10}, nullptr},
      {"one pixel inside A", [] {}, {11, 11}, a.get()},
      {"the later sibling wins", [] {}, {40, 40}, &over},
      {"a disabled widget lets the mouse through", [&] { over.Enable(false); }, {40, 40}, a.get()},
      {"an insensitive one too", [&] { over.SetMouseSensitive(false); }, {40, 40}, a.get()},
      {"the child of B", [] {}, {85, 35}, c.get()},
      {"B around its child", [] {}, {65, 15}, b.get()},
      {"a hidden child lets its parent have it", [&] { c->Show(false); }, {85, 35}, b.get()},
      {"a disabled parent still has its children hit", [&] { b->Enable(false); }, {85, 35}, c.get()},
      {"nothing where only the insensitive root is", [] {}, {5, 90}, nullptr},
      {"the root when it takes the mouse", [&] { root->SetMouseSensitive(true); }, {5, 90}, root},
      {"nothing in a hidden root", [&] { root->Show(false); }, {20, 20}, nullptr},
  };
  for (const Case& k : cases) {
    over.Enable(true);
    over.SetMouseSensitive(true);
    c->Show(true);
    b->Enable(true);
    root->SetMouseSensitive(false);
    root->Show(true);
    k.setUp();
    EXPECT_EQ(CLightWidgetAdapter::FindEnabledChildWidgetFromPoint(*root, k.point), k.expected) << k.name;
  }
  root->SetMouseSensitive(false);
  root->Show(true);
  // Only widgets that take the focus: a label over a field lets the field have it.
  over.SetAcceptsFocus(false);
  EXPECT_EQ(CLightWidgetAdapter::FindFocusEnabledChildWidgetFromPoint(*root, {40, 40}), a.get());
  root->DetachWidget(over);
}

enum class EStep { kEnter, kMove, kDrag, kDown, kUp, kRDown, kRUp, kDouble, kLeave };

struct Step {
  EStep step;
  int x, y;
  bool held;  // a button is still down after the step
  Log expected;
};

TEST_F(LightWidgetAdapterTest, MouseRoutingFollowsHoverAndCapture) {
  struct Scenario {
    const char* name;
    std::vector<Step> steps;
  } scenarios[] = {
      {"hovering from widget to widget",
       {{EStep::kEnter, 20, 20, false, {"A:enter@10,10"}},
        {EStep::kMove, 25, 20, false, {"A:move@15,10"}},
        // The move that enters a widget is an enter, not a move.
        {EStep::kMove, 70, 20, false, {"A:leave", "B:enter@10,10"}},
        {EStep::kMove, 85, 35, false, {"B:leave", "C:enter@5,5"}},
        {EStep::kMove, 5, 90, false, {"C:leave"}},
        {EStep::kLeave, 0, 0, false, {}}}},
      {"a captured widget left and entered again",
       {{EStep::kMove, 20, 20, false, {"A:enter@10,10"}},
        {EStep::kDown, 20, 20, true, {"A:down@10,10"}},
        {EStep::kDrag, 70, 20, true, {"A:leave", "A:move@60,10", "A:drag@60,10"}},
        {EStep::kDrag, 75, 20, true, {"A:move@65,10", "A:drag@65,10"}},
        {EStep::kDrag, 30, 20, true, {"A:enter@20,10", "A:drag@20,10"}},
        {EStep::kDrag, 70, 20, true, {"A:leave", "A:move@60,10", "A:drag@60,10"}},
        // Released outside: the pressed widget gets the up and the click.
        {EStep::kUp, 70, 20, false, {"A:up@60,10", "A:click@60,10"}},
        {EStep::kMove, 72, 20, false, {"B:enter@12,10"}}}},
      {"a press on nothing clears the capture",
       {{EStep::kDown, 20, 20, true, {"A:down@10,10"}},
        {EStep::kDown, 5, 90, true, {}},
        {EStep::kUp, 20, 20, false, {"A:up@10,10"}}}},
      {"a release with another button held keeps the capture",
       {{EStep::kDown, 20, 20, true, {"A:down@10,10"}},
        {EStep::kUp, 70, 20, true, {"A:up@60,10", "A:click@60,10"}},
        {EStep::kUp, 70, 20, false, {"A:up@60,10", "A:click@60,10"}},
        {EStep::kUp, 70, 20, false, {"B:up@10,10"}}}},
      {"right button and double clicks",
       {{EStep::kRDown, 85, 35, true, {"C:rdown@5,5"}},
        {EStep::kRUp, 20, 20, false, {"C:rup@-60,-10", "C:rclick@-60,-10"}},
        {EStep::kDouble, 20, 20, false, {"A:double@10,10"}},
        {EStep::kDouble, 5, 90, false, {}}}},
  };
  // Focus is another test's business.
  for (CRecordingWidget* widget : {a.get(), b.get(), c.get()}) widget->SetAcceptsFocus(false);
  for (const Scenario& scenario : scenarios) {
    Manager().SetCapture(nullptr);
    Mouse().OnMouseLeave(CTestEvent());
    for (const Step& step : scenario.steps) {
      const CMouseEvent event(C2DPoint(step.x, step.y), step.held);
      const Log got = Run([&] {
        switch (step.step) {
          case EStep::kEnter:
            Mouse().OnMouseEnter(event);
            break;
          case EStep::kMove:
            Mouse().OnMouseMove(event);
            break;
          // A native widget reports a drag as a move, then as a drag.
          case EStep::kDrag:
            Mouse().OnMouseMove(event);
            Mouse().OnMouseDrag(event);
            break;
          case EStep::kDown:
            Mouse().OnLButtonDown(event);
            break;
          case EStep::kUp:
            Mouse().OnLButtonUp(event);
            break;
          case EStep::kRDown:
            Mouse().OnRButtonDown(event);
            break;
          case EStep::kRUp:
            Mouse().OnRButtonUp(event);
            break;
          case EStep::kDouble:
            Mouse().OnLButtonDoubleClick(event);
            break;
          case EStep::kLeave:
            Mouse().OnMouseLeave(event);
            break;
        }
      });
      EXPECT_EQ(got, step.expected) << scenario.name << ", step at " << step.x << "," << step.y;
    }
  }
}

TEST_F(LightWidgetAdapterTest, KeysAndTheWheelGoToTheFocusedWidget) {
  const CTestKeyEvent key(Keys::kEnter);
  const CMouseEvent overB(C2DPoint(70, 20), false);
  EXPECT_EQ(Run([&] {
              Keys().OnKeyDown(key);
              Mouse().OnMouseWheel(CWheelEvent());
            }),
            Log{});
  EXPECT_FALSE(Keys().IsHandledKey(key));

  // A widget that accepts the focus takes it when pressed; the native focus
  // follows.
  EXPECT_EQ(Run([&] { Mouse().OnLButtonDown(overB); }), (Log{"B:setfocus", "B:down@10,10"}));
  EXPECT_TRUE(adapter->HasFocus());
  Mouse().OnLButtonUp(overB);
  EXPECT_TRUE(Keys().IsHandledKey(key));
  const CMouseEvent overA(C2DPoint(20, 20), false);
  Mouse().OnMouseMove(overA);
  EXPECT_EQ(Run([&] {
              Keys().OnKeyDown(key);
              Keys().OnKeyUp(key);
              Mouse().OnMouseWheel(CWheelEvent());  // not to A under the mouse
            }),
            (Log{"B:keydown", "B:keyup", "B:wheel"}));

  // A label that takes no focus, over A: pressing it focuses A.
  CRecordingWidget label("L", log, C2DRectangle(5, 5, 20, 10));
  label.SetAcceptsFocus(false);
  a->AddWidget(label, Core::kNotOwned, nullptr);
  EXPECT_EQ(Run([&] { Mouse().OnLButtonDown(overA); }), (Log{"L:down@5,5", "B:killfocus", "A:setfocus"}));
  Mouse().OnLButtonUp(overA);
  a->DetachWidget(label);

  // Losing the native focus drops the light focus and the capture.
  Mouse().OnLButtonDown(CMouseEvent(C2DPoint(20, 20), true));
  ASSERT_EQ(Manager().GetCurrentMouseCapture(), a.get());
  id other = Testing::NewBareView(0, 0, 10, 10);
  objc::Send<void, id>(objc::Send<id>(window, Testing::Sel("contentView")), Testing::Sel("addSubview:"),
                       other);
  EXPECT_EQ(Run([&] { objc::Send<BOOL, id>(window, Testing::Sel("makeFirstResponder:"), other); }),
            Log{"A:killfocus"});
  EXPECT_EQ(Manager().GetCurrentFocus(), nullptr);
  EXPECT_EQ(Manager().GetCurrentMouseCapture(), nullptr);
  objc::Send<void>(other, Testing::Sel("release"));

  // A widget that leaves the tree is not told that it lost the focus.
  b->SetFocus(true);
  EXPECT_EQ(Manager().GetCurrentFocus(), b.get());
  EXPECT_EQ(Run([&] { root->DetachWidget(*b); }), Log{});
  EXPECT_EQ(Manager().GetCurrentFocus(), nullptr);
}

TEST_F(LightWidgetAdapterTest, AWidgetDestroyedWhileFocusedCapturedAndHoveredIsForgotten) {
  auto& mouseTarget = dynamic_cast<CLightWidgetAdapter::CMouseTarget&>(Mouse());
  struct Case {
    const char* name;
    std::function<void()> destroy;
    Log after;  // what the events below reach
  } cases[] = {
      // B lies under the point once its child is gone: no click for it.
      {"the widget itself", [&] { c.reset(); }, {"B:enter@25,25", "B:up@25,25", "B:leave"}},
      {"its parent", [&] { b.reset(); }, {}},
      {"the adapter detaching the children",
       [&] {
         root->DetachWidget(*b);
         root->AddWidget(*b.release(), Core::kOwned, nullptr);
         adapter->DetachChildren();
       },
       {}},
  };
  for (const Case& k : cases) {
    if (!b) {
      b = std::make_unique<CRecordingWidget>("B", log, C2DRectangle(60, 10, 80, 60));
      root->AddWidget(*b, Core::kNotOwned, nullptr);
    }
    if (!c) {
      c = std::make_unique<CRecordingWidget>("C", log, C2DRectangle(20, 20, 20, 20));
      b->AddWidget(*c, Core::kNotOwned, nullptr);
    }
    CRecordingWidget* doomed = c.get();
    const CMouseEvent press(C2DPoint(85, 35), true);
    Mouse().OnMouseMove(press);
    Mouse().OnLButtonDown(press);
    ASSERT_EQ(Manager().GetCurrentFocus(), doomed) << k.name;
    ASSERT_EQ(Manager().GetCurrentMouseCapture(), doomed) << k.name;
    ASSERT_EQ(mouseTarget.GetHovered(), doomed) << k.name;

    k.destroy();

    EXPECT_EQ(Manager().GetCurrentFocus(), nullptr) << k.name;
    EXPECT_EQ(Manager().GetCurrentMouseCapture(), nullptr) << k.name;
    EXPECT_EQ(mouseTarget.GetHovered(), nullptr) << k.name;
    EXPECT_EQ(adapter->GetCursor(), nullptr) << k.name;
    // Later events find nothing of it (the sanitizer build checks it). The
    // focus is gone: the key and the wheel reach nobody.
    const CMouseEvent release(C2DPoint(85, 35), false);
    EXPECT_EQ(Run([&] {
                Mouse().OnMouseMove(release);
                Mouse().OnLButtonUp(release);
                Keys().OnKeyDown(CTestKeyEvent(Keys::kEnter));
                Mouse().OnMouseWheel(CWheelEvent());
                Mouse().OnMouseLeave(CTestEvent());
              }),
              k.after)
        << k.name;
    if (!b) c.reset();  // out of the tree with its parent, and still alive
  }
}

TEST_F(LightWidgetAdapterTest, InjectedEventsReachTheLightWidgetsThroughTheView) {
  struct Case {
    NSEventType type;
    int x, y;  // from the top left of the window
    const char* characters;
    Log expected;
  } cases[] = {
      // The mouse enters the view (an enter and a move for the widget), then moves.
      {NSEventTypeMouseMoved, 20, 20, "", {"A:enter@10,10", "A:move@10,10", "A:move@10,10"}},
      {NSEventTypeMouseMoved, 70, 20, "", {"A:leave", "B:enter@10,10"}},
      // The press gives B the focus (the view became first responder).
      {NSEventTypeLeftMouseDown, 70, 20, "", {"B:setfocus", "B:down@10,10"}},
      {NSEventTypeLeftMouseDragged, 30, 20, "", {"B:leave", "B:move@-30,10", "B:drag@-30,10"}},
      {NSEventTypeLeftMouseUp, 30, 20, "", {"B:up@-30,10", "B:click@-30,10"}},
      {NSEventTypeMouseMoved, 25, 20, "", {"A:enter@15,10"}},
      // Keys and the wheel go to the focus, not to the widget under the mouse.
      {NSEventTypeKeyDown, 25, 20, "a", {"B:keydown"}},
      {NSEventTypeKeyUp, 25, 20, "a", {"B:keyup"}},
      {NSEventTypeScrollWheel, 25, 20, "", {"B:wheel"}},
      // Where no light widget takes the mouse, the view lets it pass: the
      // view behind takes the press and the keyboard focus.
      {NSEventTypeMouseMoved, 5, 90, "", {"A:leave"}},
      {NSEventTypeLeftMouseDown, 5, 90, "", {"B:killfocus"}},
      {NSEventTypeLeftMouseUp, 5, 90, "", {}},
      {NSEventTypeKeyDown, 5, 90, "a", {}},
  };
  for (const Case& k : cases) {
    pf::appkit::EventDescription event;
    event.type = k.type;
    event.window = window;
    event.locationInWindow = NSMakePoint(k.x, 99 - k.y);
    event.clickCount = 1;
    event.deltaY = 1;
    event.characters = event.charactersIgnoringModifiers = k.characters;
    EXPECT_EQ(Run([&] { pf::appkit::null::InjectEvent(event); }), k.expected)
        << k.type << " at " << k.x << "," << k.y;
  }
  EXPECT_EQ(Manager().GetCurrentFocus(), nullptr);
  EXPECT_FALSE(adapter->HasFocus());
  pf::appkit::SetPressedMouseButtons(0);
}

void MoveMouse(id window, int x, int y) {
  pf::appkit::EventDescription event;
  event.type = NSEventTypeMouseMoved;
  event.window = window;
  event.locationInWindow = NSMakePoint(x, 99 - y);
  pf::appkit::null::InjectEvent(event);
}

TEST_F(LightWidgetAdapterTest, TheViewShowsTheCursorOfTheHoveredWidget) {
  id hand = OSUtils::LoadSystemCursor(Cursors::kHand);
  CCursor cursor(hand);  // takes the reference
  a->SetCursor(&cursor);
  MoveMouse(window, 20, 20);
  ASSERT_NE(adapter->GetCursor(), nullptr);
  EXPECT_EQ(adapter->GetCursor()->GetOSRef(), hand);
  EXPECT_EQ(OSUtils::GetMouseCursor(), hand);
  MoveMouse(window, 70, 20);  // over B, which has none: the arrow
  EXPECT_EQ(adapter->GetCursor(), nullptr);
  EXPECT_NE(OSUtils::GetMouseCursor(), hand);
  a->SetCursor(nullptr);
}

TEST_F(LightWidgetAdapterTest, AfterTheTreeChangesTheAutoFocusWidgetUnderTheMouseTakesTheFocusOnce) {
  objc::Send<void>(window, Testing::Sel("makeKeyWindow"));
  CRecordingWidget hidden("H", log, C2DRectangle(5, 5, 10, 10));  // (15, 15) in the adapter
  hidden.SetAutoFocus(true);
  hidden.Show(false);
  a->AddWidget(hidden, Core::kNotOwned, nullptr);
  MoveMouse(window, 20, 20);
  EXPECT_EQ(Manager().GetCurrentFocus(), nullptr);

  hidden.Show(true);  // now under the mouse
  EXPECT_EQ(Run([&] { EXPECT_EQ(Manager().GetCurrentFocus(), &hidden); }), Log{"H:setfocus"});
  // Asked again after the focus moved elsewhere: no new search.
  b->SetFocus(true);
  EXPECT_EQ(Manager().GetCurrentFocus(), b.get());
  // Moved away from the mouse: A below is no auto-focus widget.
  hidden.MoveTo(C2DPoint(25, 25));
  EXPECT_EQ(Manager().GetCurrentFocus(), b.get());
  a->DetachWidget(hidden);
}

TEST_F(LightWidgetAdapterTest, SizeAndEnableStateFollowBothWays) {
  id view = adapter->GetOSRef();
  root->GetGraphics().SetSize(C2DSize(150, 80));
  EXPECT_EQ(adapter->GetSize(), C2DSize(150, 80));
  EXPECT_EQ(objc::Send<NSRect>(view, Testing::Sel("frame")).size.width, 150);
  objc::Send<void, NSSize>(view, Testing::Sel("setFrameSize:"), NSMakeSize(120, 60));
  EXPECT_EQ(root->GetSize(), C2DSize(120, 60));

  root->Enable(false);
  EXPECT_FALSE(adapter->IsEnabled());
  adapter->Enable(true);
  EXPECT_TRUE(root->IsEnabled());
}

CFArrayRef DraggedTypes(id view) {
  return objc::Send<CFArrayRef>(view, Testing::Sel("registeredDraggedTypes"));
}

TEST_F(LightWidgetAdapterTest, LightWidgetsDragAndDropThroughTheAdaptersOneSourceAndTarget) {
  Testing::CTextProvider provider("dragged");
  CDragDropSourceBase source, secondSource;
  source.RegisterDataProvider(provider);
  Testing::CTextReceiver receiver;
  CDragDropTargetBase target, secondTarget;
  target.RegisterDataReceiver(receiver, kDragDropCopy | kDragDropMove);
  secondTarget.RegisterDataReceiver(receiver, kDragDropCopy);

  // One adapter source and target for the tree, whatever the number of
  // widgets with sources and targets; the view accepts the targets' type.
  a->RegisterDragSource(source);
  CLightWidgetAdapterDragSource* adapterSource = Manager().GetDragSource();
  ASSERT_NE(adapterSource, nullptr);
  b->RegisterDragSource(secondSource);
  EXPECT_EQ(Manager().GetDragSource(), adapterSource);
  c->RegisterDropTarget(target);
  b->RegisterDropTarget(secondTarget);
  ASSERT_NE(Manager().GetDropTarget(), nullptr);
  ASSERT_EQ(CFArrayGetCount(DraggedTypes(adapter->GetOSRef())), 1);

  // Pressed on A and dragged onto C through the window: C's target takes A's text.
  pf::appkit::EventDescription event;
  event.window = window;
  event.clickCount = 1;
  event.type = NSEventTypeLeftMouseDown;
  event.locationInWindow = NSMakePoint(20, 79);  // (20, 20) from the top left
  pf::appkit::null::InjectEvent(event);
  event.type = NSEventTypeLeftMouseDragged;
  event.locationInWindow = NSMakePoint(30, 79);
  pf::appkit::null::InjectEvent(event);
  ASSERT_TRUE(pf::appkit::IsDragging());
  EXPECT_TRUE(source.IsDragging());
  EXPECT_EQ(pf::appkit::MoveDrag(window, NSMakePoint(90, 59), 0), NSDragOperationMove);  // over C
  EXPECT_TRUE(target.IsDropping());
  EXPECT_EQ(pf::appkit::EndDrag(true), NSDragOperationMove);
  EXPECT_EQ(receiver.text, "dragged");
  EXPECT_FALSE(source.IsDragging());
  pf::appkit::SetPressedMouseButtons(0);

  // The last of them takes the adapter's source and target away.
  a->UnRegisterDragSource(source);
  EXPECT_EQ(Manager().GetDragSource(), adapterSource);
  b->UnRegisterDragSource(secondSource);
  EXPECT_EQ(Manager().GetDragSource(), nullptr);
  c->UnRegisterDropTarget(target);
  EXPECT_EQ(CFArrayGetCount(DraggedTypes(adapter->GetOSRef())), 1);
  b->UnRegisterDropTarget(secondTarget);
  EXPECT_EQ(Manager().GetDropTarget(), nullptr);
  EXPECT_EQ(CFArrayGetCount(DraggedTypes(adapter->GetOSRef())), 0);
}

TEST(LightWidgetAdapter, ARootDestroyedFirstIsLeftAloneAndAnOwnedOneGoesBeforeItsManager) {
  id window = Testing::NewWindow(0, 0, 100, 100);
  id content = objc::Send<id>(window, Testing::Sel("contentView"));
  Testing::CTestNativeWidget parent;
  parent.Attach(content);
  Log log;
  for (const bool owned : {false, true}) {
    auto* root = new CRecordingWidget("R", log, C2DRectangle(0, 0, 100, 100));
    auto* child = new CRecordingWidget("A", log, C2DRectangle(10, 10, 20, 20));
    root->AddWidget(*child, Core::kOwned, nullptr);
    auto adapter = std::make_unique<CLightWidgetAdapter>(*root, owned ? Core::kOwned : Core::kNotOwned);
    ASSERT_TRUE(adapter->CreateWithWidget(parent));
    adapter->GetMouseEventsHandler().OnLButtonDown(CMouseEvent(C2DPoint(15, 15), true));
    ASSERT_EQ(adapter->GetInputManager().GetCurrentFocus(), child);
    if (!owned) {
      delete root;  // with its child
      // The view may still be asked before it goes.
      EXPECT_EQ(adapter->GetGraphics(), nullptr);
      adapter->GetMouseEventsHandler().OnMouseMove(CMouseEvent(C2DPoint(15, 15), false));
    }
    adapter.reset();  // the sanitizer build checks that nothing dead is reached
  }
  parent.Attach(nullptr);
  objc::Send<void>(window, Testing::Sel("close"));
}

TEST(LightWidgetAdapter, ARootThatOutlivesItsAdapterNoLongerReachesItsInputManager) {
  id window = Testing::NewWindow(0, 0, 100, 100);
  id content = objc::Send<id>(window, Testing::Sel("contentView"));
  Testing::CTestNativeWidget parent;
  parent.Attach(content);
  Log log;
  CRecordingWidget root("R", log, C2DRectangle(0, 0, 100, 100));
  auto* child = new CRecordingWidget("A", log, C2DRectangle(10, 10, 20, 20));
  root.AddWidget(*child, Core::kOwned, nullptr);
  {
    CLightWidgetAdapter adapter(root, Core::kNotOwned);
    ASSERT_TRUE(adapter.CreateWithWidget(parent));
    ASSERT_EQ(root.GetInputManager(), &adapter.GetInputManager());
    ASSERT_EQ(child->GetInputManager(), &adapter.GetInputManager());
  }
  // The root and its child are destroyed later (at the end of this scope);
  // they must not report to the adapter's dead input manager.
  EXPECT_EQ(root.GetInputManager(), nullptr);
  EXPECT_EQ(child->GetInputManager(), nullptr);
  EXPECT_EQ(root.GetParentWidget(), nullptr);
  parent.Attach(nullptr);
  objc::Send<void>(window, Testing::Sel("close"));
}

}  // namespace
}  // namespace Omber::GUI
