#pragma once
// The player's editor: the skin-based plug-in editor with the player's skin
// variables (SCRIPT_EDIT_MODE, the published script counts, SCRIPT_DATA_PATH)
// and the player's placeholder skin actions ("DisplayQuillonMenu",
// "ExportQuillonPlugin", "GenerateQuillonGUID": found by skins that name them,
// doing nothing when run; they belong to the authoring application).
//
// Threads: the host's main thread. Not real-time safe (without known counts it builds
// a temporary player, which loads the project's script).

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

// The numbers of script parameters and strings a player published.
struct PublishedScriptCounts {
  int inputParams = 0;
  int outputParams = 0;
  int inputStrings = 0;
  int outputStrings = 0;
};

// A new editor for the project, owned by the caller. Its skin variables take
// `known` when given (what a player of the same script published); without
// it a temporary player loads the script to learn them.
Omber::Audio::Plugin::ICustomPluginGUI* BuildQuillonPlayerPluginUI(
    const PluginsFilters::CQlnPlayerProject& project, const PublishedScriptCounts* known = nullptr);

}  // namespace OmberExt::PluginFactory
