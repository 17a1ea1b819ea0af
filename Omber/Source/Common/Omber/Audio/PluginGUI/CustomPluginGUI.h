#pragma once
// ICustomPluginGUI: the plug-in editor as the player's factory functions see
// it: the framework's editor object, plus the custom action types and the
// build-time variables that its skins may use.
//
// Thread safety: the host's main thread.

#include <Omber/AppEngine/CustomAppModel.h>
#include <Omber/Audio/Plugin/AudioPlugin.h>

namespace Omber::Audio::Plugin {

class ICustomPluginGUI : public virtual IPluginGUI, public virtual AppEngine::ICustomAppModel {};

}  // namespace Omber::Audio::Plugin
