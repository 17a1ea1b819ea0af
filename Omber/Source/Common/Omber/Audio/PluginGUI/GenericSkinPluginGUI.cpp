#include <Omber/Audio/PluginGUI/GenericSkinPluginGUI.h>

namespace Omber::Audio::PluginHost {

CGenericSkinPluginGUI::CGenericSkinPluginGUI(Plugin::IAudioPlugin* plugin) {
  // The hosted parameters change on the plug-in's threads without telling
  // the skin: its proxies poll them.
  SetProxyPollingMode(true);
  Connect(plugin);
}

CGenericSkinPluginGUI::~CGenericSkinPluginGUI() {
  Plugin::CAudioPluginSkinGUI::Connect(static_cast<const Plugin::IPluginGUIConnections*>(nullptr));
}

void CGenericSkinPluginGUI::Connect(Plugin::IAudioPlugin* plugin) {
  if (plugin == plugin_) return;
  plugin_ = plugin;
  if (plugin == nullptr) {
    Plugin::CAudioPluginSkinGUI::Connect(static_cast<const Plugin::IPluginGUIConnections*>(nullptr));
    return;
  }
  // The record is copied by the base; everything but the product, its
  // process information and its parameters stays absent, and the features
  // are the framework's defaults.
  Plugin::CGUIConnections connections;
  Plugin::IAudioProcessor& processor = plugin->GetProcessor();
  connections.fxInfo = &plugin->GetInfo();
  connections.processInfo = &processor.GetProcessInfo();
  connections.inputParams = &processor.GetParameters();
  Plugin::CAudioPluginSkinGUI::Connect(&connections);
}

}  // namespace Omber::Audio::PluginHost
