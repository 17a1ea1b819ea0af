#include <Omber/Core/tests/support/EventRecorder.h>
#include <Omber/GUI/LightWidget.h>
#include <Omber/GUI/LightWidgetUtils.h>
#include <Omber/GUI/tests/GUITestDoubles.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace Omber::GUI {
namespace {

using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;
using Core::Testing::CEventRecorder;
using Testing::CInputManagerStandIn;
using Testing::CNativeWidgetStandIn;
using Testing::CTestWidget;

// Lists the children in the iterator's order, in which BringToTop() moves a widget to the end. The
// caller owns the iterator that is built, hence the unique_ptr.
std::vector<ILightWidget*> ChildrenOf(ILightWidget& widget) {
  std::vector<ILightWidget*> children;
  std::unique_ptr<Containers::I2WaysIterator<ILightWidget>> it(widget.BuildChildrenIterator());
  for (it->First(); !it->IsNull(); it->Next()) children.push_back(it->Item());
  return children;
}

// A root in a native stand-in with a child and a grandchild.
struct CTree {
  CTree() {
    root.SetParent(native, manager);
    root.MoveTo(C2DPoint(3, 3));
    child->MoveTo(C2DPoint(10, 20));
    grandchild->MoveTo(C2DPoint(5, 5));
    root.AddWidget(*child, Core::kOwned, nullptr);
    child->AddWidget(*grandchild, Core::kOwned, nullptr);
    // Attaching and moving may already have invalidated something; tests start from an empty
    // record.
    native.invalidated.clear();
  }
  CNativeWidgetStandIn native;
  CInputManagerStandIn manager;
  CTestWidget root{C2DSize(100, 100)};
  // Plain pointers, because the widget tree owns both: the root deletes the child, which deletes
  // the grandchild. A test may delete the child itself, since a destroyed widget takes itself out
  // of its parent.
  CTestWidget* child = new CTestWidget(C2DSize(30, 30));
  CTestWidget* grandchild = new CTestWidget(C2DSize(40, 40));
};

TEST(LightWidget, NewWidgetDefaults) {
  CTestWidget widget(C2DSize(10, 10));
  EXPECT_TRUE(widget.GetShow());
  EXPECT_TRUE(widget.IsEnabled());
  EXPECT_TRUE(widget.IsMouseSensitive());
  EXPECT_TRUE(widget.AcceptsFocus());
  EXPECT_EQ(widget.GetOpacity(), 1.0f);
  EXPECT_EQ(widget.GetBlendMode(), Graphics::kDrawOpOver);
  EXPECT_EQ(widget.GetState().GetValue(), IWidgetBase::kNormal);
  EXPECT_EQ(widget.GetParent(), nullptr);
  EXPECT_EQ(widget.GetParentWidget(), nullptr);
  // Shown by its own flag, but not visible while no native widget is above it.
  EXPECT_FALSE(widget.IsVisible());
  EXPECT_TRUE(ChildrenOf(widget).empty());
}

TEST(LightWidget, ChildrenAreInsertedAfterTheGivenSiblingAndKeepTheirPlace) {
  CTestWidget parent(C2DSize(100, 100));
  CTestWidget a(C2DSize(1, 1)), b(C2DSize(1, 1)), c(C2DSize(1, 1)), stranger(C2DSize(1, 1));
  parent.AddWidget(a, Core::kNotOwned, nullptr);
  parent.AddWidget(b, Core::kNotOwned, &stranger);  // not a child: at the end
  parent.AddWidget(c, Core::kNotOwned, &a);
  EXPECT_EQ(ChildrenOf(parent), (std::vector<ILightWidget*>{&a, &c, &b}));
  // Adding a present child again neither duplicates nor moves it, even though nullptr would place
  // a new child elsewhere.
  parent.AddWidget(a, Core::kOwned, nullptr);  // only the ownership changes
  EXPECT_EQ(ChildrenOf(parent), (std::vector<ILightWidget*>{&a, &c, &b}));
  a.BringToTop();
  EXPECT_EQ(ChildrenOf(parent), (std::vector<ILightWidget*>{&c, &b, &a}));
  // The returned ownership tells the caller whether deleting the widget is now its own task.
  EXPECT_EQ(parent.DetachWidget(a), Core::kOwned);  // the ownership moved along
  EXPECT_EQ(a.GetParent(), nullptr);
  // No longer a child, so there is no ownership to hand back.
  EXPECT_EQ(parent.DetachWidget(a), Core::kNotOwned);
  parent.DetachChildren();
  EXPECT_EQ(b.GetParent(), nullptr);  // not left pointing at the parent
}

// Finding a child costs constant time: a widget of very many children (a skin's repeated widgets)
// adds each after its predecessor and loses them all, last first, destroyed or detached, at once.
TEST(LightWidget, HundredsOfThousandsOfChildrenComeAndGoInAnyOrder) {
  constexpr int kCount = 200000;
  CTestWidget parent(C2DSize(100, 100));
  std::vector<CTestWidget*> children;
  for (int i = 0; i < kCount; ++i) {
    children.push_back(new CTestWidget(C2DSize(1, 1)));
    // The previous widget is named as sibling, so each insertion has to find a child among up to
    // 199999 others.
    parent.AddWidget(*children.back(), Core::kOwned, i > 0 ? children[i - 1] : nullptr);
  }
  // Stops at 2, so that two children remain to show the list is still intact. Even ones are
  // destroyed while attached, odd ones are detached first.
  for (int i = kCount - 1; i >= 2; --i) {
    if (i % 2 == 0) {
      delete children[i];
    } else {
      EXPECT_EQ(parent.DetachWidget(*children[i]), Core::kOwned);
      // Detaching handed over the ownership, so the test deletes the widget.
      delete children[i];
    }
  }
  // The two remaining children are owned by the parent and go with it.
  EXPECT_EQ(ChildrenOf(parent), (std::vector<ILightWidget*>{children[0], children[1]}));
}

TEST(LightWidget, InvalidationClimbsMovedAndClippedToEachParent) {
  CTree tree;
  CEventRecorder recorder;
  recorder.Listen(tree.child->GetInvalidateEvent(), "child");
  tree.grandchild->InvalidateRect(C2DRectangle(0, 0, 40, 40));
  // Grandchild at (5, 5) in a 30 x 30 child at (10, 20): (5, 5, 25, 25) in
  // the child, (15, 25, 25, 25) in the root; the root's position is not added.
  ASSERT_EQ(tree.native.invalidated.size(), 1u);
  EXPECT_EQ(tree.native.invalidated[0], C2DRectangle(15, 25, 25, 25));
  EXPECT_EQ(recorder.Count("child"), 1);
  // Here the root's position does count: 3 + 10 + 5 = 18 and 3 + 20 + 5 = 28.
  EXPECT_EQ(tree.grandchild->GetPositionInParentWidget(), C2DPoint(18, 28));
  EXPECT_EQ(LightWidgetUtils::GetScreenPosition(*tree.grandchild), C2DPoint(118, 228));

  tree.native.invalidated.clear();
  // An area without width is empty and must not reach the native widget; the count below would
  // otherwise be 2.
  tree.child->InvalidateRect(C2DRectangle(0, 0, 0, 5));
  tree.child->Show(false);
  tree.grandchild->Invalidate();                  // hidden parent: stops there
  ASSERT_EQ(tree.native.invalidated.size(), 1u);  // the hiding itself
  EXPECT_EQ(tree.native.invalidated[0], C2DRectangle(10, 20, 30, 30));
  EXPECT_FALSE(tree.grandchild->IsVisible());
  // Hiding the child leaves the grandchild's own flag alone, so it comes back with its parent.
  EXPECT_TRUE(tree.grandchild->GetShow());
}

TEST(LightWidget, ShowMoveAndOpacityInvalidateTheParentOnly) {
  CTree tree;
  CEventRecorder recorder;
  recorder.Listen(tree.child->GetInvalidateEvent(), "child");
  recorder.Listen(tree.child->GetOpacityChangedEvent(), "opacity");
  recorder.Listen(tree.child->GetShowEvent(), "show");
  tree.child->MoveTo(C2DPoint(10, 20));
  tree.child->Move(Core::C2DVector(0, 0));
  // Moving to the same place, or by nothing, is no change and invalidates nothing.
  EXPECT_TRUE(tree.native.invalidated.empty());
  tree.child->MoveTo(C2DPoint(0, 0));
  // The old place first and then the new one, since both have to be repainted.
  EXPECT_EQ(tree.native.invalidated,
            (std::vector<C2DRectangle>{C2DRectangle(10, 20, 30, 30), C2DRectangle(0, 0, 30, 30)}));
  tree.child->SetOpacity(1.7f);
  // Clamped to 1, which was the opacity already, so no event is raised.
  EXPECT_EQ(tree.child->GetOpacity(), 1.0f);
  tree.child->SetOpacity(-0.2f);
  EXPECT_EQ(tree.child->GetOpacity(), 0.0f);
  tree.child->SetOpacity(0.5f);
  tree.child->SetOpacity(0.5f);
  tree.child->Show(false);
  tree.child->Show(false);
  tree.child->Show(true);
  // From 1 to 0 and from 0 to 0.5; the clamped 1.7 and the repeated 0.5 do not count.
  EXPECT_EQ(recorder.Count("opacity"), 2);
  // Hiding and showing again; the repeated Show(false) does not count.
  EXPECT_EQ(recorder.Count("show"), 2);
  EXPECT_EQ(recorder.Count("child"), 0);  // its own picture did not change
}

TEST(LightWidget, ADestroyedWidgetLeavesItsParentAndTheInputManager) {
  CTree tree;
  tree.manager.SetFocus(tree.grandchild);
  CTestWidget* survivor = new CTestWidget(C2DSize(5, 5));
  // Borrowed by the child, so it has to outlive it.
  tree.child->AddWidget(*survivor, Core::kNotOwned, nullptr);
  // Kept as interface pointers taken while the objects exist; after the deletion they serve only
  // as addresses to look up.
  ILightWidget* child = tree.child;
  ILightWidget* grandchild = tree.grandchild;
  delete tree.child;
  EXPECT_TRUE(ChildrenOf(tree.root).empty());
  // The focus was on the grandchild, which went with its owner, so the manager must not keep
  // pointing at it.
  EXPECT_EQ(tree.manager.focus, nullptr);
  // Tells whether the manager was told to let go of the widget. The order of the notices is not
  // checked.
  auto told = [&](ILightWidget* widget) {
    return std::find(tree.manager.dismissed.begin(), tree.manager.dismissed.end(), widget) !=
           tree.manager.dismissed.end();
  };
  EXPECT_TRUE(told(child));
  EXPECT_TRUE(told(grandchild));
  EXPECT_TRUE(told(survivor));
  EXPECT_EQ(survivor->GetParent(), nullptr);
  EXPECT_EQ(survivor->GetInputManager(), nullptr);
  // Still the test's to delete, since the child never owned it.
  delete survivor;
}

TEST(LightWidget, OpaqueWidgetsTakeTheirAreaOutOfARegion) {
  struct Case {
    C2DPoint position;
    C2DSize size;
    bool hidden;
    C2DRectangle expected;
  };
  // The region has to stay a rectangle. A strip across its full width can go: 40 rows off the top
  // of 100 leave 60 starting at y 40. A hidden widget takes nothing.
  const Case cases[] = {
      {{0, 0}, {100, 40}, false, {0, 40, 100, 60}},
      {{10, 0}, {80, 40}, false, {0, 0, 100, 100}},  // a notch cannot be taken out
      {{0, 0}, {100, 40}, true, {0, 0, 100, 100}},
  };
  for (const Case& c : cases) {
    CTestWidget widget(c.size);
    widget.MoveTo(c.position);
    widget.Show(!c.hidden);
    C2DRectangle region(0, 0, 100, 100);
    IntersectWithWidgetAndChildren(region, widget, C2DRectangle(0, 0, 100, 100));
    EXPECT_EQ(region, c.expected);
  }

  // A transparent widget lets its opaque child decide.
  CTestWidget transparent(C2DSize(50, 50));
  transparent.SetOpacity(0.5f);
  transparent.MoveTo(C2DPoint(10, 10));
  CTestWidget opaque(C2DSize(50, 20));
  transparent.AddWidget(opaque, Core::kNotOwned, nullptr);
  C2DRectangle region(10, 10, 50, 50);
  IntersectWithWidgetAndChildren(region, transparent, C2DRectangle(0, 0, 100, 100));
  // The child covers the top 20 rows of the region, y 10 to 29, which leaves 30 rows from y 30.
  EXPECT_EQ(region, C2DRectangle(10, 30, 50, 30));
  transparent.DetachChildren();
}

TEST(LightWidget, ANativeWidgetOpensAtTheLightWidgetsPlace) {
  // Stands in for a native window: it records where it was moved and which parent it was created
  // in, and reports success.
  struct CCreatable : CNativeWidgetStandIn, ICreatableWidget {
    void Move(Core::C2DVector const& vector) override { moved = vector; }
    bool Create(IWidget& parent) override {
      createdIn = &parent;
      return true;
    }
    Core::C2DVector moved;
    IWidget* createdIn = nullptr;
  } created;
  CTestWidget free(C2DSize(5, 5));
  // A widget without a native parent has nowhere to open the window, so the call fails before
  // Create().
  EXPECT_FALSE(LightWidgetUtils::OpenWindow(created, free));
  EXPECT_EQ(created.createdIn, nullptr);

  CTree tree;
  EXPECT_TRUE(LightWidgetUtils::OpenWindow(created, *tree.grandchild));
  // The grandchild's position in the native widget, as the sum of all three offsets, not its
  // position in its own parent.
  EXPECT_EQ(created.moved, Core::C2DVector(18, 28));
  EXPECT_EQ(created.createdIn, &tree.native);
}

TEST(LightWidget, VisibleRectangleIsClippedByTheAncestors) {
  CTestWidget outer(C2DSize(100, 100));
  outer.MoveTo(C2DPoint(5, 5));
  CTestWidget inner(C2DSize(20, 10));
  inner.MoveTo(C2DPoint(90, 0));
  outer.AddWidget(inner, Core::kNotOwned, nullptr);
  // 20 wide at x 90 in a 100 wide parent leaves 10 visible; the parent's own (5, 5) is then added
  // to (90, 0).
  EXPECT_EQ(LightWidgetUtils::GetVisibleRectangleInParentWidget(inner), C2DRectangle(95, 5, 10, 10));
  outer.Show(false);
  // One hidden ancestor is enough to give the empty rectangle, though the inner widget itself is
  // still shown.
  EXPECT_EQ(LightWidgetUtils::GetVisibleRectangleInParentWidget(inner), C2DRectangle(0, 0, 0, 0));
  outer.DetachChildren();
}

}  // namespace
}  // namespace Omber::GUI
