// The native widget base on views of its own run-time class, through the
// null backend: urgent repaints, opacity, children kept at the top edge,
// events injected through the normal dispatch, and views that outlive their
// widget.

#include <Omber/Core/tests/support/FunctionCommand.h>
#include <Omber/GUI/Native/NativeWidgetBase.h>
#include <Omber/GUI/Native/OSUtils.h>
#include <Omber/GUI/Native/OSUtilsImpl.h>
#include <Omber/GUI/tests/NativeTestObjects.h>

#include <Platform/AppKit/Backends/Null/NullBackend.h>
#include <Platform/AppKit/NSEvent.h>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace Omber::GUI {
namespace {

using Testing::Sel;

// displayIfNeeded calls per view.
std::map<id, int>& DisplayCalls() {
  // The views' displayIfNeeded is a plain function with no access to the test's locals, so the
  // counts are kept in one static map under the view's address.
  static std::map<id, int> calls;
  return calls;
}

class CCounter : public Core::ICommand {
 public:
  void Execute() override { ++count; }
  int count = 0;
};

template <class A>
class TArgCounter : public Core::TIArgCommand<A> {
 public:
  void Execute(A) override { ++count; }
  int count = 0;
};

// A native widget that creates a plain view of its class, as the view widget
// classes do, and counts the urgent repaints of its view.
class CTestWidget : public CWidgetBase {
 public:
  // Builds the view and binds it to the widget before it joins a parent, so that calls made by
  // addSubview: already find the widget. With a null parent the view keeps its initial count and
  // nothing here releases it.
  void Create(id parent, double x, double y, double width, double height) {
    // A view class that takes the keyboard focus, as the view widgets' does.
    static objc_class* base =
        Testing::ClassWithAttachment("NativeWidgetBaseTestBase", "NSView", "m_NativeWidgetBaseTestUnused");
    objc_class* cls = SpecifyWidgetClass(base, "NativeWidgetBaseTestView");
    view_ = objc::Send<id, NSRect>(objc::Send<id>(cls, Sel("alloc")), Sel("initWithFrame:"),
                                   NSMakeRect(x, y, width, height));
    Private::OSUtilsImpl::SetGUIWidgetPtr(view_, this);
    SetThreadToCurrent();
    RegisterBaseEvents();
    DispatchFrameChangedEvent();
    if (parent) {
      objc::Send<void, id>(parent, Sel("addSubview:"), view_);
      // Only after addSubview: has retained the view may the initial count go; released earlier,
      // the view would be deallocated at once.
      objc::Send<void>(view_, Sel("release"));  // the parent keeps it
    }
  }
  Containers::IIterator<IWidget>* BuildChildrenIterator(bool) override { return nullptr; }
  void ForceEraseBackGround(bool) override {}
  void SetDoubleBuffering(EDrawMode) override {}
  // Lets a test make part of the widget refuse the mouse: with refuseFromX at 100, a point at x
  // 150 is turned down even though it lies inside the view. The default is far beyond the views
  // used here.
  bool MouseHitTest(Core::C2DPoint const& point) override {
    return CWidgetBase::MouseHitTest(point) && point.x < refuseFromX;
  }
  // Counts the event and then passes it to the base, which raises the framework events the tests
  // listen for.
  void ProcessNSEvent(Private::COSXNativeNSEvent& event) override {
    ++processed;
    CWidgetBase::ProcessNSEvent(event);
  }

  // Tracking-area events as the view widget maps them: entering sets the
  // mouse-over flag.
  void ProcessAreaNSEvent(Private::COSXNativeNSEvent& event) override {
    const NSEventType type = objc::Send<NSEventType>(event.GetNSEvent(), Sel("type"));
    areaEvents.push_back(type);
    // Only entering is handled here. The flag is cleared elsewhere, when the widget finds that the
    // mouse has left it.
    if (type == NSEventTypeMouseEntered) mouseOver_ = true;
  }

  int refuseFromX = 1 << 30;
  int processed = 0;
  std::vector<NSEventType> areaEvents;

 protected:
  objc_class* BuildWidgetClass(objc_class* base, const char* name) override {
    // Instance variables can be added only to a class that is allocated but not yet registered, so
    // the base has to return it in that state.
    objc_class* cls = CWidgetBase::BuildWidgetClass(base, name);
    // The 3 is the alignment as a power of two: 8 bytes, for a pointer.
    class_addIvar(cls, GetOSXGUIWidgetBaseAttributeName(), sizeof(void*), 3, "^v");
    System::ObjCRuntime::AddMethod(
        cls, Sel("displayIfNeeded"), +[](id self, SEL sel) {
          ++DisplayCalls()[self];
          // The search for the original method starts two classes above the view's own, so the
          // call cannot come back to this function.
          objc_super super{self, class_getSuperclass(class_getSuperclass(object_getClass(self)))};
          objc::SendSuper<void>(&super, sel);
        });
    return cls;
  }
};

// Runs the work already waiting in the run loop. With a time of zero each pass handles at most one
// source and does not wait, and the loop ends at the first pass that finds none ready.
void Serve() {
  while (CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true) == kCFRunLoopRunHandledSource) {
  }
}

// A plain view that holds the widgets' views, as a window's content would.
class CHost {
 public:
  // The host owns the single count of its view. The tests declare it before the widgets so that it
  // is destroyed after them.
  CHost() : view(Testing::NewBareView(0, 0, 400, 400)) {}
  ~CHost() { objc::Send<void>(view, Sel("release")); }
  id view;
};

NSRect Frame(id view) {
  return objc::Send<NSRect>(view, Sel("frame"));
}

TEST(NativeWidgetBaseTest, HighPriorityInvalidationsQueueOneUpdateAtATime) {
  // The last column is the number of repaints after two invalidations in a row: one if they are
  // urgent, because the second finds an update already queued, and none otherwise.
  struct Case {
    bool highPriority;
    bool wholeView;
    int updatesAfterTwo;
  } cases[] = {{true, true, 1}, {true, false, 1}, {false, true, 0}, {false, false, 0}};
  for (const Case& c : cases) {
    CHost host;
    CTestWidget widget;
    widget.Create(host.view, 0, 0, 50, 40);
    id view = widget.GetOSRef();
    widget.SetHighPriorityPaint(c.highPriority);
    // Starts from zero, whatever creating the view has already caused, and makes sure the entry
    // exists.
    DisplayCalls()[view] = 0;
    auto invalidate = [&] {
      if (c.wholeView)
        widget.Invalidate();
      else
        widget.InvalidateRect(Core::C2DRectangle(1, 1, 5, 5));
    };
    invalidate();
    invalidate();
    EXPECT_EQ(DisplayCalls()[view], 0) << c.highPriority;  // queued, not run
    Serve();
    EXPECT_EQ(DisplayCalls()[view], c.updatesAfterTwo) << c.highPriority << c.wholeView;
    // After the update ran, the next invalidation queues another.
    invalidate();
    Serve();
    // The count was not reset, so it is the total of both rounds: 2 for urgent painting and 0
    // without. A queued mark left standing after the first update would keep it at 1.
    EXPECT_EQ(DisplayCalls()[view], 2 * c.updatesAfterTwo) << c.highPriority << c.wholeView;
    widget.Destroy();
    EXPECT_FALSE(widget.IsOpened());
    // A later view may get the same address, so the entry must not stay behind. The pointer is
    // used here as a key and not followed.
    DisplayCalls().erase(view);
  }
}

TEST(NativeWidgetBaseTest, OpacityIsClampedOntoTheView) {
  CHost host;
  CTestWidget widget;
  widget.Create(host.view, 0, 0, 10, 10);
  struct Case {
    float given, expected;
  } cases[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.25f, 0.25f}};
  for (const Case& c : cases) {
    widget.SetOpacity(c.given);
    EXPECT_EQ(widget.GetOpacity(), c.expected) << c.given;
    // The three expected values are exact both as float and as double, so widening them for the
    // view loses nothing.
    EXPECT_DOUBLE_EQ(objc::Send<CGFloat>(widget.GetOSRef(), Sel("alphaValue")), c.expected) << c.given;
  }
  widget.Destroy();
}

TEST(NativeWidgetBaseTest, GrowingANonFlippedViewKeepsFrameworkChildrenAtTheTop) {
  CHost host;
  CTestWidget parent, moving, pinned;
  parent.Create(host.view, 0, 0, 100, 100);
  // The y of 50 counts from the bottom. With a height of 20 in a parent of 100, the gap to the top
  // edge is 100 - 50 - 20 = 30.
  moving.Create(parent.GetOSRef(), 0, 50, 20, 20);
  pinned.Create(parent.GetOSRef(), 30, 50, 20, 20);
  // Opts this child out of the framework's adjustment, so it keeps its Cocoa origin as the foreign
  // view does.
  pinned.OSXSetResizeAsNSView(true);
  id foreign = Testing::NewBareView(60, 50, 20, 20);
  objc::Send<void, id>(parent.GetOSRef(), Sel("addSubview:"), foreign);
  CCounter sized, moved;
  parent.GetSizeChangedEvent().AddListener(sized);
  parent.GetPositionInParentWidgetChangedEvent().AddListener(moved);

  // Ten points taller with the origin unchanged. To keep its gap of 30, the first child must move
  // to 110 - 30 - 20 = 60. In the host, 400 high, the parent's own gap to the top shrinks from 300
  // to 290.
  objc::Send<void, NSSize>(parent.GetOSRef(), Sel("setFrameSize:"), NSMakeSize(100, 110));

  EXPECT_EQ(Frame(moving.GetOSRef()).origin.y, 60);  // same distance from the top edge
  EXPECT_EQ(Frame(pinned.GetOSRef()).origin.y, 50);
  EXPECT_EQ(Frame(foreign).origin.y, 50);
  EXPECT_EQ(sized.count, 1);
  // The top edge moved up in the (non-flipped) host.
  EXPECT_EQ(moved.count, 1);
  // In the framework's coordinates, which count from the top, the child has not moved at all.
  EXPECT_EQ(moving.GetPosition(), Core::C2DPoint(0, 30));

  objc::Send<void>(foreign, Sel("release"));
  // The children go before the parent whose view holds theirs.
  moving.Destroy();
  pinned.Destroy();
  parent.Destroy();
}

TEST(NativeWidgetBaseTest, AViewThatOutlivesItsWidgetAnswersTheDefaults) {
  CHost host;
  id view = nullptr;
  CCounter destroyed;
  {
    CTestWidget widget;
    widget.Create(host.view, 0, 0, 30, 30);
    widget.GetDestroyEvent().AddListener(destroyed);
    view = widget.GetOSRef();
    // This extra count keeps the view alive after the widget has dropped it, and the release at
    // the end of the test matches it.
    objc::Send<id>(view, Sel("retain"));  // someone else keeps the view
    widget.Destroy();
    EXPECT_FALSE(widget.IsOpened());
    EXPECT_EQ(destroyed.count, 1);
    EXPECT_EQ(CWidgetRoot::GetGUIWidget(view), nullptr);
  }
  // With no widget to ask, the view's methods fall back to fixed answers. The NO for
  // acceptsFirstResponder comes from the widget's view class, since the test base below it in the
  // hierarchy would answer YES.
  struct Case {
    const char* selector;
    BOOL expected;
  } cases[] = {{"becomeFirstResponder", YES},
               {"resignFirstResponder", YES},
               {"canBecomeKeyView", YES},
               {"acceptsFirstResponder", NO},
               {"vlmExtShouldNotMoveWhileResize", YES}};
  for (const Case& c : cases) EXPECT_EQ(objc::Send<BOOL>(view, Sel(c.selector)), c.expected) << c.selector;
  // The extra parentheses keep the comma in the template arguments from splitting the macro's
  // arguments.
  EXPECT_EQ((objc::Send<id, NSPoint>(view, Sel("hitTest:"), NSMakePoint(5, 5))), nullptr);
  objc::Send<void>(view, Sel("release"));  // deallocates through the superclass
  // The view's own deallocation must not raise the destroy event a second time.
  EXPECT_EQ(destroyed.count, 1);
}

// A listener of the destroy event may delete the widget, whether the view is
// deallocated (and freed by its class: the sanitizer build sees no leak) or
// kept by someone else.
TEST(NativeWidgetBaseTest, ADestroyListenerMayDeleteTheWidget) {
  for (const bool viewKept : {false, true}) {
    SCOPED_TRACE(viewKept ? "view kept elsewhere" : "view deallocated");
    CHost host;
    // On the heap because the second destroy listener deletes it; a local would be destroyed
    // twice.
    auto* widget = new CTestWidget;
    widget->Create(host.view, 0, 0, 30, 30);
    std::vector<const char*> events;
    Core::Testing::CFunctionCommand onDestroy([&] { events.push_back("destroy"); });
    Core::Testing::CFunctionCommand deleteWidget([&] { delete widget; });
    Core::Testing::CFunctionCommand onDeleted([&] { events.push_back("deleted"); });
    widget->GetDestroyEvent().AddListener(onDestroy);
    // Added second, so that the first listener has logged its entry before the widget goes.
    widget->GetDestroyEvent().AddListener(deleteWidget);
    widget->GetDeleteEvent().AddListener(onDeleted);
    // Fetched now, because after Destroy there is no widget left to ask.
    id view = widget->GetOSRef();
    if (viewKept) objc::Send<id>(view, Sel("retain"));
    // The widget is deleted while this call is still running, so Destroy may not touch its members
    // once the listeners have run. From here on the pointer must not be used.
    widget->Destroy();
    EXPECT_EQ(events, (std::vector<const char*>{"destroy", "deleted"}));
    // Without the extra retain the view may be gone as well, so the checks below apply only to the
    // kept one.
    if (!viewKept) continue;
    EXPECT_EQ(CWidgetRoot::GetGUIWidget(view), nullptr);
    // A view kept by someone else must still have been taken out of the host.
    EXPECT_EQ(objc::Send<id>(view, Sel("superview")), nullptr);
    objc::Send<void>(view, Sel("release"));
  }
}

TEST(NativeWidgetBaseTest, InjectedEventsReachTheWidgetsEvents) {
  id window = Testing::NewWindow(0, 0, 200, 100);
  CTestWidget widget;
  widget.Create(objc::Send<id>(window, Sel("contentView")), 0, 0, 200, 100);
  OSUtils::SetFocusToWidget(widget.GetOSRef());
  EXPECT_TRUE(widget.HasFocus());

  TArgCounter<IKeyEvent const&> keyDown, keyUp;
  TArgCounter<IMouseWheelEvent const&> wheel;
  TArgCounter<Core::C2DPoint const&> mouseMoved;
  TArgCounter<IEvent const&> system;
  widget.GetKeyDownEvent(nullptr).AddListener(keyDown);
  widget.GetKeyUpEvent(nullptr).AddListener(keyUp);
  widget.GetMouseWheelEvent().AddListener(wheel);
  widget.GetMouseMovedEvent().AddListener(mouseMoved);
  widget.GetSystemEvent().AddListener(system);

  // The last four numbers are the notifications expected from the case's single event. The cases
  // form a sequence: the press comes before the drags, and the release ends it.
  struct Case {
    NSEventType type;
    double x;
    const char* characters;
    int refuseFromX;
    int keyDowns, keyUps, wheels, moves;
  } cases[] = {
      {NSEventTypeKeyDown, 10, "a", 1 << 30, 1, 0, 0, 0},
      {NSEventTypeKeyDown, 10, "\r", 1 << 30, 2, 0, 0, 0},  // and the character event
      {NSEventTypeKeyUp, 10, "a", 1 << 30, 0, 1, 0, 0},
      {NSEventTypeScrollWheel, 10, "", 1 << 30, 0, 0, 1, 0},
      {NSEventTypeLeftMouseDown, 10, "", 1 << 30, 0, 0, 0, 0},
      {NSEventTypeLeftMouseDragged, 10, "", 1 << 30, 0, 0, 0, 1},
      {NSEventTypeLeftMouseDragged, 150, "", 100, 0, 0, 0, 0},  // refused by MouseHitTest
      {NSEventTypeLeftMouseUp, 150, "", 1 << 30, 0, 0, 0, 0},
  };
  // The mouse enters the widget's tracking area before the cases start.
  pf::appkit::EventDescription enter;
  enter.type = NSEventTypeMouseMoved;
  enter.window = window;
  enter.locationInWindow = NSMakePoint(5, 50);
  // Sent before the counters are reset, so the entering is not counted in the first case.
  pf::appkit::null::InjectEvent(enter);
  for (const Case& c : cases) {
    keyDown.count = keyUp.count = wheel.count = mouseMoved.count = system.count = widget.processed = 0;
    widget.refuseFromX = c.refuseFromX;
    pf::appkit::EventDescription event;
    event.type = c.type;
    event.window = window;
    event.locationInWindow = NSMakePoint(c.x, 50);
    event.clickCount = 1;
    // Set for all the types to keep the loop simple; it is the wheel case that needs it.
    event.deltaY = 1;
    event.characters = event.charactersIgnoringModifiers = c.characters;
    pf::appkit::null::InjectEvent(event);
    EXPECT_EQ(widget.processed, 1) << c.type << " " << c.x;
    // The system event comes once per native event, even for the drag that MouseHitTest refuses,
    // which gives no move, and for Return, which gives two key-downs.
    EXPECT_EQ(system.count, 1) << c.type;
    EXPECT_EQ(keyDown.count, c.keyDowns) << c.type;
    EXPECT_EQ(keyUp.count, c.keyUps) << c.type;
    EXPECT_EQ(wheel.count, c.wheels) << c.type;
    EXPECT_EQ(mouseMoved.count, c.moves) << c.type << " " << c.x;
  }
  pf::appkit::SetPressedMouseButtons(0);
  widget.Destroy();
  objc::Send<void>(window, Sel("close"));
}

TEST(NativeWidgetBaseTest, TheTrackingAreaFollowsTheMouseUntilAnotherViewCoversIt) {
  id window = Testing::NewWindow(0, 0, 200, 100);
  id content = objc::Send<id>(window, Sel("contentView"));
  CTestWidget widget;
  widget.Create(content, 0, 0, 200, 100);
  // Added after the widget's view and therefore in front of it, it hides the half from x 100 on.
  id cover = Testing::NewBareView(100, 0, 100, 100);  // the right half, in front
  objc::Send<void, id>(content, Sel("addSubview:"), cover);
  CCounter enterLeave;
  TArgCounter<IEvent const&> system;
  widget.GetMouseEnterLeaveEvent().AddListener(enterLeave);
  widget.GetSystemEvent().AddListener(system);

  // Each case starts from the state the one before it left, so the order matters. Entering at 50
  // sends two events to the widget. At 150 one more move arrives, but the widget finds itself
  // covered, clears its flag, reports the leave once and sends no system event. At 160 it gets
  // nothing.
  struct Case {
    double x;
    std::vector<NSEventType> processed;
    bool mouseOver;
    int enterLeave, system;
  } cases[] = {
      {50, {NSEventTypeMouseEntered, NSEventTypeMouseMoved}, true, 0, 2},
      {60, {NSEventTypeMouseMoved}, true, 0, 1},
      {150, {NSEventTypeMouseMoved}, false, 1, 0},  // covered: the mouse left the widget
      {160, {}, false, 0, 0},
  };
  for (const Case& c : cases) {
    widget.areaEvents.clear();
    // The counters are reset for each move, but the widget's mouse-over flag is left as it is,
    // since the change of that flag is what the cases follow.
    enterLeave.count = system.count = 0;
    pf::appkit::EventDescription event;
    event.type = NSEventTypeMouseMoved;
    event.window = window;
    event.locationInWindow = NSMakePoint(c.x, 50);
    pf::appkit::null::InjectEvent(event);
    EXPECT_EQ(widget.areaEvents, c.processed) << c.x;
    EXPECT_EQ(widget.IsMouseOver(), c.mouseOver) << c.x;
    EXPECT_EQ(enterLeave.count, c.enterLeave) << c.x;
    EXPECT_EQ(system.count, c.system) << c.x;
  }
  // Gives up the test's own count; the content view still holds the cover until the window closes.
  objc::Send<void>(cover, Sel("release"));
  widget.Destroy();
  objc::Send<void>(window, Sel("close"));
}

}  // namespace
}  // namespace Omber::GUI
