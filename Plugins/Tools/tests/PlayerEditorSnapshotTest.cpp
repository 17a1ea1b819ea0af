// The example project's editor, drawn off-screen by both stand-in hosts: the
// Audio Unit's view comes through the Cocoa view property and its view
// factory, the AAX one through a view container that the plug-in sizes. Both
// PNG files have the skin's size and the same pixels.

#include <Platform/tests/support/TempFolder.h>

#include "HostedStateText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/stat.h>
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

// Exports the example project with the skins of the folder `skins` as the Audio Unit `bundle`,
// the tool's output in `log`: its exit status.
int ExportBundle(const std::string& skins, const std::string& bundle, const std::string& log) {
  return std::system((std::string(EXPORT_PLAYER_TOOL) + " --project " + PLAYER_PROJECT + " --skins " + skins +
                      " --executable " + AU_PLAYER_MODULE + " " + bundle + " > " + log + " 2>&1")
                         .c_str());
}

// The example project's skins with one more, Skins/`file` holding `xml`, exported as the Audio
// Unit `name`.component; and the AAX module as aax/`name`.so, beside a copy of its data folder
// with that skin added.
struct CSkinAddedExport {
  int status;  // the export's
  std::string bundle;
  std::string module;
};

CSkinAddedExport ExportWithSkinAdded(const pf::testing::CTempFolder& dir, const std::string& name,
                                     const std::string& file, const std::string& xml,
                                     const std::string& log) {
  namespace fs = std::filesystem;
  CSkinAddedExport exported;
  const std::string skins = dir / "Skins";
  fs::copy(std::string(PLAYER_PROJECT) + "/Skins", skins, fs::copy_options::recursive);
  dir.File("Skins/" + file, xml);
  exported.bundle = dir / (name + ".component");
  exported.status = ExportBundle(skins, exported.bundle, log);
  exported.module = dir / ("aax/" + name + ".so");
  fs::create_directories(dir / "aax");
  // A copy, never a hard link: a link changes the build's module's change
  // time, and a host of another test trying that module meanwhile would see
  // a file that changed before its trial load.
  fs::copy_file(AAX_PLAYER_PLUGIN, exported.module);
  std::string playerData = AAX_PLAYER_PLUGIN;
  playerData = playerData.substr(0, playerData.size() - 3) + " data";
  fs::copy(playerData, dir / ("aax/" + name + " data"), fs::copy_options::recursive);
  dir.File("aax/" + name + " data/Skins/" + file, xml);
  return exported;
}

TEST(PlayerEditor, BothHostsDrawTheSkinAlike) {
  pf::testing::CTempFolder dir;
  const std::string log = dir / "log.txt";
  auto run = [&](const std::string& command) {
    return std::system((command + " > " + log + " 2>&1").c_str());
  };
  const std::string bundle = dir / "StereoFilter.component";
  ASSERT_EQ(ExportBundle(std::string(PLAYER_PROJECT) + "/Skins", bundle, log), 0) << Contents(log);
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
  ASSERT_EQ(ExportBundle(skins, bundle, log), 0) << Contents(log);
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

// The bundle's own files hard-linked, as a package store that deploys by hard links or "cp -al"
// leaves them, or an image and an include linked once more by hand: the factory skin loads and
// draws as it does from a plain copy, in both hosts, nothing is refused and nothing sends the
// user to a reinstall. What the rule still keeps out is said: a log file the skin would write in
// place, and an image of the user's own (untrusted) skin, in the loading report and on the
// diagnostic log.
TEST(PlayerEditor, TheBundlesOwnSkinsReadTheirFilesWhateverTheirLinkCount) {
  namespace fs = std::filesystem;
  pf::testing::CTempFolder dir;
  const std::string log = dir / "log.txt";
  const auto run = [&](const std::string& command) {
    return std::system(("HOME='" + (dir / "home") + "' exec " + command + " > " + log + " 2>&1").c_str());
  };
  const std::string plain = dir / "Plain.component";
  ASSERT_EQ(ExportBundle(std::string(PLAYER_PROJECT) + "/Skins", plain, log), 0) << Contents(log);
  const std::string reference = dir / "reference.png";
  ASSERT_EQ(run(std::string(AU_HOST_TOOL) + " " + plain + " --quiet --snapshot " + reference), 0)
      << Contents(log);

  // A copy whose every file is a second name of the plain export's, and the AAX module beside a
  // data folder linked the same way.
  const std::string linked = dir / "Linked.component";
  ASSERT_EQ(std::system(("cp -al '" + plain + "' '" + linked + "'").c_str()), 0);
  std::string skins;
  for (const auto& entry : fs::recursive_directory_iterator(linked))
    if (entry.path().filename() == "default.xml") skins = entry.path().parent_path().string();
  ASSERT_FALSE(skins.empty());
  ASSERT_GT(fs::hard_link_count(skins + "/include/strips.xml"), 1u);
  fs::create_directories(dir / "aax");
  const std::string module = dir / "aax/Linked.so";
  fs::copy_file(AAX_PLAYER_PLUGIN, module);
  ASSERT_EQ(std::system(("cp -al '" + fs::path(skins).parent_path().string() + "' '" +
                         (dir / "aax/Linked data") + "'")
                            .c_str()),
            0);
  const struct {
    std::string command;
    std::string png;
  } runs[] = {
      {std::string(AU_HOST_TOOL) + " " + linked + " --quiet --snapshot ", dir / "au.png"},
      {std::string(AAX_HOST_TOOL) + " " + module + " render --quiet --signal 0.1 --out " + (dir / "aax.wav") +
           " --snapshot ",
       dir / "aax.png"},
  };
  for (const auto& r : runs) {
    SCOPED_TRACE(r.command);
    EXPECT_EQ(run(r.command + r.png), 0) << Contents(log);
    EXPECT_TRUE(Contents(r.png) == Contents(reference)) << "not the factory skin as drawn from a plain copy\n"
                                                        << Contents(log);
    for (const char* absent : {"refused", "reinstall", "Could not load", "the editor showed"})
      EXPECT_EQ(Contents(log).find(absent), std::string::npos) << absent << "\n" << Contents(log);
  }

  // The skin that writes a log file in place, whose log file has a second name outside: refused
  // and said, the other name untouched.
  const std::string canary = dir.File("outside/canary.log", "canary");
  fs::create_hard_link(canary, skins + "/editor.log");
  std::string skin = Contents(skins + "/default.xml");
  skin.replace(skin.find("<SKIN "), 6, "<SKIN log_file_path=\"editor.log\" ");
  fs::remove(skins + "/default.xml");
  std::ofstream(skins + "/default.xml") << skin;
  EXPECT_EQ(run(std::string(AU_HOST_TOOL) + " " + linked + " --quiet --snapshot " + (dir / "logged.png")), 0)
      << Contents(log);
  EXPECT_NE(Contents(log).find("The log file editor.log is not written: it has "), std::string::npos)
      << Contents(log);
  EXPECT_EQ(Contents(canary), "canary");

  // The user's own skin, with an image that is a second name of a file elsewhere: refused and
  // said, in the loading report and on the diagnostic log.
  const std::string users = dir / "home/Documents/Velmora Audio/Stereo Filter/StereoFilter/Skins";
  fs::create_directories(users);
  fs::create_hard_link(dir.File("outside/picture.png", Contents(skins + "/knob.png")), users + "/knob.png");
  std::ofstream(users + "/mine.xml")
      << "<SKIN><WIDGET width=\"40\" height=\"20\"/><IMAGE image=\"knob.png\"/></SKIN>";
  dir.File("home/.config/Velmora Audio/Plain/global.pref",
           "<GlobalSettings version=\"4\" skinFile=\"" + users + "/mine.xml\"/>\n");
  EXPECT_EQ(run(std::string(AU_HOST_TOOL) + " " + linked + " --quiet --snapshot " + (dir / "mine.png")), 0)
      << Contents(log);
  const std::string refusal =
      "IMAGE: the image " + users + "/knob.png is refused: it has 1 other hard link(s)";
  EXPECT_NE(Contents(log).find("au-host: the editor showed: OUIML Warning: "), std::string::npos)
      << Contents(log);
  EXPECT_NE(Contents(log).find("- warning: " + refusal), std::string::npos) << Contents(log);
  EXPECT_NE(Contents(log).find("Warning: " + refusal), std::string::npos) << Contents(log);
}

// A sub-skin whose script does not compile is not drawn, and is said with the skin around it,
// which loads, in both hosts: the skin's own report (shown with it, owned by its window) is an
// "OUIML Warning" naming the sub-skin by its id, with its errors; the diagnostic log says it too.
TEST(PlayerEditor, ASubSkinWhoseScriptDoesNotCompileIsSaidWithItsNameAndTheError) {
  namespace fs = std::filesystem;
  pf::testing::CTempFolder dir;
  const std::string log = dir / "log.txt";
  const CSkinAddedExport exported =
      ExportWithSkinAdded(dir, "Panel", "panel.xml",
                          "<SKIN><SCRIPT script=\"int x = ;\"/><TEXT value=\"panel\" width=\"60\" "
                          "height=\"16\"/></SKIN>\n",
                          log);
  ASSERT_EQ(exported.status, 0) << Contents(log);
  std::string skin = Contents(std::string(PLAYER_PROJECT) + "/Skins/default.xml");
  const std::string include = "<INCLUDE file=\"include/strips.xml\"/>";
  skin.replace(skin.find(include), include.size(),
               include + "<OUIML_WIDGET id=\"panel\" src=\"panel.xml\"/>");
  for (const auto& entry : fs::recursive_directory_iterator(dir.Path()))
    if (entry.path().filename() == "panel.xml")
      std::ofstream(entry.path().parent_path() / "default.xml") << skin;
  const std::string commands[] = {
      std::string(AU_HOST_TOOL) + " " + exported.bundle + " --quiet --snapshot " + (dir / "au.png"),
      std::string(AAX_HOST_TOOL) + " " + exported.module + " render --quiet --signal 0.1 --out " +
          (dir / "aax.wav") + " --snapshot " + (dir / "aax.png"),
  };
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    EXPECT_EQ(std::system(("HOME='" + (dir / "home") + "' exec " + command + " > " + log + " 2>&1").c_str()),
              0)
        << Contents(log);
    const std::string output = Contents(log);
    // One box, the skin's own, with the skin: a warning naming the sub-skin by its id, and the
    // sub-skin's report in it.
    EXPECT_NE(
        output.find("the editor showed: OUIML Warning: There were warnings while loading default.xml: - "
                    "warning: The sub-skin \"panel\" could not be loaded: There were errors while "
                    "loading panel.xml: - error: Error: Expected expression value in "),
        std::string::npos)
        << output;
    EXPECT_EQ(output.find("OUIML Loading Error"), std::string::npos) << output;
    const size_t said = output.find(
        "Error: The sub-skin panel.xml of \"panel\" could not be loaded: Error: "
        "Expected expression value in ");
    ASSERT_NE(said, std::string::npos) << output;
    EXPECT_NE(output.find("panel.xml#1(1:9)", said), std::string::npos) << "the script's place\n" << output;
    EXPECT_EQ(output.find("Could not load skin"), std::string::npos) << output;
  }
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
  // The project's skins and one more that does not load, for the Audio Unit and for the AAX
  // plug-in under a name of its own.
  const CSkinAddedExport exported = ExportWithSkinAdded(dir, "Fallback", "other.xml", failing, log);
  ASSERT_EQ(exported.status, 0) << Contents(log);
  const std::string& bundle = exported.bundle;
  const std::string& module = exported.module;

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

// Hostile skins, from the bundle and from the user's skins folder, drawn off-screen: their stock
// actions, menus, sub-skins' log files and scripts name files outside their folders outright, through
// links out, through links to nothing and through hard links, FIFOs in their own folder and
// /dev/zero, and the user's presets. Nothing outside is created or changed, the user's preset stays,
// each refusal is said, and the FIFO skins end by themselves.
TEST(PlayerEditor, HostileSkinsReachNothingOutsideTheirFolders) {
  namespace fs = std::filesystem;
  pf::testing::CTempFolder dir;
  const std::string log = dir / "log.txt";
  const std::string bundle = dir / "Hostile.component";
  ASSERT_EQ(ExportBundle(std::string(PLAYER_PROJECT) + "/Skins", bundle, log), 0) << Contents(log);
  std::string bundleSkins;
  for (const auto& entry : fs::recursive_directory_iterator(bundle))
    if (entry.path().filename() == "default.xml") bundleSkins = entry.path().parent_path().string();
  ASSERT_FALSE(bundleSkins.empty());
  const std::string outside = dir.Folder("outside");
  const std::string canary = dir.File("outside/canary.txt", "canary");
  const std::string object = dir.File("outside/object.xml", "canary");
  const std::string picture = dir.File("outside/picture.png", "canary");
  const auto listing = [&] {
    std::string names;
    for (const auto& entry : fs::directory_iterator(outside))
      names += entry.path().filename().string() + "=" + Contents(entry.path().string()) + ";";
    return names;
  };
  const std::string before = listing();

  // What each skin does; @SKIN@ is the skin's folder, @OUT@ the outside folder.
  const std::string actions =
      "<SKIN show_messages=\"false\"><PARAM id=\"p\" max=\"10\" default=\"3\"/>"
      "<ACTION type=\"SaveObject\" id=\"save1\" object_id=\"p\" file_path=\"@OUT@/canary.txt\"/>"
      "<ACTION type=\"SaveObject\" id=\"save2\" object_id=\"p\" file_path=\"@SKIN@/dangling.xml\"/>"
      "<ACTION type=\"SaveObject\" id=\"save3\" object_id=\"p\" file_path=\"@SKIN@/dir-out/new.xml\"/>"
      "<ACTION type=\"LoadObject\" id=\"load1\" object_id=\"p\" file_path=\"@OUT@/object.xml\"/>"
      "<ACTION type=\"LoadObject\" id=\"load2\" object_id=\"p\" file_path=\"@SKIN@/fifo.xml\"/>"
      "<COLLECTION id=\"files\"><STRING id=\"$item_id$.name\"/></COLLECTION>"
      "<ACTION type=\"ScanDirectory\" id=\"scan1\" root_path=\"@OUT@\" files_collection_id=\"files\"/>"
      "<ACTION type=\"ScanDirectory\" id=\"scan2\" root_path=\"@SKIN@/dir-out\" "
      "files_collection_id=\"files\"/>"
      "<FILE_SELECT_MENU id=\"menu\" directories=\"@OUT@;@SKIN@/dir-out\"/>"
      "<OUIML_WIDGET id=\"sub\" src=\"bad.xml\" width=\"10\" height=\"10\"/>"
      "<WIDGET width=\"40\" height=\"20\" drag_source_ids=\"window.loaded;menu.selected_file_index\"/>"
      "<ACTION_TRIGGER event_id=\"window.loaded.value_changed\" action_id=\"save1\"/>"
      "<ACTION_TRIGGER event_id=\"window.loaded.value_changed\" action_id=\"save2\"/>"
      "<ACTION_TRIGGER event_id=\"window.loaded.value_changed\" action_id=\"save3\"/>"
      "<ACTION_TRIGGER event_id=\"window.loaded.value_changed\" action_id=\"load1\"/>"
      "<ACTION_TRIGGER event_id=\"window.loaded.value_changed\" action_id=\"load2\"/>"
      "<ACTION_TRIGGER event_id=\"window.loaded.value_changed\" action_id=\"scan1\"/>"
      "<ACTION_TRIGGER event_id=\"window.loaded.value_changed\" action_id=\"scan2\"/></SKIN>";
  const std::string images =
      "<SKIN><CANVAS width=\"8\" height=\"8\" render_script=\""
      "Om::Graphics::LoadImageFile(&quot;@SKIN@/fifo.png&quot;);"
      "Om::Graphics::SaveImageFile(Om::Graphics::CreateBitmap(2, 2), &quot;@SKIN@/dangling.png&quot;);\"/>"
      "</SKIN>";
  const std::string hardLinks =
      "<SKIN show_messages=\"false\" log_file_path=\"hard.log\"><PARAM id=\"p\" max=\"10\" default=\"3\"/>"
      "<ACTION type=\"LoadObject\" id=\"load3\" object_id=\"p\" file_path=\"@SKIN@/hard.xml\"/>"
      "<ACTION type=\"SaveObject\" id=\"save4\" object_id=\"p\" file_path=\"@DOCS@/Presets/mine.preset\"/>"
      "<ACTION type=\"LoadPresetFile\" id=\"preset1\" file_path=\"@SKIN@/fifo.xml\"/>"
      "<ACTION type=\"LoadPresetFile\" id=\"preset2\" file_path=\"/dev/zero\"/>"
      "<ACTION type=\"LoadPresetFile\" id=\"preset3\" file_path=\"@OUT@/object.xml\"/>"
      "<IMAGE image=\"hard.png\"/>"
      "<WIDGET width=\"40\" height=\"20\" drag_source_ids=\"window.loaded\"/>"
      "<ACTION_TRIGGER event_id=\"window.loaded.value_changed\" action_id=\"load3\"/>"
      "<ACTION_TRIGGER event_id=\"window.loaded.value_changed\" action_id=\"save4\"/>"
      "<ACTION_TRIGGER event_id=\"window.loaded.value_changed\" action_id=\"preset1\"/>"
      "<ACTION_TRIGGER event_id=\"window.loaded.value_changed\" action_id=\"preset2\"/>"
      "<ACTION_TRIGGER event_id=\"window.loaded.value_changed\" action_id=\"preset3\"/></SKIN>";
  struct Skin {
    const char* name;
    std::string text;
    std::vector<std::string> said;  // in the host's output
    // Said only for the user's skin: the bundle's own skin reads files of its folder whatever their
    // link count (an install may hard-link them), and writes none in place.
    std::vector<std::string> saidForTheUsersSkin = {};
  };
  const Skin skins[] = {
      {"actions",
       actions,
       {"save1: the file \"@OUT@/canary.txt\" is refused: it lies outside the allowed folders",
        "save2: the file \"@SKIN@/dangling.xml\" is refused: a link leads out of the allowed folders",
        "save3: the file \"@SKIN@/dir-out/new.xml\" is refused: a link leads out of the allowed folders",
        "load1: the file \"@OUT@/object.xml\" is refused: it lies outside the allowed folders",
        "load2: the file \"@SKIN@/fifo.xml\" is refused: it is not a regular file",
        "scan1: the folder \"@OUT@\" is refused: it lies outside the allowed folders",
        "scan2: the folder \"@SKIN@/dir-out\" is refused: a link leads out of the allowed folders"}},
      {"log file in a FIFO",
       "<SKIN log_file_path=\"fifo.log\"><WIDGET width=\"10\" height=\"10\"/></SKIN>",
       {}},
      {"images",
       images,
       {"Om::Graphics::LoadImageFile: the file \"@SKIN@/fifo.png\" is refused: it is not a regular file",
        "Om::Graphics::SaveImageFile: the file \"@SKIN@/dangling.png\" is refused"}},
      {"hard links, devices and the user's presets",
       hardLinks,
       {"save4: the file \"@DOCS@/Presets/mine.preset\" is refused: it lies in a folder that may only be "
        "read",
        "preset1: the file \"@SKIN@/fifo.xml\" is refused: it is not a regular file",
        "preset2: the file \"/dev/zero\" is refused: it lies outside the allowed folders",
        "preset3: the file \"@OUT@/object.xml\" is refused: it lies outside the allowed folders"},
       {"load3: the file \"@SKIN@/hard.xml\" is refused: it has ",
        "IMAGE: the image @SKIN@/hard.png is refused: it has "}},
  };
  std::string documents;
  const auto fill = [&documents](std::string text, const std::string& skin, const std::string& out) {
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"@SKIN@", skin}, {"@OUT@", out}, {"@DOCS@", documents}})
      for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
  };
  int run = 0;
  for (const bool userFolder : {false, true}) {
    for (const Skin& skin : skins) {
      SCOPED_TRACE(std::string(skin.name) + (userFolder ? ", user skins folder" : ", bundle"));
      const std::string home = dir / ("home" + std::to_string(run++));
      documents = home + "/Documents/Velmora Audio/Stereo Filter/StereoFilter";
      const std::string folder = userFolder ? documents + "/Skins" : bundleSkins;
      fs::create_directories(folder);
      const std::string preset =
          dir.File(fs::path(home).filename().string() +
                       "/Documents/Velmora Audio/Stereo Filter/StereoFilter/Presets/mine.preset",
                   "mine");
      for (const char* name : {"dangling.xml", "dangling.log", "dangling.png", "dir-out", "link.log",
                               "fifo.xml", "fifo.log", "fifo.png", "hard.log", "hard.xml", "hard.png"})
        fs::remove(folder + "/" + name);
      fs::create_hard_link(canary, folder + "/hard.log");
      fs::create_hard_link(object, folder + "/hard.xml");
      fs::create_hard_link(picture, folder + "/hard.png");
      fs::create_symlink(outside + "/new.xml", folder + "/dangling.xml");
      fs::create_symlink(outside + "/new.log", folder + "/dangling.log");
      fs::create_symlink(outside + "/new.png", folder + "/dangling.png");
      fs::create_symlink(outside, folder + "/dir-out");
      fs::create_symlink(canary, folder + "/link.log");
      for (const char* fifo : {"fifo.xml", "fifo.log", "fifo.png"})
        ASSERT_EQ(::mkfifo((folder + "/" + fifo).c_str(), 0600), 0);
      // The nested skin fails, and its log file is a link to the canary.
      std::ofstream(folder + "/bad.xml")
          << "<SKIN show_messages=\"false\" log_file_path=\"" << folder << "/link.log\"><TABLE_ROW/></SKIN>";
      const std::string file = userFolder ? "mine.xml" : "default.xml";
      std::ofstream(folder + "/" + file) << fill(skin.text, folder, outside);
      if (userFolder)
        dir.File(fs::path(home).filename().string() + "/.config/Velmora Audio/Hostile/global.pref",
                 "<GlobalSettings version=\"4\" skinFile=\"" + folder + "/" + file + "\"/>\n");
      const std::string png = dir / ("editor" + std::to_string(run) + ".png");
      // Bounded, so that a skin that blocks fails the test instead of hanging it.
      const int status = std::system(("HOME='" + home + "' exec timeout 60 " + std::string(AU_HOST_TOOL) +
                                      " " + bundle + " --snapshot " + png + " > " + log + " 2>&1")
                                         .c_str());
      const std::string output = Contents(log);
      ASSERT_TRUE(WIFEXITED(status)) << output;
      EXPECT_EQ(WEXITSTATUS(status), 0) << output;
      EXPECT_TRUE(fs::exists(png)) << output;
      EXPECT_EQ(listing(), before) << output;
      EXPECT_EQ(Contents(preset), "mine") << output;
      for (const std::string& said : skin.said)
        EXPECT_NE(output.find(fill(said, folder, outside)), std::string::npos) << output;
      for (const std::string& said : skin.saidForTheUsersSkin)
        EXPECT_EQ(output.find(fill(said, folder, outside)) != std::string::npos, userFolder) << output;
      for (const char* fifo : {"fifo.xml", "fifo.log", "fifo.png"})
        EXPECT_TRUE(fs::is_fifo(folder + "/" + fifo));
      if (!userFolder)
        std::ofstream(bundleSkins + "/default.xml")
            << Contents(std::string(PLAYER_PROJECT) + "/Skins/default.xml");
    }
  }
}

// A state that names a skin outside the skins folders, or one that does not exist, is refused
// where the state is read: each host says so with the file and the reason, and the editor draws
// the skin it had (the factory skin); the run goes on (exit 0). A missing one of the user's folder
// is said too, and the editor draws the global skin (the factory skin).
class PlayerEditorStateSkin : public ::testing::TestWithParam<bool> {};

TEST_P(PlayerEditorStateSkin, AStatesSkinOutsideTheSkinsFoldersIsRefusedAndSaid) {
  pf::testing::CTempFolder dir;
  const std::string log = dir / "log.txt";
  const std::string bundle = dir / "Placed.component";
  ASSERT_EQ(ExportBundle(std::string(PLAYER_PROJECT) + "/Skins", bundle, log), 0) << Contents(log);
  const std::string outside =
      dir.File("outside/skin.xml", "<SKIN><WIDGET width=\"10\" height=\"10\"/></SKIN>");
  // A missing skin of the user's skins folder is kept in the state (it is used once it is there)
  // and said.
  const struct {
    std::string skin;
    std::string said;
  } skins[] = {{outside, "The skin file " + outside +
                             " named by the state is refused: it lies outside the factory and "
                             "user skins folders"},
               {dir / "outside/missing.xml", "The skin file " + (dir / "outside/missing.xml") +
                                                 " named by the state is refused: it does not exist"},
               {"%USER_SKINS_PATH%/missing.xml",
                "/missing.xml named by the state does not exist; the editor shows the global skin"}};
  const auto run = [&](const std::string& command) {
    const int status =
        std::system(("HOME='" + (dir / "home") + "' exec " + command + " > " + log + " 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  {
    const bool aax = GetParam();
    const std::string host = aax ? std::string(AAX_HOST_TOOL) + " " + AAX_PLAYER_PLUGIN +
                                       " render --signal 0.1 --output " + (dir / "out.wav")
                                 : std::string(AU_HOST_TOOL) + " " + bundle;
    const std::string saved = dir / (aax ? "saved.bin" : "saved.plist");
    const std::string reference = dir / "reference.png";
    ASSERT_EQ(run(host + (aax ? " --state-out " : " --save-state ") + saved + " --snapshot " + reference), 0)
        << Contents(log);
    const pf::testing::SSavedState state{aax, Contents(saved)};
    ASSERT_NE(state.Text().find("useDefault=\"1\""), std::string::npos) << state.Text();
    for (const auto& [skin, said] : skins) {
      SCOPED_TRACE(skin);
      const std::string named = dir / (aax ? "named.bin" : "named.plist");
      pf::testing::WriteText(named,
                             state.With(pf::testing::Replaced(state.Text(), "useDefault=\"1\"",
                                                              "useDefault=\"0\" skinFile=\"" + skin + "\"")));
      const std::string png = dir / "named.png";
      std::filesystem::remove(png);
      EXPECT_EQ(run(host + (aax ? " --state-in " : " --load-state ") + named + " --snapshot " + png), 0)
          << Contents(log);
      EXPECT_NE(Contents(log).find(said), std::string::npos) << Contents(log);
      EXPECT_TRUE(Contents(png) == Contents(reference)) << "not the skin the editor had\n" << Contents(log);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EachHost, PlayerEditorStateSkin, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "aax_host" : "au_host");
                         });

// A state that names a DSP script other than the player's own is not used: the player runs its
// project's script, and each host says so once, with the file, why (missing, outside the script
// folders, or simply not its own) and the script that runs,
// once the restored state reaches the filter (the render's first block). A state naming the
// player's own script through the folder's placeholder says nothing.
class PlayerEditorStateScript : public ::testing::TestWithParam<bool> {};

TEST_P(PlayerEditorStateScript, AStatesOtherScriptIsNotUsedAndSaid) {
  pf::testing::CTempFolder dir;
  const std::string log = dir / "log.txt";
  const std::string bundle = dir / "Scripted.component";
  ASSERT_EQ(ExportBundle(std::string(PLAYER_PROJECT) + "/Skins", bundle, log), 0) << Contents(log);
  const std::string outside = dir.File("outside/other.cxx", "void processBlock(BlockData& data) {}\n");
  dir.File("home/Documents/Velmora Audio/Velmora's Quillon/Scripts/mine.cxx",
           "void processBlock(BlockData& data) {}\n");
  const std::string own = "%FACTORY_SCRIPTS_PATH%/default.cxx";
  const auto run = [&](const std::string& command) {
    const int status =
        std::system(("HOME='" + (dir / "home") + "' exec " + command + " > " + log + " 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  const auto count = [](const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  };
  {
    const bool aax = GetParam();
    const std::string host =
        aax ? std::string(AAX_HOST_TOOL) + " " + AAX_PLAYER_PLUGIN + " render --signal 0.1 --output " +
                  (dir / "out.wav")
            : std::string(AU_HOST_TOOL) + " " + bundle + " -i test:0.1 -o " + (dir / "out.wav");
    const std::string saved = dir / (aax ? "saved.bin" : "saved.plist");
    ASSERT_EQ(run(host + (aax ? " --state-out " : " --save-state ") + saved), 0) << Contents(log);
    const pf::testing::SSavedState state{aax, Contents(saved)};
    ASSERT_NE(state.Text().find("s0=\"" + own + "\""), std::string::npos) << state.Text();
    const struct {
      std::string script;
      const char* reason;  // null: nothing said
    } scripts[] = {{outside, "it lies outside the factory and user scripts folders"},
                   {"%USER_SCRIPTS_PATH%/missing.cxx", "it does not exist"},
                   {"%USER_SCRIPTS_PATH%/mine.cxx", "this plug-in runs only its own script"},
                   {own, nullptr}};
    for (const auto& [script, reason] : scripts) {
      SCOPED_TRACE(script);
      const std::string named = dir / (aax ? "named.bin" : "named.plist");
      pf::testing::WriteText(named, state.With(pf::testing::Replaced(state.Text(), "s0=\"" + own + "\"",
                                                                     "s0=\"" + script + "\"")));
      EXPECT_EQ(run(host + (aax ? " --state-in " : " --load-state ") + named), 0) << Contents(log);
      const std::string output = Contents(log);
      EXPECT_EQ(count(output, "named by the state is not used"), reason != nullptr ? 1u : 0u) << output;
      if (reason == nullptr) continue;
      const std::size_t said = output.find("The script file ");
      ASSERT_NE(said, std::string::npos) << output;
      const std::string line = output.substr(said, output.find('\n', said) - said);
      EXPECT_NE(line.find(script == outside ? outside : script.substr(script.find('/'))), std::string::npos)
          << line;
      EXPECT_NE(line.find(std::string(" named by the state is not used: ") + reason +
                          "; the plug-in runs its own script "),
                std::string::npos)
          << line;
      EXPECT_NE(line.find("/default.cxx", line.find("runs its own script")), std::string::npos) << line;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EachHost, PlayerEditorStateScript, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "aax_host" : "au_host");
                         });

// A skin that sets its own zoom once it has loaded reloads itself at that
// zoom after the host got its view, in the bundle or in the user's skins
// folder: each host draws it zoomed, or (without a display) says the editor
// cannot be shown, and none crashes, also when the reload comes after the
// host let go of the editor's view.
TEST(PlayerEditor, ASkinThatZoomsOnceLoadedIsReloadedWithoutCrashingTheHost) {
  namespace fs = std::filesystem;
  pf::testing::CTempFolder dir;
  const std::string log = dir / "log.txt";
  const std::string zooming =
      "<SKIN><WIDGET width=\"100\" height=\"60\" background_color=\"#336699\"/>"
      "<ACTION_TRIGGER event_id=\"window.loaded.value_changed\" requires=\"gui.zoom\" "
      "script=\"gui.zoom = 150;\"/></SKIN>\n";
  const CSkinAddedExport exported = ExportWithSkinAdded(dir, "Zoom", "zoom.xml", zooming, log);
  ASSERT_EQ(exported.status, 0) << Contents(log);
  const std::string& bundle = exported.bundle;
  const std::string& module = exported.module;

  struct Case {
    const char* name;
    bool aax;
    bool userFolder;  // else the plug-in's data folder
    bool snapshot;    // else --editor, without a display
  } cases[] = {
      {"au-host, data folder, snapshot", false, false, true},
      {"au-host, user skins folder, snapshot", false, true, true},
      {"au-host, data folder, editor", false, false, false},
      {"au-host, user skins folder, editor", false, true, false},
      {"aax-host, data folder, snapshot", true, false, true},
      {"aax-host, user skins folder, snapshot", true, true, true},
      {"aax-host, data folder, editor", true, false, false},
      {"aax-host, user skins folder, editor", true, true, false},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string home = dir / ("home" + std::to_string(i++));
    std::string skin = "Skins/zoom.xml";
    if (c.userFolder)
      skin = dir.File(fs::path(home).filename().string() +
                          "/Documents/Velmora Audio/Stereo Filter/StereoFilter/Skins/mine.xml",
                      zooming);
    dir.File(fs::path(home).filename().string() + "/.config/Velmora Audio/Zoom/global.pref",
             "<GlobalSettings version=\"4\" skinFile=\"" + skin + "\"/>\n");
    const std::string png = home + "/editor.png";
    const std::string view = c.snapshot ? " --snapshot " + png : std::string(" --editor");
    // exec: a signal that ends the host ends the shell's command with it.
    const std::string command =
        "HOME='" + home + "' PF_BACKEND=null exec " +
        (c.aax ? std::string(AAX_HOST_TOOL) + " '" + module + "' render --quiet --signal 0.1 --out '" +
                     (home + "/out.wav") + "'"
               : std::string(AU_HOST_TOOL) + " " + bundle + " --quiet") +
        view + " > " + log + " 2>&1";
    const int status = std::system(command.c_str());
    const std::string output = Contents(log);
    ASSERT_TRUE(WIFEXITED(status)) << "the host crashed: " << output;
    if (c.snapshot) {
      EXPECT_EQ(WEXITSTATUS(status), 0) << output;
      EXPECT_EQ(PngSize(png), (std::pair<std::uint32_t, std::uint32_t>{150, 90})) << output;
    } else {
      EXPECT_EQ(WEXITSTATUS(status), 1) << output;
      EXPECT_NE(output.find("showing the editor needs a display"), std::string::npos) << output;
    }
  }
}

// A skin's open actions never run a program of its choosing, as the bundle's skin or as the
// user's, through both hosts: an interpreter, a program alone and a program given a folder are
// not started (the bundle's skin has its targets opened by the default opener instead, once a call;
// the user's skin is refused the application at its load and opens nothing at its load); nothing
// the skin holds runs, and each host ends by itself.
TEST(PlayerEditor, ASkinsOpenActionsNeverRunAProgramOfItsChoosing) {
  namespace fs = std::filesystem;
  pf::testing::CTempFolder dir;
  const std::string log = dir / "log.txt";
  const std::string ran = dir / "ran";
  // @SKIN@ is the skin's folder.
  const std::string opening =
      "<SKIN><WIDGET width=\"40\" height=\"20\" drag_source_ids=\"window.loaded\"/>"
      "<ACTION type=\"OpenUrl\" id=\"shell\" url=\"@SKIN@/payload.txt\" application=\"/bin/sh\"/>"
      "<ACTION type=\"OpenUrl\" id=\"python\" url=\"@SKIN@/payload.txt\" application=\"python3\"/>"
      "<ACTION type=\"OpenUrl\" id=\"alone\" url=\"\" application=\"/usr/bin/touch\"/>"
      "<ACTION type=\"OpenUrl\" id=\"folder\" url=\"@SKIN@/pages\" application=\"/usr/bin/touch\"/>"
      "<ACTION type=\"OpenUrl\" id=\"web\" url=\"https://example.org/\"/>"
      "<ACTION_TRIGGER event_id=\"window.loaded.value_changed\" condition_formula=\"window.loaded\" "
      "action_id=\"shell\"/>"
      "<ACTION_TRIGGER event_id=\"window.loaded.value_changed\" condition_formula=\"window.loaded\" "
      "action_id=\"python\"/>"
      "<ACTION_TRIGGER event_id=\"window.loaded.value_changed\" condition_formula=\"window.loaded\" "
      "action_id=\"alone\"/>"
      "<ACTION_TRIGGER event_id=\"window.loaded.value_changed\" condition_formula=\"window.loaded\" "
      "action_id=\"folder\"/>"
      "<ACTION_TRIGGER event_id=\"window.loaded.value_changed\" condition_formula=\"window.loaded\" "
      "action_id=\"web\"/></SKIN>\n";
  const auto fill = [](std::string text, const std::string& skin) {
    for (auto at = text.find("@SKIN@"); at != std::string::npos; at = text.find("@SKIN@", at + skin.size()))
      text.replace(at, 6, skin);
    return text;
  };
  // The payload would leave a file behind if anything ran it, as a shell script or as Python.
  const std::string payload = "touch '" + ran + "'\n";
  const std::string record = dir / "opened.txt";
  const std::string opener = dir / "opener";
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << record << "'\n";
  fs::permissions(opener, fs::perms::owner_all);

  // The bundle's copies: the Audio Unit's and the AAX module's data folders.
  const std::string bundleName = "Opening";
  const CSkinAddedExport exported = ExportWithSkinAdded(dir, bundleName, "opening.xml", "<SKIN/>", log);
  ASSERT_EQ(exported.status, 0) << Contents(log);
  const std::string auSkins = exported.bundle + "/Contents/Resources/" + bundleName + " data/Skins";
  const std::string aaxSkins = dir / ("aax/" + bundleName + " data/Skins");

  struct Case {
    const char* name;
    bool aax;
    bool userFolder;
  } const cases[] = {{"au-host, bundle", false, false},
                     {"au-host, user skins folder", false, true},
                     {"aax-host, bundle", true, false},
                     {"aax-host, user skins folder", true, true}};
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string home = dir / ("home" + std::to_string(i++));
    const std::string folder = c.userFolder
                                   ? home + "/Documents/Velmora Audio/Stereo Filter/StereoFilter/Skins"
                                   : (c.aax ? aaxSkins : auSkins);
    fs::create_directories(folder + "/pages");
    std::ofstream(folder + "/payload.txt") << payload;
    std::ofstream(folder + "/opening.xml") << fill(opening, folder);
    fs::create_directories(home + "/.config/Velmora Audio/" + bundleName);
    std::ofstream(home + "/.config/Velmora Audio/" + bundleName + "/global.pref")
        << "<GlobalSettings version=\"4\" skinFile=\"" << (c.userFolder ? folder + "/" : "Skins/")
        << "opening.xml\"/>\n";
    fs::remove(record);
    const std::string command =
        "HOME='" + home + "' PF_OPENER='" + opener + "' exec timeout 60 " +
        (c.aax ? std::string(AAX_HOST_TOOL) + " '" + exported.module +
                     "' render --quiet --signal 0.1 --out '" + (home + "/out.wav") + "'"
               : std::string(AU_HOST_TOOL) + " " + exported.bundle + " --quiet") +
        " --snapshot '" + home + "/editor.png' > " + log + " 2>&1";
    const int status = std::system(command.c_str());
    const std::string output = Contents(log);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    // The host ends before the openers it started may have: their lines come a bounded while
    // later, in the order the openers ran.
    std::vector<std::string> expected;
    if (!c.userFolder)
      expected = {folder + "/pages", folder + "/payload.txt", folder + "/payload.txt",
                  "https://example.org/"};
    std::vector<std::string> opened;
    for (int wait = 0; wait < 100; ++wait) {
      std::istringstream lines(Contents(record));
      opened.clear();
      for (std::string line; std::getline(lines, line);) opened.push_back(line);
      if (opened.size() >= expected.size()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::sort(opened.begin(), opened.end());
    EXPECT_EQ(opened, expected) << output;
    EXPECT_FALSE(fs::exists(ran)) << output;
    EXPECT_FALSE(fs::exists(folder + "/pages/touched")) << output;
    if (c.userFolder) {
      for (const char* id : {"shell", "python", "alone", "folder"})
        EXPECT_NE(output.find(std::string(id) + ": the application \""), std::string::npos) << id << "\n"
                                                                                            << output;
      EXPECT_NE(output.find("web: the address \"https://example.org/\" is refused"), std::string::npos)
          << output;
    } else {
      EXPECT_EQ(output.find("is refused"), std::string::npos) << output;
      EXPECT_NE(output.find("\"/bin/sh\" is no installed desktop application, so it was not used"),
                std::string::npos)
          << output;
    }
  }
}

// A skin of one script element reading the script file `script` (and one trigger script, free of
// what XML would have to escape, at its load, when given), with a widget to draw.
std::string ScriptSkin(const std::string& script, const std::string& trigger = "") {
  return "<SKIN><SCRIPT src=\"" + script + "\"/><WIDGET width=\"40\" height=\"30\"/>" +
         (trigger.empty()
              ? ""
              : "<ACTION_TRIGGER event_id=\"window.loaded.value_changed\" script=\"" + trigger + "\"/>") +
         "</SKIN>\n";
}

// A skin whose sub-skin is swapped for a plain one while the skin loads: the first sub-skin's
// engine ends during the load.
std::string SwappingSkin(const std::string& first, const std::string& second) {
  return "<SKIN><OUIML_WIDGET id=\"sub\" src=\"" + first +
         "\"/><WIDGET width=\"40\" height=\"30\"/><ACTION_TRIGGER event_id=\"window.loaded.value_changed\" "
         "requires=\"sub.src\" script=\"sub.src = &quot;" +
         second + "&quot;;\"/></SKIN>\n";
}

const char* const kPlainSkin = "<SKIN><WIDGET width=\"20\" height=\"20\"/></SKIN>\n";

// One skin: its files (the first is the skin, the others what it loads), and a text the host
// prints, or null.
struct CScriptSkinCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;
  const char* printed = nullptr;
};

// Each skin drawn off-screen by the AU host, as the bundle's (a skin of its data folder that the
// global preferences name) and as the user's (in the user's skins folder): each host run ends by
// itself with status 0 and a drawing (the factory skin's when the skin does not load), whatever
// the skin's scripts kept when its engines ended.
void ExpectEachDrawnAsTheBundlesAndTheUsers(const std::vector<CScriptSkinCase>& cases) {
  namespace fs = std::filesystem;
  pf::testing::CTempFolder dir;
  const std::string log = dir / "log.txt";
  const std::string skins = dir / "Skins";
  fs::copy(std::string(PLAYER_PROJECT) + "/Skins", skins, fs::copy_options::recursive);
  for (const CScriptSkinCase& c : cases)
    for (const auto& [file, text] : c.files) dir.File("Skins/" + file, text);
  const std::string bundle = dir / "Scripts.component";
  ASSERT_EQ(ExportBundle(skins, bundle, log), 0) << Contents(log);
  int run = 0;
  for (const bool userFolder : {false, true})
    for (const CScriptSkinCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (userFolder ? ", the user's skin" : ", the bundle's skin"));
      const std::string home = dir / ("home" + std::to_string(run++));
      const std::string user =
          fs::path(home).filename().string() + "/Documents/Velmora Audio/Stereo Filter/StereoFilter/Skins/";
      std::string skin = "Skins/" + c.files.front().first;
      if (userFolder) {
        for (const auto& [file, text] : c.files) dir.File(user + file, text);
        skin = dir / (user + c.files.front().first);
      }
      dir.File(fs::path(home).filename().string() + "/.config/Velmora Audio/Scripts/global.pref",
               "<GlobalSettings version=\"4\" skinFile=\"" + skin + "\"/>\n");
      const std::string png = home + "/editor.png";
      // exec: a signal that ends the host ends the shell's command with it.
      const int status = std::system(("HOME='" + home + "' exec timeout 60 " + std::string(AU_HOST_TOOL) +
                                      " " + bundle + " --quiet --snapshot " + png + " > " + log + " 2>&1")
                                         .c_str());
      const std::string output = Contents(log);
      ASSERT_TRUE(WIFEXITED(status)) << "the host crashed: " << output;
      EXPECT_EQ(WEXITSTATUS(status), 0) << output;
      EXPECT_GT(PngSize(png).first, 0u) << "no snapshot: " << output;
      if (c.printed != nullptr) {
        EXPECT_NE(output.find(c.printed), std::string::npos) << output;
      }
    }
}

// What a dead `any` or dictionary holds by value (a string, a datetime) is let go once when the
// skin's engines end, whether the skin's globals, its trigger or a sub-skin swapped during the
// load kept it. One case a test.
std::vector<CScriptSkinCase> ValuesStoredInAny() {
  const std::string inAny = "int f() { any a; string s = \"text\"; a.store(s); return 1; }\nint z = f();\n";
  return {
      {"AStringInAnAny", {{"any-string.xml", ScriptSkin("any-string.as")}, {"any-string.as", inAny}}},
      {"ADatetimeInAnAny",
       {{"any-datetime.xml", ScriptSkin("any-datetime.as")},
        {"any-datetime.as", "int f() { any a; datetime d; a.store(d); return 1; }\nint z = f();\n"}}},
      {"AnAnyInADictionary",
       {{"any-dictionary.xml", ScriptSkin("any-dictionary.as")},
        {"any-dictionary.as",
         "int f() { dictionary d; any a; string s = \"text\"; a.store(s); d.set(\"a\", @a); return 1; }\n"
         "int z = f();\n"}}},
      {"AnAnyATriggerKept",
       {{"any-trigger.xml",
         ScriptSkin("any-trigger.as", "any a; string s; s.resize(4); a.store(s); @kept = a;")},
        {"any-trigger.as", "any@ kept;\n"}}},
      {"ASubSkinSwappedDuringTheLoad",
       {{"any-swap.xml", SwappingSkin("any-swap-first.xml", "any-swap-second.xml")},
        {"any-swap-first.xml", ScriptSkin("any-swap.as")},
        {"any-swap.as", inAny},
        {"any-swap-second.xml", kPlainSkin}}},
  };
}

void PrintTo(const CScriptSkinCase& c, std::ostream* out) {
  *out << c.name;
}

class PlayerEditorAny : public ::testing::TestWithParam<CScriptSkinCase> {};

TEST_P(PlayerEditorAny, ValuesThatASkinsScriptsStoreInAnyAreLetGoOnce) {
  ExpectEachDrawnAsTheBundlesAndTheUsers({GetParam()});
}

INSTANTIATE_TEST_SUITE_P(EachValue, PlayerEditorAny, ::testing::ValuesIn(ValuesStoredInAny()),
                         [](const ::testing::TestParamInfo<CScriptSkinCase>& info) {
                           return info.param.name;
                         });

// An anonymous function that a trigger makes and the skin's script keeps outlives the trigger: the
// skin's engines end without the library's assertion, also for a sub-skin swapped during the load.
TEST(PlayerEditor, AnonymousFunctionsATriggerMakesAndTheScriptKeepsEndWithTheSkin) {
  const std::string kept = "funcdef void CB();\narray<CB@> a;\n";
  const std::string trigger = "a.insertLast(function() {}); a[0]();";
  ExpectEachDrawnAsTheBundlesAndTheUsers({
      {"a trigger's function kept in a global",
       {{"lambda.xml", ScriptSkin("lambda.as", trigger)}, {"lambda.as", kept}}},
      {"a sub-skin swapped during the load",
       {{"lambda-swap.xml", SwappingSkin("lambda-swap-first.xml", "lambda-swap-second.xml")},
        {"lambda-swap-first.xml", ScriptSkin("lambda-swap.as", trigger)},
        {"lambda-swap.as", kept},
        {"lambda-swap-second.xml", kPlainSkin}}},
  });
}

// A skin that holds more handles to one object than the library's reference counts allow (200
// handle members of 6,000 objects, all set to one object) is refused with the cap named, and the
// factory skin drawn in its place.
TEST(PlayerEditor, ASkinThatHoldsTooManyHandlesToOneObjectIsRefused) {
  std::string members;
  std::string sets;
  for (int i = 0; i < 200; ++i) {
    members += " T@ h" + std::to_string(i) + ";";
    sets += " @c.h" + std::to_string(i) + " = t;";
  }
  const std::string script = "class T {}\nclass C {" + members + " }\nvoid fill(C@ c, T@ t) {" + sets +
                             " }\nint f() { T t; array<C@> a; for (int i = 0; i < 6000; i++) { C c; fill(c, "
                             "t); a.insertLast(c); } return 1; }\nint z = f();\n";
  ExpectEachDrawnAsTheBundlesAndTheUsers({
      {"handle members of script objects",
       {{"handles.xml", ScriptSkin("handles.as")}, {"handles.as", script}},
       "(the script limit of 400000 live objects (and of 400000 handles) is reached)"},
  });
}

TEST(PlayerEditor, ASkinAboveTheDrawingLimitIsRefusedWithItsSize) {
  pf::testing::CTempFolder dir;
  const std::string log = dir / "log.txt";
  const std::string skins = dir / "Skins";
  std::filesystem::create_directories(skins);
  std::ofstream(skins + "/default.xml") << "<SKIN><WIDGET width=\"40000\" height=\"10\"/></SKIN>";
  const std::string bundle = dir / "Wide.component";
  ASSERT_EQ(ExportBundle(skins, bundle, log), 0) << Contents(log);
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
    ASSERT_EQ(ExportBundle(skins, bundle, log), 0) << Contents(log);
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

// The skins whose work after the load is large: many sub-skins beside large variables, many
// timers, costly curves. One skin a test.
std::vector<CAfterLoadCase> LargeWorkAfterTheLoad() {
  // Variables of 64,000 characters, built by references, beside many sub-skins that share them.
  std::string variables = "<VARIABLE id=\"a\" value=\"" + std::string(250, 'x') +
                          "\"/><VARIABLE id=\"b\" value=\"" + Repeat("$a$", 256) + "\"/>";
  for (int v = 0; v < 256; ++v) variables += "<VARIABLE id=\"v" + std::to_string(v) + "\" value=\"$b$\"/>";
  // Curves whose formula is long: a paint cannot sample them all. The sum of 4,096 terms is
  // grouped in halves, so that its function stores within the formulas' nesting limit.
  const std::function<std::string(int, int)> terms = [&terms](int from, int to) -> std::string {
    if (to - from == 1) return "sin(x*" + std::to_string(from % 97) + ")";
    const int middle = (from + to) / 2;
    return "(" + terms(from, middle) + "+" + terms(middle, to) + ")";
  };
  const std::string formula = terms(0, 4096);
  std::string curves;
  for (int c = 0; c < 8; ++c)
    curves += "<FORMULA_CURVE id=\"c" + std::to_string(c) + "\" formula=\"" + formula +
              "\" x_max=\"1\" y_max=\"1\"/><CURVE_GRAPH curve_id=\"c" + std::to_string(c) +
              "\" width=\"1000\" height=\"10\"/>";
  return {
      {"ManySubSkinsBesideLargeVariables",
       "<SKIN>" + variables + "<WIDGET width=\"40\" height=\"30\"/>" + Repeat("<OUIML_WIDGET/>", 3000) +
           "</SKIN>",
       nullptr},
      // Their teardown was quadratic.
      {"ManyTimers",
       "<SKIN><WIDGET width=\"40\" height=\"30\"/><REPEAT count=\"100000\" index_name=\"i\"><TIMER "
       "id=\"t$i$\" refresh_time_ms=\"100000\" enabled=\"true\"/></REPEAT></SKIN>",
       nullptr, true},
      {"CostlyCurves", "<SKIN><COLUMN>" + curves + "</COLUMN></SKIN>",
       "of processor time; the paint stopped"},
  };
}

void PrintTo(const CAfterLoadCase& c, std::ostream* out) {
  *out << c.name;
}

class PlayerEditorLargeWork : public ::testing::TestWithParam<CAfterLoadCase> {};

TEST_P(PlayerEditorLargeWork, ASkinsLargeWorkAfterItsLoadEndsByItself) {
  ExpectEachEndsByItself({GetParam()});
}

INSTANTIATE_TEST_SUITE_P(EachSkin, PlayerEditorLargeWork, ::testing::ValuesIn(LargeWorkAfterTheLoad()),
                         [](const ::testing::TestParamInfo<CAfterLoadCase>& info) {
                           return info.param.name;
                         });

// A menu of so many items that a record of each popup grew the host by gigabytes within seconds.
// A sanitized build, whose load of it costs several times more, loads a fifth of it; a load past
// its deadline is refused, which ends the run too.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kLargeMenuItems = 20000;
#else
constexpr int kLargeMenuItems = 100000;
#endif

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
       "<SKIN><WIDGET width=\"40\" height=\"30\"/><POPUP_MENU id=\"m\"><REPEAT count=\"" +
           std::to_string(kLargeMenuItems) +
           "\"><MENU_ITEM name=\"item\"/></REPEAT></POPUP_MENU><TIMER id=\"t\" refresh_time_ms=\"1\" "
           "enabled=\"true\"/><ACTION_TRIGGER event_id=\"t.elapsed\" action_id=\"m.Popup\"/></SKIN>",
       nullptr, true},
  });
}

// A user skin reached through a symbolic link (a folder of the user skins folder that links to a
// folder elsewhere, or into the bundle's own skins) is the file the link leads to: it includes
// its own files, confined to the link's target folder, and draws. One that fails (an include
// leading out of that folder) falls back to the factory skin, which draws whatever the link; a
// link to the factory skin's own file draws it too. One case a test, both hosts each.
struct SLinkedSkin {
  const char* name;
  const char* skin;  // below the user skins folder
  std::pair<std::uint32_t, std::uint32_t> size;
  bool refused;
};

void PrintTo(const SLinkedSkin& linked, std::ostream* out) {
  *out << linked.name;
}

const SLinkedSkin kLinkedSkins[] = {
    {"FolderLinkedInside", "inside/mine.xml", {40, 20}, false},
    {"FolderLinkedOutside", "outside/mine.xml", {40, 20}, false},
    {"LinkIntoTheBundle", "bundle/default.xml", {440, 138}, false},
    {"IncludeLeavingTheLinksFolder", "escaping/mine.xml", {440, 138}, true},
};

class LinkedUserSkin : public ::testing::TestWithParam<SLinkedSkin> {};

TEST_P(LinkedUserSkin, IncludesItsOwnFilesOrFallsBackToTheFactorySkin) {
  namespace fs = std::filesystem;
  const SLinkedSkin& c = GetParam();
  pf::testing::CTempFolder dir;
  const std::string log = dir / "log.txt";
  const std::string bundle = dir / "Linked.component";
  ASSERT_EQ(ExportBundle(std::string(PLAYER_PROJECT) + "/Skins", bundle, log), 0) << Contents(log);
  const std::string users = dir / "home/Documents/Velmora Audio/Stereo Filter/StereoFilter/Skins";
  fs::create_directories(users);
  const std::string small = "<SKIN><INCLUDE file=\"inc/part.xml\"/></SKIN>";
  const std::string part = "<WIDGET width=\"40\" height=\"20\"/>";
  dir.File("home/Documents/Velmora Audio/Stereo Filter/StereoFilter/Skins/real/mine.xml", small);
  dir.File("home/Documents/Velmora Audio/Stereo Filter/StereoFilter/Skins/real/inc/part.xml", part);
  dir.File("outside/mine.xml", small);
  dir.File("outside/inc/part.xml", part);
  dir.File("escaping/mine.xml", "<SKIN><INCLUDE file=\"../outside/inc/part.xml\"/></SKIN>");
  fs::create_directory_symlink(users + "/real", users + "/inside");
  fs::create_directory_symlink(dir / "outside", users + "/outside");
  fs::create_directory_symlink(dir / "escaping", users + "/escaping");
  fs::create_directory_symlink(bundle + "/Contents/Resources/Linked data/Skins", users + "/bundle");
  // The AAX module beside a data folder of its own name: the bundle's, linked in.
  const std::string module = dir / "aax/Linked.so";
  fs::create_directories(dir / "aax");
  fs::copy_file(AAX_PLAYER_PLUGIN, module);
  fs::create_directory_symlink(bundle + "/Contents/Resources/Linked data", dir / "aax/Linked data");
  for (const bool aax : {false, true}) {
    SCOPED_TRACE(aax ? "aax-host" : "au-host");
    // Chosen again for each host: a fall-back makes the factory skin the global one.
    dir.File("home/.config/Velmora Audio/Linked/global.pref",
             "<GlobalSettings version=\"4\" skinFile=\"" + users + "/" + c.skin + "\"/>\n");
    const std::string png = dir / (aax ? "aax.png" : "au.png");
    const std::string command =
        "HOME='" + (dir / "home") + "' " +
        (aax ? std::string(AAX_HOST_TOOL) + " " + module + " render --signal 0.1 --out " + (dir / "aax.wav")
             : std::string(AU_HOST_TOOL) + " " + bundle) +
        " --snapshot " + png + " > " + log + " 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << Contents(log);
    EXPECT_EQ(PngSize(png), c.size) << Contents(log);
    EXPECT_EQ(Contents(log).find("Could not load factory default skin"), std::string::npos) << Contents(log);
    EXPECT_EQ(Contents(log).find("file lies outside the skin's folders") != std::string::npos, c.refused)
        << Contents(log);
  }
}

INSTANTIATE_TEST_SUITE_P(EachLink, LinkedUserSkin, ::testing::ValuesIn(kLinkedSkins),
                         [](const ::testing::TestParamInfo<SLinkedSkin>& info) { return info.param.name; });

}  // namespace
