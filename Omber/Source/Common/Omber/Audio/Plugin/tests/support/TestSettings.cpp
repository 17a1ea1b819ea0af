#include <Omber/Audio/Plugin/tests/support/TestSettings.h>

#include <cstdlib>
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
  productDataId_ = "Test_Test_Test";
  for (const char* folder : {"/data/Skins", "/data/Presets", "/prefs", "/docs/Presets", "/docs/Skins"})
    std::filesystem::create_directories(root + folder);
}

std::string CTestSettings::MakeFolder() {
  std::string pattern = std::filesystem::temp_directory_path().string() + "/omber-plugin-XXXXXX";
  return mkdtemp(pattern.data());
}

CTestSettings::CTestSettings() : CTestSettings(MakeFolder()) {}

CTestSettings::CTestSettings(std::string root)
    : TAudioPluginConfig<CFolderFilePaths>(root), root_(std::move(root)) {}

CTestSettings::~CTestSettings() {
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

}  // namespace Omber::Audio::Plugin::Testing
