#pragma once
// CGenericSkinPluginGUI: the skin editor shown for a hosted plug-in that has
// no editor of its own. It is the plug-in editor (CAudioPluginSkinGUI)
// connected to the hosted plug-in instead of to an instance of ours: the
// skin sees the hosted plug-in's parameters as its dsp.* input parameters
// and its process information as the instance's. The editor window of the
// slot shows it through GetEditor.
//
// Threads: the main thread (the skin model's thread), as the plug-in editor.

#include <Omber/Audio/Plugin/AudioPlugin.h>
#include <Omber/Audio/Plugin/AudioPluginFromCore.h>
#include <Omber/Audio/PluginGUI/AudioPluginSkinGUI.h>
#include <Omber/Audio/PluginHostActions/GenericPluginEditor.h>

namespace Omber::Audio::PluginHost {

class CGenericSkinPluginGUI : public Plugin::CAudioPluginSkinGUI, public virtual IGenericPluginEditor {
 public:
  // The plug-in (may be null) outlives the editor or is disconnected first.
  explicit CGenericSkinPluginGUI(Plugin::IAudioPlugin* plugin);
  ~CGenericSkinPluginGUI() override;

  // Connects the skin to the plug-in's parameters (null: to nothing).
  void Connect(Plugin::IAudioPlugin* plugin);
  using Plugin::CAudioPluginSkinGUI::Connect;
  Plugin::IAudioPlugin* GetConnectedPlugin() const { return plugin_; }

  // IGenericPluginEditor
  void SetSkinFilePath(const char* path) override { SetPresetSkinPath(path); }
  Plugin::IPluginEditor& GetEditor() override { return editor_; }

 private:
  Plugin::IAudioPlugin* plugin_ = nullptr;
  Plugin::CPluginEditor editor_{*this};
};

}  // namespace Omber::Audio::PluginHost
