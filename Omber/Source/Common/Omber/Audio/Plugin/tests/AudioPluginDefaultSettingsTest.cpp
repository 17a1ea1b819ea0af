/*
 * Tests the plug-in's default settings against real preference files in a temporary folder. Most
 * tests build a Fixture, write or damage prefs/global.pref, call Load or Save, and then compare
 * the refresh rate, program change channel, skin path and CC settings with the stored or factory
 * values. Values are often set to something else before a Load, so that the result shows what the
 * Load did and not what was there already. The tests of refused files also check the logged
 * message, and the last test covers loading through the config object and change notification.
 */
#include <Omber/Audio/Plugin/AudioPluginConfig.h>
#include <Omber/Audio/Plugin/AudioPluginDefaultSettings.h>
#include <Omber/Audio/Plugin/AudioPluginFilePaths.h>
#include <Omber/Audio/Plugin/MIDIController.h>
#include <Omber/Core/MessageLog.h>
#include <Omber/Serialization/XmlDataObject.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <Omber/System/tests/support/DiagnosticRecorder.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Omber;
using namespace Omber::Audio::Plugin;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::IConstParamInfo;

namespace {

// Parameter descriptions that all share one range. That range shows up in the saved CC settings as
// min and max, as with -10 and 10 for the fixture's output.
class CInfos : public Containers::IConstVector<IConstParamInfo> {
 public:
  explicit CInfos(int count, double minimum = 0.0, double maximum = 1.0) {
    for (int i = 0; i < count; ++i)
      items.push_back(std::make_unique<CParamInfo>(DataModel::Objects::kParamTypeReal, minimum, maximum));
  }
  int GetCount() const override { return static_cast<int>(items.size()); }
  const IConstParamInfo& Item(int index) const override { return *items[index]; }
  std::vector<std::unique_ptr<CParamInfo>> items;
};

// Paths inside a temporary folder: the data folder "data", the user's
// preferences "prefs" and documents "docs".
class CTestPaths : public CAudioPluginFilePathsBase {
 public:
  explicit CTestPaths(const std::string& root) {
    pluginDataFolder_ = (root + "/data").c_str();
    factorySkinsFolder_ = (root + "/data/Skins/").c_str();
    factorySkinFile_ = (root + "/data/Skins/default.xml").c_str();
    globalSettingsFile_ = (root + "/prefs/global.pref").c_str();
    userSkinsFolder_ = (root + "/docs/Skins/").c_str();
  }
  // Redirects an existing settings object to another file; the test of failing saves relies on the
  // next Save using the new path.
  void SetSettingsFile(const std::string& path) { globalSettingsFile_ = path.c_str(); }
};

class CLog : public Core::IMessageLog {
 public:
  // The message type is dropped and a null text is kept as an empty one, so the number of entries
  // is the number of messages logged.
  void LogMessage(EMessageType, const char* text, int) override { messages.push_back(text ? text : ""); }
  std::vector<std::string> messages;
};

// Read as binary, so that comparisons see the exact bytes. A file that cannot be opened gives an
// empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// GetSkinPath hands over an array that the caller must delete, which `owned` does. The returned
// string is built from `path` before `owned` is destroyed.
std::string Skin(const CAudioPluginDefaultSettings& settings) {
  char* path = nullptr;
  settings.GetSkinPath(path);
  std::unique_ptr<char[]> owned(path);
  return path;
}

// The order of the members matters: the paths are built from the folder and the settings from the
// paths. The 2 inputs and 1 output are why the tests that use it read into a CMIDIController(2,
// 1).
struct Fixture {
  Fixture() : paths(folder.Path()), settings(paths), inputs(2), outputs(1, -10.0, 10.0) {
    settings.SetIOParams(inputs, outputs);
  }
  System::Testing::CTempFolder folder;
  CTestPaths paths;
  CAudioPluginDefaultSettings settings;
  CInfos inputs;
  CInfos outputs;
};

}  // namespace

TEST(AudioPluginDefaultSettings, AFreshInstanceWritesTheExactFileAndReadsItBack) {
  Fixture f;
  ASSERT_TRUE(f.settings.Save());
  // Compared as one text, so the order of attributes, the indentation and the number format are
  // part of what is tested.
  EXPECT_EQ(ReadFile(f.folder / "prefs/global.pref"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<GlobalSettings version=\"4\" skinFile=\"Skins/default.xml\" outputRefreshRate=\"50\" "
            "programChangeChannel=\"-1\">\n"
            "    <inputCCSettings itemCount=\"2\">\n"
            "        <item0 channel=\"0\" version=\"3\" number=\"0\" midiEnabled=\"0\" "
            "automationEnabled=\"1\" curve=\"Linear\" min=\"0\" max=\"1\" type=\"CC\"/>\n"
            "        <item1 channel=\"0\" version=\"3\" number=\"1\" midiEnabled=\"0\" "
            "automationEnabled=\"1\" curve=\"Linear\" min=\"0\" max=\"1\" type=\"CC\"/>\n"
            "    </inputCCSettings>\n"
            "    <outputCCSettings itemCount=\"1\">\n"
            "        <item0 channel=\"1\" version=\"3\" number=\"1\" midiEnabled=\"0\" "
            "automationEnabled=\"0\" curve=\"Linear\" min=\"-10\" max=\"10\" type=\"CC\"/>\n"
            "    </outputCCSettings>\n"
            "</GlobalSettings>\n");

  // Each value set from here on differs from the factory one written above (rate 30 against 50,
  // program channel 3 against -1), so a Load that skipped it would be noticed.
  CMIDIController changed(2, 1);
  changed.GetInputCCSettings().Item(1).SetChannel(5);
  changed.GetInputCCSettings().Item(1).EnableMIDI(true);
  changed.GetOutputCCSettings().Item(0).SetValueCurve(DataModel::Objects::kParamValueCurveExp2);
  f.settings.SetInputCCSettings(changed.GetInputCCSettings());
  f.settings.SetOutputCCSettings(changed.GetOutputCCSettings());
  f.settings.SetOutputRefreshRate(30.0);
  f.settings.SetDefaultMIDIProgramChangeChannel(3);
  f.settings.SetSkinPath((f.folder / "docs/Skins/mine.xml").c_str());
  ASSERT_TRUE(f.settings.Save());

  // A second object on the same paths: what it returns after Load can only come from the file or
  // the factory values, not from the first object's memory.
  CAudioPluginDefaultSettings read(f.paths);
  read.SetIOParams(f.inputs, f.outputs);
  ASSERT_TRUE(read.Load());
  CMIDIController copy(2, 1);
  read.GetInputCCSettings(copy.GetInputCCSettings());
  read.GetOutputCCSettings(copy.GetOutputCCSettings());
  EXPECT_TRUE(copy.InputSetting(1).Equals(changed.InputSetting(1)));
  EXPECT_TRUE(copy.OutputSetting(0).Equals(changed.OutputSetting(0)));
  EXPECT_EQ(read.GetOutputRefreshRate(), 30.0);
  EXPECT_EQ(read.GetDefaultMIDIProgramChangeChannel(), 3);
  EXPECT_EQ(Skin(read), f.folder / "docs/Skins/mine.xml");
}

// The three files differ only in their version. Version 2 has neither value honoured, so the rate
// is the factory's 50 and the channel -1; version 3 takes the rate of 25 but not the channel;
// version 4 takes both.
TEST(AudioPluginDefaultSettings, OlderVersionsFallBackForWhatTheyLack) {
  struct Case {
    int version;
    double rate;
    int channel;
  } cases[] = {{2, 50.0, -1}, {3, 25.0, -1}, {4, 25.0, 7}};
  for (const Case& c : cases) {
    Fixture f;
    f.settings.SetFactoryOutputRefreshRate(50.0);
    f.folder.File("prefs/global.pref", "<GlobalSettings version=\"" + std::to_string(c.version) +
                                           "\" outputRefreshRate=\"25\" programChangeChannel=\"7\"/>");
    // Set to 9 first, so that a result of -1 proves that Load resets the channel when it does not
    // take it from the file.
    f.settings.SetDefaultMIDIProgramChangeChannel(9);
    EXPECT_TRUE(f.settings.Load());
    EXPECT_EQ(f.settings.GetOutputRefreshRate(), c.rate) << c.version;
    EXPECT_EQ(f.settings.GetDefaultMIDIProgramChangeChannel(), c.channel) << c.version;
  }
}

TEST(AudioPluginDefaultSettings, ADamagedOrForeignFileLeavesTheDefaultsAndSaysWhy) {
  // Some of these files hold good values beside the bad one, such as a rate of 30 next to channel
  // 99. They show that a refused file is refused whole and that nothing read before the fault
  // stays.
  const std::string cases[] = {
      "<GlobalSettings version=\"4\" outputRefreshRate=\"30\"><inputCC",  // truncated
      "<Preset version=\"4\" outputRefreshRate=\"30\"/>",                 // foreign root
      "not xml at all",
      "<GlobalSettings version=\"4\" outputRefreshRate=\"-1\" programChangeChannel=\"2\"/>",
      "<GlobalSettings version=\"4\" outputRefreshRate=\"30\" programChangeChannel=\"99\"/>",
      "<GlobalSettings version=\"x\" outputRefreshRate=\"30\"/>",
      // A CC setting out of range, after values that did read.
      "<GlobalSettings version=\"4\" outputRefreshRate=\"30\" programChangeChannel=\"5\">"
      "<inputCCSettings itemCount=\"2\"><item0 channel=\"3\" version=\"3\" number=\"4\" midiEnabled=\"1\" "
      "automationEnabled=\"1\" curve=\"Linear\" min=\"0\" max=\"1\" type=\"CC\"/></inputCCSettings>"
      "<outputCCSettings itemCount=\"1\"><item0 channel=\"-7\" version=\"3\" number=\"100000\" "
      "midiEnabled=\"0\" automationEnabled=\"0\" curve=\"Linear\" min=\"0\" max=\"1\" type=\"CC\"/>"
      "</outputCCSettings></GlobalSettings>",
  };
  for (const std::string& text : cases) {
    Fixture f;
    // The rate and the skin are moved off their defaults too, so the checks below prove that a
    // refused file brings the factory values back and does not merely leave things alone.
    f.settings.SetOutputRefreshRate(20.0);
    f.settings.SetSkinPath("/elsewhere.xml");
    // A file read before: a refused one must not leave its channel behind.
    f.settings.SetDefaultMIDIProgramChangeChannel(5);
    f.folder.File("prefs/global.pref", text);
    CLog log;
    EXPECT_FALSE(f.settings.Load(&log)) << text;
    EXPECT_EQ(f.settings.GetDefaultMIDIProgramChangeChannel(), -1) << text;
    // The expected settings come from the factory getters, so this test does not depend on what
    // the factory values are. In the last case the stored input channel 3 is valid, yet it must
    // give way to the factory setting because the output setting is refused.
    CMIDIController factory(2, 1);
    f.settings.GetFactoryInputCCSettings(factory.GetInputCCSettings());
    f.settings.GetFactoryOutputCCSettings(factory.GetOutputCCSettings());
    CMIDIController read(2, 1);
    f.settings.GetInputCCSettings(read.GetInputCCSettings());
    f.settings.GetOutputCCSettings(read.GetOutputCCSettings());
    EXPECT_TRUE(read.InputSetting(0).Equals(factory.InputSetting(0))) << text;
    EXPECT_TRUE(read.OutputSetting(0).Equals(factory.OutputSetting(0))) << text;
    EXPECT_EQ(f.settings.GetOutputRefreshRate(), 50.0) << text;
    EXPECT_EQ(Skin(f.settings), f.folder / "data/Skins/default.xml") << text;
    // Exactly one message for each refused file, whatever the fault.
    ASSERT_EQ(log.messages.size(), 1u) << text;
    EXPECT_NE(log.messages[0].find("global.pref"), std::string::npos);
  }
}

// The file is outside input: one that is no regular file or too large is
// refused at once, whole, and said with its name and why; one of many
// attributes reads in time. The deadline only proves that each ends.
TEST(AudioPluginDefaultSettings, AFileThatIsNoRegularFileOrTooLargeIsRefusedAndOneOfManyAttributesReads) {
  // Each case makes a file that could hold up a plain read: opening a FIFO for reading normally
  // waits for a writer, and /dev/zero has no end.
  struct Case {
    const char* name;
    const char* reason;
    std::function<void(const std::string&)> make;
  } const cases[] = {
      {"fifo", "not a regular file",
       [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
      {"link to /dev/zero", "not a regular file",
       [](const std::string& path) { ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0); }},
      {"sparse file past the bound", "larger than the limit of 64 MiB",
       [](const std::string& path) {
         // The file begins with a well-formed document and is then stretched to one byte past the
         // limit. The stream is a temporary, closed at the end of this statement, so its text is
         // in the file before truncate runs. If the beginning alone were used, the rate would be
         // 25 and not the 50 expected below.
         std::ofstream(path) << "<GlobalSettings version=\"4\" outputRefreshRate=\"25\"/>";
         ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(Serialization::kMaxXmlTextSize + 1)), 0);
       }},
  };
  for (const Case& c : cases) {
    Fixture f;
    // The folder must exist beforehand, because mkfifo, symlink and the output stream do not
    // create parent folders.
    std::filesystem::create_directories(f.folder / "prefs");
    c.make(f.folder / "prefs/global.pref");
    CLog log;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(f.settings.Load(&log)) << c.name;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << c.name;
    EXPECT_EQ(f.settings.GetOutputRefreshRate(), 50.0) << c.name;
    EXPECT_EQ(Skin(f.settings), f.folder / "data/Skins/default.xml") << c.name;
    ASSERT_EQ(log.messages.size(), 1u) << c.name;
    EXPECT_NE(log.messages[0].find(f.folder / "prefs/global.pref"), std::string::npos) << log.messages[0];
    EXPECT_NE(log.messages[0].find(c.reason), std::string::npos) << log.messages[0];
  }

  Fixture f;
  std::string extra;
  // Builds 100000 attributes with distinct names, x0 to x99999. They are put on three nested
  // elements, ahead of the attributes that count, so a slow lookup or duplicate check would have
  // to get past them all.
  for (int i = 0; i < 100000; ++i) extra += " x" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  f.folder.File("prefs/global.pref", "<GlobalSettings" + extra +
                                         " version=\"4\" outputRefreshRate=\"25\" programChangeChannel=\"7\">"
                                         "<inputCCSettings" +
                                         extra + "><item1" + extra +
                                         " channel=\"3\" version=\"3\" number=\"4\" midiEnabled=\"1\" "
                                         "automationEnabled=\"1\" curve=\"Linear\" min=\"0\" max=\"1\" "
                                         "type=\"CC\"/></inputCCSettings></GlobalSettings>");
  CLog log;
  const auto start = std::chrono::steady_clock::now();
  f.settings.Load(&log);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(f.settings.GetOutputRefreshRate(), 25.0);
  EXPECT_EQ(f.settings.GetDefaultMIDIProgramChangeChannel(), 7);
  CMIDIController read(2, 1);
  f.settings.GetInputCCSettings(read.GetInputCCSettings());
  // Only item1 is stored, so the item's name and not its position decides which setting it fills.
  EXPECT_EQ(read.InputSetting(1).GetChannel(), 3);
}

// A skin named outside the folders is said, not replaced silently.
TEST(AudioPluginDefaultSettings, ASkinOutsideTheDataAndUserSkinsFoldersGivesTheFactorySkin) {
  // Stored names are resolved against the data folder: "../docs/Skins/mine.xml" leaves it but
  // lands in the user's skins folder and is accepted, while "Skins/../../prefs/x.xml" starts
  // inside and ends outside both.
  const struct {
    const char* stored;
    const char* expected;  // relative to the test folder; null: the factory skin
  } cases[] = {
      {"Skins/other.xml", "data/Skins/other.xml"},
      {"../docs/Skins/mine.xml", "docs/Skins/mine.xml"},
      {"../../../etc/passwd", nullptr},
      {"/etc/passwd", nullptr},
      {"Skins/../../prefs/x.xml", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    Fixture f;
    f.folder.File("prefs/global.pref",
                  std::string("<GlobalSettings version=\"4\" skinFile=\"") + c.stored + "\"/>");
    System::Testing::CDiagnosticRecorder diagnostics;
    // A refused skin does not refuse the file: Load still succeeds and only the skin falls back.
    EXPECT_TRUE(f.settings.Load());
    EXPECT_EQ(Skin(f.settings), f.folder / (c.expected ? c.expected : "data/Skins/default.xml")) << c.stored;
    // The message is expected once, and only for a name that is present and lies outside both
    // folders.
    const bool refused = c.expected == nullptr && *c.stored != '\0';
    EXPECT_EQ(diagnostics.Count(
                  std::string("the skin \"") + c.stored +
                  "\" lies outside the plug-in's data and user skins folders: the factory skin is shown"),
              refused ? 1 : 0)
        << c.stored << ::testing::PrintToString(diagnostics.texts);
  }
}

// The file holds one item for two inputs, plus an item7 that matches no setting. The Load
// succeeds, setting 0 takes the stored values and setting 1 keeps its factory number 1.
TEST(AudioPluginDefaultSettings, FewerStoredItemsUpdateTheFirstSettings) {
  Fixture f;
  f.folder.File(
      "prefs/global.pref",
      "<GlobalSettings version=\"4\"><inputCCSettings itemCount=\"1\"><item0 channel=\"9\" version=\"3\" "
      "number=\"70\" midiEnabled=\"true\" automationEnabled=\"0\" curve=\"Exp\" min=\"0\" max=\"1\" "
      "type=\"Note\"/><item7 channel=\"3\"/></inputCCSettings></GlobalSettings>");
  EXPECT_TRUE(f.settings.Load());
  CMIDIController copy(2, 1);
  f.settings.GetInputCCSettings(copy.GetInputCCSettings());
  EXPECT_EQ(copy.InputSetting(0).GetChannel(), 9);
  EXPECT_EQ(copy.InputSetting(0).GetEventType(), IMIDICCSetting::kNote);
  EXPECT_EQ(copy.InputSetting(1).GetControlNumber(), 1);  // factory value
}

TEST(AudioPluginDefaultSettings, ASaveThatCannotWriteReportsFailureAndKeepsTheOldFile) {
  Fixture f;
  ASSERT_TRUE(f.settings.Save());
  // Kept to show, after the failed saves below, that the file is still the one written here, byte
  // for byte.
  const std::string before = ReadFile(f.folder / "prefs/global.pref");
  f.settings.SetOutputRefreshRate(10.0);
  CLog log;

  // Writes that the system refuses part-way (a file size limit, which binds
  // every user).
  struct rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit small = saved;
  // Only the soft limit is lowered, so that it can be raised again afterwards; 64 bytes is less
  // than the settings file needs.
  small.rlim_cur = 64;
  // By default the system ends a process that exceeds the limit with this signal. Ignored, it lets
  // the write fail with an error that Save can report.
  std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  const bool written = f.settings.Save(&log);
  // Put back before any expectation runs, since the limit applies to every file the test process
  // writes, its own output included.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, SIG_DFL);
  EXPECT_FALSE(written);

  // A folder without write permission (binding unless the tests run as the
  // superuser).
  chmod((f.folder / "prefs").c_str(), 0500);
  const bool unwritable = access((f.folder / "prefs").c_str(), W_OK) != 0;
  if (unwritable) {
    EXPECT_FALSE(f.settings.Save(&log));
  }
  // Write permission is given back so that the temporary folder's contents can be removed at the
  // end.
  chmod((f.folder / "prefs").c_str(), 0700);

  EXPECT_EQ(ReadFile(f.folder / "prefs/global.pref"), before);
  // One message for each failed save: the one cut short by the size limit and, where the
  // permission binds, the one into the read-only folder.
  EXPECT_EQ(log.messages.size(), unwritable ? 2u : 1u);
  // The settings file must be the only entry in the folder: a failed save may not leave a partial
  // or temporary file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(f.folder / "prefs"),
                          std::filesystem::directory_iterator()),
            1);

  // A folder that cannot be made at all.
  f.folder.File("blocker", "x");
  // "blocker" is a regular file, so no folder can be created beneath it, not even by the
  // superuser.
  f.paths.SetSettingsFile(f.folder / "blocker/sub/global.pref");
  EXPECT_FALSE(f.settings.Save(&log));
}

// Controller numbers stay below 128 and run on into the next channel: input 199 becomes channel 2,
// number 199 - 128 = 71. Outputs are counted from 1, so output 0 has number 1 and output 127
// already wraps to channel 2, number 0.
TEST(AudioPluginDefaultSettings, FactoryControllersRunOverChannelsForLargePlugins) {
  System::Testing::CTempFolder folder;
  CTestPaths paths(folder.Path());
  CAudioPluginDefaultSettings settings(paths);
  CInfos inputs(200);
  CInfos outputs(130);
  settings.SetIOParams(inputs, outputs);
  CMIDIController controller(200, 130);
  settings.GetInputCCSettings(controller.GetInputCCSettings());
  settings.GetOutputCCSettings(controller.GetOutputCCSettings());
  EXPECT_EQ(controller.InputSetting(127).GetChannel(), 1);
  EXPECT_EQ(controller.InputSetting(127).GetControlNumber(), 127);
  EXPECT_EQ(controller.InputSetting(199).GetChannel(), 2);
  EXPECT_EQ(controller.InputSetting(199).GetControlNumber(), 71);
  EXPECT_EQ(controller.OutputSetting(0).GetChannel(), 1);
  EXPECT_EQ(controller.OutputSetting(0).GetControlNumber(), 1);
  EXPECT_EQ(controller.OutputSetting(127).GetChannel(), 2);
  EXPECT_EQ(controller.OutputSetting(127).GetControlNumber(), 0);
  EXPECT_FALSE(controller.OutputSetting(0).IsAutomationEnabled());
}

TEST(AudioPluginDefaultSettings, OnlyTheFirstLoadCountsAndOnlyRealChangesNotify) {
  System::Testing::CTempFolder folder;
  struct CConfig : TAudioPluginConfig<CTestPaths> {
    explicit CConfig(const std::string& root) : TAudioPluginConfig<CTestPaths>(root) {}
  } config(folder.Path());
  CInfos two(2), three(3), none(0);
  // The first call fixes the number of input settings at two; the second, with three inputs, must
  // change nothing.
  config.LoadDefaultSettings(two, none);
  config.LoadDefaultSettings(three, none);
  CMIDIController controller(3, 0);
  // The number 50 serves as a marker: a third default setting would overwrite it when the settings
  // are copied into the controller.
  controller.GetInputCCSettings().Item(2).SetControlNumber(50);
  config.GetDefaultSettings().GetInputCCSettings(controller.GetInputCCSettings());
  EXPECT_EQ(controller.InputSetting(2).GetControlNumber(), 50);  // only two defaults exist

  struct CCount : Core::ICommand {
    void Execute() override { ++count; }
    int count = 0;
  } rate;
  config.GetDefaultSettings().GetOutputRefreshRateChangedEvent().AddListener(rate);
  // Equal to the current rate, so the listener must not run; the change to 40 gives the single
  // call expected.
  config.GetDefaultSettings().SetOutputRefreshRate(50.0);
  config.GetDefaultSettings().SetOutputRefreshRate(40.0);
  EXPECT_EQ(rate.count, 1);
  // The listener is declared after the config and so destroyed before it; removing it here keeps
  // the event from referring to a dead object.
  config.GetDefaultSettings().GetOutputRefreshRateChangedEvent().RemoveListener(rate);
}
