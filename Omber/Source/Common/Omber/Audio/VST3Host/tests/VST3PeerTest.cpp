// The zam-plugins VST3 bundles of Debian as real peers: each builds, processes
// at 48000 Hz in blocks of 512, its stored state restores the same
// parameters in a process that never ran it, and it takes edits and calls
// while no blocks come as it takes them with blocks.

#include <Omber/Audio/PluginHost/tests/support/FreshProcess.h>
#include <Omber/Audio/PluginHost/tests/support/HostedBlocks.h>
#include <Omber/Audio/VST3Host/VST3PluginAdapter.h>
#include <Omber/Serialization/MemDataObject.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

using namespace Omber::Audio;
using namespace Omber::Audio::VST3Host;
using namespace Omber::Audio::PluginHost::Testing;

const char* const kZamBundles[] = {"ZaMaximX2", "ZaMultiComp", "ZaMultiCompX2", "ZamAutoSat", "ZamComp",
                                   "ZamCompX2", "ZamDelay",    "ZamDynamicEQ",  "ZamEQ2",     "ZamGEQ31",
                                   "ZamGate",   "ZamGateX2",   "ZamGrains",     "ZamHeadX2",  "ZamPhono",
                                   "ZamTube",   "ZamVerb"};

std::string BundlePath(const std::string& name) {
  return "/usr/lib/vst3/" + name + ".vst3";
}

std::unique_ptr<CVST3PluginAdapter> BuildFirstClass(const std::string& name) {
  const auto classes = ListVST3AudioClasses(BundlePath(name).c_str());
  if (classes.empty()) return nullptr;
  return std::unique_ptr<CVST3PluginAdapter>(
      CVST3PluginAdapter::BuildFromFile(BundlePath(name).c_str(), classes.front().first));
}

std::string ToHex(const unsigned char* data, unsigned long size) {
  std::string text;
  char digits[3];
  for (unsigned long i = 0; i < size; ++i) {
    std::snprintf(digits, sizeof(digits), "%02X", data[i]);
    text += digits;
  }
  return text;
}

std::string FromHex(const std::string& text) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < text.size(); i += 2)
    bytes += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
  return bytes;
}

// Whether a state holds the parameter: read-only ones (the host's block size
// and rate that some plug-ins publish) and the program selector are not part of it.
bool IsStateParameter(CVST3PluginAdapter& adapter, int index) {
  const auto flags = adapter.GetVST3Processor().GetParamsAdapter().GetParam(index).GetParameterInfo().flags;
  return !(flags &
           (Steinberg::Vst::ParameterInfo::kIsReadOnly | Steinberg::Vst::ParameterInfo::kIsProgramChange));
}

std::string ParameterValues(CVST3PluginAdapter& adapter) {
  std::string values;
  auto& parameters = adapter.GetProcessor().GetParameters();
  char text[64];
  for (int i = 0; i < parameters.GetCount(); ++i) {
    if (!IsStateParameter(adapter, i)) continue;
    std::snprintf(text, sizeof(text), "%.6f;", parameters.Item(i).GetValue());
    values += text;
  }
  return values;
}

class VST3Peer : public ::testing::TestWithParam<const char*> {};

TEST_P(VST3Peer, BuildsAndProcessesAt48kIn512SampleBlocks) {
  auto adapter = BuildFirstClass(GetParam());
  ASSERT_NE(adapter, nullptr);
  HostedBlocksSetup setup;
  StartHosted(adapter->GetProcessor(), setup);
  bool written = false;
  for (int block = 0; block < 8; ++block)
    written =
        OutputsAreWritten(ProcessHostedBlock(adapter->GetProcessor(), setup, 512, block * 512L)) || written;
  EXPECT_TRUE(written);
  adapter->GetProcessor().StopProcess();
}

// The parent changes parameters and hands the stored chunks to a fresh
// process, which restores them into a plug-in of its own.
TEST_P(VST3Peer, StoredStateRestoresTheParametersInAFreshProcess) {
  const std::string chunk = GetFreshProcessValue("VST3_CHUNK");
  auto adapter = BuildFirstClass(GetParam());
  ASSERT_NE(adapter, nullptr);
  auto& parameters = adapter->GetProcessor().GetParameters();
  if (chunk.empty()) {
    for (int i = 0; i < parameters.GetCount(); ++i) {
      if (!IsStateParameter(*adapter, i)) continue;
      const auto& info = parameters.Item(i).GetInfo();
      parameters.Item(i).SetValue(info.GetMin() + (info.GetMax() - info.GetMin()) * 0.3);
    }
    // The edits reach the component with the next block.
    HostedBlocksSetup setup;
    StartHosted(adapter->GetProcessor(), setup);
    ProcessHostedBlock(adapter->GetProcessor(), setup, 512);
    Omber::Serialization::CMemDataObject state;
    ASSERT_TRUE(adapter->SerializeTo(state));
    // The values as the plug-in itself settles them from its state (some
    // couple their switches), restored here first.
    ASSERT_TRUE(adapter->DeSerializeFrom(state));
    unsigned char* bytes = nullptr;
    int size = 0;
    ASSERT_TRUE(state.ReadAttribute("chunk", bytes, size));
    const std::string chunkHex = ToHex(bytes, static_cast<unsigned long>(size));
    delete[] bytes;
    bytes = nullptr;
    std::string controllerHex;
    if (state.ReadAttribute("controllerChunk", bytes, size))
      controllerHex = ToHex(bytes, static_cast<unsigned long>(size));
    delete[] bytes;
    EXPECT_EQ(RunTestInFreshProcess(GetCurrentTestName(), {{"VST3_CHUNK", chunkHex},
                                                           {"VST3_CONTROLLER_CHUNK", controllerHex},
                                                           {"VST3_VALUES", ParameterValues(*adapter)}}),
              0);
    return;
  }
  const std::string defaults = ParameterValues(*adapter);
  Omber::Serialization::CMemDataObject state;
  state.WriteAttribute("version", 1);
  state.WriteAttribute("bypassed", false);
  const std::string bytes = FromHex(chunk);
  state.WriteAttribute("chunk", reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  const std::string controllerBytes = FromHex(GetFreshProcessValue("VST3_CONTROLLER_CHUNK"));
  if (!controllerBytes.empty())
    state.WriteAttribute("controllerChunk", reinterpret_cast<const unsigned char*>(controllerBytes.data()),
                         controllerBytes.size());
  ASSERT_TRUE(adapter->DeSerializeFrom(state));
  EXPECT_EQ(ParameterValues(*adapter), GetFreshProcessValue("VST3_VALUES"));
  if (adapter->GetProcessor().GetParameters().GetCount() > 0) {
    EXPECT_NE(ParameterValues(*adapter), defaults);
  }
}

// An edit made while no blocks come (the plug-in's editor shown, nothing
// playing) is in the stored state at once: a second plug-in restored from it
// has the same values. No process call, flush or block, makes the plug-in
// complain (DPF prints an "assertion failure" line for a call without an
// output parameter change list).
TEST_P(VST3Peer, AnEditWhileNoBlocksComeIsInTheStoredStateAndNoCallIsRefused) {
  auto adapter = BuildFirstClass(GetParam());
  auto restored = BuildFirstClass(GetParam());
  ASSERT_NE(adapter, nullptr);
  ASSERT_NE(restored, nullptr);
  HostedBlocksSetup setup;
  StartHosted(restored->GetProcessor(), setup);
  ::testing::internal::CaptureStderr();
  StartHosted(adapter->GetProcessor(), setup);
  auto& parameters = adapter->GetProcessor().GetParameters();
  for (int i = 0; i < parameters.GetCount(); ++i) {
    if (!IsStateParameter(*adapter, i)) continue;
    const auto& info = parameters.Item(i).GetInfo();
    parameters.Item(i).SetValue(info.GetMin() + (info.GetMax() - info.GetMin()) * 0.3);
  }
  Omber::Serialization::CMemDataObject state;
  const bool saved = adapter->SerializeTo(state);
  for (int block = 0; block < 4; ++block)
    ProcessHostedBlock(adapter->GetProcessor(), setup, 512, block * 512L);
  adapter->GetVST3Processor().FlushPendingEdits();
  const std::string complaints = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(saved);
  EXPECT_EQ(complaints.find("assertion failure"), std::string::npos) << complaints;
  // The values as the plug-in itself settles them from its state (some
  // couple their switches).
  const std::string defaults = ParameterValues(*restored);
  ASSERT_TRUE(adapter->DeSerializeFrom(state));
  ASSERT_TRUE(restored->DeSerializeFrom(state));
  EXPECT_EQ(ParameterValues(*restored), ParameterValues(*adapter));
  if (!defaults.empty()) {
    EXPECT_NE(ParameterValues(*restored), defaults) << "the edits are not in the state";
  }
  adapter->GetProcessor().StopProcess();
  restored->GetProcessor().StopProcess();
}

INSTANTIATE_TEST_SUITE_P(ZamPlugins, VST3Peer, ::testing::ValuesIn(kZamBundles),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

TEST(VST3PeerInfo, ProductInformationComesFromTheClass) {
  struct Case {
    const char* bundle;
    const char* name;
    DSP::FilterCategory::EType category;
  };
  const Case cases[] = {{"ZamEQ2", "ZamEQ2", DSP::FilterCategory::kEffect},
                        {"ZamDelay", "ZamDelay", DSP::FilterCategory::kDelay}};
  for (const Case& c : cases) {
    auto adapter = BuildFirstClass(c.bundle);
    ASSERT_NE(adapter, nullptr) << c.bundle;
    const auto& info = adapter->GetInfo();
    EXPECT_STREQ(info.GetName(), c.name);
    EXPECT_STREQ(info.GetManufacturerName(), "Damien Zammit");
    EXPECT_STREQ(info.GetCopyright(), "Damien Zammit");
    EXPECT_STREQ(info.GetVersion(), "4.1.0");
    EXPECT_EQ(info.GetCategory(), c.category) << c.bundle;
  }
}

}  // namespace
