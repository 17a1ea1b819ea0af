// The framework-drawn view widget through the null backend: mouse, modifier
// and tracking events injected through the normal dispatch reach its
// targets, clicks fall through transparent parts, drawing lands at the top
// left of a non-flipped view and only inside the rectangles being drawn, and
// creation in its three forms.

#include <Omber/GUI/EventTargets.h>
#include <Omber/GUI/Native/OSUtils.h>
#include <Omber/GUI/Native/OSUtilsImpl.h>
#include <Omber/GUI/Native/Widget.h>
#include <Omber/GUI/tests/GUITestDoubles.h>
#include <Omber/GUI/tests/NativeTestObjects.h>
#include <Omber/Graphics/2DGraphics.h>

#include <Platform/AppKit/Backends/Null/NullBackend.h>
#include <Platform/AppKit/NSEvent.h>
#include <Platform/AppKit/NSWindow.h>
#include <Platform/CoreGraphics/CGContext.h>
#include <Platform/CoreGraphics/CGEventSource.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Omber::GUI {
namespace {

using Testing::Sel;
using Log = std::vector<std::string>;

// A widget with a plain view whose graphics and targets a test chooses.
class CViewWidget : public CWidget {
 public:
  bool CreateWithWidget(IWidget& parent) override { return CreateOSWidget(parent); }
  Graphics::I2DGraphics* GetGraphics() override { return graphics; }
  // The handler is looked up through the pointer when it is asked for, so a test can set its
  // target after the widget is created. With a null pointer the base class's own handler stays in
  // use.
  IMouseTarget& GetMouseEventsHandler() override { return mouse ? *mouse : CWidget::GetMouseEventsHandler(); }
  IKeyboardTarget& GetKeyboardEventsHandler() override {
    return keyboard ? *keyboard : CWidget::GetKeyboardEventsHandler();
  }
  IWidgetEventsTarget& GetWidgetEventsHandler() override {
    return events ? *events : CWidget::GetWidgetEventsHandler();
  }

  // These pointers are borrowed from the test and never deleted here. A null graphics is returned
  // as it is, while a null target selects the base class's handler.
  Graphics::I2DGraphics* graphics = nullptr;
  IMouseTarget* mouse = nullptr;
  IKeyboardTarget* keyboard = nullptr;
  IWidgetEventsTarget* events = nullptr;
};

// Appends one word per callback in call order, so a test can compare the whole sequence with a
// list and catch missing, extra or swapped calls.
class CMouseRecorder : public CMouseTarget {
 public:
  explicit CMouseRecorder(Log& log) : log_(log) {}
  void OnLButtonDown(IMouseEvent const&) override { log_.push_back("LDown"); }
  void OnLButtonUp(IMouseEvent const&) override { log_.push_back("LUp"); }
  void OnLButtonClick(IMouseEvent const&) override { log_.push_back("LClick"); }
  void OnLButtonDoubleClick(IMouseEvent const&) override { log_.push_back("LDouble"); }
  void OnRButtonDown(IMouseEvent const&) override { log_.push_back("RDown"); }
  void OnRButtonUp(IMouseEvent const&) override { log_.push_back("RUp"); }
  void OnRButtonClick(IMouseEvent const&) override { log_.push_back("RClick"); }
  void OnRButtonDoubleClick(IMouseEvent const&) override { log_.push_back("RDouble"); }
  // Enter is the one entry that carries a position. The expected texts such as "Enter 20,49" hold
  // no decimals, so they rely on std::to_string getting integer coordinates.
  void OnMouseEnter(IMouseEvent const& event) override {
    log_.push_back("Enter " + std::to_string(event.GetPoint().x) + "," + std::to_string(event.GetPoint().y));
  }
  void OnMouseMove(IMouseEvent const&) override { log_.push_back("Move"); }
  void OnMouseLeave(IEvent const&) override { log_.push_back("Leave"); }
  bool OnMouseDrag(IMouseEvent const&) override {
    log_.push_back("Drag");
    return true;
  }
  void OnMouseWheel(IMouseWheelEvent const&) override { log_.push_back("Wheel"); }

 private:
  Log& log_;
};

// Claims every key as handled and writes the virtual key as a decimal number, as in "down 5".
class CKeyRecorder : public CKeyboardTarget {
 public:
  explicit CKeyRecorder(Log& log) : log_(log) {}
  bool IsHandledKey(IKeyEvent const&) const override { return true; }
  void OnKeyDown(IKeyEvent const& event) override { log_.push_back("down " + Key(event)); }
  void OnKeyUp(IKeyEvent const& event) override { log_.push_back("up " + Key(event)); }
  void OnSetFocus(IEvent const&) override { log_.push_back("focus"); }

 private:
  static std::string Key(IKeyEvent const& event) { return std::to_string(event.GetVirtualKey()); }
  Log& log_;
};

// Ignores the event's argument and logs a fixed entry. Sharing the log with a recorder shows
// whether a listener runs before or after the widget's target.
template <class A>
class TArgLogger : public Core::TIArgCommand<A> {
 public:
  TArgLogger(Log& log, std::string entry) : log_(log), entry_(std::move(entry)) {}
  void Execute(A) override { log_.push_back(entry_); }

 private:
  Log& log_;
  std::string entry_;
};

// Fills the rectangle (0, 0, 10, 10), or everything, with one colour.
class CFillGraphics : public Graphics::C2DGraphicsBase {
 public:
  void Draw(Graphics::IDrawSurface& surface) const override {
    // The colour is opaque and runs from blue to red: red = 1 gives the pixel 0xFFFF0000, red = 0
    // gives 0xFF0000FF.
    surface.source().SetRGBA(red, 0, 1 - red, 1);
    if (corner) {
      surface.path().Clear();
      surface.path().Rectangle(0, 0, 10, 10);
      surface.FillPath();
    } else {
      // Paint takes no path, so it covers whatever the clip lets through. The redraw test needs
      // this to show that the widget clips to the invalid rectangle.
      surface.Paint();
    }
  }
  // False only where both coordinates are below 10: (5, 4) is not contained, (50, 4) is. This does
  // not depend on corner, so a graphics that fills everything still reports the hole.
  bool ContainsPoint(Core::C2DPoint const& point) const override { return point.x >= 10 || point.y >= 10; }
  // Filling just the corner leaves the rest unpainted, so the graphics counts as transparent then.
  bool IsTransparent() const override { return corner; }

  bool corner = true;
  double red = 1;
};

// Reads one 32-bit pixel, with row 0 at the top of the window. The row offset is taken in bytes
// from the context, because a row may be padded beyond its pixels; x is then counted in whole
// pixels.
uint32_t Pixel(CGContextRef store, int x, int row) {
  const auto* bytes = static_cast<const unsigned char*>(CGBitmapContextGetData(store));
  return reinterpret_cast<const uint32_t*>(bytes + row * CGBitmapContextGetBytesPerRow(store))[x];
}

class WidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = Testing::NewWindow(0, 0, 200, 100);
    content_ = objc::Send<id>(window_, Sel("contentView"));
  }
  // Key states, pressed buttons and modifier flags live in the platform layer, not in the fixture,
  // and would carry over into the next test. The widget goes before the window whose content view
  // holds its view. Destroy also runs here for tests that never created widget_.
  void TearDown() override {
    pf::cg::ClearKeyStates();
    pf::appkit::SetPressedMouseButtons(0);
    pf::appkit::SetModifierFlags(0);
    widget_.Destroy();
    objc::Send<void>(window_, Sel("close"));
  }
  // The widget covers the whole 200 by 100 content view, so a window point differs from a widget
  // point only in the direction of y.
  void CreateFull() {
    widget_.SetSize(Core::C2DSize(200, 100));
    ASSERT_TRUE(widget_.CreateOSWidgetWithOSParent(content_));
  }
  // The location is in window coordinates, with y counted from the bottom edge. The flags are the
  // complete modifier state at the event, not a change to it. deltaY is filled in for every type,
  // so a wheel event needs no helper of its own.
  void Inject(NSEventType type, double x, double y, NSInteger clicks = 1, NSEventModifierFlags flags = 0) {
    pf::appkit::EventDescription event;
    event.type = type;
    event.window = window_;
    event.locationInWindow = NSMakePoint(x, y);
    event.clickCount = clicks;
    event.modifierFlags = flags;
    event.deltaY = 1;
    pf::appkit::null::InjectEvent(event);
  }

  id window_ = nullptr;
  id content_ = nullptr;
  CViewWidget widget_;
};

TEST_F(WidgetTest, MouseButtonsAndClickCountsReachTheMouseTarget) {
  CreateFull();
  Log log;
  CMouseRecorder mouse(log);
  widget_.mouse = &mouse;
  TArgLogger<IMouseEvent const&> buttons(log, "Buttons");
  widget_.GetMouseButtonsChangedEvent().AddListener(buttons);
  // Window y 50 arrives as widget y 100 - 1 - 50 = 49. This move also puts the mouse inside the
  // widget, so no case below starts with an Enter entry.
  Inject(NSEventTypeMouseMoved, 20, 50);
  EXPECT_EQ(log, (Log{"Enter 20,49", "Move", "Move"}));  // entered, then moved

  // The rows form one sequence and must keep their order: an up makes a click only after a press
  // the view has seen. The second left press logs nothing, yet its up gives LUp and LDouble; a
  // third press counts as a single click again. Buttons comes last in its rows because the
  // listener runs after the target.
  struct Case {
    NSEventType type;
    NSInteger clicks;
    Log expected;
  } cases[] = {
      {NSEventTypeLeftMouseDown, 1, {"LDown", "Buttons"}},
      {NSEventTypeLeftMouseDragged, 1, {"Move", "Drag"}},
      {NSEventTypeLeftMouseUp, 1, {"LUp", "LClick", "Buttons"}},
      // The second press of a double click is no new press.
      {NSEventTypeLeftMouseDown, 2, {}},
      {NSEventTypeLeftMouseUp, 2, {"LUp", "LDouble", "Buttons"}},
      {NSEventTypeLeftMouseDown, 3, {"LDown", "Buttons"}},
      {NSEventTypeLeftMouseUp, 3, {"LUp", "LClick", "Buttons"}},
      {NSEventTypeRightMouseDown, 3, {"RDown", "Buttons"}},
      {NSEventTypeRightMouseUp, 3, {"RUp", "RClick", "Buttons"}},
      {NSEventTypeRightMouseDown, 2, {}},
      {NSEventTypeRightMouseUp, 2, {"RUp", "RDouble", "Buttons"}},
      // The right button knows no quadruple click.
      {NSEventTypeRightMouseDown, 4, {}},
      {NSEventTypeRightMouseUp, 4, {"RUp", "Buttons"}},
      {NSEventTypeScrollWheel, 0, {"Wheel"}},
      {NSEventTypeOtherMouseDown, 1, {"Buttons"}},
      {NSEventTypeOtherMouseUp, 1, {"Buttons"}},
  };
  for (const Case& c : cases) {
    log.clear();
    Inject(c.type, 20, 50, c.clicks);
    EXPECT_EQ(log, c.expected) << c.type << " x" << c.clicks;
  }

  // An up whose down this view never saw makes no click.
  log.clear();
  pf::appkit::EventDescription up;
  up.type = NSEventTypeLeftMouseUp;
  up.window = window_;
  up.clickCount = 1;
  // The event goes straight to the view's mouseUp: and skips the window's dispatch. Its click
  // count is 1, so the count alone would allow a click; the missing press is what prevents LClick.
  // CreateEvent hands over a reference, hence the release.
  NSEvent* event = pf::appkit::CreateEvent(up);
  objc::Send<void, id>(widget_.GetOSRef(), Sel("mouseUp:"), event);
  objc::Send<void>(event, Sel("release"));
  EXPECT_EQ(log, (Log{"LUp", "Buttons"}));
  // The listener is a local of this test, while widget_ lives on until the fixture is torn down,
  // so it has to be taken off here.
  widget_.GetMouseButtonsChangedEvent().RemoveListener(buttons);
}

TEST_F(WidgetTest, EachChangedModifierBecomesOneKeyEventInAFixedOrder) {
  CreateFull();
  Log log;
  CKeyRecorder keyboard(log);
  widget_.keyboard = &keyboard;
  // A widget with a target of its own takes the keyboard focus.
  OSUtils::SetFocusToWidget(widget_.GetOSRef());
  ASSERT_TRUE(widget_.HasFocus());
  EXPECT_EQ(log, (Log{"focus"}));
  TArgLogger<IKeyEvent const&> downs(log, "listener down"), ups(log, "listener up");
  widget_.GetKeyDownEvent(nullptr).AddListener(downs);
  widget_.GetKeyUpEvent(nullptr).AddListener(ups);

  // The values are AppKit's modifier flag bits.
  constexpr NSEventModifierFlags kShift = 0x20000, kControl = 0x40000, kOption = 0x80000, kCommand = 0x100000,
                                 kCapsLock = 0x10000;
  // Each row gives the full modifier state, and the expected keys follow from the difference to
  // the row before, so the order of the rows matters. Key 5 is Shift and 7 is Command; 6 and 8
  // belong to Control and Option. Going from Command to Option, Control and Caps Lock gives down
  // 6, down 8, then up 7. Caps Lock alone produces no key event.
  struct Case {
    NSEventModifierFlags flags;
    Log expected;
  } cases[] = {
      {kShift | kCommand, {"down 5", "listener down", "down 7", "listener down"}},
      {kCommand, {"up 5", "listener up"}},
      {kCommand | kCapsLock, {}},
      {kOption | kControl | kCapsLock,
       {"down 6", "listener down", "down 8", "listener down", "up 7", "listener up"}},
      {0, {"up 6", "listener up", "up 8", "listener up"}},
  };
  for (const Case& c : cases) {
    log.clear();
    Inject(NSEventTypeFlagsChanged, 0, 0, 0, c.flags);
    EXPECT_EQ(log, c.expected) << std::hex << c.flags;
  }
  widget_.GetKeyDownEvent(nullptr).RemoveListener(downs);
  widget_.GetKeyUpEvent(nullptr).RemoveListener(ups);
}

TEST_F(WidgetTest, ClicksOnTransparentPartsReachTheViewBehind) {
  id behind = Testing::NewBareView(0, 0, 200, 100);
  objc::Send<void, id>(content_, Sel("addSubview:"), behind);
  // The content view retains its subview, so the pointer stays valid for the comparisons after
  // this release.
  objc::Send<void>(behind, Sel("release"));
  CFillGraphics graphics;  // the top-left 10 by 10 corner is not hit
  // With everything filled, the graphics itself is not transparent, so the opacity set in each
  // case decides whether the widget is.
  graphics.corner = false;
  widget_.graphics = &graphics;
  // Created after the bare view was added, so the widget's view lies in front of it and gets the
  // first chance at a hit.
  CreateFull();
  id view = widget_.GetOSRef();

  // An opaque widget is hit even at (5, 4), where the graphics contains no point. At opacity 0.5
  // that point falls through to the view behind, while (50, 4) still hits. Without mouse
  // sensitivity the whole widget lets hits through, opaque or not.
  struct Case {
    float opacity;
    bool mouseSensitive;
    bool opaque;
    id atCorner, elsewhere;
  } cases[] = {
      {1.0f, true, true, view, view},
      {0.5f, true, false, behind, view},
      {1.0f, false, true, behind, behind},
  };
  for (const Case& c : cases) {
    widget_.SetOpacity(c.opacity);
    widget_.SetMouseSensitive(c.mouseSensitive);
    EXPECT_EQ(widget_.IsTransparent(), !c.opaque) << c.opacity;
    EXPECT_EQ(objc::Send<BOOL>(view, Sel("isOpaque")), c.opaque ? YES : NO) << c.opacity;
    // Window y 95 is widget y 4.
    EXPECT_EQ((objc::Send<id, NSPoint>(content_, Sel("hitTest:"), NSMakePoint(5, 95))), c.atCorner)
        << c.opacity;
    // The extra parentheses keep the comma in the template arguments from splitting the macro's
    // argument.
    EXPECT_EQ((objc::Send<id, NSPoint>(content_, Sel("hitTest:"), NSMakePoint(50, 95))), c.elsewhere)
        << c.opacity;
  }
}

TEST_F(WidgetTest, ANonFlippedViewDrawsFromTheTopLeftInsideTheDirtyRectangles) {
  ASSERT_FALSE(objc::Send<BOOL>(content_, Sel("isFlipped")));
  CFillGraphics graphics;
  widget_.graphics = &graphics;
  widget_.SetSize(Core::C2DSize(100, 50));
  // The position counts from the top left: the widget covers columns 20 to 119 and rows 10 to 59
  // of the backing store.
  widget_.MoveTo(Core::C2DPoint(20, 10));
  ASSERT_TRUE(widget_.CreateOSWidgetWithOSParent(content_));
  ASSERT_FALSE(objc::Send<BOOL>(widget_.GetOSRef(), Sel("isFlipped")));
  objc::Send<void>(window_, Sel("display"));
  CGContextRef store = pf::appkit::WindowBackingStore(window_);
  ASSERT_NE(store, nullptr);
  // Pixel (0, 0) lies outside the widget, so it gives the untouched colour to compare with.
  const uint32_t background = Pixel(store, 0, 0);
  EXPECT_EQ(Pixel(store, 22, 12), 0xFFFF0000u);  // the widget's top-left corner
  // Row 57 is widget row 47. A drawing that started at the bottom of the non-flipped view would
  // put its ten rows at 50 to 59 and colour this pixel.
  EXPECT_EQ(Pixel(store, 22, 57), background);   // its bottom-left corner

  // Everything blue now, but only a rectangle of the widget is redrawn.
  graphics.corner = false;
  // These are plain fields, so changing them tells the widget nothing; the redraw comes from the
  // InvalidateRect below.
  graphics.red = 0;
  // Widget (50, 20), 10 by 10, is columns 70 to 79 and rows 30 to 39 in the store. So (75, 35)
  // turns blue, while (65, 35) is inside the widget but outside the rectangle and keeps its
  // colour.
  widget_.InvalidateRect(Core::C2DRectangle(50, 20, 10, 10));
  // Unlike display, this draws just what has been marked invalid. A full display would turn the
  // whole widget blue and hide a missing clip.
  objc::Send<void>(window_, Sel("displayIfNeeded"));
  EXPECT_EQ(Pixel(store, 75, 35), 0xFF0000FFu);
  EXPECT_EQ(Pixel(store, 65, 35), background);
  EXPECT_EQ(Pixel(store, 22, 12), 0xFFFF0000u);
}

TEST_F(WidgetTest, TheTrackingAreaKeepsTheCaptureWhileAButtonIsHeldOutside) {
  CreateFull();
  // Narrowed to the left half, so that x 150 is outside the widget but still inside the window.
  widget_.SetSize(Core::C2DSize(100, 100));
  Log log;
  CMouseRecorder mouse(log);
  widget_.mouse = &mouse;

  Inject(NSEventTypeMouseMoved, 10, 90);
  EXPECT_EQ(log, (Log{"Enter 10,9", "Move", "Move"}));  // entered, then moved
  EXPECT_TRUE(widget_.IsMouseOver());
  Inject(NSEventTypeLeftMouseDown, 10, 90);
  EXPECT_TRUE(widget_.HasMouseCapture());
  log.clear();
  Inject(NSEventTypeLeftMouseDragged, 150, 90);  // outside, the button held
  // Leaving is reported first, yet the move and the drag still arrive, because the held button
  // keeps the capture. Being over the widget and having the capture are thus separate states.
  EXPECT_EQ(log, (Log{"Leave", "Move", "Drag"}));
  EXPECT_FALSE(widget_.IsMouseOver());
  EXPECT_TRUE(widget_.HasMouseCapture());
  Inject(NSEventTypeLeftMouseUp, 150, 90);
  EXPECT_FALSE(widget_.HasMouseCapture());

  // Leaving without a button ends the capture.
  Inject(NSEventTypeMouseMoved, 10, 90);
  Inject(NSEventTypeMouseMoved, 150, 90);
  EXPECT_FALSE(widget_.HasMouseCapture());
}

// Accepts or refuses the creation and logs the widget notifications.
class CEventsRecorder : public IWidgetEventsTarget {
 public:
  explicit CEventsRecorder(Log& log) : log_(log) {}
  void OnWidgetMove(IPositionEvent const&) override {}
  void OnWidgetEnable(IEnableEvent const&) override {}
  void OnWidgetSetCursor(IEvent const&) override {}
  void OnOwnerWindowChanged(IEvent const&) override {}
  // The return value decides the creation: with accept false, Create fails and the view just made
  // is taken down again.
  bool OnWidgetCreate(IWindowCreateEvent const& event) override {
    const Core::C2DRectangle r = event.GetRectangle();
    log_.push_back("create " + std::to_string(r.x) + "," + std::to_string(r.y) + " " +
                   std::to_string(r.width) + "x" + std::to_string(r.height));
    return accept;
  }
  void OnWidgetDestroy(IEvent const&) override { log_.push_back("destroy"); }
  void OnWidgetSize(ISizeEvent const& event) override {
    log_.push_back("size " + std::to_string(event.GetSize().width));
  }

  bool accept = true;

 private:
  Log& log_;
};

TEST_F(WidgetTest, CreationInAWidgetAWindowOrWithoutAParentView) {
  Log log;
  CEventsRecorder events(log);
  // Keeps just the pointer to its entry, which is fine for the string literals passed here.
  class CLogger : public Core::ICommand {
   public:
    CLogger(Log& log, const char* entry) : log_(log), entry_(entry) {}
    void Execute() override { log_.push_back(entry_); }

   private:
    Log& log_;
    const char* entry_;
  } created(log, "created event"), destroyed(log, "destroy event");

  // The size notification comes before the target is asked, and the created event fires even when
  // the target refuses; a refusal then adds the destroy event and the target's destroy. Without a
  // parent view the target is still asked, but there is no size or destroy entry and Create
  // returns false.
  struct Case {
    const char* name;
    bool parentHasView;
    bool accept;
    bool result;
    Log expected;
  } cases[] = {
      {"accepted", true, true, true, {"size 30", "create 5,6 30x20", "created event"}},
      {"refused",
       true,
       false,
       false,
       {"size 30", "create 5,6 30x20", "created event", "destroy event", "destroy"}},
      {"no parent view", false, true, false, {"create 5,6 30x20", "created event"}},
  };
  for (const Case& c : cases) {
    CViewWidget parent;
    if (c.parentHasView) {
      parent.SetSize(Core::C2DSize(100, 100));
      ASSERT_TRUE(parent.CreateOSWidgetWithOSParent(content_));
    }
    CViewWidget widget;
    widget.events = &events;
    events.accept = c.accept;
    widget.GetCreateEvent().AddListener(created);
    widget.GetDestroyEvent().AddListener(destroyed);
    widget.MoveTo(Core::C2DPoint(5, 6));
    widget.SetSize(Core::C2DSize(30, 20));
    // Cleared after the setup calls, so that the comparison covers just what Create causes.
    log.clear();
    // The cast picks the overload for a parent widget; the one for a window behaves differently,
    // as the next test shows.
    EXPECT_EQ(widget.Create(static_cast<IWidget&>(parent)), c.result) << c.name;
    EXPECT_EQ(widget.IsOpened(), c.result) << c.name;
    EXPECT_EQ(log, c.expected) << c.name;
    if (c.result) {
      EXPECT_EQ(widget.GetParentWidget(), &parent);
      EXPECT_EQ(widget.GetPosition(), Core::C2DPoint(5, 6));
      EXPECT_EQ(OSUtils::GetWidgetSize(widget.GetOSRef()), Core::C2DSize(30, 20));
      // Creating again replaces the view.
      id first = widget.GetOSRef();
      // Creating again gives up the old view. The extra reference keeps it alive for the lookup
      // below, and keeps its address from being reused by the new view, which would defeat the
      // comparison.
      objc::Send<id>(first, Sel("retain"));
      log.clear();
      EXPECT_TRUE(widget.Create(static_cast<IWidget&>(parent)));
      EXPECT_NE(widget.GetOSRef(), first);
      // The old view is torn down before anything of the new one is reported.
      EXPECT_EQ(log.front(), "destroy event");
      EXPECT_EQ(CWidgetRoot::GetGUIWidget(first), nullptr);
      objc::Send<void>(first, Sel("release"));
    }
    // The listeners outlive this iteration's widget, so they are taken off before it ends. The
    // child is then destroyed before its parent.
    widget.GetCreateEvent().RemoveListener(created);
    widget.GetDestroyEvent().RemoveListener(destroyed);
    widget.Destroy();
    parent.Destroy();
  }
}

TEST_F(WidgetTest, CreatingWithAWindowMakesTheWidgetItsContentWidget) {
  Testing::CTestWindow window;
  window.Attach(window_);
  CViewWidget inWindow;
  inWindow.MoveTo(Core::C2DPoint(7, 7));
  // Without a content widget no view is made, yet the widget becomes it.
  EXPECT_FALSE(inWindow.Create(static_cast<IWindow&>(window)));
  EXPECT_EQ(window.GetContentWidget(), &inWindow);

  CViewWidget content;
  content.SetSize(Core::C2DSize(200, 100));
  ASSERT_TRUE(content.CreateOSWidgetWithOSParent(content_));
  // The widget is on the stack, so the window must not take ownership and delete it.
  window.SetContentWidget(content, Core::kNotOwned);
  CViewWidget widget;
  // A position other than the origin shows that creation in a window resets it to (0, 0).
  widget.MoveTo(Core::C2DPoint(7, 7));
  EXPECT_TRUE(widget.Create(static_cast<IWindow&>(window)));
  EXPECT_EQ(window.GetContentWidget(), &widget);
  EXPECT_EQ(widget.GetParentWidget(), &content);
  EXPECT_EQ(widget.GetPosition(), Core::C2DPoint(0, 0));
  widget.Destroy();
  content.Destroy();
  // The wrapper lets go of the native window, which the fixture still needs to close.
  window.Attach(nullptr);
}

}  // namespace
}  // namespace Omber::GUI
