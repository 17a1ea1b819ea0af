// Needs a display: the test command runs it under Xvfb (no window manager).
// Menus are answered through the X server (XTest); file choosers by driving
// the dialog's widgets from a timer of the panel's modal run.
// Before the display fixture: X's input extension defines ButtonClass.
#include <Platform/AppKit/NSControl.h>

#include <Platform/AppKit/Backends/Gtk/tests/support/GtkDisplayTest.h>
#include <Platform/AppKit/NSApplication.h>
#include <Platform/AppKit/NSMenu.h>
#include <Platform/AppKit/NSSavePanel.h>
#include <Platform/AppKit/NSView.h>
#include <Platform/AppKit/NSWindow.h>
#include <Platform/CoreFoundation/CFArray.h>
#include <Platform/CoreFoundation/CFRunLoop.h>
#include <Platform/objc/message.h>
#include <Platform/tests/support/TempFolder.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
// After Google Test: Xlib's macros (None, Bool, ...) would change its names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

SEL Sel(const char* name) {
  return sel_registerName(name);
}

CFStringRef Str(const char* text) {
  return CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
}

std::string Text(CFStringRef string) {
  if (!string) return "<nil>";
  const char* chars = CFStringGetCStringPtr(string, kCFStringEncodingUTF8);
  return chars ? chars : "";
}

// Every widget under `widget`, internal children included.
void ForEachWidget(GtkWidget* widget, const std::function<void(GtkWidget*)>& visit) {
  visit(widget);
  if (GTK_IS_CONTAINER(widget))
    gtk_container_forall(
        GTK_CONTAINER(widget),
        [](GtkWidget* child, gpointer data) {
          ForEachWidget(child, *static_cast<const std::function<void(GtkWidget*)>*>(data));
        },
        const_cast<void*>(static_cast<const void*>(&visit)));
}

// The first mapped widget of a top-level that `match` accepts.
GtkWidget* FindMapped(const std::function<bool(GtkWidget*)>& match) {
  GtkWidget* found = nullptr;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* l = toplevels; l && !found; l = l->next)
    ForEachWidget(GTK_WIDGET(l->data), [&](GtkWidget* widget) {
      if (!found && gtk_widget_get_mapped(widget) && match(widget)) found = widget;
    });
  g_list_free(toplevels);
  return found;
}

GtkWidget* MenuItemLabelled(const std::string& label) {
  return FindMapped([&](GtkWidget* widget) {
    if (!GTK_IS_MENU_ITEM(widget)) return false;
    const gchar* text = gtk_menu_item_get_label(GTK_MENU_ITEM(widget));
    return text && label == text;
  });
}

// Calls `step` from a timer of the run loop mode until it answers true; after
// 10 s of real time without that, `giveUp` runs once and timedOut is set.
class CDriver {
 public:
  CDriver(CFStringRef mode, std::function<bool()> step, std::function<void()> giveUp)
      : step_(std::move(step)), giveUp_(std::move(giveUp)) {
    deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    CFRunLoopTimerContext context = {0, this, nullptr, nullptr, nullptr};
    timer_ = CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent(), 0.01, 0, 0, Fire, &context);
    CFRunLoopAddTimer(CFRunLoopGetMain(), timer_, mode);
  }
  ~CDriver() {
    CFRunLoopTimerInvalidate(timer_);
    CFRelease(timer_);
  }
  bool timedOut = false;

 private:
  static void Fire(CFRunLoopTimerRef, void* info) {
    auto* self = static_cast<CDriver*>(info);
    if (!self->done_) self->done_ = self->step_();
    if (!self->timedOut && std::chrono::steady_clock::now() > self->deadline_) {
      self->timedOut = true;
      self->giveUp_();
    }
  }
  std::function<bool()> step_;
  std::function<void()> giveUp_;
  bool done_ = false;
  std::chrono::steady_clock::time_point deadline_;
  CFRunLoopTimerRef timer_ = nullptr;
};

std::vector<id> gChosen;  // the items whose action reached the target

Class TargetClass() {
  if (Class existing = objc_getClass("GtkTestMenuTarget")) return existing;
  Class c = objc_allocateClassPair(objc_getClass("NSObject"), "GtkTestMenuTarget", 0);
  class_addMethod(c, Sel("picked:"),
                  reinterpret_cast<IMP>(+[](id, SEL, id item) { gChosen.push_back(item); }), "v@:@");
  objc_registerClassPair(c);
  return c;
}

class GtkMenusAndPanelsTest : public pf::gtktest::CGtkDisplayTest {
 protected:
  void SetUp() override {
    CGtkDisplayTest::SetUp();
    gChosen.clear();
  }

  // Moves the pointer to the middle of the widget through the X server, and
  // clicks there when asked.
  void PointAt(GtkWidget* widget, bool click) {
    GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
    int x = 0, y = 0, originX = 0, originY = 0;
    gtk_widget_translate_coordinates(widget, toplevel, gtk_widget_get_allocated_width(widget) / 2,
                                     gtk_widget_get_allocated_height(widget) / 2, &x, &y);
    gdk_window_get_origin(gtk_widget_get_window(toplevel), &originX, &originY);
    XTestFakeMotionEvent(display_, DefaultScreen(display_), originX + x, originY + y, 0);
    if (click) {
      XTestFakeButtonEvent(display_, 1, True, 0);
      XTestFakeButtonEvent(display_, 1, False, 0);
    }
    XFlush(display_);
  }

  void PressKey(KeySym key) {
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), True, 0);
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), False, 0);
    XFlush(display_);
  }
};

id NewItem(const char* title, id target) {
  CFStringRef text = Str(title);
  id item = objc::Send<id, CFStringRef, SEL, CFStringRef>(
      objc::Send<id>(pf::appkit::MenuItemClass(), Sel("alloc")), Sel("initWithTitle:action:keyEquivalent:"),
      text, Sel("picked:"), nullptr);
  CFRelease(text);
  objc::Send<void, id>(item, Sel("setTarget:"), target);
  return item;
}

void Add(id menu, id item) {
  objc::Send<void, id>(menu, Sel("addItem:"), item);
  objc::Send<void>(item, Sel("release"));
}

// A menu "One", separator, "Two", "More" > ("Deep"), popped up at a screen
// point; the pointer walks the path of titles and clicks the last one (an
// empty path presses Escape). The chosen item (or none) comes back.
TEST_F(GtkMenusAndPanelsTest, APoppedUpMenuGivesBackTheItemClickedThroughTheXServerOrNoneOnEscape) {
  id target = objc::Send<id>(objc::Send<id>(TargetClass(), Sel("alloc")), Sel("init"));
  CFStringRef title = Str("Context");
  id menu = objc::Send<id, CFStringRef>(objc::Send<id>(pf::appkit::MenuClass(), Sel("alloc")),
                                        Sel("initWithTitle:"), title);
  CFRelease(title);
  Add(menu, NewItem("One", target));
  void* pool = objc_autoreleasePoolPush();
  objc::Send<void, id>(menu, Sel("addItem:"),
                       objc::Send<id>(pf::appkit::MenuItemClass(), Sel("separatorItem")));
  objc_autoreleasePoolPop(pool);
  Add(menu, NewItem("Two", target));
  id more = NewItem("More", target);
  id submenu = objc::Send<id, CFStringRef>(objc::Send<id>(pf::appkit::MenuClass(), Sel("alloc")),
                                           Sel("initWithTitle:"), nullptr);
  Add(submenu, NewItem("Deep", target));
  objc::Send<void, id>(more, Sel("setSubmenu:"), submenu);
  objc::Send<void>(submenu, Sel("release"));
  Add(menu, more);
  id two = objc::Send<id, NSInteger>(menu, Sel("itemAtIndex:"), 2);
  id deep = objc::Send<id, NSInteger>(submenu, Sel("itemAtIndex:"), 0);

  struct Case {
    std::vector<std::string> path;
    id expected;
  } const cases[] = {{{"Two"}, two}, {{"More", "Deep"}, deep}, {{}, nullptr}};
  for (const Case& c : cases) {
    gChosen.clear();
    size_t next = 0;
    CDriver driver(
        NSEventTrackingRunLoopMode,
        [&] {
          if (c.path.empty()) {
            if (!MenuItemLabelled("One")) return false;
            PressKey(XK_Escape);
            return true;
          }
          GtkWidget* widget = MenuItemLabelled(c.path[next]);
          if (!widget) return false;
          const bool last = next + 1 == c.path.size();
          PointAt(widget, last);
          ++next;
          return last;
        },
        [] { pf::appkit::EndMenuTracking(nullptr); });
    const BOOL chosen = objc::Send<BOOL, id, NSPoint, id>(
        menu, Sel("popUpMenuPositioningItem:atLocation:inView:"), nullptr, NSMakePoint(200, 700), nullptr);
    ASSERT_FALSE(driver.timedOut) << "the menu never showed its items";
    EXPECT_EQ(chosen, c.expected ? YES : NO);
    EXPECT_EQ(gChosen, c.expected ? std::vector<id>{c.expected} : std::vector<id>{});
    // The menu is gone once the tracking is over.
    EXPECT_EQ(MenuItemLabelled("One"), nullptr);
  }
  objc::Send<void>(menu, Sel("release"));
  objc::Send<void>(target, Sel("release"));
}

class GtkPanelTest : public GtkMenusAndPanelsTest {
 protected:
  void SetUp() override {
    GtkMenusAndPanelsTest::SetUp();
    std::ofstream(folder_ / "a.preset") << "x";
    std::ofstream(folder_ / "b.txt") << "x";
  }
  void TearDown() override { GtkMenusAndPanelsTest::TearDown(); }

  GtkFileChooser* Dialog() {
    GtkWidget* found = FindMapped([](GtkWidget* widget) { return GTK_IS_FILE_CHOOSER_DIALOG(widget); });
    return found ? GTK_FILE_CHOOSER(found) : nullptr;
  }

  void Click(GtkFileChooser* dialog, gint response) {
    gtk_button_clicked(GTK_BUTTON(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), response)));
  }

  // Runs the panel in the folder while `step` drives the dialog; gives the
  // modal answer. The dialog changes folder in the background: a name typed
  // or a choice made before it shows the folder would be taken elsewhere.
  NSInteger Run(id panel, const std::function<bool(GtkFileChooser*)>& step, CFStringRef file = nullptr) {
    CDriver driver(
        NSModalPanelRunLoopMode,
        [&] {
          GtkFileChooser* dialog = Dialog();
          if (!dialog) return false;
          gchar* shown = gtk_file_chooser_get_current_folder(dialog);
          const bool inFolder = shown && folder_ == shown;
          g_free(shown);
          return inFolder && step(dialog);
        },
        [panel] { pf::appkit::EndPanel(panel, nullptr); });
    CFStringRef directory = Str(folder_.c_str());
    const NSInteger answer = objc::Send<NSInteger, CFStringRef, CFStringRef>(
        panel, Sel("runModalForDirectory:file:"), directory, file);
    CFRelease(directory);
    EXPECT_FALSE(driver.timedOut) << "the dialog was never answered";
    EXPECT_EQ(Dialog(), nullptr) << "the dialog is still shown";
    return answer;
  }

  pf::testing::CTempFolder temp_;
  std::filesystem::path folder_ = temp_.Path();
};

// A save dialog typed into: the name typed comes back in the folder shown,
// without an extension added; the filter lets files of the allowed type (in
// either case) through and nothing else.
TEST_F(GtkPanelTest, ASaveDialogGivesTheNameTypedInTheFolderShownAndFiltersByType) {
  id panel = objc::Send<id>(objc::Send<id>(pf::appkit::SavePanelClass(), Sel("alloc")), Sel("init"));
  CFStringRef type = Str("preset");
  const void* types[] = {type};
  CFArrayRef typeArray = CFArrayCreate(nullptr, types, 1, &kCFTypeArrayCallBacks);
  objc::Send<void, CFArrayRef>(panel, Sel("setAllowedFileTypes:"), typeArray);
  CFRelease(typeArray);
  CFRelease(type);

  std::string shownName;
  std::vector<std::string> passed;
  CFStringRef initial = Str("bank.preset");
  const NSInteger answer = Run(
      panel,
      [&](GtkFileChooser* dialog) {
        GtkWidget* entry = FindMapped([](GtkWidget* widget) {
          return GTK_IS_ENTRY(widget) && gtk_editable_get_editable(GTK_EDITABLE(widget)) &&
                 !GTK_IS_SEARCH_ENTRY(widget);
        });
        if (!entry) return false;
        shownName = gtk_entry_get_text(GTK_ENTRY(entry));
        if (GtkFileFilter* filter = gtk_file_chooser_get_filter(dialog))
          for (const char* name : {"a.preset", "B.PRESET", "c.txt", "preset"}) {
            GtkFileFilterInfo info = {GTK_FILE_FILTER_DISPLAY_NAME, nullptr, nullptr, name, nullptr};
            if (gtk_file_filter_filter(filter, &info)) passed.push_back(name);
          }
        gtk_entry_set_text(GTK_ENTRY(entry), "x");
        Click(dialog, GTK_RESPONSE_ACCEPT);
        return true;
      },
      initial);
  CFRelease(initial);
  EXPECT_EQ(answer, NSModalResponseOK);
  EXPECT_EQ(shownName, "bank.preset");
  EXPECT_EQ(passed, (std::vector<std::string>{"a.preset", "B.PRESET"}));
  EXPECT_EQ(Text(objc::Send<CFStringRef>(panel, Sel("filename"))), (folder_ / "x").string());
  objc::Send<void>(panel, Sel("release"));
}

// Open dialogs: a file picked in the list, the folder shown of a folders-only
// dialog (without a trailing separator), Cancel, which chooses nothing, and a
// panel ended by its program, whose dialog goes with it.
TEST_F(GtkPanelTest, AnOpenDialogGivesTheFileOrFolderChosenAndCancelGivesNothing) {
  enum class EKind { kFile, kFolder, kCancel, kEndedByProgram };
  struct Case {
    EKind kind;
    std::string expected;
  } const cases[] = {{EKind::kFile, (folder_ / "a.preset").string()},
                     {EKind::kFolder, folder_.string()},
                     {EKind::kCancel, "<nil>"},
                     {EKind::kEndedByProgram, "<nil>"}};
  for (const Case& c : cases) {
    id panel = objc::Send<id>(objc::Send<id>(pf::appkit::OpenPanelClass(), Sel("alloc")), Sel("init"));
    if (c.kind == EKind::kFolder) {
      objc::Send<void, BOOL>(panel, Sel("setCanChooseFiles:"), NO);
      objc::Send<void, BOOL>(panel, Sel("setCanChooseDirectories:"), YES);
    }
    bool selecting = false;
    const NSInteger answer = Run(panel, [&](GtkFileChooser* dialog) {
      if (c.kind == EKind::kCancel) {
        Click(dialog, GTK_RESPONSE_CANCEL);
        return true;
      }
      if (c.kind == EKind::kEndedByProgram) {
        pf::appkit::EndPanel(panel, nullptr);
        return true;
      }
      if (c.kind == EKind::kFile) {
        // The list loads the folder in the background: select once it shows the file.
        if (!selecting) selecting = gtk_file_chooser_select_filename(dialog, c.expected.c_str());
        gchar* now = gtk_file_chooser_get_filename(dialog);
        const bool ready = now && c.expected == now;
        g_free(now);
        if (!ready) return false;
      }
      Click(dialog, GTK_RESPONSE_ACCEPT);
      return true;
    });
    const bool cancelled = c.kind == EKind::kCancel || c.kind == EKind::kEndedByProgram;
    EXPECT_EQ(answer, cancelled ? NSModalResponseCancel : NSModalResponseOK);
    EXPECT_EQ(Text(objc::Send<CFStringRef>(panel, Sel("filename"))), c.expected);
    objc::Send<void>(panel, Sel("release"));
  }
}

// An open panel that does not browse packages gives back a folder named
// with an allowed type ("Verb.vst3") when the user opens it ("Open" on the
// selected folder, which GTK would enter), as a file; a panel that browses
// packages enters it, and ordinary folders are entered either way.
TEST_F(GtkPanelTest, AnOpenDialogChoosesAPackageFolderAsAFile) {
  const std::filesystem::path package = folder_ / "Verb.VST3";
  std::filesystem::create_directories(package / "Contents");
  std::filesystem::create_directory(folder_ / "Sub");
  struct Case {
    std::filesystem::path opened;
    bool browsesPackages;
    std::string chosen;  // "": the dialog entered the folder
  } const cases[] = {{package, false, package.string()}, {package, true, ""}, {folder_ / "Sub", false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opened.string() + (c.browsesPackages ? " (browsing packages)" : ""));
    id panel = objc::Send<id>(objc::Send<id>(pf::appkit::OpenPanelClass(), Sel("alloc")), Sel("init"));
    objc::Send<void, BOOL>(panel, Sel("setTreatsFilePackagesAsDirectories:"), c.browsesPackages ? YES : NO);
    const void* type = Str("vst3");
    CFArrayRef types = CFArrayCreate(nullptr, &type, 1, &kCFTypeArrayCallBacks);
    CFRelease(static_cast<CFStringRef>(type));
    objc::Send<void, CFArrayRef>(panel, Sel("setAllowedFileTypes:"), types);
    CFRelease(types);
    bool selected = false, opened = false;
    std::string entered;
    CDriver driver(
        NSModalPanelRunLoopMode,
        [&] {
          GtkFileChooser* dialog = Dialog();
          if (!dialog) return false;
          gchar* shown = gtk_file_chooser_get_current_folder(dialog);
          const std::string current = shown ? shown : "";
          g_free(shown);
          if (opened) {
            // Entered: the panel is still running in the opened folder.
            if (current != c.opened.string()) return false;
            entered = current;
            pf::appkit::EndPanel(panel, nullptr);
            return true;
          }
          if (current != folder_.string()) return false;
          if (!selected) selected = gtk_file_chooser_select_filename(dialog, c.opened.c_str());
          gchar* now = gtk_file_chooser_get_filename(dialog);
          const bool ready = now && c.opened.string() == now;
          g_free(now);
          if (!ready) return false;
          opened = true;
          Click(dialog, GTK_RESPONSE_ACCEPT);
          return false;
        },
        [panel] { pf::appkit::EndPanel(panel, nullptr); });
    CFStringRef directory = Str(folder_.c_str());
    const NSInteger answer = objc::Send<NSInteger, CFStringRef, CFStringRef>(
        panel, Sel("runModalForDirectory:file:"), directory, nullptr);
    CFRelease(directory);
    EXPECT_FALSE(driver.timedOut);
    if (c.chosen.empty()) {
      EXPECT_EQ(answer, NSModalResponseCancel);
      EXPECT_EQ(entered, c.opened.string());
    } else {
      EXPECT_EQ(answer, NSModalResponseOK);
      EXPECT_EQ(Text(objc::Send<CFStringRef>(panel, Sel("filename"))), c.chosen);
    }
    objc::Send<void>(panel, Sel("release"));
  }
}

// The text of the tool tip GTK shows now (empty when none).
std::string ShownToolTip() {
  GtkWidget* label = FindMapped([](GtkWidget* widget) {
    return GTK_IS_LABEL(widget) &&
           std::string(G_OBJECT_TYPE_NAME(gtk_widget_get_toplevel(widget))) == "GtkTooltipWindow";
  });
  return label ? gtk_label_get_text(GTK_LABEL(label)) : "";
}

// A pop-up list's menu over a frame of an unflipped view opens with its
// top-left corner at the frame's top-left corner on the screen.
TEST_F(GtkMenusAndPanelsTest, APopUpCellsMenuOpensAtTheTopLeftOfItsFrame) {
  id window = objc::Send<id>(pf::appkit::WindowClass(), Sel("alloc"));
  window = objc::Send<id, NSRect, NSUInteger, NSUInteger, BOOL>(
      window, Sel("initWithContentRect:styleMask:backing:defer:"), NSMakeRect(100, 300, 200, 100), 1, 2, NO);
  id view = objc::Send<id, NSRect>(objc::Send<id>(pf::appkit::ViewClass(), Sel("alloc")),
                                   Sel("initWithFrame:"), NSMakeRect(0, 0, 200, 100));
  objc::Send<void, id>(objc::Send<id>(window, Sel("contentView")), Sel("addSubview:"), view);
  objc::Send<void>(view, Sel("release"));
  objc::Send<void, id>(window, Sel("makeKeyAndOrderFront:"), nullptr);
  ASSERT_TRUE(RunUntil([&] { return objc::Send<BOOL>(window, Sel("isVisible")) != NO; }));

  CFStringRef title = Str("List");
  id menu = objc::Send<id, CFStringRef>(objc::Send<id>(pf::appkit::MenuClass(), Sel("alloc")),
                                        Sel("initWithTitle:"), title);
  CFRelease(title);
  Add(menu, NewItem("One", nullptr));
  id cell =
      objc::Send<id, CFStringRef, BOOL>(objc::Send<id>(pf::appkit::PopUpButtonCellClass(), Sel("alloc")),
                                        Sel("initTextCell:pullsDown:"), nullptr, NO);
  objc::Send<void, id>(cell, Sel("setMenu:"), menu);

  int x = -1, y = -1;
  CDriver driver(
      NSEventTrackingRunLoopMode,
      [&] {
        GtkWidget* item = MenuItemLabelled("One");
        if (!item) return false;
        gdk_window_get_origin(gtk_widget_get_window(gtk_widget_get_toplevel(item)), &x, &y);
        PressKey(XK_Escape);
        return true;
      },
      [] { pf::appkit::EndMenuTracking(nullptr); });
  objc::Send<void, NSRect, id>(cell, Sel("performClickWithFrame:inView:"), NSMakeRect(40, 50, 10, 10), view);
  ASSERT_FALSE(driver.timedOut) << "the menu never showed";
  // Window content top-left: (100, H - 400); the frame's top is 40 points below it.
  GdkRectangle screen{};
  gdk_monitor_get_geometry(gdk_display_get_monitor(gdk_display_get_default(), 0), &screen);
  EXPECT_EQ(x, screen.x + 140);
  EXPECT_EQ(y, screen.y + screen.height - 400 + 40);
  objc::Send<void>(cell, Sel("release"));
  objc::Send<void>(menu, Sel("release"));
  objc::Send<void>(window, Sel("close"));
}

// A tool-tip rectangle over the right half of a view: the pointer resting
// there (moved through the X server) shows the owner's text; moving out of the
// rectangle takes it away.
TEST_F(GtkMenusAndPanelsTest, ThePointerRestingOverAToolTipRectangleShowsTheOwnersText) {
  Class ownerClass = objc_getClass("GtkTestTipOwner");
  if (!ownerClass) {
    ownerClass = objc_allocateClassPair(objc_getClass("NSObject"), "GtkTestTipOwner", 0);
    class_addMethod(ownerClass, Sel("view:stringForToolTip:point:userData:"),
                    reinterpret_cast<IMP>(+[](id, SEL, id, NSInteger, NSPoint, void*) -> CFStringRef {
                      static CFStringRef text = Str("Cutoff frequency");
                      return text;
                    }),
                    "@@:@q{CGPoint=dd}^v");
    objc_registerClassPair(ownerClass);
  }
  id window = objc::Send<id>(pf::appkit::WindowClass(), Sel("alloc"));
  window = objc::Send<id, NSRect, NSUInteger, NSUInteger, BOOL>(
      window, Sel("initWithContentRect:styleMask:backing:defer:"), NSMakeRect(300, 300, 120, 80), 1, 2, NO);
  id view = objc::Send<id, NSRect>(objc::Send<id>(pf::appkit::ViewClass(), Sel("alloc")),
                                   Sel("initWithFrame:"), NSMakeRect(0, 0, 120, 80));
  objc::Send<void, id>(objc::Send<id>(window, Sel("contentView")), Sel("addSubview:"), view);
  objc::Send<void>(view, Sel("release"));
  id owner = objc::Send<id>(objc::Send<id>(ownerClass, Sel("alloc")), Sel("init"));
  objc::Send<NSInteger, NSRect, id, void*>(view, Sel("addToolTipRect:owner:userData:"),
                                           NSMakeRect(60, 0, 60, 80), owner, nullptr);
  objc::Send<void>(owner, Sel("release"));
  objc::Send<void, id>(window, Sel("makeKeyAndOrderFront:"), nullptr);

  auto xWindowOf = reinterpret_cast<unsigned long (*)(id)>(
      dlsym(dlopen("libpfgtk.so", RTLD_NOW | RTLD_NOLOAD), "PfGtkXWindowOf"));
  ASSERT_NE(xWindowOf, nullptr);
  const unsigned long xid = xWindowOf(window);
  ASSERT_TRUE(RunUntil([&] { return Viewable(xid); }));
  auto moveTo = [&](int x, int y) {
    int rootX = 0, rootY = 0;
    ::Window child = 0;
    XTranslateCoordinates(display_, xid, DefaultRootWindow(display_), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display_, DefaultScreen(display_), rootX, rootY, 0);
    XFlush(display_);
  };
  // GTK may see the first motions before it has the window mapped: a pointer
  // that brought no tip within a few seconds leaves and comes back, as a
  // user's would.
  bool shown = false;
  for (int attempt = 0; attempt < 4 && !shown; ++attempt) {
    moveTo(20, 40);
    moveTo(80, 40);
    moveTo(90, 40);
    shown = RunUntil([] { return ShownToolTip() == "Cutoff frequency"; }, 5);
  }
  EXPECT_TRUE(shown) << "no tool tip showed";
  moveTo(20, 40);
  EXPECT_TRUE(RunUntil([] { return ShownToolTip().empty(); })) << "the tool tip stayed outside its rectangle";
  objc::Send<void>(window, Sel("close"));
}

}  // namespace

namespace {

int gPopUpActions = 0;

Class PopUpTargetClass() {
  if (Class existing = objc_getClass("GtkTestPopUpTarget")) return existing;
  Class c = objc_allocateClassPair(objc_getClass("NSObject"), "GtkTestPopUpTarget", 0);
  class_addMethod(c, Sel("changed:"), reinterpret_cast<IMP>(+[](id, SEL, id) { ++gPopUpActions; }), "v@:@");
  objc_registerClassPair(c);
  return c;
}

// A pop-up button clicked through the X server opens its GTK menu from inside
// GTK's own press handler (the menu's tracking run nests in it); the menu stays
// open after the release, and a click on an item selects it and sends the
// button's action once. A second click and Escape leave the selection alone.
TEST_F(GtkMenusAndPanelsTest, APopUpButtonClickedThroughTheXServerOpensItsMenuAndTakesTheItemClicked) {
  id window = objc::Send<id>(pf::appkit::WindowClass(), Sel("alloc"));
  window = objc::Send<id, NSRect, NSUInteger, NSUInteger, BOOL>(
      window, Sel("initWithContentRect:styleMask:backing:defer:"), NSMakeRect(100, 300, 200, 100), 1, 2, NO);
  id button = objc::Send<id, NSRect, BOOL>(objc::Send<id>(pf::appkit::PopUpButtonClass(), Sel("alloc")),
                                           Sel("initWithFrame:pullsDown:"), NSMakeRect(20, 40, 120, 25), NO);
  for (const char* title : {"One", "Two", "Three"}) {
    CFStringRef text = Str(title);
    objc::Send<void, CFStringRef>(button, Sel("addItemWithTitle:"), text);
    CFRelease(text);
  }
  id target = objc::Send<id>(PopUpTargetClass(), Sel("new"));
  objc::Send<void, id>(button, Sel("setTarget:"), target);
  objc::Send<void, SEL>(button, Sel("setAction:"), Sel("changed:"));
  objc::Send<void, id>(objc::Send<id>(window, Sel("contentView")), Sel("addSubview:"), button);
  objc::Send<void>(button, Sel("release"));
  objc::Send<void, id>(window, Sel("makeKeyAndOrderFront:"), nullptr);
  const unsigned long xid = xWindowOf_(window);
  // Shown, and drawn: the window's background at a corner.
  ASSERT_TRUE(RunUntil([&] { return Viewable(xid) && ScreenPixel(xid, 2, 2) == 0xECECEC; }));
  gPopUpActions = 0;

  struct Case {
    const char* item;  // the item clicked, or null for Escape
    NSInteger selected;
    int actions;
  } const cases[] = {{"Three", 2, 1}, {nullptr, 2, 1}, {"Two", 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item ? c.item : "Escape");
    // The menu's tracking runs inside the click's handling: a timer of the
    // tracking mode answers it.
    bool answered = false;
    CDriver driver(
        NSEventTrackingRunLoopMode,
        [&] {
          GtkWidget* item = MenuItemLabelled(c.item ? c.item : "One");
          if (!item) return false;
          if (c.item)
            PointAt(item, true);
          else
            PressKey(XK_Escape);
          return answered = true;
        },
        [] { pf::appkit::EndMenuTracking(nullptr); });
    // The button's middle: 40 points from the left, 100 - 40 - 12 from the top.
    Click(xid, 80, 48);
    ASSERT_TRUE(RunUntil([&] { return answered && !MenuItemLabelled("One"); }, 15)) << "no menu answered";
    ASSERT_FALSE(driver.timedOut) << "the menu never opened";
    EXPECT_EQ(objc::Send<NSInteger>(button, Sel("indexOfSelectedItem")), c.selected);
    EXPECT_EQ(gPopUpActions, c.actions);
  }
  objc::Send<void>(window, Sel("close"));
  objc::Send<void>(target, Sel("release"));
}

// A process without a D-Bus session bus (no DBUS_SESSION_BUS_ADDRESS, an
// empty runtime folder) opens a file chooser and cancels it: GTK's settings
// stay in memory and GLib writes no warning to the standard error stream
// (dconf would warn on each settings write that it cannot reach its daemon). The
// chooser runs in a child, whose environment GTK reads as it starts.
TEST(GtkSessionlessSettings, AFileChooserWithoutASessionBusWarnsNothing) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  const char* const childFlag = "PF_SESSIONLESS_CHOOSER_CHILD";
  if (std::getenv(childFlag)) {
    setenv("PF_BACKEND", "gtk", 1);
    setenv("GDK_BACKEND", "x11", 1);
    pf::appkit::Backend();
    pf::testing::CTempFolder temp;
    id panel = objc::Send<id>(objc::Send<id>(pf::appkit::OpenPanelClass(), Sel("alloc")), Sel("init"));
    CDriver driver(
        NSModalPanelRunLoopMode,
        [] {
          GtkWidget* dialog =
              FindMapped([](GtkWidget* widget) { return GTK_IS_FILE_CHOOSER_DIALOG(widget); });
          if (!dialog) return false;
          gtk_button_clicked(
              GTK_BUTTON(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL)));
          return true;
        },
        [panel] { pf::appkit::EndPanel(panel, nullptr); });
    CFStringRef directory = Str(std::filesystem::path(temp.Path()).c_str());
    const NSInteger answer = objc::Send<NSInteger, CFStringRef, CFStringRef>(
        panel, Sel("runModalForDirectory:file:"), directory, nullptr);
    CFRelease(directory);
    objc::Send<void>(panel, Sel("release"));
    EXPECT_FALSE(driver.timedOut);
    EXPECT_EQ(answer, NSModalResponseCancel);
    return;
  }
  pf::testing::CTempFolder temp;
  const std::string runtime = (std::filesystem::path(temp.Path()) / "runtime").string();
  ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
  const std::string errors = (std::filesystem::path(temp.Path()) / "stderr.txt").string();
  const std::string filter =
      "--gtest_filter=GtkSessionlessSettings.AFileChooserWithoutASessionBusWarnsNothing";
  char self[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof(self) - 1), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv(childFlag, "1", 1);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    unsetenv("GSETTINGS_BACKEND");
    // As the stand-in hosts set it when they start.
    setenv("NO_AT_BRIDGE", "1", 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || dup2(fd, 2) < 0) _exit(126);
    execl(self, self, filter.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  std::ifstream file(errors);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
  // GLib's messages ("dconf-WARNING **: ...", "Gtk-CRITICAL **: ..."); a sanitizer's own
  // summary may be there as well.
  for (const char* word : {"dconf", "WARNING", "CRITICAL"})
    EXPECT_EQ(text.find(word), std::string::npos) << text;
}

// The backend starts while the host's threads already run and read the
// environment: it changes no variable, neither the array nor an entry, also
// without a session bus and without GSETTINGS_BACKEND (which it once set
// itself then). A fresh child, whose first use of the backend this is.
TEST(GtkSessionlessSettings, StartingTheBackendChangesNoEnvironmentVariable) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  const char* const childFlag = "PF_ENVIRONMENT_CHILD";
  const auto variables = [] {
    std::vector<std::string> all;
    for (char** entry = environ; *entry != nullptr; ++entry) all.emplace_back(*entry);
    return all;
  };
  if (std::getenv(childFlag)) {
    char** const array = environ;
    const std::vector<std::string> before = variables();
    pf::appkit::Backend();
    ASSERT_NE(dlopen("libpfgtk.so", RTLD_NOW | RTLD_NOLOAD), nullptr) << "the GTK backend was not loaded";
    // A window shown and served, as an editor's.
    id window = objc::Send<id>(pf::appkit::WindowClass(), Sel("alloc"));
    window = objc::Send<id, NSRect, NSUInteger, NSUInteger, BOOL>(
        window, Sel("initWithContentRect:styleMask:backing:defer:"), NSMakeRect(0, 0, 60, 40), 1, 2, NO);
    objc::Send<void, id>(window, Sel("makeKeyAndOrderFront:"), nullptr);
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.1, false);
    objc::Send<void>(window, Sel("close"));
    EXPECT_EQ(environ, array) << "the environment was reallocated";
    const std::vector<std::string> after = variables();
    std::string changed;
    for (const std::string& entry : after)
      if (std::find(before.begin(), before.end(), entry) == before.end()) changed += " +" + entry;
    for (const std::string& entry : before)
      if (std::find(after.begin(), after.end(), entry) == after.end()) changed += " -" + entry;
    EXPECT_EQ(changed, "");
    return;
  }
  pf::testing::CTempFolder temp;
  const std::string runtime = (std::filesystem::path(temp.Path()) / "runtime").string();
  ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
  const std::string errors = (std::filesystem::path(temp.Path()) / "stderr.txt").string();
  const std::string filter =
      "--gtest_filter=GtkSessionlessSettings.StartingTheBackendChangesNoEnvironmentVariable";
  char self[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof(self) - 1), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv(childFlag, "1", 1);
    setenv("PF_BACKEND", "gtk", 1);
    setenv("GDK_BACKEND", "x11", 1);
    for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "GSETTINGS_BACKEND"}) unsetenv(name);
    // As the stand-in hosts set it when they start.
    setenv("NO_AT_BRIDGE", "1", 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || dup2(fd, 1) < 0 || dup2(fd, 2) < 0) _exit(126);
    execl(self, self, filter.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  std::ifstream file(errors);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
}

}  // namespace
