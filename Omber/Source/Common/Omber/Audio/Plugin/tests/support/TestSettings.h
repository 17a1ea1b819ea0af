#pragma once
// CTestSettings: the process-wide configuration of an instance (paths and
// global default settings) over a fresh temporary folder, so that tests
// never read or write the user's real "global.pref" or folders. Give it to
// CHostDriver (or to CAudioPluginInternalsBase) in place of the process's
// configuration. The folder is removed with the object.
//
// Threads: as TAudioPluginConfig.

#include <Omber/Audio/Plugin/AudioPluginConfig.h>
#include <Omber/Audio/Plugin/AudioPluginFilePaths.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <string>

namespace Omber::Audio::Plugin::Testing {

// The paths of a plug-in laid out under one folder: "data" (the plug-in's
// data folder, its model files in "data/Model"), "prefs" (global.pref and
// the global model data) and "docs" (user presets and skins).
class CFolderFilePaths : public CAudioPluginFilePathsBase {
 public:
  explicit CFolderFilePaths(const std::string& root);
};

// The folder is a base placed before the configuration, so that it exists
// before the configuration reads it and is removed only after the
// configuration is gone.
struct CTestSettingsFolder {
  System::Testing::CTempFolder folder;
};

class CTestSettings : private CTestSettingsFolder, public TAudioPluginConfig<CFolderFilePaths> {
 public:
  CTestSettings();
  const std::string& GetFolder() const { return folder.Path(); }
};

}  // namespace Omber::Audio::Plugin::Testing
