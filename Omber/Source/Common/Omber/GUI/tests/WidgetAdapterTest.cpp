// Foreign views adopted as framework widgets: one adapter per view, found
// again through the module's table, gone with the view, and views given
// their own class back when the adapter lets go or the module's adapters are
// cleaned up; the child iteration and the parent lookup that make adapters.

#include <Omber/Core/tests/support/FunctionCommand.h>
#include <Omber/GUI/Native/OSUtilsImpl.h>
#include <Omber/GUI/Native/OSXGUIUtils.h>
#include <Omber/GUI/Native/Widget.h>
#include <Omber/GUI/Native/WidgetAdapter.h>
#include <Omber/GUI/Native/WidgetIterator.h>
#include <Omber/GUI/tests/GUITestDoubles.h>
#include <Omber/GUI/tests/NativeTestObjects.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Omber::GUI {
namespace {

using Testing::Sel;

class CCounter : public Core::ICommand {
 public:
  void Execute() override { ++count; }
  int count = 0;
};

class CViewWidget : public CWidget {
 public:
  bool CreateWithWidget(IWidget& parent) override { return CreateOSWidget(parent); }
};

objc_class* NSViewClass() {
  return objc_getClass("NSView");
}

class WidgetAdapterTest : public ::testing::Test {
 protected:
  void SetUp() override { adaptersBefore_ = CWidgetAdapter::GetManager().GetCount(); }
  void TearDown() override {
    CWidgetAdapter::GetManager().CleanWidgets();
    for (id view : views_) objc::Send<void>(view, Sel("release"));
  }
  id Foreign(double x = 0, double y = 0) {
    views_.push_back(Testing::NewBareView(x, y, 40, 30));
    return views_.back();
  }
  int NewAdapters() const { return CWidgetAdapter::GetManager().GetCount() - adaptersBefore_; }

  int adaptersBefore_ = 0;
  std::vector<id> views_;
};

TEST_F(WidgetAdapterTest, AForeignViewGetsOneAdapterThatFollowsIt) {
  EXPECT_EQ(CWidgetAdapter::FromOSWidgetRef(nullptr), nullptr);
  id notAView = objc::Send<id>(objc_getClass("NSObject"), Sel("new"));
  EXPECT_EQ(CWidgetAdapter::FromOSWidgetRef(notAView), nullptr);
  objc::Send<void>(notAView, Sel("release"));

  // A framework view gives its own widget.
  id host = Foreign();
  CViewWidget framework;
  ASSERT_TRUE(framework.CreateOSWidgetWithOSParent(host));
  EXPECT_EQ(CWidgetAdapter::FromOSWidgetRef(framework.GetOSRef()), &framework);
  EXPECT_EQ(NewAdapters(), 0);

  id view = Foreign(5, 6);
  IWidget* adapter = CWidgetAdapter::FromOSWidgetRef(view);
  ASSERT_NE(adapter, nullptr);
  EXPECT_EQ(CWidgetAdapter::FromOSWidgetRef(view), adapter);
  EXPECT_EQ(NewAdapters(), 1);
  EXPECT_EQ(CWidgetAdapter::OSXGetAdapterForView(view), adapter);
  EXPECT_EQ(CWidgetRoot::GetGUIWidget(view), adapter);
  EXPECT_EQ(adapter->GetOSRef(), view);
  EXPECT_EQ(class_getSuperclass(object_getClass(view)), NSViewClass());

  // The adopted view's frame changes reach the adapter.
  CCounter sized;
  adapter->GetSizeChangedEvent().AddListener(sized);
  objc::Send<void, NSSize>(view, Sel("setFrameSize:"), NSMakeSize(40, 30));
  EXPECT_EQ(sized.count, 0);
  objc::Send<void, NSSize>(view, Sel("setFrameSize:"), NSMakeSize(50, 30));
  EXPECT_EQ(sized.count, 1);
  EXPECT_EQ(adapter->GetSize(), Core::C2DSize(50, 30));
  adapter->GetSizeChangedEvent().RemoveListener(sized);
  framework.Destroy();
}

TEST_F(WidgetAdapterTest, AnAdapterGoesWithItsView) {
  id view = Testing::NewBareView(0, 0, 10, 10);
  auto* adapter = dynamic_cast<CWidgetRoot*>(CWidgetAdapter::FromOSWidgetRef(view));
  ASSERT_NE(adapter, nullptr);
  CCounter deleted, destroyed;
  adapter->GetDeleteEvent().AddListener(deleted);
  adapter->GetDestroyEvent().AddListener(destroyed);
  objc::Send<void>(view, Sel("release"));  // deallocates the view
  EXPECT_EQ(destroyed.count, 1);
  EXPECT_EQ(deleted.count, 1);
  EXPECT_EQ(CWidgetAdapter::OSXGetAdapterForView(view), nullptr);
  EXPECT_EQ(NewAdapters(), 0);
}

// A listener of the destroy event raised as the view goes may delete the
// adapter: it is deleted once, and the view is still freed by its class (the
// sanitizer build sees no double deletion and no leak).
TEST_F(WidgetAdapterTest, ADestroyListenerMayDeleteTheAdapter) {
  id view = Testing::NewBareView(0, 0, 10, 10);
  auto* adapter = dynamic_cast<CWidgetAdapter*>(CWidgetAdapter::FromOSWidgetRef(view));
  ASSERT_NE(adapter, nullptr);
  CCounter destroyed, deleted;
  Core::Testing::CFunctionCommand deleteAdapter([&] { delete adapter; });
  adapter->GetDestroyEvent().AddListener(destroyed);
  adapter->GetDestroyEvent().AddListener(deleteAdapter);
  adapter->GetDeleteEvent().AddListener(deleted);
  objc::Send<void>(view, Sel("release"));  // deallocates the view
  EXPECT_EQ(destroyed.count, 1);
  EXPECT_EQ(deleted.count, 1);
  EXPECT_EQ(CWidgetAdapter::OSXGetAdapterForView(view), nullptr);
  EXPECT_EQ(NewAdapters(), 0);
}

TEST_F(WidgetAdapterTest, LettingGoGivesTheViewsTheirOwnClassBack) {
  id detached = Foreign();
  auto* adapter = dynamic_cast<CWidgetAdapter*>(CWidgetAdapter::FromOSWidgetRef(detached));
  ASSERT_NE(adapter, nullptr);
  CCounter sized;
  adapter->GetSizeChangedEvent().AddListener(sized);
  adapter->DetachFromObject();
  EXPECT_EQ(object_getClass(detached), NSViewClass());
  EXPECT_EQ(CWidgetAdapter::OSXGetAdapterForView(detached), nullptr);
  EXPECT_FALSE(adapter->IsOpened());
  objc::Send<void, NSSize>(detached, Sel("setFrameSize:"), NSMakeSize(70, 30));
  EXPECT_EQ(sized.count, 0);  // no longer observed
  adapter->GetSizeChangedEvent().RemoveListener(sized);

  // Cleaning the module's adapters up lets go of every adopted view; the
  // views live on as they were.
  objc_class* flipped = OSXGUIUtils::BuildFlippedViewSubClass(NSViewClass());
  id flippedView = objc::Send<id, NSRect>(objc::Send<id>(flipped, Sel("alloc")), Sel("initWithFrame:"),
                                          NSMakeRect(0, 0, 10, 10));
  views_.push_back(flippedView);
  id plain = Foreign();
  ASSERT_NE(CWidgetAdapter::FromOSWidgetRef(flippedView), nullptr);
  ASSERT_NE(CWidgetAdapter::FromOSWidgetRef(plain), nullptr);
  EXPECT_NE(object_getClass(flippedView), flipped);
  CWidgetAdapter::GetManager().CleanWidgets();
  EXPECT_EQ(CWidgetAdapter::GetManager().GetCount(), 0);
  EXPECT_EQ(object_getClass(flippedView), flipped);
  EXPECT_EQ(object_getClass(plain), NSViewClass());
  EXPECT_TRUE(objc::Send<BOOL>(flippedView, Sel("isFlipped")));
  for (id view : {detached, flippedView, plain}) EXPECT_EQ(CWidgetRoot::GetGUIWidget(view), nullptr);
}

TEST_F(WidgetAdapterTest, ChildrenAreWalkedWithOrWithoutTheForeignViews) {
  CViewWidget parent, a, b;
  parent.SetSize(Core::C2DSize(100, 100));
  ASSERT_TRUE(parent.CreateOSWidgetWithOSParent(Foreign()));
  id first = Foreign();
  objc::Send<void, id>(parent.GetOSRef(), Sel("addSubview:"), first);
  ASSERT_TRUE(a.Create(static_cast<IWidget&>(parent)));
  id second = Foreign();
  objc::Send<void, id>(parent.GetOSRef(), Sel("addSubview:"), second);
  ASSERT_TRUE(b.Create(static_cast<IWidget&>(parent)));

  std::unique_ptr<CWidgetIterator> widgets(
      dynamic_cast<CWidgetIterator*>(parent.BuildChildrenIterator(false)));
  ASSERT_NE(widgets, nullptr);
  std::vector<IWidget*> seen;
  for (widgets->First(); !widgets->IsNull(); widgets->Next()) seen.push_back(widgets->Item());
  EXPECT_EQ(seen, (std::vector<IWidget*>{&a, &b}));
  seen.clear();
  for (widgets->Last(); !widgets->IsNull(); widgets->Previous()) seen.push_back(widgets->Item());
  EXPECT_EQ(seen, (std::vector<IWidget*>{&b, &a}));
  EXPECT_EQ(NewAdapters(), 0);

  std::unique_ptr<Containers::IIterator<IWidget>> all(parent.BuildChildrenIterator(true));
  seen.clear();
  for (all->First(); !all->IsNull(); all->Next()) seen.push_back(all->Item());
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0]->GetOSRef(), first);
  EXPECT_EQ(seen[1], &a);
  EXPECT_EQ(seen[2]->GetOSRef(), second);
  EXPECT_EQ(seen[3], &b);
  EXPECT_EQ(NewAdapters(), 2);

  // The parent of a view inside a foreign one is the foreign view's adapter.
  IWidget* host = parent.GetParentWidget();
  EXPECT_NE(host, nullptr);
  EXPECT_EQ(host, CWidgetAdapter::OSXGetAdapterForView(views_[0]));
  a.Destroy();
  b.Destroy();
  parent.Destroy();
}

}  // namespace
}  // namespace Omber::GUI
