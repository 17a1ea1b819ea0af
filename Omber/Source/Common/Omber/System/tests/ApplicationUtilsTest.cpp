/*
 * Checks how data folder paths are derived from modules, bundles, the running program and the
 * user's home folder. The getters hand back a new character array through a reference, which Take
 * turns into a string and frees, so each result must be taken before the same pointer is passed
 * again. The first tests only compare path text. The fixture tests work under a home folder of
 * their own and also check that the folders were created and with which mode.
 */
#include "ProbeModule.h"
#include "UserFoldersTest.h"

#include <Omber/System/ApplicationUtils.h>
#include <Omber/System/CodeModule.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Omber::System {
namespace {

using Testing::CProbeModule;
using Testing::CTempFolder;
using Testing::CUserFoldersTest;

// Takes ownership of the array and frees it on return, after the result has been copied. A null
// path becomes a visible marker, since building a std::string from null is undefined.
std::string Take(char* text) {
  std::unique_ptr<char[]> owned(text);
  return text ? text : "<null>";
}

TEST(ApplicationUtils, DataFolderOfAModuleInsideABundle) {
  CTempFolder temp;
  CProbeModule module(temp / "X.component/Contents/MacOS/X.so");
  ASSERT_TRUE(module.IsLoaded());
  // The module's own name without its extension names the folder: from Contents/MacOS/X.so the
  // path goes up to Contents and down to Resources/X data.
  EXPECT_EQ(module.DllDataPath(), temp / "X.component/Contents/Resources/X data");
}

TEST(ApplicationUtils, DataFolderOfAModuleElsewhere) {
  CTempFolder temp;
  CProbeModule beside(temp / "plugins/Y.so");
  // Without the bundle layout the data folder lies beside the module, again with the extension
  // dropped.
  EXPECT_EQ(beside.DllDataPath(), temp / "plugins/Y data");
  // A MacOS folder that is not inside Contents is no bundle.
  CProbeModule notBundle(temp / "Other/MacOS/Z.so");
  EXPECT_EQ(notBundle.DllDataPath(), temp / "Other/MacOS/Z data");
}

TEST(ApplicationUtils, DataFolderOfTheApplication) {
  // The expected folder is built from the program's real location: everything before the last
  // slash, then the program's name followed by " data".
  std::string exe = CCodeModule::GetCurrentApplication().GetFileFullPath();
  char* path = nullptr;
  ApplicationUtils::GetExeApplicationDataPath(path);
  EXPECT_EQ(Take(path), exe.substr(0, exe.rfind('/')) + "/SystemTests data");
  ApplicationUtils::GetDllApplicationDataPath(path);
  EXPECT_EQ(Take(path), exe.substr(0, exe.rfind('/')) + "/SystemTests data")
      << "the framework is linked into the test program itself";
}

TEST(ApplicationUtils, BundleDataFolders) {
  struct Case {
    const char* bundle;
    const char* mac;
    const char* win;
  } cases[] = {
      {"/p/Synth.vst3", "/p/Synth.vst3/Contents/Resources/Synth data", "/p/Synth data"},
      {"/p/Synth.vst3/", "/p/Synth.vst3/Contents/Resources/Synth data", "/p/Synth data"},
      {"Rel.component", "Rel.component/Contents/Resources/Rel data", "Rel data"},
  };
  // The Mac form puts the folder inside the bundle and the Windows form puts it beside the bundle.
  // The getter without a platform in its name must agree with the Mac form here. A trailing slash
  // on the bundle changes nothing, and a relative bundle gives a relative path.
  for (const Case& c : cases) {
    char* path = nullptr;
    ApplicationUtils::GetMacBundleApplicationDataPath(c.bundle, path);
    EXPECT_EQ(Take(path), c.mac);
    ApplicationUtils::GetBundleApplicationDataPath(c.bundle, path);
    EXPECT_EQ(Take(path), c.mac);
    ApplicationUtils::GetWinBundleApplicationDataPath(c.bundle, path);
    EXPECT_EQ(Take(path), c.win);
  }
}

using ApplicationUtilsFolders = CUserFoldersTest;

TEST_F(ApplicationUtilsFolders, ManufacturerAndProductLevelsAreCreatedOwnerOnly) {
  const std::string preferences = home_ / ".config";
  const std::string documents = home_ / "Documents";
  const std::string allUsers = home_ / ".local/share/Preferences";
  using Get = void (*)(const char*, const char*, char*&);
  // A null or empty manufacturer drops its level. A slash within a name becomes an underscore, so
  // the product a/b gives the single level a_b. Names that are just one or two dots are dropped,
  // so ".." with "." yields the preferences folder itself and cannot climb out of it.
  struct Case {
    Get get;
    const char* manufacturer;
    const char* product;
    std::string expected;
  } cases[] = {
      {ApplicationUtils::GetUserApplicationDataPath, "Maker", "Synth", preferences + "/Maker/Synth"},
      {ApplicationUtils::GetUserApplicationDataPath, "", "Solo", preferences + "/Solo"},
      {ApplicationUtils::GetUserApplicationDataPath, nullptr, "Solo", preferences + "/Solo"},
      {ApplicationUtils::GetUserApplicationDataPath, "../..", "a/b", preferences + "/.._../a_b"},
      {ApplicationUtils::GetUserApplicationDataPath, "..", ".", preferences},
      {ApplicationUtils::GetUserDocumentsFolderPath, "Maker", "Synth", documents + "/Maker/Synth"},
      {ApplicationUtils::GetAllUsersApplicationDataPath, "Maker", "Synth", allUsers + "/Maker/Synth"},
  };
  for (const Case& c : cases) {
    char* path = nullptr;
    c.get(c.manufacturer, c.product, path);
    EXPECT_EQ(Take(path), c.expected);
    // The getter is expected to create the folder as well as name it, open to its owner only.
    EXPECT_EQ(FolderMode(c.expected), 0700u) << c.expected;
  }
  // The loop looks only at the last level, so the manufacturer level above it is checked here.
  EXPECT_EQ(FolderMode(preferences + "/Maker"), 0700u);
}

TEST_F(ApplicationUtilsFolders, ExecutableNamesNameTheProduct) {
  using Get = void (*)(const char*, char*&);
  struct Case {
    Get get;
    std::string expected;
  } cases[] = {
      {ApplicationUtils::GetUserExeApplicationDataPath, home_ / ".config/M/SystemTests"},
      {ApplicationUtils::GetUserDllApplicationDataPath, home_ / ".config/M/SystemTests"},
      {ApplicationUtils::GetUserExeDocumentsFolderPath, home_ / "Documents/M/SystemTests"},
      {ApplicationUtils::GetUserDllDocumentsFolderPath, home_ / "Documents/M/SystemTests"},
      {ApplicationUtils::GetAllUsersExeApplicationDataPath, home_ / ".local/share/Preferences/M/SystemTests"},
      {ApplicationUtils::GetAllUsersDllApplicationDataPath, home_ / ".local/share/Preferences/M/SystemTests"},
  };
  // The caller gives only the manufacturer; the product level comes from the test program's name,
  // for the Exe and the Dll variants alike.
  for (const Case& c : cases) {
    char* path = nullptr;
    c.get("M", path);
    EXPECT_EQ(Take(path), c.expected);
    EXPECT_EQ(FolderMode(c.expected), 0700u);
  }
}

TEST_F(ApplicationUtilsFolders, ACreationFailureStillGivesThePath) {
  // A plain file where the manufacturer folder belongs makes creating the product folder
  // impossible. The path comes back all the same, so a path that is not null does not prove that
  // the folder exists.
  home_.File(".config/Maker", "a file in the way");
  char* path = nullptr;
  ApplicationUtils::GetUserApplicationDataPath("Maker", "Synth", path);
  EXPECT_EQ(Take(path), home_ / ".config/Maker/Synth");
}

}  // namespace
}  // namespace Omber::System
