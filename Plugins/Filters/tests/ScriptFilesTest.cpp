/*
 * Checks the path rules around scripts: how placeholders expand, which paths count as inside the
 * script folders, which files accompany a script, and which back-end an extension selects. Most
 * cases sit in small tables of input and expected answer. Tests that depend on real files build
 * them in a temporary folder, while the others work on path text alone. No script is loaded here;
 * back-ends are created and inspected but not initialised.
 */
#include <Omber/System/tests/support/TempFolder.h>
#include <Plugins/Filters/ASImpl.h>
#include <Plugins/Filters/NativeImpl.h>
#include <Plugins/Filters/ScriptFiles.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace PluginsFilters::QuillonFilter {
namespace {

using Omber::Core::CCharString;
using Omber::System::Testing::CTempFolder;

TEST(ScriptFiles, PlaceholdersExpandToTheScriptFolders) {
  struct Case {
    const char* path;
    const char* expanded;
  };
  // The user folder is passed with a trailing slash and the factory folder without, and both must
  // join with exactly one. Paths without a placeholder are still normalised, and a placeholder
  // with no slash and file after it stays as it is.
  const Case cases[] = {
      {"%FACTORY_SCRIPTS_PATH%/Delay/Echo.cxx", "/factory/Delay/Echo.cxx"},
      {"%USER_SCRIPTS_PATH%/Mine.cxx", "/home/me/Scripts/Mine.cxx"},
      {"/elsewhere//a/./b.cxx", "/elsewhere/a/b.cxx"},
      {"%FACTORY_SCRIPTS_PATH%", "%FACTORY_SCRIPTS_PATH%"},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(ExpandScriptPath(c.path, "/factory", "/home/me/Scripts/").GetChar(), c.expanded) << c.path;
}

TEST(ScriptFiles, OnlyPathsInsideTheScriptFoldersCount) {
  CTempFolder temp;
  const std::string factory = temp.Folder("factory");
  const std::string user = temp.Folder("user");
  temp.File("factory/Gain.cxx");
  temp.File("outside.cxx");
  temp.Folder("factory-other");
  // The link lies inside the factory folder but its target does not, so the check has to resolve
  // links and not just compare text.
  std::filesystem::create_symlink(temp / "outside.cxx", temp / "factory/link.cxx");
  struct Case {
    std::string path;
    bool inside;
  };
  // "factory-other" begins with the text "factory", so a bare prefix comparison would wrongly
  // accept it. "user/New.cxx" must pass although no such file exists, which lets a path be judged
  // before it is saved.
  const Case cases[] = {
      {temp / "factory/Gain.cxx", true},        {temp / "user/New.cxx", true},       // not there yet
      {temp / "factory/../outside.cxx", false}, {temp / "factory/link.cxx", false},  // a link leading out
      {temp / "factory-other/x.cxx", false},    {temp / "outside.cxx", false},      {"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsInScriptFolders(c.path.c_str(), factory.c_str(), user.c_str()), c.inside) << c.path;
}

TEST(ScriptFiles, CompanionFilesPreferHtmlDocumentation) {
  CTempFolder temp;
  const std::string script = temp.File("Echo.cxx");
  temp.File("Echo.pdf");
  CCharString documentation;
  CCharString skin;
  FindCompanionFiles(script.c_str(), documentation, skin);
  EXPECT_EQ(std::string(documentation.GetChar()), temp / "Echo.pdf");
  EXPECT_STREQ(skin.GetChar(), "");
  // The PDF is still there, so the second search has to choose between the two. It also reuses
  // both strings, which must be overwritten.
  temp.File("Echo.html");
  temp.File("Echo.ouiml");
  FindCompanionFiles(script.c_str(), documentation, skin);
  EXPECT_EQ(std::string(documentation.GetChar()), temp / "Echo.html");
  EXPECT_EQ(std::string(skin.GetChar()), temp / "Echo.ouiml");
}

TEST(ScriptFiles, TheExtensionChoosesTheBackEnd) {
  struct Case {
    const char* path;
    bool native;
  };
  // The match is case-sensitive and needs a real extension: "a.BIN" and a file merely called "bin"
  // both go to AngelScript.
  const Case cases[] = {{"/s/a.bin", true},  {"/s/a.x86", true},  {"/s/a.x64", true},
                        {"/s/a.BIN", false}, {"/s/a.cxx", false}, {"/s/bin", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(IsNativeScriptPath(c.path), c.native) << c.path;
    // A fresh record for each case, declared before the back-end that is created from it so that
    // it is destroyed after it.
    FilterData data;
    std::unique_ptr<IDSPScriptImpl> impl(CreateBackEnd(data, c.path));
    EXPECT_EQ(dynamic_cast<CNativeImpl*>(impl.get()) != nullptr, c.native) << c.path;
    EXPECT_EQ(dynamic_cast<CASImpl*>(impl.get()) != nullptr, !c.native) << c.path;
    EXPECT_EQ(data.scriptSourceType, c.native ? 1u : 0u);
  }
  // CreateBackEnd() also derives the record's texts from the path: the stem "Echo" as name, the
  // file name as description, and the stem plus "-data" in the same folder as data path.
  FilterData data;
  std::unique_ptr<IDSPScriptImpl> impl(CreateBackEnd(data, "/scripts/Delay/Echo.cxx"));
  EXPECT_STREQ(data.name.GetChar(), "Echo");
  EXPECT_STREQ(data.description.GetChar(), "Echo.cxx");
  EXPECT_EQ(data.scriptFilePath, "/scripts/Delay/Echo.cxx");
  EXPECT_EQ(data.scriptDataPath, "/scripts/Delay/Echo-data");
}

TEST(ScriptFiles, UserFoldersUseTheDefaultNamesWhenGivenNone) {
  CCharString named;
  JSFilterPaths::GetUserPath(named, "Maker", "Product");
  const std::string path = named.GetChar();
  EXPECT_NE(path.find("Product"), std::string::npos) << path;
  EXPECT_EQ(path.back(), '/');
  CCharString scripts;
  JSFilterPaths::GetUserScriptsPath(scripts);
  const std::string scriptsPath = scripts.GetChar();
  EXPECT_NE(scriptsPath.find("Velmora's Quillon"), std::string::npos) << scriptsPath;
  // 8 is the length of "Scripts/", slash included, so file names can be appended directly.
  EXPECT_EQ(scriptsPath.substr(scriptsPath.size() - 8), "Scripts/");
}

}  // namespace
}  // namespace PluginsFilters::QuillonFilter
