#pragma once
// The skin actions of hosted plug-in slots in the plug-in editor's skins:
// "load_plugin_action" and "PluginHost::ShowPluginMenu" (each a slot action
// factory of its own, whose actions record their steps inside the skin's
// capture and tell the editor's skin widget when edits made in a hosted
// plug-in change the state), and "PluginHost::LoadPluginPreset". Hosted
// plug-ins without an editor of their own get the generic skin editor.
//
// Threads: the editor's main thread, under the editor lock (from Connect).

namespace Omber::Audio::Plugin {

class CAudioPluginSkinGUI;

// Registers the three factories on the editor's skin model factory, each
// owned by the registration.
void RegisterPluginHostActions(CAudioPluginSkinGUI& editor);
// Removes (and deletes) them; nothing when they are not registered.
void UnRegisterPluginHostActions(CAudioPluginSkinGUI& editor);

}  // namespace Omber::Audio::Plugin
