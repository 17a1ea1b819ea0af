// The editor's menus over a scripted presets manager, shown through the null
// backend: the main menu's entries, the bank numbering of the presets menu,
// the program change channel and the skin folder scan.

#include <Omber/Audio/PluginDialogs/EditorMenus.h>
#include <Omber/GUI/tests/support/WidgetBench.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace Omber::Audio::Plugin {
namespace {

using GUI::Testing::CWidgetBench;
using pf::appkit::MenuItemInfo;
using pf::appkit::null::QueueMenuAnswer;
using pf::appkit::null::ShownMenus;
using Tree = Containers::Folder<int>;

// Feeds the editor's menus from in-memory presets and a host with switchable answers, then reads
// back what was shown. Presets live in flat lists, and the folder trees hold only indices into
// those lists. Opening a menu records it in ShownMenus and takes its choice from the answers
// queued beforehand, each a path of item positions. That script and record are shared by the whole
// process, so the fixture clears them around the tests. The skin scan is tested apart, on real
// files in a temporary folder.
class CPreset : public IPreset {
 public:
  CPreset() = default;
  explicit CPreset(std::string name) : name_(std::move(name)) {}
  const char* GetPresetName() const override { return name_.c_str(); }
  void UsePreset() override { ++uses; }
  int uses = 0;

 private:
  std::string name_;
};

// Each preset has its own allocation, so references from Item stay good while the list grows.
// Indices are not checked.
class CPresetList : public Containers::IVector<IPreset> {
 public:
  void Add(const std::string& name) { presets_.push_back(std::make_unique<CPreset>(name)); }
  int GetCount() const override { return static_cast<int>(presets_.size()); }
  const IPreset& Item(int index) const override { return *presets_[index]; }
  IPreset& Item(int index) override { return *presets_[index]; }

 private:
  std::vector<std::unique_ptr<CPreset>> presets_;
};

// Holds the lists and trees the menus read. Loading, saving and stepping are inert; only refreshes
// are counted, to show how often a menu asks for them.
class CPresets : public IPresetsManager {
 public:
  Containers::IVector<IPreset>& GetFactoryPresets() override { return factory; }
  Containers::IFolder<int>& GetFactoryPresetsTree() override { return factoryTree; }
  Containers::IVector<IPreset>& GetUserPresets() override { return user; }
  Containers::IFolder<int>& GetUserPresetsTree() override { return userTree; }
  void RefreshUserPresets() override { ++refreshes; }
  char* BuildLastLoadedPresetName() const override { return nullptr; }
  char* BuildLastLoadedPresetFilePath() const override { return nullptr; }
  int GetLastLoadedPresetIndex() const override { return last; }
  bool PreviousPreset() override { return false; }
  bool NextPreset() override { return false; }
  Core::IEventProvider& GetPresetChangedEvent() override { return changed; }
  void SetLastLoadedPresetFilePath(const char*) override {}
  bool SavePreset(const char*, const char*) override { return false; }
  bool LoadPreset(const char*, const char*) override { return false; }
  bool SaveAsDefaultPreset() override { return false; }
  bool LoadDefaultPreset() override { return false; }
  void ResetDefaultPreset() override {}

  CPresetList factory;
  Tree factoryTree;
  CPresetList user;
  Tree userTree;
  // A position over the factory presets followed by the user presets, or -1 for none. With 3
  // factory presets, 4 means user preset 4 - 3 = 1.
  int last = -1;
  int refreshes = 0;
  Core::CEventProvider changed;
};

// Presets named by their own index, added to the list and to `tree`.
void AddItems(CPresetList& list, Containers::IFolder<int>& tree, int count, const std::string& prefix) {
  // The cast is valid because the tests pass only Tree objects; the interface itself is not used
  // to grow the items.
  auto& items = static_cast<Tree&>(tree).GetItemsCollection();
  for (int i = 0; i < count; ++i) {
    list.Add(prefix + std::to_string(i));
    items.SetCount(items.GetCount() + 1);
    // The tree stores the position in the whole list, while the name counts from 0 in each call.
    // After two "A" presets, "B0" is stored as index 2.
    items[items.GetCount() - 1] = list.GetCount() - 1;
  }
}

// The returned reference points into the parent's collection. The tests fill each folder before
// adding its next sibling, because that addition grows the same collection.
Tree& AddFolder(Tree& tree, const char* name) {
  auto& folders = tree.GetSubFoldersCollection();
  folders.SetCount(folders.GetCount() + 1);
  folders[folders.GetCount() - 1].SetName(name);
  return folders[folders.GetCount() - 1];
}

class CHost : public IEditorMenuHost {
 public:
  // Each action is filed under the label it displays, so a menu title in an expected list is also
  // the key it was looked up by.
  CHost() {
    for (const char* label :
         {"Undo", "Redo", "Preset Settings...", "Global Settings...", "About", "User Manual",
          "Check for Updates", "Legal Information", "Load...", "Revert", "Save", "Save As...", "Copy",
          "Paste", "Save As User Default", "Clear User Default"}) {
      auto action = std::make_unique<DataModel::Objects::CAction>();
      action->GetActionInfo().SetName(label);
      actions[label] = std::move(action);
    }
  }
  IPresetsManager* GetPresetsManager() override { return hasPresets ? &presets : nullptr; }
  Core::TIValue<int>* GetProgramChangeChannel() override { return &channel; }
  bool HasSerializer() override { return serializer; }
  int GetFactoryPresetsField() override { return 2; }
  // An unknown label gives null rather than a new entry, which operator[] on the map would create.
  DataModel::Objects::IConstAction* GetAction(const char* label) override {
    auto it = actions.find(label);
    return it != actions.end() ? it->second.get() : nullptr;
  }
  void UsePreset(IPreset* preset) override { preset->UsePreset(); }
  // Writing the value back lets the next menu opened show the new channel as checked.
  void SetMIDIProgramChangeChannelAndSave(int value) override { channel.SetValue(value); }
  bool AreSkinsEnabled() override { return false; }
  bool UsesGlobalSkin() override { return true; }
  const char* GetFactorySkinsPath() override { return nullptr; }
  const char* GetUserSkinsPath() override { return nullptr; }
  const char* GetManualFilePath() override { return "/no/manual.pdf"; }
  const char* GetLegalInfoPath() override { return "/no/legal"; }
  int AppendSkinItemsToMenu(GUI::IMenu&, SkinFolder&) override { return 0; }
  void LoadPresetSkin() override {}
  void SetCurrentSkinAsGlobal() override {}
  void UnloadPresetSkin() override {}
  const char* GetManufacturerName() override { return "Someone"; }
  const char* GetMakerName() override { return "Us"; }

  CPresets presets;
  bool hasPresets = true;
  // Off by default; turning it on adds the load, save, copy and default entries to the presets
  // menu.
  bool serializer = false;
  Core::TValue<int> channel{0};
  std::map<std::string, std::unique_ptr<DataModel::Objects::CAction>> actions;
};

// Separators become "-", so one comparison covers the entries, their order and their grouping.
std::vector<std::string> Titles(const std::vector<MenuItemInfo>& items) {
  std::vector<std::string> titles;
  for (const auto& item : items) titles.push_back(item.separator ? "-" : item.title);
  return titles;
}

// Searches one level only, not the submenus. The result points into `items` and lives no longer
// than they do.
const MenuItemInfo* Find(const std::vector<MenuItemInfo>& items, const std::string& title) {
  for (const auto& item : items)
    if (item.title == title) return &item;
  return nullptr;
}

class EditorMenusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bench.IsReady());
    // An answer left over from another test would choose an item in the first menu opened here.
    pf::appkit::null::ClearMenuScript();
    pf::appkit::null::ClearShownMenus();
  }
  void TearDown() override { pf::appkit::null::ClearMenuScript(); }
  // The reference leads into the record of shown menus, so the tests read it before they open the
  // next one.
  const std::vector<MenuItemInfo>& ShowPresets() {
    OpenPresetsMenu(host, bench.GetContent());
    return ShownMenus().back().items;
  }

  CWidgetBench bench;
  CHost host;
};

TEST_F(EditorMenusTest, ThePlayersMainMenu) {
  AddItems(host.presets.factory, host.presets.factoryTree, 2, "F");
  OpenMainMenu(host, bench.GetContent());
  const auto& items = ShownMenus().back().items;
  // The host also has actions for the manual, the update check and the legal information, but this
  // menu is expected to end at "About".
  EXPECT_EQ(Titles(items),
            (std::vector<std::string>{"Presets", "-", "Undo", "Redo", "-", "Preset Settings...",
                                      "Global Settings...", "-", "About"}));
  EXPECT_TRUE(items[0].hasSubmenu);
  EXPECT_EQ(items[0].submenu[0].title, "000/000 - F0");
}

// All factory presets share bank 0, and each top user folder takes the next bank: "Mine" 1,
// "Theirs" 2, "Empty" 3. Programs start again at 0 in each bank.
TEST_F(EditorMenusTest, PresetsAreNumberedByBankAndProgram) {
  AddItems(host.presets.factory, host.presets.factoryTree, 3, "Factory ");
  Tree& first = AddFolder(host.presets.userTree, "Mine");
  AddItems(host.presets.user, first, 2, "A");
  Tree& second = AddFolder(host.presets.userTree, "Theirs");
  AddItems(host.presets.user, second, 2, "B");
  AddFolder(host.presets.userTree, "Empty");
  host.presets.last = 4;  // the second preset of "Mine"

  const auto& items = ShowPresets();
  // Items 0 to 2 are the factory presets and items 3 to 5 the user folders, in the order they were
  // added.
  EXPECT_EQ(items[2].title, "000/002 - Factory 2");
  ASSERT_EQ(items[4].title, "002 - Theirs");
  EXPECT_EQ(items[4].submenu[0].title, "002/000 - B0");
  EXPECT_TRUE(items[3].submenu[1].checked);
  // An empty folder still uses up a bank number and shows a disabled "(None)".
  EXPECT_EQ(items[5].title, "003 - Empty");
  EXPECT_EQ(Titles(items[5].submenu), std::vector<std::string>{"(None)"});
  EXPECT_FALSE(items[5].submenu[0].enabled);
  EXPECT_EQ(host.presets.refreshes, 1);

  // Choosing a preset loads it, also when it is the checked one.
  QueueMenuAnswer({3, 1});
  ShowPresets();
  QueueMenuAnswer({3, 1});
  ShowPresets();
  EXPECT_EQ(static_cast<CPreset&>(host.presets.user.Item(1)).uses, 2);

  // Without program changes nothing is numbered.
  host.channel.SetValue(-1);
  EXPECT_EQ(ShowPresets()[2].title, "Factory 2");
}

// Numbers follow the tree depth first and run on through the bank: B takes 0 to 2, then A's own
// presets 3 and 4, then the root preset 5.
TEST_F(EditorMenusTest, NestedFoldersNumberTheirSubFoldersFirst) {
  Tree& a = AddFolder(host.presets.factoryTree, "A");
  Tree& b = AddFolder(a, "B");
  AddItems(host.presets.factory, b, 3, "b");
  AddItems(host.presets.factory, a, 2, "a");
  AddItems(host.presets.factory, host.presets.factoryTree, 1, "root");
  const auto& items = ShowPresets();
  ASSERT_EQ(items[0].title, "000 - A");
  const auto& inA = items[0].submenu;
  EXPECT_EQ(Titles(inA[0].submenu),
            (std::vector<std::string>{"000/000 - b0", "000/001 - b1", "000/002 - b2"}));
  EXPECT_EQ(inA[1].title, "000/003 - a0");
  EXPECT_EQ(inA[2].title, "000/004 - a1");
  EXPECT_EQ(items[1].title, "000/005 - root0");

  // Past program 127 the names are plain: x0 takes program 6.
  AddItems(host.presets.factory, host.presets.factoryTree, 130, "x");
  // "A" and "root0" come first, so x0 is item 2 and x121 is item 123. Its program is 6 + 121 =
  // 127, the last that MIDI can address; x122 would need 128.
  EXPECT_EQ(ShowPresets()[2 + 121].title, "000/127 - x121");
  EXPECT_EQ(ShowPresets()[2 + 122].title, "x122");
}

// Out-of-range channels are drawn to the nearest choice: 40 checks "Channel 16" and -9 checks
// "Disabled". With no presets, the menu opens with a disabled "(None)".
TEST_F(EditorMenusTest, ProgramChangeChannelItemsAndTheEmptyMenu) {
  struct Case {
    int channel;
    const char* checked;
  } cases[] = {{5, "Channel 5"}, {-1, "Disabled"}, {0, "All Channels"}, {40, "Channel 16"}, {-9, "Disabled"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channel);
    host.channel.SetValue(c.channel);
    const auto& items = ShowPresets();
    EXPECT_EQ(items[0].title, "(None)");
    EXPECT_FALSE(items[0].enabled);
    const MenuItemInfo* programs = Find(items, "MIDI Program Change");
    ASSERT_NE(programs, nullptr);
    // "Disabled", "All Channels" and 16 channels make 18, and the loop below proves that exactly
    // the matching one is checked.
    ASSERT_EQ(programs->submenu.size(), 18u);
    for (const auto& item : programs->submenu) EXPECT_EQ(item.checked, item.title == c.checked) << item.title;
  }
  EXPECT_TRUE(ShowPresets()[0].title == "(None)");
  host.channel.SetValue(0);
  // Item 2 is the channel submenu, after "(None)" and a separator. Two entries precede "Channel
  // 1", so channel n is at n + 1 and position 6 sets 5.
  QueueMenuAnswer({2, 6});
  ShowPresets();
  EXPECT_EQ(host.channel.GetValue(), 5);
  EXPECT_TRUE(ShownMenus().back().items.size() > 2);

  host.serializer = true;
  EXPECT_EQ(Titles(ShowPresets()),
            (std::vector<std::string>{"(None)", "-", "MIDI Program Change", "-", "Load...", "Revert", "Save",
                                      "Save As...", "-", "Copy", "Paste", "-", "Save As User Default",
                                      "Clear User Default"}));
}

TEST(ScanSkins, NamesSortedCapitalisedAndOneLevelOfSubFolders) {
  System::Testing::CTempFolder temp;
  namespace fs = std::filesystem;
  const fs::path root(temp.Path());
  // Makes the parent folders first, since an ofstream creates a file but not its folder.
  auto touch = [](const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "<SKIN/>";
  };
  touch(root / "default.xml");
  touch(root / "dark.xml");
  touch(root / "LOUD.XML");
  touch(root / "notes.txt");
  touch(root / "blue" / "only.xml");
  touch(root / "green" / "one.xml");
  touch(root / "green" / "two.xml");
  touch(root / "green" / "deeper" / "three.xml");
  fs::create_directories(root / "empty");

  SkinFolder flat;
  // Only the lower-case .xml files of the root count: "LOUD.XML" and "notes.txt" are passed over,
  // and without sub-folders so are blue and green.
  EXPECT_EQ(ScanSkins(root.c_str(), flat, false), 2);
  ASSERT_EQ(flat.GetItemsCollection().GetCount(), 2);
  EXPECT_STREQ(flat.GetItemsCollection()[0].name, "Dark");
  EXPECT_STREQ(flat.GetItemsCollection()[1].name, "Default");

  SkinFolder deep;
  // Two root skins, one in blue and two in green make 5. The file in green/deeper is a level too
  // far down, and the empty folder adds nothing.
  EXPECT_EQ(ScanSkins(root.c_str(), deep, true), 5);
  const auto& items = deep.GetItemsCollection();
  // A folder with a single skin becomes an item named after the folder, with the path of the file
  // inside; two skins make green a real sub-folder.
  ASSERT_EQ(items.GetCount(), 3);
  EXPECT_STREQ(items[0].name, "Blue");
  EXPECT_EQ(std::string(items[0].path.GetChar()), (root / "blue" / "only.xml").string());
  ASSERT_EQ(deep.GetSubFoldersCollection().GetCount(), 1);
  EXPECT_STREQ(deep.GetSubFoldersCollection()[0].GetName(), "Green");
  EXPECT_EQ(deep.GetSubFoldersCollection()[0].GetItemsCollection().GetCount(), 2);

  SkinFolder missing;
  // A folder that does not exist scans as empty, with no error to handle.
  EXPECT_EQ(ScanSkins((root / "nowhere").c_str(), missing, true), 0);
}

}  // namespace
}  // namespace Omber::Audio::Plugin
