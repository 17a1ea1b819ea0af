// The VST 2 loader a slot property's metadata offers for plug-in files: a
// plain plug-in loads without a question, a shell offers its sub-plug-ins in
// a list, a file that offers no plug-in shows the load error.

#include "TestVst2.h"

#include <Omber/Audio/PluginHost/tests/support/RecordingLoadPresenter.h>
#include <Omber/Audio/VSTHost/VSTPluginPropertyFactory.h>
#include <Omber/Audio/VSTHost/VSTPluginPropertyValue.h>
#include <Omber/DataModel/FileLoader.h>
#include <Omber/Runtime/ObjectFactory.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace Omber::Audio::VSTHost {
namespace {

using PluginHost::Testing::CRecordingLoadPresenter;

// The tests build the loader by its IDs through the object factory, hand it one file and judge the
// outcome from two places: the value it returns, and the lists, titles and errors a recording
// presenter gathered meanwhile. The presenter is not passed to the loader, so each one is
// constructed before the load it watches and read after it. Values outlive the loader that made
// them, which is a temporary of the calling expression.
constexpr const char* kLoaderTypeId = "{E7787AC0-ACF0-4D05-835B-2B2873E09513}";
constexpr const char* kLoaderInterfaceId = "{B65A11D7-5588-436B-9418-4E0C965068B1}";

// The cast relies on the factory having been asked for kLoaderInterfaceId: the ID and the type
// named in the cast have to change together.
std::unique_ptr<DataModel::Objects::IDynamicPropertyValueLoader> BuildLoader() {
  return std::unique_ptr<DataModel::Objects::IDynamicPropertyValueLoader>(
      static_cast<DataModel::Objects::IDynamicPropertyValueLoader*>(
          Runtime::Utils::BuildObjectWithType(kLoaderTypeId, kLoaderInterfaceId)));
}

// Passes null through, so a failed load reaches the caller's assertion instead of a crash here.
// The result points into the value, which keeps ownership.
CVSTPluginPropertyValue* Slot(DataModel::Objects::IDynamicPropertyValue* value) {
  return value == nullptr ? nullptr
                          : static_cast<CVSTPluginPropertyValue*>(
                                value->CastTo(Runtime::TTypeInfo<CVSTPluginPropertyValue>::id));
}

class VSTLoader : public ::testing::Test {
 protected:
  void SetUp() override {
    // The XDG folders are set too, because an inherited value would take precedence over the
    // defaults below HOME.
    setenv("HOME", home_.Path().c_str(), 1);
    setenv("XDG_DATA_HOME", (home_.Path() + "/.local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home_.Path() + "/.config").c_str(), 1);
  }
  System::Testing::CTempFolder home_;
};

TEST_F(VSTLoader, ADebianPluginLoadsWithoutAChoice) {
  // The type ID is the loader's own, but the interface asked for is another one: the factory
  // answers null, not a pointer of the wrong type.
  EXPECT_EQ(Runtime::Utils::BuildObjectWithType(kLoaderTypeId, "{DED55871-A4C3-4ccf-856E-9EBFB0637FD9}"),
            nullptr);
  CRecordingLoadPresenter presenter;
  std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> value(
      BuildLoader()->LoadFromFile("/usr/lib/vst/lsp-plugins/para-equalizer-x16-stereo.so"));
  CVSTPluginPropertyValue* slot = Slot(value.get());
  ASSERT_NE(slot, nullptr);
  EXPECT_NE(slot->GetRefCountPlugin(), nullptr);
  EXPECT_EQ(slot->GetPluginID(), 1630889330);
  EXPECT_EQ(std::string(slot->GetPluginName()), "Parametric Equalizer x16 Stereo");
  EXPECT_TRUE(presenter.lists.empty());
  EXPECT_TRUE(presenter.errors.empty());
}

TEST_F(VSTLoader, AShellOffersItsSubPluginsAndLoadsTheOneChosen) {
  Testing::CTestVst2 plugin;
  plugin->shell = 1;
  // The answer is a zero-based place in the list, not an ID: answer 1 picks "Sub Two", whose ID is
  // 2. Taking the place for the ID would load 1 and fail. Answer -1 cancels.
  struct Case {
    int answer;
    int loadedID;  // 0: nothing loads
  };
  for (const Case& c : {Case{1, 2}, Case{2, 3}, Case{-1, 0}}) {
    SCOPED_TRACE(c.answer);
    CRecordingLoadPresenter presenter(c.answer);
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> value(
        BuildLoader()->LoadFromFile(Testing::CTestVst2::kPath));
    ASSERT_EQ(presenter.lists.size(), 1u);
    EXPECT_EQ(presenter.lists[0], (std::vector<std::string>{"Sub One", "Sub Two", "Sub Three"}));
    EXPECT_EQ(presenter.titles[0], "VST Plug-In Shell - Select");
    EXPECT_TRUE(presenter.errors.empty()) << "a cancelled choice shows nothing";
    if (c.loadedID == 0) {
      EXPECT_EQ(value, nullptr);
      continue;
    }
    CVSTPluginPropertyValue* slot = Slot(value.get());
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->GetPluginID(), c.loadedID);
    // The slot's ID is what it reports; this is what the module itself recorded building.
    EXPECT_EQ(plugin->subPluginBuilt, c.loadedID);
  }
  plugin->shell = 0;
}

TEST_F(VSTLoader, AFileThatOffersNoPluginShowsTheLoadError) {
  const std::string text = home_.Path() + "/notes.so";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // load.
  std::ofstream(text) << "not a plug-in";
  struct Case {
    std::string path;
    const char* name;
    const char* reason;
  };
  // LSP's core library exports no VST 2 entry point.
  for (const Case& c : {Case{"/usr/lib/vst/lsp-plugins/lsp-plugins-vst2-1.2.5.so", "lsp-plugins-vst2-1.2.5",
                             "the file offers no VST plug-in"},
                        Case{text, "notes", "the file is not a plug-in of this kind"}}) {
    SCOPED_TRACE(c.path);
    CRecordingLoadPresenter presenter;
    EXPECT_EQ(BuildLoader()->LoadFromFile(c.path.c_str()), nullptr);
    ASSERT_EQ(presenter.errors.size(), 1u);
    // The name in the message is the file name without its folder and its last extension: the dots
    // in "1.2.5" stay.
    EXPECT_EQ(presenter.errors[0], std::string("Error Loading the Plug-In: Could not load \"") + c.name +
                                       "\": " + c.reason +
                                       ".\n\nPlease check that this is a compatible 64-bit VST plug-in.");
  }
}

// A module a skin named (here placed beside it, in a folder no plug-in was loaded from) is refused
// before any of its code runs, and the refusal is said; the same file chosen by the user loads.
TEST_F(VSTLoader, AModuleASkinNamesOutsideThePluginFoldersIsNotLoaded) {
  System::Testing::CTempFolder skin;
  const std::string module = skin.Path() + "/beside-the-skin.so";
  std::filesystem::copy_file(OMBER_TEST_MARK_MODULE, module);
  const std::string mark = home_.Path() + "/loaded";
  setenv("OMBER_TEST_LOAD_MARK", mark.c_str(), 1);
  {
    CRecordingLoadPresenter presenter;
    // Nothing refers to this object: its lifetime marks the load as named by a skin, so it has to
    // be a named local that lasts past the call.
    DataModel::CNamedByOutsideInput const named;
    EXPECT_EQ(BuildLoader()->LoadFromFile(module.c_str()), nullptr);
    EXPECT_FALSE(std::filesystem::exists(mark)) << "the module's initialiser ran";
    ASSERT_EQ(presenter.errors.size(), 1u);
    EXPECT_NE(presenter.errors[0].find("a skin named it, and a skin loads plug-ins only from the plug-in "
                                       "folders and the folders plug-ins were loaded from"),
              std::string::npos)
        << presenter.errors[0];
  }
  {
    // The user's choice runs the module (it offers no plug-in, which is then said).
    CRecordingLoadPresenter presenter;
    // This load comes second, since the mark file it leaves would spoil the check above.
    EXPECT_EQ(BuildLoader()->LoadFromFile(module.c_str()), nullptr);
    EXPECT_TRUE(std::filesystem::exists(mark));
  }
  unsetenv("OMBER_TEST_LOAD_MARK");
}

}  // namespace
}  // namespace Omber::Audio::VSTHost
