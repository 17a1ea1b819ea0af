/*
 * Checks the folders and product ID that CAudioPluginDllFilePaths builds, with and without a
 * package. Each test first sets up a CHome, so that user folders land in a temporary directory,
 * then compares the returned paths by exact text, prefix or suffix. The environment belongs to the
 * whole process, so CHome puts the old values back when the test ends.
 */
#include <Omber/Audio/Plugin/AudioPluginData.h>
#include <Omber/Audio/Plugin/AudioPluginFilePaths.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

using namespace Omber;
using namespace Omber::Audio::Plugin;

namespace {

// Points HOME at a fresh folder with the XDG variables unset, for the life
// of the object.
class CHome {
 public:
  CHome() {
    for (const char* name : kVariables) {
      const char* value = std::getenv(name);
      // The text is copied because the pointer from getenv may not stay valid once the variable
      // changes; nullopt records that it was not set at all.
      saved_[index_++] = value ? std::optional<std::string>(value) : std::nullopt;
      unsetenv(name);
    }
    // folder is a member, so it exists before this body runs and is destroyed only after the
    // destructor body has restored HOME.
    setenv("HOME", folder.Path().c_str(), 1);
  }
  ~CHome() {
    for (int i = 0; i < 3; ++i) {
      if (saved_[i])
        setenv(kVariables[i], saved_[i]->c_str(), 1);
      else
        unsetenv(kVariables[i]);
    }
  }
  System::Testing::CTempFolder folder;

 private:
  static constexpr const char* kVariables[3] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"};
  std::optional<std::string> saved_[3];
  int index_ = 0;
};

bool EndsWith(const std::string& text, const std::string& suffix) {
  // The size test comes first: for a suffix longer than the text, the unsigned subtraction would
  // wrap around.
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

TEST(AudioPluginFilePaths, WithoutPackageTheMakerIsVelmoraAudioAndFoldersFollowTheExecutable) {
  CHome home;
  CAudioPluginDllFilePaths paths(nullptr);
  EXPECT_STREQ(paths.GetProductDataID(), "Velmora Audio__");
  const std::string data = paths.GetPluginDataPath();
  EXPECT_EQ(std::string(paths.GetFactorySkinFilePath()), data + "/Skins/default.xml");
  EXPECT_EQ(std::string(paths.GetFactoryPresetsPath()), data + "/Presets/");
  EXPECT_EQ(std::string(paths.GetModelFilePath()), data + "/Model/model.model");
  EXPECT_TRUE(EndsWith(paths.GetGlobalSettingsFilePath(), "/Velmora Audio/PluginTests/global.pref"));
  const std::string documents = paths.GetUserDocumentsPath();
  // rfind from position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(documents.rfind(home.folder.Path(), 0), 0u) << documents;
  EXPECT_TRUE(EndsWith(documents, "/Velmora Audio/PluginTests/")) << documents;
  EXPECT_EQ(std::string(paths.GetUserPresetsPath()), documents + "Presets/");
  EXPECT_TRUE(std::filesystem::is_directory(paths.GetUserSkinsPath()));
  EXPECT_TRUE(std::filesystem::is_directory(paths.GetUserPresetsPath()));
}

TEST(AudioPluginFilePaths, ThePackageNamesTheUserFoldersAndTheProductId) {
  CHome home;
  CPackageInfo package("Maker", "Suite", "Comp");
  CAudioPluginDllFilePaths paths(&package);
  EXPECT_STREQ(paths.GetProductDataID(), "Maker_Suite_Comp");
  EXPECT_TRUE(EndsWith(paths.GetUserSkinsPath(), "/Maker/Suite/Comp/Skins/")) << paths.GetUserSkinsPath();
  EXPECT_TRUE(std::filesystem::is_directory(paths.GetUserSkinsPath()));
}
