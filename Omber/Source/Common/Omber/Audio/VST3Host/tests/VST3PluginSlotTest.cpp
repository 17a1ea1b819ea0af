// The VST3 slot: its stored form with a Debian module, a missing module kept
// with its state, and stored paths refused without running their code.

#include <Omber/Audio/PluginHost/CrashJournal.h>
#include <Omber/Audio/PluginHost/HostedPluginPaths.h>
#include <Omber/Audio/PluginHost/tests/support/FreshProcess.h>
#include <Omber/Audio/VST3Host/VST3PluginPropertyValue.h>
#include <Omber/Serialization/MemDataObject.h>
#include <Omber/System/Module.h>
#include <Omber/System/tests/support/TempFolder.h>
#include <Platform/TestPlugins/vst3/TestVST3Control.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace Omber::Audio::VST3Host {
namespace {

using Serialization::CMemDataObject;
using System::Testing::CTempFolder;

constexpr const char* kZamEQ2 = "/usr/lib/vst3/ZamEQ2.vst3";
constexpr const char* kZamEQ2Id = "2046504473616C633251455A00000000";

// ReadAttribute hands over an array that this function frees. An absent attribute gives
// "<missing>" and a null value gives an empty string, so a failed comparison shows which of the
// two it was.
std::string Text(const CMemDataObject& data, const char* name) {
  char* value = nullptr;
  if (!data.ReadAttribute(name, value)) return "<missing>";
  std::string text = value ? value : "";
  delete[] value;
  return text;
}

// A nested stored state, read with the keys a VST3 state holds, as bytes.
std::vector<unsigned char> StateBytes(const CMemDataObject& data, const std::string& key) {
  // The size is computed first to allocate the buffer, and the vector is then cut to the size as
  // it stands after the write. A failed read only records a failure and goes on, so callers
  // comparing two states should look for that message first.
  CVST3StateData nested;
  EXPECT_TRUE(data.ReadAttribute(key.c_str(), nested)) << key;
  unsigned long size = nested.GetData().ComputeContentSizeInBytes();
  std::vector<unsigned char> bytes(size);
  EXPECT_TRUE(nested.GetData().WriteContentToBytes(bytes.data(), size));
  bytes.resize(size);
  return bytes;
}

// Home and Application Support in a temporary folder, for the roots and the
// crash journal.
void UseHome(const std::string& home) {
  // The variables hold for the whole process, so each test calls this before its first slot loads
  // or restores anything.
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
}

Steinberg::FUID ZamEQ2Id() {
  Steinberg::FUID id;
  EXPECT_TRUE(id.fromString(kZamEQ2Id));
  return id;
}

TEST(VST3Slot, StoresADebianModuleWithItsStateUnderTheClassIdKeyAndRestoresIt) {
  CTempFolder home;
  UseHome(home.Path());
  CVST3PluginPropertyValue slot;
  ASSERT_TRUE(slot.LoadPlugin(kZamEQ2, ZamEQ2Id()));
  CMemDataObject stored;
  ASSERT_TRUE(slot.SerializeTo(stored));
  EXPECT_EQ(Text(stored, "type"), "vst3");
  // The stored path has neither the root folder nor the extension: /usr/lib/vst3/ZamEQ2.vst3
  // becomes "ZamEQ2". Restoring has to turn it back into the full path, which is checked below.
  EXPECT_EQ(Text(stored, "path"), "ZamEQ2");
  EXPECT_EQ(Text(stored, "pluginID"), kZamEQ2Id);
  bool saved = false;
  EXPECT_TRUE(stored.ReadAttribute("savedState", saved));
  EXPECT_TRUE(saved);
  // The key is put together by hand, not taken from StateKey, so that a change to its form fails
  // here; states stored under the old key would no longer be found.
  const std::string key = std::string("plugin") + kZamEQ2Id;
  EXPECT_EQ(CVST3PluginPropertyValue::StateKey(ZamEQ2Id()), key);
  EXPECT_FALSE(StateBytes(stored, key).empty());

  CVST3PluginPropertyValue restored;
  EXPECT_TRUE(restored.DeSerializeFrom(stored));
  ASSERT_NE(restored.GetRefCountPlugin(), nullptr) << restored.GetLoadProblem();
  EXPECT_EQ(restored.GetPluginPath(), kZamEQ2);
  EXPECT_EQ(std::string(restored.GetPluginName()), std::string(slot.GetPluginName()));
}

// Each case changes nothing but the path of a good stored slot. The slot must then hold no
// plug-in, tell the reason, and write back the same path and state, so that saving a project does
// not lose the settings of a module that is absent.
TEST(VST3Slot, MissingAndRefusedModulesKeepTheirStateByteIdentical) {
  CTempFolder home;
  UseHome(home.Path());
  // This bundle has the right folder layout but holds text in place of a binary, so it is found by
  // its name and refused for its content, unlike the first case, where nothing is found.
  std::filesystem::create_directories(home.Path() + "/.vst3/Text.vst3/Contents/x86_64-linux");
  std::ofstream(home.Path() + "/.vst3/Text.vst3/Contents/x86_64-linux/Text.so") << "not a module\n";

  CVST3PluginPropertyValue source;
  ASSERT_TRUE(source.LoadPlugin(kZamEQ2, ZamEQ2Id()));
  const std::string key = std::string("plugin") + kZamEQ2Id;

  // The second path ends in the name of an installed module and must still fail: a parent
  // reference is refused, not resolved by its file name.
  struct Case {
    const char* path;
    const char* problem;
  } cases[] = {
      {"Gone/NoSuchModule", PluginHost::DescribePluginPathVerdict(PluginHost::EPluginPathVerdict::kMissing)},
      {"../../ZamEQ2",
       PluginHost::DescribePluginPathVerdict(PluginHost::EPluginPathVerdict::kParentReference)},
      {"Text", PluginHost::DescribePluginPathVerdict(PluginHost::EPluginPathVerdict::kNotAPlugin)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    CMemDataObject stored;
    source.SerializeTo(stored);
    // Written after SerializeTo so that it replaces the real path. Class id and state stay those
    // of ZamEQ2, which is why the relocation at the end of the loop can succeed.
    stored.WriteAttribute("path", c.path);
    CVST3PluginPropertyValue slot;
    slot.DeSerializeFrom(stored);
    EXPECT_EQ(slot.GetRefCountPlugin(), nullptr);
    EXPECT_TRUE(slot.HasRetainedState());
    EXPECT_EQ(slot.GetLoadProblem(), c.problem);
    // A copy of a slot without a plug-in has to carry the retained state and the stored path too,
    // so both go through the same checks.
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> clone(slot.Clone());
    for (const DataModel::Objects::IDynamicPropertyValue* value :
         std::vector<const DataModel::Objects::IDynamicPropertyValue*>{&slot, clone.get()}) {
      CMemDataObject written;
      value->SerializeTo(written);
      bool saved = false;
      EXPECT_TRUE(written.ReadAttribute("savedState", saved));
      EXPECT_TRUE(saved);
      EXPECT_EQ(Text(written, "path"), c.path);
      EXPECT_EQ(StateBytes(written, key), StateBytes(stored, key));
    }
    // The user points at the module's place: a module without the class is
    // not taken, the right one is, with the state the slot kept.
    EXPECT_FALSE(slot.RelocatePlugin(OMBER_TEST_VST3_BUNDLE));
    // The refused relocation must leave the state in place, or the next attempt would have nothing
    // to restore.
    EXPECT_TRUE(slot.HasRetainedState());
    ASSERT_TRUE(slot.RelocatePlugin(kZamEQ2));
    EXPECT_NE(slot.GetRefCountPlugin(), nullptr);
    EXPECT_FALSE(slot.HasRetainedState());
    EXPECT_EQ(slot.GetPluginPath(), kZamEQ2);
  }
}

TEST(VST3Slot, AMovedModuleIsFoundUnderTheRootsByItsFileName) {
  CTempFolder home;
  UseHome(home.Path());
  CVST3PluginPropertyValue source;
  ASSERT_TRUE(source.LoadPlugin(kZamEQ2, ZamEQ2Id()));
  CMemDataObject stored;
  source.SerializeTo(stored);
  // Only the last part, "ZamEQ2", matches an installed module; the folder in front of it is one
  // the test never creates.
  stored.WriteAttribute("path", "Moved/ZamEQ2");
  CVST3PluginPropertyValue slot;
  EXPECT_TRUE(slot.DeSerializeFrom(stored));
  ASSERT_NE(slot.GetRefCountPlugin(), nullptr) << slot.GetLoadProblem();
  EXPECT_EQ(slot.GetPluginPath(), kZamEQ2);
}

// Builds the stored form by hand, without loading the module, so the parent process of the test
// below can have it without running module code. The name doubles as the stored path and is looked
// up under the roots.
CMemDataObject StoredTestModule(const std::string& name) {
  const Steinberg::FUID classId(OmberTestVST3::kTestSplitCID[0], OmberTestVST3::kTestSplitCID[1],
                                OmberTestVST3::kTestSplitCID[2], OmberTestVST3::kTestSplitCID[3]);
  CMemDataObject flat;
  flat.WriteAttribute("version", 1);
  flat.WriteAttribute("bypassed", false);
  const unsigned char chunk[] = {9, 8, 7, 6};
  flat.WriteAttribute("chunk", chunk, sizeof(chunk));
  CVST3StateData state;
  state.DeSerializeFrom(flat);
  CMemDataObject stored;
  stored.WriteAttribute("type", "vst3");
  stored.WriteAttribute("path", name.c_str());
  stored.WriteAttribute("pluginID", classId.toString().c_str());
  stored.WriteAttribute("savedState", true);
  stored.WriteAttribute(CVST3PluginPropertyValue::StateKey(classId).c_str(), state);
  // Differs from the module's file name, so that finding it in the load problem proves the text
  // uses the stored name.
  stored.WriteAttribute("pluginName", "Stored Module");
  return stored;
}

// The test runs in two roles. The parent starts this same test again in a child process, where the
// module aborts or hangs while it loads; the parent then restores the same stored slot and expects
// it to be refused with its state kept, until an explicit load.
TEST(VST3Slot, AModuleThatStopsTheProcessIsQuarantinedUntilTheUserLoadsIt) {
  // Empty in the parent; "abort" or "hang" in the child.
  const std::string child = PluginHost::Testing::GetFreshProcessValue("PF_SLOT3_STOP_AT");
  // A child leaves its temporary folders behind when it stops: it makes none.
  std::unique_ptr<CTempFolder> temp = child.empty() ? std::make_unique<CTempFolder>() : nullptr;
  const std::string home =
      child.empty() ? temp->Path() : PluginHost::Testing::GetFreshProcessValue("PF_SLOT3_HOME");
  // Both processes use the same home, so the parent reads the crash journal the child left.
  UseHome(home);
  const std::string root = home + "/.vst3";
  if (!child.empty()) {
    const std::string name = PluginHost::Testing::GetFreshProcessValue("PF_SLOT3_PLUGIN");
    // The child loads the bundle itself first, to set the configuration before the slot creates
    // the component; a setting made later would miss the initialization it is meant to stop.
    CFBundleRef bundle = System::Module::LoadBundle((root + "/" + name + ".vst3").c_str(), nullptr);
    auto configure = reinterpret_cast<OmberTestVST3ConfigureFunc>(
        bundle ? System::Module::LoadBundleSymbol(bundle, "OmberTestVST3Configure") : nullptr);
    ASSERT_NE(configure, nullptr);
    OmberTestVST3::TestConfig config;
    config.componentInitMode = child == "abort" ? 2 : 3;
    configure(&config);
    CVST3PluginPropertyValue slot;
    slot.DeSerializeFrom(StoredTestModule(name));
    // Reached only if the load returned. The child then ends without a signal, which also fails
    // the parent's check of its status.
    ADD_FAILURE() << "the module was to stop this process";
    return;
  }
  for (const char* mode : {"abort", "hang"}) {
    SCOPED_TRACE(mode);
    // Each mode gets its own copy, "Stopsabort" and "Stopshang", so the quarantine of the first
    // cannot explain the result of the second.
    const std::string name = std::string("Stops") + mode;
    const std::string bundle = root + "/" + name + ".vst3";
    std::filesystem::create_directories(root);
    std::filesystem::copy(OMBER_TEST_VST3_BUNDLE, bundle, std::filesystem::copy_options::recursive);
    // The binary inside a VST3 bundle carries the bundle's name, so the copy's binary is renamed
    // to match.
    for (const auto& entry : std::filesystem::directory_iterator(bundle + "/Contents/x86_64-linux"))
      std::filesystem::rename(entry.path(), bundle + "/Contents/x86_64-linux/" + name + ".so");

    // An abort ends the child by itself with SIGABRT, while a hanging child has to be killed,
    // hence SIGKILL.
    const bool hangs = std::string(mode) == "hang";
    const int status = PluginHost::Testing::RunCurrentTestInChild(
        {{"PF_SLOT3_STOP_AT", mode}, {"PF_SLOT3_HOME", home}, {"PF_SLOT3_PLUGIN", name}},
        hangs ? "load" : nullptr);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == (hangs ? SIGKILL : SIGABRT))
        << "the child crashed or was killed";

    const CMemDataObject stored = StoredTestModule(name);
    CVST3PluginPropertyValue slot;
    // The parent never configured the module to stop, and the load further down succeeds, so the
    // missing plug-in here comes from the quarantine and not from the module.
    slot.DeSerializeFrom(stored);
    EXPECT_EQ(slot.GetRefCountPlugin(), nullptr);
    EXPECT_NE(slot.GetLoadProblem().find("Stored Module"), std::string::npos) << slot.GetLoadProblem();
    EXPECT_NE(slot.GetLoadProblem().find("load"), std::string::npos) << slot.GetLoadProblem();
    const std::string key = CVST3PluginPropertyValue::StateKey(slot.GetClassId());
    CMemDataObject written;
    slot.SerializeTo(written);
    EXPECT_EQ(StateBytes(written, key), StateBytes(stored, key));

    EXPECT_TRUE(slot.LoadPlugin(bundle.c_str(), slot.GetClassId()))
        << "a load by the user lifts the quarantine";
    // The journal is asked by bundle path and class id together, the same pair the load above was
    // given.
    EXPECT_FALSE(PluginHost::CrashJournal::IsQuarantined(bundle, slot.GetClassId().toString()));
  }
}

}  // namespace
}  // namespace Omber::Audio::VST3Host
