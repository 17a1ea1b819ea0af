// A plug-in hosted in the example's slot that ends the host at its load: in the next run with
// the same crash journal, the host starts, restores the slot without loading the plug-in, says so
// once on standard error (the plug-in's path, what it was doing, how it is loaded again, the
// quarantine record) and finishes its run; the slot stays assigned. An editor shown in a restored
// state is not opened off-screen. Both stand-in hosts, the player bundle exported with the
// hosting skin, our VST 2 test plug-in crashing through its environment switch, and a journal of
// the test's own (XDG_DATA_HOME), never the user's.

#include "HostedStateText.h"

#include <Platform/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using pf::testing::ReadText;
using pf::testing::Replaced;
using pf::testing::SlotElement;
using pf::testing::SSavedState;
using pf::testing::WriteText;

// The VST 2 test plug-in's ID ('PfT2') and name.
constexpr const char* kTestId = "1348883506";
constexpr const char* kTestName = "Pf Test Delay";

struct SCrashCase {
  const char* host;
  const char* stage;      // the test plug-in's OMBER_TEST_VST2_CRASH_AT
  const char* words;      // what the host says the plug-in was doing
  const char* operation;  // the journal record's first line
};

std::ostream& operator<<(std::ostream& out, const SCrashCase& c) {
  return out << c.host << " " << c.stage;
}

class HostedRuns : public ::testing::Test {
 protected:
  // The player bundle of one format, exported with the hosting skin as its skin, and the state
  // its host saves of it with an empty slot: made at a test's first need of that format, once
  // for the tests of one run of this binary. False when the bundle did not export or run.
  static bool Ready(bool aax) {
    if (!suite_) {
      suite_ = new pf::testing::CTempFolder;
      const std::string skins = *suite_ / "skins";
      fs::copy(std::string(PLAYER_PROJECT) + "/Skins", skins, fs::copy_options::recursive);
      fs::copy_file(skins + "/hosting.xml", skins + "/default.xml", fs::copy_options::overwrite_existing);
    }
    if (tried_[aax]) return !empty_[aax].Text().empty();
    tried_[aax] = true;
    const std::string command = std::string(EXPORT_PLAYER_TOOL) + " --project " + PLAYER_PROJECT +
                                " --skins " + (*suite_ / "skins") + (aax ? " --platform aax.mac" : "") +
                                " --executable " + (aax ? AAX_PLAYER_PLUGIN : AU_PLAYER_MODULE) + " " +
                                Bundle(aax) + " > " + ExportLog(aax) + " 2>&1";
    if (std::system(command.c_str()) != 0) return false;
    const std::string folder = *suite_ / (aax ? "aax" : "au");
    fs::create_directories(folder + "/data");
    const SEnd end = Run(aax, folder, folder, "", "");
    if (!end.exited || end.code != 0) return false;
    empty_[aax] = {aax, ReadText(folder + "/saved.state")};
    return !empty_[aax].Text().empty();
  }
  static void TearDownTestSuite() {
    delete suite_;
    suite_ = nullptr;
    tried_[0] = tried_[1] = false;
    empty_[0] = empty_[1] = {};
  }
  static std::string ExportLog(bool aax) { return *suite_ / (aax ? "aax-export.txt" : "au-export.txt"); }
  // Why Ready failed: the export's output and the first run's.
  static std::string NotReady(bool aax) {
    return "the bundle did not export or run\n" + ReadText(ExportLog(aax)) +
           ReadText(*suite_ / (aax ? "aax/log.txt" : "au/log.txt"));
  }

  static std::string Bundle(bool aax) { return *suite_ / (aax ? "Hosting.aaxplugin" : "Hosting.component"); }

  struct SEnd {
    bool exited = false;
    int code = -1;
    int signal = 0;
    std::string log;
  };

  // One run of the host in `folder` (HOME=`home`, XDG_DATA_HOME=`folder`/data): the state
  // `state` restored (none when empty), the editor drawn off-screen, 0.1 s rendered and the
  // state saved to `folder`/saved.state; the test plug-in crashes at `stage`.
  // With `display`, the host runs with DISPLAY set, on an X server of its own (xvfb-run); else
  // without DISPLAY.
  static SEnd Run(bool aax, const std::string& folder, const std::string& home, const std::string& state,
                  const std::string& stage, bool display = false) {
    const std::string out = " --output " + folder + "/out.wav --snapshot " + folder + "/editor.png";
    const std::string command =
        aax ? std::string(AAX_HOST_TOOL) + " " + Bundle(aax) + " render -q --signal 0.1" + out +
                  (state.empty() ? "" : " --state-in " + state) + " --state-out " + folder + "/saved.state"
            : std::string(AU_HOST_TOOL) + " " + Bundle(aax) + " -q --input test:0.1" + out +
                  (state.empty() ? "" : " --load-state " + state) + " --save-state " + folder +
                  "/saved.state";
    const std::string log = folder + "/log.txt";
    // exec: the host is the shell's process, so its end (a signal) is what the test sees.
    const std::string line =
        "ulimit -c 0; unset DISPLAY; HOME=" + home + " XDG_DATA_HOME=" + folder + "/data" +
        (display ? "" : " PF_BACKEND=null") + " OMBER_TEST_VST2_CRASH_AT=" + stage + " exec " +
        (display ? "xvfb-run -a -s '-screen 0 1280x1024x24' " : "") + command + " > " + log + " 2>&1";
    const int status = std::system(line.c_str());
    SEnd end;
    end.exited = WIFEXITED(status);
    end.code = end.exited ? WEXITSTATUS(status) : -1;
    end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    end.log = ReadText(log);
    return end;
  }

  // The records in a folder of the journal ("journal", "quarantine").
  std::vector<std::string> Records(const char* which) const {
    std::vector<std::string> records;
    const fs::path folder = dir_ / ("data/Omber/HostedPlugins/" + std::string(which));
    if (fs::is_directory(folder))
      for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".record") records.push_back(entry.path().string());
    return records;
  }

  static pf::testing::CTempFolder* suite_;
  static bool tried_[2];
  static SSavedState empty_[2];
  pf::testing::CTempFolder dir_;
};

pf::testing::CTempFolder* HostedRuns::suite_ = nullptr;
bool HostedRuns::tried_[2] = {false, false};
SSavedState HostedRuns::empty_[2];

class HostedPluginCrash : public HostedRuns, public ::testing::WithParamInterface<SCrashCase> {};

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST_P(HostedPluginCrash, TheNextRunDoesNotLoadItAndSaysSo) {
  const SCrashCase& c = GetParam();
  const bool aax = std::strcmp(c.host, "aax-host") == 0;
  ASSERT_TRUE(Ready(aax)) << NotReady(aax);
  const SSavedState& empty = empty_[aax];

  // The plug-in in the test's own VST folder, assigned to the slot by the state.
  const std::string home = dir_ / "home";
  const std::string plugin = home + "/.vst/PfTestVst2.so";
  fs::create_directories(home + "/.vst");
  fs::copy_file(OMBER_TEST_VST2_PLUGIN, plugin);
  const std::string emptySlot = SlotElement(empty.Text());
  ASSERT_FALSE(emptySlot.empty()) << empty.Text();
  std::string text = Replaced(
      empty.Text(), emptySlot,
      std::string(R"(<p0 name="slot"><value isNull="0" type="{37B3E375-2258-4189-8507-350088B68F4C}">)") +
          R"(<content type="vst" path=")" + home + R"(/.vst/PfTestVst2" pluginID=")" + kTestId +
          R"(" savedState="0" pluginName=")" + kTestName + R"("/></value></p0>)");
  const std::string state = dir_ / "assigned.state";
  WriteText(state, empty.With(text));

  const SEnd crashed = Run(aax, dir_.Path(), home, state, c.stage);
  ASSERT_EQ(crashed.signal, SIGSEGV) << "exit " << crashed.code << "\n" << crashed.log;
  const std::vector<std::string> left = Records("journal");
  ASSERT_EQ(left.size(), 1u) << crashed.log;
  EXPECT_EQ(ReadText(left[0]).rfind(
                std::string(c.operation) + "\n" + kTestName + "\n" + plugin + "\n" + kTestId + "\n", 0),
            0u)
      << ReadText(left[0]);
  EXPECT_EQ(crashed.log.find("is not loaded"), std::string::npos) << crashed.log;

  // The switch stays on: a load in this run would end it again.
  const SEnd next = Run(aax, dir_.Path(), home, state, c.stage);
  ASSERT_TRUE(next.exited) << "signal " << next.signal << "\n" << next.log;
  EXPECT_EQ(next.code, 0) << next.log;
  const std::vector<std::string> quarantined = Records("quarantine");
  ASSERT_EQ(quarantined.size(), 1u) << next.log;
  EXPECT_TRUE(Records("journal").empty());
  const std::string said = std::string("Warning: The hosted plug-in \"") + kTestName + "\" (" + plugin +
                           ") is not loaded: it stopped the program while " + c.words +
                           ", and it is not loaded again until it is loaded through \"Load VST...\" in its "
                           "slot's menu (its quarantine record: " +
                           quarantined[0] + ")\n";
  EXPECT_EQ(Count(next.log, said), 1u) << next.log;
  EXPECT_TRUE(fs::exists(dir_ / "out.wav") && fs::exists(dir_ / "editor.png")) << next.log;
  // The slot stays assigned: the state saved at the end still names the plug-in.
  const std::string saved = SSavedState{aax, ReadText(dir_ / "saved.state")}.Text();
  EXPECT_NE(
      SlotElement(saved).find(std::string(R"( type="vst" path="PfTestVst2" pluginID=")") + kTestId + "\""),
      std::string::npos)
      << saved;
}

INSTANTIATE_TEST_SUITE_P(BothHosts, HostedPluginCrash,
                         ::testing::Values(SCrashCase{"au-host", "load", "loading", "load"},
                                           SCrashCase{"aax-host", "load", "loading", "load"}),
                         [](const ::testing::TestParamInfo<SCrashCase>& info) {
                           return std::string(info.param.host[1] == 'a' ? "AAX" : "AU") + "_" +
                                  info.param.stage;
                         });

// A state saved with the slot's editor shown, restored off-screen (--snapshot), with DISPLAY set
// and without: the hosted editor is not opened (no made-up window reaches the plug-in), the run
// ends well with no crash record, and the state saved at its end still has the editor shown, for
// the next run with a window. Our test plug-in, whose editor would end the host, and Debian's
// plug-ins (VST 2 and VST3), in both hosts.
struct SShownEditorCase {
  const char* host;
  const char* name;     // of the test
  const char* content;  // the slot's stored form ("$HOME" stands for the run's home folder)
  const char* stage;    // the test plug-in's OMBER_TEST_VST2_CRASH_AT
};

std::ostream& operator<<(std::ostream& out, const SShownEditorCase& c) {
  return out << c.host << " " << c.name;
}

// Each case with DISPLAY set and without, a test each.
class HostedEditorOffScreen : public HostedRuns,
                              public ::testing::WithParamInterface<std::tuple<SShownEditorCase, bool>> {};

constexpr const char* kVst2Value = R"(<value isNull="0" type="{37B3E375-2258-4189-8507-350088B68F4C}">)";
constexpr const char* kVst3Value = R"(<value isNull="0" type="{F3E2022D-A285-4F68-9D9A-9BD01C3C1479}">)";

TEST_P(HostedEditorOffScreen, IsNotOpenedAndStaysShown) {
  const SShownEditorCase& c = std::get<0>(GetParam());
  const bool display = std::get<1>(GetParam());
  const bool aax = std::strcmp(c.host, "aax-host") == 0;
  ASSERT_TRUE(Ready(aax)) << NotReady(aax);
  const SSavedState& empty = empty_[aax];
  const std::string home = dir_ / "home";
  fs::create_directories(home + "/.vst");
  fs::copy_file(OMBER_TEST_VST2_PLUGIN, home + "/.vst/PfTestVst2.so");
  const std::string content = Replaced(c.content, "$HOME", home);
  const std::string vst3 = std::strstr(c.content, "type=\"vst3\"") != nullptr ? kVst3Value : kVst2Value;
  std::string text = Replaced(empty.Text(), SlotElement(empty.Text()),
                              R"(<p0 name="slot">)" + vst3 + content + "</value></p0>");
  const std::string hidden = R"(name="slot.show_editor" value="0")";
  ASSERT_NE(text.find(hidden), std::string::npos) << text;
  text = Replaced(text, hidden, R"(name="slot.show_editor" value="1")");
  const std::string state = dir_ / "shown.state";
  WriteText(state, empty.With(text));

  const SEnd end = Run(aax, dir_.Path(), home, state, c.stage, display);
  ASSERT_TRUE(end.exited) << "signal " << end.signal << "\n" << end.log;
  EXPECT_EQ(end.code, 0) << end.log;
  EXPECT_TRUE(Records("journal").empty()) << end.log;
  EXPECT_TRUE(Records("quarantine").empty()) << end.log;
  EXPECT_TRUE(fs::exists(dir_ / "editor.png")) << end.log;
  const std::string saved = SSavedState{aax, ReadText(dir_ / "saved.state")}.Text();
  EXPECT_NE(saved.find(R"(name="slot.show_editor" value="1")"), std::string::npos) << saved;
  EXPECT_NE(SlotElement(saved).find(R"(savedState="1")"), std::string::npos) << "the plug-in was not loaded\n"
                                                                             << saved << "\n"
                                                                             << end.log;
}

constexpr const char* kTestPlugin =
    R"(<content type="vst" path="$HOME/.vst/PfTestVst2" pluginID="1348883506" savedState="0"/>)";
constexpr const char* kZamCompVst2 =
    R"(<content type="vst" path="/usr/lib/vst/ZamComp-vst" pluginID="1514360144" savedState="0"/>)";
constexpr const char* kZamCompVst3 =
    R"(<content type="vst3" path="/usr/lib/vst3/ZamComp" pluginID="2046504473616C63504D435A00000000" )"
    R"(savedState="0"/>)";
constexpr const char* kLspCompressor =
    R"(<content type="vst" path="/usr/lib/vst/lsp-plugins/compressor-stereo" pluginID="1970172771" )"
    R"(savedState="0"/>)";
constexpr const char* kDragonflyHall =
    R"(<content type="vst" path="/usr/lib/lxvst/DragonflyHallReverb-vst" pluginID="1684435505" )"
    R"(savedState="0"/>)";

INSTANTIATE_TEST_SUITE_P(
    BothHosts, HostedEditorOffScreen,
    ::testing::Combine(::testing::Values(SShownEditorCase{"au-host", "TestPlugin", kTestPlugin, "editor"},
                                         SShownEditorCase{"aax-host", "TestPlugin", kTestPlugin, "editor"},
                                         SShownEditorCase{"au-host", "ZamCompVst2", kZamCompVst2, ""},
                                         SShownEditorCase{"aax-host", "ZamCompVst2", kZamCompVst2, ""},
                                         SShownEditorCase{"au-host", "ZamCompVst3", kZamCompVst3, ""},
                                         SShownEditorCase{"aax-host", "ZamCompVst3", kZamCompVst3, ""},
                                         SShownEditorCase{"au-host", "LspCompressor", kLspCompressor, ""},
                                         SShownEditorCase{"aax-host", "LspCompressor", kLspCompressor, ""},
                                         SShownEditorCase{"au-host", "DragonflyHall", kDragonflyHall, ""},
                                         SShownEditorCase{"aax-host", "DragonflyHall", kDragonflyHall, ""}),
                       ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<SShownEditorCase, bool>>& info) {
      const SShownEditorCase& c = std::get<0>(info.param);
      return std::string(c.host[1] == 'a' ? "AAX" : "AU") + "_" + c.name +
             (std::get<1>(info.param) ? "_Display" : "_NoDisplay");
    });

// A plug-in that a state names outside the plug-in folders is refused: the host says so once on
// standard error, with the plug-in, its file and the reason, finishes its run, and saves the slot
// as it was restored.
class HostedPluginRefused : public HostedRuns, public ::testing::WithParamInterface<const char*> {};

TEST_P(HostedPluginRefused, IsSaidOnTheHostsOutput) {
  const bool aax = std::strcmp(GetParam(), "aax-host") == 0;
  ASSERT_TRUE(Ready(aax)) << NotReady(aax);
  const SSavedState& empty = empty_[aax];
  const std::string home = dir_ / "home";
  const std::string elsewhere = dir_ / "elsewhere";
  fs::create_directories(elsewhere);
  fs::create_directories(home);
  fs::copy_file(OMBER_TEST_VST2_PLUGIN, elsewhere + "/PfTestVst2.so");
  const std::string slot = std::string(R"(<p0 name="slot">)") + kVst2Value + R"(<content type="vst" path=")" +
                           elsewhere + R"(/PfTestVst2" pluginID=")" + kTestId +
                           R"(" savedState="0" pluginName=")" + kTestName + R"("/></value></p0>)";
  const std::string state = dir_ / "refused.state";
  WriteText(state, empty.With(Replaced(empty.Text(), SlotElement(empty.Text()), slot)));
  const SEnd end = Run(aax, dir_.Path(), home, state, "");
  ASSERT_TRUE(end.exited) << "signal " << end.signal << "\n" << end.log;
  EXPECT_EQ(end.code, 0) << end.log;
  const std::string said = std::string("Warning: The hosted plug-in \"") + kTestName + "\" (" + elsewhere +
                           "/PfTestVst2.so) is not loaded: the plug-in lies outside the plug-in folders; "
                           "load it once from the open panel to allow its folder\n";
  EXPECT_EQ(Count(end.log, said), 1u) << end.log;
  const std::string saved = SlotElement(SSavedState{aax, ReadText(dir_ / "saved.state")}.Text());
  EXPECT_NE(saved.find(R"( type="vst" path=")" + elsewhere + R"(/PfTestVst2" pluginID=")" + kTestId + "\""),
            std::string::npos)
      << saved;
}

INSTANTIATE_TEST_SUITE_P(BothHosts, HostedPluginRefused, ::testing::Values("au-host", "aax-host"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param[1] == 'a' ? "AAX" : "AU");
                         });

}  // namespace
