/*
 * Checks the native widget base class and the OSUtils functions that work on raw views. A widget
 * is followed from its state without a view, through attaching one, to its destruction, with
 * counting listeners showing which calls notify. The OSUtils tests set a view carrying a widget
 * beside a bare one, since the two take different paths. Much of the arithmetic turns framework
 * positions, counted down from the top, into Cocoa frames, counted up from the bottom.
 */
#include <Omber/GUI/Native/OSUtils.h>
#include <Omber/GUI/Native/WidgetRoot.h>
#include <Omber/GUI/tests/GUITestDoubles.h>
#include <Omber/GUI/tests/NativeTestObjects.h>

#include <gtest/gtest.h>

#include <functional>

namespace Omber::GUI {
namespace {

using Testing::CTestNativeWidget;
using Testing::NewBareView;
using Testing::NewWidgetView;
using Testing::NewWindow;
using Testing::Sel;

class CCounter : public Core::ICommand {
 public:
  void Execute() override {
    ++count;
    // Runs inside the notification, so a test can look at the sender's state at that very moment.
    if (action) action();
  }
  int count = 0;
  std::function<void()> action;
};

// Counts its live instances through an int shared with its copies, so a test sees when a copy is
// made and when it is freed. GetSharedCopy returns a new object that the receiver has to delete.
class CTestCursor : public ICursor {
 public:
  explicit CTestCursor(int* alive) : alive_(alive) { ++*alive_; }
  ~CTestCursor() override { --*alive_; }
  objc_object* GetOSRef() const override { return nullptr; }
  ICursor* GetSharedCopy() const override { return new CTestCursor(alive_); }

 private:
  int* alive_;
};

// The frame in Cocoa terms: the origin is the bottom left corner in the superview, and y grows
// upwards.
NSRect Frame(id object) {
  return objc::Send<NSRect>(object, Sel("frame"));
}

TEST(WidgetRootTest, StateBeforeTheViewIsCachedAndChangesNotifyOnlyWhenTheyChangeSomething) {
  CTestNativeWidget widget;
  CCounter shown, opacity, enabled;
  widget.GetShowEvent().AddListener(shown);
  widget.GetOpacityChangedEvent().AddListener(opacity);
  widget.GetEnableChangedEvent().AddListener(enabled);

  widget.Show(true);  // already shown
  EXPECT_EQ(shown.count, 0);
  widget.Show(false);
  widget.Show(false);
  EXPECT_EQ(shown.count, 1);
  EXPECT_FALSE(widget.GetShow());
  widget.Enable(false);
  widget.Enable(false);
  EXPECT_EQ(enabled.count, 1);

  // The opacity is clamped to 0..1 before it is compared with the current one, which starts at 1.
  // So 1.5 becomes 1 and changes nothing, -1 becomes 0 and notifies, and 0 after it is no change.
  // The notified counts are running totals.
  struct Case {
    float given, stored;
    int notified;
  } cases[] = {{1.5f, 1.0f, 0}, {-1.0f, 0.0f, 1}, {0.0f, 0.0f, 1}, {0.25f, 0.25f, 2}};
  for (const Case& c : cases) {
    widget.SetOpacity(c.given);
    EXPECT_EQ(widget.GetOpacity(), c.stored) << c.given;
    EXPECT_EQ(opacity.count, c.notified) << c.given;
  }

  widget.SetSize(Core::C2DSize(40, 30));
  widget.MoveTo(Core::C2DPoint(5, 6));
  // Move is relative: (5, 6) plus (1, 1) gives the (6, 7) expected below.
  widget.Move(Core::C2DVector(1, 1));
  EXPECT_EQ(widget.GetSize(), Core::C2DSize(40, 30));
  EXPECT_EQ(widget.GetPosition(), Core::C2DPoint(6, 7));
  EXPECT_EQ(widget.GetClientArea(), Core::C2DRectangle(0, 0, 40, 30));
  // Without a view the answers are those of a missing view.
  EXPECT_FALSE(widget.IsOpened());
  EXPECT_FALSE(widget.IsVisible());
  EXPECT_FALSE(widget.HasFocus());
  EXPECT_TRUE(widget.IsTransparent());
  EXPECT_EQ(widget.GetOwner(), nullptr);
}

TEST(WidgetRootTest, GeometryComesFromTheViewOnceItExistsAndFollowsTheLightWidgetHost) {
  id window = NewWindow(0, 0, 200, 100);
  id content = objc::Send<id>(window, Sel("contentView"));
  id view = NewWidgetView(0, 0, 10, 10);
  objc::Send<void, id>(content, Sel("addSubview:"), view);
  // The content view keeps its own reference, so the test's one is given up here and the view
  // lives as long as it stays a subview or is held elsewhere.
  objc::Send<void>(view, Sel("release"));

  CTestNativeWidget widget;
  widget.SetSize(Core::C2DSize(50, 20));
  widget.Attach(view);
  EXPECT_EQ(widget.GetSize(), Core::C2DSize(10, 10));  // the view's, which replaces the cache
  widget.SetSize(Core::C2DSize(50, 20));
  EXPECT_EQ(widget.GetSize(), Core::C2DSize(50, 20));
  // Created inside a light widget at (30, 40) of the host view.
  Testing::CTestWidget host(Core::C2DSize(100, 60));
  host.MoveTo(Core::C2DPoint(30, 40));
  widget.SetLightWidgetParent(&host);
  widget.MoveTo(Core::C2DPoint(5, 6));
  EXPECT_EQ(widget.GetPosition(), Core::C2DPoint(5, 6));
  // Positions are relative to the light widget, while the view sits in the native parent: (30, 40)
  // + (5, 6) = (35, 46).
  EXPECT_EQ(widget.GetPositionInParentWidget(), Core::C2DPoint(35, 46));
  // Framework (35, 46) in a host 100 high, 20 high: Cocoa y = 99 - 46 - 19.
  EXPECT_EQ(Frame(view).origin.x, 35);
  EXPECT_EQ(Frame(view).origin.y, 34);
  widget.MoveTo(Core::C2DPoint(5, 6));  // where it is: nothing happens
  EXPECT_EQ(Frame(view).origin.y, 34);

  EXPECT_EQ(CWidgetRoot::GetGUIWidget(view), &widget);
  // Asked before GetParentWidget below, which adopts the content view; afterwards the same
  // question finds the adapter.
  EXPECT_EQ(CWidgetRoot::GetGUIWidget(content), nullptr);
  // The content view carries no widget: it is adopted.
  IWidget* parent = widget.GetParentWidget();
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(parent->GetOSRef(), content);
  EXPECT_EQ(CWidgetRoot::GetGUIWidget(content), parent);
  EXPECT_TRUE(widget.IsVisible());
  widget.Show(false);
  EXPECT_FALSE(widget.IsVisible());
  EXPECT_TRUE(objc::Send<BOOL>(view, Sel("isHidden")));

  // The widget is still hidden by the Show(false) above and takes the focus all the same.
  widget.SetFocus(true);
  EXPECT_TRUE(widget.HasFocus());
  EXPECT_TRUE(widget.IsInActiveWindow());
  widget.SetFocus(false);  // nothing takes the focus away on this platform
  EXPECT_TRUE(widget.HasFocus());

  widget.Destroy();
  EXPECT_FALSE(widget.IsOpened());
  EXPECT_EQ(objc::Send<NSUInteger>(content, Sel("subviewCount")), 0u);
  // The last size of the view is kept once the view is gone, not the 50 x 20 cached before Attach
  // by chance: attaching had replaced that with 10 x 10.
  EXPECT_EQ(widget.GetSize(), Core::C2DSize(50, 20));
  objc::Send<void>(window, Sel("close"));
}

// The alive count is traced throughout: the given cursor and the widget's copy make 2, the end of
// the block leaves the copy, and clearing the cursor frees that too.
TEST(WidgetRootTest, CursorIsASharedCopyAndTheDeleteEventComesBeforeTheMembersGo) {
  int alive = 0;
  auto* widget = new CTestNativeWidget;
  {
    CTestCursor cursor(&alive);
    widget->SetCursor(&cursor);
    EXPECT_EQ(alive, 2);
  }
  EXPECT_NE(widget->GetCursor(), nullptr);  // the copy outlives the cursor given
  EXPECT_EQ(alive, 1);
  widget->SetCursor(nullptr);
  EXPECT_EQ(widget->GetCursor(), nullptr);
  EXPECT_EQ(alive, 0);
  CTestCursor again(&alive);
  widget->SetCursor(&again);
  EXPECT_EQ(alive, 2);

  CCounter deleted;
  float seen = -1;
  // Reading the opacity from within the delete event shows that the widget's state is still intact
  // then; -1 would mean the listener did not run.
  deleted.action = [&] { seen = widget->GetOpacity(); };
  widget->SetOpacity(0.5f);
  widget->GetDeleteEvent().AddListener(deleted);
  delete widget;
  EXPECT_EQ(deleted.count, 1);
  EXPECT_EQ(seen, 0.5f);
  EXPECT_EQ(alive, 1);  // the widget's copy went with it
}

TEST(OSUtilsTest, FacadeRoutesFrameworkViewsThroughTheirWidgetAndBareViewsToCocoa) {
  id window = NewWindow(0, 0, 300, 200);
  id content = objc::Send<id>(window, Sel("contentView"));
  id framed = NewWidgetView(10, 10, 40, 40);
  id bare = NewBareView(60, 10, 40, 40);
  objc::Send<void, id>(content, Sel("addSubview:"), framed);
  objc::Send<void, id>(content, Sel("addSubview:"), bare);
  CTestNativeWidget widget;
  widget.Attach(framed);
  CCounter shown;
  widget.GetShowEvent().AddListener(shown);

  OSUtils::ShowWidget(framed, false);
  EXPECT_EQ(shown.count, 1);
  EXPECT_FALSE(widget.GetShow());
  OSUtils::ShowWidget(bare, false);
  EXPECT_TRUE(objc::Send<BOOL>(bare, Sel("isHidden")));
  EXPECT_FALSE(OSUtils::IsWidgetVisible(bare));
  EXPECT_EQ(OSUtils::GetWidgetOwner(framed), window);
  EXPECT_EQ(OSUtils::GetWidgetParent(framed), content);
  EXPECT_EQ(OSUtils::GetWidgetParent(content), nullptr);  // a window's content view
  // Cocoa y 10 with a height of 40 in a content view 200 high: 200 - 10 - 40 = 150 from the top.
  EXPECT_EQ(OSUtils::GetWidgetPositionInParent(bare), Core::C2DPoint(60, 150));

  // Moving by nothing does not even ask for a redraw.
  OSUtils::MoveWidget(bare, Core::C2DVector(0, 0));
  EXPECT_FALSE(objc::Send<BOOL>(bare, Sel("needsDisplay")));
  // Moving down by 10 in framework terms lowers the Cocoa origin from 10 to 0, which is framework
  // row 160.
  OSUtils::MoveWidget(bare, Core::C2DVector(5, 10));
  EXPECT_EQ(Frame(bare).origin.x, 65);
  EXPECT_EQ(Frame(bare).origin.y, 0);
  EXPECT_TRUE(objc::Send<BOOL>(bare, Sel("needsDisplay")));

  // Re-parenting into the current superview changes nothing; into another
  // view it keeps the framework position.
  OSUtils::SetWidgetParent(bare, content);
  EXPECT_EQ(objc::Send<id>(bare, Sel("superview")), content);
  EXPECT_EQ(objc::Send<NSUInteger>(content, Sel("subviewCount")), 2u);
  OSUtils::SetWidgetParent(bare, framed);
  EXPECT_EQ(objc::Send<id>(bare, Sel("superview")), framed);
  EXPECT_EQ(OSUtils::GetWidgetPositionInParent(bare), Core::C2DPoint(65, 160));

  // Screen and client points convert both ways: the window's top-left pixel
  // on a 1080 high screen at Cocoa y 0 with a height of 200 is row 880.
  Core::C2DPoint point(0, 0);
  OSUtils::WidgetClientToScreen(content, point);
  EXPECT_EQ(point, Core::C2DPoint(0, 880));
  OSUtils::ScreenToWidgetClient(framed, point);
  // The framed view starts at (10, 150) from the window's top left, so that corner lies at (-10,
  // -150) as seen from the view.
  EXPECT_EQ(point, Core::C2DPoint(-10, -150));

  // Shown again before the hit test, as it has been hidden since the first call. The view is 40
  // wide, so x = 41 lies outside.
  OSUtils::ShowWidget(framed, true);
  EXPECT_TRUE(OSUtils::DoesMouseHitWidget(framed, Core::C2DPoint(1, 1)));
  EXPECT_FALSE(OSUtils::DoesMouseHitWidget(framed, Core::C2DPoint(41, 1)));
  // The widget lets go before the views are released, so it is not left pointing at a freed view
  // when it is destroyed at the end of the scope.
  widget.Attach(nullptr);
  objc::Send<void>(framed, Sel("release"));
  objc::Send<void>(bare, Sel("release"));
  objc::Send<void>(window, Sel("close"));
}

TEST(OSUtilsTest, ResizingAViewKeepsItsTopEdgeAndABareViewKeepsItsSubviewsAtTheirDistance) {
  id window = NewWindow(0, 0, 300, 300);
  id content = objc::Send<id>(window, Sel("contentView"));
  id framed = NewWidgetView(10, 100, 50, 100);
  id bare = NewBareView(100, 100, 50, 100);
  id childWidget = NewWidgetView(0, 20, 10, 10);
  id childBare = NewBareView(0, 40, 10, 10);
  objc::Send<void, id>(content, Sel("addSubview:"), framed);
  objc::Send<void, id>(content, Sel("addSubview:"), bare);
  objc::Send<void, id>(bare, Sel("addSubview:"), childWidget);
  objc::Send<void, id>(bare, Sel("addSubview:"), childBare);
  CTestNativeWidget widget, child;
  widget.Attach(framed);
  child.Attach(childWidget);

  const Core::C2DPoint before = OSUtils::GetWidgetPositionInParent(framed);
  OSUtils::SetWidgetSize(framed, Core::C2DSize(50, 150));
  EXPECT_EQ(OSUtils::GetWidgetPositionInParent(framed), before);
  // The top edge was at 100 + 100 = 200; with a height of 150 it stays there if the origin drops
  // to 50.
  EXPECT_EQ(Frame(framed).origin.y, 50);  // the whole frame moved down in Cocoa terms

  OSUtils::SetWidgetSize(bare, Core::C2DSize(50, 150));
  EXPECT_EQ(Frame(bare).origin.y, 100);        // a bare view keeps its Cocoa origin
  // The child's top was 100 - (20 + 10) = 70 below the parent's top. At the new height of 150 that
  // distance puts its origin at 150 - 70 - 10 = 70.
  EXPECT_EQ(Frame(childWidget).origin.y, 70);  // a widget's view keeps its distance from the top
  EXPECT_EQ(Frame(childBare).origin.y, 40);    // a bare subview stays
  widget.Attach(nullptr);
  child.Attach(nullptr);
  // These are the references the test got when it made the views; the superviews hold their own.
  for (id view : {framed, bare, childWidget, childBare}) objc::Send<void>(view, Sel("release"));
  objc::Send<void>(window, Sel("close"));
}

}  // namespace
}  // namespace Omber::GUI
