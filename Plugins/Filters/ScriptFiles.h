#pragma once
// Where the scripted filter finds its scripts and what it builds for them:
//
//   JSFilterPaths       the user folder of a product and the user scripts
//                       folder.
//   ExpandScriptPath    a script path with its folder placeholders
//                       ("%FACTORY_SCRIPTS_PATH%/", "%USER_SCRIPTS_PATH%/")
//                       replaced and its separators cleaned.
//   IsInScriptFolders   whether a path lies inside the factory or the user
//                       scripts folder once links and ".." are resolved: the
//                       plain filter loads a path that comes from a saved
//                       state or preset only then.
//   FindCompanionFiles  the documentation (".html", else ".pdf") and editor
//                       skin (".ouiml") beside a script.
//   CreateBackEnd       the back-end for a script by its extension (".bin",
//                       ".x86" and ".x64", exactly in lower case, are
//                       native), with the filter data's name, description,
//                       paths and source type set for the load.
//
// Threads: any; the file-system queries read the disk, so never call them on
// the audio thread. Allocates.

#include <Omber/Core/CharString.h>
#include <Plugins/Filters/DSPScriptImpl.h>

namespace PluginsFilters {

namespace JSFilterPaths {
// The product's application folder in the user's documents folder, ending
// with a separator; an empty manufacturer is "Velmora Audio", an empty
// product "Velmora's Quillon".
void GetUserPath(Omber::Core::CCharString& path, const char* manufacturer, const char* product);
// "Scripts/" in the user folder of the default names.
void GetUserScriptsPath(Omber::Core::CCharString& path);
// "Resources/dsp-scripts/" in the module's data folder.
void GetDefaultFactoryScriptsPath(Omber::Core::CCharString& path);
}  // namespace JSFilterPaths

namespace QuillonFilter {

Omber::Core::CCharString ExpandScriptPath(const char* path, const char* factoryScriptsPath,
                                          const char* userScriptsPath);
bool IsInScriptFolders(const char* path, const char* factoryScriptsPath, const char* userScriptsPath);
void FindCompanionFiles(const char* scriptPath, Omber::Core::CCharString& documentation,
                        Omber::Core::CCharString& skin);
bool IsNativeScriptPath(const char* path);
// A new back-end (the caller owns it) for the script at `path`; sets
// `data.name` (file name without extension), `data.description` (file name),
// `data.scriptFilePath`, `data.scriptDataPath` (path without extension +
// "-data") and `data.scriptSourceType`.
IDSPScriptImpl* CreateBackEnd(FilterData& data, const char* path);

}  // namespace QuillonFilter
}  // namespace PluginsFilters
