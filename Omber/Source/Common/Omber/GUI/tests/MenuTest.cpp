/*
 * Drives menus through AppKit calls answered by the null backend, so that no menu appears and no
 * user is needed. A test queues the path of the item to pick, pops the menu up, and checks the
 * returned index, the commands that ran and the menu the backend says it showed. An empty queue or
 * an empty path counts as dismissing the menu. The queue and the list of shown menus are shared by
 * all tests, which is why the fixture clears them. Commands and event listeners write words into
 * one log, which gives their order.
 */
#include <Omber/GUI/Native/Menu.h>
#include <Omber/GUI/Native/PopupMenu.h>
#include <Omber/GUI/tests/GUITestDoubles.h>

#include <Platform/AppKit/Backends/Null/NullBackend.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Omber::GUI {
namespace {

using DataModel::Objects::CAction;
using pf::appkit::null::QueueMenuAnswer;
using pf::appkit::null::ShownMenus;

// Appends a word to a shared log when run.
class CLogCommand : public virtual Core::ICommand {
 public:
  // Keeps a reference to the log, which must outlive the command.
  CLogCommand(std::vector<std::string>& log, std::string word) : log_(log), word_(std::move(word)) {}
  void Execute() override { log_.push_back(word_); }

 private:
  std::vector<std::string>& log_;
  std::string word_;
};

// An action named `name` whose command logs `word`.
class CLoggedAction : public CAction {
 public:
  // The logging command is owned by the action and deleted with it.
  CLoggedAction(std::vector<std::string>& log, const char* name, std::string word)
      : CAction(new CLogCommand(log, std::move(word)), Core::kOwned) {
    GetActionInfo().SetName(name);
  }
};

// Counts its deletions, to see which objects a menu deletes.
class CCountedMenu : public CMenu {
 public:
  // Keeps a reference to the caller's counter, which must outlive the menu because the destructor
  // still writes to it.
  CCountedMenu(const char* name, int& deleted) : CMenu(name), deleted_(deleted) {}
  ~CCountedMenu() override { ++deleted_; }

 private:
  int& deleted_;
};

// Asks the Cocoa menu itself for the item, so the checks see what AppKit would show and not what
// the wrapper remembers.
id NativeItem(IMenu& menu, int index) {
  return objc::Send<id, NSInteger>(menu.GetOSRef(), sel_registerName("itemAtIndex:"), index);
}
bool NativeEnabled(IMenu& menu, int index) {
  return objc::Send<BOOL>(NativeItem(menu, index), sel_registerName("isEnabled")) != NO;
}

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pf::appkit::null::ClearMenuScript();
    pf::appkit::null::ClearShownMenus();
  }
  // An answer that a failed test left unused would otherwise be taken by the next popup in the
  // process.
  void TearDown() override { pf::appkit::null::ClearMenuScript(); }

  // alloc gives the fixture its own reference, which the destructor releases.
  id view_ = objc::Send<id, NSRect>(objc::Send<id>(objc_getClass("NSView"), sel_registerName("alloc")),
                                    sel_registerName("initWithFrame:"), NSMakeRect(0, 0, 200, 100));
  ~MenuTest() override { objc::Send<void>(view_, sel_registerName("release")); }
};

TEST_F(MenuTest, PopupAnswersTheIndexOfThePickRunningTheCommandBeforeTheEvents) {
  struct Case {
    const char* what;
    std::vector<int> pick;
    int result;
    std::vector<std::string> log;
  };
  // A pick is a path: {3, 0} is item 0 of the sub-menu at index 3. Popup() answers the index only
  // for items of the menu itself, so that pick returns -1 although its command runs and both menus
  // raise their event, the inner one first. A plain item has no command but still raises the
  // event.
  const Case cases[] = {
      {"action item", {0}, 0, {"open", "top selected"}},
      {"separator", {1}, -1, {}},
      {"plain item", {2}, 2, {"top selected"}},
      {"action in a sub-menu", {3, 0}, -1, {"sub action", "sub selected", "top selected"}},
      {"disabled action", {4}, -1, {}},
      {"dismissed", {}, -1, {}},
      {"past the last item", {9}, -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> log;
    // Declared before the menu, which borrows both actions, so that they outlive it.
    CLoggedAction open(log, "Open", "open");
    CLoggedAction disabled(log, "Never", "disabled ran");
    disabled.Enable(false);
    CPopupMenu menu;
    auto* sub = new CMenu("More");
    sub->AddItem(*new CLoggedAction(log, "Sub", "sub action"), Core::kOwned, nullptr);
    CLogCommand topSelected(log, "top selected");
    CLogCommand subSelected(log, "sub selected");
    sub->GetItemSelectedEvent().AddListener(subSelected);
    menu.GetItemSelectedEvent().AddListener(topSelected);

    EXPECT_EQ(0, menu.AddItem(open, Core::kNotOwned, "o"));
    // A separator takes an index of its own, so the items after it count it too.
    EXPECT_EQ(1, menu.AddSeparator());
    EXPECT_EQ(2, menu.AddItem("Plain", nullptr));
    EXPECT_EQ(3, menu.AddSubMenuItem(*sub, Core::kOwned));
    EXPECT_EQ(4, menu.AddItem(disabled, Core::kNotOwned, nullptr));
    EXPECT_EQ(5, menu.GetItemsCount());

    // Must come before Popup(), which takes its answer from the queue while it runs.
    QueueMenuAnswer(c.pick);
    EXPECT_EQ(c.result, menu.Popup(view_, Core::C2DPoint(40, 30)));
    EXPECT_EQ(c.log, log);
    sub->GetItemSelectedEvent().RemoveListener(subSelected);
  }
}

TEST_F(MenuTest, PopupOverAWidgetShowsTheMenuOverItsViewAndAnswersThePick) {
  Testing::CTestNativeWidget widget;
  widget.Attach(view_);
  CPopupMenu menu;
  menu.AddItem("First", nullptr);
  menu.AddItem("Second", nullptr);
  QueueMenuAnswer({1});
  EXPECT_EQ(1, menu.Popup(widget, Core::C2DPoint(40, 30)));
  ASSERT_EQ(1u, ShownMenus().size());
  // The backend saw the very view that was attached to the widget.
  EXPECT_EQ(view_, ShownMenus().back().view);
  // The single queued answer was used up by the first popup.
  EXPECT_EQ(-1, menu.Popup(widget, Core::C2DPoint(40, 30)));  // dismissed
}

TEST_F(MenuTest, ShownMenuCarriesTitlesStatesAndSubMenusAndAPickLeavesCheckMarksAlone) {
  std::vector<std::string> log;
  CLoggedAction open(log, "Open", "open");
  CPopupMenu menu;
  CMenu sub("Recent");
  sub.AddItem("a.preset", nullptr);
  menu.AddItem(open, Core::kNotOwned, "o");
  menu.AddSeparator();
  menu.AddSubMenuItem(sub, Core::kNotOwned);
  menu.CheckItem(0, true);

  QueueMenuAnswer({0});
  EXPECT_EQ(0, menu.Popup(view_, Core::C2DPoint(5, 5)));
  ASSERT_EQ(1u, ShownMenus().size());
  const auto& items = ShownMenus().back().items;
  // Ends the test on a wrong count, so that the indexing below stays in range.
  ASSERT_EQ(3u, items.size());
  EXPECT_EQ("Open", items[0].title);
  EXPECT_EQ("o", items[0].keyEquivalent);
  EXPECT_TRUE(items[0].checked);
  EXPECT_TRUE(items[1].separator);
  EXPECT_EQ("Recent", items[2].title);
  ASSERT_EQ(1u, items[2].submenu.size());
  EXPECT_EQ("a.preset", items[2].submenu[0].title);
  // The choice did not toggle the mark, and the menu can pop up again.
  EXPECT_EQ(NSControlStateValueOn,
            objc::Send<NSControlStateValue>(NativeItem(menu, 0), sel_registerName("state")));
  EXPECT_EQ(-1, menu.Popup(view_, Core::C2DPoint(5, 5)));
  // One entry for two popups: the dismissed one ran nothing.
  EXPECT_EQ(std::vector<std::string>{"open"}, log);
  // The sub-menu is a borrowed local declared after the menu and so destroyed before it; clearing
  // lets go of it while it still exists.
  menu.Clear(false);
}

TEST_F(MenuTest, ActionItemsFollowTheEnabledStateUntilDisconnected) {
  std::vector<std::string> log;
  CLoggedAction action(log, "Save", "save");
  CMenu menu("File");
  action.Enable(false);
  const int index = menu.AddItem(action, Core::kNotOwned, nullptr);
  // The action was disabled before it was added, so its state is taken over on adding and not just
  // on a later change.
  EXPECT_FALSE(NativeEnabled(menu, index));
  action.Enable(true);
  EXPECT_TRUE(NativeEnabled(menu, index));

  menu.Disconnect(false);
  action.Enable(false);
  // The item keeps the state it had when the menu was disconnected, here enabled.
  EXPECT_TRUE(NativeEnabled(menu, index));
  // Out-of-range indexes are ignored; no command outside the items.
  menu.EnableItem(7, false);
  menu.CheckItem(-1, true);
  EXPECT_EQ(nullptr, menu.GetItemCommand(-1));
  EXPECT_EQ(nullptr, menu.GetItemCommand(menu.GetItemsCount()));
  // GetItemCommand() returns an interface, so the cast is needed to compare it with the action's
  // own address.
  EXPECT_EQ(&action, dynamic_cast<CAction*>(menu.GetItemCommand(index)));
}

TEST_F(MenuTest, PlainMenuRunsThePickedCommandWhenCocoaPopsItUp) {
  std::vector<std::string> log;
  CMenu menu("Presets");
  CLogCommand selected(log, "selected");
  menu.GetItemSelectedEvent().AddListener(selected);
  menu.AddItem("Header", nullptr);
  menu.AddItem(*new CLoggedAction(log, "Load", "load"), Core::kOwned, nullptr);

  QueueMenuAnswer({1});
  // Goes past Popup() and sends Cocoa's own message, so the command and the event must be
  // triggered by the native item itself. This call reports only whether something was chosen, not
  // which item.
  const BOOL chosen = objc::Send<BOOL, id, NSPoint, id>(
      menu.GetOSRef(), sel_registerName("popUpMenuPositioningItem:atLocation:inView:"), nullptr,
      NSMakePoint(3, 4), view_);
  EXPECT_EQ(YES, chosen);
  EXPECT_EQ((std::vector<std::string>{"load", "selected"}), log);
  EXPECT_EQ("Presets", std::string(menu.GetName()));
}

TEST_F(MenuTest, ClearDeletesOwnedSubMenusAndEmptiesBorrowedOnesWhenRecursive) {
  int deleted = 0;
  CMenu menu("Top");
  auto* owned = new CCountedMenu("Owned", deleted);
  owned->AddItem("x", nullptr);
  CCountedMenu borrowed("Borrowed", deleted);
  borrowed.AddItem("y", nullptr);
  borrowed.AddItem("z", nullptr);
  menu.AddSubMenuItem(*owned, Core::kOwned);
  menu.AddSubMenuItem(borrowed, Core::kNotOwned);

  menu.Clear(true);
  // The owned menu was deleted and the borrowed one was not: it is a local that the test goes on
  // using.
  EXPECT_EQ(1, deleted);
  EXPECT_EQ(0, menu.GetItemsCount());
  EXPECT_EQ(0, borrowed.GetItemsCount());

  // Without recursion a borrowed sub-menu keeps its items; its picks no
  // longer reach a parent that was cleared.
  borrowed.AddItem("y", nullptr);
  // Added again because the first Clear() removed it from the parent.
  menu.AddSubMenuItem(borrowed, Core::kNotOwned);
  menu.Clear(false);
  EXPECT_EQ(1, borrowed.GetItemsCount());
  std::vector<std::string> log;
  CLogCommand topSelected(log, "top");
  menu.GetItemSelectedEvent().AddListener(topSelected);
  // Picks item 0 of the borrowed menu, which is popped up by itself. An entry in the log would
  // mean it still reports to its former parent.
  QueueMenuAnswer({0});
  objc::Send<BOOL, id, NSPoint, id>(borrowed.GetOSRef(),
                                    sel_registerName("popUpMenuPositioningItem:atLocation:inView:"), nullptr,
                                    NSMakePoint(0, 0), nullptr);
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace Omber::GUI
