/*
 * Checks what the editor's about commands show and open. The text and title are built from plain
 * values in a table. The fixture runs the commands against a fake editor, which records the about
 * skin it is asked to show, while the null AppKit backend records the message boxes. The opening
 * of documents and pages is followed through a shell script that takes the place of the system's
 * opener and writes down its arguments.
 */
#include <Omber/Audio/Plugin/AudioPluginFilePaths.h>
#include <Omber/Audio/PluginEditorCommands/EditorAbout.h>
#include <Omber/DataModel/Objects/ProductInfo.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <Platform/AppKit/Backends/Null/NullBackend.h>

#include <Platform/LinuxSpecifics.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace Omber::Audio::Plugin {
namespace {

namespace null = pf::appkit::null;
using DataModel::Objects::CProductInfo;

// Sets the base's two path members directly, so no installed product is needed.
class CPaths : public CAudioPluginFilePathsBase {
 public:
  CPaths(const std::string& about, const std::string& manual) {
    aboutSkinFile_ = about.c_str();
    manualFile_ = manual.c_str();
  }
};

class CFakeEditor : public IEditorAboutHost {
 public:
  const IPluginGUIConnections* GetConnections() const override { return &connections; }
  objc_object* GetMessageBoxOwner() override { return nullptr; }
  bool IsSkinsFeatureOn() const override { return true; }
  const char* GetSkinName() const override { return skinName.c_str(); }
  const char* GetSkinAuthor() const override { return ""; }
  const char* GetSkinComment() const override { return ""; }
  const char* GetSkinEngineVersion() const override { return "2.1"; }
  bool ShowAboutSkin(const char* path, const DataModel::Objects::IConstProductInfo*,
                     const Containers::IConstNamedAttributes& variables) override {
    shownSkin = path;
    // The values are copied because the attributes are the caller's; an absent name leaves no
    // entry, which lets a test check for an empty map.
    for (const char* name : {"SKIN_NAME", "SKIN_AUTHOR", "SKIN_ENGINE_VERSION"})
      if (const char* value = variables.GetAttribute(name)) shownVariables[name] = value;
    return aboutWindowOpens;
  }
  const char* GetMakerSiteAddress() const override { return "https://maker.example"; }

  CGUIConnections connections;
  std::string skinName;
  bool aboutWindowOpens = true;
  std::string shownSkin;
  std::map<std::string, std::string> shownVariables;
};

TEST(EditorAboutText, ProductAndSkinLines) {
  const CProductInfo full("Maker", "Gainer", "1.2");
  const CProductInfo bare(nullptr, "Gainer", nullptr);
  // A null version drops "(v...)" and a null maker drops ", by ..."; with skins off, the skin's
  // name and author are ignored although "Dark" and "Ann" are passed.
  struct Case {
    const char* name;
    const DataModel::Objects::IConstProductInfo* product;
    bool skins;
    const char* skinName;
    const char* author;
    std::string text;
  } const cases[] = {
      {"all", &full, true, "Dark", "Ann",
       "Gainer (v1.2), by Maker\nSkin: Dark\nSkin design: Ann\nOUIML engine version: 3"},
      {"no version, no maker", &bare, false, "Dark", "Ann", "Gainer"},
      {"skin without texts", &full, true, "", "", "Gainer (v1.2), by Maker\nOUIML engine version: 3"},
      {"no product", nullptr, false, "", "", "This Plug-in"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CEditorAbout::BuildAboutText(c.product, c.skins, c.skinName, c.author, "", "3"), c.text)
        << c.name;
  EXPECT_EQ(CEditorAbout::BuildAboutTitle(&full), "About Gainer");
  EXPECT_EQ(CEditorAbout::BuildAboutTitle(nullptr), "About This Plug-in");
}

class EditorAbout : public ::testing::Test {
 protected:
  void SetUp() override {
    null::ClearShownAlerts();
    std::filesystem::create_directories(folder.Path() + "/About");
    std::ofstream(about) << "<SKIN/>";
    editor.connections.dataPath = &paths;
    // Without product information the skin variables stay empty and the box falls back to "This
    // Plug-in".
    editor.connections.fxInfo = nullptr;
  }
  System::Testing::CTempFolder folder;
  std::string about = folder.Path() + "/About/about.xml";
  // The spaces and quotes in the name would show if the path were split or interpreted by a shell.
  std::string manual = folder.Path() + "/My \"Manual\" v1.pdf";
  CPaths paths{about, manual};
  CFakeEditor editor;
  CEditorAbout aboutBox{editor};
};

TEST_F(EditorAbout, TheAboutSkinIsShownAndTheBoxFollowsWhenItsWindowFails) {
  aboutBox.DisplayAbout();
  EXPECT_EQ(editor.shownSkin, about);
  EXPECT_TRUE(editor.shownVariables.empty()) << "no skin variables without product";
  EXPECT_TRUE(null::ShownAlerts().empty());

  // A window that fails to open is the one difference from the first call, so the alert comes from
  // the fallback.
  editor.aboutWindowOpens = false;
  aboutBox.DisplayAbout();
  ASSERT_EQ(null::ShownAlerts().size(), 1u);
  const std::string alert =
      null::ShownAlerts().back().messageText + "|" + null::ShownAlerts().back().informativeText;
  EXPECT_NE(alert.find("About This Plug-in"), std::string::npos) << alert;
  EXPECT_NE(alert.find("OUIML engine version: 2.1"), std::string::npos) << alert;
}

TEST_F(EditorAbout, ASkinWithoutNameIsNoNameForTheAboutSkin) {
  Containers::CNamedAttributes variables;
  const CProductInfo product("Maker", "Gainer", "1.2");
  aboutBox.BuildSkinVariables(&product, variables);
  EXPECT_STREQ(variables.GetAttribute("SKIN_NAME"), "No Name");
  EXPECT_STREQ(variables.GetAttribute("SKIN_AUTHOR"), "Unknown");
  EXPECT_STREQ(variables.GetAttribute("SKIN_ENGINE_VERSION"), "2.1");
  editor.skinName = "Dark";
  // The second call writes into the same attributes, so "No Name" has to be replaced, not kept.
  aboutBox.BuildSkinVariables(&product, variables);
  EXPECT_STREQ(variables.GetAttribute("SKIN_NAME"), "Dark");
}

TEST_F(EditorAbout, DocumentsAndPagesReachTheOpenerAsOneArgument) {
  const std::string record = folder.Path() + "/record";
  const std::string opener = folder.Path() + "/opener";
  // printf repeats its format for each argument, one bracketed line apiece: a manual path split at
  // the two spaces of its name would record three lines instead of one.
  std::ofstream(opener) << "#!/bin/sh\nprintf '[%s]\\n' \"$@\" >> '" << record << "'\n";
  chmod(opener.c_str(), 0700);
  const char* previous = std::getenv("PF_OPENER");
  // A copy, since setenv may change the text that getenv pointed to; `previous` is afterwards
  // compared with null but not read.
  const std::string kept = previous != nullptr ? previous : "";
  setenv("PF_OPENER", opener.c_str(), 1);
  std::ofstream(manual) << "pdf";

  aboutBox.OpenUserManual();
  aboutBox.OpenLegalInfo();  // no legal folder: nothing
  aboutBox.GotoPluginPage();
  aboutBox.GotoSkinsPage();
  // The opener runs as a separate program, so the record is read after this wait. EXPECT lets a
  // failure go on to the restoring of PF_OPENER below.
  EXPECT_TRUE(LinuxSpecifics::WaitForStartedPrograms(std::chrono::seconds(10)));

  if (previous != nullptr)
    setenv("PF_OPENER", kept.c_str(), 1);
  else
    unsetenv("PF_OPENER");
  std::stringstream text;
  text << std::ifstream(record).rdbuf();
  EXPECT_EQ(text.str(),
            "[" + manual + "]\n[https://maker.example/?plugin]\n[https://maker.example/Skins/?plugin]\n");
}

}  // namespace
}  // namespace Omber::Audio::Plugin
