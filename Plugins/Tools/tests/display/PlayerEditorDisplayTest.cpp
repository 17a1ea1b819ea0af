// The example project's editor on a real X display, as a user meets it: au-host --editor shows
// the skin in a window; a 40-pixel drag up on the Gain knob (XTest) and closing the window leave
// the gain raised, which the parameter list shows and the render applies. A skin that changes its
// zoom once loaded is shown at that zoom and closes cleanly.

#include <Platform/Hosts/Common/AudioFile.h>
#include <Platform/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>

// Last: Xlib's macros (None, Bool...) would break the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

constexpr const char* kTitle = "Velmora Audio: Stereo Filter";

Window FindWindow(Display* display, Window root, const char* title = kTitle) {
  Window parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < count && found == 0; ++i) {
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) && name != nullptr && std::strcmp(name, title) == 0)
      found = children[i];
    if (name != nullptr) XFree(name);
    if (found == 0) found = FindWindow(display, children[i], title);
  }
  if (children != nullptr) XFree(children);
  return found;
}

double RmsOfSecondHalf(const std::string& path) {
  HostCommon::CAudioData data;
  std::string error;
  EXPECT_TRUE(HostCommon::ReadAudioFile(path, data, error)) << error;
  double sum = 0.0;
  std::int64_t count = 0;
  for (const auto& channel : data.channels)
    for (std::size_t i = channel.size() / 2; i < channel.size(); ++i, ++count)
      sum += double(channel[i]) * channel[i];
  return count > 0 ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
}

std::string Contents(const std::string& path) {
  std::ifstream file(path);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Runs `command` through the shell in a child process: the child's id, or -1.
pid_t Spawn(const std::string& command) {
  const pid_t child = fork();
  if (child == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return child;
}

// Asks the window to close as a window manager does.
void AskToClose(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
}

// Waits up to 10 s for the child to end, its wait status in `status`; false when it did not end,
// and then it is killed.
bool WaitForExit(pid_t child, int& status) {
  for (int i = 0; i < 400 && waitpid(child, &status, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  if (waitpid(child, &status, WNOHANG) != 0) return true;
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return false;
}

TEST(PlayerEditorDisplay, DraggingTheGainKnobRaisesTheGain) {
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr) << "no X display";
  pf::testing::CTempFolder dir;
  const std::string bundle = dir / "StereoFilter.component";
  ASSERT_EQ(
      std::system((std::string(EXPORT_PLAYER_TOOL) + " --project " + PLAYER_PROJECT + " --skins " +
                   PLAYER_PROJECT + "/Skins --executable " + AU_PLAYER_MODULE + " " + bundle + " > /dev/null")
                      .c_str()),
      0);
  const std::string common =
      std::string(AU_HOST_TOOL) + " " + bundle + " --quiet --input test:1 --list-params";
  ASSERT_EQ(std::system((common + " --output " + (dir / "plain.wav") + " > /dev/null 2>&1").c_str()), 0);

  const std::string listing = dir / "list.txt";
  const std::string command =
      common + " --editor --output " + (dir / "edited.wav") + " > " + listing + " 2>&1";
  const pid_t child = Spawn(command);
  ASSERT_GE(child, 0);
  Window window = 0;
  for (int i = 0; i < 200 && window == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    window = FindWindow(display, DefaultRootWindow(display));
  }
  ASSERT_NE(window, 0u) << Contents(listing);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // The Gain knob's centre: 16 px margin, two 76 px strips 16 px apart, the knob centred in the
  // third strip under a 14 px label and 6 px.
  int x = 0, y = 0;
  Window unused = 0;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 238, 68, &x, &y, &unused);
  XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XSync(display, False);
  for (int step = 1; step <= 20; ++step) {
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    XTestFakeMotionEvent(display, -1, x, y - 2 * step, CurrentTime);
    XSync(display, False);
  }
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XSync(display, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // Closing the window as a window manager asks for it.
  AskToClose(display, window);
  int status = 0;
  if (!WaitForExit(child, status))
    FAIL() << "au-host did not end after its window was closed\n" << Contents(listing);
  XCloseDisplay(display);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Contents(listing);

  std::smatch match;
  const std::string text = Contents(listing);
  ASSERT_TRUE(std::regex_search(text, match, std::regex(R"(Gain\s+value (-?[0-9.]+) dB)"))) << text;
  const double gain = std::stod(match[1]);
  EXPECT_GT(gain, 0.0) << text;
  const double louder =
      20.0 * std::log10(RmsOfSecondHalf(dir / "edited.wav") / RmsOfSecondHalf(dir / "plain.wav"));
  EXPECT_NEAR(louder, gain, 0.1);
}

}  // namespace

namespace {

// A skin that sets its own zoom to 150 % once it has loaded.
constexpr const char* kZoomingSkin =
    "<SKIN><WIDGET width=\"100\" height=\"60\" background_color=\"#336699\"/>"
    "<ACTION_TRIGGER event_id=\"window.loaded.value_changed\" requires=\"gui.zoom\" "
    "script=\"gui.zoom = 150;\"/></SKIN>\n";

}  // namespace

// The skin's reload at its new zoom is shown in each host's window, which the
// user then closes: the host ends normally.
TEST(PlayerEditorDisplay, ASkinThatZoomsOnceLoadedIsShownZoomedAndClosesCleanly) {
  namespace fs = std::filesystem;
  pf::testing::CTempFolder dir;
  const std::string skins = dir / "Skins";
  fs::create_directories(skins);
  std::ofstream(skins + "/default.xml") << kZoomingSkin;
  const std::string bundle = dir / "Zoom.component";
  ASSERT_EQ(std::system((std::string(EXPORT_PLAYER_TOOL) + " --project " + PLAYER_PROJECT + " --skins " +
                         skins + " --executable " + AU_PLAYER_MODULE + " " + bundle + " > /dev/null")
                            .c_str()),
            0);
  // The AAX plug-in under a name of its own, beside a data folder with the skin.
  const std::string module = dir / "aax/Zoom.so";
  fs::create_directories(dir / "aax");
  fs::copy_file(AAX_PLAYER_PLUGIN, module);
  std::string playerData = AAX_PLAYER_PLUGIN;
  playerData = playerData.substr(0, playerData.size() - 3) + " data";
  fs::copy(playerData, dir / "aax/Zoom data", fs::copy_options::recursive);
  std::ofstream(dir / "aax/Zoom data/Skins/default.xml") << kZoomingSkin;

  const std::string listing = dir / "list.txt";
  const struct {
    const char* host;
    std::string command;
    const char* title;
  } runs[] = {
      {"au-host", std::string(AU_HOST_TOOL) + " " + bundle + " --quiet --editor", kTitle},
      {"aax-host",
       std::string(AAX_HOST_TOOL) + " '" + module + "' render --quiet --signal 0.1 --out '" +
           (dir / "aax.wav") + "' --editor",
       "Stereo Filter"},
  };
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr) << "no X display";
  for (const auto& run : runs) {
    SCOPED_TRACE(run.host);
    const std::string command = "exec " + run.command + " > " + listing + " 2>&1";
    const pid_t child = Spawn(command);
    ASSERT_GE(child, 0);
    Window window = 0;
    XWindowAttributes attributes{};
    for (int i = 0; i < 400; ++i) {
      if (window == 0) window = FindWindow(display, DefaultRootWindow(display), run.title);
      if (window != 0 && XGetWindowAttributes(display, window, &attributes) && attributes.width == 150 &&
          attributes.height == 90)
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    EXPECT_EQ(attributes.width, 150) << Contents(listing);
    EXPECT_EQ(attributes.height, 90) << Contents(listing);
    if (window != 0) AskToClose(display, window);
    int status = 0;
    if (!WaitForExit(child, status))
      ADD_FAILURE() << run.host << " did not end after its window was closed\n" << Contents(listing);
    ASSERT_TRUE(WIFEXITED(status)) << run.host << " crashed: " << Contents(listing);
    EXPECT_EQ(WEXITSTATUS(status), 0) << Contents(listing);
  }
  XCloseDisplay(display);
}

// A skin from the user's skins folder opens a web address only when the user clicks the control
// whose action it is: the address its load asks for is refused, the clicked one reaches the
// default opener once.
TEST(PlayerEditorDisplay, AUsersSkinOpensAnAddressOnlyWhenClicked) {
  namespace fs = std::filesystem;
  pf::testing::CTempFolder dir;
  const std::string bundle = dir / "Opening.component";
  ASSERT_EQ(
      std::system((std::string(EXPORT_PLAYER_TOOL) + " --project " + PLAYER_PROJECT + " --skins " +
                   PLAYER_PROJECT + "/Skins --executable " + AU_PLAYER_MODULE + " " + bundle + " > /dev/null")
                      .c_str()),
      0);
  const std::string home = dir / "home";
  const std::string skin = home + "/Documents/Velmora Audio/Stereo Filter/StereoFilter/Skins/mine.xml";
  fs::create_directories(fs::path(skin).parent_path());
  std::ofstream(skin)
      << "<SKIN><INVISIBLE_ACTION_BUTTON action_id=\"clicked\" width=\"120\" height=\"80\"/>"
         "<ACTION type=\"OpenUrl\" id=\"clicked\" url=\"https://example.org/clicked\"/>"
         "<ACTION type=\"OpenUrl\" id=\"loaded\" url=\"https://example.org/loaded\"/>"
         "<ACTION_TRIGGER event_id=\"window.loaded.value_changed\" action_id=\"loaded\"/></SKIN>\n";
  fs::create_directories(home + "/.config/Velmora Audio/Opening");
  std::ofstream(home + "/.config/Velmora Audio/Opening/global.pref")
      << "<GlobalSettings version=\"4\" skinFile=\"" << skin << "\"/>\n";
  const std::string record = dir / "opened.txt";
  const std::string opener = dir / "opener";
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << record << "'\n";
  fs::permissions(opener, fs::perms::owner_all);

  const std::string listing = dir / "list.txt";
  const pid_t child = Spawn("HOME='" + home + "' PF_OPENER='" + opener + "' exec " + AU_HOST_TOOL + " " +
                            bundle + " --quiet --editor > " + listing + " 2>&1");
  ASSERT_GE(child, 0);
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr) << "no X display";
  Window window = 0;
  XWindowAttributes attributes{};
  for (int i = 0; i < 400; ++i) {
    if (window == 0) window = FindWindow(display, DefaultRootWindow(display));
    if (window != 0 && XGetWindowAttributes(display, window, &attributes) &&
        attributes.map_state == IsViewable)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  ASSERT_NE(window, 0u) << Contents(listing);
  // The load's own open is refused once the window has loaded: the skin is shown then.
  const std::string refused =
      "loaded: the address \"https://example.org/loaded\" is refused: a skin the user "
      "installed opens documents and addresses only on a click or a key";
  for (int i = 0; i < 400 && Contents(listing).find(refused) == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  // A click that reaches the window before its widgets take input is clicked again; the opener
  // records each click that opened.
  for (int attempt = 0; attempt < 4 && Contents(record).empty(); ++attempt) {
    int x = 0, y = 0;
    Window unused = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 60, 40, &x, &y, &unused);
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    for (int i = 0; i < 120 && Contents(record).empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  AskToClose(display, window);
  int status = 0;
  const bool ended = WaitForExit(child, status);
  XCloseDisplay(display);
  ASSERT_TRUE(ended) << "au-host did not end after its window was closed\n" << Contents(listing);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Contents(listing);
  EXPECT_EQ(Contents(record), "https://example.org/clicked\n") << Contents(listing);
  EXPECT_NE(
      Contents(listing).find("loaded: the address \"https://example.org/loaded\" is refused: a skin the user "
                             "installed opens documents and addresses only on a click or a key"),
      std::string::npos)
      << Contents(listing);
}
