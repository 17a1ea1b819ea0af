// The preset action: it loads the path its string holds through the slot
// plug-in's presets manager, keeps the string in step when asked, moves its
// listener to each new plug-in, and does nothing for plug-ins without a
// presets manager (the hosted VST 2 and VST3 ones).

#include <Omber/Audio/PluginHostActions/LoadPluginPresetAction.h>
#include <Omber/Audio/PluginHostActions/tests/support/SlotBench.h>
#include <Omber/CoreUtilities/CharUtils.h>

#include <gtest/gtest.h>

#include <thread>

namespace Omber::Audio::PluginHost {
namespace {

using Testing::CBench;
using Testing::CModelConnect;
using Testing::CTestSlot;

// With a count of zero there is no element to refer to, so Item aborts: a caller that ignores the
// count stops the test at once instead of reading a made-up reference.
class CNoPresetList : public Containers::IVector<Plugin::IPreset> {
 public:
  int GetCount() const override { return 0; }
  const Plugin::IPreset& Item(int) const override { std::abort(); }
  Plugin::IPreset& Item(int) override { std::abort(); }
};

class CNoItems : public Containers::IVector<int> {
 public:
  int GetCount() const override { return 0; }
  const int& Item(int) const override { std::abort(); }
  int& Item(int) override { std::abort(); }
};

class CNoSubFolders : public Containers::IVector<Containers::IFolder<int>> {
 public:
  int GetCount() const override { return 0; }
  const Containers::IFolder<int>& Item(int) const override { std::abort(); }
  Containers::IFolder<int>& Item(int) override { std::abort(); }
};

// The folder holds its empty lists as members because the interface hands them out by reference,
// and they must outlive the call.
class CNoFolder : public Containers::IFolder<int> {
 public:
  const char* GetName() const override { return ""; }
  Containers::IVector<int>& GetItems() override { return items_; }
  Containers::IVector<Containers::IFolder<int>>& GetSubFolders() override { return folders_; }

 private:
  CNoItems items_;
  CNoSubFolders folders_;
};

// A presets manager that records the loads and reports the last path.
class CRecordingPresets : public Plugin::IPresetsManager {
 public:
  Containers::IVector<Plugin::IPreset>& GetFactoryPresets() override { return none_; }
  Containers::IFolder<int>& GetFactoryPresetsTree() override { return folder_; }
  Containers::IVector<Plugin::IPreset>& GetUserPresets() override { return none_; }
  Containers::IFolder<int>& GetUserPresetsTree() override { return folder_; }
  void RefreshUserPresets() override {}
  char* BuildLastLoadedPresetName() const override { return CoreUtilities::CharUtils::Duplicate(""); }
  // Builds a fresh copy at each call, so a later change of last does not alter a path already
  // returned.
  char* BuildLastLoadedPresetFilePath() const override {
    return CoreUtilities::CharUtils::Duplicate(last.c_str());
  }
  // With both preset lists empty, no index from 0 up would be valid.
  int GetLastLoadedPresetIndex() const override { return -1; }
  bool PreviousPreset() override { return false; }
  bool NextPreset() override { return false; }
  Core::IEventProvider& GetPresetChangedEvent() override { return changed; }
  // Null becomes the empty path, since a std::string must not be assigned from a null pointer.
  // This neither adds to loads nor raises the event.
  void SetLastLoadedPresetFilePath(const char* path) override { last = path != nullptr ? path : ""; }
  bool SavePreset(const char*, const char*) override { return false; }
  // Reads no file, so the paths in the tests need not exist. It does not raise changed either: a
  // test that wants the notification calls Notify itself.
  bool LoadPreset(const char* path, const char*) override {
    loads.emplace_back(path);
    last = path;
    return true;
  }
  bool SaveAsDefaultPreset() override { return false; }
  bool LoadDefaultPreset() override { return false; }
  void ResetDefaultPreset() override {}

  std::vector<std::string> loads;
  std::string last;
  Core::CEventProvider changed;

 private:
  CNoPresetList none_;
  CNoFolder folder_;
};

// The manager is borrowed, not owned. The tests declare it before the bench, so it is destroyed
// after the bench and the plug-in never outlasts it there.
class CPresetPlugin : public Testing::CTestPlugin {
 public:
  explicit CPresetPlugin(CRecordingPresets* presets) : CTestPlugin("Presets", 0, true), presets_(presets) {}
  Plugin::IPresetsManager* GetPresetsManager() override { return presets_; }

 private:
  CRecordingPresets* presets_;
};

struct CPresetBench : CBench {
  std::unique_ptr<AppEngine::ICustomAction> preset;
  // A null sync leaves the attribute out altogether, which tests the default rather than an
  // explicit "false". The log is set before connecting because Connect reports its errors there.
  bool Connect(const char* sync) {
    Containers::CNamedAttributes named;
    named.SetAttribute("plugin_property_id", "dsp.input_property0");
    named.SetAttribute("preset_path_string_id", "custom");
    if (sync != nullptr) named.SetAttribute("sync_path", sync);
    preset.reset(CLoadPluginPresetActionFactory().BuildCustomAction(named));
    preset->SetMessageLog(&f.log);
    CModelConnect model(f.model, nullptr);
    return preset->Connect(model);
  }
  // Runs before the members and the CBench base are destroyed, so the action lets go while the
  // bench's objects still exist. The test for null covers a bench whose Connect was never called.
  // Disconnect may already have been called by the test, so it has to bear a second call.
  ~CPresetBench() {
    if (preset) preset->Disconnect();
  }
};

TEST(LoadPluginPresetAction, LoadsThePathThroughThePresetsManager) {
  CRecordingPresets presets;
  CPresetBench bench;
  bench.Set(CTestSlot(new CPresetPlugin(&presets)));
  ASSERT_TRUE(bench.Connect(nullptr));
  bench.preset->Execute();
  EXPECT_TRUE(presets.loads.empty()) << "an empty path loads nothing";
  bench.strings["custom"]->SetValue("/presets/a.preset");
  bench.preset->Execute();
  // One entry after SetValue and Execute: changing the string does not load by itself, or the path
  // would be here twice.
  EXPECT_EQ(presets.loads, std::vector<std::string>{"/presets/a.preset"});
  // Without sync_path the plug-in's changes leave the string alone.
  presets.last = "/presets/b.preset";
  presets.changed.Notify();
  // Runs whatever the notification may have queued; without this the next check could pass just
  // because the update was still waiting.
  bench.f.invoker.RunAll();
  EXPECT_EQ(bench.String("custom"), "/presets/a.preset");
  // A slot without a presets manager: nothing.
  bench.Set(CTestSlot(new Testing::CTestPlugin("Plain", 0, true)));
  bench.preset->Execute();
  // The string still holds a path, so the count stays at 1 for want of a manager, not because the
  // path is empty.
  EXPECT_EQ(presets.loads.size(), 1u);
}

TEST(LoadPluginPresetAction, SyncPathFollowsTheSlotsPluginFromAnyThread) {
  CRecordingPresets first;
  CRecordingPresets second;
  CPresetBench bench;
  // Set before connecting: the string must take this path from Connect itself, with no
  // notification raised.
  first.last = "/presets/first";
  bench.Set(CTestSlot(new CPresetPlugin(&first)));
  ASSERT_TRUE(bench.Connect("true"));
  EXPECT_EQ(bench.String("custom"), "/presets/first");
  bench.Set(CTestSlot(new CPresetPlugin(&second)));
  first.last = "/presets/old";
  // The replaced plug-in's manager is still alive on the stack, so its event can be raised. A
  // listener left on it would queue a second call and make the count below 2.
  first.changed.Notify();
  second.last = "/presets/new";
  // The test's invoker is told what to answer about the current thread, to match the notification
  // raised from another one. The join comes before the flag is restored and the queue is run, so
  // the two threads never use the bench at once.
  bench.f.invoker.SetIsCurrentThread(false);
  std::thread([&second] { second.changed.Notify(); }).join();
  bench.f.invoker.SetIsCurrentThread(true);
  EXPECT_EQ(bench.f.invoker.RunAll(), 1) << "only the current plug-in's manager is followed";
  EXPECT_EQ(bench.String("custom"), "/presets/new");
  // A change still queued when the action disconnects does nothing.
  second.last = "/presets/late";
  second.changed.Notify();
  bench.preset->Disconnect();
  bench.f.invoker.RunAll();
  EXPECT_EQ(bench.String("custom"), "/presets/new");
}

// Uses the plain CBench because CPresetBench::Connect fixes valid identifiers. One name here does
// not exist and the other is an object of the wrong type; two messages show that Connect checks
// both instead of stopping at the first failure.
TEST(LoadPluginPresetAction, MissingObjectsAreLogged) {
  CBench bench;
  Containers::CNamedAttributes named;
  named.SetAttribute("plugin_property_id", "nope");
  named.SetAttribute("preset_path_string_id", "loaded");
  std::unique_ptr<AppEngine::ICustomAction> preset(CLoadPluginPresetActionFactory().BuildCustomAction(named));
  preset->SetMessageLog(&bench.f.log);
  CModelConnect model(bench.f.model, nullptr);
  EXPECT_FALSE(preset->Connect(model));
  // An ASSERT, since the next lines index messages 0 and 1.
  ASSERT_EQ(bench.f.log.GetMessagesCount(Core::IMessageLog::kError), 2);
  EXPECT_STREQ(bench.f.log.GetMessages()[0].text, "nope: Unknown identifier (object does not exist).");
  EXPECT_STREQ(bench.f.log.GetMessages()[1].text, "loaded: Unknown object identifier (wrong object type).");
  // After a failed Connect both calls must still return normally, though the action has no objects
  // to work on.
  preset->Execute();
  preset->Disconnect();
}

}  // namespace
}  // namespace Omber::Audio::PluginHost
