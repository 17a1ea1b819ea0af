#pragma once
// The player's editor: the skin-based plug-in editor with the player's skin
// variables (SCRIPT_EDIT_MODE, the published script counts, SCRIPT_DATA_PATH)
// and the player's placeholder skin actions ("DisplayQuillonMenu",
// "ExportQuillonPlugin", "GenerateQuillonGUID": found by skins that name them,
// doing nothing when run; they belong to the authoring application).
//
// Threads: the host's main thread. Not real-time safe (builds a temporary
// player, which compiles the project's script).

#include <Omber/AppEngine/SkinModel/CustomAction.h>

namespace Omber::Audio::Plugin {
class ICustomPluginGUI;
}
namespace PluginsFilters {
class CQlnPlayerProject;
}

class CQuillonDummyAction : public Omber::AppEngine::CBaseCustomAction {
 public:
  void Execute() override {}
  bool Connect(Omber::AppEngine::IAppModelConnect const&) override { return true; }
  void Disconnect() override {}
};

class CQuillonDummyActionFactory : public Omber::AppEngine::CBaseCustomActionFactory {
 public:
  Omber::AppEngine::ICustomAction* BuildCustomAction(
      Omber::Containers::IConstNamedAttributes const&) const override {
    return new CQuillonDummyAction;
  }
};

namespace OmberExt::PluginFactory {

// A new editor for the project, owned by the caller.
Omber::Audio::Plugin::ICustomPluginGUI* BuildQuillonPlayerPluginUI(
    const PluginsFilters::CQlnPlayerProject& project);

}  // namespace OmberExt::PluginFactory
