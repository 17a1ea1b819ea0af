#include <Omber/Audio/PluginGUI/AudioPluginSkinGUI.h>
#include <Omber/Audio/PluginGUI/GenericSkinPluginGUI.h>
#include <Omber/Audio/PluginGUI/PluginHostActionsRegistration.h>
#include <Omber/Audio/PluginHostActions/LoadAudioPluginAction.h>
#include <Omber/Audio/PluginHostActions/LoadPluginPresetAction.h>
#include <Omber/Core/Command.h>

#include <memory>

namespace Omber::Audio::Plugin {
namespace {

constexpr const char* kSlotActionNames[] = {"load_plugin_action", "PluginHost::ShowPluginMenu"};
constexpr const char* kPresetActionName = "PluginHost::LoadPluginPreset";

// A change made inside a hosted plug-in: the skin widget's dirty handler
// (the editor's modified event) and its undo-dirty handler (an undo item at
// the end of the gesture).
class CDirtyCommand : public virtual Core::ICommand {
 public:
  explicit CDirtyCommand(AppEngine::CGUISkinWidget& skin) : skin_(skin) {}
  void Execute() override {
    skin_.GetDirtyCommand().Execute();
    skin_.GetUndoDirtyCommand().Execute();
  }

 private:
  AppEngine::CGUISkinWidget& skin_;
};

// The command lives in the factory (which the registration owns), built
// before the factory keeps a reference to it.
struct CDirtyCommandHolder {
  CDirtyCommand dirty;
};

class CEditorSlotActionFactory : private CDirtyCommandHolder,
                                 public PluginHost::CLoadAudioPluginActionFactory {
 public:
  explicit CEditorSlotActionFactory(CAudioPluginSkinGUI& editor)
      : CDirtyCommandHolder{CDirtyCommand(editor.GetSkinWidget())},
        PluginHost::CLoadAudioPluginActionFactory(editor.GetSkinWidget().GetSkinUI(), dirty) {
    SetGenericEditorBuilder([](IAudioPlugin& plugin) -> std::unique_ptr<PluginHost::IGenericPluginEditor> {
      return std::make_unique<PluginHost::CGenericSkinPluginGUI>(&plugin);
    });
    SetEditorHistory(editor.GetHistory(), &editor.GetHistoryStepEvent());
  }
};

}  // namespace

void RegisterPluginHostActions(CAudioPluginSkinGUI& editor) {
  UnRegisterPluginHostActions(editor);
  for (const char* name : kSlotActionNames)
    editor.RegisterCustomActionFactory(name, *new CEditorSlotActionFactory(editor), Core::kOwned);
  editor.RegisterCustomActionFactory(kPresetActionName, *new PluginHost::CLoadPluginPresetActionFactory,
                                     Core::kOwned);
}

void UnRegisterPluginHostActions(CAudioPluginSkinGUI& editor) {
  for (const char* name : kSlotActionNames) editor.UnRegisterCustomActionFactory(name);
  editor.UnRegisterCustomActionFactory(kPresetActionName);
}

}  // namespace Omber::Audio::Plugin
