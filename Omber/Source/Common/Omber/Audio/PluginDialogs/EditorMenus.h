#pragma once
// The editor's two pop-up menus, built anew at each opening and destroyed
// when the pop-up returns: the presets menu (factory and user presets as a
// tree of banks, numbered "%.3d/%.3d - " for MIDI program changes when they
// are on, the program change channel and the preset file commands) and the
// main menu (the presets sub-menu, the preset's skin choice, undo and redo,
// the settings dialogs, the documents and the about box).
//
// The editor supplies what the menus read and run through IEditorMenuHost:
// its action objects by label (added without ownership), its presets
// manager and program change channel, its skin commands and paths.
//
// Thread safety: editor (GUI) thread only; the pop-up is modal and runs the
// chosen item's action before it returns.

#include <Omber/Audio/Plugin/AudioPlugin.h>
#include <Omber/Containers/Folder.h>
#include <Omber/Core/CharString.h>
#include <Omber/Core/Value.h>
#include <Omber/DataModel/Objects/Action.h>
#include <Omber/GUI/Native/Menu.h>
#include <Omber/GUI/WidgetBase.h>

namespace Omber::Audio::Plugin {

// A skin file found on disk: its display name and full path.
struct SkinFile {
  Core::CCharString name;
  Core::CCharString path;
};
using SkinFolder = Containers::Folder<SkinFile, SkinFile>;

// What the menus need of the editor.
class IEditorMenuHost {
 public:
  // The instance's presets manager, or null.
  virtual IPresetsManager* GetPresetsManager() = 0;
  // The instance's MIDI program change channel value, or null.
  virtual Core::TIValue<int>* GetProgramChangeChannel() = 0;
  // Whether the instance has a serializer (the preset file commands).
  virtual bool HasSerializer() = 0;
  // The factory presets field of the features: not 0 puts the factory
  // presets at the root of the menu.
  virtual int GetFactoryPresetsField() = 0;
  // The editor's action object of that label ("Undo", "Preset Settings...",
  // the preset actions "Load...", "Revert"...), null when it has none.
  virtual DataModel::Objects::IConstAction* GetAction(const char* label) = 0;
  // Loads a preset as the editor's preset loading does.
  virtual void UsePreset(IPreset* preset) = 0;
  virtual void SetMIDIProgramChangeChannelAndSave(int channel) = 0;

  // The skins feature of the features record.
  virtual bool AreSkinsEnabled() = 0;
  virtual bool UsesGlobalSkin() = 0;
  // Null when the instance has no data paths.
  virtual const char* GetFactorySkinsPath() = 0;
  virtual const char* GetUserSkinsPath() = 0;
  virtual const char* GetManualFilePath() = 0;
  virtual const char* GetLegalInfoPath() = 0;
  // Adds one item (or sub-menu) per skin of the folder; answers how many.
  virtual int AppendSkinItemsToMenu(GUI::IMenu& menu, SkinFolder& folder) = 0;
  virtual void LoadPresetSkin() = 0;
  virtual void SetCurrentSkinAsGlobal() = 0;
  virtual void UnloadPresetSkin() = 0;
  // The product's manufacturer and the maker name of the editor's
  // configuration; "Check for Updates" shows when they are equal.
  virtual const char* GetManufacturerName() = 0;
  virtual const char* GetMakerName() = 0;
  virtual ~IEditorMenuHost() = default;
};

// Fills `folder` from the folder at `path`, names sorted without their
// extension; with sub-folders, one level of them (2 or more skins a
// sub-folder, exactly 1 an item named after the folder). Only files ending
// exactly in ".xml" count. Answers the number of skins found.
int ScanSkins(const char* path, SkinFolder& folder, bool withSubFolders);

// Adds the entries of a preset tree to `menu`: its sub-folders as sub-menus,
// then its presets (checked when at `current`), numbered "%.3d/%.3d - " by
// bank and program when the bank is not -1 and the program at most 127.
// Answers how many presets this call numbered.
int PopulatePresetBankMenu(IEditorMenuHost& host, GUI::IMenu& menu, Containers::IFolder<int>& tree,
                           Containers::IVector<IPreset>& presets, int bank, int program, int current,
                           bool bankPerSubFolder);
// Adds one sub-menu for a preset tree ("%.3d - " and the bank before its
// name when the bank is not -1; a disabled "(None)" when empty) and fills it.
int AddPresetBankMenu(IEditorMenuHost& host, GUI::IMenu& menu, Containers::IFolder<int>& tree,
                      Containers::IVector<IPreset>& presets, int bank, int program, int current);

// The entries of the presets menu.
void FillPresetsMenu(IEditorMenuHost& host, GUI::IMenu& menu);
// The main menu's entries; `skinMenu`, `presetsMenu` and the local skin
// actions must live until the pop-up returns (OpenMainMenu keeps them).
void OpenMainMenu(IEditorMenuHost& host, GUI::IWidget& widget);
void OpenPresetsMenu(IEditorMenuHost& host, GUI::IWidget& widget);

}  // namespace Omber::Audio::Plugin
