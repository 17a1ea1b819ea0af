// The example project's editor used as a person does, on a real X display (au-host --editor, GTK
// backend): its window opens centred with a fixed size; a right click opens the editor's main
// menu; the strips' labels line up; the Cutoff knob sweeps 20 Hz to 20 kHz on a logarithmic
// scale, so that a drag comes back to 1000 Hz; a double click on it takes a typed value; and a
// skin that does not load is told in boxes before anything else. The pointer and the keys move through XTest;
// what the user sees is read back from the X server, the values from the parameter list that au-host prints
// once the window is closed.

#include <Platform/tests/support/Base64.h>
#include <Platform/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

// Last: Xlib's macros (None, Bool...) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

constexpr const char* kTitle = "Velmora Audio: Stereo Filter";
// aax-host titles the window with the plug-in's name.
constexpr const char* kAaxTitle = "Stereo Filter";
// The example skin's background colour.
constexpr unsigned long kBackground = 0x1E252C;

std::string Contents(const std::string& path) {
  std::ifstream file(path);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The first row of the image's top 60, between the columns `left` and `right`, with anything but
// the background: the top of a strip's label; -1 when there is none.
int LabelTop(XImage* image, int left, int right) {
  for (int y = 0; y < 60; ++y)
    for (int x = left; x < right; ++x)
      if ((XGetPixel(image, x, y) & 0xFFFFFF) != kBackground) return y;
  return -1;
}

// Polls `done` until it holds; false after `seconds`.
bool WaitFor(const std::function<bool()>& done, int seconds = 20) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

class ExampleEditorUse : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new pf::testing::CTempFolder;
    const std::string bundle = *folder_ / "StereoFilter.component";
    exported_ = std::system((std::string(EXPORT_PLAYER_TOOL) + " --project " + PLAYER_PROJECT + " --skins " +
                             PLAYER_PROJECT + "/Skins --executable " + AU_PLAYER_MODULE + " " + bundle +
                             " > /dev/null")
                                .c_str()) == 0;
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(exported_) << "the example project did not export";
    // The X server resets itself when its last client has gone (as between two tests) and takes
    // connections again once it is done.
    WaitFor([&] { return (display_ = XOpenDisplay(nullptr)) != nullptr; }, 10);
    ASSERT_NE(display_, nullptr) << "no X display";
    // Windows of au-host come and go while the test looks at them: a request on one that is
    // gone fails, and that failure is no fault of the test.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  }
  void TearDown() override {
    if (child_ > 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    if (display_ != nullptr) {
      XTestFakeButtonEvent(display_, 1, False, CurrentTime);
      XCloseDisplay(display_);
    }
  }

  // Starts au-host on `bundle` (the example's when empty) with the editor in a window and
  // `options`; its output goes to the listing file.
  void Launch(const std::string& options, std::string bundle = "") {
    if (bundle.empty()) bundle = *folder_ / "StereoFilter.component";
    RunChild(std::string(AU_HOST_TOOL) + " " + bundle + " --quiet --list-params --editor " + options + " > " +
             Listing() + " 2>&1");
  }

  // The example's editor, started with `options`: its window once it is viewable and drawn, or 0.
  Window Start(const std::string& options, const std::string& bundle = "") {
    return Started(kTitle, [&] { Launch(options, bundle); });
  }

  // The same through aax-host and the AAX player module, which renders a short test signal once
  // the window is closed.
  Window StartAax(const std::string& options) {
    return Started(kAaxTitle, [&] {
      RunChild(std::string(AAX_HOST_TOOL) + " " + AAX_PLAYER_PLUGIN + " render --signal 0.1 --output " +
               (*folder_ / "aax.wav") + " --editor " + options + " > " + Listing() + " 2>&1");
    });
  }
  // aax-host's "params --editor", which lists the values the editor left once the window is closed.
  Window StartAaxParams(const std::string& options) {
    return Started(kAaxTitle, [&] {
      RunChild(std::string(AAX_HOST_TOOL) + " " + AAX_PLAYER_PLUGIN + " params --editor " + options + " > " +
               Listing() + " 2>&1");
    });
  }

  void RunChild(const std::string& command) {
    const std::string run = environment_ + command;
    child_ = fork();
    if (child_ == 0) {
      execl("/bin/sh", "sh", "-c", run.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }

  Window Started(const char* title, const std::function<void()>& launch) {
    // A window of an earlier run that the X server has not yet taken down is not this one.
    const std::set<Window> earlier = TopWindows();
    launch();
    Window window = WaitForWindow(title, earlier);
    // The skin's background on the screen: the editor is placed, drawn and takes input.
    if (window != 0 && !WaitFor([&] { return Pixel(window, 2, 2) == kBackground; })) window = 0;
    return window;
  }

  // A viewable top-level window titled `title` that is not among `earlier`, or 0 after a while.
  Window WaitForWindow(const char* title, const std::set<Window>& earlier) {
    Window found = 0;
    WaitFor([&] {
      for (Window window : TopWindows())
        if (earlier.count(window) == 0 && Title(window) == title) found = window;
      return found != 0;
    });
    return found;
  }

  // Asks the window to close as a window manager does.
  void AskToClose(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XSync(display_, False);
  }

  // au-host's exit status once it ended, or -1 when it did not end.
  int ExitStatus() {
    int status = 0;
    if (!WaitFor([&] { return waitpid(child_, &status, WNOHANG) == child_; })) return -1;
    child_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Closes the editor's window; au-host's exit status.
  int Close(Window window) {
    AskToClose(window);
    return ExitStatus();
  }

  std::string Folder() const { return folder_->Path(); }
  std::string Listing() const { return *folder_ / "listing.txt"; }

  // The viewable windows at the top of the X server's tree.
  std::set<Window> TopWindows() {
    std::set<Window> windows;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return windows;
    for (unsigned int i = 0; i < count; ++i)
      if (Viewable(children[i])) windows.insert(children[i]);
    if (children != nullptr) XFree(children);
    return windows;
  }

  // The pixel (0xRRGGBB) that the X server shows at x, y of the window.
  unsigned long Pixel(Window window, int x, int y) {
    XImage* image = XGetImage(display_, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return 0xDEADBEEF;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
  }

  bool Viewable(Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display_, window, &attributes) && attributes.map_state == IsViewable;
  }

  // The window's place on the screen and its size.
  struct CFrame {
    int x = 0, y = 0, width = 0, height = 0;
  };
  CFrame FrameOf(Window window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, window, &attributes);
    const XPoint corner = OnScreen(window, 0, 0);
    return {corner.x, corner.y, attributes.width, attributes.height};
  }
  CFrame ScreenFrame() { return FrameOf(DefaultRootWindow(display_)); }

  // The window that `window` says it belongs to (WM_TRANSIENT_FOR), or 0.
  Window TransientFor(Window window) {
    Window owner = 0;
    return XGetTransientForHint(display_, window, &owner) ? owner : 0;
  }

  // A window of the hosted plug-in's editor belongs to the skin's window `owner`: it says so to a
  // window manager, lies whole on the screen and covers none of the owner (whose slot it would
  // hide).
  void ExpectBesideItsOwner(Window shown, Window owner) {
    EXPECT_EQ(TransientFor(shown), owner) << "the editor's window names no owner";
    const CFrame at = FrameOf(shown), skin = FrameOf(owner), screen = ScreenFrame();
    const std::string frames = "editor at " + std::to_string(at.x) + ", " + std::to_string(at.y) + " (" +
                               std::to_string(at.width) + " x " + std::to_string(at.height) + "), skin at " +
                               std::to_string(skin.x) + ", " + std::to_string(skin.y) + " (" +
                               std::to_string(skin.width) + " x " + std::to_string(skin.height) + ")";
    EXPECT_TRUE(at.x >= 0 && at.y >= 0 && at.x + at.width <= screen.width &&
                at.y + at.height <= screen.height)
        << frames;
    EXPECT_TRUE(at.x >= skin.x + skin.width || at.x + at.width <= skin.x || at.y >= skin.y + skin.height ||
                at.y + at.height <= skin.y)
        << frames;
  }

  XPoint OnScreen(Window window, int x, int y) {
    int rootX = 0, rootY = 0;
    Window unused = 0;
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), x, y, &rootX, &rootY, &unused);
    return {static_cast<short>(rootX), static_cast<short>(rootY)};
  }

  // A drag of the left button from x, y of the window `up` pixels up, in 4-pixel steps.
  void DragUp(Window window, int x, int y, int up) {
    const XPoint from = OnScreen(window, x, y);
    XTestFakeMotionEvent(display_, -1, from.x, from.y, CurrentTime);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    for (int moved = 0; moved < up;) {
      moved = std::min(up, moved + 4);
      XTestFakeMotionEvent(display_, -1, from.x, from.y - moved, CurrentTime);
    }
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
  }

  // A press and release of each key, in order.
  void Press(std::initializer_list<KeySym> keys) {
    for (KeySym key : keys) {
      XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), True, CurrentTime);
      XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), False, CurrentTime);
    }
    XSync(display_, False);
  }
  // Types a path or a value (letters, digits, '/', '-', '.', '_', ' ').
  void Type(const std::string& text) {
    const KeyCode shift = XKeysymToKeycode(display_, XK_Shift_L);
    for (char c : text) {
      KeySym key = static_cast<unsigned char>(c);
      bool shifted = false;
      if (std::isupper(static_cast<unsigned char>(c))) {
        key = static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c)));
        shifted = true;
      }
      if (c == '/') key = XK_slash;
      if (c == '-') key = XK_minus;
      if (c == '.') key = XK_period;
      if (c == '_') {
        key = XK_minus;
        shifted = true;
      }
      if (c == ' ') key = XK_space;
      if (shifted) XTestFakeKeyEvent(display_, shift, True, CurrentTime);
      XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), True, CurrentTime);
      XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), False, CurrentTime);
      if (shifted) XTestFakeKeyEvent(display_, shift, False, CurrentTime);
    }
    XSync(display_, False);
  }
  // A click of `button` at x, y of the window.
  void ClickAt(Window window, int x, int y, int button = 1) {
    const XPoint at = OnScreen(window, x, y);
    XTestFakeMotionEvent(display_, -1, at.x, at.y, CurrentTime);
    XTestFakeButtonEvent(display_, button, True, CurrentTime);
    XTestFakeButtonEvent(display_, button, False, CurrentTime);
    XSync(display_, False);
  }
  // The pop-up menu window that shows after `before` was taken, wider than `width` and taller
  // than `height` pixels, or 0.
  Window WaitForMenu(const std::set<Window>& before, int width = 40, int height = 40) {
    Window menu = 0;
    WaitFor([&] {
      for (Window shown : TopWindows()) {
        XWindowAttributes attributes{};
        // GTK keeps small windows of its own off the screen's edge: a menu has lines.
        if (before.count(shown) == 0 && XGetWindowAttributes(display_, shown, &attributes) &&
            attributes.override_redirect && attributes.width > width && attributes.height > height)
          menu = shown;
      }
      return menu != 0;
    });
    return menu;
  }
  // Right-clicks at x, y of the window: the editor's main menu that opens, or 0. A pop-up menu is
  // placed by the program, not by a window manager; its entries (presets, undo and redo,
  // settings, about) make it taller than a few lines.
  Window OpenMainMenu(Window window, int x, int y) {
    const std::set<Window> before = TopWindows();
    ClickAt(window, x, y, 3);
    return WaitForMenu(before, 0, 100);
  }
  // Whether no program holds the pointer or the keyboard: the test can take them (and gives them
  // back at once). A menu lets go of them after it is hidden: a click before that would go to it.
  bool Ungrabbed() {
    const Window root = DefaultRootWindow(display_);
    if (XGrabPointer(display_, root, False, 0, GrabModeAsync, GrabModeAsync, 0, 0, CurrentTime) !=
        GrabSuccess)
      return false;
    XUngrabPointer(display_, CurrentTime);
    const bool keyboard =
        XGrabKeyboard(display_, root, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
    if (keyboard) XUngrabKeyboard(display_, CurrentTime);
    XSync(display_, False);
    return keyboard;
  }
  // Opens the main menu on the window's background and chooses its second enabled row (the
  // keyboard skips disabled rows): after Presets, Undo or else Redo. Returns once the menu has
  // gone and let go of the pointer and the keyboard.
  void ChooseSecondEnabledRow(Window window) {
    const Window menu = OpenMainMenu(window, 192, 60);
    ASSERT_NE(menu, 0u) << "no menu window appeared\n" << Contents(Listing());
    Press({XK_Down, XK_Down, XK_Return});
    ASSERT_TRUE(WaitFor([&] { return !Viewable(menu); })) << "the menu stayed open";
    ASSERT_TRUE(WaitFor([&] { return Ungrabbed(); })) << "the menu kept the pointer";
  }
  // The pixels of a 60-pixel square of the window around x, y.
  std::string PixelsAround(Window window, int x, int y) {
    XImage* image = XGetImage(display_, window, x - 30, y - 30, 60, 60, AllPlanes, ZPixmap);
    if (image == nullptr) return {};
    std::string bytes(image->data, static_cast<std::size_t>(image->bytes_per_line) * image->height);
    XDestroyImage(image);
    return bytes;
  }
  // A double click at x, y of the window.
  void DoubleClickAt(Window window, int x, int y) {
    const XPoint at = OnScreen(window, x, y);
    XTestFakeMotionEvent(display_, -1, at.x, at.y, CurrentTime);
    for (int i = 0; i < 2; ++i) {
      XTestFakeButtonEvent(display_, 1, True, CurrentTime);
      XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    }
    XSync(display_, False);
  }
  // Whether the window comes to have the keyboard.
  bool WaitForFocus(Window window) {
    return WaitFor([&] {
      Window focus = 0;
      int revert = 0;
      XGetInputFocus(display_, &focus, &revert);
      return focus == window;
    });
  }
  // The hosting skin's slot name, below the strips (the slot menu), and its Editor switch.
  static constexpr int kSlotY = 16 + 106 + 16 + 16 + 8;
  static constexpr int kSlotNameX = 16 + 76 + 16 + 120;
  static constexpr int kEditorSwitchX = 16 + 76 + 16 + 240 + 16 + 30;

  // Loads `plugin` into the hosting skin's empty slot: its menu (at the pointer), the item
  // `downs` lines down ("Load VST...", "Load VST3..."), the file chooser and the path typed.
  void LoadThroughTheSlotMenu(Window window, const std::string& plugin, int downs) {
    const std::set<Window> before = TopWindows();
    ClickAt(window, kSlotNameX, kSlotY);
    const Window menu = WaitForMenu(before);
    ASSERT_NE(menu, 0u) << "the slot's name opened no menu\n" << Contents(Listing());
    // At the pointer, as the editor's main menu: below it, or above it where the screen ends.
    const XPoint click = OnScreen(window, kSlotNameX, kSlotY);
    const XPoint corner = OnScreen(menu, 0, 0);
    XWindowAttributes shape{};
    XGetWindowAttributes(display_, menu, &shape);
    EXPECT_LE(std::abs(corner.x - click.x), 12) << "slot menu at " << corner.x << ", " << corner.y;
    EXPECT_TRUE(std::abs(corner.y - click.y) <= 12 || std::abs(corner.y + shape.height - click.y) <= 12)
        << "slot menu at " << corner.x << ", " << corner.y << ", " << shape.height << " high; click at "
        << click.x << ", " << click.y;
    for (int i = 0; i < downs; ++i) Press({XK_Down});
    Press({XK_Return});
    ASSERT_TRUE(WaitFor([&] { return !Viewable(menu); }));
    // The chooser: a path typed from "/" on is its location.
    const Window chooser = WaitForTitled("", before);
    ASSERT_NE(chooser, 0u) << "no file chooser showed\n" << Contents(Listing());
    // No window manager gives it the keyboard: the test does, as one would.
    XSetInputFocus(display_, chooser, RevertToParent, CurrentTime);
    XSync(display_, False);
    // A bundle is a folder: the chooser goes into it, which chooses it.
    Type(plugin + (std::filesystem::is_directory(plugin) ? "/" : ""));
    Press({XK_Return});
  }

  // The titles of the viewable top-level windows, for a failure's message.
  std::string Titles() {
    std::string titles;
    for (Window shown : TopWindows()) titles += "'" + Title(shown) + "' ";
    return titles;
  }
  // A viewable top-level window, not among `earlier`, whose title holds `text`; 0 after a while.
  Window WaitForTitled(const std::string& text, const std::set<Window>& earlier, int seconds = 20) {
    Window found = 0;
    WaitFor(
        [&] {
          for (Window shown : TopWindows())
            if (earlier.count(shown) == 0 && Title(shown).find(text) != std::string::npos) found = shown;
          return found != 0;
        },
        seconds);
    return found;
  }

  Display* display_ = nullptr;
  pid_t child_ = 0;
  // Put before the tool's command ("HOME=... ").
  std::string environment_;

  std::string Title(Window window) {
    char* name = nullptr;
    std::string title;
    if (XFetchName(display_, window, &name) && name != nullptr) title = name;
    if (name != nullptr) XFree(name);
    return title;
  }

 private:
  static pf::testing::CTempFolder* folder_;
  static bool exported_;
};

pf::testing::CTempFolder* ExampleEditorUse::folder_ = nullptr;
bool ExampleEditorUse::exported_ = false;

// The editor's window opens in the middle of the screen in both hosts (not at its bottom-left
// corner, where a window that asks for no place goes), and its fixed size is told to a window
// manager: equal minimum and maximum sizes in its size hints, and neither resizing nor
// maximizing among the functions it offers (_MOTIF_WM_HINTS), closing and minimizing are.
TEST_F(ExampleEditorUse, TheWindowOpensCentredWithAFixedSize) {
  for (const char* host : {"au-host", "aax-host"}) {
    SCOPED_TRACE(host);
    const Window window = std::strcmp(host, "aax-host") == 0 ? StartAax("") : Start("");
    ASSERT_NE(window, 0u) << Contents(Listing());
    const CFrame at = FrameOf(window), screen = ScreenFrame();
    EXPECT_NEAR(at.x, (screen.width - at.width) / 2, 2) << "at " << at.x << ", " << at.y;
    EXPECT_NEAR(at.y, (screen.height - at.height) / 2, 2) << "at " << at.x << ", " << at.y;

    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(display_, window, &hints, &supplied));
    EXPECT_TRUE((hints.flags & PMinSize) && (hints.flags & PMaxSize)) << "flags " << hints.flags;
    EXPECT_EQ(hints.min_width, at.width);
    EXPECT_EQ(hints.max_width, at.width);
    EXPECT_EQ(hints.min_height, at.height);
    EXPECT_EQ(hints.max_height, at.height);

    // Flags, functions, decorations, input mode, status; the functions count when flag 1 is set:
    // 2 resize, 4 move, 8 minimize, 16 maximize, 32 close.
    const Atom motif = XInternAtom(display_, "_MOTIF_WM_HINTS", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ASSERT_EQ(XGetWindowProperty(display_, window, motif, 0, 5, False, motif, &type, &format, &count, &after,
                                 &data),
              Success);
    ASSERT_TRUE(data != nullptr && count >= 2) << "no window manager functions";
    const long* fields = reinterpret_cast<const long*>(data);
    EXPECT_TRUE(fields[0] & 1) << "no window manager functions";
    EXPECT_EQ(fields[1] & (2 | 16), 0) << "functions " << fields[1];
    EXPECT_EQ(fields[1] & (4 | 8 | 32), 4 | 8 | 32) << "functions " << fields[1];
    XFree(data);
    EXPECT_EQ(Close(window), 0) << Contents(Listing());
  }
}

TEST_F(ExampleEditorUse, ARightClickOpensTheEditorsMainMenu) {
  const Window window = Start("");
  ASSERT_NE(window, 0u) << Contents(Listing());
  // A right click on the background, between the Resonance and Gain strips.
  const Window menu = OpenMainMenu(window, 192, 60);
  ASSERT_NE(menu, 0u) << "no menu window appeared\n" << Contents(Listing());

  // Escape dismisses it; the editor then closes normally.
  Press({XK_Escape});
  EXPECT_TRUE(WaitFor([&] { return !Viewable(menu); })) << "Escape did not close the menu";
  EXPECT_EQ(Close(window), 0) << Contents(Listing());
}

// The editor's main menu opens at the pointer, wherever the window is: its top-left corner is
// where the right click was, in au-host and in aax-host.
TEST_F(ExampleEditorUse, TheMainMenuOpensAtThePointer) {
  const struct {
    const char* host;
    int windowX, windowY;  // where the window is moved
    int x, y;              // the click in the window
  } cases[] = {
      {"au-host", 200, 150, 192, 60},
      {"au-host", 40, 420, 30, 100},
      {"aax-host", 300, 120, 192, 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.host) + " at " + std::to_string(c.windowX) + ", " + std::to_string(c.windowY));
    const Window window = std::strcmp(c.host, "aax-host") == 0 ? StartAax("") : Start("");
    ASSERT_NE(window, 0u) << Contents(Listing());
    // No window manager: the move is the X server's, and the program hears of it as from one.
    XMoveWindow(display_, window, c.windowX, c.windowY);
    XSync(display_, False);
    ASSERT_TRUE(WaitFor([&] {
      const XPoint origin = OnScreen(window, 0, 0);
      return origin.x == c.windowX && origin.y == c.windowY;
    }));
    const XPoint at = OnScreen(window, c.x, c.y);
    const Window menu = OpenMainMenu(window, c.x, c.y);
    ASSERT_NE(menu, 0u) << "no menu window appeared\n" << Contents(Listing());
    const XPoint corner = OnScreen(menu, 0, 0);
    // GTK draws a menu's shadow inside its window: a few pixels around the menu itself.
    EXPECT_LE(std::abs(corner.x - at.x), 12)
        << "menu at " << corner.x << ", " << corner.y << "; click at " << at.x << ", " << at.y;
    EXPECT_LE(std::abs(corner.y - at.y), 12)
        << "menu at " << corner.x << ", " << corner.y << "; click at " << at.x << ", " << at.y;
    Press({XK_Escape});
    EXPECT_TRUE(WaitFor([&] { return !Viewable(menu); })) << "Escape did not close the menu";
    EXPECT_EQ(Close(window), 0) << Contents(Listing());
  }
}

// A close request that comes while the main menu is open is kept: once the menu has gone
// (Escape), the window closes and the host ends.
TEST_F(ExampleEditorUse, ACloseRequestWhileTheMenuIsOpenIsNotLost) {
  const Window window = Start("");
  ASSERT_NE(window, 0u) << Contents(Listing());
  const Window menu = OpenMainMenu(window, 192, 60);
  ASSERT_NE(menu, 0u) << "no menu window appeared\n" << Contents(Listing());
  AskToClose(window);
  Press({XK_Escape});
  EXPECT_TRUE(WaitFor([&] { return !Viewable(menu); })) << "Escape left the menu open";
  EXPECT_EQ(ExitStatus(), 0) << "the close request was lost\n" << Contents(Listing());
}

// The main menu's Global Settings... opens its dialog inside the screen, whole (its buttons at
// the bottom right included).
TEST_F(ExampleEditorUse, TheGlobalSettingsDialogOpensInsideTheScreen) {
  for (const char* host : {"au-host", "aax-host"}) {
    SCOPED_TRACE(host);
    const Window window = std::strcmp(host, "aax-host") == 0 ? StartAax("") : Start("");
    ASSERT_NE(window, 0u) << Contents(Listing());
    const std::set<Window> before = TopWindows();
    ASSERT_NE(OpenMainMenu(window, 192, 60), 0u) << "no menu window appeared\n" << Contents(Listing());
    // Presets, then (Undo and Redo are off before any change) Preset Settings... and Global Settings...
    Press({XK_Down, XK_Down, XK_Down, XK_Return});
    const Window dialog = WaitForTitled("Global Settings", before);
    ASSERT_NE(dialog, 0u) << "no Global Settings window showed\n" << Contents(Listing());
    XWindowAttributes attributes{}, screen{};
    ASSERT_TRUE(XGetWindowAttributes(display_, dialog, &attributes));
    ASSERT_TRUE(XGetWindowAttributes(display_, DefaultRootWindow(display_), &screen));
    const XPoint corner = OnScreen(dialog, 0, 0);
    EXPECT_GE(corner.x, 0);
    EXPECT_GE(corner.y, 0);
    EXPECT_LE(corner.x + attributes.width, screen.width) << "at " << corner.x << " of " << attributes.width;
    EXPECT_LE(corner.y + attributes.height, screen.height)
        << "at " << corner.y << " of " << attributes.height;
    // Keys go to the window under the pointer: put it over the dialog. It takes the keyboard once
    // it is the key window, which may come after it shows.
    XTestFakeMotionEvent(display_, -1, corner.x + attributes.width / 2, corner.y + attributes.height / 2,
                         CurrentTime);
    XSync(display_, False);
    ASSERT_TRUE(WaitForFocus(dialog)) << "the dialog did not take the keyboard";
    Press({XK_Escape});
    EXPECT_TRUE(WaitFor([&] { return !Viewable(dialog); })) << "Escape did not cancel the dialog";
    EXPECT_EQ(Close(window), 0) << Contents(Listing());
  }
}

// The value the drag leaves is the one listed once the window is closed: au-host's --list-params
// and aax-host's "params --editor" list the values the editor changed, not those it started with.
TEST_F(ExampleEditorUse, TheCutoffKnobSweepsTwentyHertzToTwentyKilohertzLogarithmically) {
  // From the bottom of the knob's travel (-p Cutoff=20Hz), 240 pixels of drag cover the
  // range; a position p gives 20 Hz x 1000^p.
  const struct {
    const char* host;
    int pixels;
    double hertz;
  } cases[] = {
      {"au-host", 0, 20.0},       // a press without a move
      {"au-host", 120, 632.456},  // half way: the geometric middle
      {"au-host", 136,
       1002.374},  // the nearest position to 1000 Hz, a semitone step apart from its neighbours
      {"au-host", 320, 20000.0},   // past the top
      {"aax-host", 120, 632.456},  // "params --editor"
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.host) + ", " + std::to_string(c.pixels) + " pixels up");
    const Window window =
        std::strcmp(c.host, "aax-host") == 0 ? StartAaxParams("-p Cutoff=20Hz") : Start("-p Cutoff=20Hz");
    ASSERT_NE(window, 0u) << Contents(Listing());
    // The Cutoff knob's centre: 16 px margin, half a 76 px strip, under a 14 px label and 6 px.
    DragUp(window, 54, 68, c.pixels);
    ASSERT_EQ(Close(window), 0) << Contents(Listing());
    const std::string text = Contents(Listing());
    std::smatch match;
    // aax-host names the parameter in quotes.
    ASSERT_TRUE(std::regex_search(text, match, std::regex(R"(Cutoff"?\s+value ([0-9.]+) Hz)"))) << text;
    // The text shows whole hertz.
    EXPECT_NEAR(std::stod(match[1]), c.hertz, 0.5) << text;
  }
}

TEST_F(ExampleEditorUse, TheLabelsOfTheStripsLineUp) {
  const Window window = Start("");
  ASSERT_NE(window, 0u) << Contents(Listing());
  // The strips' columns: a 16 px margin, four 76 px strips and a 40 px one, 16 px apart.
  const struct {
    const char* label;
    int left, right;
  } strips[] = {{"Cutoff", 16, 92},
                {"Resonance", 108, 184},
                {"Gain", 200, 276},
                {"Mode", 292, 368},
                {"Level", 384, 424}};
  XImage* image = XGetImage(display_, window, 0, 0, 440, 60, AllPlanes, ZPixmap);
  ASSERT_NE(image, nullptr);
  const int cutoff = LabelTop(image, strips[0].left, strips[0].right);
  EXPECT_GT(cutoff, 0);
  for (const auto& strip : strips) EXPECT_EQ(LabelTop(image, strip.left, strip.right), cutoff) << strip.label;
  XDestroyImage(image);
  EXPECT_EQ(Close(window), 0) << Contents(Listing());
}

// The value typed is read as the command line's -p reads it: with its unit and a prefix or
// without; a text in another unit leaves the value as it was (1000 Hz), never the range's end.
TEST_F(ExampleEditorUse, ADoubleClickOnTheCutoffKnobTakesATypedValue) {
  const struct {
    const char* typed;
    const char* listed;
  } cases[] = {
      {"440", "440 Hz"}, {"6 kHz", "6000 Hz"}, {"6kHz", "6000 Hz"}, {"2.5k", "2500 Hz"}, {"6 dB", "1000 Hz"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const Window window = Start("");
    ASSERT_NE(window, 0u) << Contents(Listing());
    const std::set<Window> earlier = TopWindows();
    DoubleClickAt(window, 54, 68);
    // The value-entry window is titled with the parameter's name and takes the keyboard.
    const Window dialog = WaitForWindow("Cutoff", earlier);
    ASSERT_NE(dialog, 0u) << "no value-entry window showed\n" << Contents(Listing());
    ASSERT_TRUE(WaitForFocus(dialog));
    Type(c.typed);
    Press({XK_Return});
    EXPECT_TRUE(WaitFor([&] { return !Viewable(dialog); })) << "Return did not close the value-entry window";
    ASSERT_EQ(Close(window), 0) << Contents(Listing());
    const std::string text = Contents(Listing());
    EXPECT_TRUE(std::regex_search(text, std::regex(std::string(R"(Cutoff\s+value )") + c.listed))) << text;
  }
}

// Sanitized builds: once the GTK file chooser has run in a host, LeakSanitizer reports at its exit
// the block that GLib allocates for itself when it is loaded (16 KiB from g_malloc in GLib's
// initialiser, whose frames the fast unwinder cannot follow past GLib). The hosts that used the
// chooser run without the leak check; every other run of them keeps it.
constexpr const char* kChooserLeakOptions = "LSAN_OPTIONS=detect_leaks=0 ";

// "Revert" is enabled by the first change after a preset is saved or loaded: the preset is saved
// through Presets > Save As..., the Cutoff dragged, and Presets > Revert brings the saved 1000 Hz
// back. (Were it still disabled, the keyboard would pass over it to "Save", which keeps the drag.)
TEST_F(ExampleEditorUse, RevertBringsBackThePresetAfterAChange) {
  for (const char* host : {"au-host", "aax-host"}) {
    SCOPED_TRACE(host);
    pf::testing::CTempFolder home;
    environment_ = "HOME=" + home.Path() + " " + kChooserLeakOptions;
    const std::string preset = home / "mine.preset";
    const bool aax = std::strcmp(host, "aax-host") == 0;
    // aax-host lists the values the editor left with "params --editor".
    const Window window = aax ? StartAaxParams("") : Start("");
    ASSERT_NE(window, 0u) << Contents(Listing());
    // Presets (the main menu's first row), its submenu: MIDI Program Change, Load..., Revert
    // (off: nothing changed), Save (off: no file yet), Save As...
    std::set<Window> before = TopWindows();
    const Window presets = OpenMainMenu(window, 192, 60);
    ASSERT_NE(presets, 0u) << Contents(Listing());
    Press({XK_Down, XK_Right, XK_Down, XK_Down, XK_Return});
    ASSERT_TRUE(WaitFor([&] { return !Viewable(presets); })) << "the menu stayed open";
    const Window chooser = WaitForTitled("Save Preset As", before);
    ASSERT_NE(chooser, 0u) << "no save dialog showed (windows: " << Titles() << ")\n" << Contents(Listing());
    XSetInputFocus(display_, chooser, RevertToParent, CurrentTime);
    XSync(display_, False);
    // The name field holds the proposed name, selected: the path typed replaces it.
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, XK_Control_L), True, CurrentTime);
    Press({XK_a});
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, XK_Control_L), False, CurrentTime);
    Type(preset);
    Press({XK_Return});
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(preset); })) << "the preset was not saved\n"
                                                                          << Contents(Listing());
    ASSERT_TRUE(WaitFor([&] { return !Viewable(chooser); }));

    DragUp(window, 54, 68, 40);
    const Window menu = OpenMainMenu(window, 192, 60);
    ASSERT_NE(menu, 0u) << Contents(Listing());
    // Now Revert is on: Presets, MIDI Program Change, Load..., Revert.
    Press({XK_Down, XK_Right, XK_Down, XK_Down, XK_Return});
    ASSERT_TRUE(WaitFor([&] { return !Viewable(menu); })) << "the menu stayed open";
    ASSERT_EQ(Close(window), 0) << "windows: " << Titles() << "\n" << Contents(Listing());
    const std::string text = Contents(Listing());
    EXPECT_TRUE(std::regex_search(text, std::regex(R"((Cutoff|name "Cutoff")\s+value 1000 Hz)")))
        << "the drag stayed\n"
        << text;
  }
}

// A value typed into the value-entry window is one undo step, as a drag is: after a drag of the
// Cutoff knob and a Gain typed over the Gain knob, the main menu's Undo takes back the Gain only.
TEST_F(ExampleEditorUse, ATypedValueIsOneUndoStep) {
  const Window window = Start("");
  ASSERT_NE(window, 0u) << Contents(Listing());
  DragUp(window, 54, 68, 40);
  const std::set<Window> earlier = TopWindows();
  // The Gain knob's centre: the third strip's.
  DoubleClickAt(window, 238, 68);
  const Window dialog = WaitForWindow("Gain", earlier);
  ASSERT_NE(dialog, 0u) << "no value-entry window showed\n" << Contents(Listing());
  ASSERT_TRUE(WaitForFocus(dialog));
  Press({XK_minus, XK_6, XK_Return});
  ASSERT_TRUE(WaitFor([&] { return !Viewable(dialog); })) << "Return did not close the value-entry window";

  // The main menu reads Presets, then Undo: the keyboard walks to it.
  const Window menu = OpenMainMenu(window, 192, 60);
  ASSERT_NE(menu, 0u) << "no menu window appeared\n" << Contents(Listing());
  Press({XK_Down, XK_Down, XK_Return});
  ASSERT_TRUE(WaitFor([&] { return !Viewable(menu); })) << "the menu stayed open";
  ASSERT_EQ(Close(window), 0) << Contents(Listing());
  const std::string text = Contents(Listing());
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(Gain\s+value 0\.0 dB)"))) << "the typed Gain stayed\n"
                                                                              << text;
  std::smatch cutoff;
  ASSERT_TRUE(std::regex_search(text, cutoff, std::regex(R"(Cutoff\s+value ([0-9.]+) Hz)"))) << text;
  EXPECT_GT(std::stod(cutoff[1]), 1100.0) << "the drag before was undone instead\n" << text;
}

// The hosting skin exported as the bundle's skin (for au-host) and as an AAX bundle's (for
// aax-host), in a folder of the suite's; the bundle's path, empty when the export failed.
std::string ExportHosting(const std::string& folder, bool aax) {
  const std::string skins = folder + "/HostingSkins";
  if (!std::filesystem::exists(skins + "/default.xml")) {
    std::filesystem::create_directories(skins);
    std::filesystem::copy(
        std::string(PLAYER_PROJECT) + "/Skins", skins,
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(skins + "/hosting.xml", skins + "/default.xml",
                               std::filesystem::copy_options::overwrite_existing);
  }
  const std::string bundle = folder + (aax ? "/Hosting.aaxplugin" : "/Hosting.component");
  if (std::filesystem::exists(bundle)) return bundle;
  const std::string command = std::string(EXPORT_PLAYER_TOOL) + " --project " + PLAYER_PROJECT + " --skins " +
                              skins + (aax ? " --platform aax.mac" : "") + " --executable " +
                              (aax ? AAX_PLAYER_PLUGIN : AU_PLAYER_MODULE) + " " + bundle + " > /dev/null";
  return std::system(command.c_str()) == 0 ? bundle : std::string();
}

// The hosting skin, exported as the bundle's skin as the README says, is the filter's editor with
// a slot: the Cutoff knob moves on the same logarithmic scale, the strips' labels line up, and
// a right click opens the editor's main menu, as with the example's own skin.
TEST_F(ExampleEditorUse, TheHostingSkinIsTheFiltersEditorWithASlot) {
  const std::string bundle = ExportHosting(Folder(), false);
  ASSERT_FALSE(bundle.empty()) << "the hosting skin did not export";
  for (const std::string& which : {std::string(), bundle}) {
    SCOPED_TRACE(which.empty() ? "default.xml" : "hosting.xml");
    // From 20 Hz, 120 pixels up: the geometric middle of 20 Hz and 20 kHz.
    Window window = Start("-p Cutoff=20Hz", which);
    ASSERT_NE(window, 0u) << Contents(Listing());
    // Each strip's label starts on one line.
    XImage* image = XGetImage(display_, window, 0, 0, 440, 60, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    const int cutoffTop = LabelTop(image, 16, 92);
    for (int left : {108, 200, 292, 384})
      EXPECT_EQ(LabelTop(image, left, left + 40), cutoffTop) << "the strip at " << left;
    XDestroyImage(image);
    DragUp(window, 54, 68, 120);

    const Window menu = OpenMainMenu(window, 192, 60);
    EXPECT_NE(menu, 0u) << "a right click opened no menu";
    if (menu != 0) {
      Press({XK_Escape});
      EXPECT_TRUE(WaitFor([&] { return !Viewable(menu); }));
    }
    ASSERT_EQ(Close(window), 0) << Contents(Listing());
    const std::string text = Contents(Listing());
    std::smatch match;
    ASSERT_TRUE(std::regex_search(text, match, std::regex(R"(Cutoff\s+value ([0-9.]+) Hz)"))) << text;
    EXPECT_NEAR(std::stod(match[1]), 632.456, 0.5) << text;
  }
}

// In both hosts, with a fresh home folder, the hosting skin's slot menu loads a Debian VST 2 or
// VST3 plug-in through the file chooser; its editor opens in a window of its own, beside the
// skin's window (the centre of the screen, where the skin's window is, would hide the slot), which
// the slot menu's "Hide Editor" hides and the skin's Editor switch shows again.
struct CHostedCase {
  const char* host;
  const char* plugin;
  int downs;  // to its "Load ..." item of an empty slot's menu
};

class HostedEditor : public ExampleEditorUse, public ::testing::WithParamInterface<CHostedCase> {};

TEST_P(HostedEditor, OpensHidesAndShowsAgain) {
  const CHostedCase& c = GetParam();
  const bool aax = std::strcmp(c.host, "aax-host") == 0;
  const std::string bundle = ExportHosting(Folder(), aax);
  ASSERT_FALSE(bundle.empty()) << "the hosting skin did not export";
  pf::testing::CTempFolder home;
  environment_ = "HOME=" + home.Path() + " " + kChooserLeakOptions;
  const Window window =
      aax ? Started(kAaxTitle,
                    [&] {
                      RunChild(std::string(AAX_HOST_TOOL) + " " + bundle + " render --signal 0.1 --output " +
                               (home / "out.wav") + " --editor > " + Listing() + " 2>&1");
                    })
          : Start("", bundle);
  ASSERT_NE(window, 0u) << Contents(Listing());
  std::set<Window> before = TopWindows();
  LoadThroughTheSlotMenu(window, c.plugin, c.downs);
  if (HasFatalFailure()) return;
  const Window editor = WaitForTitled("StereoFilter Host: ", before);
  ASSERT_NE(editor, 0u) << "the plug-in's editor showed no window (windows: " << Titles() << ")\n"
                        << Contents(Listing());
  ExpectBesideItsOwner(editor, window);

  // "Hide Editor", the slot menu's first item once a plug-in is loaded, hides it.
  before = TopWindows();
  ClickAt(window, kSlotNameX, kSlotY);
  const Window menu = WaitForMenu(before);
  ASSERT_NE(menu, 0u);
  Press({XK_Down, XK_Return});
  EXPECT_TRUE(WaitFor([&] { return WaitForTitled("StereoFilter Host: ", {}, 0) == 0; }))
      << "Hide Editor left the editor's window";
  // The skin's Editor switch shows it again, in a new window that belongs to the skin's too.
  before = TopWindows();
  ClickAt(window, kEditorSwitchX, kSlotY);
  const Window again = WaitForTitled("StereoFilter Host: ", before);
  EXPECT_NE(again, 0u) << "the Editor switch showed no window";
  if (again != 0) ExpectBesideItsOwner(again, window);
  EXPECT_EQ(Close(window), 0) << Contents(Listing());
}

INSTANTIATE_TEST_SUITE_P(DebianPlugins, HostedEditor,
                         ::testing::Values(CHostedCase{"au-host", "/usr/lib/vst/3BandEQ-vst.so", 1},
                                           CHostedCase{"au-host", "/usr/lib/vst3/ZamComp.vst3", 2},
                                           CHostedCase{"aax-host", "/usr/lib/vst/ZamComp-vst.so", 1},
                                           CHostedCase{"aax-host", "/usr/lib/vst3/ZamComp.vst3", 2}),
                         [](const ::testing::TestParamInfo<CHostedCase>& info) {
                           std::string name = std::string(info.param.host) + "_" +
                                              std::filesystem::path(info.param.plugin).filename().string();
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

using pf::testing::Base64Decoded;

// The text of a state a host saved at its end: au-host's --save-state is a property list whose
// "VLM_PluginState" data (base64) holds it, aax-host's --state-out chunk holds it after a header.
std::string SavedState(const std::string& path) {
  const std::string file = Contents(path);
  std::smatch data;
  if (std::regex_search(file, data, std::regex(R"(<key>VLM_PluginState</key>\s*<data>([^<]*)</data>)")))
    return Base64Decoded(data[1]);
  return file;
}

// The hosted plug-in's parameters in a saved state, by name: a VST 2 plug-in's "p<index>"
// values, or the names and values that a DPF plug-in writes into its VST3 component chunk.
std::map<std::string, double> HostedValues(const std::string& state) {
  std::map<std::string, double> values;
  std::smatch element;
  if (!std::regex_search(state, element, std::regex(R"(<plugin[0-9A-F]+ ([^>]*)>)"))) return values;
  const std::string attributes = element[1];
  std::smatch chunk;
  if (std::regex_search(attributes, chunk, std::regex(R"(chunk="([^"]*)\")"))) {
    std::vector<std::string> words;
    std::string word;
    for (char c : Base64Decoded(chunk[1])) {
      if (c != '\0') {
        word += c;
        continue;
      }
      words.push_back(word);
      word.clear();
    }
    bool inside = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (words[i] == "__dpf_parameters_begin__" || words[i] == "__dpf_parameters_end__") {
        inside = words[i] == "__dpf_parameters_begin__";
      } else if (inside && i + 1 < words.size()) {
        values[words[i]] = std::stod(words[i + 1]);
        ++i;
      }
    }
    return values;
  }
  const std::regex value(R"(\b(p[0-9]+)="([^"]*)\")");
  for (auto it = std::sregex_iterator(attributes.begin(), attributes.end(), value);
       it != std::sregex_iterator(); ++it)
    values[(*it)[1]] = std::stod((*it)[2]);
  return values;
}

// A skin object's value in a saved state ("slot.show_editor"), or NaN.
double SkinValue(const std::string& state, const std::string& id) {
  std::smatch match;
  if (!std::regex_search(state, match, std::regex("<p[0-9]+ name=\"" + id + "\" value=\"([^\"]*)\"")))
    return std::nan("");
  return std::stod(match[1]);
}

// The filter's own Cutoff in a saved state (its parameter 1, in hertz), or NaN.
double SavedCutoff(const std::string& state) {
  std::smatch match;
  if (!std::regex_search(state, match, std::regex(R"(<inputParams [^>]*\bp1="([^"]*)\")")))
    return std::nan("");
  return std::stod(match[1]);
}

// The main menu opens as often as it is asked for in one run, however soon after it went: after a
// drag of the Cutoff, its Undo and then its Redo (each the second enabled row, after Presets)
// leave the drag in the state that the host saves at its end, in au-host and in aax-host.
TEST_F(ExampleEditorUse, TheMainMenuOpensAgainAfterItWasUsed) {
  for (const char* host : {"au-host", "aax-host"}) {
    SCOPED_TRACE(host);
    const std::string state = Folder() + "/reopened.state";
    std::filesystem::remove(state);
    const Window window = std::strcmp(host, "aax-host") == 0 ? StartAax("--state-out " + state)
                                                             : Start("--save-state " + state);
    ASSERT_NE(window, 0u) << Contents(Listing());
    // Each step is taken once the knob shows it: the drag, the Undo (the knob as it was) and the
    // Redo (the knob as the drag left it).
    const std::string undragged = PixelsAround(window, 54, 68);
    DragUp(window, 54, 68, 40);
    ASSERT_TRUE(WaitFor([&] { return PixelsAround(window, 54, 68) != undragged; }))
        << "the knob took no drag";
    const std::string dragged = PixelsAround(window, 54, 68);
    for (const auto& [item, shown] : {std::pair{"Undo", &undragged}, std::pair{"Redo", &dragged}}) {
      SCOPED_TRACE(item);
      ChooseSecondEnabledRow(window);
      if (HasFatalFailure()) return;
      ASSERT_TRUE(WaitFor([&] { return PixelsAround(window, 54, 68) == *shown; }))
          << "the knob did not follow";
    }
    ASSERT_EQ(Close(window), 0) << Contents(Listing());
    EXPECT_GT(SavedCutoff(SavedState(state)), 1100.0) << "the Redo did not bring the drag back\n"
                                                      << SavedState(state);
  }
}

// The hosting skin in au-host or aax-host with a fresh home folder, the slot's plug-in loaded
// through its menu and the plug-in's editor window shown; each saves the state at its end.
class HostedSlotUse : public ExampleEditorUse {
 protected:
  // The hosting skin's window, or 0; `editor_` is the plug-in's editor window once loaded.
  Window StartHosting(const std::string& host) {
    aax_ = host == "aax-host";
    if (ExportHosting(Folder(), aax_).empty()) return 0;
    return Started(aax_ ? kAaxTitle : kTitle, [&] { RunHosting(""); });
  }
  // Runs the host of the test on the hosting skin with the editor in a window, saving the state
  // at its end, with `restored` a state to restore first (none when empty).
  void RunHosting(const std::string& restored) {
    environment_ = HomeEnvironment();
    const std::string bundle = ExportHosting(Folder(), aax_);
    const std::string restore = restored.empty() ? "" : (aax_ ? " --state-in " : " --load-state ") + restored;
    RunChild(aax_ ? std::string(AAX_HOST_TOOL) + " " + bundle + " render --signal 0.1 --output " +
                        (home_ / "out.wav") + " --editor --state-out " + StatePath() + restore + " > " +
                        Listing() + " 2>&1"
                  : std::string(AU_HOST_TOOL) + " " + bundle +
                        " --quiet --list-params --editor --save-state " + StatePath() + restore + " > " +
                        Listing() + " 2>&1");
  }
  // Loads the plug-in (a ".vst3" through "Load VST3...") and waits for its editor's window.
  void Load(Window window, const std::string& plugin) {
    const std::set<Window> before = TopWindows();
    LoadThroughTheSlotMenu(window, plugin, plugin.find(".vst3") != std::string::npos ? 2 : 1);
    if (HasFatalFailure()) return;
    editor_ = WaitForTitled("StereoFilter Host: ", before);
    ASSERT_NE(editor_, 0u) << "the plug-in's editor showed no window (windows: " << Titles() << ")\n"
                           << Contents(Listing());
    // Drawn: its middle is no longer the empty window's.
    XWindowAttributes shape{};
    XGetWindowAttributes(display_, editor_, &shape);
    ASSERT_TRUE(WaitFor([&] { return Pixel(editor_, shape.width / 2, shape.height / 2) != 0; }));
    // Side by side, so that no click meant for one lands on the other. No window manager: the
    // X server moves them, and the programs hear of it as from one.
    XWindowAttributes host{};
    XGetWindowAttributes(display_, window, &host);
    MoveTo(window, 0, 0);
    MoveTo(editor_, 0, host.height + 40);
  }
  void MoveTo(Window window, int x, int y) {
    XMoveWindow(display_, window, x, y);
    XSync(display_, False);
    ASSERT_TRUE(WaitFor([&] {
      const XPoint origin = OnScreen(window, 0, 0);
      return origin.x == x && origin.y == y;
    }));
  }
  // The pixels of a 60-pixel square of the editor around x, y.
  std::string Square(int x, int y) { return PixelsAround(editor_, x, y); }
  // A drag in the plug-in's own editor, `up` pixels up from x, y: one gesture, closed once the
  // editor drew the control where the drag left it (the plug-in takes its events, the release
  // among them, before it draws).
  void GestureInEditor(int x, int y, int up) {
    const std::string before = Square(x, y);
    DragUp(editor_, x, y, up);
    ASSERT_TRUE(WaitFor([&] { return Square(x, y) != before; })) << "the plug-in's editor took no drag";
  }
  // The main menu's Undo: the keyboard skips disabled items, and after Presets comes Undo.
  void Undo() { ChooseSecondEnabledRow(hostWindow_); }
  // The main menu's Redo, with nothing left to undo: the second enabled row too.
  void RedoOfTheFirstStep() { ChooseSecondEnabledRow(hostWindow_); }
  // "Track Undo", the slot menu's last item.
  void ToggleTrackUndo() {
    const std::set<Window> before = TopWindows();
    ClickAt(hostWindow_, kSlotNameX, kSlotY);
    const Window menu = WaitForMenu(before);
    ASSERT_NE(menu, 0u);
    Press({XK_Up, XK_Return});
    ASSERT_TRUE(WaitFor([&] { return !Viewable(menu); }));
  }
  // Notches of the mouse wheel (up) at x, y of the plug-in's editor, each one once the editor
  // drew the one before.
  void WheelInEditor(int x, int y, int notches) {
    const XPoint at = OnScreen(editor_, x, y);
    XTestFakeMotionEvent(display_, -1, at.x, at.y, CurrentTime);
    for (int i = 0; i < notches; ++i) {
      const std::string before = Square(x, y);
      XTestFakeButtonEvent(display_, 4, True, CurrentTime);
      XTestFakeButtonEvent(display_, 4, False, CurrentTime);
      XSync(display_, False);
      ASSERT_TRUE(WaitFor([&] { return Square(x, y) != before; })) << "the plug-in's editor took no wheel";
    }
  }
  // Closes the host; the state it saved.
  std::string CloseAndRead() {
    EXPECT_EQ(Close(hostWindow_), 0) << Contents(Listing());
    return SavedState(StatePath());
  }
  std::string StatePath() { return home_ / "state"; }
  // The hosts' environment: the test's home, and the user's data and settings folders in it.
  std::string HomeEnvironment() const {
    return "HOME=" + home_.Path() + " XDG_DATA_HOME=" + (home_ / ".local/share") +
           " XDG_CONFIG_HOME=" + (home_ / ".config") + " " + kChooserLeakOptions;
  }

  pf::testing::CTempFolder home_;
  bool aax_ = false;
  Window hostWindow_ = 0;
  Window editor_ = 0;
};

// Two gestures in the hosted plug-in's own editor are two undo steps, in both hosts and for a
// VST 2 and a VST3 plug-in: Undo leaves the first gesture's parameter where the drag left it,
// puts the second's back to its value after the load, and leaves every other parameter of the
// plug-in as the load gave it; the plug-in complains of no call.
struct CGestureCase {
  const char* host;
  const char* plugin;
  int firstX, firstY;  // the control of the first gesture in the plug-in's editor
  int secondX, secondY;
  const char* first;                     // its parameter
  std::map<std::string, double> loaded;  // every parameter after the load
};

class HostedGestures : public HostedSlotUse, public ::testing::WithParamInterface<CGestureCase> {};

TEST_P(HostedGestures, AnUndoChangesOnlyTheGesturesParameter) {
  const CGestureCase& c = GetParam();
  hostWindow_ = StartHosting(c.host);
  ASSERT_NE(hostWindow_, 0u) << Contents(Listing());
  Load(hostWindow_, c.plugin);
  if (HasFatalFailure()) return;
  GestureInEditor(c.firstX, c.firstY, 40);
  GestureInEditor(c.secondX, c.secondY, 30);
  if (HasFatalFailure()) return;
  Undo();
  if (HasFatalFailure()) return;
  const std::string state = CloseAndRead();
  // Every call the host made was one the plug-in takes (DPF says "assertion failure" otherwise).
  EXPECT_EQ(Contents(Listing()).find("assertion failure"), std::string::npos) << Contents(Listing());
  const std::map<std::string, double> values = HostedValues(state);
  ASSERT_EQ(values.size(), c.loaded.size()) << state;
  for (const auto& [name, loaded] : c.loaded) {
    ASSERT_EQ(values.count(name), 1u) << name << "\n" << state;
    if (name == c.first)
      EXPECT_GT(std::abs(values.at(name) - loaded), 1e-3) << name << ": the first gesture was undone";
    else
      EXPECT_NEAR(values.at(name), loaded, 1e-3 * std::max(1.0, std::abs(loaded))) << name;
  }
}

// 3 Band EQ (VST 2): the Low and Master sliders, p0 and p3. ZamComp (VST3): the Attack and
// Ratio knobs.
const std::map<std::string, double> kThreeBandEQ = {{"p0", 0.5}, {"p1", 0.5},  {"p2", 0.5},
                                                    {"p3", 0.5}, {"p4", 0.22}, {"p5", 0.0526316}};
const std::map<std::string, double> kZamComp = {{"att", 10}, {"rel", 80}, {"kn", 0},   {"rat", 4},
                                                {"thr", 0},  {"mak", 0},  {"slew", 1}, {"sidech", 0}};

INSTANTIATE_TEST_SUITE_P(
    DebianPlugins, HostedGestures,
    ::testing::Values(
        CGestureCase{"au-host", "/usr/lib/vst/3BandEQ-vst.so", 78, 138, 312, 138, "p0", kThreeBandEQ},
        CGestureCase{"aax-host", "/usr/lib/vst/3BandEQ-vst.so", 78, 138, 312, 138, "p0", kThreeBandEQ},
        CGestureCase{"au-host", "/usr/lib/vst3/ZamComp.vst3", 43, 75, 292, 75, "att", kZamComp},
        CGestureCase{"aax-host", "/usr/lib/vst3/ZamComp.vst3", 43, 75, 292, 75, "att", kZamComp}),
    [](const ::testing::TestParamInfo<CGestureCase>& info) {
      std::string name =
          std::string(info.param.host) + "_" + std::filesystem::path(info.param.plugin).filename().string();
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// A test's name for the host it runs: "au_host", "aax_host".
std::string HostTestName(const ::testing::TestParamInfo<const char*>& info) {
  std::string name = info.param;
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

// The hosted plug-in's editor window under a window manager (openbox, started on the test's X
// server once the skin's window and the editor's are up, and ended with the test): the window
// manager frames the windows, and the client sits inside its frame. Each time the skin's Editor
// switch shows the editor's window again, and when the next run restores it from the saved state,
// it comes back where it was, not a frame's border and title bar lower each time.
class HostedEditorUnderAWindowManager : public HostedSlotUse,
                                        public ::testing::WithParamInterface<const char*> {
 protected:
  void TearDown() override {
    StopWindowManager();
    HostedSlotUse::TearDown();
  }
  // Starts openbox and returns once it manages the screen (its check window named on the root).
  void StartWindowManager() {
    manager_ = fork();
    if (manager_ == 0) {
      execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
      _exit(127);
    }
    const Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
    ASSERT_TRUE(WaitFor([&] {
      Atom type = 0;
      int format = 0;
      unsigned long count = 0, left = 0;
      unsigned char* data = nullptr;
      const bool found = XGetWindowProperty(display_, DefaultRootWindow(display_), check, 0, 1, False,
                                            XA_WINDOW, &type, &format, &count, &left, &data) == Success &&
                         count == 1;
      if (data != nullptr) XFree(data);
      return found;
    })) << "openbox did not start";
  }
  void StopWindowManager() {
    if (manager_ <= 0) return;
    kill(manager_, SIGTERM);
    waitpid(manager_, nullptr, 0);
    manager_ = 0;
  }
  // The viewable client windows of the screen (the windows a window manager frames, or the
  // top-level ones without one): the windows with a WM_STATE, at any depth below the root.
  std::set<Window> Clients() {
    std::set<Window> clients;
    const Atom state = XInternAtom(display_, "WM_STATE", False);
    std::function<void(Window, int)> walk = [&](Window window, int depth) {
      Window root = 0, parent = 0, *children = nullptr;
      unsigned int count = 0;
      if (!XQueryTree(display_, window, &root, &parent, &children, &count)) return;
      for (unsigned int i = 0; i < count; ++i) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, left = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, children[i], state, 0, 1, False, AnyPropertyType, &type, &format,
                               &items, &left, &data) == Success &&
            type != 0 && Viewable(children[i]))
          clients.insert(children[i]);
        if (data != nullptr) XFree(data);
        if (depth < 3) walk(children[i], depth + 1);
      }
      if (children != nullptr) XFree(children);
    };
    walk(DefaultRootWindow(display_), 0);
    return clients;
  }
  // The viewable client window whose title holds `text`, not among `earlier`; 0 after a while.
  Window ClientTitled(const std::string& text, const std::set<Window>& earlier) {
    Window found = 0;
    WaitFor([&] {
      for (Window client : Clients())
        if (earlier.count(client) == 0 && Title(client).find(text) != std::string::npos) found = client;
      return found != 0;
    });
    return found;
  }
  // The client's corner on the screen once it stays put (the window manager and the program
  // answer each other for a while after a window shows).
  XPoint SettledCorner(Window client) {
    XPoint last = OnScreen(client, 0, 0);
    int same = 0;
    WaitFor([&] {
      const XPoint now = OnScreen(client, 0, 0);
      same = now.x == last.x && now.y == last.y ? same + 1 : 0;
      last = now;
      return same >= 10;
    });
    return last;
  }
  // Hides the editor's window with the skin's Editor switch and shows it again: the new window.
  Window HideAndShow() {
    ClickAt(hostWindow_, kEditorSwitchX, kSlotY);
    EXPECT_TRUE(WaitFor([&] { return !Viewable(editor_); })) << "the Editor switch left the window";
    const std::set<Window> before = Clients();
    ClickAt(hostWindow_, kEditorSwitchX, kSlotY);
    return ClientTitled("StereoFilter Host: ", before);
  }

  pid_t manager_ = 0;
};

TEST_P(HostedEditorUnderAWindowManager, ItComesBackWhereItWas) {
  hostWindow_ = StartHosting(GetParam());
  ASSERT_NE(hostWindow_, 0u) << Contents(Listing());
  Load(hostWindow_, "/usr/lib/vst/3BandEQ-vst.so");
  if (HasFatalFailure()) return;
  StartWindowManager();
  if (HasFatalFailure()) return;
  const XPoint placed = SettledCorner(editor_);
  for (int show = 1; show <= 3; ++show) {
    editor_ = HideAndShow();
    ASSERT_NE(editor_, 0u) << "the Editor switch showed no window (" << show << ")";
    const XPoint corner = SettledCorner(editor_);
    EXPECT_TRUE(corner.x == placed.x && corner.y == placed.y)
        << "show " << show << ": at " << corner.x << ", " << corner.y << ", placed at " << placed.x << ", "
        << placed.y;
  }
  ASSERT_EQ(Close(hostWindow_), 0) << Contents(Listing());
  // The next run, from the state saved at the end, shows the editor's window where it was.
  const std::set<Window> before = Clients();
  const std::string saved = home_ / "saved.state";
  std::filesystem::rename(StatePath(), saved);
  RunHosting(saved);
  const Window restored = ClientTitled("StereoFilter Host: ", before);
  ASSERT_NE(restored, 0u) << "the restored state showed no editor window\n" << Contents(Listing());
  const XPoint corner = SettledCorner(restored);
  EXPECT_TRUE(corner.x == placed.x && corner.y == placed.y)
      << "restored at " << corner.x << ", " << corner.y << ", placed at " << placed.x << ", " << placed.y;
  hostWindow_ = ClientTitled(aax_ ? kAaxTitle : kTitle, before);
  ASSERT_NE(hostWindow_, 0u);
  EXPECT_EQ(Close(hostWindow_), 0) << Contents(Listing());
}

INSTANTIATE_TEST_SUITE_P(Openbox, HostedEditorUnderAWindowManager, ::testing::Values("au-host", "aax-host"),
                         HostTestName);

// Showing and hiding the hosted editor's window is no undo step: with the slot's undo tracking
// off, after a drag of the filter's Cutoff the Editor switch hides the window and shows it
// again, and Undo takes back the drag and leaves the window shown.
class HostedEditorWindow : public HostedSlotUse, public ::testing::WithParamInterface<const char*> {};

TEST_P(HostedEditorWindow, ShowingItIsNoUndoStep) {
  hostWindow_ = StartHosting(GetParam());
  ASSERT_NE(hostWindow_, 0u) << Contents(Listing());
  Load(hostWindow_, "/usr/lib/vst/3BandEQ-vst.so");
  if (HasFatalFailure()) return;
  ToggleTrackUndo();
  if (HasFatalFailure()) return;
  DragUp(hostWindow_, 54, 68, 40);
  ClickAt(hostWindow_, kEditorSwitchX, kSlotY);
  ASSERT_TRUE(WaitFor([&] { return WaitForTitled("StereoFilter Host: ", {}, 0) == 0; }))
      << "the Editor switch left the editor's window";
  const std::set<Window> before = TopWindows();
  ClickAt(hostWindow_, kEditorSwitchX, kSlotY);
  ASSERT_NE(WaitForTitled("StereoFilter Host: ", before), 0u) << "the Editor switch showed no window";
  Undo();
  if (HasFatalFailure()) return;
  const std::string state = CloseAndRead();
  EXPECT_EQ(SkinValue(state, "slot.show_editor"), 1.0) << "the Undo hid the editor\n" << state;
  EXPECT_NEAR(SavedCutoff(state), 1000.0, 0.5) << "the Undo left the Cutoff's drag\n" << state;
}

INSTANTIATE_TEST_SUITE_P(BothHosts, HostedEditorWindow, ::testing::Values("au-host", "aax-host"),
                         HostTestName);

// The port values that an LSP plug-in keeps in its VST 2 chunk, by port name: after the last
// "LSPU" mark, entries of a 32-bit big-endian length, the name and its NUL, and the value as a
// 32-bit big-endian float.
std::map<std::string, double> LspPortValues(const std::string& state) {
  std::map<std::string, double> values;
  std::smatch chunk;
  if (!std::regex_search(state, chunk, std::regex(R"(<plugin[0-9]+ [^>]*chunk="([^"]*)\")"))) return values;
  const std::string bytes = Base64Decoded(chunk[1]);
  auto word = [&](std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
  };
  std::size_t at = bytes.rfind("LSPU");
  if (at == std::string::npos) return values;
  for (at += 4; at + 4 <= bytes.size();) {
    const std::uint32_t length = word(at);
    if (length > bytes.size() - at - 4) break;
    const std::string entry = bytes.substr(at + 4, length);
    const std::string name = entry.c_str();
    if (entry.size() == name.size() + 5) {
      const std::uint32_t bits = word(at + 4 + name.size() + 1);
      float value = 0;
      std::memcpy(&value, &bits, sizeof value);
      values[name] = value;
    }
    at += 4 + length;
  }
  return values;
}

// A plain VST 2 plug-in (our test plug-in, in the user's VST folder) stopped the host while a
// state restored it, and is held back: the next run restores the slot without loading it. The
// slot menu's "Load VST..." of the same file loads it and lifts its quarantine (the record names
// the plug-in's own ID, which the menu does not ask for), so that a later run restores it loaded.
class HostedQuarantine : public HostedSlotUse, public ::testing::WithParamInterface<const char*> {
 protected:
  // One run of the host without a window: `state` restored, the editor drawn off-screen, the
  // state saved at the end to `saved`; the test plug-in crashes at `stage` (none when empty).
  // What it printed.
  std::string RunOffScreen(const std::string& state, const std::string& saved, const std::string& stage) {
    const std::string bundle = ExportHosting(Folder(), aax_);
    const std::string snapshot = " --snapshot " + (home_ / "editor.png");
    const std::string command =
        aax_ ? std::string(AAX_HOST_TOOL) + " " + bundle + " render -q --signal 0.1 --output " +
                   (home_ / "out.wav") + snapshot + " --state-in " + state + " --state-out " + saved
             : std::string(AU_HOST_TOOL) + " " + bundle + " -q --input test:0.1 --output " +
                   (home_ / "out.wav") + snapshot + " --load-state " + state + " --save-state " + saved;
    const std::string log = home_ / "offscreen.txt";
    const std::string line = "ulimit -c 0; " + HomeEnvironment() +
                             "PF_BACKEND=null OMBER_TEST_VST2_CRASH_AT=" + stage + " " + command + " > " +
                             log + " 2>&1";
    std::system(line.c_str());
    return Contents(log);
  }
  // Loads the plug-in through the slot menu's item `downs` lines down; it has no editor of its
  // own, which a box says once it is loaded: the box is closed.
  void LoadWithoutEditor(const std::string& plugin, int downs) {
    const std::set<Window> before = TopWindows();
    LoadThroughTheSlotMenu(hostWindow_, plugin, downs);
    if (HasFatalFailure()) return;
    const Window box = WaitForTitled("No Editor", before);
    ASSERT_NE(box, 0u) << "the plug-in did not load (windows: " << Titles() << ")\n" << Contents(Listing());
    AskToClose(box);
    ASSERT_TRUE(WaitFor([&] { return !Viewable(box); }));
  }
  std::vector<std::string> QuarantineRecords() {
    std::vector<std::string> records;
    const std::filesystem::path folder = home_ / ".local/share/Omber/HostedPlugins/quarantine";
    if (std::filesystem::is_directory(folder))
      for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".record") records.push_back(entry.path().string());
    return records;
  }
};

TEST_P(HostedQuarantine, ALoadThroughTheSlotMenuLiftsIt) {
  const std::string plugin = home_ / ".vst/PfTestVst2.so";
  std::filesystem::create_directories(home_ / ".vst");
  std::filesystem::copy_file(OMBER_TEST_VST2_PLUGIN, plugin);
  // The plug-in loaded through the slot menu, and the state saved with it.
  hostWindow_ = StartHosting(GetParam());
  ASSERT_NE(hostWindow_, 0u) << Contents(Listing());
  LoadWithoutEditor(plugin, 1);
  if (HasFatalFailure()) return;
  ASSERT_EQ(Close(hostWindow_), 0) << Contents(Listing());
  const std::string assigned = home_ / "assigned.state";
  std::filesystem::rename(StatePath(), assigned);
  // It stops the next run that restores it, and the run after holds it back.
  RunOffScreen(assigned, home_ / "crashed.state", "load");
  const std::string held = RunOffScreen(assigned, home_ / "held.state", "");
  ASSERT_NE(held.find("is not loaded"), std::string::npos) << held;
  ASSERT_EQ(QuarantineRecords().size(), 1u) << held;

  // With the editor: the slot is restored held back; "Load VST..." (after "More Info" and
  // "Relocate...") loads the same file.
  hostWindow_ = Started(aax_ ? kAaxTitle : kTitle, [&] { RunHosting(assigned); });
  ASSERT_NE(hostWindow_, 0u) << Contents(Listing());
  LoadWithoutEditor(plugin, 3);
  if (HasFatalFailure()) return;
  ASSERT_EQ(Close(hostWindow_), 0) << Contents(Listing());
  EXPECT_TRUE(QuarantineRecords().empty()) << "the load left the plug-in quarantined";
  // The next run restores it loaded.
  const std::string later = RunOffScreen(StatePath(), home_ / "later.state", "");
  EXPECT_EQ(later.find("is not loaded"), std::string::npos) << later;
  EXPECT_NE(SavedState(home_ / "later.state").find("savedState=\"1\""), std::string::npos)
      << SavedState(home_ / "later.state");
}

INSTANTIATE_TEST_SUITE_P(BothHosts, HostedQuarantine, ::testing::Values("au-host", "aax-host"), HostTestName);

// LSP Compressor Stereo in the hosting skin's slot: it reports the edits made in its editor as
// automation alone, with no gesture around them. Its greeting (shown once to a new user) was seen
// already.
class LspCompressorUse : public HostedSlotUse {
 protected:
  static constexpr const char* kCompressor = "/usr/lib/vst/lsp-plugins/compressor-stereo.so";
  // The Ratio knob and the attack Threshold knob in the plug-in's editor; the values of their
  // ports ("cr", "al") after the load: 4:1 and -12 dB.
  static constexpr int kRatioX = 566, kRatioY = 425, kThresholdX = 711, kThresholdY = 435;
  static constexpr double kRatio = 4.0, kThreshold = 0.251189;

  Window StartWithTheCompressor(const std::string& host) {
    std::filesystem::create_directories(home_ / ".config/lsp-plugins");
    std::ofstream(home_ / ".config/lsp-plugins/lsp-plugins.cfg") << "lsp_plugins_version = \"1.2.5\"\n";
    hostWindow_ = StartHosting(host);
    if (hostWindow_ != 0) Load(hostWindow_, kCompressor);
    return hostWindow_;
  }
};

// Each parameter's run of edits without a gesture is an undo step all the same: after three
// notches of the wheel on Ratio and, at once, a drag on the attack Threshold, the Undo takes back
// the whole drag and leaves the Ratio, and the plug-in stays in its slot.
class HostedUngesturedEdits : public LspCompressorUse, public ::testing::WithParamInterface<const char*> {};

TEST_P(HostedUngesturedEdits, EachParametersRunOfEditsIsOneUndoStep) {
  ASSERT_NE(StartWithTheCompressor(GetParam()), 0u) << Contents(Listing());
  if (HasFatalFailure()) return;
  WheelInEditor(kRatioX, kRatioY, 3);
  if (HasFatalFailure()) return;
  GestureInEditor(kThresholdX, kThresholdY, 30);
  if (HasFatalFailure()) return;
  Undo();
  if (HasFatalFailure()) return;
  const std::string state = CloseAndRead();
  const std::map<std::string, double> values = LspPortValues(state);
  ASSERT_EQ(values.count("cr") + values.count("al"), 2u) << "the plug-in left its slot\n" << state;
  EXPECT_NEAR(values.at("al"), kThreshold, 1e-4) << "the Undo left the Threshold's drag";
  EXPECT_GT(values.at("cr"), kRatio + 0.1) << "the Undo took back the Ratio's wheel too";
}

INSTANTIATE_TEST_SUITE_P(DebianPlugin, HostedUngesturedEdits, ::testing::Values("au-host", "aax-host"),
                         HostTestName);

// A hosted plug-in's preset file loaded through the slot menu (Presets > Load Preset...) is one
// undo step: after a drag of 3 Band EQ's Low slider, a preset of the values it loads with puts
// the slider back, and the Undo that follows takes back the load, not the drag before it. The
// plug-in reports nothing of a preset's values, so the load is a step only when the slot makes
// it one. The preset is a program file ("CcnK", "FxCk": a 56-byte header, then each parameter).
class HostedPresetFile : public HostedSlotUse, public ::testing::WithParamInterface<const char*> {
 protected:
  static constexpr const char* kThreeBandEQPlugin = "/usr/lib/vst/3BandEQ-vst.so";
  static constexpr int kLowX = 78, kLowY = 138;

  static std::string ProgramFileOf(const std::map<std::string, double>& values) {
    const auto word = [](std::uint32_t value) {
      std::string bytes;
      for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((value >> shift) & 0xff);
      return bytes;
    };
    std::string file = "CcnK" + word(0) + "FxCk" + word(1);
    file.resize(24, '\0');
    file += word(static_cast<std::uint32_t>(values.size()));
    file.resize(56, '\0');
    for (std::size_t i = 0; i < values.size(); ++i) {
      const float value = static_cast<float>(values.at("p" + std::to_string(i)));
      std::uint32_t bits = 0;
      std::memcpy(&bits, &value, sizeof bits);
      file += word(bits);
    }
    file.replace(4, 4, word(static_cast<std::uint32_t>(file.size() - 8)));
    return file;
  }
  // Presets > Load Preset... in the slot menu (after "Hide Editor" and "Bypass"), and `path`
  // typed in its chooser.
  // The hosting skin in the host under test, 3 Band EQ in its slot and its Low slider dragged.
  void HostAndDragLow() {
    hostWindow_ = StartHosting(GetParam());
    ASSERT_NE(hostWindow_, 0u) << Contents(Listing());
    Load(hostWindow_, kThreeBandEQPlugin);
    if (HasFatalFailure()) return;
    GestureInEditor(kLowX, kLowY, 40);
  }
  void LoadPresetFile(const std::string& path) { ChoosePresetFile({}, "Open Preset File", path); }
  // Presets > Save Preset As..., the item after Load Preset....
  void SavePresetFile(const std::string& path) { ChoosePresetFile({XK_Down}, "Save Preset File", path); }
  // The slot menu's Presets, the keys `further` in its submenu, Return, and `path` typed in the
  // chooser titled `title`, which closes.
  void ChoosePresetFile(const std::vector<KeySym>& further, const char* title, const std::string& path) {
    const std::set<Window> before = TopWindows();
    ClickAt(hostWindow_, kSlotNameX, kSlotY);
    const Window menu = WaitForMenu(before);
    ASSERT_NE(menu, 0u) << "the slot's name opened no menu\n" << Contents(Listing());
    Press({XK_Down, XK_Down, XK_Down, XK_Right});
    for (KeySym key : further) Press({key});
    Press({XK_Return});
    ASSERT_TRUE(WaitFor([&] { return !Viewable(menu); }));
    const Window chooser = WaitForTitled(title, before);
    ASSERT_NE(chooser, 0u) << "no file chooser showed (windows: " << Titles() << ")\n" << Contents(Listing());
    XSetInputFocus(display_, chooser, RevertToParent, CurrentTime);
    XSync(display_, False);
    // A save chooser's name field holds the proposed name, selected: the path typed replaces it.
    if (!further.empty()) {
      XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, XK_Control_L), True, CurrentTime);
      Press({XK_a});
      XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, XK_Control_L), False, CurrentTime);
    }
    Type(path);
    Press({XK_Return});
    ASSERT_TRUE(WaitFor([&] { return !Viewable(chooser); }))
        << "the chooser stayed open (windows: " << Titles() << ")";
    ASSERT_TRUE(WaitFor([&] { return Ungrabbed(); }));
  }
};

TEST_P(HostedPresetFile, ItsLoadIsOneUndoStepThatBringsBackTheSettingsBeforeIt) {
  const std::string preset = home_ / "loaded.fxp";
  std::ofstream(preset, std::ios::binary) << ProgramFileOf(kThreeBandEQ);
  HostAndDragLow();
  if (HasFatalFailure()) return;
  const std::string dragged = Square(kLowX, kLowY);
  LoadPresetFile(preset);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(WaitFor([&] { return Square(kLowX, kLowY) != dragged; })) << "the preset left the drag";
  Undo();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(WaitFor([&] { return Square(kLowX, kLowY) == dragged; }))
      << "the Undo did not bring back the slider the drag left";
  const std::string state = CloseAndRead();
  const std::map<std::string, double> values = HostedValues(state);
  ASSERT_EQ(values.size(), kThreeBandEQ.size()) << state;
  for (const auto& [name, loaded] : kThreeBandEQ) {
    if (name == "p0")
      EXPECT_GT(std::abs(values.at(name) - loaded), 1e-3) << "the Undo took back the drag before the load";
    else
      EXPECT_NEAR(values.at(name), loaded, 1e-3) << name;
  }
}

// Presets > Save Preset As... in the slot menu writes the plug-in's current program: after a drag
// of 3 Band EQ's Low slider, the file the chooser names holds a program ("CcnK", "FxCk") whose
// values are those the plug-in's state keeps at the end.
TEST_P(HostedPresetFile, SaveAsWritesTheProgramTheSlotHolds) {
  const std::string preset = home_ / "saved.fxp";
  HostAndDragLow();
  if (HasFatalFailure()) return;
  SavePresetFile(preset);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(preset); })) << "the preset was not saved\n"
                                                                        << Contents(Listing());
  const std::string state = CloseAndRead();
  const std::map<std::string, double> values = HostedValues(state);
  ASSERT_EQ(values.size(), kThreeBandEQ.size()) << state;
  std::ifstream in(preset, std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The plug-in's id, version and program name (bytes 16 to 24 and 28 to 56) are its own.
  const std::string expected = ProgramFileOf(values);
  ASSERT_EQ(file.size(), expected.size()) << "not one program of " << values.size() << " values";
  EXPECT_EQ(file.substr(0, 4), "CcnK");
  EXPECT_EQ(file.substr(8, 8), expected.substr(8, 8)) << "no values program of format 1";
  EXPECT_EQ(file.substr(24, 4), expected.substr(24, 4)) << "not the plug-in's number of values";
  EXPECT_EQ(file.substr(56), expected.substr(56)) << "the saved values are not the slot's";
}

INSTANTIATE_TEST_SUITE_P(DebianPlugin, HostedPresetFile, ::testing::Values("au-host", "aax-host"),
                         HostTestName);

// With the slot's undo tracking off, the edits are no step: the Undo that follows them takes the
// plug-in's load back, and its Redo brings the plug-in back as it was at that Undo, edits and all,
// not as the load gave it.
class HostedUntrackedEdits : public LspCompressorUse, public ::testing::WithParamInterface<const char*> {};

TEST_P(HostedUntrackedEdits, ARedoOfTheLoadBringsBackTheStateTheUndoTookAway) {
  ASSERT_NE(StartWithTheCompressor(GetParam()), 0u) << Contents(Listing());
  if (HasFatalFailure()) return;
  ToggleTrackUndo();
  if (HasFatalFailure()) return;
  WheelInEditor(kRatioX, kRatioY, 3);
  if (HasFatalFailure()) return;
  Undo();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(WaitFor([&] { return WaitForTitled("StereoFilter Host: ", {}, 0) == 0; }))
      << "the Undo left the plug-in's editor";
  RedoOfTheFirstStep();
  if (HasFatalFailure()) return;
  const std::string state = CloseAndRead();
  const std::map<std::string, double> values = LspPortValues(state);
  ASSERT_EQ(values.count("cr"), 1u) << "the Redo did not bring the plug-in back\n" << state;
  EXPECT_GT(values.at("cr"), kRatio + 0.1) << "the Redo brought the plug-in back as the load gave it";
}

INSTANTIATE_TEST_SUITE_P(DebianPlugin, HostedUntrackedEdits, ::testing::Values("au-host", "aax-host"),
                         HostTestName);

// A plug-in without an editor of its own says so when it is loaded and each time its editor is
// asked for (from the slot menu and by each click on the skin's Editor switch), in a box that the
// host prints as well; no editor window shows.
TEST_F(ExampleEditorUse, APluginWithoutAnEditorSaysSo) {
  const char* plugin = "/usr/lib/vst/MaBitcrush-vst.so";
  const std::string bundle = ExportHosting(Folder(), false);
  ASSERT_FALSE(bundle.empty()) << "the hosting skin did not export";
  pf::testing::CTempFolder home;
  environment_ = "HOME=" + home.Path() + " " + kChooserLeakOptions;
  const Window window = Start("", bundle);
  ASSERT_NE(window, 0u) << Contents(Listing());
  std::set<Window> before = TopWindows();
  LoadThroughTheSlotMenu(window, plugin, 1);
  if (HasFatalFailure()) return;
  Window box = WaitForTitled("No Editor", before);
  ASSERT_NE(box, 0u) << "no box said so (windows: " << Titles() << ")\n" << Contents(Listing());
  // Centred on the screen, with no window manager to place it.
  XWindowAttributes shape{}, screen{};
  ASSERT_TRUE(XGetWindowAttributes(display_, box, &shape));
  ASSERT_TRUE(XGetWindowAttributes(display_, DefaultRootWindow(display_), &screen));
  const XPoint corner = OnScreen(box, 0, 0);
  EXPECT_NEAR(corner.x, (screen.width - shape.width) / 2, 2) << "box at " << corner.x << ", " << corner.y;
  EXPECT_NEAR(corner.y, (screen.height - shape.height) / 2, 2) << "box at " << corner.x << ", " << corner.y;
  AskToClose(box);
  ASSERT_TRUE(WaitFor([&] { return !Viewable(box); }));
  // The loaded slot's first item offers to show the editor (none was shown), which says so again.
  before = TopWindows();
  ClickAt(window, kSlotNameX, kSlotY);
  const Window menu = WaitForMenu(before);
  ASSERT_NE(menu, 0u);
  Press({XK_Down, XK_Return});
  ASSERT_TRUE(WaitFor([&] { return !Viewable(menu); }));
  box = WaitForTitled("No Editor", before);
  ASSERT_NE(box, 0u) << "Show Editor said nothing (windows: " << Titles() << ")";
  EXPECT_EQ(WaitForTitled("StereoFilter Host: ", {}, 0), 0u) << "an editor window showed";
  AskToClose(box);
  ASSERT_TRUE(WaitFor([&] { return !Viewable(box); }));
  // The skin's Editor switch asks for it as the menu does, and does not stay on: each click on it
  // says so.
  for (int click = 1; click <= 2; ++click) {
    before = TopWindows();
    ClickAt(window, kEditorSwitchX, kSlotY);
    box = WaitForTitled("No Editor", before);
    ASSERT_NE(box, 0u) << "click " << click << " on the Editor switch said nothing (windows: " << Titles()
                       << ")";
    EXPECT_EQ(WaitForTitled("StereoFilter Host: ", {}, 0), 0u) << "an editor window showed";
    AskToClose(box);
    ASSERT_TRUE(WaitFor([&] { return !Viewable(box); }));
  }
  EXPECT_EQ(Close(window), 0) << Contents(Listing());
  EXPECT_NE(Contents(Listing()).find("au-host: the editor showed: No Editor: "), std::string::npos)
      << Contents(Listing());
  EXPECT_NE(Contents(Listing()).find("has no editor of its own."), std::string::npos) << Contents(Listing());
}

// With a display, a DSP script that does not compile is said first on the terminal, with its file,
// line and column, then in a box that names the script; the editor then opens on the skin (its
// controls of the script's parameters inactive), and nothing speaks of the skin or a reinstall.
TEST_F(ExampleEditorUse, ADSPScriptThatDoesNotCompileIsToldAndTheEditorOpens) {
  const std::string bundle = Folder() + "/NoScript.component";
  std::filesystem::remove_all(bundle);
  std::filesystem::copy(Folder() + "/StereoFilter.component", bundle,
                        std::filesystem::copy_options::recursive);
  const std::string script =
      bundle + "/Contents/Resources/StereoFilter data/Resources/dsp-scripts/default.cxx";
  std::ifstream in(script);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  const size_t body = text.find('\n', text.find("double dbToGain("));
  ASSERT_NE(body, std::string::npos);
  std::ofstream(script, std::ios::trunc) << text.insert(body + 1, "  int x = ;\n");
  std::set<Window> seen = TopWindows();
  Launch("", bundle);
  const Window box = WaitForWindow("DSP Script Error", seen);
  ASSERT_NE(box, 0u) << "no box named the script\n" << Contents(Listing());
  seen.insert(box);
  AskToClose(box);
  const Window window = WaitForWindow(kTitle, seen);
  ASSERT_NE(window, 0u) << "the editor did not open\n" << Contents(Listing());
  EXPECT_TRUE(WaitFor([&] { return Pixel(window, 2, 2) == kBackground; })) << "the skin was not drawn";
  EXPECT_EQ(Close(window), 3) << Contents(Listing());
  const std::string listing = Contents(Listing());
  const size_t error = listing.find("au-host: script log: Error: Expected expression value in ");
  ASSERT_NE(error, std::string::npos) << listing;
  EXPECT_NE(listing.find("default.cxx(77:", error), std::string::npos) << listing;
  EXPECT_LT(error, listing.find("au-host: the editor showed: DSP Script Error: Error: Expected expression"))
      << listing;
  for (const char* absent : {"Unknown identifier", "Could not load", "reinstall"})
    EXPECT_EQ(listing.find(absent), std::string::npos) << absent << "\n" << listing;
}

// With a display, a sub-skin that fails is told in the skin's own report, from the main loop once
// the skin is loaded: one "OUIML Warning" box names the sub-skin by its id with its errors, no
// box of the sub-skin's own comes, and the skin around it opens and works.
TEST_F(ExampleEditorUse, AFailingSubSkinIsToldInTheSkinsOwnWarning) {
  const std::string skins = Folder() + "/PanelSkins";
  std::filesystem::copy(std::string(PLAYER_PROJECT) + "/Skins", skins,
                        std::filesystem::copy_options::recursive);
  std::ofstream(skins + "/panel.xml") << "<SKIN><SCRIPT script=\"int x = ;\"/><TEXT value=\"panel\"/></SKIN>";
  std::ifstream in(skins + "/default.xml");
  std::string skin((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  const std::string include = "<INCLUDE file=\"include/strips.xml\"/>";
  ASSERT_NE(skin.find(include), std::string::npos);
  skin.replace(skin.find(include), include.size(),
               include + "<OUIML_WIDGET id=\"panel\" src=\"panel.xml\"/>");
  std::ofstream(skins + "/default.xml", std::ios::trunc) << skin;
  const std::string bundle = Folder() + "/Panel.component";
  ASSERT_EQ(std::system((std::string(EXPORT_PLAYER_TOOL) + " --project " + PLAYER_PROJECT + " --skins " +
                         skins + " --executable " + AU_PLAYER_MODULE + " " + bundle + " > /dev/null")
                            .c_str()),
            0);
  std::set<Window> seen = TopWindows();
  Launch("", bundle);
  const Window box = WaitForWindow("OUIML Warning", seen);
  ASSERT_NE(box, 0u) << "no warning showed\n" << Contents(Listing());
  seen.insert(box);
  AskToClose(box);
  const Window window = WaitForWindow(kTitle, seen);
  ASSERT_NE(window, 0u) << "the editor did not open\n" << Contents(Listing());
  EXPECT_TRUE(WaitFor([&] { return Pixel(window, 2, 2) == kBackground; })) << "the skin was not drawn";
  EXPECT_EQ(Close(window), 0) << Contents(Listing());
  const std::string listing = Contents(Listing());
  EXPECT_NE(listing.find("au-host: the editor showed: OUIML Warning: There were warnings while loading "
                         "default.xml: - warning: The sub-skin \"panel\" could not be loaded: There were "
                         "errors while loading panel.xml: - error: Error: Expected expression value in "),
            std::string::npos)
      << listing;
  for (const char* absent : {"OUIML Loading Error", "Could not load", "of OUIML_WIDGET"})
    EXPECT_EQ(listing.find(absent), std::string::npos) << absent << "\n" << listing;
}

// With a display, a skin that does not load is told in boxes the user answers, in order: its
// errors, "Could not load skin", the chooser of another skin (cancelled), and, the factory skin
// failing as well, "Could not load factory default skin"; the terminal keeps what they said.
TEST_F(ExampleEditorUse, ASkinThatDoesNotLoadShowsItsErrorsBeforeTheRecoveryBoxes) {
  const std::string skins = Folder() + "/BrokenSkins";
  std::filesystem::create_directories(skins);
  std::ofstream(skins + "/default.xml") << "<SKIN><ROW><BOGUS_TAG/></ROW";
  const std::string bundle = Folder() + "/Broken.component";
  ASSERT_EQ(std::system((std::string(EXPORT_PLAYER_TOOL) + " --project " + PLAYER_PROJECT + " --skins " +
                         skins + " --executable " + AU_PLAYER_MODULE + " " + bundle + " > /dev/null")
                            .c_str()),
            0);
  std::set<Window> seen = TopWindows();
  Launch("", bundle);
  for (const char* title : {"OUIML Loading Error", "Error", "Choose global skin", "Error"}) {
    SCOPED_TRACE(title);
    const Window box = WaitForWindow(title, seen);
    ASSERT_NE(box, 0u) << "no window titled so showed\n" << Contents(Listing());
    seen.insert(box);
    AskToClose(box);
  }
  EXPECT_EQ(ExitStatus(), 1) << Contents(Listing());
  const std::string text = Contents(Listing());
  const size_t errors = text.find(
      "au-host: the editor showed: OUIML Loading Error: There were errors while loading default.xml: - "
      "error: "
      "Fatal error line 1: unterminated end tag 'ROW' (default.xml)");
  const size_t recovery = text.find(
      "au-host: the editor showed: Error: Could not load skin. Please choose a valid skin file or cancel to "
      "load "
      "default.");
  EXPECT_NE(errors, std::string::npos) << text;
  EXPECT_NE(recovery, std::string::npos) << text;
  EXPECT_LT(errors, recovery) << text;
  EXPECT_NE(text.find("au-host: error: the plug-in gave no editor view"), std::string::npos) << text;
}

}  // namespace
