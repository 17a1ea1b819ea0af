// Native windows through the null backend: the styles of created windows,
// the ways a window closes and the events each raises, keys (Escape, and
// unhandled keys forwarded to the owner window once), parent windows, modal
// runs ended by a hidden close, and creation that is refused.

#include <Omber/GUI/LightWidget.h>
#include <Omber/GUI/Native/FrameWindow.h>
#include <Omber/GUI/Native/NativeWindow.h>
#include <Omber/GUI/Native/OSUtilsImpl.h>
#include <Omber/GUI/tests/NativeTestObjects.h>

#include <Platform/AppKit/Backends/Null/NullBackend.h>
#include <Platform/AppKit/NSApplication.h>
#include <Platform/AppKit/NSEvent.h>
#include <Platform/AppKit/NSWindow.h>
#include <Platform/CoreFoundation/CFRunLoop.h>

#include <Platform/tests/support/NullBackendRecords.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Omber::GUI {
namespace {

using Testing::Sel;

// Opens windows through the null backend and compares the events, key counts and native state that
// follow with expected values, mostly in tables whose rows each start with a fresh window.
// CTestWindow logs its own events by name and counts keys at two points of their path, while this
// class turns a lambda into a listener or a queued command. The tests act on the native window
// with Objective-C messages, clicks and injected keys, then read the log, the counters and the
// window. Listeners are registered by reference, so they have to stay alive as long as the window
// can still raise their event.
class CCall : public Core::ICommand {
 public:
  explicit CCall(std::function<void()> f) : f_(std::move(f)) {}
  void Execute() override { f_(); }

 private:
  std::function<void()> f_;
};

// A window of one of the styles that counts the key events it processes and
// the key events it passes to its Cocoa class, and records its events.
class CTestWindow : public CWindow {
 public:
  enum EKind { kFrame = -1, kMiniFrame = -2, kMicroFrame = -3 };

  // The body runs after all members are built, so Listen can already use log and commands_. These
  // listeners come before the ones a test adds later to the same event.
  explicit CTestWindow(int style = kFrame) : style_(style) {
    Listen(GetCreateEvent(), "create");
    Listen(GetDestroyEvent(), "destroy");
    Listen(GetUserDestroyEvent(), "user-destroy");
  }

  // The negative kinds pick one of the ready-made window types. Other values go to CreateGeneric
  // as a combination of style flags, and since flags are never negative here, the two ranges
  // cannot clash.
  bool CreateWithOSRef(objc_object* parent) override {
    switch (style_) {
      case kFrame:
        return CreateFrameWindow(parent, 0, 0);
      case kMiniFrame:
        return CreateMiniFrameWindow(parent);
      case kMicroFrame:
        return CreateMicroFrameWindow(parent);
      default:
        return CreateGeneric(parent, style_);
    }
  }

  IWidgetEventsTarget& GetWindowEventsHandler() override { return events_; }

  // Counts before the base class handles the key, so a key that comes back to this window from its
  // owner is counted a second time.
  void ProcessNSEvent(Private::COSXNativeNSEvent& event) override {
    ++processedKeys;
    CWindow::ProcessNSEvent(event);
  }
  // Calls that carry no NSEvent are passed on without being counted, which keeps the counter to
  // events that came from Cocoa.
  void CallOldWindowProc(INativeEvent& event) override {
    if (event.GetNSEvent()) ++keysToCocoa;
    CWindow::CallOldWindowProc(event);
  }
  // A copy runs: the handler may delete the window.
  void ProcessWindowCloseEvent() override {
    // The copy lives on this call's stack, so the lambda stays valid even when it deletes the
    // window and onWindowClose with it. After the handler returns, no member may be touched. The
    // base method is not called, and an empty handler does nothing.
    if (auto handler = onWindowClose) handler();
  }

  // Refuses the creation when asked to.
  class CEvents : public CNativeWidgetEventsHandler {
   public:
    CEvents(IWindowProc& proc, CTestWindow& window) : CNativeWidgetEventsHandler(proc), window_(window) {}
    // Returning false refuses the creation: Create then fails, and no "create" entry reaches the
    // log.
    bool OnWidgetCreate(IWindowCreateEvent const&) override { return window_.acceptCreation; }
    // Logged under its own name to show the order: in the expected logs this call comes after the
    // "destroy" listeners.
    void OnWidgetDestroy(IEvent const&) override { window_.log.push_back("target-destroy"); }

   private:
    CTestWindow& window_;
  };

  std::vector<std::string> log;
  int processedKeys = 0;
  int keysToCocoa = 0;
  bool acceptCreation = true;
  std::function<void()> onWindowClose;

 private:
  void Listen(Core::IEventProvider& provider, std::string name) {
    // The name is captured by value because the parameter ends with this call. Each command has
    // its own heap allocation, so the reference given to the provider stays valid when the vector
    // grows and moves its pointers.
    commands_.push_back(std::make_unique<CCall>([this, name] { log.push_back(name); }));
    provider.AddListener(*commands_.back());
  }

  int style_;
  CEvents events_{*this, *this};
  std::vector<std::unique_ptr<CCall>> commands_;
};

NSWindowStyleMask StyleMask(id window) {
  return objc::Send<NSWindowStyleMask>(window, Sel("styleMask"));
}

id Button(id window, NSWindowButton which) {
  return objc::Send<id, NSWindowButton>(window, Sel("standardWindowButton:"), which);
}

bool Hidden(id window, NSWindowButton which) {
  return objc::Send<BOOL>(Button(window, which), Sel("isHidden"));
}

bool Enabled(id window, NSWindowButton which) {
  return objc::Send<BOOL>(Button(window, which), Sel("isEnabled"));
}

// Sends one key event to the given window. The tests read their counters straight after this
// returns, without running the loop in between.
void Key(id window, NSEventType type, const char* characters, unsigned short code) {
  pf::appkit::EventDescription key;
  key.type = type;
  key.window = window;
  key.characters = key.charactersIgnoringModifiers = characters;
  key.keyCode = code;
  pf::appkit::null::InjectEvent(key);
}

// Goes through the button rather than calling Destroy, so the window sees a close by the user;
// this is the path that raises "user-destroy".
void ClickClose(id window) {
  objc::Send<void, id>(Button(window, NSWindowCloseButton), Sel("performClick:"), nullptr);
}

// Drains the run loop without waiting: with a timeout of 0, each call handles at most one ready
// source and returns, and the first call that handles none ends the loop. A timer that fires does
// not count as a handled source.
void Serve() {
  while (CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true) == kCFRunLoopRunHandledSource) {
  }
}

TEST(NativeWindowTest, StylesGiveTheirMaskClassAndButtons) {
  constexpr int kClose = CWindow::kClose, kTitle = CWindow::kTitleBar, kResize = CWindow::kResize;
  constexpr int kMax = CWindow::kMaximize, kFloat = CWindow::kFloating, kMin = CWindow::kMinimize;
  struct Case {
    const char* name;
    int style;
    NSWindowStyleMask mask;
    bool panel;
    bool zoomEnabled, zoomHidden, miniHidden, closeHidden;
  };
  // The masks are sums of AppKit's style bits: titled 1, closable 2, miniaturizable 4, resizable
  // 8, utility 16. Close, title and resize give 2 + 1 + 8 = 11. Adding maximize leaves the mask at
  // 11 and shows only in the enabled zoom button. Floating with title and minimize gives 16 + 1 +
  // 4 = 21, and the close button is hidden because bit 2 is absent.
  const Case cases[] = {
      {"frame", CTestWindow::kFrame, 3, false, false, false, false, false},
      {"mini frame", CTestWindow::kMiniFrame, 19, true, false, true, true, false},
      {"micro frame", CTestWindow::kMicroFrame, 17, true, false, true, true, false},
      {"close, title, resize", kClose | kTitle | kResize, 11, false, false, false, false, false},
      {"with maximize", kClose | kTitle | kResize | kMax, 11, false, true, false, false, false},
      {"with minimize", kClose | kTitle | kMin, 7, false, false, false, false, false},
      {"borderless, system menu", 8 | 16, 0, false, false, false, false, false},
      {"floating", kFloat | kTitle, 17, true, false, true, true, true},
      {"floating with close", kFloat | kTitle | kClose, 19, true, false, true, true, false},
      {"floating with minimize", kFloat | kTitle | kMin, 21, true, false, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTestWindow window(c.style);
    // Size and position are set before a native window exists, so the checks below also show that
    // stored geometry survives the creation.
    window.SetSize(Core::C2DSize(200, 100));
    window.MoveTo(Core::C2DPoint(50, 60));
    ASSERT_TRUE(window.Create(static_cast<objc_object*>(nullptr)));
    id native = window.GetOSRef();
    EXPECT_EQ(StyleMask(native), c.mask);
    // The comparison with NO turns the BOOL into a bool that can be compared with the expected
    // value.
    EXPECT_EQ(objc::Send<BOOL>(native, Sel("isKindOfClass:"), pf::appkit::PanelClass()) != NO, c.panel);
    EXPECT_EQ(window.GetSize(), Core::C2DSize(200, 100));
    EXPECT_EQ(window.GetPosition(), Core::C2DPoint(50, 60));
    // The borderless row has mask 0 and stops here, after its class, size and position were
    // checked, because the title bar buttons belong to titled windows.
    if (!(c.mask & NSWindowStyleMaskTitled)) continue;
    EXPECT_EQ(Enabled(native, NSWindowZoomButton), c.zoomEnabled);
    EXPECT_EQ(Hidden(native, NSWindowZoomButton), c.zoomHidden);
    EXPECT_EQ(Hidden(native, NSWindowMiniaturizeButton), c.miniHidden);
    EXPECT_EQ(Hidden(native, NSWindowCloseButton), c.closeHidden);
  }
}

TEST(NativeWindowTest, StoredStateIsAppliedAtCreationAndTheObjectCreatesAgainAfterClosing) {
  // Title, opacity and visibility are set while there is no native window yet, so the object has
  // to keep them and apply them in Create.
  CTestWindow window;
  window.SetTitle("Levels");
  window.SetOpacity(0.5f);
  window.Show(false);
  ASSERT_TRUE(window.Create(static_cast<objc_object*>(nullptr)));
  id first = window.GetOSRef();
  EXPECT_STREQ(window.GetTitle(), "Levels");
  // 0.5 has an exact binary form, so the float survives the conversion to double and can be
  // compared for equality.
  EXPECT_EQ(objc::Send<double>(first, Sel("alphaValue")), 0.5);
  EXPECT_FALSE(objc::Send<BOOL>(first, Sel("isVisible")));
  EXPECT_EQ(Private::OSUtilsImpl::GetGUIWindowPtr(first), &window);

  // Creating again closes the first window.
  ASSERT_TRUE(window.Create(static_cast<objc_object*>(nullptr)));
  // Checked for null only, not against the first pointer: that window is closed by now, and a new
  // one could be given the same address.
  EXPECT_NE(window.GetOSRef(), nullptr);
  // The order matters: the old window raises both of its closing events before the new one raises
  // "create", so the two are never open together.
  EXPECT_EQ(window.log, (std::vector<std::string>{"create", "destroy", "target-destroy", "create"}));
}

TEST(NativeWindowTest, EachWayOfClosingRaisesItsEvents) {
  struct Case {
    const char* name;
    bool hideOnClose;
    std::function<void(CTestWindow&)> close;
    std::vector<std::string> events;
    bool opened;
  };
  // The close button differs from Destroy by the leading "user-destroy". Hide on close changes the
  // button alone: a click then logs nothing and leaves the window open, while Destroy still closes
  // it for good.
  const Case cases[] = {
      {"close button",
       false,
       [](CTestWindow& w) { ClickClose(w.GetOSRef()); },
       {"user-destroy", "destroy", "target-destroy"},
       false},
      {"Destroy", false, [](CTestWindow& w) { w.Destroy(); }, {"destroy", "target-destroy"}, false},
      {"close button, hide on close", true, [](CTestWindow& w) { ClickClose(w.GetOSRef()); }, {}, true},
      {"Destroy, hide on close",
       true,
       [](CTestWindow& w) { w.Destroy(); },
       {"destroy", "target-destroy"},
       false},
      // Released while still attached: the deallocation ends the binding.
      {"deallocation",
       false,
       [](CTestWindow& w) { objc::Send<void>(w.GetOSRef(), Sel("release")); },
       {"destroy", "target-destroy"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTestWindow window;
    window.SetHideOnClose(c.hideOnClose);
    ASSERT_TRUE(window.Create(static_cast<objc_object*>(nullptr)));
    id native = window.GetOSRef();
    // Drops the "create" entry, so that the log holds what the close itself raised.
    window.log.clear();
    c.close(window);
    EXPECT_EQ(window.log, c.events);
    EXPECT_EQ(window.IsOpened(), c.opened);
    // A hidden window keeps its native window; it is out of sight, and GetShow reports false.
    if (c.opened) {
      EXPECT_EQ(window.GetOSRef(), native);
      EXPECT_FALSE(objc::Send<BOOL>(native, Sel("isVisible")));
      EXPECT_FALSE(window.GetShow());
    }
  }
}

// A listener of the destroy event may delete the window object: the window
// stops touching itself, the listeners before it ran in their order, and the
// native window still closes (or, released, is freed by its class).
TEST(NativeWindowTest, ADestroyListenerMayDeleteTheWindow) {
  struct Case {
    const char* name;
    std::function<void(CTestWindow&)> close;
    std::vector<std::string> events;
    bool deallocates;
  };
  const Case cases[] = {
      {"close button",
       [](CTestWindow& w) { ClickClose(w.GetOSRef()); },
       {"user-destroy", "destroy", "deleted"},
       false},
      {"Destroy", [](CTestWindow& w) { w.Destroy(); }, {"destroy", "deleted"}, false},
      {"deallocation",
       [](CTestWindow& w) { objc::Send<void>(w.GetOSRef(), Sel("release")); },
       {"destroy", "deleted"},
       true},
      // Creating a new window closes the current one first; the deleted
      // object creates nothing.
      {"creating again",
       [](CTestWindow& w) { EXPECT_FALSE(w.Create(static_cast<objc_object*>(nullptr))); },
       {"destroy", "deleted"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> events;
    // A raw pointer, because a listener deletes the object; a smart pointer here would delete it a
    // second time.
    auto* window = new CTestWindow;
    ASSERT_TRUE(window->Create(static_cast<objc_object*>(nullptr)));
    // The listeners are locals of the loop body and outlive the window, which is deleted inside
    // c.close.
    CCall onUserDestroy([&] { events.push_back("user-destroy"); });
    CCall onDestroy([&] { events.push_back("destroy"); });
    CCall deleteWindow([&] { delete window; });
    CCall onDeleted([&] { events.push_back("deleted"); });
    window->GetUserDestroyEvent().AddListener(onUserDestroy);
    window->GetDestroyEvent().AddListener(onDestroy);
    // Added after onDestroy, because listeners run in the order they were added: "destroy" is
    // recorded first, then the deletion raises the delete event and records "deleted".
    window->GetDestroyEvent().AddListener(deleteWindow);
    window->GetDeleteEvent().AddListener(onDeleted);
    // Fetched now because the window object can no longer be asked once the close has run.
    id native = window->GetOSRef();
    // Kept to be looked at after the object went.
    if (!c.deallocates) objc::Send<id>(native, Sel("retain"));
    // From here on the window pointer dangles, and the checks use only the events and the native
    // window.
    c.close(*window);
    EXPECT_EQ(events, c.events);
    // In this case the native window has been freed as well, so it must not be sent any message.
    if (c.deallocates) continue;
    EXPECT_EQ(Private::OSUtilsImpl::GetGUIWindowPtr(native), nullptr);
    EXPECT_FALSE(objc::Send<BOOL>(native, Sel("isVisible")));
    // Balances the retain made before the close.
    objc::Send<void>(native, Sel("release"));
  }
}

// A close handler may delete the window object: the window's own closing
// handler, or a listener of the hiding that a hide-on-close window does
// instead. The window then closes as the deletion closes it, no later event
// is raised, and the released window is freed (the sanitizer build sees no
// leak).
TEST(NativeWindowTest, ACloseHandlerMayDeleteTheWindow) {
  struct Case {
    const char* name;
    bool hideOnClose;
    std::function<void(CTestWindow&)> close;
  };
  const Case cases[] = {
      {"close button", false, [](CTestWindow& w) { ClickClose(w.GetOSRef()); }},
      {"Destroy", false, [](CTestWindow& w) { w.Destroy(); }},
      {"close button, hide on close", true, [](CTestWindow& w) { ClickClose(w.GetOSRef()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> events;
    auto* window = new CTestWindow;
    window->SetHideOnClose(c.hideOnClose);
    ASSERT_TRUE(window->Create(static_cast<objc_object*>(nullptr)));
    // The user-destroy and destroy listeners are there to show that they stay silent: the expected
    // lists contain neither entry, since the deletion comes before both events.
    CCall onUserDestroy([&] { events.push_back("user-destroy"); });
    CCall onDestroy([&] { events.push_back("destroy"); });
    CCall onShow([&] { events.push_back("show"); });
    CCall deleteWindow([&] { delete window; });
    CCall onDeleted([&] { events.push_back("deleted"); });
    window->GetUserDestroyEvent().AddListener(onUserDestroy);
    window->GetDestroyEvent().AddListener(onDestroy);
    // Has to be added before the deleting listener, otherwise the window would be gone before
    // "show" could be recorded.
    window->GetShowEvent().AddListener(onShow);
    if (c.hideOnClose)
      window->GetShowEvent().AddListener(deleteWindow);
    else
      window->onWindowClose = [&] { delete window; };
    window->GetDeleteEvent().AddListener(onDeleted);
    id native = window->GetOSRef();
    objc::Send<id>(native, Sel("retain"));  // looked at after the object went
    c.close(*window);
    // The hiding raises the show event first, so that case gives "show", then "deleted". In the
    // other two, ProcessWindowCloseEvent deletes the window before any closing event, which leaves
    // "deleted" alone.
    const std::vector<std::string> expected =
        c.hideOnClose ? std::vector<std::string>{"show", "deleted"} : std::vector<std::string>{"deleted"};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(Private::OSUtilsImpl::GetGUIWindowPtr(native), nullptr);
    EXPECT_FALSE(objc::Send<BOOL>(native, Sel("isVisible")));
    objc::Send<void>(native, Sel("release"));
  }
}

TEST(NativeWindowTest, HideOnCloseEndsTheModalRun) {
  CTestWindow window;
  window.SetHideOnClose(true);
  ASSERT_TRUE(window.Create(static_cast<objc_object*>(nullptr)));
  bool fallback = false;
  // Both run inside the modal run, in this order; the second ends a run that
  // the close left going.
  window.GetThreadInvoker().InvokeLater(*new CCall([&] { ClickClose(window.GetOSRef()); }), Core::kOwned);
  // Keeps the test from hanging. If the click ended the run, IsModalRunning is false and this does
  // nothing; otherwise it aborts the run and sets the flag that fails the test.
  window.GetThreadInvoker().InvokeLater(*new CCall([&] {
    if (window.IsModalRunning()) {
      fallback = true;
      objc::Send<void>(objc::Send<id>(objc_getClass("NSApplication"), Sel("sharedApplication")),
                       Sel("abortModal"));
    }
  }),
                                        Core::kOwned);
  // Blocks until the run ends, so both commands have to be queued before this call.
  EXPECT_TRUE(window.DoModal(true));
  EXPECT_FALSE(fallback);
  EXPECT_FALSE(window.IsModalRunning());
  EXPECT_TRUE(window.IsOpened());
  EXPECT_FALSE(window.IsVisible());
  // Handles what is still waiting on the loop while window and fallback exist, since the queued
  // commands hold references to them.
  Serve();
}

// Looks for a window's modal run every millisecond (also inside the run):
// ends it with SetModalMode(false) when first seen, aborts it when that did
// not end it.
struct CModalWatch {
  // With the run still going, the first tick that sees it sets sawRun and calls
  // SetModalMode(false). If a later tick finds the same window still modal, it sets stuck and
  // aborts, so a failure ends the run instead of blocking the test.
  static void Look(CFRunLoopTimerRef, void* info) {
    auto* self = static_cast<CModalWatch*>(info);
    id app = objc::Send<id>(objc_getClass("NSApplication"), Sel("sharedApplication"));
    // Ignores ticks outside a modal run and runs that belong to another window.
    if (objc::Send<id>(app, Sel("modalWindow")) != self->window.GetOSRef()) return;
    if (self->sawRun) {
      self->stuck = true;
      objc::Send<void>(app, Sel("abortModal"));
      return;
    }
    self->sawRun = true;
    self->window.SetModalMode(false);
  }
  explicit CModalWatch(CWindowBase& watched) : window(watched) {
    CFRunLoopTimerContext context = {0, this, nullptr, nullptr, nullptr};
    // The context holds a plain pointer to this object without retain or release callbacks, so the
    // watch must stay at its address until its destructor has stopped the timer.
    timer = CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent() + 0.001, 0.001, 0, 0, &Look, &context);
    // The common modes are needed for the ticks to go on inside the modal run; in the default mode
    // alone, the timer would be silent just when it is wanted.
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer, kCFRunLoopCommonModes);
  }
  ~CModalWatch() {
    // Invalidating takes the timer off the run loop, so Look is not called again with this
    // pointer. Releasing alone would drop only our reference, while the loop keeps its own.
    CFRunLoopTimerInvalidate(timer);
    CFRelease(timer);
  }
  CWindowBase& window;
  CFRunLoopTimerRef timer;
  bool sawRun = false;
  bool stuck = false;
};

TEST(NativeWindowTest, ModalModeRunsAtTheNextTurnUnlessCalledOffFirst) {
  struct Case {
    const char* name;
    bool calledOff;
  };
  const Case cases[] = {{"on", false}, {"on then off before the turn", true}};
  const pf::testing::CModalWindowsLeftOpen leftOpen;  // this test ends the run itself
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTestWindow window;
    ASSERT_TRUE(window.Create(static_cast<objc_object*>(nullptr)));
    window.SetModalMode(true);
    // Called before the loop has turned, so the run that was asked for has not started yet and
    // must not start afterwards.
    if (c.calledOff) window.SetModalMode(false);
    // Declared after the window and therefore destroyed before it, so the timer stops while the
    // watched window still exists.
    CModalWatch watch(window);
    // Gives the loop up to 20 times 2 ms, about 40 ms, which leaves the 1 ms timer many ticks both
    // to see a run and to notice one that does not end. Without a run, sawRun simply stays false.
    for (int turn = 0; turn < 20; ++turn) CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.002, false);
    EXPECT_EQ(watch.sawRun, !c.calledOff);
    EXPECT_FALSE(watch.stuck) << "SetModalMode(false) did not end the run";
    EXPECT_FALSE(window.IsModalRunning());
  }
}

TEST(NativeWindowTest, EscapeDestroysTheWindowOnlyWithCloseOnEscape) {
  struct Case {
    const char* name;
    bool closeOnEsc;
    bool asCancelOperation;
    bool destroyed;
  };
  // Escape can arrive as a key event or as Cocoa's cancelOperation: command. Both have to obey the
  // same flag, so each is tried with it set and clear.
  const Case cases[] = {
      {"key, flag set", true, false, true},
      {"key, flag clear", false, false, false},
      {"cancelOperation:, flag set", true, true, true},
      {"cancelOperation:, flag clear", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTestWindow window;
    window.SetCloseOnEsc(c.closeOnEsc);
    ASSERT_TRUE(window.Create(static_cast<objc_object*>(nullptr)));
    if (c.asCancelOperation)
      objc::Send<void, id>(window.GetOSRef(), Sel("cancelOperation:"), nullptr);
    else
      Key(window.GetOSRef(), NSEventTypeKeyDown, "\x1b", 53);
    EXPECT_EQ(window.IsOpened(), !c.destroyed);
  }
}

TEST(NativeWindowTest, UnhandledKeyReachesTheOwnerWindowOnce) {
  struct Case {
    const char* name;
    bool mutualOwners;  // the owner's owner is the first window
    NSEventType type;
    int firstProcessed, ownerProcessed, firstToCocoa, ownerToCocoa;
  };
  // Without mutual owners, the first window processes the key and passes it to the owner, which
  // gives it to Cocoa: 1, 1, 0, 1. With them, the owner passes it back, the first window processes
  // it again and hands it to Cocoa itself: 2, 1, 1, 0. This stops the key from going round
  // forever.
  const Case cases[] = {
      {"key down", false, NSEventTypeKeyDown, 1, 1, 0, 1},
      {"key up", false, NSEventTypeKeyUp, 1, 1, 0, 1},
      // The owner sends it back: the first window gives it to Cocoa.
      {"key down sent back", true, NSEventTypeKeyDown, 2, 1, 1, 0},
      {"key up sent back", true, NSEventTypeKeyUp, 2, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTestWindow owner, window;
    ASSERT_TRUE(owner.Create(static_cast<objc_object*>(nullptr)));
    ASSERT_TRUE(window.Create(owner));
    // Closes the circle: Create made owner the owner of window, and this makes window the owner of
    // owner.
    if (c.mutualOwners) owner.SetOwner(window.GetOSRef());
    Key(window.GetOSRef(), c.type, "a", 0);
    EXPECT_EQ(window.processedKeys, c.firstProcessed);
    EXPECT_EQ(owner.processedKeys, c.ownerProcessed);
    EXPECT_EQ(window.keysToCocoa, c.firstToCocoa);
    EXPECT_EQ(owner.keysToCocoa, c.ownerToCocoa);

    // The flags were cleared: the next key goes the same way.
    Key(window.GetOSRef(), c.type, "b", 11);
    EXPECT_EQ(window.processedKeys, 2 * c.firstProcessed);
    EXPECT_EQ(owner.processedKeys, 2 * c.ownerProcessed);
    // Closes the owner while the other window is still alive; left to the destructors, window
    // would go first.
    owner.Destroy();
  }
}

TEST(NativeWindowTest, ObservedParentClosingDestroysTheWindowAChildWindowOnlyFollows) {
  for (const bool asChild : {false, true}) {
    SCOPED_TRACE(asChild ? "child window" : "observed parent");
    CTestWindow parent, window;
    ASSERT_TRUE(parent.Create(static_cast<objc_object*>(nullptr)));
    ASSERT_TRUE(window.Create(static_cast<objc_object*>(nullptr)));
    // In both modes the parent becomes the owner; they differ in what happens when it closes.
    window.SetParentWindow(parent.GetOSRef(), asChild);
    EXPECT_EQ(window.GetParentWindow(), parent.GetOSRef());
    EXPECT_EQ(window.GetOwner(), &parent);
    window.log.clear();
    parent.Destroy();
    // An observed parent takes the window down with it. A child window stays open as an object,
    // raises no closing event, and ends up hidden and without a parent.
    EXPECT_EQ(window.IsOpened(), asChild);
    const std::vector<std::string> expected =
        asChild ? std::vector<std::string>{} : std::vector<std::string>{"destroy", "target-destroy"};
    EXPECT_EQ(window.log, expected);
    if (asChild) {
      EXPECT_FALSE(window.IsVisible());
      EXPECT_EQ(window.GetParentWindow(), nullptr);
    }
  }
}

TEST(NativeWindowTest, AWindowBelowItsParentsLevelRisesToIt) {
  struct Case {
    NSInteger parentLevel, windowLevel, expected;
  };
  // A window is raised but never lowered here: a normal window under a floating parent moves up to
  // the floating level, while one at the modal panel level keeps it under a normal parent.
  for (const Case& c : {Case{NSFloatingWindowLevel, NSNormalWindowLevel, NSFloatingWindowLevel},
                        Case{NSNormalWindowLevel, NSModalPanelWindowLevel, NSModalPanelWindowLevel}}) {
    CTestWindow parent, window;
    ASSERT_TRUE(parent.Create(static_cast<objc_object*>(nullptr)));
    ASSERT_TRUE(window.Create(static_cast<objc_object*>(nullptr)));
    objc::Send<void, NSInteger>(parent.GetOSRef(), Sel("setLevel:"), c.parentLevel);
    objc::Send<void, NSInteger>(window.GetOSRef(), Sel("setLevel:"), c.windowLevel);
    // The levels have to be set before this call, because taking the owner is the step that
    // adjusts them.
    window.SetOwner(parent.GetOSRef());
    EXPECT_EQ(objc::Send<NSInteger>(window.GetOSRef(), Sel("level")), c.expected);
  }
}

TEST(NativeWindowTest, CreationIsRefusedWithoutAUsableParent) {
  // A widget on a view outside any window, a window that is not open, a
  // light widget without native parent, the null window, and a target that
  // refuses the open.
  Testing::CTestNativeWidget widget;
  id view = Testing::NewWidgetView(0, 0, 10, 10);
  widget.Attach(view);
  CTestWindow closedWindow;
  Testing::CTestWidget lightWidget(Core::C2DSize(10, 10));
  // Has to be opened first, because the mark is put on its native window.
  CTestWindow nullWindow;
  ASSERT_TRUE(nullWindow.Create(static_cast<objc_object*>(nullptr)));
  Private::OSUtilsImpl::SetNullWindow(nullWindow.GetOSRef(), true);

  struct Case {
    const char* name;
    std::function<bool(CTestWindow&)> create;
    bool accept = true;
  };
  // The casts choose the Create overload under test. The last row passes a null parent, which is
  // accepted elsewhere, so its failure comes from the target's refusal alone.
  const Case cases[] = {
      {"widget without owner window",
       [&](CTestWindow& w) { return w.Create(static_cast<IWidget&>(widget)); }},
      {"window not open", [&](CTestWindow& w) { return w.Create(static_cast<IWindow&>(closedWindow)); }},
      {"light widget without parent",
       [&](CTestWindow& w) { return w.Create(static_cast<ILightWidget&>(lightWidget)); }},
      {"null window", [&](CTestWindow& w) { return w.Create(nullWindow.GetOSRef()); }},
      {"open refused", [&](CTestWindow& w) { return w.Create(static_cast<objc_object*>(nullptr)); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTestWindow window;
    window.acceptCreation = c.accept;
    EXPECT_FALSE(c.create(window));
    EXPECT_FALSE(window.IsOpened());
    EXPECT_EQ(window.GetOSRef(), nullptr);
    // A refused creation must leave no trace: no native window and no "create" event, even though
    // the window object stays usable for these checks.
    EXPECT_EQ(std::count(window.log.begin(), window.log.end(), "create"), 0);
  }
  widget.Attach(nullptr);
  objc::Send<void>(view, Sel("release"));
}

TEST(NativeWindowTest, WindowInsideAWidgetOfAWindowIsOwnedByThatWindow) {
  CTestWindow host;
  ASSERT_TRUE(host.Create(static_cast<objc_object*>(nullptr)));
  Testing::CTestNativeWidget widget;
  id view = Testing::NewWidgetView(0, 0, 10, 10);
  widget.Attach(view);
  // The content view retains its new subview, so the test can give up its own reference on the
  // next line.
  objc::Send<void, id>(objc::Send<id>(host.GetOSRef(), Sel("contentView")), Sel("addSubview:"), view);
  objc::Send<void>(view, Sel("release"));

  CTestWindow window;
  ASSERT_TRUE(window.Create(static_cast<IWidget&>(widget)));
  // The widget is not a window itself; the owner is found through the window that its view sits
  // in.
  EXPECT_EQ(window.GetOwner(), &host);
  widget.Attach(nullptr);
}

TEST(NativeWindowTest, ContentWidgetKeepsAnOwnedWidgetSetAgain) {
  Testing::CTestNativeWidget other;  // outlives the window that shows it
  CTestWindow window;
  ASSERT_TRUE(window.Create(static_cast<objc_object*>(nullptr)));
  // The window's own content view is adopted on demand.
  id plain = objc::Send<id>(window.GetOSRef(), Sel("contentView"));
  // The first call wraps the existing content view in a widget, and the second has to return that
  // same widget rather than make another.
  IWidget* adopted = window.GetContentWidget();
  ASSERT_NE(adopted, nullptr);
  EXPECT_EQ(adopted->GetOSRef(), plain);
  EXPECT_EQ(window.GetContentWidget(), adopted);

  auto* content = new Testing::CTestNativeWidget;
  id view = Testing::NewWidgetView(0, 0, 120, 80);
  content->Attach(view);
  int deleted = 0;
  CCall onDelete([&] { ++deleted; });
  content->GetDeleteEvent().AddListener(onDelete);

  window.SetContentWidget(*content, Core::kOwned);
  // Setting the same widget again must not treat it as the old content to be deleted, or the
  // window would be left with a dangling pointer; the counter stays at 0.
  window.SetContentWidget(*content, Core::kOwned);
  EXPECT_EQ(deleted, 0);
  EXPECT_EQ(objc::Send<id>(window.GetOSRef(), Sel("contentView")), view);
  EXPECT_EQ(window.GetContentWidget(), content);
  EXPECT_EQ(window.GetClientSize(), Core::C2DSize(120, 80));

  // Another widget replaces it: the owned one is deleted.
  window.SetContentWidget(other, Core::kNotOwned);
  EXPECT_EQ(deleted, 1);
  // The test still holds the reference it got when it made the view, so the view outlives the
  // deleted widget until here.
  objc::Send<void>(view, Sel("release"));
}

// A content widget that the window does not own may be deleted first: the
// window forgets it and does not reach it when it closes or goes later, nor
// when another content widget replaces it.
TEST(NativeWindowTest, AContentWidgetDeletedFirstIsForgotten) {
  struct Case {
    const char* name;
    std::function<void(std::unique_ptr<CTestWindow>&)> after;
  };
  Testing::CTestNativeWidget other;
  const Case cases[] = {
      {"window deleted", [](std::unique_ptr<CTestWindow>& w) { w.reset(); }},
      {"window destroyed", [](std::unique_ptr<CTestWindow>& w) { w->Destroy(); }},
      {"content replaced",
       [&other](std::unique_ptr<CTestWindow>& w) { w->SetContentWidget(other, Core::kNotOwned); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Held by a smart pointer that the case receives by reference, so that one of them can delete
    // the window itself.
    auto window = std::make_unique<CTestWindow>();
    ASSERT_TRUE(window->Create(static_cast<objc_object*>(nullptr)));
    auto* content = new Testing::CTestNativeWidget;
    id view = Testing::NewWidgetView(0, 0, 120, 80);
    content->Attach(view);
    window->SetContentWidget(*content, Core::kNotOwned);
    objc::Send<void>(view, Sel("release"));  // the window keeps it
    // The window still shows the view at this point, but its widget is gone, so the step after
    // this must not reach it.
    delete content;
    c.after(window);
  }
}

TEST(NativeWindowTest, ResizingAndFocusRaiseTheWindowEvents) {
  CTestWindow window;
  ASSERT_TRUE(window.Create(static_cast<objc_object*>(nullptr)));
  int sized = 0, moved = 0, focus = 0;
  CCall onSize([&] { ++sized; }), onMove([&] { ++moved; }), onFocus([&] { ++focus; });
  window.GetSizeChangedEvent().AddListener(onSize);
  window.GetMovedEvent().AddListener(onMove);
  window.GetFocusEvent().AddListener(onFocus);

  window.SetSize(Core::C2DSize(300, 200));
  // Cocoa places a window by its bottom edge, so growing 100 points taller with the top edge fixed
  // puts the origin 100 points lower. That is why a pure resize also raises the moved event.
  EXPECT_EQ(sized, 1);
  EXPECT_GE(moved, 1);  // keeping the top edge moves the Cocoa origin too
  // The resize may raise more than one move, so the next check counts from here and expects
  // exactly one more.
  const int movedBefore = moved;
  window.MoveTo(Core::C2DPoint(10, 20));
  EXPECT_EQ(sized, 1);
  EXPECT_EQ(moved, movedBefore + 1);
  EXPECT_EQ(window.GetPosition(), Core::C2DPoint(10, 20));

  window.SetFocus(true);
  EXPECT_TRUE(window.HasFocus());
  EXPECT_EQ(focus, 1);
}

// A frame window is titled and closable, and belongs to the window it is
// created with.
TEST(NativeWindowTest, AFrameWindowIsTitledClosableAndOwnedByItsCreator) {
  CFrameWindow owner, window;
  ASSERT_TRUE(owner.Create(static_cast<objc_object*>(nullptr)));
  ASSERT_TRUE(window.Create(owner.GetOSRef()));
  // Titled and closable are bits 1 and 2, which gives the same mask 3 as the "frame" row of the
  // style table.
  EXPECT_EQ(StyleMask(window.GetOSRef()), NSWindowStyleMaskTitled | NSWindowStyleMaskClosable);
  // The parent was passed as a native pointer, yet the owner comes back as the CFrameWindow bound
  // to it.
  EXPECT_EQ(window.GetOwner(), &owner);
  EXPECT_EQ(owner.GetOwner(), nullptr);
  // The owned window is closed before its owner, so closing the owner cannot affect it.
  window.Destroy();
  owner.Destroy();
}

}  // namespace
}  // namespace Omber::GUI
