#pragma once
// ICustomPluginGUI: the plug-in editor as the player's factory functions see
// it: the framework's editor object, plus the custom widget types, the
// custom action types and the build-time variables that its skins may use.
//
// Thread safety: the host's main thread.

#include <Omber/AppEngine/SkinModel/CustomAppModel.h>
#include <Omber/Audio/Plugin/AudioPlugin.h>
#include <Omber/Core/Ownership.h>

namespace Omber::AppEngine {
class ICustomWidgetFactory;
}

namespace Omber::Audio::Plugin {

class ICustomPluginGUI : public virtual IPluginGUI, public virtual AppEngine::ICustomAppModel {
 public:
  // Skins loaded from then on build the element `tag` with the factory
  // (an owned factory lives as long as the editor). Always true.
  virtual bool RegisterCustomWidgetFactory(char const* tag, AppEngine::ICustomWidgetFactory& factory,
                                           Core::EOwnership ownership) = 0;
};

}  // namespace Omber::Audio::Plugin
