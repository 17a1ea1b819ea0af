// The tab widget through the null backend: one page shows at a time, the
// first page added is selected, and the current index follows the tab view.

#include <Omber/GUI/Native/TabWidget.h>
#include <Omber/GUI/Native/Widget.h>
#include <Omber/GUI/tests/NativeTestObjects.h>

#include <Platform/AppKit/Backends/Null/NullBackend.h>
#include <Platform/AppKit/NSEvent.h>
#include <Platform/AppKit/NSWindow.h>

#include <gtest/gtest.h>

namespace Omber::GUI::Widgets {
namespace {

using Testing::CPlainWidget;

using Testing::Sel;

class TabWidgetTest : public Testing::CHostWindowTest {};

TEST_F(TabWidgetTest, TabsShowOnePageAndKeepTheCurrentIndex) {
  CTabWidget tabs;
  EXPECT_EQ(tabs.GetCurrentIndex(), -1);
  ASSERT_TRUE(tabs.Create(host_));
  CPlainWidget pages[2];
  tabs.AddItem(pages[0], "One", Core::kNotOwned, nullptr);
  EXPECT_EQ(tabs.GetCurrentIndex(), 0);  // the first page is selected at once
  tabs.AddItem(pages[1], "Two", Core::kNotOwned, nullptr);
  EXPECT_EQ(tabs.GetCurrentIndex(), 0);
  auto shown = [&](int i) {
    id view = pages[i].GetOSRef();
    return objc::Send<id>(view, Sel("superview")) == tabs.GetOSRef() &&
           !objc::Send<BOOL>(view, Sel("isHiddenOrHasHiddenAncestor"));
  };
  EXPECT_TRUE(shown(0));
  EXPECT_FALSE(shown(1));

  tabs.SetCurrentIndex(1);
  EXPECT_TRUE(shown(1));
  EXPECT_FALSE(shown(0));
  EXPECT_EQ(tabs.GetCurrentIndex(), 1);
  // A click on the first tab (window row 10) selects it through the delegate.
  for (NSEventType type : {NSEventTypeLeftMouseDown, NSEventTypeLeftMouseUp}) {
    pf::appkit::EventDescription event;
    event.type = type;
    event.window = window_;
    event.clickCount = 1;
    event.locationInWindow = NSMakePoint(20, 190);
    pf::appkit::null::InjectEvent(event);
  }
  EXPECT_TRUE(shown(0));
  EXPECT_EQ(tabs.GetCurrentIndex(), 0);

  // An index without a tab is stored; the selected tab still answers.
  tabs.SetCurrentIndex(5);
  EXPECT_EQ(tabs.GetCurrentIndex(), 0);
  tabs.SetCurrentIndex(5);
  tabs.Empty();
  EXPECT_EQ(tabs.GetCurrentIndex(), 5);  // nothing selected any more
  EXPECT_EQ(objc::Send<NSInteger>(tabs.GetOSRef(), Sel("numberOfTabViewItems")), 0);
  for (auto& page : pages) page.Destroy();
  tabs.Destroy();
}

}  // namespace
}  // namespace Omber::GUI::Widgets
