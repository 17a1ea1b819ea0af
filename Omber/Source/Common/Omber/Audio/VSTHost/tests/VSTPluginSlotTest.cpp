// The VST 2 slot: its stored form, against a Debian plug-in and copies of our
// test plug-in under a temporary home folder (~/.vst is a default root), and
// the stored paths it refuses to load, keeping the stored state intact.

#include "TestVst2.h"

#include <Omber/Audio/PluginHost/CrashJournal.h>
#include <Omber/Audio/PluginHost/HostedBundles.h>
#include <Omber/Audio/PluginHost/HostedPluginPaths.h>
#include <Omber/Audio/PluginHost/PluginRelocation.h>
#include <Omber/Audio/PluginHost/tests/support/FreshProcess.h>
#include <Omber/Audio/VSTHost/VSTPluginPropertyFactory.h>
#include <Omber/Audio/VSTHost/VSTPluginPropertyValue.h>
#include <Omber/CoreUtilities/DiagnosticLog.h>
#include <Omber/CoreUtilities/MemMessageLog.h>
#include <Omber/Serialization/MemDataObject.h>
#include <Omber/System/Module.h>
#include <Omber/System/tests/support/DiagnosticRecorder.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <Platform/HelperProcess.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace Omber::Audio::VSTHost {
namespace {

using Serialization::CMemDataObject;
using System::Testing::CTempFolder;

// The tests restore VST 2 slots from stored data, write them back and compare, with the plug-in
// present, moved, refused, slow or quarantined. Small helpers build a stored slot and compare
// nested states byte for byte, and the fixture supplies a home whose ~/.vst is the root that
// relative stored paths resolve against. Some tests run themselves again in another process: the
// branch at the top of such a test is the child's part, chosen by a PF_SLOT_ variable. Allowed
// folders, the relocation cache and the crash journal outlive a slot, so the order of steps within
// a test matters.
constexpr const char* kLspParaEQ = "/usr/lib/vst/lsp-plugins/para-equalizer-x16-stereo.so";
constexpr int kTestID = 0x50665432;

// An absent attribute gives "<missing>" while an empty one gives "", so comparing with "" also
// proves that the attribute was written. The read hands over an array that is freed here.
std::string Text(const CMemDataObject& data, const char* name) {
  char* value = nullptr;
  if (!data.ReadAttribute(name, value)) return "<missing>";
  std::string text = value ? value : "";
  delete[] value;
  return text;
}

// Comparing whole contents also catches attributes that a test does not name, which reading single
// values would miss.
std::vector<unsigned char> Bytes(const CMemDataObject& data) {
  unsigned long size = data.ComputeContentSizeInBytes();
  std::vector<unsigned char> bytes(size);
  EXPECT_TRUE(data.WriteContentToBytes(bytes.data(), size));
  bytes.resize(size);
  return bytes;
}

// A nested stored state, read with the keys a VST 2 state holds.
CMemDataObject Nested(const CMemDataObject& data, const char* name) {
  CVSTStateData nested;
  EXPECT_TRUE(data.ReadAttribute(name, nested)) << name;
  return nested.GetData();
}

// A stored state the test plug-in would read: parameters and a program.
CMemDataObject TestState() {
  CMemDataObject state;
  state.WriteAttribute("version", 2);
  state.WriteAttribute("bypassed", false);
  state.WriteAttribute("uniqueID", kTestID);
  // Gives p0 to p3 the values 0.125, 0.25, 0.375 and 0.5: all different, so a mixed-up index
  // shows, and all exact in binary.
  for (int i = 0; i < 4; ++i) state.WriteAttribute(("p" + std::to_string(i)).c_str(), 0.125 * (i + 1));
  state.WriteAttribute("programNumber", 1);
  state.WriteAttribute("programName", "Stored");
  return state;
}

// The path is given as a slot writes it, without ".so". The state has to lie under the key made
// from the same ID as "pluginID". "Stored Name" stands only in the stored form, so a test that
// sees it knows the name came from there and not from a plug-in.
CMemDataObject StoredSlot(const std::string& path, const CMemDataObject& state) {
  CMemDataObject stored;
  stored.WriteAttribute("type", "vst");
  stored.WriteAttribute("path", path.c_str());
  stored.WriteAttribute("pluginID", kTestID);
  stored.WriteAttribute("savedState", true);
  CVSTStateData written;
  written.GetData() = state;
  stored.WriteAttribute(CVSTPluginPropertyValue::StateKey(kTestID).c_str(), written);
  stored.WriteAttribute("pluginName", "Stored Name");
  return stored;
}

// RTLD_NOLOAD gives a handle only when the module is already mapped in this process, and runs none
// of its code otherwise. A handle obtained this way counts as a reference, hence the dlclose.
bool WasEverLoaded(const std::string& path) {
  void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (handle != nullptr) dlclose(handle);
  return handle != nullptr;
}

// A temporary home whose ~/.vst holds copies of the test plug-in.
// A child process run by a test uses its parent's home (PF_SLOT_HOME).
class VSTSlotHome : public ::testing::Test {
 protected:
  void SetUp() override {
    // A child leaves its temporary folders behind when it stops: it makes none.
    const char* parent = std::getenv("PF_SLOT_HOME");
    // In a child both folder pointers stay null, so a child's branch must not use elsewhere: it
    // gets such paths through the environment.
    if (parent == nullptr) {
      home_ = std::make_unique<CTempFolder>();
      elsewhere = std::make_unique<CTempFolder>();
    }
    home = parent != nullptr ? parent : home_->Path();
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    // Succeeds as well when the folder exists, as it does in a child that shares its parent's
    // home.
    std::filesystem::create_directories(Root());
  }
  std::string Root() const { return home + "/.vst"; }
  // Copying throws if the target exists, so a name can be used once per home. Each copy is a file
  // of its own to the dynamic loader, which lets WasEverLoaded tell them apart.
  std::string Copy(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::filesystem::copy_file(Testing::CTestVst2::kPath, path);
    return path;
  }

  std::unique_ptr<CTempFolder> home_;
  // Lies outside the default roots: a stored path into it is refused until the folder is allowed.
  std::unique_ptr<CTempFolder> elsewhere;
  std::string home;
};

TEST_F(VSTSlotHome, StoresADebianPluginRelativeToItsRootWithItsStateUnderItsIDKey) {
  CVSTPluginPropertyValue slot;
  // ID 0 asks for the file's plug-in without naming one; the slot then takes the plug-in's own ID,
  // which the stored form has to carry.
  ASSERT_TRUE(slot.LoadPlugin(kLspParaEQ, 0));
  CMemDataObject stored;
  ASSERT_TRUE(slot.SerializeTo(stored));
  EXPECT_EQ(Text(stored, "type"), "vst");
  // The root /usr/lib/vst/ and the ending ".so" are both dropped; restoring puts them back.
  EXPECT_EQ(Text(stored, "path"), "lsp-plugins/para-equalizer-x16-stereo");
  int id = 0;
  EXPECT_TRUE(stored.ReadAttribute("pluginID", id));
  EXPECT_EQ(id, 1630889330);
  bool saved = false;
  EXPECT_TRUE(stored.ReadAttribute("savedState", saved));
  EXPECT_TRUE(saved);
  EXPECT_EQ(Text(stored, "pluginName"), "Parametric Equalizer x16 Stereo");
  CMemDataObject state = Nested(stored, "plugin1630889330");
  // The starting values differ from the expected ones (0 against 2, -1 against 0, true against
  // false), so a read that leaves its variable alone fails.
  int version = 0, uniqueID = 0, program = -1;
  bool bypassed = true;
  EXPECT_TRUE(state.ReadAttribute("version", version));
  EXPECT_EQ(version, 2);
  EXPECT_TRUE(state.ReadAttribute("bypassed", bypassed));
  EXPECT_FALSE(bypassed);
  EXPECT_TRUE(state.ReadAttribute("uniqueID", uniqueID));
  EXPECT_EQ(uniqueID, 1630889330);
  EXPECT_TRUE(state.HasAttribute("chunk"));
  EXPECT_TRUE(state.ReadAttribute("programNumber", program));
  EXPECT_EQ(program, 0);
  EXPECT_EQ(Text(state, "programName"), "");

  // A new slot restores it from the default roots.
  CVSTPluginPropertyValue restored;
  EXPECT_TRUE(restored.DeSerializeFrom(stored));
  ASSERT_NE(restored.GetRefCountPlugin(), nullptr) << restored.GetLoadProblem();
  EXPECT_EQ(restored.GetPluginPath(), kLspParaEQ);
  EXPECT_EQ(std::string(restored.GetPluginName()), "Parametric Equalizer x16 Stereo");
}

TEST(VSTSlot, StateKeysAndRootLists) {
  EXPECT_EQ(CVSTPluginPropertyValue::StateKey(1), "plugin1");
  // The ID is written as an unsigned 32-bit number: -1 becomes 4294967295, and the key never holds
  // a minus sign.
  EXPECT_EQ(CVSTPluginPropertyValue::StateKey(-1), "plugin4294967295");
  PluginHost::CHostedPluginRoots roots;
  // The empty entry between the two semicolons is dropped. Kept as a root, it would be a prefix of
  // every path.
  roots.InitWithString("/A;;/B");
  EXPECT_EQ(roots.GetFolders(), (std::vector<std::string>{"/A", "/B"}));
  // The first root does not match, the second does, and its separator goes with it. A path below
  // no root comes back whole, as the next two checks show.
  EXPECT_EQ(roots.Relativize("/B/x/y.so"), "x/y.so");
  EXPECT_EQ(roots.Relativize("/a/x.so"), "/a/x.so") << "prefixes compare case-sensitively";
  EXPECT_EQ(roots.Relativize("/AB/x.so"), "/AB/x.so") << "whole folder names only";
  roots.InitWithString("");
  EXPECT_TRUE(roots.GetFolders().empty());
}

TEST_F(VSTSlotHome, ACopyUnderARootRestoresItsStateAndACloneSharesIt) {
  Copy(Root() + "/Sub/MyReverb.so");
  CMemDataObject state = TestState();
  CVSTPluginPropertyValue slot;
  EXPECT_TRUE(slot.DeSerializeFrom(StoredSlot("Sub/MyReverb", state)));
  ASSERT_NE(slot.GetRefCountPlugin(), nullptr) << slot.GetLoadProblem();
  // A state is retained only while no plug-in has taken it; here the plug-in has it.
  EXPECT_FALSE(slot.HasRetainedState());

  std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> clone(slot.Clone());
  auto* copy =
      static_cast<CVSTPluginPropertyValue*>(clone->CastTo(Runtime::TTypeInfo<CVSTPluginPropertyValue>::id));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetRefCountPlugin(), slot.GetRefCountPlugin());
  // Sharing one plug-in instance does not make two slots equal.
  EXPECT_FALSE(slot.Equals(*clone));

  CMemDataObject written;
  slot.SerializeTo(written);
  EXPECT_EQ(Text(written, "path"), "Sub/MyReverb");
  // Reads the state back from the slot written after the load, with p2 expected as 0.125 * (2 +
  // 1).
  CMemDataObject writtenState = Nested(written, CVSTPluginPropertyValue::StateKey(kTestID).c_str());
  double p2 = 0;
  EXPECT_TRUE(writtenState.ReadAttribute("p2", p2));
  EXPECT_DOUBLE_EQ(p2, 0.375) << "the plug-in took the stored parameters";
}

TEST_F(VSTSlotHome, AMissingModuleKeepsItsStateByteIdentical) {
  const CMemDataObject stored = StoredSlot("Gone/MyReverb", TestState());
  // Taken from the stored form before any slot has read it, as the measure for everything written
  // later.
  const std::vector<unsigned char> state =
      Bytes(Nested(stored, CVSTPluginPropertyValue::StateKey(kTestID).c_str()));
  CVSTPluginPropertyValue slot;
  slot.DeSerializeFrom(stored);
  EXPECT_EQ(slot.GetRefCountPlugin(), nullptr);
  EXPECT_TRUE(slot.HasRetainedState());
  EXPECT_EQ(std::string(slot.GetPluginName()), "Stored Name");

  std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> clone(slot.Clone());
  // The clone is made while the plug-in is missing, so the retained state has to be copied along
  // with the slot and written by both alike.
  const std::vector<const DataModel::Objects::IDynamicPropertyValue*> values = {&slot, clone.get()};
  for (const DataModel::Objects::IDynamicPropertyValue* value : values) {
    CMemDataObject written;
    value->SerializeTo(written);
    bool saved = false;
    EXPECT_TRUE(written.ReadAttribute("savedState", saved));
    EXPECT_TRUE(saved);
    EXPECT_EQ(Text(written, "path"), "Gone/MyReverb");
    EXPECT_EQ(Bytes(Nested(written, CVSTPluginPropertyValue::StateKey(kTestID).c_str())), state);
  }

  // The user points at its new place: another plug-in is not taken, ours is,
  // with the state it kept.
  EXPECT_FALSE(slot.RelocatePlugin(kLspParaEQ));
  EXPECT_EQ(slot.GetRefCountPlugin(), nullptr);
  EXPECT_TRUE(slot.HasRetainedState());
  // The new place is outside the roots, so the path the slot reports afterwards is the full one.
  const std::string moved = Copy(elsewhere->Path() + "/MyReverb.so");
  ASSERT_TRUE(slot.RelocatePlugin(moved.c_str()));
  EXPECT_NE(slot.GetRefCountPlugin(), nullptr);
  EXPECT_FALSE(slot.HasRetainedState());
  EXPECT_EQ(slot.GetPluginPath(), moved);
  CMemDataObject written;
  slot.SerializeTo(written);
  // The slot has had no other source for this name than the state it retained, so finding it shows
  // that relocating handed that state to the plug-in.
  EXPECT_EQ(Text(Nested(written, CVSTPluginPropertyValue::StateKey(kTestID).c_str()), "programName"),
            "Stored");
  // Allowed folders belong to the process, not to the slot; they are cleared so that a later test
  // starts without them.
  PluginHost::ForgetAllowedPluginFolders();
}

TEST_F(VSTSlotHome, RefusedPathsRunNoCodeAndKeepTheState) {
  const std::string outside = Copy(elsewhere->Path() + "/Outside.so");
  // The link names itself, so resolving it never reaches a file.
  std::filesystem::create_symlink("Loop.so", Root() + "/Loop.so");
  std::ofstream(Root() + "/Text.so") << "not a plug-in\n";
  // Lies one level above the root, exactly where "../Up" leads. The file exists and is a real
  // plug-in, so only the rule on parent references keeps it out.
  const std::string climbing = Copy(home + "/Up.so");

  struct Case {
    const char* what;
    std::string stored;
    std::string module;  // a copy that must never be loaded, or ""
    PluginHost::EPluginPathVerdict verdict;
  } cases[] = {
      {"a parent reference", "../Up", climbing, PluginHost::EPluginPathVerdict::kParentReference},
      {"a copy outside the roots", elsewhere->Path() + "/Outside", outside,
       PluginHost::EPluginPathVerdict::kOutsideRoots},
      {"a link loop under a root", "Loop", "", PluginHost::EPluginPathVerdict::kUnresolvable},
      {"a text file x.so", "Text", "", PluginHost::EPluginPathVerdict::kNotAPlugin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CMemDataObject stored = StoredSlot(c.stored, TestState());
    // The refusal is said in the diagnostic log (the hosts print it) once, with the plug-in, its file and
    // the reason, however often the slot is restored.
    System::Testing::CDiagnosticRecorder diagnostics;
    CVSTPluginPropertyValue slot;
    // Restoring reports success although the plug-in is refused: the stored data was read. The
    // refusal shows in the null plug-in and the load problem.
    EXPECT_TRUE(slot.DeSerializeFrom(stored));
    EXPECT_EQ(slot.GetRefCountPlugin(), nullptr);
    EXPECT_EQ(slot.GetLoadProblem(), PluginHost::DescribePluginPathVerdict(c.verdict));
    // A second slot restored from the same data must add no second message, so the count below
    // stays at 1.
    CVSTPluginPropertyValue().DeSerializeFrom(stored);
    EXPECT_EQ(diagnostics.Count("The hosted plug-in \"Stored Name\" (" + slot.GetPluginPath() +
                                ") is not loaded: " + PluginHost::DescribePluginPathVerdict(c.verdict)),
              1)
        << ::testing::PrintToString(diagnostics.texts);
    if (!c.module.empty()) {
      EXPECT_FALSE(WasEverLoaded(c.module)) << "no code of the module ran";
    }
    CMemDataObject written;
    slot.SerializeTo(written);
    // The path is written as it was stored, not in a resolved form, so a project saved after a
    // refusal still names the same file.
    EXPECT_EQ(Text(written, "path"), c.stored);
    EXPECT_EQ(Bytes(Nested(written, CVSTPluginPropertyValue::StateKey(kTestID).c_str())),
              Bytes(Nested(stored, CVSTPluginPropertyValue::StateKey(kTestID).c_str())));
  }

  // The user loads the outside copy: its folder is allowed from then on.
  PluginHost::AllowPluginFolder(elsewhere->Path());
  // The same stored path that was refused in the loop now loads; nothing but the allowed folder
  // has changed.
  CVSTPluginPropertyValue slot;
  slot.DeSerializeFrom(StoredSlot(elsewhere->Path() + "/Outside", TestState()));
  EXPECT_NE(slot.GetRefCountPlugin(), nullptr) << slot.GetLoadProblem();
  PluginHost::ForgetAllowedPluginFolders();
}

// Slots restored together share one allowance for their modules' trials:
// slots of slow-loading modules past it are not loaded, each saying why and
// keeping its stored state, while a plug-in whose trial came first loads.
TEST_F(VSTSlotHome, SlowModulesOfOneRestoreCostItsAllowanceAndKeepTheirStates) {
  using std::chrono::milliseconds;
  // Every time limit and the final bound are scaled by the same factor, so their proportions hold
  // in a slow build.
  const int slowdown = LinuxSpecifics::kBuildSlowdown;
  const LinuxSpecifics::SModuleTrialLimits limits{std::chrono::seconds(20), milliseconds(600) * slowdown};
  // Without slowdown one module may take 600 ms and the whole restore 800 ms. Slow1 uses up its
  // own 600, Slow2 is stopped when the remaining 200 or less run out, and Slow3 finds nothing left
  // and is not tried. Changing either number changes which message each slot gives.
  const milliseconds allowance = milliseconds(800) * slowdown;
  Copy(Root() + "/Whole.so");
  for (int i = 1; i <= 3; ++i)
    std::filesystem::copy_file(OMBER_TEST_SLOW_MODULE, Root() + "/Slow" + std::to_string(i) + ".so");
  const struct {
    // The order of the entries is the order of the trials. The text for Slow2 stops before its
    // number, because what is left for it depends on how long Whole's trial took.
    const char* stored;
    std::string problem;  // what the slot's problem starts with; "" when it loads
  } slots[] = {
      {"Whole", ""},
      {"Slow1",
       "it did not finish loading within " + std::to_string(600 * slowdown) + " ms; it was not loaded"},
      {"Slow2", "it did not finish loading within the "},
      {"Slow3", "it was not tried before its load: the module trials of this restore spent the " +
                    std::to_string(800 * slowdown) + " ms"},
  };
  System::Testing::CDiagnosticRecorder diagnostics;
  std::vector<std::unique_ptr<CVSTPluginPropertyValue>> restored;
  const auto start = std::chrono::steady_clock::now();
  {
    // One object spans the whole loop: its lifetime is what makes the four restores share an
    // allowance. Inside the loop, each slot would get a fresh one.
    const LinuxSpecifics::CModuleTrialRestore restore(allowance, limits);
    for (const auto& slot : slots) {
      SCOPED_TRACE(slot.stored);
      const CMemDataObject stored = StoredSlot(slot.stored, TestState());
      restored.push_back(std::make_unique<CVSTPluginPropertyValue>());
      CVSTPluginPropertyValue& value = *restored.back();
      EXPECT_TRUE(value.DeSerializeFrom(stored));
      EXPECT_EQ(value.GetRefCountPlugin() != nullptr, slot.problem.empty()) << value.GetLoadProblem();
      if (slot.problem.empty()) continue;
      // Searching backwards from position 0 can only match at the start, so this is a prefix test.
      EXPECT_EQ(value.GetLoadProblem().rfind(slot.problem, 0), 0u) << value.GetLoadProblem();
      EXPECT_TRUE(value.HasRetainedState());
      EXPECT_EQ(diagnostics.Count("The hosted plug-in \"Stored Name\" (" + value.GetPluginPath() +
                                  ") is not loaded: " + value.GetLoadProblem()),
                1)
          << ::testing::PrintToString(diagnostics.texts);
      CMemDataObject written;
      value.SerializeTo(written);
      EXPECT_EQ(Bytes(Nested(written, CVSTPluginPropertyValue::StateKey(kTestID).c_str())),
                Bytes(Nested(stored, CVSTPluginPropertyValue::StateKey(kTestID).c_str())));
    }
  }
  // Allows one slack for each of the two trials that end by running out of time, Slow1 and Slow2,
  // and a second for everything else.
  EXPECT_LT(std::chrono::steady_clock::now() - start,
            allowance + 2 * LinuxSpecifics::kHelperWaitSlack + std::chrono::seconds(1) * slowdown);
}

TEST_F(VSTSlotHome, AMissingPluginIsFoundByANearNameAndItsIDThenFromTheCache) {
  const std::string taken = Copy(Root() + "/MyReverb2.so");
  // Shares only "MyRe" with the missing name, so it is ruled out by its name and never opened to
  // ask for its ID.
  const std::string tooShort = Copy(Root() + "/MyRe.so");
  // The cache is keyed by the stored path with ".so" added, not by a full path.
  const std::string missing = "MyReverb.so";  // as stored: no root holds it
  CVSTPluginPropertyValue first;
  first.DeSerializeFrom(StoredSlot("MyReverb", TestState()));
  ASSERT_NE(first.GetRefCountPlugin(), nullptr) << first.GetLoadProblem();
  EXPECT_EQ(first.GetPluginPath(), taken);
  EXPECT_FALSE(WasEverLoaded(tooShort)) << "4 shared leading characters, 5 needed";

  // A search would now find this one first; the cache answers.
  Copy(Root() + "/AAA/MyReverb3.so");
  CVSTPluginPropertyValue second;
  // The stored path still leads nowhere, so this restore needs an answer from the search or the
  // cache. Getting the earlier file shows it was the cache.
  second.DeSerializeFrom(StoredSlot("MyReverb", TestState()));
  EXPECT_EQ(second.GetPluginPath(), taken);

  PluginHost::CRelocationCache& cache = PluginHost::GetRelocationCache(PluginHost::EHostedPluginKind::kVST2);
  for (int i = 0; i < 63; ++i) cache.Record("/other/" + std::to_string(i), "/found");
  EXPECT_EQ(cache.Lookup(missing), taken) << "63 others keep it";
  // Another prefix makes these 64 new keys; repeating the earlier ones would only update entries
  // and push nothing out.
  for (int i = 0; i < 64; ++i) cache.Record("/more/" + std::to_string(i), "/found");
  EXPECT_EQ(cache.Lookup(missing), "") << "gone after 64 others";
}

// Holds a chunk in place of single parameters, so restoring it goes through effSetChunk, the call
// at which the child is told to crash.
CMemDataObject ChunkState() {
  CMemDataObject state;
  state.WriteAttribute("version", 2);
  state.WriteAttribute("bypassed", false);
  state.WriteAttribute("uniqueID", kTestID);
  const unsigned char chunk[] = {1, 2, 3, 4, 5, 6, 7, 8};
  state.WriteAttribute("chunk", chunk, sizeof(chunk));
  state.WriteAttribute("programNumber", 0);
  state.WriteAttribute("programName", "");
  return state;
}

TEST_F(VSTSlotHome, APluginThatStopsTheProcessIsQuarantinedUntilTheUserLoadsIt) {
  // Empty in the parent, which skips to the cases below; in the child it names the mode.
  const std::string child = PluginHost::Testing::GetFreshProcessValue("PF_SLOT_STOP_AT");
  if (!child.empty()) {
    const std::string path =
        Root() + "/" + PluginHost::Testing::GetFreshProcessValue("PF_SLOT_PLUGIN") + ".so";
    // Loads the module ahead of the slot to reach its control block. The slot then loads the same
    // file, gets the module already in the process and meets these settings, so they must be made
    // before the restore.
    CFBundleRef bundle = PluginHost::HostedBundles::Load(path.c_str());
    auto control = reinterpret_cast<PfTestVst2ControlProc>(
        bundle ? System::Module::LoadBundleSymbol(bundle, "PfTestVst2Control") : nullptr);
    ASSERT_NE(control, nullptr);
    // The plug-in has to announce chunks, or the host would not send it one and the crash would
    // never come.
    control()->flags = effFlagsProgramChunks;
    if (child == "restore")
      control()->crashAt = effSetChunk;
    else
      control()->hangAt = effOpen;
    CVSTPluginPropertyValue slot;
    slot.DeSerializeFrom(
        StoredSlot(PluginHost::Testing::GetFreshProcessValue("PF_SLOT_PLUGIN"), ChunkState()));
    // Reached only if the plug-in let the restore finish; the child then ends without the signal
    // the parent expects.
    ADD_FAILURE() << "the plug-in was to stop this process";
    return;
  }
  struct Case {
    const char* mode;
    const char* name;
    const char* operation;
    const char* words;  // what the plug-in was doing, as the diagnostic log says it
    bool hangs;
  } cases[] = {{"restore", "CrashAtSetChunk", "state restore", "restoring its state", false},
               {"open", "HangAtOpen", "load", "loading", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const std::string copy = Copy(Root() + "/" + c.name + ".so");
    // Sharing the home gives the child the same plug-in copy and leaves its journal where the
    // parent reads it. The operation is named only for the hanging child, which cannot end by
    // itself and is killed: SIGKILL there, SIGABRT for the crash.
    const int status = PluginHost::Testing::RunCurrentTestInChild(
        {{"PF_SLOT_STOP_AT", c.mode}, {"PF_SLOT_HOME", home}, {"PF_SLOT_PLUGIN", c.name}},
        c.hangs ? c.operation : nullptr);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == (c.hangs ? SIGKILL : SIGABRT))
        << "the child crashed or was killed";

    const CMemDataObject stored = StoredSlot(c.name, ChunkState());
    // The record keeps the stored form that was being restored.
    PluginHost::CrashRecord record;
    ASSERT_TRUE(PluginHost::CrashJournal::IsQuarantined(copy, std::to_string(kTestID), &record));
    EXPECT_EQ(record.operation, c.operation);
    std::string storedForm;
    ASSERT_TRUE(PluginHost::CrashJournal::ReadQuarantinedState(copy, std::to_string(kTestID), storedForm));
    CMemDataObject recorded;
    unsigned long size = storedForm.size();
    // The journal gives the stored form back as raw bytes, which have to parse into a data object
    // before single attributes can be compared.
    ASSERT_TRUE(
        recorded.ReadContentFromBytes(reinterpret_cast<const unsigned char*>(storedForm.data()), size));
    EXPECT_EQ(Text(recorded, "path"), c.name);
    EXPECT_EQ(Text(recorded, "pluginName"), "Stored Name");
    EXPECT_EQ(Bytes(Nested(recorded, CVSTPluginPropertyValue::StateKey(kTestID).c_str())),
              Bytes(Nested(stored, CVSTPluginPropertyValue::StateKey(kTestID).c_str())));
    CoreUtilities::CMemMessageLog said;
    // The log is a local object, so it is taken out again right after the two restores, before the
    // scope ends.
    CoreUtilities::SetDiagnosticLog(&said);
    CVSTPluginPropertyValue slot;
    slot.DeSerializeFrom(stored);
    CVSTPluginPropertyValue restoredAgain;
    restoredAgain.DeSerializeFrom(stored);
    CoreUtilities::SetDiagnosticLog(nullptr);
    EXPECT_EQ(slot.GetRefCountPlugin(), nullptr);
    EXPECT_EQ(restoredAgain.GetRefCountPlugin(), nullptr);
    EXPECT_FALSE(WasEverLoaded(copy)) << "this process did not load it";
    // Said once in the process, however often the slot is restored: the path, what the plug-in
    // was doing, and the quarantine record.
    ASSERT_EQ(said.GetMessages().size(), 1u);
    const std::string told = said.GetMessages()[0].text.GetChar();
    EXPECT_EQ(said.GetMessages()[0].type, Core::IMessageLog::kWarning);
    // The three parts are looked for separately, so the wording between them may change.
    for (const std::string& part : {"(" + copy + ") is not loaded", std::string("while ") + c.words,
                                    PluginHost::CrashJournal::GetFolder() + "/quarantine/"})
      EXPECT_NE(told.find(part), std::string::npos) << part << "\n" << told;
    EXPECT_NE(slot.GetLoadProblem().find("Stored Name"), std::string::npos) << slot.GetLoadProblem();
    EXPECT_NE(slot.GetLoadProblem().find(c.operation), std::string::npos) << slot.GetLoadProblem();
    CMemDataObject written;
    slot.SerializeTo(written);
    EXPECT_EQ(Bytes(Nested(written, CVSTPluginPropertyValue::StateKey(kTestID).c_str())),
              Bytes(Nested(stored, CVSTPluginPropertyValue::StateKey(kTestID).c_str())));

    // A load by the user lifts the quarantine, asked for as the slot menu asks for a plain
    // plug-in: ID 0, where the record names the plug-in's own.
    EXPECT_TRUE(slot.LoadPlugin(copy.c_str(), 0)) << "the user's load";
    // The record was made under the plug-in's own ID, yet a load with ID 0 lifts it. The load
    // itself succeeds because the crash and hang settings were made in the child's memory and are
    // not in this process.
    EXPECT_FALSE(PluginHost::CrashJournal::IsQuarantined(copy, std::to_string(kTestID)));
  }
}

// A file that stops the program while the slot menu lists its plug-ins (its entry point runs
// before any ID is known) is journalled as the load: the next process holds back every plug-in of
// the file, and a load by the user lifts that.
TEST_F(VSTSlotHome, AFileThatStopsTheProgramWhileListedIsHeldBack) {
  const std::string child = PluginHost::Testing::GetFreshProcessValue("PF_SLOT_LISTED");
  if (!child.empty()) {
    // An environment variable is used because this crash comes while the module loads, before a
    // control block could be fetched and set as in the test above. It is set only in the child, so
    // the parent can load the same copy later.
    setenv("OMBER_TEST_VST2_CRASH_AT", "load", 1);
    // The caller owns what the loader returns.
    delete CVSTPluginPropertyLoader().LoadFromFile(child.c_str());
    ADD_FAILURE() << "the plug-in was to stop this process";
    return;
  }
  const std::string copy = Copy(Root() + "/Listed.so");
  const int status =
      PluginHost::Testing::RunCurrentTestInChild({{"PF_SLOT_LISTED", copy}, {"PF_SLOT_HOME", home}});
  // This crash is a SIGSEGV, unlike the SIGABRT of a plug-in told to stop at a call.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << "the child crashed";
  PluginHost::CrashRecord record;
  ASSERT_TRUE(PluginHost::CrashJournal::IsQuarantined(copy, std::to_string(kTestID), &record));
  EXPECT_EQ(record.operation, "load");
  // No plug-in was built that could give its name, so the record carries the file's name without
  // its ending.
  EXPECT_EQ(record.pluginName, "Listed");
  // No plug-in was stored under this ID: a record made before any ID was known holds for whatever
  // ID is asked about.
  EXPECT_TRUE(PluginHost::CrashJournal::IsQuarantined(copy, "7")) << "any plug-in of the file";
  CVSTPluginPropertyValue slot;
  EXPECT_TRUE(slot.LoadPlugin(copy.c_str(), 0)) << "the user's load";
  EXPECT_FALSE(PluginHost::CrashJournal::IsQuarantined(copy, std::to_string(kTestID)));
}

TEST_F(VSTSlotHome, AFileOffersOneFactoryPerPluginAndAUserLoadAllowsItsFolder) {
  // Set only in the later process, where it carries the folder's path because the fixture makes no
  // elsewhere folder there.
  const std::string keptFolder = PluginHost::Testing::GetFreshProcessValue("PF_SLOT_ALLOWED");
  if (!keptFolder.empty()) {
    // A later process: the folder the user loaded from is still allowed.
    CVSTPluginPropertyValue restored;
    restored.DeSerializeFrom(StoredSlot(keptFolder + "/Chosen", TestState()));
    EXPECT_NE(restored.GetRefCountPlugin(), nullptr) << restored.GetLoadProblem();
    return;
  }
  const std::string outside = Copy(elsewhere->Path() + "/Chosen.so");
  CVSTPluginIterator plugins(outside.c_str());
  plugins.First();
  ASSERT_FALSE(plugins.IsNull());
  const PluginHost::IAudioPluginPropertyValueFactory* factory = plugins.Item();
  ASSERT_NE(factory, nullptr);
  EXPECT_STRNE(factory->GetName(), "");
  // The item belongs to the iterator, so a copy is taken before Next moves on.
  std::unique_ptr<PluginHost::IAudioPluginPropertyValueFactory> kept(factory->Clone());
  plugins.Next();
  EXPECT_TRUE(plugins.IsNull()) << "a plain plug-in offers one";

  std::unique_ptr<PluginHost::IAudioPluginPropertyValue> value(kept->LoadPlugin());
  ASSERT_NE(value, nullptr);
  EXPECT_NE(value->GetRefCountPlugin(), nullptr);
  // No plug-in of the file has the ID -1, so the factory gives null and not an empty slot.
  EXPECT_EQ(CVSTPluginPropertyValueFactory("x", outside, -1).LoadPlugin(), nullptr);

  // A stored path in the chosen folder now loads.
  CVSTPluginPropertyValue restored;
  // The test never allows the folder by name: loading through the factory counted as the user's
  // choice and did it.
  restored.DeSerializeFrom(StoredSlot(elsewhere->Path() + "/Chosen", TestState()));
  EXPECT_NE(restored.GetRefCountPlugin(), nullptr) << restored.GetLoadProblem();
  // The child shares nothing with this process but the home, so a result of 0 shows that the
  // allowed folder was kept on disk.
  EXPECT_EQ(PluginHost::Testing::RunTestInFreshProcess(
                PluginHost::Testing::GetCurrentTestName(),
                {{"PF_SLOT_HOME", home}, {"PF_SLOT_ALLOWED", elsewhere->Path()}}),
            0);

  // Forgotten folders are forgotten for later processes too.
  PluginHost::ForgetAllowedPluginFolders();
  CVSTPluginPropertyValue refused;
  refused.DeSerializeFrom(StoredSlot(elsewhere->Path() + "/Chosen", TestState()));
  // The refusal goes by the path alone: the value loaded above still holds its plug-in from this
  // very file.
  EXPECT_EQ(refused.GetRefCountPlugin(), nullptr);
}

}  // namespace
}  // namespace Omber::Audio::VSTHost
