/*
 * Lays a plug-in's data, preference and document paths out under one root, creates the main
 * folders, and builds a configuration over such a tree in a temporary folder.
 */
#include <Omber/Audio/Plugin/tests/support/TestSettings.h>

#include <filesystem>

namespace Omber::Audio::Plugin::Testing {

CFolderFilePaths::CFolderFilePaths(const std::string& root) {
  pluginDataFolder_ = (root + "/data").c_str();
  factorySkinsFolder_ = (root + "/data/Skins/").c_str();
  factorySkinFile_ = (root + "/data/Skins/default.xml").c_str();
  factoryPresetsFolder_ = (root + "/data/Presets/").c_str();
  globalSettingsFile_ = (root + "/prefs/global.pref").c_str();
  globalDataSaveFolder_ = (root + "/prefs/").c_str();
  userDocumentsFolder_ = (root + "/docs/").c_str();
  userPresetsFolder_ = (root + "/docs/Presets/").c_str();
  userSkinsFolder_ = (root + "/docs/Skins/").c_str();
  modelFile_ = (root + "/data/Model/model.model").c_str();
  sharedModelFile_ = (root + "/data/Model/shared.model").c_str();
  globalModelFile_ = (root + "/data/Model/global.model").c_str();
  aboutSkinFile_ = (root + "/data/About/about.xml").c_str();
  productDataId_ = "Test_Test_Test";
  // create_directories also makes missing parents, so "/data" comes with "/data/Skins"; it accepts
  // folders that exist and throws on failure. The Model and About folders are not made here, so
  // their paths point into folders that do not exist yet.
  for (const char* folder : {"/data/Skins", "/data/Presets", "/prefs", "/docs/Presets", "/docs/Skins"})
    std::filesystem::create_directories(root + folder);
}

CTestSettings::CTestSettings() : TAudioPluginConfig<CFolderFilePaths>(folder.Path()) {}

}  // namespace Omber::Audio::Plugin::Testing
