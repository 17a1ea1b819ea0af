// The VST3 slot: its stored form with a Debian module, a missing module kept
// with its state, and stored paths refused without running their code.

#include <Omber/Audio/PluginHost/HostedPluginPaths.h>
#include <Omber/Audio/VST3Host/VST3PluginPropertyValue.h>
#include <Omber/Serialization/MemDataObject.h>
#include <Omber/System/tests/support/TempFolder.h>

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

std::string Text(const CMemDataObject& data, const char* name) {
  char* value = nullptr;
  if (!data.ReadAttribute(name, value)) return "<missing>";
  std::string text = value ? value : "";
  delete[] value;
  return text;
}

// A nested stored state, read with the keys a VST3 state holds, as bytes.
std::vector<unsigned char> StateBytes(const CMemDataObject& data, const std::string& key) {
  CVST3StateData nested;
  EXPECT_TRUE(data.ReadAttribute(key.c_str(), nested)) << key;
  unsigned long size = nested.GetData().ComputeContentSizeInBytes();
  std::vector<unsigned char> bytes(size);
  EXPECT_TRUE(nested.GetData().WriteContentToBytes(bytes.data(), size));
  bytes.resize(size);
  return bytes;
}

Steinberg::FUID ZamEQ2Id() {
  Steinberg::FUID id;
  EXPECT_TRUE(id.fromString(kZamEQ2Id));
  return id;
}

TEST(VST3Slot, StoresADebianModuleWithItsStateUnderTheClassIdKeyAndRestoresIt) {
  CVST3PluginPropertyValue slot;
  ASSERT_TRUE(slot.LoadPlugin(kZamEQ2, ZamEQ2Id()));
  CMemDataObject stored;
  ASSERT_TRUE(slot.SerializeTo(stored));
  EXPECT_EQ(Text(stored, "type"), "vst3");
  EXPECT_EQ(Text(stored, "path"), "ZamEQ2");
  EXPECT_EQ(Text(stored, "pluginID"), kZamEQ2Id);
  bool saved = false;
  EXPECT_TRUE(stored.ReadAttribute("savedState", saved));
  EXPECT_TRUE(saved);
  const std::string key = std::string("plugin") + kZamEQ2Id;
  EXPECT_EQ(CVST3PluginPropertyValue::StateKey(ZamEQ2Id()), key);
  EXPECT_FALSE(StateBytes(stored, key).empty());

  CVST3PluginPropertyValue restored;
  EXPECT_TRUE(restored.DeSerializeFrom(stored));
  ASSERT_NE(restored.GetRefCountPlugin(), nullptr) << restored.GetLoadProblem();
  EXPECT_EQ(restored.GetPluginPath(), kZamEQ2);
  EXPECT_EQ(std::string(restored.GetPluginName()), std::string(slot.GetPluginName()));
}

TEST(VST3Slot, MissingAndRefusedModulesKeepTheirStateByteIdentical) {
  CTempFolder home;
  setenv("HOME", home.Path().c_str(), 1);
  std::filesystem::create_directories(home.Path() + "/.vst3/Text.vst3/Contents/x86_64-linux");
  std::ofstream(home.Path() + "/.vst3/Text.vst3/Contents/x86_64-linux/Text.so") << "not a module\n";

  CVST3PluginPropertyValue source;
  ASSERT_TRUE(source.LoadPlugin(kZamEQ2, ZamEQ2Id()));
  const std::string key = std::string("plugin") + kZamEQ2Id;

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
    stored.WriteAttribute("path", c.path);
    CVST3PluginPropertyValue slot;
    slot.DeSerializeFrom(stored);
    EXPECT_EQ(slot.GetRefCountPlugin(), nullptr);
    EXPECT_TRUE(slot.HasRetainedState());
    EXPECT_EQ(slot.GetLoadProblem(), c.problem);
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
  }
}

TEST(VST3Slot, AMovedModuleIsFoundUnderTheRootsByItsFileName) {
  CVST3PluginPropertyValue source;
  ASSERT_TRUE(source.LoadPlugin(kZamEQ2, ZamEQ2Id()));
  CMemDataObject stored;
  source.SerializeTo(stored);
  stored.WriteAttribute("path", "Moved/ZamEQ2");
  CVST3PluginPropertyValue slot;
  EXPECT_TRUE(slot.DeSerializeFrom(stored));
  ASSERT_NE(slot.GetRefCountPlugin(), nullptr) << slot.GetLoadProblem();
  EXPECT_EQ(slot.GetPluginPath(), kZamEQ2);
}

}  // namespace
}  // namespace Omber::Audio::VST3Host
