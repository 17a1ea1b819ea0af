// The hosting base: the deliverable's flavour, counted bundle loads with their
// hooks, and what a bundle is on Linux (a shared object file on its own, or an
// "X.vst" folder holding "X.so"), against the Debian VST 2 plug-ins.

#include <Omber/Audio/PluginHost/HostIdentity.h>
#include <Omber/Audio/PluginHost/HostedBundles.h>
#include <Omber/Audio/PluginHost/HostingFlavour.h>
#include <Omber/System/Module.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace Omber::Audio::PluginHost {
namespace {

using System::Testing::CTempFolder;

// Both plug-ins must be installed: without them the Load tests stop at their ASSERT_NE, and the
// copy_file calls, given no error_code, throw.
constexpr const char* kZamEQ2 = "/usr/lib/vst/ZamEQ2-vst.so";
constexpr const char* kProM = "/usr/lib/vst/ProM.vst";

// Each flavour in its own test, hence its own process: the flavour is set once.
TEST(HostingFlavour, SixtyFourBitIsTheDefaultAndSetOnce) {
  // Read before any setter call, as only then does it show the default. The explicit k64Bit that
  // follows changes no value, yet it settles the flavour, so k32Bit is refused after it.
  EXPECT_EQ(GetHostingFlavour(), EHostingFlavour::k64Bit);
  EXPECT_TRUE(SetHostingFlavour(EHostingFlavour::k64Bit));
  EXPECT_FALSE(SetHostingFlavour(EHostingFlavour::k32Bit)) << "the first setting holds";
  EXPECT_STREQ(GetProcessorWidthSuffix(), " (64-bit)");
  EXPECT_STREQ(GetProcessorWidthPrefix(), "64-bit ");
  EXPECT_STREQ(GetVSTFolderPreferenceSuffix(), "_x64");
  EXPECT_FALSE(HasCarbonEditorPath());
}

TEST(HostingFlavour, ThirtyTwoBitSetByTheDeliverable) {
  // This must be the first setting in the process: run after the test above in one process, it
  // would return false, since k64Bit would already hold.
  EXPECT_TRUE(SetHostingFlavour(EHostingFlavour::k32Bit));
  EXPECT_TRUE(SetHostingFlavour(EHostingFlavour::k32Bit)) << "setting it again to the same is no conflict";
  EXPECT_FALSE(SetHostingFlavour(EHostingFlavour::k64Bit));
  // The width named is the process's, whatever the flavour.
  EXPECT_STREQ(GetProcessorWidthSuffix(), sizeof(void*) == 8 ? " (64-bit)" : " (32-bit)");
  EXPECT_STREQ(GetProcessorWidthPrefix(), sizeof(void*) == 8 ? "64-bit " : "32-bit ");
  // Unlike the width texts, the folder suffix and the Carbon path follow the flavour, so a 64-bit
  // process set to k32Bit still gives "_x86".
  EXPECT_STREQ(GetVSTFolderPreferenceSuffix(), "_x86");
  EXPECT_TRUE(HasCarbonEditorPath());
}

TEST(HostIdentity, KeepsValuesUntilSetAndIgnoresEmptyTexts) {
  EXPECT_FALSE(GetHostVendorName().empty());
  SetHostIdentity("Maker", "");
  SetHostIdentity(nullptr, "Product");
  // The null vendor of the second call has left the first call's "Maker" in place.
  EXPECT_EQ(GetHostVendorName(), "Maker");
  EXPECT_EQ(GetHostProductName(), "Product");
}

TEST(HostedBundles, NamesAreFileNamesWithoutExtension) {
  // A trailing slash is dropped before the name is taken, the dot that starts ".hidden" begins no
  // extension, and null gives the same empty name as an empty path.
  struct Case {
    const char* path;
    const char* name;
  } cases[] = {{"/usr/lib/vst/ZamEQ2-vst.so", "ZamEQ2-vst"},
               {"/x/MyVerb.vst/", "MyVerb"},
               {"relative/Plain", "Plain"},
               {"/x/.hidden", ".hidden"},
               {"", ""},
               {nullptr, ""}};
  for (const Case& c : cases)
    EXPECT_EQ(HostedBundles::GetBundleName(c.path), c.name) << (c.path ? c.path : "null");
}

TEST(HostedBundles, SharedObjectFileIsABundleOfItself) {
  CFBundleRef bundle = HostedBundles::Load(kZamEQ2);
  ASSERT_NE(bundle, nullptr);
  EXPECT_NE(System::Module::LoadBundleSymbol(bundle, "main"), nullptr);
  EXPECT_NE(System::Module::GetBundleModuleHandle(bundle), nullptr);
  HostedBundles::Unload(bundle);
}

TEST(HostedBundles, VstFolderHoldsItsSharedObject) {
  CFBundleRef bundle = HostedBundles::Load(kProM);
  ASSERT_NE(bundle, nullptr);
  // The path names a folder, so a symbol found through the bundle has to come from the shared
  // object inside it.
  EXPECT_NE(System::Module::LoadBundleSymbol(bundle, "main"), nullptr);
  HostedBundles::Unload(bundle);
}

TEST(HostedBundles, WhatIsNoSharedObjectIsRefusedWithoutRunningCode) {
  CTempFolder temp;
  std::string text = temp.File("x.so", "not a shared object, not even ELF");
  std::string empty = temp.File("Empty.vst/Other.so", "");
  // A real plug-in that would load under its own path: only its name, Renamed.so where Wrong.vst
  // calls for Wrong.so, gives a reason to refuse it.
  std::filesystem::copy_file(kZamEQ2, temp.Folder("Wrong.vst") + "/Renamed.so");
  for (const std::string& path : {text, temp / "Empty.vst", temp / "Wrong.vst", temp / "missing.so"})
    EXPECT_EQ(HostedBundles::Load(path.c_str()), nullptr) << path;
}

TEST(HostedBundles, HooksRunAtTheEdgesOfOurCount) {
  CTempFolder temp;
  // A copy in a fresh folder is a file nothing else has loaded, so the count starts at 0 whatever
  // other tests do with the installed plug-in.
  std::string copy = temp / "Counted.so";
  std::filesystem::copy_file(kZamEQ2, copy);
  int entries = 0, exits = 0;
  auto entry = [&](CFBundleRef) {
    ++entries;
    return true;
  };
  auto exit = [&](CFBundleRef) { ++exits; };

  // In round 1 the loads take the count 0, 1, 2 and run the entry once; the unloads take it 2, 1,
  // 0 and run the exit only at the last step. Round 2 repeats this from 0, giving 2 entries and 2
  // exits.
  for (int round = 1; round <= 2; ++round) {
    CFBundleRef first = HostedBundles::Load(copy.c_str(), entry);
    CFBundleRef second = HostedBundles::Load(copy.c_str(), entry);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(second, first);
    EXPECT_EQ(HostedBundles::GetLoadCount(first), 2);
    EXPECT_EQ(entries, round) << "the entry runs when the count leaves 0, also after the code stayed loaded";
    HostedBundles::Unload(second, exit);
    EXPECT_EQ(exits, round - 1);
    HostedBundles::Unload(first, exit);
    EXPECT_EQ(exits, round);
    EXPECT_EQ(HostedBundles::GetLoadCount(first), 0);
  }
}

TEST(HostedBundles, RefusedEntryGivesNothingAndCountsNothing) {
  int exits = 0;
  EXPECT_EQ(HostedBundles::Load(kZamEQ2, [](CFBundleRef) { return false; }), nullptr);
  CFBundleRef bundle = HostedBundles::Load(kZamEQ2);
  ASSERT_NE(bundle, nullptr);
  // A count of 1, not 2, shows that the load refused by its entry hook was taken back.
  EXPECT_EQ(HostedBundles::GetLoadCount(bundle), 1);
  HostedBundles::Unload(bundle, [&](CFBundleRef) { ++exits; });
  HostedBundles::Unload(bundle, [&](CFBundleRef) { ++exits; });  // not loaded any more: nothing
  HostedBundles::Unload(nullptr);
  EXPECT_EQ(exits, 1);
}

}  // namespace
}  // namespace Omber::Audio::PluginHost
