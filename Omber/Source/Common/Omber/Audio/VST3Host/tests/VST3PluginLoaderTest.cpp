// The VST3 loader a slot property's metadata offers for ".vst3" modules: one
// audio class loads without a question, several are offered in a list, a
// module that offers none shows the load error.

#include <Omber/Audio/PluginHost/tests/support/RecordingLoadPresenter.h>
#include <Omber/Audio/VST3Host/VST3PluginPropertyFactory.h>
#include <Omber/Audio/VST3Host/VST3PluginPropertyValue.h>
#include <Omber/Runtime/ObjectFactory.h>
#include <Omber/System/tests/support/TempFolder.h>
#include <Platform/TestPlugins/vst3/TestVST3Control.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace Omber::Audio::VST3Host {
namespace {

using PluginHost::Testing::CRecordingLoadPresenter;

// The tests ask the object factory for this pair of ids, and for the same type with another
// interface id, which must give null.
constexpr const char* kLoaderTypeId = "{5B0B1FE2-600B-465C-8475-406D0F298701}";
constexpr const char* kLoaderInterfaceId = "{B65A11D7-5588-436B-9418-4E0C965068B1}";

// The cast from the factory's result is unchecked, so the interface id has to belong to the
// interface cast to here. The caller owns the loader; if the factory gives null, the pointer is
// empty and must not be used.
std::unique_ptr<DataModel::Objects::IDynamicPropertyValueLoader> BuildLoader() {
  return std::unique_ptr<DataModel::Objects::IDynamicPropertyValueLoader>(
      static_cast<DataModel::Objects::IDynamicPropertyValueLoader*>(
          Runtime::Utils::BuildObjectWithType(kLoaderTypeId, kLoaderInterfaceId)));
}

// Points the home variables at a temporary folder before each test, so that paths derived from
// them stay out of the real home. GoogleTest builds a new fixture for each test, so no files carry
// over from one to the next.
class VST3Loader : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("HOME", home_.Path().c_str(), 1);
    setenv("XDG_DATA_HOME", (home_.Path() + "/.local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home_.Path() + "/.config").c_str(), 1);
  }
  System::Testing::CTempFolder home_;
};

TEST_F(VST3Loader, IsRegisteredForItsExactTypeAndInterface) {
  EXPECT_NE(BuildLoader(), nullptr);
  EXPECT_EQ(Runtime::Utils::BuildObjectWithType(kLoaderTypeId, "{DED55871-A4C3-4ccf-856E-9EBFB0637FD9}"),
            nullptr);
}

// Needs the ZamEQ2 module installed at the system path below; the temporary home has no part in
// finding it.
TEST_F(VST3Loader, AModuleOfOneClassLoadsWithoutAChoice) {
  // Nothing hands the presenter to the loader, yet it records what the loader shows, so it has to
  // exist before LoadFromFile runs.
  CRecordingLoadPresenter presenter;
  std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> value(
      BuildLoader()->LoadFromFile("/usr/lib/vst3/ZamEQ2.vst3"));
  ASSERT_NE(value, nullptr);
  // The slot is a view into the value, which keeps ownership; the null check below catches a value
  // of another type.
  auto* slot =
      static_cast<CVST3PluginPropertyValue*>(value->CastTo(Runtime::TTypeInfo<CVST3PluginPropertyValue>::id));
  ASSERT_NE(slot, nullptr);
  EXPECT_NE(slot->GetRefCountPlugin(), nullptr);
  EXPECT_EQ(slot->GetClassId().toString(), "2046504473616C633251455A00000000");
  EXPECT_EQ(std::string(slot->GetPluginName()), "ZamEQ2");
  EXPECT_TRUE(presenter.lists.empty());
  EXPECT_TRUE(presenter.errors.empty());
}

TEST_F(VST3Loader, OffersTheAudioClassesOfAModuleInFactoryOrder) {
  struct Case {
    int answer;
    const char* loaded;  // null: nothing loads
  };
  // The answer is an index into the offered list: 0 takes the first entry, "Omber Test Split", 1
  // the second, "Omber Test Single", and -1 stands for a cancelled choice. Picking index 1 shows
  // that the answer is used and not just the first class.
  for (const Case& c : {Case{1, "Omber Test Single"}, Case{0, "Omber Test Split"}, Case{-1, nullptr}}) {
    SCOPED_TRACE(c.answer);
    CRecordingLoadPresenter presenter(c.answer);
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> value(
        BuildLoader()->LoadFromFile(OMBER_TEST_VST3_BUNDLE));
    // This has to stop the test on a mismatch, because the lines below index the first entry,
    // which an empty list does not have.
    ASSERT_EQ(presenter.lists.size(), 1u);
    // The controller class is no audio class.
    EXPECT_EQ(presenter.lists[0], (std::vector<std::string>{"Omber Test Split", "Omber Test Single"}));
    EXPECT_EQ(presenter.titles[0], "VST3 Plug-In Shell - Select");
    EXPECT_EQ(presenter.welcomes[0], "Please select the plug-in to insert:");
    // A cancelled choice shows nothing.
    EXPECT_TRUE(presenter.errors.empty());
    if (c.loaded == nullptr) {
      EXPECT_EQ(value, nullptr);
      continue;
    }
    ASSERT_NE(value, nullptr);
    auto* slot = static_cast<CVST3PluginPropertyValue*>(
        value->CastTo(Runtime::TTypeInfo<CVST3PluginPropertyValue>::id));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(std::string(slot->GetPluginName()), c.loaded);
  }
}

TEST_F(VST3Loader, AFileThatOffersNoAudioClassShowsTheLoadError) {
  const std::string text = home_.Path() + "/Notes.vst3";
  // The unnamed stream is destroyed at the end of this statement, so the text is written and the
  // file closed before the loader opens it.
  std::ofstream(text) << "not a module";
  for (const std::string& path : {text, home_.Path() + "/Missing.vst3"}) {
    SCOPED_TRACE(path);
    CRecordingLoadPresenter presenter;
    EXPECT_EQ(BuildLoader()->LoadFromFile(path.c_str()), nullptr);
    ASSERT_EQ(presenter.errors.size(), 1u);
    // The message names the file without folder and extension: "Missing" for Missing.vst3. The
    // reason tells a file that exists but is no module from one that does not exist.
    const std::string name = path == text ? "Notes" : "Missing";
    const std::string reason =
        path == text ? "the file is not a plug-in of this kind" : "the plug-in is not there";
    EXPECT_EQ(presenter.errors[0], "Error Loading the Plug-In: Could not load \"" + name + "\": " + reason +
                                       ".\n\nPlease check that this is a compatible 64-bit VST3 plug-in.");
  }
}

}  // namespace
}  // namespace Omber::Audio::VST3Host
