#include <Omber/Audio/PluginGUI/AudioPluginSkinGUI.h>

#include <string>

namespace Omber::Audio::Plugin {

// The skin a preset (or the generic editor of a hosted plug-in) chose: kept
// as the skin in force; the open view loads it later from the main loop.
void CAudioPluginSkinGUI::SetPresetSkinPath(char const* path) {
  const std::string chosen = path != nullptr ? path : "";
  if (chosen == skinPath_ && !useGlobalSkin_) return;
  skinPath_ = chosen;
  useGlobalSkin_ = false;
  if (skin_.GetOSRef() != nullptr) PostSkinReload();
}

}  // namespace Omber::Audio::Plugin
