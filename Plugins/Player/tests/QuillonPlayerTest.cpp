// The player filter: the project's script whatever the properties say, the
// script's counts right after construction, copies and the shared product
// information.

#include <Omber/Audio/DSP/FilterProperties.h>
#include <Omber/System/tests/support/TempFolder.h>
#include <Plugins/Player/QuillonPlayer.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace PluginsFilters {
namespace {

using Omber::System::Testing::CTempFolder;

// EXAMPLE_PROJECT_DIR must be defined by the build as a string literal.
const std::string kExample = EXAMPLE_PROJECT_DIR;

// Uses EXPECT because gtest's ASSERT macros return without a value and don't compile in a function
// that returns one. After a failed load the project is still returned and the test goes on with
// it.
CQlnPlayerProject ExampleProject() {
  CQlnPlayerProject project;
  project.SetDataFolderPath(kExample.c_str());
  EXPECT_TRUE(project.AutoLoadProjectFile());
  return project;
}

TEST(QuillonPlayer, LoadsTheProjectScriptAtConstructionAndPublishesItsCounts) {
  CQuillonPlayer player(ExampleProject());
  // Nothing is pending once the constructor returns, so the counts can be read without waiting.
  EXPECT_FALSE(player.IsLoadPending());
  EXPECT_TRUE(player.IsScriptEnabled());
  EXPECT_EQ(player.GetPublishedScriptInputParamsCount(), 4);
  EXPECT_EQ(player.GetPublishedScriptOutputParamsCount(), 1);
  // The filter publishes its 16 script string slots in every case.
  EXPECT_EQ(player.GetPublishedScriptInputStringsCount(), 16);
  EXPECT_EQ(player.GetPublishedScriptOutputStringsCount(), 16);
  // Properties left as constructed: the path still comes out as the project's own script.
  Omber::Audio::DSP::CFilterProperties properties;
  EXPECT_EQ(std::string(player.GetScriptFilePath(properties)),
            kExample + "/Resources/dsp-scripts/default.cxx");
  EXPECT_STREQ(player.GetProject().GetMetadata().GetProductInfo().GetName(), "Stereo Filter");
}

TEST(QuillonPlayer, WithoutDefaultCxxNamesTheNativeLibrary) {
  CTempFolder folder;
  // copy_file doesn't create missing folders, so the target folder has to exist first.
  std::filesystem::create_directories(folder / "Resources/dsp-scripts");
  std::filesystem::copy_file(kExample + "/Resources/plugin.dat", folder / "Resources/plugin.dat");
  CQlnPlayerProject project;
  project.SetDataFolderPath(folder.Path().c_str());
  ASSERT_TRUE(project.AutoLoadProjectFile());
  project.GetConfig().SetUseCustomParameters(false);
  CQuillonPlayer player(project);
  Omber::Audio::DSP::CFilterProperties properties;
  // No default.bin was put in the folder; the player names the path whether or not the file
  // exists.
  EXPECT_EQ(std::string(player.GetScriptFilePath(properties)), folder / "Resources/dsp-scripts/default.bin");
}

TEST(QuillonPlayer, CloneKeepsScriptAndProjectAndEveryPlayerSharesOneProductInfo) {
  CQuillonPlayer player(ExampleProject());
  // The caller owns the clone, hence the unique_ptr.
  std::unique_ptr<Omber::Audio::DSP::IFilter> clone(player.Clone());
  auto* copy = dynamic_cast<CQuillonPlayer*>(clone.get());
  ASSERT_NE(copy, nullptr);
  Omber::Audio::DSP::CFilterProperties properties;
  EXPECT_STREQ(copy->GetScriptFilePath(properties), player.GetScriptFilePath(properties));
  EXPECT_STREQ(copy->GetProject().GetMetadata().GetProductInfo().GetName(), "Stereo Filter");
  // Compares addresses: both players return the very same object, not equal copies.
  EXPECT_EQ(&copy->GetFXInfo(), &player.GetFXInfo());

  // A project with another product name and other settings still gets that shared object, so
  // project data must not be expected in it.
  CQlnPlayerProject other = ExampleProject();
  other.GetMetadata().GetProductInfo().SetName("Other");
  other.GetConfig().SetUseCustomParameters(false);
  CQuillonPlayer second(other);
  EXPECT_EQ(&second.GetFXInfo(), &player.GetFXInfo());
  EXPECT_STREQ(player.GetFXInfo().GetComment(), "Scripting DSP Filter Player");
}

}  // namespace
}  // namespace PluginsFilters
