#pragma once
// The folders of the user's own that a plug-in built on this framework reads
// while it runs, found without loading it: its user documents folder (user
// skins, the skin the global settings choose among them, user presets), its
// preferences folder ("global.pref" and the global data), the user's
// scripts and the lists of hosted plug-ins. The module's names come from the
// project file in its data folder ("<module> data/Resources/plugin.dat"), as
// the module itself finds them; a module without one is not such a plug-in
// and has none.
//
// Threads: any. Reads the project file (at most 4 MiB of it) and the
// environment; the standard folders are created when missing, as the
// plug-in creates them.

#include <string>
#include <vector>

namespace HostCommon {

// The maker, package and component names of the project file `path`, as its
// "package" element holds them; false when the file cannot be read or has
// no such element.
struct CPluginPackageNames {
  std::string manufacturer;
  std::string package;
  std::string component;
};
bool ReadPluginPackageNames(const std::string& path, CPluginPackageNames& names);

// The data folder of the plug-in whose executable is `module`, as the
// plug-in finds it: "Contents/Resources/<name> data" for an executable in a
// bundle's Contents/MacOS, else "<name> data" beside it.
std::string GetModuleDataFolder(const std::string& module);

// The folders the plug-in whose executable is `module` reads at run time,
// each with a few words saying what it is ("the plug-in's user documents").
struct CPluginUserFolder {
  std::string what;
  std::string path;
};
std::vector<CPluginUserFolder> GetPluginUserFolders(const std::string& module);

}  // namespace HostCommon
