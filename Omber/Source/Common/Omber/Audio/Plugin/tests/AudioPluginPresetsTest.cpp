/*
 * Runs preset handling through a whole plugin instance: listing the factory and user folders,
 * stepping, MIDI program changes, saving, refusing bad files, the default preset and the path kept
 * in a host's state. The tests write small preset files under the folder of their CTestSettings,
 * build a CHostDriver around a CGainFilter with the same settings, and check the outcome through
 * the current name, path, index and the value of parameter 1. Files that belong in the first
 * listing are written before the driver exists; files written later show what a rescan or a load
 * by path does.
 */
#include <Omber/Audio/Plugin/tests/support/HostDriver.h>
#include <Omber/Audio/Plugin/tests/support/TestFilters.h>
#include <Omber/Audio/Plugin/tests/support/TestSettings.h>
#include <Omber/CoreUtilities/DiagnosticLog.h>
#include <Omber/CoreUtilities/MemMessageLog.h>

#include <Omber/System/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace Omber;
using namespace Omber::Audio;
using namespace Omber::Audio::Plugin;
using Plugin::Testing::CGainFilter;
using Plugin::Testing::CHostDriver;
using Plugin::Testing::CTestSettings;

namespace {

// A preset file whose gain is `gain`.
void WritePreset(const std::string& path, double gain) {
  // An ofstream does not create folders and would fail here without a word, so the parents come
  // first.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before a test reads it. The gain goes into p1; p0, the bypass, is written as 0.
  std::ofstream(path) << "<Preset version=\"4\" MIDIInputDefault=\"1\" MIDIOutputDefault=\"1\">"
                      << "<inputParams count=\"2\" p0=\"0\" p1=\"" << gain << "\"/>"
                      << "<inputStrings count=\"1\" s0=\"gain\"/><model/></Preset>";
}

// Factory presets live in data/Presets and user presets in docs/Presets of the same settings
// folder. A name may carry sub-folders, as in "X/C.preset".
std::string Factory(const CTestSettings& settings, const char* name) {
  return settings.GetFolder() + "/data/Presets/" + name;
}

// An empty name gives the user folder itself, which the count of leftover files relies on.
std::string User(const CTestSettings& settings, const char* name) {
  return settings.GetFolder() + "/docs/Presets/" + name;
}

// The caller owns the array that the Build call returns; it is freed once the returned string has
// copied it. The result must not be null, since a std::string cannot be built from null.
std::string Name(CAudioPluginInternalsBase& internals) {
  std::unique_ptr<char[]> name(internals.BuildLastLoadedPresetName());
  return name.get();
}

std::string Path(CAudioPluginInternalsBase& internals) {
  std::unique_ptr<char[]> path(internals.BuildLastLoadedPresetFilePath());
  return path.get();
}

std::vector<std::string> Names(Containers::IVector<IPreset>& presets) {
  std::vector<std::string> names;
  for (int i = 0; i < presets.GetCount(); ++i) names.emplace_back(presets.Item(i).GetPresetName());
  return names;
}

// Parameter 1 is the gain in these tests, stored as p1 in a preset; parameter 0 is the bypass.
double Gain(CHostDriver& host) {
  return host.Inputs().Parameter(1).GetValue();
}

// Counts notifications and whether any came while the preset lock was held.
struct CPresetListener : Core::ICommand {
  explicit CPresetListener(CAudioPluginInternalsBase& internals) : internals(internals) {}
  void Execute() override {
    ++count;
    // The lock is asked about the thread that runs the notification, so this catches a sender that
    // notifies from inside its own locked section. The flag stays set once raised, while a test
    // may reset the count.
    if (internals.GetPresetLock().IsHeldByCurrentThread()) underLock = true;
  }
  CAudioPluginInternalsBase& internals;
  int count = 0;
  bool underLock = false;
};

}  // namespace

TEST(AudioPluginPresets, FoldersAreListedSubFoldersFirstAndSortedByName) {
  CTestSettings settings;
  WritePreset(Factory(settings, "B.preset"), 0.2);
  WritePreset(Factory(settings, "a.preset"), 0.3);
  WritePreset(Factory(settings, "X/C.preset"), 0.4);
  WritePreset(Factory(settings, "D.PRESET"), 0.5);
  CHostDriver host(Plugin::Testing::DataWithFilter(new CGainFilter()), "Test", &settings);
  CAudioPluginInternalsBase& internals = host.Internals();

  // C comes first because it is in sub-folder X. The root's own files follow with "B" before "a",
  // as capitals sort first; ignoring case would swap them. D.PRESET is not listed, so the
  // extension must match in case too.
  EXPECT_EQ(Names(internals.GetFactoryPresets()), (std::vector<std::string>{"C", "B", "a"}));
  Containers::IFolder<int>& tree = internals.GetFactoryPresetsTree();
  EXPECT_STREQ(tree.GetName(), "Factory Presets");
  // The tree holds indices into the flat list, not presets: the root has 1 and 2 (B and a), and X
  // has 0 (C).
  ASSERT_EQ(tree.GetItems().GetCount(), 2);
  EXPECT_EQ(tree.GetItems().Item(0), 1);
  EXPECT_EQ(tree.GetItems().Item(1), 2);
  ASSERT_EQ(tree.GetSubFolders().GetCount(), 1);
  EXPECT_STREQ(tree.GetSubFolders().Item(0).GetName(), "X");
  EXPECT_EQ(tree.GetSubFolders().Item(0).GetItems().Item(0), 0);

  // A new instance has no current preset; stepping wraps around the list.
  EXPECT_EQ(Name(internals), "Default Settings");
  EXPECT_EQ(internals.GetLastLoadedPresetIndex(), -1);
  // From -1 a step back lands on the last preset, index 2, which is "a"; the step forward from
  // there wraps to index 0, "C".
  EXPECT_TRUE(internals.PreviousPreset());
  EXPECT_EQ(Name(internals), "a");
  EXPECT_DOUBLE_EQ(Gain(host), 0.3);
  EXPECT_TRUE(internals.NextPreset());
  EXPECT_EQ(internals.GetLastLoadedPresetIndex(), 0);
  EXPECT_EQ(Name(internals), "C");
  EXPECT_DOUBLE_EQ(Gain(host), 0.4);
}

// User banks: one per top-level folder, then the files of the folder itself.
TEST(AudioPluginPresets, ProgramChangesPickPresetsFromBanks) {
  CTestSettings settings;
  WritePreset(Factory(settings, "F.preset"), 0.1);
  // An empty folder still takes a bank number, which moves Pads to bank 2 and the root's own files
  // to bank 3.
  std::filesystem::create_directories(User(settings, "Empty"));
  WritePreset(User(settings, "Pads/One.preset"), 0.2);
  WritePreset(User(settings, "Pads/Two.preset"), 0.3);
  WritePreset(User(settings, "Lead.preset"), 0.4);
  CHostDriver host(Plugin::Testing::DataWithFilter(new CGainFilter()), "Test", &settings);
  CAudioPluginInternalsBase& internals = host.Internals();
  EXPECT_EQ(Names(internals.GetUserPresets()), (std::vector<std::string>{"One", "Two", "Lead"}));

  struct Case {
    int bank, program;
    const char* name;  // null: nothing loads
    double gain;
    // The index runs over the factory presets first and then the user ones: F is 0, One 1, Two 2
    // and Lead 3, although Lead is at position 2 in the user list.
    int index;
  };
  // Bank 0 is the factory list, 1 is Empty, 2 is Pads, 3 the user root, and 4 is past the last
  // bank. 3/1 and 0/1 ask for a program past the end of a bank that has one preset.
  const Case cases[] = {
      {1, 0, nullptr, 0, 0}, {2, 1, "Two", 0.3, 2}, {0, 0, "F", 0.1, 0},   {3, 0, "Lead", 0.4, 3},
      {3, 1, nullptr, 0, 0}, {4, 0, nullptr, 0, 0}, {0, 1, nullptr, 0, 0}, {2, 0, "One", 0.2, 1},
  };
  for (const Case& c : cases) {
    // Taken anew for each case, because a miss must keep whatever the cases before it loaded: 3/1
    // follows Lead and has to leave Lead current. The gain and index of a null case are not
    // compared.
    const std::string before = Name(internals);
    internals.LoadMIDIProgram(c.bank, c.program);
    if (c.name == nullptr) {
      EXPECT_EQ(Name(internals), before) << c.bank << "/" << c.program;
      continue;
    }
    EXPECT_EQ(Name(internals), c.name);
    EXPECT_DOUBLE_EQ(Gain(host), c.gain);
    EXPECT_EQ(internals.GetLastLoadedPresetIndex(), c.index);
    EXPECT_EQ(internals.GetCurrentMIDIBank(), c.bank);
  }
}

// A program change sees presets added since the last scan, and never frees
// the preset objects the editor holds.
TEST(AudioPluginPresets, ProgramChangeLeavesTheListsTheEditorHolds) {
  CTestSettings settings;
  WritePreset(User(settings, "Bank/A.preset"), 0.2);
  CHostDriver host(Plugin::Testing::DataWithFilter(new CGainFilter()), "Test", &settings);
  CAudioPluginInternalsBase& internals = host.Internals();
  // A reference into the list, not a copy: if the program change rebuilt this list, the reference
  // would dangle.
  IPreset& held = internals.GetUserPresets().Item(0);
  WritePreset(User(settings, "Bank/B.preset"), 0.6);
  // B was written after the list was read, so it can only be found by looking at the folder again.
  // Bank 1 is the folder "Bank", and program 1 is its second file.
  internals.LoadMIDIProgram(1, 1);
  EXPECT_DOUBLE_EQ(Gain(host), 0.6);
  EXPECT_EQ(Name(internals), "B");
  EXPECT_EQ(internals.GetCurrentMIDIBank(), 1);
  // Comparing addresses proves that the same object is still in the list, not an equal one made by
  // a new scan; using it below shows that it still loads its file.
  EXPECT_EQ(&internals.GetUserPresets().Item(0), &held);
  EXPECT_STREQ(held.GetPresetName(), "A");
  held.UsePreset();
  EXPECT_DOUBLE_EQ(Gain(host), 0.2);
}

TEST(AudioPluginPresets, SavedPresetLoadsBackAndKeepsBypass) {
  CTestSettings settings;
  CHostDriver host(Plugin::Testing::DataWithFilter(new CGainFilter()), "Test", &settings);
  CAudioPluginInternalsBase& internals = host.Internals();
  CPresetListener listener(internals);
  internals.GetPresetChangedEvent().AddListener(listener);

  host.SetParameter(1, 0.5);
  // Bypass is on during the save and off before the load, so a load that applied the stored bypass
  // would turn it on again.
  host.SetParameter(0, 1.0);
  const std::string path = User(settings, "Warm.preset");
  ASSERT_TRUE(internals.SavePreset(path.c_str(), nullptr)) << internals.GetLastError();
  EXPECT_EQ(Name(internals), "Warm");
  EXPECT_EQ(Path(internals), path);
  EXPECT_EQ(internals.GetLastLoadedPresetIndex(), 0);
  EXPECT_EQ(Names(internals.GetUserPresets()), (std::vector<std::string>{"Warm"}));
  std::ifstream file(path);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find("progName"), std::string::npos);
  EXPECT_NE(text.find("<Preset version=\"4\""), std::string::npos);
  // A user's document, with the mode the user's new files get; saved again, it keeps its own.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  // With a mask of 022 this is 0644. A save that went through a private temporary file with mode
  // 0600 and kept that mode would fail here.
  EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(internals.SavePreset(path.c_str(), nullptr)) << internals.GetLastError();
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);

  host.SetParameter(1, 1.5);
  host.SetParameter(0, 0.0);
  // Drops whatever the saves and parameter changes notified, so that the count below belongs to
  // the load alone.
  listener.count = 0;
  ASSERT_TRUE(internals.LoadPreset(path.c_str(), nullptr));
  EXPECT_DOUBLE_EQ(Gain(host), 0.5);
  EXPECT_DOUBLE_EQ(host.Inputs().Parameter(0).GetValue(), 0.0);
  EXPECT_EQ(listener.count, 2);
  EXPECT_FALSE(listener.underLock);
  // The listener is destroyed before the host, so it leaves the event while both still exist.
  internals.GetPresetChangedEvent().RemoveListener(listener);
}

// A failed save reports it and changes nothing; damaged and foreign presets
// are refused with nothing changed.
TEST(AudioPluginPresets, FailedSavesAndBadFilesChangeNothing) {
  CTestSettings settings;
  CHostDriver host(Plugin::Testing::DataWithFilter(new CGainFilter()), "Test", &settings);
  CAudioPluginInternalsBase& internals = host.Internals();
  const std::string good = User(settings, "Good.preset");
  WritePreset(good, 0.7);
  ASSERT_TRUE(internals.LoadPreset(good.c_str(), nullptr));
  // Moves the gain away from the file's 0.7, so that both a reload of Good and a partly applied
  // bad file, which holds 0.1, would show.
  host.SetParameter(1, 1.25);

  const std::string missingFolder = User(settings, "No/Such/Folder/X.preset");
  // Saving does not create missing folders, and the current preset stays the one loaded before.
  EXPECT_FALSE(internals.SavePreset(missingFolder.c_str(), nullptr));
  EXPECT_NE(std::string(internals.GetLastError()).find("X.preset"), std::string::npos);
  EXPECT_EQ(Name(internals), "Good");
  EXPECT_EQ(Path(internals), good);

  const std::string truncated = User(settings, "Truncated.preset");
  const std::string foreign = User(settings, "Foreign.preset");
  std::ofstream(truncated) << "<Preset version=\"4\"><inputParams count=\"2\" p1=\"0.1\"";
  std::ofstream(foreign) << "<Skin version=\"4\"><inputParams count=\"2\" p1=\"0.1\"/></Skin>";
  // A FIFO and a link to /dev/zero are refused before a byte is read.
  System::Testing::CTempFolder special;
  const std::string fifo = special / "Fifo.preset";
  const std::string zero = special / "Zero.preset";
  // Opening a FIFO for reading can block until a writer comes, and /dev/zero never ends, so a
  // loader that tried to read either could hang. Both are kept outside the user folder and do not
  // enter the file count below.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
  for (const std::string& path : {truncated, foreign, User(settings, "Missing.preset"), fifo, zero}) {
    // Each refusal is said on the diagnostic log, once, with its reason.
    CoreUtilities::CMemMessageLog said;
    // The log is installed for this one call and removed before the local object dies at the end
    // of the pass. The check between is an EXPECT, so a failure does not return with the pointer
    // still set.
    CoreUtilities::SetDiagnosticLog(&said);
    EXPECT_FALSE(internals.LoadPreset(path.c_str(), nullptr)) << path;
    CoreUtilities::SetDiagnosticLog(nullptr);
    EXPECT_NE(std::string(internals.GetLastError()).find(path), std::string::npos)
        << internals.GetLastError();
    ASSERT_EQ(said.GetMessagesCount(Core::IMessageLog::kWarning), 1) << path;
    EXPECT_EQ(std::string(said.GetMessages().back().text.GetChar()),
              std::string("Preset not loaded: ") + internals.GetLastError());
    EXPECT_DOUBLE_EQ(Gain(host), 1.25);
    EXPECT_EQ(Name(internals), "Good");
    EXPECT_EQ(Path(internals), good);
  }
  // The good file was replaced whole or not at all: no temporary file is left.
  ASSERT_TRUE(internals.SavePreset(good.c_str(), nullptr));
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(User(settings, ""))) {
    (void)entry;
    ++files;
  }
  // Good, Truncated and Foreign. Missing was never written, and a folder "No" left by the failed
  // save would count as a fourth entry.
  EXPECT_EQ(files, 3);
}

TEST(AudioPluginPresets, DefaultPresetIsSavedLoadedAndReset) {
  CTestSettings settings;
  WritePreset(Factory(settings, "Default.preset"), 0.4);
  CHostDriver host(Plugin::Testing::DataWithFilter(new CGainFilter()), "Test", &settings);
  CAudioPluginInternalsBase& internals = host.Internals();
  // There is no default in the user folder yet, so the factory file supplies 0.4.
  EXPECT_TRUE(internals.LoadDefaultPreset());
  EXPECT_DOUBLE_EQ(Gain(host), 0.4);
  internals.GetMIDIProgramChangeChannel().SetValue(5);

  host.SetParameter(1, 1.75);
  // Writes the user's own Default.preset, which from then on is preferred to the factory one: the
  // next load gives 1.75, not 0.4.
  ASSERT_TRUE(internals.SaveAsDefaultPreset());
  EXPECT_EQ(Name(internals), "Default");
  host.SetParameter(1, 0.5);
  internals.GetMIDIProgramChangeChannel().SetValue(7);
  EXPECT_TRUE(internals.LoadDefaultPreset());
  EXPECT_DOUBLE_EQ(Gain(host), 1.75);
  // The channel was 5 at the save and 7 before the load, so the default preset carries it along
  // with the inputs.
  EXPECT_EQ(internals.GetMIDIProgramChangeChannel().GetValue(), 5);

  // Removes the user's file, which lets the factory default show through again.
  internals.ResetDefaultPreset();
  EXPECT_FALSE(std::filesystem::exists(User(settings, "Default.preset")));
  EXPECT_TRUE(internals.LoadDefaultPreset());
  EXPECT_DOUBLE_EQ(Gain(host), 0.4);
}

TEST(AudioPluginPresets, WithoutDefaultPresetInputsGoBackToDefaults) {
  CTestSettings settings;
  CHostDriver host(Plugin::Testing::DataWithFilter(new CGainFilter()), "Test", &settings);
  host.SetParameter(1, 0.3);
  host.Internals().GetInputStrings().Factory(0).SetValue("other");
  // Having no default file at all is not a failure: the load succeeds and puts the filter's own
  // defaults back, gain 1.0 and text "gain".
  EXPECT_TRUE(host.Internals().LoadDefaultPreset());
  EXPECT_DOUBLE_EQ(Gain(host), 1.0);
  EXPECT_EQ(Name(host.Internals()), "Default Settings");
  std::unique_ptr<char[]> name(host.Internals().GetInputStrings().Factory(0).BuildValue());
  EXPECT_STREQ(name.get(), "gain");
}

// A state restored by the host brings back the preset's path relative to its
// folder, and with it the preset's index and name.
TEST(AudioPluginPresets, StateKeepsThePresetPathRelativeToItsFolder) {
  CTestSettings settings;
  WritePreset(User(settings, "Sub/A.preset"), 0.6);
  CHostDriver host(Plugin::Testing::DataWithFilter(new CGainFilter()), "Test", &settings);
  // With no current preset, a step forward takes index 0, the only preset here.
  ASSERT_TRUE(host.Internals().NextPreset());
  std::string state;
  ASSERT_TRUE(host.SaveState(state));
  EXPECT_NE(state.find("currentPresetFilePath=\"Sub/A.preset\" currentPresetFileRoot=\"1\""),
            std::string::npos);

  CHostDriver other(Plugin::Testing::DataWithFilter(new CGainFilter()), "Test", &settings);
  ASSERT_TRUE(other.RestoreState(state));
  // The state holds only "Sub/A.preset" and a root number; the full path is put together again
  // from the user folder of the instance that reads it.
  EXPECT_EQ(Path(other.Internals()), User(settings, "Sub/A.preset"));
  EXPECT_EQ(Name(other.Internals()), "A");
  EXPECT_EQ(other.Internals().GetLastLoadedPresetIndex(), 0);
  EXPECT_DOUBLE_EQ(Gain(other), 0.6);
}
