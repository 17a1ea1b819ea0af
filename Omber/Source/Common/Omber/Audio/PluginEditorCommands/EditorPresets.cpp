/*
 * Loads, saves, copies and pastes presets through the presets manager, and tracks which preset is
 * current and whether anything changed since. Loads from a file, steps to the next or previous
 * preset and UsePreset run inside Bracket, which keeps their own changes from counting as the
 * user's. OnPresetRefresh reads path and name back from the manager and decides whether "Save" has
 * a file to write to. The changed flag, together with the path, drives "Revert". Commands do
 * nothing when the host has no connections.
 */
#include <Omber/Audio/DSP/FilterProductInfo.h>
#include <Omber/Audio/Plugin/AudioPlugin.h>
#include <Omber/Audio/Plugin/AudioPluginFilePaths.h>
#include <Omber/Audio/PluginEditorCommands/EditorPresets.h>
#include <Omber/GUI/Native/FileDialog.h>
#include <Omber/GUI/Native/OSUtils.h>
#include <Omber/Serialization/ObjectClipboard.h>
#include <Omber/System/Clipboard.h>
#include <Omber/System/FilePath.h>
#include <Omber/System/FileUtils.h>
#include <Omber/System/RootFilePathList.h>

#include <memory>
#include <string>

namespace Omber::Audio::Plugin {

namespace {

constexpr const char* kPresetFilter = "Presets Files (*.preset)";
constexpr const char* kPresetPattern = "*.preset";

// The factory, then the user presets folder.
void BuildPresetRoots(const IAudioPluginDataPath& paths, System::CRootFilePathList& roots) {
  // The order is relied on: OnPresetRefresh takes root index 0 for the factory folder.
  roots.InitWithString(paths.GetFactoryPresetsPath(), '\n');
  roots.InitWithString(paths.GetUserPresetsPath(), '\n');
}

// Null becomes an empty path.
Core::CCharString Cleaned(const char* path) {
  System::CFilePath cleaned(path != nullptr ? path : "");
  cleaned.CleanSeparators();
  return Core::CCharString(cleaned.GetChar());
}

}  // namespace

CEditorPresets::CEditorPresets(IEditorPresetsHost& host) : host_(host) {}

IPresetsManager* CEditorPresets::GetPresets() const {
  const IPluginGUIConnections* connections = host_.GetConnections();
  return connections != nullptr ? connections->GetPresets() : nullptr;
}

const IAudioPluginDataPath* CEditorPresets::GetDataPath() const {
  const IPluginGUIConnections* connections = host_.GetConnections();
  return connections != nullptr ? connections->GetDataPath() : nullptr;
}

void CEditorPresets::ShowError(const char* text, const char* title) {
  GUI::OSUtils::DisplayErrorMessageBox(host_.GetMessageBoxOwner(), text, title);
}

// Goes through the setter, so "Revert" and the listeners follow, but only if the flag was set.
void CEditorPresets::ClearChanged() {
  SetHasChangedSinceLastPreset(false);
}

// Runs one load as a single capture on the skin. The changed flag is cleared before the load and
// stays so whatever the load returns. While loadingPreset_ is set, OnSkinUserChange and
// OnMayHaveChangedSinceLastPresetLoaded ignore what the load does to the skin.
template <class Load>
bool CEditorPresets::Bracket(Load load, bool runHandlers) {
  ClearChanged();
  loadingPreset_ = true;
  Core::ICapture* capture = host_.GetSkinCapture();
  if (capture != nullptr) capture->BeginCapture();
  const bool result = load();
  if (runHandlers) {
    host_.RunSkinDirty();
    host_.RunSkinUndoDirty();
  }
  // Read after the handlers, so that changes they make belong to the load: if they bring the count
  // to 5, only a count of 6 or more is a later change.
  changesCountAtLastPreset_ = host_.GetSkinChangesCount();
  if (capture != nullptr) capture->EndCapture();
  // Reset after EndCapture, so that whatever ending the capture sets off is still ignored.
  loadingPreset_ = false;
  return result;
}

// Loading ---------------------------------------------------------------------

void CEditorPresets::LoadPreset() {
  IPresetsManager* presets = GetPresets();
  if (presets == nullptr) return;
  GUI::Dialogs::CFileOpenDialog dialog;
  dialog.SetTitle("Load Preset");
  if (const IAudioPluginDataPath* paths = GetDataPath()) {
    if (*currentPresetFile_.GetChar() != 0) {
      dialog.SetInitialFile(currentPresetFile_);
    } else {
      // With no current file the dialog starts in the user presets folder. A name is put below the
      // folder because the dialog is given a file.
      System::CFilePath start(paths->GetUserPresetsPath());
      start.Down("Preset File");
      dialog.SetInitialFile(start.GetChar());
    }
  }
  dialog.AddFilter(kPresetFilter, kPresetPattern);
  char* chosen = nullptr;
  if (!dialog.OpenModal(host_.GetDialogParent(), chosen)) return;
  // Takes over the array from the dialog, so it is freed on every way out below.
  std::unique_ptr<char[]> path(chosen);
  // The message comes after Bracket has returned, so no capture is open while the user reads it.
  if (!Bracket([&] { return presets->LoadPreset(path.get(), nullptr); }, true))
    ShowError("Could not load preset file. Invalid preset file.", kLoadErrorTitle);
}

// Shows no message: false means either no presets manager or a failed load, and the caller has to
// report it.
bool CEditorPresets::LoadPresetFile(const char* path, const char* context) {
  IPresetsManager* presets = GetPresets();
  if (presets == nullptr) return false;
  return Bracket([&] { return presets->LoadPreset(path, context); }, true);
}

void CEditorPresets::NextPreset() {
  if (IPresetsManager* presets = GetPresets()) Bracket([&] { return presets->NextPreset(); }, true);
}

void CEditorPresets::PreviousPreset() {
  if (IPresetsManager* presets = GetPresets()) Bracket([&] { return presets->PreviousPreset(); }, true);
}

void CEditorPresets::UsePreset(IPreset* preset) {
  if (preset != nullptr)
    Bracket(
        [&] {
          // UsePreset gives no result to pass on, so the load counts as done.
          preset->UsePreset();
          return true;
        },
        true);
}

void CEditorPresets::ReloadCurrentPreset() {
  IPresetsManager* presets = GetPresets();
  // Uses the absolute path and not currentPresetFile_, so a factory preset can be reloaded
  // although it cannot be saved over.
  if (presets == nullptr || *presetAbsolutePath_.GetChar() == 0) return;
  // A copy, because a refresh during the load would rewrite the member while its text is in use.
  const Core::CCharString path = presetAbsolutePath_;
  // The one load that does not run the skin's dirty handlers.
  if (!Bracket([&] { return presets->LoadPreset(path, nullptr); }, false))
    ShowError("Could not load preset file.", kLoadErrorTitle);
}

// Saving ----------------------------------------------------------------------

void CEditorPresets::SaveCurrentPreset() {
  IPresetsManager* presets = GetPresets();
  // The file is empty when nothing was loaded or when the preset comes from the factory folder,
  // and then there is nothing to write over.
  if (presets == nullptr || *currentPresetFile_.GetChar() == 0) return;
  ClearChanged();
  if (!presets->SavePreset(currentPresetFile_, nullptr))
    ShowError("Could not save preset file.", kSaveErrorTitle);
}

void CEditorPresets::SavePreset() {
  IPresetsManager* presets = GetPresets();
  if (presets == nullptr) return;
  GUI::Dialogs::CFileSaveDialog dialog;
  dialog.SetTitle("Save Preset As");
  if (const IAudioPluginDataPath* paths = GetDataPath()) {
    if (*currentPresetFile_.GetChar() != 0) {
      dialog.SetInitialFile(currentPresetFile_);
    } else {
      // A factory preset has no current file, so the dialog proposes its name inside the user
      // presets folder, and saving makes a copy there.
      System::CFilePath start(paths->GetUserPresetsPath());
      start.Down(lastLoadedPresetName_);
      dialog.SetInitialFile(start.GetChar());
    }
  }
  dialog.AddFilter(kPresetFilter, kPresetPattern);
  dialog.SetDefaultExtension("preset");
  char* chosen = nullptr;
  if (!dialog.OpenModal(host_.GetDialogParent(), chosen)) return;
  std::unique_ptr<char[]> path(chosen);
  ClearChanged();
  if (!presets->SavePreset(path.get(), nullptr))
    ShowError("Could not save preset file.", kSaveErrorTitle);
  else
    // The saved file is the current preset from now on: "Save" and "Revert" follow it at once,
    // not only when the refresh timer comes round.
    OnPresetRefresh();
  host_.PostUndoItem();
}

void CEditorPresets::SavePresetAsDefault() {
  IPresetsManager* presets = GetPresets();
  if (presets == nullptr) return;
  ClearChanged();
  presets->SaveAsDefaultPreset();
  host_.PostUndoItem();
}

void CEditorPresets::ResetDefaultPreset() {
  if (IPresetsManager* presets = GetPresets()) presets->ResetDefaultPreset();
}

// Clipboard -------------------------------------------------------------------

Core::CCharString CEditorPresets::GetClipboardApplicationType() const {
  // Copy, paste and the paste check all use this type, so it must come out the same in each. With
  // a data path it is "Preset_" and the product's data ID. Without one, maker "M" and short name
  // "Echo" give "Preset_M_Echo_". With neither it stays "Preset_".
  std::string type = "Preset_";
  const IPluginGUIConnections* connections = host_.GetConnections();
  if (const IAudioPluginDataPath* paths = GetDataPath()) {
    type += paths->GetProductDataID();
  } else if (connections != nullptr && connections->GetFXInfo() != nullptr) {
    const DataModel::Objects::IConstProductInfo& info = *connections->GetFXInfo();
    const char* maker = info.GetManufacturerName();
    const char* name = info.GetShortName();
    type += std::string(maker != nullptr ? maker : "") + "_" + (name != nullptr ? name : "") + "_";
  }
  return Core::CCharString(type.c_str());
}

void CEditorPresets::CopyPreset() {
  const IPluginGUIConnections* connections = host_.GetConnections();
  if (GetPresets() == nullptr || connections == nullptr || connections->GetSerializer() == nullptr) return;
  Serialization::CObjectClipboard clipboard(System::GetSystemClipboard());
  const Core::CCharString application = GetClipboardApplicationType();
  const Serialization::ISerialize& state = *connections->GetSerializer();
  // The copy is not tried if the clipboard could not be emptied; both failures share one message.
  if (!clipboard.Empty() || !clipboard.CopyAs(state, nullptr, application))
    ShowError("Failed to copy preset to clipboard.", "Copy Preset Error");
}

void CEditorPresets::PastePreset() {
  const IPluginGUIConnections* connections = host_.GetConnections();
  if (GetPresets() == nullptr || connections == nullptr || connections->GetSerializer() == nullptr) return;
  Serialization::CObjectClipboard clipboard(System::GetSystemClipboard());
  const Core::CCharString application = GetClipboardApplicationType();
  Serialization::IDeSerialize& state = *connections->GetSerializer();
  // Not bracketed like a load: loadingPreset_ stays false, so changes that reach the skin during a
  // paste can set the changed flag.
  if (!clipboard.PasteAs(state, nullptr, application))
    ShowError("Could not paste preset from clipboard.", "Paste Preset Error");
  host_.PostUndoItem();
}

// Has the same preconditions as PastePreset, but looks only at the type on the clipboard, so the
// paste itself can still fail.
bool CEditorPresets::CanPastePreset() const {
  const IPluginGUIConnections* connections = host_.GetConnections();
  if (GetPresets() == nullptr || connections == nullptr || connections->GetSerializer() == nullptr)
    return false;
  Serialization::CObjectClipboard clipboard(System::GetSystemClipboard());
  return clipboard.IsTypeAvailable(nullptr, GetClipboardApplicationType());
}

// Names, paths and the changed flag ---------------------------------------------

void CEditorPresets::OnPresetRefresh() {
  IPresetsManager* presets = GetPresets();
  if (presets == nullptr) return;
  // Cleared first and filled again below only for a preset that may be saved over.
  currentPresetFile_ = "";
  {
    // The manager hands over an allocated array; the block frees it as soon as its text has been
    // taken.
    std::unique_ptr<char[]> path(presets->BuildLastLoadedPresetFilePath());
    presetAbsolutePath_ = path != nullptr ? path.get() : "";
  }
  lastLoadedPresetPath_ = "";
  if (*presetAbsolutePath_.GetChar() != 0) {
    // Relativize changes its argument, so it works on a copy and the absolute path stays whole.
    Core::CCharString relative = presetAbsolutePath_;
    // Stays -1 without a data path, which counts as not factory.
    int root = -1;
    if (const IAudioPluginDataPath* paths = GetDataPath()) {
      System::CRootFilePathList roots;
      BuildPresetRoots(*paths, roots);
      root = roots.Relativize(relative);
    }
    lastLoadedPresetPath_ = relative;
    // A preset under the factory folder has root 0: currentPresetFile_ stays empty and "Save" is
    // disabled. One under the user folder has another index and keeps its full path.
    if (root != 0) currentPresetFile_ = presetAbsolutePath_;
  }
  host_.EnableSaveCommand(host_.IsPresetsFeatureOn() && *currentPresetFile_.GetChar() != 0);
  UpdateRevertCommand();
  std::unique_ptr<char[]> name(presets->BuildLastLoadedPresetName());
  const char* text = name != nullptr ? name.get() : "";
  // Compared before the old name is overwritten.
  const bool nameChanged = std::string(text) != lastLoadedPresetName_.GetChar();
  lastLoadedPresetName_ = text;
  // Both events come after all fields are set, so a listener that asks back sees the new state.
  // The first is sent only for a new name, the second on each refresh.
  if (nameChanged) presetChangedEvent_.Notify();
  presetRefreshedEvent_.Notify();
}

// Tells the manager too, because the next OnPresetRefresh asks it for the path. The name, the
// relative path and currentPresetFile_ stay as they are until then.
void CEditorPresets::SetPresetAbsolutePath(const char* path) {
  presetAbsolutePath_ = Cleaned(path);
  if (IPresetsManager* presets = GetPresets()) presets->SetLastLoadedPresetFilePath(presetAbsolutePath_);
  // Set without the event: a listener sees it with the next one.
  changedSinceLastPreset_ = true;
  host_.EnableRevertCommand(true);
}

// Takes a path relative to one of the preset roots and makes it absolute. Separators are cleaned
// before the roots are searched; without a data path there are no roots and nothing is set.
void CEditorPresets::SetPresetPath(const char* path) {
  const IAudioPluginDataPath* paths = GetDataPath();
  if (paths == nullptr) return;
  Core::CCharString absolute = Cleaned(path);
  System::CRootFilePathList roots;
  BuildPresetRoots(*paths, roots);
  roots.Absolutize(absolute, true, -1);
  SetPresetAbsolutePath(absolute);
}

void CEditorPresets::UpdateRevertCommand() {
  // The file is looked for last, so the disk is touched only when there is a path and a change.
  host_.EnableRevertCommand(*presetAbsolutePath_.GetChar() != 0 && changedSinceLastPreset_ &&
                            System::FileUtils::FileExists(presetAbsolutePath_));
}

void CEditorPresets::SetHasChangedSinceLastPreset(bool changed) {
  // Setting the same value again sends no event and does not look at the disk.
  if (changed == changedSinceLastPreset_) return;
  changedSinceLastPreset_ = changed;
  // "Revert" follows the flag at once: enabled by the first change after a
  // load, disabled by the next load or save.
  UpdateRevertCommand();
  changedEvent_.Notify();
}

void CEditorPresets::OnSkinUserChange(bool capturing, bool historyRestoring) {
  // Only a change made during a gesture counts; one that comes from restoring history or from a
  // load does not.
  if (capturing && !historyRestoring && !loadingPreset_) SetHasChangedSinceLastPreset(true);
}

void CEditorPresets::OnMayHaveChangedSinceLastPresetLoaded() {
  // Catches changes made outside a gesture by comparing counts: with 5 noted at the last load, 5
  // is unchanged and 6 is a change.
  if (!loadingPreset_ && host_.GetSkinChangesCount() > changesCountAtLastPreset_)
    SetHasChangedSinceLastPreset(true);
}

void CEditorPresets::OnSkinAddingUndoItem() {
  // The check must come before the reset: with a noted count of 3 and a current count of 3 nothing
  // has changed, but against 0 the same 3 would pass for a change.
  OnMayHaveChangedSinceLastPresetLoaded();
  changesCountAtLastPreset_ = 0;
}

}  // namespace Omber::Audio::Plugin
