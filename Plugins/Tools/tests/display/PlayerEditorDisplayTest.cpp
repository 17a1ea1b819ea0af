// The example project's editor on a real X display, as a user meets it: au-host --editor shows
// the skin in a window; a 40-pixel drag up on the Gain knob (XTest) and closing the window leave
// the gain raised, which the parameter list shows and the render applies.

#include <Platform/Hosts/Common/AudioFile.h>
#include <Platform/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

Window FindWindow(Display* display, Window root) {
  Window parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < count && found == 0; ++i) {
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) && name != nullptr && std::strcmp(name, kTitle) == 0)
      found = children[i];
    if (name != nullptr) XFree(name);
    if (found == 0) found = FindWindow(display, children[i]);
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
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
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
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  int status = 0;
  for (int i = 0; i < 200 && waitpid(child, &status, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (waitpid(child, &status, WNOHANG) == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "au-host did not end after its window was closed\n" << Contents(listing);
  }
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
