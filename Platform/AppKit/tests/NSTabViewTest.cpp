/*
 * Drives a tab view's selection in two ways: by message, with a delegate that logs what it is
 * asked and can refuse, and by mouse events posted to a window. The delegate methods capture
 * nothing and share the file's globals with the test, gLog for the order of calls and gAllow for
 * the answer. NewItem makes items the caller owns; once an item is added the tests give up their
 * reference and go on using the pointer, which is valid only while the tab view holds the item.
 */
#include "AppKitTestSupport.h"

#include <Platform/AppKit/NSTabView.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace pf::appkit::test;

std::vector<std::string> gLog;
// The delegate's answer to the next selection. It outlives a test, so whoever sets it to NO sets
// it back to YES.
BOOL gAllow = YES;

// The returned string is a copy, so a log entry stays readable after its item is gone.
std::string LabelOf(id item) {
  CFStringRef label = objc::Send<CFStringRef>(item, Sel("label"));
  return CFStringGetCStringPtr(label, kCFStringEncodingUTF8);
}

Class Delegate() {
  return Subclass(objc_getClass("NSObject"), "TabTestDelegate", [](Class c) {
    // Logged before answering, so a refused selection leaves a "should" entry with no "did" after
    // it.
    AddMethod(
        c, "tabView:shouldSelectTabViewItem:",
        +[](id, SEL, id, id item) -> BOOL {
          gLog.push_back("should " + LabelOf(item));
          return gAllow;
        },
        "c@:@@");
    AddMethod(
        c, "tabView:didSelectTabViewItem:",
        +[](id, SEL, id, id item) { gLog.push_back("did " + LabelOf(item)); }, "v@:@@");
  });
}

// Returns an item the caller owns and must release. The label and the page are released here, so
// afterwards the item alone keeps its page alive.
id NewItem(const char* label) {
  id item = objc::Send<id, id>(objc::Send<id>(pf::appkit::TabViewItemClass(), Sel("alloc")),
                               Sel("initWithIdentifier:"), nullptr);
  CFStringRef text = CFStringCreateWithCString(nullptr, label, kCFStringEncodingUTF8);
  objc::Send<void, CFStringRef>(item, Sel("setLabel:"), text);
  CFRelease(text);
  // The 10 x 10 size differs from the content area of the tab view on purpose: the size check in
  // the selection test passes only if the page is resized when shown.
  id page = NewView(objc_getClass("NSView"), NSMakeRect(0, 0, 10, 10));
  objc::Send<void, id>(item, Sel("setView:"), page);
  Release(page);
  return item;
}

TEST(NSTabViewTest, SelectingShowsOnlyTheSelectedPageAndTheDelegateMayRefuse) {
  id tabs = NewView(pf::appkit::TabViewClass(), NSMakeRect(0, 0, 200, 150));
  id delegate = objc::Send<id>(Delegate(), Sel("new"));
  objc::Send<void, id>(tabs, Sel("setDelegate:"), delegate);
  id items[3];
  for (int i = 0; i < 3; ++i) {
    // Labels "a", "b" and "c". The temporary string lives until NewItem returns, long enough for
    // the pointer passed to it.
    items[i] = NewItem(std::string(1, static_cast<char>('a' + i)).c_str());
    objc::Send<void, id>(tabs, Sel("addTabViewItem:"), items[i]);
    Release(items[i]);
  }
  auto page = [&](int i) { return objc::Send<id>(items[i], Sel("view")); };
  auto shown = [&]() { return pf::appkit::Subviews(tabs); };
  // Adding items selects none of them; the first selection below is an explicit one.
  EXPECT_EQ(objc::Send<id>(tabs, Sel("selectedTabViewItem")), nullptr);
  EXPECT_TRUE(shown().empty());

  objc::Send<void, NSInteger>(tabs, Sel("selectTabViewItemAtIndex:"), 1);
  EXPECT_EQ(shown(), std::vector<id>{page(1)});
  const NSRect frame = objc::Send<NSRect>(page(1), Sel("frame"));
  const NSRect content = objc::Send<NSRect>(tabs, Sel("contentRect"));
  EXPECT_EQ(frame.size.width, content.size.width);
  EXPECT_EQ(frame.size.height, content.size.height);

  // A refused change must leave both the selected item and the shown page as they were.
  gAllow = NO;
  objc::Send<void, id>(tabs, Sel("selectTabViewItem:"), items[2]);
  EXPECT_EQ(objc::Send<id>(tabs, Sel("selectedTabViewItem")), items[1]);
  EXPECT_EQ(shown(), std::vector<id>{page(1)});
  gAllow = YES;
  objc::Send<void, NSInteger>(tabs, Sel("selectTabViewItemAtIndex:"), 7);  // outside: nothing
  objc::Send<void, id>(tabs, Sel("selectTabViewItem:"), items[2]);
  EXPECT_EQ(shown(), std::vector<id>{page(2)});
  // "should c" appears twice: the refused attempt, then the accepted one. Index 7 with three items
  // adds no entry, so the delegate isn't even asked.
  EXPECT_EQ(gLog, (std::vector<std::string>{"should b", "did b", "should c", "should c", "did c"}));

  // Removing the selected item selects the one before it (none after it);
  // removing the last one leaves nothing selected.
  gLog.clear();
  // The tab view's reference goes with the last removal, yet the item is still passed to
  // indexOfTabViewItem: after that.
  objc::Send<id>(items[0], Sel("retain"));
  // The order c, b, a makes each removed item the selected one. The replacement goes through the
  // delegate as well: removing c logs "should b" and "did b".
  objc::Send<void, id>(tabs, Sel("removeTabViewItem:"), items[2]);
  EXPECT_EQ(objc::Send<id>(tabs, Sel("selectedTabViewItem")), items[1]);
  objc::Send<void, id>(tabs, Sel("removeTabViewItem:"), items[1]);
  EXPECT_EQ(objc::Send<id>(tabs, Sel("selectedTabViewItem")), items[0]);
  EXPECT_EQ((objc::Send<NSInteger, id>(tabs, Sel("indexOfTabViewItem:"), items[0])), 0);
  objc::Send<void, id>(tabs, Sel("removeTabViewItem:"), items[0]);
  EXPECT_EQ(objc::Send<id>(tabs, Sel("selectedTabViewItem")), nullptr);
  EXPECT_EQ((objc::Send<NSInteger, id>(tabs, Sel("indexOfTabViewItem:"), items[0])), NSNotFound);
  EXPECT_TRUE(shown().empty());
  // Two pairs for three removals: with no item left to select, the last removal asks and reports
  // nothing.
  EXPECT_EQ(gLog, (std::vector<std::string>{"should b", "did b", "should a", "did a"}));
  Release(items[0]);
  Release(tabs);
  Release(delegate);
}

TEST(NSTabViewTest, AClickOnATabSelectsIt) {
  id window = NewWindow(NSMakeRect(0, 0, 300, 200), 1);
  objc::Send<void, id>(window, Sel("makeKeyAndOrderFront:"), nullptr);
  id tabs = NewView(pf::appkit::TabViewClass(), NSMakeRect(0, 0, 300, 200));
  objc::Send<void, id>(objc::Send<id>(window, Sel("contentView")), Sel("addSubview:"), tabs);
  Release(tabs);
  for (const char* label : {"First", "Second"}) {
    id item = NewItem(label);
    objc::Send<void, id>(tabs, Sel("addTabViewItem:"), item);
    Release(item);
  }
  // Needed because adding selects nothing, and the loop below stops as soon as the selection is no
  // longer item 0.
  objc::Send<void, NSInteger>(tabs, Sel("selectTabViewItemAtIndex:"), 0);
  // Tabs run along the top (window y 176..199); the second one starts after
  // the first's label.
  for (double x = 10; x < 290; x += 5) {
    // Clicks step right by 5 points, so the test doesn't depend on how wide the first label is
    // drawn. Clicks that land on the first tab leave item 0 selected and the loop goes on.
    Post(window, NSEventTypeLeftMouseDown, NSMakePoint(x, 190));
    Post(window, NSEventTypeLeftMouseUp, NSMakePoint(x, 190));
    if (objc::Send<id>(tabs, Sel("selectedTabViewItem")) !=
        objc::Send<id, NSInteger>(tabs, Sel("tabViewItemAtIndex:"), 0))
      break;
  }
  // The loop also ends when the clicks run out or nothing is selected, so the second item is
  // checked by itself.
  EXPECT_EQ(objc::Send<id>(tabs, Sel("selectedTabViewItem")),
            (objc::Send<id, NSInteger>(tabs, Sel("tabViewItemAtIndex:"), 1)));
  objc::Send<void>(window, Sel("close"));
  Drain();
}

}  // namespace
