// The example project's editor, drawn off-screen by both stand-in hosts: the
// Audio Unit's view comes through the Cocoa view property and its view
// factory, the AAX one through a view container that the plug-in sizes. Both
// PNG files have the skin's size and the same pixels.

#include <Platform/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace {

// The width and height of a PNG file (0, 0 when it is none).
std::pair<std::uint32_t, std::uint32_t> PngSize(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
  auto read = [&](std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
  };
  return {read(16), read(20)};
}

std::string Contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

TEST(PlayerEditor, BothHostsDrawTheSkinAlike) {
  pf::testing::CTempFolder dir;
  const std::string log = dir / "log.txt";
  auto run = [&](const std::string& command) {
    return std::system((command + " > " + log + " 2>&1").c_str());
  };
  const std::string bundle = dir / "StereoFilter.component";
  ASSERT_EQ(run(std::string(EXPORT_PLAYER_TOOL) + " --project " + PLAYER_PROJECT + " --skins " +
                PLAYER_PROJECT + "/Skins --executable " + AU_PLAYER_MODULE + " " + bundle),
            0)
      << Contents(log);
  const std::string au = dir / "au.png";
  const std::string aax = dir / "aax.png";
  ASSERT_EQ(run(std::string(AU_HOST_TOOL) + " " + bundle + " --quiet --snapshot " + au), 0) << Contents(log);
  ASSERT_EQ(run(std::string(AAX_HOST_TOOL) + " " + AAX_PLAYER_PLUGIN + " render --quiet --signal 0.1 --out " +
                (dir / "aax.wav") + " --snapshot " + aax),
            0)
      << Contents(log);
  // The skin: 16 px margins around four 76 px strips and a 40 px one, 16 px apart; strips of a
  // 14 px label, a 64 px knob and a 16 px value text, 6 px apart.
  EXPECT_EQ(PngSize(au), (std::pair<std::uint32_t, std::uint32_t>{440, 138}));
  EXPECT_EQ(PngSize(aax), PngSize(au));
  EXPECT_TRUE(Contents(au) == Contents(aax)) << "the two snapshots differ";
}

// Off-screen nobody sees the editor's message boxes: the host prints them, so
// that a skin that does not load is named with its error.
TEST(PlayerEditor, TheErrorsOfASkinThatDoesNotLoadArePrinted) {
  pf::testing::CTempFolder dir;
  const std::string log = dir / "log.txt";
  const std::string skins = dir / "Skins";
  std::filesystem::create_directories(skins);
  std::ofstream(skins + "/default.xml") << "<SKIN><WIDGET width=\"10\"";
  const std::string bundle = dir / "Broken.component";
  ASSERT_EQ(std::system((std::string(EXPORT_PLAYER_TOOL) + " --project " + PLAYER_PROJECT + " --skins " +
                         skins + " --executable " + AU_PLAYER_MODULE + " " + bundle + " > " + log + " 2>&1")
                            .c_str()),
            0)
      << Contents(log);
  const std::string png = dir / "au.png";
  EXPECT_NE(std::system((std::string(AU_HOST_TOOL) + " " + bundle + " --quiet --snapshot " + png + " > " +
                         log + " 2>&1")
                            .c_str()),
            0);
  const std::string output = Contents(log);
  EXPECT_NE(output.find("au-host: the editor showed: OUIML Loading Error: There were errors while loading "
                        "default.xml: - error: "),
            std::string::npos)
      << output;
  EXPECT_NE(output.find("au-host: error: "), std::string::npos) << output;
  EXPECT_FALSE(std::filesystem::exists(png));
}

// A skin other than the factory skin that does not load, named by the global
// preferences, in the plug-in's data folder or in the user's skins folder:
// each host prints the skin's errors, draws the factory skin in its place
// and succeeds.
TEST(PlayerEditor, ASkinThatDoesNotLoadIsReportedAndTheFactorySkinDrawnInItsPlace) {
  namespace fs = std::filesystem;
  pf::testing::CTempFolder dir;
  const std::string log = dir / "log.txt";
  const std::string failing = "<SKIN><INCLUDE file=\"missing.xml\"/></SKIN>\n";
  // The Audio Unit: the project's skins and one more that does not load.
  const std::string skins = dir / "Skins";
  fs::copy(std::string(PLAYER_PROJECT) + "/Skins", skins, fs::copy_options::recursive);
  dir.File("Skins/other.xml", failing);
  const std::string bundle = dir / "Fallback.component";
  ASSERT_EQ(std::system((std::string(EXPORT_PLAYER_TOOL) + " --project " + PLAYER_PROJECT + " --skins " +
                         skins + " --executable " + AU_PLAYER_MODULE + " " + bundle + " > " + log + " 2>&1")
                            .c_str()),
            0)
      << Contents(log);
  // The AAX plug-in: the module under a name of its own, beside a data folder
  // with that skin added.
  const std::string module = dir / "aax/Fallback.so";
  fs::create_directories(dir / "aax");
  std::error_code linked;
  fs::create_hard_link(AAX_PLAYER_PLUGIN, module, linked);
  if (linked) fs::copy_file(AAX_PLAYER_PLUGIN, module);
  std::string playerData = AAX_PLAYER_PLUGIN;
  playerData = playerData.substr(0, playerData.size() - 3) + " data";
  fs::copy(playerData, dir / "aax/Fallback data", fs::copy_options::recursive);
  dir.File("aax/Fallback data/Skins/other.xml", failing);

  const auto run = [&](const std::string& home, bool aax, const std::string& png) {
    // exec: a signal that ends the host ends the shell's command with it.
    const std::string command = "HOME='" + home + "' exec " +
                                (aax ? std::string(AAX_HOST_TOOL) + " '" + module +
                                           "' render --quiet --signal 0.1 --out '" + (dir / "aax.wav") + "'"
                                     : std::string(AU_HOST_TOOL) + " " + bundle) +
                                " --snapshot " + png + " > " + log + " 2>&1";
    return std::system(command.c_str());
  };
  const std::string reference = dir / "reference.png";
  ASSERT_EQ(run(dir / "plain", false, reference), 0) << Contents(log);

  struct Case {
    const char* name;
    bool aax;
    bool userFolder;  // else the data folder
  } cases[] = {{"au-host, data folder", false, false},
               {"au-host, user skins folder", false, true},
               {"aax-host, data folder", true, false},
               {"aax-host, user skins folder", true, true}};
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string home = dir / ("home" + std::to_string(i++));
    std::string skin = "Skins/other.xml";
    std::string file = "other.xml";
    if (c.userFolder) {
      skin = dir.File(fs::path(home).filename().string() +
                          "/Documents/Velmora Audio/Stereo Filter/StereoFilter/Skins/mine.xml",
                      failing);
      file = "mine.xml";
    }
    dir.File(fs::path(home).filename().string() + "/.config/Velmora Audio/Fallback/global.pref",
             "<GlobalSettings version=\"4\" skinFile=\"" + skin + "\"/>\n");
    const std::string png = home + "/editor.png";
    const int status = run(home, c.aax, png);
    const std::string output = Contents(log);
    ASSERT_TRUE(WIFEXITED(status)) << "the host crashed: " << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_NE(output.find(std::string(c.aax ? "aax-host" : "au-host") +
                          ": the editor showed: OUIML Loading Error: There were errors while loading " +
                          file + ": - error: "),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("missing.xml: file does not exist (" + file + ":1)"), std::string::npos) << output;
    EXPECT_TRUE(Contents(png) == Contents(reference)) << "not the factory skin: " << output;
  }
}

TEST(PlayerEditor, ASkinAboveTheDrawingLimitIsRefusedWithItsSize) {
  pf::testing::CTempFolder dir;
  const std::string log = dir / "log.txt";
  const std::string skins = dir / "Skins";
  std::filesystem::create_directories(skins);
  std::ofstream(skins + "/default.xml") << "<SKIN><WIDGET width=\"40000\" height=\"10\"/></SKIN>";
  const std::string bundle = dir / "Wide.component";
  ASSERT_EQ(std::system((std::string(EXPORT_PLAYER_TOOL) + " --project " + PLAYER_PROJECT + " --skins " +
                         skins + " --executable " + AU_PLAYER_MODULE + " " + bundle + " > " + log + " 2>&1")
                            .c_str()),
            0)
      << Contents(log);
  const std::string png = dir / "au.png";
  const int status = std::system(
      (std::string(AU_HOST_TOOL) + " " + bundle + " --quiet --snapshot " + png + " > " + log + " 2>&1")
          .c_str());
  ASSERT_TRUE(WIFEXITED(status)) << "the host crashed: " << Contents(log);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(Contents(log).find("SKIN: its drawing would be 40000 x 10 pixels at zoom 1 and backing scale 1, "
                               "above the limit of 16384 pixels a side (default.xml:1)"),
            std::string::npos)
      << Contents(log);
  EXPECT_FALSE(std::filesystem::exists(png));
}

// Skins whose work after the load is large or would wait for a person, each
// drawn by the AU host from the bundle. Each must end by itself within a
// minute and, in the plain build, within 1 GB of address space: a run that
// does not is stopped by `timeout` (status 124) or by its memory limit. A
// case that may be refused (its load near the load's deadline on a busy
// machine) may instead end with status 1, saying that it needed too much
// processor time.
struct CAfterLoadCase {
  const char* name;
  std::string skin;
  const char* printed;  // a line the host prints, or null
  bool mayRefuse = false;
};

void ExpectEachEndsByItself(const std::vector<CAfterLoadCase>& cases) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  const std::string limit;  // the sanitizers reserve address space of their own
#else
  const std::string limit = "ulimit -v 1048576; ";
#endif
  pf::testing::CTempFolder dir;
  const std::string log = dir / "log.txt";
  int i = 0;
  for (const CAfterLoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string skins = dir / ("Skins" + std::to_string(i));
    std::filesystem::create_directories(skins);
    std::ofstream(skins + "/default.xml") << c.skin;
    const std::string bundle = dir / ("After" + std::to_string(i++) + ".component");
    ASSERT_EQ(std::system((std::string(EXPORT_PLAYER_TOOL) + " --project " + PLAYER_PROJECT + " --skins " +
                           skins + " --executable " + AU_PLAYER_MODULE + " " + bundle + " > " + log + " 2>&1")
                              .c_str()),
              0)
        << Contents(log);
    const std::string png = bundle + ".png";
    const int status = std::system((limit + "exec timeout 60 " + std::string(AU_HOST_TOOL) + " " + bundle +
                                    " --quiet --snapshot " + png + " > " + log + " 2>&1")
                                       .c_str());
    const std::string whole = Contents(log);
    const std::string output = whole.substr(0, 2000);
    ASSERT_TRUE(WIFEXITED(status)) << "the host crashed: " << output;
    if (c.mayRefuse && WEXITSTATUS(status) == 1) {
      EXPECT_NE(whole.find("Too much processor time"), std::string::npos) << output;
      continue;
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_GT(PngSize(png).first, 0u) << "no snapshot: " << output;
    if (c.printed != nullptr) {
      EXPECT_NE(whole.find(c.printed), std::string::npos) << output;
    }
  }
}

std::string Repeat(const std::string& text, int count) {
  std::string all;
  for (int i = 0; i < count; ++i) all += text;
  return all;
}

TEST(PlayerEditor, ASkinsLargeWorkAfterItsLoadEndsByItself) {
  // Variables of 64,000 characters, built by references, beside many sub-skins that share them.
  std::string variables = "<VARIABLE id=\"a\" value=\"" + std::string(250, 'x') +
                          "\"/><VARIABLE id=\"b\" value=\"" + Repeat("$a$", 256) + "\"/>";
  for (int v = 0; v < 256; ++v) variables += "<VARIABLE id=\"v" + std::to_string(v) + "\" value=\"$b$\"/>";
  // Curves whose formula is long: a paint cannot sample them all.
  std::string terms;
  for (int t = 0; t < 5000; ++t)
    terms +=
        (t % 20 == 0 ? (t == 0 ? "(" : ")+(") : "+") + std::string("sin(x*") + std::to_string(t % 97) + ")";
  terms += ")";
  std::string curves;
  for (int c = 0; c < 8; ++c)
    curves += "<FORMULA_CURVE id=\"c" + std::to_string(c) + "\" formula=\"" + terms +
              "\" x_max=\"1\" y_max=\"1\"/><CURVE_GRAPH curve_id=\"c" + std::to_string(c) +
              "\" width=\"1000\" height=\"10\"/>";
  ExpectEachEndsByItself({
      {"many sub-skins beside large variables",
       "<SKIN>" + variables + "<WIDGET width=\"40\" height=\"30\"/>" + Repeat("<OUIML_WIDGET/>", 3000) +
           "</SKIN>",
       nullptr},
      {"many timers (their teardown was quadratic)",
       "<SKIN><WIDGET width=\"40\" height=\"30\"/><REPEAT count=\"100000\" index_name=\"i\"><TIMER "
       "id=\"t$i$\" refresh_time_ms=\"100000\" enabled=\"true\"/></REPEAT></SKIN>",
       nullptr, true},
      {"costly curves", "<SKIN><COLUMN>" + curves + "</COLUMN></SKIN>",
       "of processor time; the paint stopped"},
  });
}

TEST(PlayerEditor, OffScreenNothingAfterASkinsLoadWaitsOrGrows) {
  ExpectEachEndsByItself({
      {"a modal window shown once the skin is loaded",
       "<SKIN><WIDGET width=\"40\" height=\"30\"/><WINDOW id=\"w\" title=\"Settings\" visible=\"false\" "
       "modal=\"true\"><WIDGET width=\"20\" height=\"20\"/></WINDOW><PARAM_LINK from=\"window.loaded\" "
       "to=\"w.visible\"/></SKIN>",
       "au-host: the editor showed: Settings: a modal window, drawn and closed off-screen"},
      {"a timer showing a large box again and again",
       "<SKIN><WIDGET width=\"40\" height=\"30\"/><ACTION id=\"box\" type=\"DisplayMessageBox\" "
       "title=\"Hello\" message=\"" +
           std::string(60000, 'x') +
           "\"/><TIMER id=\"t\" refresh_time_ms=\"1\" enabled=\"true\"/><ACTION_TRIGGER "
           "event_id=\"t.elapsed\" action_id=\"box\"/></SKIN>",
       "xxx (shown "},
      {"a timer popping up a large menu",
       "<SKIN><WIDGET width=\"40\" height=\"30\"/><POPUP_MENU id=\"m\"><REPEAT count=\"100000\"><MENU_ITEM "
       "name=\"item\"/></REPEAT></POPUP_MENU><TIMER id=\"t\" refresh_time_ms=\"1\" enabled=\"true\"/>"
       "<ACTION_TRIGGER event_id=\"t.elapsed\" action_id=\"m.Popup\"/></SKIN>",
       nullptr},
  });
}

}  // namespace
