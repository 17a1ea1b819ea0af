// The VST 2 adapter: every Debian VST 2 plug-in builds, processes and closes;
// what is no plug-in gives nothing; shells, the plug-in's description, the
// host callback's answers and the stored state.

#include "TestVst2.h"

#include <Omber/Audio/PluginHost/HostIdentity.h>
#include <Omber/Audio/PluginHost/tests/support/FreshProcess.h>
#include <Omber/Audio/PluginHost/tests/support/HostedBlocks.h>
#include <Omber/Audio/VSTHost/VSTPluginAdapter.h>
#include <Omber/Audio/VSTHost/VSTStateData.h>
#include <Omber/Core/tests/support/FunctionCommand.h>
#include <Omber/Serialization/IncrementalMemDataObject.h>
#include <Omber/Serialization/MemDataObject.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Omber::Audio::VSTHost {
namespace {

using PluginHost::Testing::GetCurrentTestName;
using PluginHost::Testing::GetFreshProcessValue;
using PluginHost::Testing::HostedBlocksSetup;
using PluginHost::Testing::OutputsAreWritten;
using PluginHost::Testing::ProcessHostedBlock;
using PluginHost::Testing::RunTestInFreshProcess;
using PluginHost::Testing::StartHosted;
using System::Testing::CTempFolder;
using Testing::CTestVst2;

// The adapter is driven against installed Debian plug-ins and against CTestVst2, whose fields
// choose how it behaves and whose log shows which calls reached it. Fields that matter while a
// plug-in is created have to be set before BuildFromFile. State goes out through SerializeTo and
// back through DeSerializeFrom, in places by way of a CVSTStateData in between. Tests that need a
// new process start themselves again and pick the child's part by an environment variable.
constexpr const char* kZamEQ2 = "/usr/lib/vst/ZamEQ2-vst.so";
constexpr const char* kLspParaEQ = "/usr/lib/vst/lsp-plugins/para-equalizer-x16-stereo.so";
// Lies among the plug-ins but is none itself: DebianPeers leaves it out, and
// WhatIsNoPlugInGivesNothing expects it to be refused.
constexpr const char* kLspCore = "/usr/lib/vst/lsp-plugins/lsp-plugins-vst2-1.2.5.so";
constexpr const char* kDragonflyRoom = "/usr/lib/lxvst/DragonflyRoomReverb-vst.so";

// Every VST 2 plug-in the Debian peer packages install, each tested in a
// process of its own.
std::vector<std::string> DebianPeers() {
  std::vector<std::string> peers;
  for (const char* root : {"/usr/lib/vst", "/usr/lib/vst/lsp-plugins", "/usr/lib/lxvst"}) {
    // With an error code, a folder that does not exist gives an empty loop instead of an exception
    // while the tests are being registered.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(root, error)) {
      std::string path = entry.path().string();
      // A plug-in is either a plain .so file or a .vst folder; a folder named .so or a file named
      // .vst is passed over.
      bool so = entry.path().extension() == ".so" && entry.is_regular_file();
      bool vst = entry.path().extension() == ".vst" && entry.is_directory();
      if ((so || vst) && path != kLspCore) peers.push_back(path);
    }
  }
  // Directory order is unspecified; sorting keeps the order of the tests the same from run to run.
  std::sort(peers.begin(), peers.end());
  return peers;
}

// Test names may hold only letters, digits and underscores, so "ZamEQ2-vst.so" becomes
// "ZamEQ2_vst". Names must also be unique: two peers whose stems come out alike would clash. The
// cast is needed because isalnum is undefined for negative char values.
std::string PeerName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = std::filesystem::path(info.param).stem().string();
  std::replace_if(
      name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
  return name;
}

class DebianPeer : public ::testing::TestWithParam<std::string> {};

TEST_P(DebianPeer, BuildsProcessesAndCloses) {
  std::unique_ptr<CVSTPluginAdapter> adapter(CVSTPluginAdapter::BuildFromFile(GetParam().c_str(), 0));
  ASSERT_NE(adapter, nullptr) << GetParam();
  EXPECT_STRNE(adapter->GetInfo().GetName(), "");
  Plugin::IAudioProcessor& processor = adapter->GetProcessor();
  HostedBlocksSetup setup;
  // At most stereo, and fewer where the plug-in has fewer: a synth without inputs gets 0, one with
  // 16 gets 2.
  setup.inputs = std::min(2, processor.GetProcessInfo().GetInputsInfo().GetCount());
  setup.outputs = std::min(2, processor.GetProcessInfo().GetOutputsInfo().GetCount());
  StartHosted(processor, setup);
  auto outputs = ProcessHostedBlock(processor, setup, 512);
  // A plug-in without outputs has nothing to check; building, running and closing it is then the
  // whole test.
  if (setup.outputs > 0) {
    EXPECT_TRUE(OutputsAreWritten(outputs));
  }
  processor.StopProcess();
}

INSTANTIATE_TEST_SUITE_P(VSTPluginAdapter, DebianPeer, ::testing::ValuesIn(DebianPeers()), PeerName);

TEST(VSTPluginAdapter, WhatIsNoPlugInGivesNothing) {
  CTempFolder temp;
  std::string text = temp.File("x.so", "not a plug-in");
  // Four ways to fail before any entry point gives a usable effect: a library that is no plug-in,
  // a text file, a missing file and an empty path.
  for (const std::string& path : {std::string(kLspCore), text, temp / "missing.so", std::string()})
    EXPECT_EQ(CVSTPluginAdapter::BuildFromFile(path.c_str(), 0), nullptr) << path;

  CTestVst2 plugin;
  // Here the library does load, and what its entry point returns has to be refused.
  for (VstInt32 mode : {kPfTestVst2NoEffect, kPfTestVst2WrongMagic}) {
    plugin->entryMode = mode;
    // Cleared in each round so that the log shows only the calls of the build that follows.
    plugin.ClearLog();
    EXPECT_EQ(CVSTPluginAdapter::BuildFromFile(CTestVst2::kPath, 0), nullptr) << mode;
    EXPECT_TRUE(plugin.AllCalls().empty()) << "no opcode reaches a stray entry point's record";
    EXPECT_TRUE(CVSTPluginAdapter::ListPlugins(CTestVst2::kPath).empty());
  }
}

TEST(VSTPluginAdapter, ShellListsItsPlugInsAndBuildsTheOneAskedFor) {
  CTestVst2 plugin;
  plugin->shell = 1;
  auto plugins = CVSTPluginAdapter::ListPlugins(CTestVst2::kPath);
  EXPECT_EQ(plugins,
            (std::vector<std::pair<int, std::string>>{{1, "Sub One"}, {2, "Sub Two"}, {3, "Sub Three"}}));
  EXPECT_EQ(plugin->idAtEntry, 0) << "listing asks the shell for itself";

  // The second argument names the plug-in inside the shell. The shell learns it by asking the host
  // during its creation, so idAtEntry is 2 here and was 0 for the listing.
  std::unique_ptr<CVSTPluginAdapter> adapter(CVSTPluginAdapter::BuildFromFile(CTestVst2::kPath, 2));
  ASSERT_NE(adapter, nullptr);
  EXPECT_EQ(plugin->idAtEntry, 2);
  EXPECT_EQ(plugin->subPluginBuilt, 2);
  EXPECT_EQ(adapter->GetVSTPluginID(), 2);
  EXPECT_STREQ(adapter->GetInfo().GetName(), "Sub Two");
  EXPECT_EQ(CVSTPluginAdapter::audioMasterCallBackProc(nullptr, audioMasterCurrentId, 0, 0, nullptr, 0), 0)
      << "0 outside a creation";
  // CheckFile looks inside the shell too: 3 is one of its plug-ins, 7 is not, although the file is
  // the same.
  EXPECT_TRUE(CVSTPluginAdapter::CheckFile(CTestVst2::kPath, 3));
  EXPECT_FALSE(CVSTPluginAdapter::CheckFile(CTestVst2::kPath, 7));
}

// A plug-in that is no shell is listed under ID 0, the same value BuildFromFile takes for it. With
// an empty name the entry falls back to the file's name.
TEST(VSTPluginAdapter, PlainPlugInListsAsOne) {
  CTestVst2 plugin;
  plugin->emptyName = 1;
  EXPECT_EQ(CVSTPluginAdapter::ListPlugins(CTestVst2::kPath),
            (std::vector<std::pair<int, std::string>>{{0, "PfTestVst2"}}));
}

TEST(VSTPluginAdapter, DescriptionFromThePlugIn) {
  CTestVst2 plugin;
  plugin->emptyName = 1;
  // The synth flag wins over the category: the plug-in replies kPlugCategEffect, yet the adapter
  // reports an instrument. Assigning the flags also leaves out effFlagsHasEditor, which is why
  // GetEditor gives null below.
  plugin->flags = effFlagsIsSynth;
  plugin->category = kPlugCategEffect;
  std::unique_ptr<CVSTPluginAdapter> adapter(CVSTPluginAdapter::BuildFromFile(CTestVst2::kPath, 0));
  ASSERT_NE(adapter, nullptr);
  EXPECT_STREQ(adapter->GetInfo().GetName(), "PfTestVst2") << "an empty name gives the bundle's";
  EXPECT_EQ(adapter->GetInfo().GetCategory(), DSP::FilterCategory::kInstrument);
  EXPECT_STREQ(adapter->GetInfo().GetManufacturerName(), "Omber Tests");
  EXPECT_STREQ(adapter->GetInfo().GetComment(), "Delay and gain");
  // 44100 is also what the callback answers for an effect without an adapter, as
  // HostCallbackAnswers checks.
  EXPECT_EQ(plugin->sampleRateAtOpen, 44100) << "the adapter is not ready during effOpen";
  EXPECT_EQ(adapter->GetPresets().GetCount(), 4);
  EXPECT_STREQ(adapter->GetPresets().Item(3).GetPresetName(), "Program 3");
  plugin.ClearLog();
  // Using a preset selects the plug-in's program of the same index, sent once with the index as
  // the value.
  adapter->GetPresets().Item(3).UsePreset();
  ASSERT_EQ(plugin.Calls(effSetProgram).size(), 1u);
  EXPECT_EQ(plugin.Calls(effSetProgram)[0].value, 3);
  EXPECT_EQ(adapter->GetPresetsManager(), nullptr);
  EXPECT_EQ(adapter->GetEditor(), nullptr);
}

TEST(VSTPluginAdapter, CategoriesMapFromThePlugInsReply) {
  CTestVst2 plugin;
  using namespace DSP::FilterCategory;
  struct Case {
    VstInt32 reply;
    EType category;
  } cases[] = {
      {kPlugCategUnknown, kUndefined},   {kPlugCategEffect, kEffect},      {kPlugCategSynth, kInstrument},
      {kPlugCategAnalysis, kAnalysis},   {kPlugCategMastering, kDynamics}, {kPlugCategRoomFx, kReverb},
      {kPlugCategGenerator, kGenerator}, {kPlugCategSpacializer, kOther},  {99, kOther}};
  // Each case builds a new adapter after setting the reply. An unknown category stays undefined,
  // while a number outside the known ones, such as 99, becomes kOther.
  for (const Case& c : cases) {
    plugin->category = c.reply;
    std::unique_ptr<CVSTPluginAdapter> adapter(CVSTPluginAdapter::BuildFromFile(CTestVst2::kPath, 0));
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->GetInfo().GetCategory(), c.category) << c.reply;
  }
}

TEST(VSTPluginAdapter, HostCallbackAnswers) {
  CTestVst2 plugin;
  std::unique_ptr<CVSTPluginAdapter> adapter(CVSTPluginAdapter::BuildFromFile(CTestVst2::kPath, 0));
  ASSERT_NE(adapter, nullptr);
  DSP::FilterInitData init;
  // Block size and rate differ from the fallbacks 512 and 44100, so an answer shows whether it
  // came from the adapter or from the defaults.
  init.maxBlockSize = 256;
  adapter->GetProcessor().Initialize(96000, init);
  AEffect* effect = &adapter->GetEffect();
  // A zeroed effect with no adapter behind it, as the callback sees one before the adapter stands.
  AEffect orphan{};
  auto call = [](AEffect* e, VstInt32 opcode, void* ptr = nullptr) {
    return CVSTPluginAdapter::audioMasterCallBackProc(e, opcode, 0, 0, ptr, 0);
  };
  struct Case {
    VstInt32 opcode;
    VstIntPtr withAdapter, without;
  } cases[] = {{audioMasterVersion, 2400, 2400},
               {audioMasterGetSampleRate, 96000, 44100},
               {audioMasterGetBlockSize, 256, 512},
               {audioMasterGetVendorVersion, 1000, 1000},
               {audioMasterGetLanguage, 1, 1},
               {audioMasterSizeWindow, 1, 1},
               {audioMasterIdle, 0, 0},
               {47, 0, 0},
               {-1, 0, 0}};
  // Opcodes the host does not handle, 47 and -1 among them, are answered with 0 whether or not
  // there is an adapter.
  for (const Case& c : cases) {
    EXPECT_EQ(call(effect, c.opcode), c.withAdapter) << c.opcode;
    EXPECT_EQ(call(&orphan, c.opcode), c.without) << c.opcode;
  }
  char text[80];
  // Filled with 'x' so that a string written without its terminator would not compare equal.
  std::memset(text, 'x', sizeof(text));
  EXPECT_EQ(call(effect, audioMasterGetVendorString, text), 0);
  EXPECT_EQ(text, PluginHost::GetHostVendorName());
  // Neither an effect nor a buffer is given: the callback has to return 0 without writing.
  EXPECT_EQ(call(nullptr, audioMasterGetProductString, nullptr), 0);
  for (const char* yes :
       {"sizeWindow", "sendVstEvents", "receiveVstMidiEvent", "shellCategory", "sendVstTimeInfo"})
    EXPECT_EQ(call(effect, audioMasterCanDo, const_cast<char*>(yes)), 1) << yes;
  EXPECT_EQ(call(effect, audioMasterCanDo, const_cast<char*>("offline")), 0);
  EXPECT_EQ(call(effect, audioMasterCanDo, nullptr), 0);
  // The answer is a pointer passed as an integer: time information with an adapter, null without
  // one.
  EXPECT_NE(call(effect, audioMasterGetTime), 0);
  EXPECT_EQ(call(&orphan, audioMasterGetTime), 0);
}

// The plug-in calls its host from a thread of its own (automation from its
// editor or a MIDI-learn thread) from the moment it is open, while the host
// finishes building it and then renders: every report made once the adapter
// stands reaches the parameter's listeners, on the plug-in's thread.
TEST(VSTPluginAdapter, HostCallbackTakesReportsFromAnotherThreadWhileTheHostRenders) {
  CTestVst2 plugin;
  plugin->flags = effFlagsHasEditor;
  // Cleared before the thread starts, so the effect the thread waits for can only be the one this
  // build opens.
  plugin->openedEffect.store(nullptr);
  constexpr int kReports = 1000;
  // Three signals: built tells the thread that the listeners are attached, stop ends it when the
  // build fails, and done tells the render loop that the last report has been made.
  std::atomic<bool> built{false};
  std::atomic<bool> stop{false};
  std::atomic<bool> done{false};
  std::thread own([&] {
    AEffect* effect = nullptr;
    // If stop ends the wait, effect is still null and both report loops are skipped, so the thread
    // finishes and can be joined.
    while ((effect = plugin->openedEffect.load(std::memory_order_acquire)) == nullptr && !stop.load())
      std::this_thread::yield();
    auto report = [effect](VstInt32 opcode, VstInt32 index, float value) {
      CVSTPluginAdapter::audioMasterCallBackProc(effect, opcode, index, 0, nullptr, value);
    };
    // While the host builds the adapter (parameter 1): answered or ignored,
    // never unsafe.
    while (effect != nullptr && !built.load() && !stop.load()) report(audioMasterAutomate, 1, 0.5f);
    // The counted reports go to parameter 0. Those made during the build went to parameter 1,
    // since their number depends on timing and would spoil the totals.
    for (int i = 0; effect != nullptr && i < kReports && !stop.load(); ++i) {
      report(audioMasterBeginEdit, 0, 0);
      report(audioMasterAutomate, 0, static_cast<float>(i) / kReports);
      report(audioMasterEndEdit, 0, 0);
    }
    done.store(true);
  });
  std::unique_ptr<CVSTPluginAdapter> adapter(CVSTPluginAdapter::BuildFromFile(CTestVst2::kPath, 0));
  // The thread has to be joined before FAIL returns: destroying a std::thread that is still
  // joinable ends the process.
  if (adapter == nullptr) {
    stop.store(true);
    own.join();
    FAIL() << "the test plug-in does not build";
  }
  CVSTHostParamAdapter& parameter = adapter->GetVSTProcessor().GetParamsAdapter().GetAt(0);
  std::atomic<int> changes{0};
  std::atomic<int> begins{0};
  std::atomic<int> ends{0};
  Core::Testing::CFunctionCommand onChange([&] { ++changes; });
  Core::Testing::CFunctionCommand onBegin([&] { ++begins; });
  Core::Testing::CFunctionCommand onEnd([&] { ++ends; });
  parameter.GetValueChangedEvent().AddListener(onChange);
  parameter.GetBeginCaptureEvent().AddListener(onBegin);
  parameter.GetEndCaptureEvent().AddListener(onEnd);
  // Set only after all three listeners are attached; otherwise the first counted reports could go
  // unheard and the totals fall short of 1000.
  built.store(true);
  Plugin::IAudioProcessor& processor = adapter->GetProcessor();
  HostedBlocksSetup setup;
  setup.maxBlockSize = 64;
  StartHosted(processor, setup);
  long offset = 0;
  // Rendering goes on for as long as the thread reports, so the two overlap. The offset moves on
  // by one block each time: 0, 64, 128.
  while (!done.load()) {
    ProcessHostedBlock(processor, setup, 64, offset);
    offset += 64;
  }
  // Joined before the counts are read and the listeners removed, so no event can still be on its
  // way.
  own.join();
  EXPECT_EQ(kReports, changes.load());
  EXPECT_EQ(kReports, begins.load());
  EXPECT_EQ(kReports, ends.load());
  EXPECT_FALSE(parameter.IsCapturing());
  parameter.GetValueChangedEvent().RemoveListener(onChange);
  parameter.GetBeginCaptureEvent().RemoveListener(onBegin);
  parameter.GetEndCaptureEvent().RemoveListener(onEnd);
}

// A plug-in that crashes takes down the process it runs in, and only that
// one: the test plug-in's crash points, seen from a fresh process.
TEST(VSTPluginAdapter, CrashPointsEndTheProcessTheyRunIn) {
  std::string point = GetFreshProcessValue("PF_VST2_CRASH_AT");
  if (!point.empty()) {
    CTestVst2 plugin;
    // Set before the build because effOpen is already sent while BuildFromFile runs.
    plugin->crashAt = std::stoi(point);
    std::unique_ptr<CVSTPluginAdapter> adapter(CVSTPluginAdapter::BuildFromFile(CTestVst2::kPath, 0));
    if (adapter) {
      adapter->GetProcessor().Initialize(48000, DSP::FilterInitData{});
      HostedBlocksSetup setup;
      ProcessHostedBlock(adapter->GetProcessor(), setup, 64);
      Serialization::CMemDataObject state;
      state.WriteAttribute("chunk", reinterpret_cast<const unsigned char*>("PfCh"), 4);
      // The flag makes DeSerializeFrom hand over the chunk, which is how the effSetChunk crash
      // point is reached.
      adapter->GetEffect().flags |= effFlagsProgramChunks;
      adapter->DeSerializeFrom(state);
    }
    return;  // a point that is never reached lets the child pass
  }
  // The three points lie in the build, in the rendering and in the restoring of state. -1 is the
  // result expected for a child that crashed.
  for (VstInt32 at : {VstInt32(effOpen), VstInt32(kPfTestVst2Process), VstInt32(effSetChunk)})
    EXPECT_EQ(RunTestInFreshProcess(GetCurrentTestName(), {{"PF_VST2_CRASH_AT", std::to_string(at)}}), -1)
        << at;
  // The counter-check: with a point that is never reached the same steps pass, so the -1 above
  // comes from the crash and not from the steps themselves.
  EXPECT_EQ(
      RunTestInFreshProcess(GetCurrentTestName(), {{"PF_VST2_CRASH_AT", std::to_string(kPfTestVst2Nothing)}}),
      0);
}

// ---- Stored state ---------------------------------------------------------------

TEST(VSTPluginAdapter, ZamEQ2StateHoldsOneValuePerParameter) {
  std::unique_ptr<CVSTPluginAdapter> adapter(CVSTPluginAdapter::BuildFromFile(kZamEQ2, 0));
  ASSERT_NE(adapter, nullptr);
  Serialization::CMemDataObject state;
  ASSERT_TRUE(adapter->SerializeTo(state));
  // Twelve parameters give p0 to p11. A plug-in that stores by value writes no chunk.
  for (int i = 0; i < 12; ++i) EXPECT_TRUE(state.HasAttribute(("p" + std::to_string(i)).c_str())) << i;
  EXPECT_FALSE(state.HasAttribute("p12"));
  EXPECT_FALSE(state.HasAttribute("chunk"));
  int version = 0, id = 0;
  EXPECT_TRUE(state.ReadAttribute("version", version));
  EXPECT_EQ(version, 2);
  EXPECT_TRUE(state.ReadAttribute("uniqueID", id));
  EXPECT_EQ(id, 0x5A455132);

  auto& p3 = adapter->GetProcessor().GetParameters().Item(3);
  p3.SetValue(0.75);
  // Removed after the parameter was set to 0.75, so the 0.0 below shows that a full state resets
  // what it leaves out. An incremental state does not, as the next test checks.
  state.DeleteAttribute("p3");
  EXPECT_TRUE(adapter->DeSerializeFrom(state));
  EXPECT_EQ(p3.GetValue(), 0.0) << "a missing value is reset to the default";

  // The ID no longer matches. The bypass flag is applied before the ID is compared and so takes
  // effect, while the 0.125 for p0 comes after it and must not.
  state.WriteAttribute("uniqueID", 1);
  state.WriteAttribute("bypassed", true);
  state.WriteAttribute("p0", 0.125);
  double before = adapter->GetProcessor().GetParameters().Item(0).GetValue();
  EXPECT_FALSE(adapter->DeSerializeFrom(state)) << "another plug-in's state";
  EXPECT_TRUE(adapter->GetProcessor().IsBypassed()) << "read before the ID";
  EXPECT_EQ(adapter->GetProcessor().GetParameters().Item(0).GetValue(), before);
}

// An undo step hands the plug-in only the values that differ, as an
// incremental stream: the parameters it does not name keep their values.
TEST(VSTPluginAdapter, AnIncrementalStateChangesOnlyTheParametersItNames) {
  std::unique_ptr<CVSTPluginAdapter> adapter(CVSTPluginAdapter::BuildFromFile(kZamEQ2, 0));
  ASSERT_NE(adapter, nullptr);
  auto& parameters = adapter->GetProcessor().GetParameters();
  for (int i = 0; i < 4; ++i) parameters.Item(i).SetValue(0.1 * (i + 1));
  Serialization::CIncrementalMemDataObject step(nullptr, true, nullptr);
  // The step carries neither version nor uniqueID and is accepted all the same.
  step.WriteAttribute("p3", 0.75);
  EXPECT_TRUE(adapter->DeSerializeFrom(step));
  EXPECT_EQ(parameters.Item(3).GetValue(), 0.75);
  // 0.1, 0.2 and 0.3 lose digits in the plug-in's float values, hence the tolerance; 0.75 is
  // exact.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(parameters.Item(i).GetValue(), 0.1 * (i + 1), 1e-6) << i;
}

TEST(VSTPluginAdapter, ChunkStateVersionsAndAMissingChunk) {
  CTestVst2 plugin;
  plugin->flags = effFlagsProgramChunks;
  std::unique_ptr<CVSTPluginAdapter> adapter(CVSTPluginAdapter::BuildFromFile(CTestVst2::kPath, 0));
  ASSERT_NE(adapter, nullptr);
  Serialization::CMemDataObject state;
  ASSERT_TRUE(adapter->SerializeTo(state));
  EXPECT_TRUE(state.HasAttribute("chunk"));
  EXPECT_FALSE(state.HasAttribute("p0"));
  state.WriteAttribute("programNumber", 3);
  // Version 1 hands the chunk over as a single program (index 1) and selects none. Version 2 hands
  // it over as the whole bank (index 0) and then selects the stored program, giving one
  // effSetProgram.
  for (int version : {1, 2}) {
    state.WriteAttribute("version", version);
    plugin.ClearLog();
    EXPECT_TRUE(adapter->DeSerializeFrom(state));
    ASSERT_EQ(plugin.Calls(effSetChunk).size(), 1u);
    EXPECT_EQ(plugin.Calls(effSetChunk)[0].index, version < 2 ? 1 : 0);
    EXPECT_EQ(plugin.Calls(effSetProgram).size(), version < 2 ? 0u : 1u);
  }
  // The plug-in now returns no block, so SerializeTo has to fail rather than store a state without
  // its chunk.
  plugin->chunkReply = 0;
  Serialization::CMemDataObject empty;
  EXPECT_FALSE(adapter->SerializeTo(empty)) << "no block: nothing stored and no success";
  EXPECT_FALSE(empty.HasAttribute("chunk"));
}

TEST(VSTPluginAdapter, StateDataKeepsAStateWithoutPlugIn) {
  CTestVst2 plugin;
  std::unique_ptr<CVSTPluginAdapter> adapter(CVSTPluginAdapter::BuildFromFile(CTestVst2::kPath, 0));
  ASSERT_NE(adapter, nullptr);
  adapter->GetProcessor().GetParameters().Item(2).SetValue(0.5);
  Serialization::CMemDataObject state;
  ASSERT_TRUE(adapter->SerializeTo(state));
  CVSTStateData kept;
  ASSERT_TRUE(kept.DeSerializeFrom(state));
  Serialization::CMemDataObject written;
  ASSERT_TRUE(kept.SerializeTo(written));
  // Put back to 0.0 first, so that the 0.5 at the end can only come from the state that passed
  // through kept.
  adapter->GetProcessor().GetParameters().Item(2).SetValue(0.0);
  ASSERT_TRUE(adapter->DeSerializeFrom(written));
  EXPECT_EQ(adapter->GetProcessor().GetParameters().Item(2).GetValue(), 0.5);
  // A state without an ID is refused, and the ID of the earlier state must not stay behind in
  // kept.
  state.DeleteAttribute("uniqueID");
  EXPECT_FALSE(kept.DeSerializeFrom(state));
  EXPECT_FALSE(kept.GetData().HasAttribute("uniqueID"));
}

// Every attribute of a stored state, sorted: its name, type and bytes.
std::vector<std::string> Attributes(const Serialization::CMemDataObject& data) {
  std::vector<std::string> lines;
  // Sorted names make the comparison independent of the order in which the attributes were
  // written.
  for (const char* name : data.GetSortedNames()) {
    const Serialization::CDataBuffer& buffer = *data.GetDataBuffer(name);
    std::vector<unsigned char> bytes(buffer.ComputeContentSize());
    unsigned long size = 0;
    EXPECT_TRUE(buffer.WriteContentToBytes(bytes.data(), size));
    // Built from iterators, so zero bytes inside a value are kept. With the type in the line,
    // equal bytes of different types still differ.
    lines.push_back(std::string(name) + " " + buffer.GetType() + " " +
                    std::string(bytes.begin(), bytes.end()));
  }
  return lines;
}

TEST(VSTPluginAdapter, StateDataWritesBackEveryStoredValue) {
  // Each index gets its own value, p0 0.125 and p4 0.625, so a value written back under the wrong
  // number shows up.
  auto state = [](std::initializer_list<int> params, bool chunk) {
    Serialization::CMemDataObject data;
    data.WriteAttribute("version", 2);
    data.WriteAttribute("bypassed", false);
    data.WriteAttribute("uniqueID", 0x50665432);
    for (int i : params) data.WriteAttribute(("p" + std::to_string(i)).c_str(), 0.125 * (i + 1));
    const unsigned char block[] = {1, 2, 3};
    if (chunk) data.WriteAttribute("chunk", block, sizeof block);
    data.WriteAttribute("programNumber", 1);
    data.WriteAttribute("programName", "Stored");
    return data;
  };
  // The cases are those where counting up from p0 to the first missing name would lose values, or
  // where a chunk and values stand side by side. kMaxParams - 1 is the highest index used.
  struct Case {
    const char* what;
    Serialization::CMemDataObject stored;
  } cases[] = {
      {"values after a gap", state({0, 1, 3, 4}, false)},
      {"no p0", state({2, CVSTStateData::kMaxParams - 1}, false)},
      {"values beside a chunk", state({0, 2}, true)},
      {"no values", state({}, false)},
  };
  for (const Case& c : cases) {
    // What an earlier stored state left is replaced, not merged.
    CVSTStateData kept;
    // Filled with p0 to p7 and a chunk beforehand: in the case "no values", anything left over
    // would appear in written and break the comparison.
    kept.DeSerializeFrom(state({0, 1, 2, 3, 4, 5, 6, 7}, true));
    EXPECT_TRUE(kept.DeSerializeFrom(c.stored)) << c.what;
    Serialization::CMemDataObject written;
    ASSERT_TRUE(kept.SerializeTo(written)) << c.what;
    EXPECT_EQ(Attributes(written), Attributes(c.stored)) << c.what;
  }

  // The plug-in reads back a value that follows a gap.
  CTestVst2 plugin;
  std::unique_ptr<CVSTPluginAdapter> adapter(CVSTPluginAdapter::BuildFromFile(CTestVst2::kPath, 0));
  ASSERT_NE(adapter, nullptr);
  auto& params = adapter->GetProcessor().GetParameters();
  params.Item(3).SetValue(0.75);
  Serialization::CMemDataObject stored;
  ASSERT_TRUE(adapter->SerializeTo(stored));
  // With p2 gone, reading must not stop at the gap: p3 is reset to 0.0 below and has to come back
  // as 0.75.
  stored.DeleteAttribute("p2");
  CVSTStateData kept;
  ASSERT_TRUE(kept.DeSerializeFrom(stored));
  Serialization::CMemDataObject written;
  ASSERT_TRUE(kept.SerializeTo(written));
  params.Item(3).SetValue(0.0);
  ASSERT_TRUE(adapter->DeSerializeFrom(written));
  EXPECT_EQ(params.Item(3).GetValue(), 0.75);
}

// Values of real plug-ins stored in one process and restored in a fresh one,
// where the plug-in never ran before.
class FreshProcessState : public ::testing::TestWithParam<const char*> {};

std::vector<double> Values(CVSTPluginAdapter& adapter) {
  std::vector<double> values;
  auto& params = adapter.GetProcessor().GetParameters();
  for (int i = 0; i < params.GetCount(); ++i) values.push_back(params.Item(i).GetValue());
  return values;
}

void WriteState(const CVSTPluginAdapter& adapter, const std::string& path) {
  Serialization::CMemDataObject state;
  adapter.SerializeTo(state);
  unsigned long size = state.ComputeContentSizeInBytes();
  std::vector<unsigned char> bytes(size);
  ASSERT_TRUE(state.WriteContentToBytes(bytes.data(), size));
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // child process opens it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), size);
}

// Values as the plug-in holds them once a block has run (some plug-ins take
// new values at their next block).
std::vector<double> SettledValues(CVSTPluginAdapter& adapter) {
  HostedBlocksSetup setup;
  // The processor has to be started before it is given a block. Parent and child both settle this
  // way, which makes their values comparable.
  StartHosted(adapter.GetProcessor(), setup);
  ProcessHostedBlock(adapter.GetProcessor(), setup, 512);
  return Values(adapter);
}

TEST_P(FreshProcessState, RestoresIdenticalValues) {
  // Set only in the child, which restores the file, writes its values as text and returns. The
  // parent's part below never runs there.
  std::string child = GetFreshProcessValue("PF_VST2_STATE_IN");
  if (!child.empty()) {
    std::ifstream file(child, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), {});
    Serialization::CMemDataObject state;
    unsigned long size = bytes.size();
    ASSERT_TRUE(state.ReadContentFromBytes(bytes.data(), size));
    std::unique_ptr<CVSTPluginAdapter> adapter(CVSTPluginAdapter::BuildFromFile(GetParam(), 0));
    ASSERT_NE(adapter, nullptr);
    ASSERT_TRUE(adapter->DeSerializeFrom(state));
    std::ofstream out(GetFreshProcessValue("PF_VST2_STATE_OUT"));
    // 17 significant digits bring any double back exactly from text, so the parent can compare for
    // equality.
    out.precision(17);
    for (double value : SettledValues(*adapter)) out << value << "\n";
    return;
  }
  std::unique_ptr<CVSTPluginAdapter> adapter(CVSTPluginAdapter::BuildFromFile(GetParam(), 0));
  ASSERT_NE(adapter, nullptr);
  auto& params = adapter->GetProcessor().GetParameters();
  // 1.0 is a value every kind of parameter holds exactly. LSP keeps the
  // colours of its display ("hue_N") out of its state.
  for (int i = 0; i < params.GetCount(); i += 3)
    if (std::strncmp(params.Item(i).GetInfo().GetName(), "hue_", 4) != 0) params.Item(i).SetValue(1.0);
  // Taken before the state is written, so the stored state already holds the settled values.
  std::vector<double> before = SettledValues(*adapter);
  CTempFolder temp;
  WriteState(*adapter, temp / "in.state");
  // The child's output is read only after it has ended with 0, which also means that its own
  // assertions held.
  ASSERT_EQ(RunTestInFreshProcess(GetCurrentTestName(), {{"PF_VST2_STATE_IN", temp / "in.state"},
                                                         {"PF_VST2_STATE_OUT", temp / "out.txt"}}),
            0);
  std::ifstream file(temp / "out.txt");
  std::vector<double> after;
  for (double value; file >> value;) after.push_back(value);
  EXPECT_EQ(after, before);
  // Two empty lists would compare equal; this makes sure that there were values to compare.
  EXPECT_GT(before.size(), 3u);
}

// The names follow the order of the plug-ins in the instantiation below and are picked by index,
// so a plug-in added there needs its name here at the same place.
std::string StateCaseName(const ::testing::TestParamInfo<const char*>& info) {
  const char* const names[] = {"ZamEQ2", "LspParaEQ", "DragonflyRoom"};
  return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(VSTPluginAdapter, FreshProcessState,
                         ::testing::Values(kZamEQ2, kLspParaEQ, kDragonflyRoom), StateCaseName);

}  // namespace
}  // namespace Omber::Audio::VSTHost
