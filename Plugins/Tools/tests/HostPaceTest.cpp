// The example project and skins with many script compiles (twenty timers
// with a trigger each, a script of 100 KB) or twenty open actions at their
// load, each drawn by au-host while the host holds a ballast of touched memory and
// runs a thread at an audio pace (the preloaded probe): no compile and no
// opener forks the host, nothing is refused, and what
// the host feels (its load's time, the paced thread's worst wake) is
// recorded beside the same run without the ballast.

#include <Platform/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include <sys/wait.h>

namespace {

std::string Contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::map<std::string, long long> ReadReport(const std::string& path) {
  std::map<std::string, long long> values;
  std::istringstream lines(Contents(path));
  std::string name;
  long long value = 0;
  while (lines >> name >> value) values[name] = value;
  return values;
}

namespace fs = std::filesystem;

// The bundle of the example project with the three skins added, exported once for the tests of
// one run of this binary.
class HostPace : public ::testing::TestWithParam<const char*> {
 protected:
  static void SetUpTestSuite() {
    suite_ = new pf::testing::CTempFolder;
    const pf::testing::CTempFolder& dir = *suite_;
    const std::string skins = dir / "Skins";
    fs::copy(std::string(PLAYER_PROJECT) + "/Skins", skins, fs::copy_options::recursive);
    std::string timers = "<SKIN><SCRIPT script=\"int count = 0; void bump(int i) { count += i; }\"/>";
    for (int i = 0; i < 20; ++i)
      timers += "<TIMER id=\"t" + std::to_string(i) +
                "\" refresh_time_ms=\"100000\"/><ACTION_TRIGGER event_id=\"t" + std::to_string(i) +
                ".elapsed\" script=\"bump(" + std::to_string(i) + ");\"/>";
    dir.File("Skins/timers.xml", timers + "<WIDGET width=\"40\" height=\"20\"/></SKIN>\n");
    std::string large = "double sum = 0;\n";
    for (int i = 0; large.size() < 100000; ++i)
      large +=
          "double f" + std::to_string(i) + "(double x) { return x * " + std::to_string(i) + " + sum; }\n";
    dir.File("Skins/large.as", large);
    dir.File("Skins/large.xml",
             "<SKIN><SCRIPT src=\"large.as\"/><WIDGET width=\"40\" height=\"20\"/></SKIN>\n");
    // Twenty open actions at the load: each starts the opener (here a program that does nothing).
    std::string opening = "<SKIN><WIDGET width=\"40\" height=\"20\" drag_source_ids=\"window.loaded\"/>";
    for (int i = 0; i < 20; ++i)
      opening +=
          "<ACTION type=\"OpenUrl\" id=\"o" + std::to_string(i) + "\" url=\"https://example.org/" +
          std::to_string(i) +
          "\"/><ACTION_TRIGGER event_id=\"window.loaded.value_changed\" condition_formula=\"window.loaded\" "
          "action_id=\"o" +
          std::to_string(i) + "\"/>";
    dir.File("Skins/opening.xml", opening + "</SKIN>\n");
    const std::string log = dir / "export.txt";
    exportStatus_ =
        std::system((std::string(EXPORT_PLAYER_TOOL) + " --project " + PLAYER_PROJECT + " --skins " + skins +
                     " --executable " + AU_PLAYER_MODULE + " " + Bundle() + " > " + log + " 2>&1")
                        .c_str());
  }
  static void TearDownTestSuite() {
    delete suite_;
    suite_ = nullptr;
  }
  static std::string Bundle() { return *suite_ / "Pace.component"; }

  static pf::testing::CTempFolder* suite_;
  static int exportStatus_;
};

pf::testing::CTempFolder* HostPace::suite_ = nullptr;
int HostPace::exportStatus_ = -1;

TEST_P(HostPace, ScriptCompilesAndOpenersNeverForkAHostThatHoldsMemory) {
  ASSERT_EQ(exportStatus_, 0) << Contents(*suite_ / "export.txt");
  const std::string skin = GetParam();
  const std::string name = skin.empty() ? "example" : fs::path(skin).stem().string();
  pf::testing::CTempFolder dir;
  const std::string log = dir / "log.txt";
  const std::string home = dir / "home";
  if (!skin.empty())
    dir.File("home/.config/Velmora Audio/Pace/global.pref",
             "<GlobalSettings version=\"4\" skinFile=\"" + skin + "\"/>\n");
  for (const int ballast : {0, 512}) {
    SCOPED_TRACE(ballast);
    const std::string report = dir / "report.txt";
    fs::remove(report);
    const std::string png = dir / "editor.png";
    const std::string command =
        "HOME='" + home + "' PF_OPENER=/bin/true PROBE_BALLAST_MB=" + std::to_string(ballast) +
        " PROBE_REPORT='" + report +
        // A sanitized host's runtime must come first; the probe is loaded before it.
        "' ASAN_OPTIONS=\"$ASAN_OPTIONS:verify_asan_link_order=0\" LD_PRELOAD='" + HOST_PACE_PROBE +
        "' exec " + AU_HOST_TOOL + " " + Bundle() + " --snapshot " + png + " > " + log + " 2>&1";
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string output = Contents(log);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_EQ(output.find("Script not compiled"), std::string::npos) << output;
    EXPECT_EQ(output.find("Could not load"), std::string::npos) << output;
    const auto values = ReadReport(report);
    ASSERT_EQ(values.count("forks"), 1u) << "the probe wrote no report: " << output;
    EXPECT_EQ(values.at("forks"), 0) << "the host forked";
    RecordProperty("worst_late_us_" + name + "_" + std::to_string(ballast),
                   std::to_string(values.at("worst_late_us")));
    std::printf("%s, %d MiB held: %.3f s, the paced thread at worst %lld us late\n",
                skin.empty() ? "the example" : skin.c_str(), ballast, seconds, values.at("worst_late_us"));
  }
}

// The example's own skin, then each added one; one skin a test.
INSTANTIATE_TEST_SUITE_P(EachSkin, HostPace,
                         ::testing::Values("", "Skins/timers.xml", "Skins/large.xml", "Skins/opening.xml"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return *info.param ? fs::path(info.param).stem().string() : std::string("example");
                         });

}  // namespace
