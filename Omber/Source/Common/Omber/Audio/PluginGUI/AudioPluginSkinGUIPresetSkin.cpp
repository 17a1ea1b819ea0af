#include <Omber/Audio/Plugin/AudioPluginDefaultSettings.h>
#include <Omber/Audio/PluginEditorCommands/EditorPresets.h>
#include <Omber/Audio/PluginGUI/AudioPluginSkinGUI.h>
#include <Omber/Audio/PluginGUI/AudioPluginSkinGUICommands.h>
#include <Omber/System/FilePath.h>

#include <string>

namespace Omber::Audio::Plugin {

namespace {

std::string Cleaned(std::string const& path) {
  System::CFilePath cleaned(path.c_str());
  cleaned.CleanSeparators();
  return cleaned.GetChar();
}

}  // namespace

// The skin a preset (or the generic editor of a hosted plug-in) chose: kept
// as the skin in force, the preset marked changed and the choice recorded
// in the history. The open view loads it later from the main loop, and the
// history item follows that load, so that it holds the new skin's state.
void CAudioPluginSkinGUI::SetPresetSkinPath(char const* path) {
  const std::string chosen = path != nullptr ? path : "";
  if (Cleaned(chosen) == Cleaned(skinPath_) && !useGlobalSkin_) return;
  skinPath_ = chosen;
  useGlobalSkin_ = false;
  commands_->GetPresets().SetHasChangedSinceLastPreset(true);
  if (skin_.GetOSRef() != nullptr) {
    PostSkinReload();
    AsyncAddHistoryItem();
  } else {
    commands_->AddUndoItem();
  }
}

void CAudioPluginSkinGUI::SaveDefaultSkinFilePath(char const* path) {
  IAudioPluginDefaultSettings* defaults = connections_.defaultSettings;
  if (defaults == nullptr) return;
  defaults->SetSkinPath(path);
  defaults->Save();
}

}  // namespace Omber::Audio::Plugin
