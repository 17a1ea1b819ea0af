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

#include <string>

namespace Omber::Audio::Plugin::Testing {

// The paths of a plug-in laid out under one folder: "data" (the plug-in's
// data folder), "prefs" (global.pref) and "docs" (user presets and skins).
class CFolderFilePaths : public CAudioPluginFilePathsBase {
 public:
  explicit CFolderFilePaths(const std::string& root);
};

class CTestSettings : public TAudioPluginConfig<CFolderFilePaths> {
 public:
  CTestSettings();
  ~CTestSettings() override;
  const std::string& GetFolder() const { return root_; }

 private:
  static std::string MakeFolder();
  explicit CTestSettings(std::string root);
  std::string root_;
};

}  // namespace Omber::Audio::Plugin::Testing
