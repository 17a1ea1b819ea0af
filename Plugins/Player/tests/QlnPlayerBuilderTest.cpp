// The player bundle exporter: the bundle layout, the property lists, the
// script and project it writes, and what a failed export leaves behind.

#include <Omber/System/tests/support/TempFolder.h>
#include <Plugins/Player/QlnPlayerBuilder.h>
#include <Plugins/Player/QlnPlayerProject.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace PluginsFilters {
namespace {

namespace fs = std::filesystem;
using Omber::System::Testing::CTempFolder;

const std::string kExample = std::string(EXAMPLE_PROJECT_DIR);

// Keeps each message as one string with its type in front, so a single comparison checks both the
// severity and the text. Lines add up over all exports of a test, which is why later checks look
// at the last one.
class CLines : public Omber::Core::IMessageLog {
 public:
  void LogMessage(EMessageType type, const char* text, int) override {
    lines.push_back(std::string(type == kError ? "Error|" : "Other|") + (text ? text : ""));
  }
  std::vector<std::string> lines;
};

// A file that cannot be opened reads as an empty string, the same as an empty file. Checks
// therefore compare with expected content, or use fs::exists where only presence matters. Binary
// mode keeps line ends as written.
std::string Read(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

// The order of a directory listing is unspecified, so compare the result directly only when a
// single entry is expected. A missing folder throws.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  return names;
}

class QlnPlayerBuilder : public ::testing::Test {
 protected:
  // Sets up an Audio Unit export of the example project that succeeds as it stands, and each test
  // changes only what it is about. The executable is a short text, which the tests expect to find
  // unchanged in the bundle.
  QlnPlayerBuilder() {
    project_.SetDataFolderPath(kExample.c_str());
    EXPECT_TRUE(project_.AutoLoadProjectFile());
    builder_.sourceScriptPath = (kExample + "/Resources/dsp-scripts/default.cxx").c_str();
    builder_.playerExecutablePath = folder_.File("build/player.so", "ELF player").c_str();
    builder_.targetPlatform = "au.mac";
    // A pointer to the fixture's project: what a test changes in project_ before calling
    // CreatePlugin is what gets exported.
    builder_.exportedProject = &project_;
  }
  // The fixture does not create "out". The export has to make it, and a test can tell from its
  // absence that nothing was written.
  std::string Out(const std::string& relative) const { return folder_ / ("out/" + relative); }

  CTempFolder folder_;
  CQlnPlayerProject project_;
  CQlnPlayerBuilder builder_;
  CLines log_;
};

// The target's file name without its extension names both the executable and the "<name> data"
// folder, so renaming the target changes paths inside the bundle too.
TEST_F(QlnPlayerBuilder, AudioUnitBundleHoldsExecutablePropertyListsScriptAndProject) {
  folder_.File("presets/Default.preset", "<Preset/>");
  builder_.presetsFolderPath = (folder_ / "presets").c_str();
  ASSERT_TRUE(builder_.CreatePlugin(Out("Stereo Filter.component").c_str(), &log_)) << log_.lines.size();

  const std::string contents = Out("Stereo Filter.component/Contents/");
  EXPECT_EQ(Read(contents + "MacOS/Stereo Filter"), "ELF player");
  EXPECT_EQ(Read(contents + "PkgInfo"), "BNDL????");
  const std::string plist = Read(contents + "Info.plist");
  // Each key is searched together with its value and the tabs between them, so a right value under
  // the wrong key fails, as does a change of indentation. The integer version packs 1.0.0 as 1 *
  // 65536.
  for (const char* expected : {
           "<key>CFBundleExecutable</key>\n\t<string>Stereo Filter</string>",
           "<key>CFBundleIdentifier</key>\n\t<string>com.velmora-audio.stereofilter</string>",
           "<key>CFBundleVersion</key>\n\t<string>1.0.0</string>",
           "<key>factoryFunction</key>\n\t\t\t<string>AudioUnitPlugFactoryEntry</string>",
           "<key>manufacturer</key>\n\t\t\t<string>Velm</string>",
           "<key>name</key>\n\t\t\t<string>Velmora Audio: Stereo Filter</string>",
           "<key>subtype</key>\n\t\t\t<string>VSfl</string>",
           "<key>type</key>\n\t\t\t<string>aumf</string>",
           "<key>version</key>\n\t\t\t<integer>65536</integer>",
       })
    EXPECT_NE(plist.find(expected), std::string::npos) << expected << "\n" << plist;
  EXPECT_EQ(plist.find('$'), std::string::npos) << "every placeholder is replaced";

  const std::string data = contents + "Resources/Stereo Filter data/";
  // Looks for one function instead of comparing whole files, because the export writes the
  // preprocessed script and not a copy of the source.
  EXPECT_NE(Read(data + "Resources/dsp-scripts/default.cxx").find("void processBlock(BlockData& data)"),
            std::string::npos);
  // The folder is expected although this test names no skins folder to copy.
  EXPECT_TRUE(fs::is_directory(data + "Skins"));
  EXPECT_EQ(Read(data + "Presets/Default.preset"), "<Preset/>");
  // Reads the result back as a player would, with the bundle's data folder in place of the
  // example's. This proves that project file and script lie where CQlnPlayerProject looks for
  // them.
  CQlnPlayerProject exported;
  exported.SetDataFolderPath(data.c_str());
  ASSERT_TRUE(exported.AutoLoadProjectFile());
  EXPECT_STREQ(exported.GetMetadata().GetProductInfo().GetName(), "Stereo Filter");
  EXPECT_STREQ(exported.GenerateDSPFileName().GetChar(), "default.cxx");
  // Also catches temporary files or folders left beside the target.
  EXPECT_EQ(Entries(folder_ / "out"), std::vector<std::string>{"Stereo Filter.component"})
      << "nothing but the bundle is left";
}

// Walks through the layouts by platform. Each export has its own target name, so none of them
// meets an earlier result.
TEST_F(QlnPlayerBuilder, PlatformChoosesPropertyListAndPlaces) {
  builder_.targetPlatform = "mac";
  ASSERT_TRUE(builder_.CreatePlugin(Out("Plain.vst").c_str(), &log_));
  const std::string plist = Read(Out("Plain.vst/Contents/Info.plist"));
  // Only the Audio Unit property list declares audio components; a plain "mac" bundle must not.
  EXPECT_EQ(plist.find("AudioComponents"), std::string::npos);
  EXPECT_NE(plist.find("<string>Plain</string>"), std::string::npos);

  builder_.targetPlatform = "aax.mac";
  ASSERT_TRUE(builder_.CreatePlugin(Out("Pro.aaxplugin").c_str(), &log_));
  EXPECT_TRUE(fs::exists(Out("Pro.aaxplugin/Contents/MacOS/Pro")));
  EXPECT_TRUE(fs::exists(Out("Pro.aaxplugin/Contents/Resources/Pro data/Resources/plugin.dat")));

  builder_.targetPlatform = "aax.win.x64";
  ASSERT_TRUE(builder_.CreatePlugin(Out("Win.aaxplugin").c_str(), &log_));
  // Here the binary keeps the full target name with its extension, while the data folder beside it
  // uses the name without it.
  EXPECT_TRUE(fs::exists(Out("Win.aaxplugin/Contents/x64/Win.aaxplugin")));
  EXPECT_TRUE(fs::exists(Out("Win.aaxplugin/Contents/x64/Win data/Resources/plugin.dat")));
  EXPECT_FALSE(fs::exists(Out("Win.aaxplugin/Contents/Info.plist")));

  builder_.targetPlatform = "win.x64";
  // This target is a single file and not a bundle: the executable itself takes the target's path,
  // and the data folder lies next to it.
  ASSERT_TRUE(builder_.CreatePlugin(Out("single/Single.dll").c_str(), &log_));
  EXPECT_EQ(Read(Out("single/Single.dll")), "ELF player");
  EXPECT_TRUE(fs::exists(Out("single/Single data/Resources/dsp-scripts/default.cxx")));

  builder_.targetPlatform = "linux";
  EXPECT_FALSE(builder_.CreatePlugin(Out("Other.so").c_str(), &log_));
  ASSERT_FALSE(log_.lines.empty());
  // An error line is the target's path, " : " and the reason. Nothing may appear at the target for
  // a platform that is refused.
  EXPECT_EQ(log_.lines.back(), "Error|" + Out("Other.so") + " : unsupported platform");
  EXPECT_FALSE(fs::exists(Out("Other.so")));
}

TEST_F(QlnPlayerBuilder, InstrumentsAreMusicDevices) {
  project_.GetMetadata().GetProductInfo().SetCategory(Omber::Audio::DSP::FilterCategory::kInstrument);
  project_.GetMetadata().GetProductInfo().SetVersion("1.23");
  ASSERT_TRUE(builder_.CreatePlugin(Out("Synth.component").c_str(), &log_));
  const std::string plist = Read(Out("Synth.component/Contents/Info.plist"));
  EXPECT_NE(plist.find("<string>aumu</string>"), std::string::npos);
  // "1.23" counts as 1.2.3, and 65536 + 2 * 256 + 3 = 66051.
  EXPECT_NE(plist.find("<integer>66051</integer>"), std::string::npos);  // 1.2.3
}

// Both missing paths are reported in one run, script before skins, so a user can correct them
// together. The absent "out" folder shows that the inputs are checked before the first write.
TEST_F(QlnPlayerBuilder, MissingInputsAreEachReportedBeforeAnythingIsWritten) {
  builder_.sourceScriptPath = (folder_ / "absent.cxx").c_str();
  builder_.skinsFolderPath = (folder_ / "no-skins").c_str();
  EXPECT_FALSE(builder_.CreatePlugin(Out("X.component").c_str(), &log_));
  EXPECT_EQ(log_.lines,
            (std::vector<std::string>{"Error|" + (folder_ / "absent.cxx") + " : cannot access file",
                                      "Error|" + (folder_ / "no-skins") + " : cannot access file"}));
  EXPECT_FALSE(fs::exists(Out("")));
}

TEST_F(QlnPlayerBuilder, FailedExportLeavesNoHalfBundleAndTheEarlierExportWhole) {
  ASSERT_TRUE(builder_.CreatePlugin(Out("F.component").c_str(), &log_));
  // A marker placed inside the earlier export. While it survives, that bundle was not touched;
  // once it is gone, the bundle was replaced and not merged into.
  folder_.File("out/F.component/Contents/Resources/F data/Presets/Old.preset", "old");

  // A skins "folder" that is a file passes the check and fails the copy.
  builder_.skinsFolderPath = folder_.File("skins-file", "not a folder").c_str();
  EXPECT_FALSE(builder_.CreatePlugin(Out("F.component").c_str(), &log_));
  EXPECT_EQ(Read(Out("F.component/Contents/Resources/F data/Presets/Old.preset")), "old");
  // The same failure with no earlier export: neither a partial bundle nor a temporary folder may
  // remain beside F.component.
  EXPECT_FALSE(builder_.CreatePlugin(Out("New.component").c_str(), &log_));
  EXPECT_EQ(Entries(folder_ / "out"), std::vector<std::string>{"F.component"});

  // A new export replaces the earlier one whole.
  builder_.skinsFolderPath = "";
  ASSERT_TRUE(builder_.CreatePlugin(Out("F.component").c_str(), &log_));
  EXPECT_FALSE(fs::exists(Out("F.component/Contents/Resources/F data/Presets/Old.preset")));
  EXPECT_EQ(Entries(folder_ / "out"), std::vector<std::string>{"F.component"});
}

TEST_F(QlnPlayerBuilder, OnlyAnEarlierExportIsReplacedAndLinksAreNeverFollowed) {
  // Lies below the folder that the links point to. If an export wrote or deleted through a link,
  // this file would be changed or lost, so it is read again after each step.
  const std::string keep = folder_.File("user/Documents/keep.txt", "mine");
  // A folder that is no export, and a link to a folder, under the target's name.
  folder_.File("out/Mine.component/notes.txt", "notes");
  fs::create_directory_symlink(folder_ / "user", Out("Link.component"));
  // A link to an earlier export is not followed either.
  ASSERT_TRUE(builder_.CreatePlugin(Out("Earlier.component").c_str(), &log_));
  // Its target is a real export that could be replaced under its own name, so the refusal must
  // come from the link itself and not from what it leads to.
  fs::create_directory_symlink(Out("Earlier.component"), Out("ToEarlier.component"));
  const std::pair<const char*, const char*> cases[] = {
      {"Mine.component", " : already exists and is not an exported plug-in"},
      {"Link.component", " : already exists as a symbolic link, which an export does not follow or replace"},
      {"ToEarlier.component",
       " : already exists as a symbolic link, which an export does not follow or replace"}};
  for (const auto& [name, reason] : cases) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(builder_.CreatePlugin(Out(name).c_str(), &log_));
    EXPECT_EQ(log_.lines.back(), "Error|" + Out(name) + reason);
  }
  // A refusal must also leave the folder's content alone, not only report the error.
  EXPECT_EQ(Read(Out("Mine.component/notes.txt")), "notes");
  EXPECT_EQ(Read(keep), "mine");

  // Links inside the extra data are copied as links, and a failed export
  // removes the link, not what it points to.
  fs::create_directory_symlink(folder_ / "user", folder_.Folder("extra") + "/linked");
  builder_.extraDataFolderPath = (folder_ / "extra").c_str();
  builder_.presetsFolderPath = folder_.File("presets-file", "").c_str();
  EXPECT_FALSE(builder_.CreatePlugin(Out("E.component").c_str(), &log_));
  EXPECT_EQ(Read(keep), "mine");
  builder_.presetsFolderPath = "";
  ASSERT_TRUE(builder_.CreatePlugin(Out("E.component").c_str(), &log_));
  // Extra data goes directly into the data folder, beside "Resources", "Skins" and "Presets".
  EXPECT_TRUE(fs::is_symlink(Out("E.component/Contents/Resources/E data/linked")));
  // The earlier bundle now contains the link, so replacing it has to delete the link without
  // descending into the user's folder.
  ASSERT_TRUE(builder_.CreatePlugin(Out("E.component").c_str(), &log_)) << "replacing it";
  EXPECT_EQ(Read(keep), "mine");
}

TEST_F(QlnPlayerBuilder, ScriptIsPreprocessedWithItsIncludesOrCopiedWhenNative) {
  folder_.File("src/lib.as", "double half(double x) { return x / 2; }\n");
  builder_.sourceScriptPath =
      folder_.File("src/Main.cxx", "#include \"lib.as\"\n#if NEVER\nint gone;\n#endif\nint kept;\n").c_str();
  // A folder named after the script with "-data" appended travels with it. As the script is
  // exported under the name "default", "Main-data" becomes "default-data".
  folder_.File("src/Main-data/table.txt", "1 2 3");
  ASSERT_TRUE(builder_.CreatePlugin(Out("S.component").c_str(), &log_));
  const std::string data = Out("S.component/Contents/Resources/S data/Resources/dsp-scripts/");
  const std::string script = Read(data + "default.cxx");
  EXPECT_NE(script.find("int kept;"), std::string::npos) << script;
  EXPECT_NE(script.find("double half(double x)"), std::string::npos) << script;
  // NEVER is not defined, so the preprocessor counts it as 0 and drops the block. The include is
  // resolved beside the script and its text inserted, so the exported script does not need lib.as.
  EXPECT_EQ(script.find("int gone;"), std::string::npos) << script;
  EXPECT_EQ(script.find("#include"), std::string::npos) << script;
  EXPECT_EQ(Read(data + "default-data/table.txt"), "1 2 3");

  // A native script must arrive byte for byte, under the name a player falls back to when there is
  // no "default.cxx" in its scripts folder.
  builder_.sourceScriptPath = folder_.File("src/Native.bin", "native bytes").c_str();
  ASSERT_TRUE(builder_.CreatePlugin(Out("N.component").c_str(), &log_));
  EXPECT_EQ(Read(Out("N.component/Contents/Resources/N data/Resources/dsp-scripts/default.bin")),
            "native bytes");
}

// Major, minor and patch take one byte each, from the top. A two-digit second part with nothing
// after it is split into minor and patch: "1.23" gives 2 and 3, "1.05" gives 0 and 5. A fourth
// part is ignored and an empty text gives 0. In "1.300.2" the 300 is 0x12C, of which 0x2C fills
// the middle byte while the major stays 1.
TEST(QlnPlayerBuilderValues, VersionNumbers) {
  const std::pair<const char*, std::uint32_t> cases[] = {
      {"1.2.3", 0x010203},   {"1.23", 0x010203},    {"1.5", 0x010500},
      {"1.05", 0x010005},    {"1", 0x010000},       {"", 0},
      {"2.0.1.9", 0x020001}, {"1.300.2", 0x012C02},
  };
  for (const auto& [text, number] : cases)
    EXPECT_EQ(CQlnPlayerBuilder::GetVersionNumber(text), number) << text;
}

TEST(QlnPlayerBuilderValues, BundleIdentifierIsLowerCaseWithoutBlanksOrOtherCharacters) {
  CQlnPlayerProject project;
  project.GetMetadata().GetProductInfo().SetManufacturerName("Big Maker_Co");
  // Without a reverse identifier, "com." and the manufacturer's name form the prefix: the blank is
  // dropped and the underscore becomes a hyphen.
  EXPECT_STREQ(CQlnPlayerBuilder::GetBundleIdentifier(project, "My Plug").GetChar(),
               "com.bigmaker-co.myplug");
  project.GetMetadata().GetIdentification().manufacturerReverseId = "Com.Example";
  // Once set, the reverse identifier replaces the whole prefix, including "com.", and is put into
  // lower case like the rest.
  EXPECT_STREQ(CQlnPlayerBuilder::GetBundleIdentifier(project, "P&Q").GetChar(), "com.example.p-q");
}

}  // namespace
}  // namespace PluginsFilters
