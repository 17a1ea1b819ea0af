/*
 * Builds the presets and main pop-ups from what IEditorMenuHost reports at that moment, and scans
 * folders for skins to offer. The two Open functions keep the pop-up on the stack, fill it and
 * block in Popup. FillPresetsMenu serves both: it hands the factory and user trees to
 * PopulatePresetBankMenu and AddPresetBankMenu, which call each other to go down a tree while bank
 * and program travel along by value. The trees hold indices into the manager's preset lists, so
 * each index is checked before use.
 */
#include <Omber/Audio/PluginDialogs/EditorMenus.h>
#include <Omber/CoreUtilities/CharUtils.h>
#include <Omber/GUI/Native/OSUtils.h>
#include <Omber/GUI/Native/PopupMenu.h>
#include <Omber/System/DirectoryWalker.h>
#include <Omber/System/FilePath.h>
#include <Omber/System/FileUtils.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace Omber::Audio::Plugin {

namespace {

// Lets a menu action run a lambda. The lambdas made below capture the host by reference, so a
// command must not outlive the host.
class CCallCommand : public Core::ICommand {
 public:
  explicit CCallCommand(std::function<void()> call) : call_(std::move(call)) {}
  void Execute() override { call_(); }

 private:
  std::function<void()> call_;
};

// An owned action named `name` that calls `call`.
DataModel::Objects::CAction* NewAction(const char* name, std::function<void()> call) {
  // The action owns the command, but nothing here owns the action: the caller must pass it to a
  // menu as kOwned or hold it in a unique_ptr.
  auto* action = new DataModel::Objects::CAction(new CCallCommand(std::move(call)), Core::kOwned);
  action->GetActionInfo().SetName(name);
  return action;
}

void AddHostAction(IEditorMenuHost& host, GUI::IMenu& menu, const char* label) {
  // A label for which the host has no action adds no item at all, rather than a disabled one.
  if (DataModel::Objects::IConstAction* action = host.GetAction(label))
    menu.AddItem(*action, Core::kNotOwned, nullptr);
}

// Takes over a text allocated with new[] and frees it; null gives an empty string. The caller's
// pointer is dangling afterwards.
std::string Owned(char* text) {
  std::string result = text != nullptr ? text : "";
  delete[] text;
  return result;
}

bool Exists(const char* path) {
  return path != nullptr && path[0] != '\0' && System::FileUtils::FileExists(path);
}

}  // namespace

int ScanSkins(const char* path, SkinFolder& folder, bool withSubFolders) {
  if (path == nullptr) return 0;
  int count = 0;
  System::CSortedDirectoryWalker walker(path, System::kSortByNameNoExtension);
  for (walker.First(); !walker.IsNull(); walker.Next()) {
    const char* entry = walker.Item();
    System::CFilePath full(path);
    full.Down(entry);
    std::string name = Owned(System::CFilePath(entry).BuildFileNoExtension());
    CoreUtilities::CharUtils::Capitalize(name.data());
    if (walker.IsDirectoryItem() && withSubFolders) {
      // These two entries lead back to this folder and its parent, so they are passed over before
      // the nested scan.
      if (std::strcmp(entry, ".") == 0 || std::strcmp(entry, "..") == 0) continue;
      SkinFolder sub(name.c_str());
      // Passing false stops the descent after one level. The skins are gathered in a folder of
      // their own first, because their number decides how they are added.
      const int found = ScanSkins(full.GetChar(), sub, false);
      auto& items = folder.GetItemsCollection();
      // Example: a sub-folder "Dark" with two skins becomes a sub-folder; with only "main.xml" it
      // becomes one item called "Dark" that points to main.xml; with no skin it leaves no entry.
      if (found >= 2) {
        auto& subFolders = folder.GetSubFoldersCollection();
        subFolders.SetCount(subFolders.GetCount() + 1);
        subFolders[subFolders.GetCount() - 1] = sub;
      } else if (found == 1) {
        items.SetCount(items.GetCount() + 1);
        // Index 0 exists here, since the nested scan appends one item for each skin it counts.
        items[items.GetCount() - 1] = SkinFile{name.c_str(), sub.GetItemsCollection()[0].path};
      }
      count += found;
    } else {
      if (Owned(System::CFilePath(entry).BuildExtension()) != ".xml") continue;
      auto& items = folder.GetItemsCollection();
      items.SetCount(items.GetCount() + 1);
      items[items.GetCount() - 1] = SkinFile{name.c_str(), full.GetChar()};
      ++count;
    }
  }
  return count;
}

int PopulatePresetBankMenu(IEditorMenuHost& host, GUI::IMenu& menu, Containers::IFolder<int>& tree,
                           Containers::IVector<IPreset>& presets, int bank, int program, int current,
                           bool bankPerSubFolder) {
  int numbered = 0;
  auto& subFolders = tree.GetSubFolders();
  // Sub-folders take their program numbers before the presets of this level. Inside one bank,
  // sub-menus with 3 and 4 presets leave program 7 for the next preset.
  for (int i = 0; i < subFolders.GetCount(); ++i) {
    const int count = AddPresetBankMenu(host, menu, subFolders.Item(i), presets, bank, program, current);
    if (bankPerSubFolder && bank != -1) {
      // Each sub-folder uses up a whole bank. Starting at bank 1, two sub-folders get banks 1 and
      // 2, and the loose presets after them start at "003/000". Their counts stay out of the
      // result, as they took no programs from the bank that goes on here.
      ++bank;
      program = 0;
    } else {
      program += count;
      numbered += count;
    }
  }
  auto& items = tree.GetItems();
  for (int i = 0; i < items.GetCount(); ++i) {
    const int index = items.Item(i);
    // An index outside the list is skipped without using up a program number, so the numbering has
    // no gap.
    if (index < 0 || index >= presets.GetCount()) continue;
    IPreset* preset = &presets.Item(index);
    const char* presetName = preset->GetPresetName();
    std::string name;
    // MIDI programs run from 0 to 127. The 129th preset of a bank has program 128, so it is listed
    // by name alone but can still be chosen.
    if (bank != -1 && program <= 127) {
      char prefix[32];
      std::snprintf(prefix, sizeof prefix, "%.3d/%.3d - ", bank, program);
      name = prefix;
    }
    name += presetName != nullptr ? presetName : "";
    // The menu owns the action, while the lambda keeps a plain pointer to the preset, which must
    // stay valid until the menu is gone.
    const int item = menu.AddItem(*NewAction(name.c_str(), [&host, preset] { host.UsePreset(preset); }),
                                  Core::kOwned, nullptr);
    if (index == current) menu.CheckItem(item, true);
    ++numbered;
    ++program;
  }
  return numbered;
}

int AddPresetBankMenu(IEditorMenuHost& host, GUI::IMenu& menu, Containers::IFolder<int>& tree,
                      Containers::IVector<IPreset>& presets, int bank, int program, int current) {
  std::string name;
  if (bank != -1) {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%.3d - ", bank);
    name = prefix;
  }
  name += tree.GetName() != nullptr ? tree.GetName() : "";
  auto* sub = new GUI::CMenu(name.c_str());
  // The parent menu owns the sub-menu from here on; the pointer is still used below to fill it.
  menu.AddSubMenuItem(*sub, Core::kOwned);
  if (tree.GetSubFolders().GetCount() == 0 && tree.GetItems().GetCount() == 0) {
    sub->EnableItem(sub->AddItem("(None)", nullptr), false);
    return 0;
  }
  // With false, nested folders share this bank and continue its program numbers instead of opening
  // banks of their own.
  return PopulatePresetBankMenu(host, *sub, tree, presets, bank, program, current, false);
}

void FillPresetsMenu(IEditorMenuHost& host, GUI::IMenu& menu) {
  IPresetsManager* manager = host.GetPresetsManager();
  if (manager == nullptr) return;
  Core::TIValue<int>* channel = host.GetProgramChangeChannel();
  // Channel -1 is "Disabled". The bank then stays -1 as well, which switches off the number
  // prefixes; otherwise factory presets use bank 0 and user presets start at bank 1.
  const bool programChanges = channel != nullptr && channel->GetValue() >= 0;
  Containers::IVector<IPreset>& factory = manager->GetFactoryPresets();
  Containers::IVector<IPreset>& user = manager->GetUserPresets();
  if (factory.GetCount() == 0 && user.GetCount() == 0)
    menu.EnableItem(menu.AddItem("(None)", nullptr), false);
  manager->RefreshUserPresets();
  int current = manager->GetLastLoadedPresetIndex();
  if (factory.GetCount() > 0) {
    const int bank = programChanges ? 0 : -1;
    if (host.GetFactoryPresetsField() != 0)
      PopulatePresetBankMenu(host, menu, manager->GetFactoryPresetsTree(), factory, bank, 0, current, false);
    else
      AddPresetBankMenu(host, menu, manager->GetFactoryPresetsTree(), factory, bank, 0, current);
    // The manager's index counts factory presets first. With 10 factory presets, 12 becomes user
    // preset 2, while 4 becomes -6 and checks nothing in the user list.
    current -= factory.GetCount();
  }
  PopulatePresetBankMenu(host, menu, manager->GetUserPresetsTree(), user, programChanges ? 1 : -1, 0, current,
                         true);
  menu.AddSeparator();
  if (channel != nullptr) {
    auto* sub = new GUI::CMenu("MIDI Program Change");
    // Items are added from -1 upwards, so an item's position is its value plus 1. The check mark
    // set after the loop relies on this.
    for (int value = -1; value <= 16; ++value) {
      char label[32];
      if (value == -1)
        std::snprintf(label, sizeof label, "Disabled");
      else if (value == 0)
        std::snprintf(label, sizeof label, "All Channels");
      else
        std::snprintf(label, sizeof label, "Channel %d", value);
      sub->AddItem(*NewAction(label, [&host, value] { host.SetMIDIProgramChangeChannelAndSave(value); }),
                   Core::kOwned, nullptr);
    }
    // A restored channel may lie outside the 18 items: the nearest is checked.
    sub->CheckItem(std::clamp(channel->GetValue(), -1, 16) + 1, true);
    menu.AddSubMenuItem(*sub, Core::kOwned);
    menu.AddSeparator();
  }
  if (host.HasSerializer()) {
    for (const char* label : {"Load...", "Revert", "Save", "Save As..."}) AddHostAction(host, menu, label);
    menu.AddSeparator();
    for (const char* label : {"Copy", "Paste"}) AddHostAction(host, menu, label);
    menu.AddSeparator();
    for (const char* label : {"Save As User Default", "Clear User Default"}) AddHostAction(host, menu, label);
  }
}

void OpenMainMenu(IEditorMenuHost& host, GUI::IWidget& widget) {
  // These three actions are added without ownership. They are declared before the menus, so they
  // are destroyed after them.
  std::unique_ptr<DataModel::Objects::CAction> load(NewAction("Load...", [&host] { host.LoadPresetSkin(); }));
  std::unique_ptr<DataModel::Objects::CAction> saveGlobal(
      NewAction("Save As Global Skin", [&host] { host.SetCurrentSkinAsGlobal(); }));
  std::unique_ptr<DataModel::Objects::CAction> useGlobal(
      NewAction("Use Global Skin", [&host] { host.UnloadPresetSkin(); }));
  const bool usesGlobal = host.UsesGlobalSkin();
  // When the global skin is already in use, both actions are disabled; "Use Global Skin" then
  // stays in the menu with a check mark.
  useGlobal->Enable(!usesGlobal);
  saveGlobal->Enable(!usesGlobal);

  // The sub-menus outlive the pop-up that refers to them.
  GUI::CMenu presets("Presets");
  GUI::CMenu skinMenu("Preset Skin");
  GUI::CPopupMenu popup;
  SkinFolder factorySkins;
  SkinFolder userSkins;
  // The cursor is read before the presets are refreshed and the skin folders scanned, so the
  // pop-up's position does not depend on how long that takes.
  const Core::C2DPoint at = GUI::OSUtils::GetMouseCursorPosition(widget.GetOSRef());

  if (host.GetPresetsManager() != nullptr) {
    popup.AddSubMenuItem(presets, Core::kNotOwned);
    FillPresetsMenu(host, presets);
    popup.AddSeparator();
  }
  if (host.AreSkinsEnabled()) {
    const char* factoryPath = host.GetFactorySkinsPath();
    const char* userPath = host.GetUserSkinsPath();
    if (factoryPath != nullptr || userPath != nullptr) {
      // A null path scans as 0 skins, so either folder may be missing. Only the user folder is
      // searched for sub-folders.
      const int found = ScanSkins(factoryPath, factorySkins, false) + ScanSkins(userPath, userSkins, true);
      if (found > 0) {
        if (host.AppendSkinItemsToMenu(skinMenu, factorySkins) > 0) skinMenu.AddSeparator();
        if (host.AppendSkinItemsToMenu(skinMenu, userSkins) > 0) skinMenu.AddSeparator();
      }
    }
    skinMenu.CheckItem(skinMenu.AddItem(*useGlobal, Core::kNotOwned, nullptr), usesGlobal);
    skinMenu.AddItem(*load, Core::kNotOwned, nullptr);
    skinMenu.AddSeparator();
    skinMenu.AddItem(*saveGlobal, Core::kNotOwned, nullptr);
    popup.AddSubMenuItem(skinMenu, Core::kNotOwned);
    popup.AddSeparator();
  }
  AddHostAction(host, popup, "Undo");
  AddHostAction(host, popup, "Redo");
  popup.AddSeparator();
  AddHostAction(host, popup, "Preset Settings...");
  AddHostAction(host, popup, "Global Settings...");
  popup.AddSeparator();
  if (Exists(host.GetManualFilePath())) AddHostAction(host, popup, "User Manual");
  const char* maker = host.GetMakerName();
  const char* manufacturer = host.GetManufacturerName();
  if (maker != nullptr && manufacturer != nullptr && std::strcmp(maker, manufacturer) == 0) {
    AddHostAction(host, popup, "Check for Updates");
    popup.AddSeparator();
  }
  if (Exists(host.GetLegalInfoPath())) AddHostAction(host, popup, "Legal Information");
  AddHostAction(host, popup, "About");
  popup.Popup(widget, at);
}

void OpenPresetsMenu(IEditorMenuHost& host, GUI::IWidget& widget) {
  GUI::CPopupMenu popup;
  const Core::C2DPoint at = GUI::OSUtils::GetMouseCursorPosition(widget.GetOSRef());
  // The entries go straight into the pop-up here, whereas the main menu puts the same entries into
  // a sub-menu.
  FillPresetsMenu(host, popup);
  popup.Popup(widget, at);
}

}  // namespace Omber::Audio::Plugin
