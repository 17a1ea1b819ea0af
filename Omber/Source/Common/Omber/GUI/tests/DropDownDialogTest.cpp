// The drop-down dialog run modally through the null backend: what the user
// does inside the modal run (a choice in the list answered by the menu
// script, a click on a button, Return or Escape) decides what DoModal gives.

#include <Omber/GUI/Native/DropDownDialog.h>
#include <Omber/GUI/tests/NativeTestObjects.h>

#include <Platform/AppKit/Backends/Null/NullBackend.h>
#include <Platform/AppKit/NSControl.h>
#include <Platform/AppKit/NSEvent.h>
#include <Platform/AppKit/NSWindow.h>
#include <Platform/CoreFoundation/CFArray.h>
#include <Platform/CoreFoundation/CFRunLoop.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Omber::GUI::Dialogs {
namespace {

using Testing::Sel;

// CFStringGetCStringPtr may return null even for a valid string when no direct UTF-8 pointer
// exists, so that case and a null string both end as empty text.
std::string Text(CFStringRef string) {
  const char* text = string ? CFStringGetCStringPtr(string, kCFStringEncodingUTF8) : nullptr;
  return text ? text : "";
}

// The first view under `view` (itself included) that `match` accepts.
id FindView(id view, const std::function<bool(id)>& match) {
  // A null view is returned before `match` is called, so the predicates may send messages to their
  // argument without checking it. The search is depth first, with a parent tested before its
  // subviews.
  if (!view || match(view)) return view;
  for (id sub : pf::appkit::Subviews(view))
    if (id found = FindView(sub, match)) return found;
  return nullptr;
}

// A pop-up button is also a kind of button in AppKit, so it is excluded by class; otherwise the
// list could be found when its selected item has the wanted title.
id ButtonTitled(id window, const char* title) {
  return FindView(objc::Send<id>(window, Sel("contentView")), [title](id view) {
    return objc::Send<BOOL, Class>(view, Sel("isKindOfClass:"), pf::appkit::ButtonClass()) &&
           !objc::Send<BOOL, Class>(view, Sel("isKindOfClass:"), pf::appkit::PopUpButtonClass()) &&
           Text(objc::Send<CFStringRef>(view, Sel("title"))) == title;
  });
}

id List(id window) {
  return FindView(objc::Send<id>(window, Sel("contentView")), [](id view) {
    return objc::Send<BOOL, Class>(view, Sel("isKindOfClass:"), pf::appkit::PopUpButtonClass()) != NO;
  });
}

// Both character fields get the same text, which fits a key pressed without modifiers. Mouse
// events leave the text empty and the key code 0.
void Inject(id window, NSEventType type, NSPoint point, const char* characters = "",
            unsigned short keyCode = 0) {
  pf::appkit::EventDescription event;
  event.type = type;
  event.window = window;
  event.locationInWindow = point;
  event.clickCount = 1;
  event.characters = event.charactersIgnoringModifiers = characters;
  event.keyCode = keyCode;
  pf::appkit::null::InjectEvent(event);
}

// A click in the middle of a view, as the user makes it.
void Click(id view) {
  // The centre is taken in the view's own coordinates and converted with a null target view, which
  // means window coordinates, as locationInWindow expects. A view 80 by 20 is clicked at its local
  // point (40, 10).
  const NSRect bounds = objc::Send<NSRect>(view, Sel("bounds"));
  const NSPoint point = objc::Send<NSPoint, NSPoint, id>(
      view, Sel("convertPoint:toView:"), NSMakePoint(bounds.size.width / 2, bounds.size.height / 2), nullptr);
  id window = objc::Send<id>(view, Sel("window"));
  Inject(window, NSEventTypeLeftMouseDown, point);
  Inject(window, NSEventTypeLeftMouseUp, point);
}

// Runs `work` once the modal run of the dialog's window has started.
void DuringModalRun(std::function<void()> work) {
  // The work is queued for the modal panel mode alone, so it waits until DoModal spins the run
  // loop in that mode. It therefore has to be queued before DoModal is called, which blocks until
  // the dialog closes.
  CFStringRef mode = CFStringCreateWithCString(nullptr, "NSModalPanelRunLoopMode", kCFStringEncodingUTF8);
  // The array retains the mode through its callbacks; the two releases below balance the two
  // Create calls.
  CFArrayRef modes = CFArrayCreate(nullptr, reinterpret_cast<const void**>(&mode), 1, &kCFTypeArrayCallBacks);
  pf::cf::RunLoopPerform(CFRunLoopGetMain(), modes, std::move(work));
  CFRelease(modes);
  CFRelease(mode);
}

class DropDownDialogTest : public ::testing::Test {
 protected:
  // The menu script and the list of shown menus belong to the backend, not to a dialog, so they
  // are emptied to keep one test's answers out of the next.
  void SetUp() override {
    pf::appkit::null::ClearMenuScript();
    pf::appkit::null::ClearShownMenus();
  }
  void TearDown() override {
    pf::appkit::null::ClearMenuScript();
    // Leaves no mouse button marked as held for the test that follows.
    pf::appkit::SetPressedMouseButtons(0);
  }
};

// The result tells only whether Ok or Return closed the dialog; the index is reported separately.
// Cancel after picking item 1 gives false but still index 1, while Escape gives false and -1. An
// untouched list gives its first item, 0, and an empty one -1 even when Ok closes it.
TEST_F(DropDownDialogTest, DoModalGivesWhetherOkClosedTheDialogAndTheItemChosen) {
  enum EClose { kOk, kCancel, kEscape, kReturn };
  struct Case {
    const char* name;
    std::vector<const char*> items;
    int pick;  // the item chosen in the list first, -1 for none
    EClose close;
    bool owned;  // created in an owner window
    bool result;
    int index;
  } const cases[] = {
      {"Ok", {"zero", "one", "two"}, 1, kOk, false, true, 1},
      {"Cancel", {"zero", "one", "two"}, 1, kCancel, false, false, 1},
      {"Escape", {"zero", "one", "two"}, 1, kEscape, false, false, -1},
      {"Return", {"zero", "one", "two"}, 2, kReturn, false, true, 2},
      {"Return, owned", {"zero", "one", "two"}, 2, kReturn, true, true, 2},
      {"Escape, owned", {"zero", "one", "two"}, 2, kEscape, true, false, -1},
      {"Ok untouched", {"zero", "one"}, -1, kOk, false, true, 0},
      {"Ok without items", {}, -1, kOk, false, true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDropDownDialog dialog;
    dialog.SetWelcomeText("Choose one");
    for (const char* item : c.items) dialog.AddItem(item);
    id owner = c.owned ? Testing::NewWindow(0, 0, 300, 200) : nullptr;
    ASSERT_TRUE(dialog.CreateWithOSRef(owner));
    id window = dialog.GetOSRef();
    ASSERT_TRUE(window);
    std::vector<std::string> shownItems;
    // The lambda captures locals by reference. That holds because it runs inside DoModal below,
    // while the window, the case and shownItems are still alive.
    DuringModalRun([&] {
      id list = List(window);
      for (NSInteger i = 0; i < objc::Send<NSInteger>(list, Sel("numberOfItems")); ++i)
        shownItems.push_back(Text(
            objc::Send<CFStringRef>(objc::Send<id, NSInteger>(list, Sel("itemAtIndex:"), i), Sel("title"))));
      if (c.pick >= 0) {
        // The answer must be queued before the click, since the click opens the menu and the
        // script picks the item in place of the user.
        pf::appkit::null::QueueMenuAnswer({c.pick});
        Click(list);
      }
      switch (c.close) {
        case kOk:
          Click(ButtonTitled(window, "Ok"));
          break;
        case kCancel:
          Click(ButtonTitled(window, "Cancel"));
          break;
        case kEscape:
          Inject(window, NSEventTypeKeyDown, NSMakePoint(0, 0), "\x1b", 53);
          break;
        case kReturn:
          Inject(window, NSEventTypeKeyDown, NSMakePoint(0, 0), "\r", 36);
          break;
      }
    });
    // 99 is not an expected index in any case, so a DoModal that left the argument unwritten would
    // fail the comparison.
    int index = 99;
    EXPECT_EQ(dialog.DoModal(index), c.result);
    EXPECT_EQ(index, c.index);
    EXPECT_FALSE(dialog.IsOpened());
    EXPECT_EQ(shownItems, std::vector<std::string>(c.items.begin(), c.items.end()));
    // Without an owner this is a message to nil, which does nothing in Objective-C.
    objc::Send<void>(owner, Sel("close"));
  }
}

// Checks the layout through distances, not absolute widths, since the welcome text sets the width.
// With a content width of 400 the list would run from 20 to 380, Cancel would end at 380, and Ok
// would end 10 before Cancel starts.
TEST_F(DropDownDialogTest, TheListSpansTheDialogAndTheButtonsSitOnTheRightOkFirst) {
  CDropDownDialog dialog;
  dialog.SetWelcomeText("A welcome text long enough to set the width of the dialog");
  dialog.AddItem("one");
  ASSERT_TRUE(dialog.CreateWithOSRef(nullptr));
  id window = dialog.GetOSRef();
  const NSRect content = objc::Send<NSRect>(objc::Send<id>(window, Sel("contentView")), Sel("frame"));
  // Converts to window coordinates, so that views with different parents can be compared.
  auto frameOf = [window](id view) {
    return objc::Send<NSRect, NSRect, id>(view, Sel("convertRect:toView:"),
                                          objc::Send<NSRect>(view, Sel("bounds")), nullptr);
  };
  const NSRect list = frameOf(List(window));
  const NSRect ok = frameOf(ButtonTitled(window, "Ok"));
  const NSRect cancel = frameOf(ButtonTitled(window, "Cancel"));
  EXPECT_EQ(list.origin.x, 20);
  EXPECT_EQ(list.size.width, content.size.width - 40);
  EXPECT_EQ(cancel.origin.x + cancel.size.width, content.size.width - 20);
  EXPECT_EQ(ok.origin.x + ok.size.width + 10, cancel.origin.x);
  EXPECT_EQ(ok.origin.y, cancel.origin.y);
  EXPECT_LT(ok.origin.y, list.origin.y);  // below it (Cocoa's y grows upwards)
  // The default button cell is what Return triggers, so it has to be the cell of Ok. The list
  // takes the keyboard first.
  EXPECT_EQ(objc::Send<id>(window, Sel("defaultButtonCell")),
            objc::Send<id>(ButtonTitled(window, "Ok"), Sel("cell")));
  EXPECT_EQ(objc::Send<id>(window, Sel("firstResponder")), List(window));
  // The dialog was created but never run modally, so no button or key has closed it and the test
  // destroys it itself.
  dialog.Destroy();
}

}  // namespace
}  // namespace Omber::GUI::Dialogs
