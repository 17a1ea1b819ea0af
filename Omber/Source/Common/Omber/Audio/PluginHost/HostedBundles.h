#pragma once
// Plug-in bundles as hosting loads them: a counted load over
// Omber::System::Module's bundles, with the module entry and exit hooks of a
// plug-in format run at the count's edges.
//
// A bundle is a folder (X.vst3, X.vst holding X.so, or the bundle layout) or a
// shared object file on its own (a Linux VST 2 plug-in). Its code, once
// loaded, stays loaded for the life of the process; the load count here is
// ours: it goes up with every Load and down with every Unload of hosting, so a
// format whose module has an entry and exit (VST3's "ModuleEntry" and
// "ModuleExit") runs the entry when the count goes from 0 to 1 and the exit
// when it comes back to 0, however often the code itself was loaded.
//
// Threads: any thread but the audio thread (loading runs the module's
// initialisers). Load, Unload and the hooks they run are serialised by one
// process-wide recursive lock, so an entry hook has finished before any other
// Load of the same bundle returns, and a hook may load other bundles.

#include <Platform/CoreFoundation/CFBundle.h>

#include <functional>
#include <string>

namespace Omber::Audio::PluginHost::HostedBundles {

// Runs when the count goes from 0 to 1; false refuses the load (the count
// returns to 0, the bundle reference is given back, Load returns null).
using FirstLoadHook = std::function<bool(CFBundleRef bundle)>;
// Runs when the count is about to go from 1 to 0.
using LastUnloadHook = std::function<void(CFBundleRef bundle)>;

// Loads the bundle at `path` (Module::LoadBundle) and counts the load. Null
// for a path that names no loadable bundle or when the hook refuses.
CFBundleRef Load(const char* path, const FirstLoadHook& onFirstLoad = {});
// Why the calling thread's last Load found the bundle's executable refused
// before it was loaded (damaged, or its trial load in the helper failed:
// LinuxSpecifics::OpenModuleFile); "" when it was not.
std::string GetLastRefusal();
// Gives one load back; null or a bundle that this did not load does nothing.
void Unload(CFBundleRef bundle, const LastUnloadHook& onLastUnload = {});
// Hosting's current load count of the bundle (0 for null or never loaded).
int GetLoadCount(CFBundleRef bundle);

// The bundle's file name without its extension and without folders:
// "/usr/lib/vst/ZamEQ2-vst.so" gives "ZamEQ2-vst", "/x/MyVerb.vst/" "MyVerb".
std::string GetBundleName(const char* path);

}  // namespace Omber::Audio::PluginHost::HostedBundles
