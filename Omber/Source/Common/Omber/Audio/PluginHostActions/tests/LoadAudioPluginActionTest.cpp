// The slot action on a model built in the test: what it finds when it
// connects, how it follows the slot, its menu rows, loading through the slot
// property's loaders (real Debian plug-ins among them), the editor window and
// the bypass in both directions. Menus and panels are answered by the null
// backend's scripts.

#include <Omber/AppEngine/SkinModel.h>
#include <Omber/AppEngine/tests/SkinModelTestSupport.h>
#include <Omber/Audio/DSP/FilterProductInfo.h>
#include <Omber/Audio/DSP/ProcessInfo.h>
#include <Omber/Audio/Plugin/AudioPlugin.h>
#include <Omber/Audio/PluginHost/CrashJournal.h>
#include <Omber/Audio/PluginHost/HostedBundles.h>
#include <Omber/Audio/PluginHost/HostingFlavour.h>
#include <Omber/Audio/PluginHost/tests/support/FreshProcess.h>
#include <Omber/Audio/PluginHost/tests/support/RecordingLoadPresenter.h>
#include <Omber/Audio/PluginHostActions/LoadAudioPluginAction.h>
#include <Omber/Audio/PluginHostActions/LoadPluginPresetAction.h>
#include <Omber/Audio/PluginHostActions/PluginEditorWindow.h>
#include <Omber/Audio/VSTHost/VSTPluginPropertyFactory.h>
#include <Omber/Audio/VSTHost/VSTPluginPropertyValue.h>
#include <Omber/Containers/NamedAttributes.h>
#include <Omber/Core/Capture.h>
#include <Omber/DataModel/Objects/CaptureCustomProperty.h>
#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/DataModel/Objects/CaptureString.h>
#include <Omber/DataModel/Objects/CustomPropertyInfo.h>
#include <Omber/DataModel/Objects/MTSharedMetadata.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/DataModel/Objects/RuntimeObjectFactory.h>
#include <Omber/GUI/FrameWindow.h>
#include <Omber/Runtime/DynamicObject.h>
#include <Omber/System/Module.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <Platform/AppKit/Backends/Null/NullBackend.h>
#include <Platform/CoreFoundation/CFRunLoop.h>
#include <Platform/TestPlugins/vst2/TestVst2Control.h>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

namespace Omber::Audio::PluginHost {
namespace {

namespace null = pf::appkit::null;
using DataModel::Objects::CCaptureParam;
using DataModel::Objects::CCaptureString;

class CNoParameters : public Containers::IVector<Plugin::IAudioProcessor::Parameter> {
 public:
  int GetCount() const override { return 0; }
  const Plugin::IAudioProcessor::Parameter& Item(int) const override { std::abort(); }
  Plugin::IAudioProcessor::Parameter& Item(int) override { std::abort(); }
};

// A processor whose bypass its own thread may change, with or without an
// event telling so.
class CTestProcessor : public Plugin::IAudioProcessor {
 public:
  explicit CTestProcessor(bool withEvent) : info_(2, 2), withEvent_(withEvent) {}
  void Initialize(double, const DSP::FilterInitData&) override {}
  const DSP::IProcessInfo& GetProcessInfo() const override { return info_; }
  const DSP::IIOConfiguration& GetCurrentIOConfiguration() const override { return info_; }
  int GetTailSize() const override { return 0; }
  int GetLatency() const override { return 0; }
  void StartProcess() override {}
  void Process(const DSP::FilterProcessData&) override {}
  void ResetState() override {}
  void StopProcess() override {}
  void SetBypass(bool bypass) override {
    bypassed_ = bypass;
    if (withEvent_) bypassEvent_.Notify();
  }
  bool IsBypassed() const override { return bypassed_; }
  Core::IEventProvider* GetBypassChangedEvent() override { return withEvent_ ? &bypassEvent_ : nullptr; }
  Containers::IVector<Parameter>& GetParameters() override { return parameters_; }
  const Containers::IConstVector<Parameter>& GetParameters() const override { return parameters_; }
  void AutomateParameter(int, double) override {}

 private:
  DSP::CProcessInfo info_;
  bool withEvent_;
  std::atomic<bool> bypassed_{false};
  Core::CEventProvider bypassEvent_;
  CNoParameters parameters_;
};

class CTestPreset : public Plugin::IPreset {
 public:
  explicit CTestPreset(std::string name) : name_(std::move(name)) {}
  const char* GetPresetName() const override { return name_.c_str(); }
  void UsePreset() override {}

 private:
  std::string name_;
};

class CTestPresets : public Containers::IVector<Plugin::IPreset> {
 public:
  explicit CTestPresets(int count) {
    for (int i = 0; i < count; ++i) presets_.emplace_back("Preset " + std::to_string(i + 1));
  }
  int GetCount() const override { return static_cast<int>(presets_.size()); }
  const Plugin::IPreset& Item(int i) const override { return presets_[static_cast<size_t>(i)]; }
  Plugin::IPreset& Item(int i) override { return presets_[static_cast<size_t>(i)]; }

 private:
  std::vector<CTestPreset> presets_;
};

class CTestEditor : public Plugin::IPluginEditor {
 public:
  Core::C2DSize GetSize() const override { return Core::C2DSize(320, 200); }
  Core::IEventProvider& GetSizeChangedEvent() override { return sizeEvent_; }
  bool Open(void*) override {
    open = true;
    return true;
  }
  void Close() override { open = false; }
  void SetContentScaleFactor(double) override {}
  void OnIdle() override {}
  bool open = false;

 private:
  Core::CEventProvider sizeEvent_;
};

class CTestPlugin : public virtual Plugin::IAudioPlugin {
 public:
  CTestPlugin(const char* name, int presets, bool bypassEvent) : processor_(bypassEvent), presets_(presets) {
    info_.SetName(name);
  }
  const DSP::IConstFilterProductInfo& GetInfo() const override { return info_; }
  Plugin::IAudioProcessor& GetProcessor() override { return processor_; }
  Plugin::IPluginEditor* GetEditor() override { return &editor; }
  Containers::IVector<Plugin::IPreset>& GetPresets() override { return presets_; }
  System::IFileLoader* GetPresetFileLoader() override { return nullptr; }
  System::IFileSaver* GetPresetFileSaver() override { return nullptr; }
  Plugin::IPresetsManager* GetPresetsManager() override { return nullptr; }
  bool SerializeTo(Serialization::IWriteDataStream&) const override { return true; }
  bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }
  CTestEditor editor;

 private:
  DSP::CFilterProductInfo info_;
  CTestProcessor processor_;
  CTestPresets presets_;
};

// A slot holding a test plug-in (or none).
class CTestSlot : public CAudioPluginPropertyValue {
 public:
  explicit CTestSlot(CTestPlugin* plugin) {
    if (plugin != nullptr) SetPluginHandle(new OwnedPluginHandle(plugin));
  }
  CTestSlot(const CTestSlot& other) = default;
  IDynamicPropertyValue* Clone() const override { return new CTestSlot(*this); }
  Core::CCharString GetPluginName() const override { return Core::CCharString("test"); }
  void ConnectPreferences(const Runtime::INamedObjectsFactory&) override {}
  void DisconnectPreferences() override {}
  const char* GetType() const override { return Runtime::TTypeInfo<CAudioPluginPropertyValue>::id; }
  bool SerializeTo(Serialization::IWriteDataStream&) const override { return true; }
  bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }
};

// The skin's root widget as the model publishes it.
class CWidgetObject : public Runtime::IDynamicObject {
 public:
  explicit CWidgetObject(GUI::IWidget& widget) : widget_(widget) {}
  void* CastTo(const char* id) override {
    return std::string(id) == Runtime::TTypeInfo<GUI::IWidget>::id ? &widget_ : nullptr;
  }
  const void* CastTo(const char* id) const override { return const_cast<CWidgetObject*>(this)->CastTo(id); }

 private:
  GUI::IWidget& widget_;
};

class CModelConnect : public AppEngine::IAppModelConnect {
 public:
  CModelConnect(AppEngine::CSkinModel& model, Runtime::IDynamicObject* widget)
      : model_(model), widget_(widget) {}
  Runtime::IDynamicObject* FindObject(char const* id) const override {
    if (widget_ != nullptr && std::string(id) == "omberUI.widget") return widget_;
    return model_.GetObjects().FindObject(id);
  }
  System::IThreadInvoker& GetThreadInvoker() const override { return model_.GetThreadInvoker(); }
  System::ITimerProvider& GetTimerProvider() const override { return model_.GetTimerProvider(); }

 private:
  AppEngine::CSkinModel& model_;
  Runtime::IDynamicObject* widget_;
};

class CCaptureCounter : public Core::CCapture {
 public:
  void BeginCapture() override { ++begun; }
  void EndCapture() override { ++ended; }
  int begun = 0;
  int ended = 0;
};

// The bench: a model with the slot property (the VST 2 loader in its
// metadata for "so" and "vst"), the dsp.* parameters, "alive", the slot's
// strings and parameters, and the action from its factory.
struct CBench {
  // Loads write the user's allowed folders and the crash journal: a home of
  // the test's own.
  struct CHome {
    System::Testing::CTempFolder folder;
    CHome() {
      setenv("HOME", folder.Path().c_str(), 1);
      setenv("XDG_DATA_HOME", (folder.Path() + "/.local/share").c_str(), 1);
      setenv("XDG_CONFIG_HOME", (folder.Path() + "/.config").c_str(), 1);
    }
  } home;
  AppEngine::Testing::CModelFixture f;
  CCaptureCounter capture;
  Core::CEventProvider stateChanged;
  Core::TCommand<CBench> nothing{this, &CBench::Nothing};
  CLoadAudioPluginActionFactory factory{capture, nothing};
  DataModel::Objects::CCaptureCustomProperty* slot = new DataModel::Objects::CCaptureCustomProperty;
  std::map<std::string, CCaptureParam*> params;
  std::map<std::string, CCaptureString*> strings;
  std::unique_ptr<AppEngine::ICustomAction> action;
  GUI::CFrameWindow window;
  std::unique_ptr<CWidgetObject> widget;
  int undoSteps = 0;

  void Nothing() {}

  explicit CBench(bool withWindow = false) {
    DataModel::Objects::CMTSharedMetadata metadata;
    for (const char* name : {"so_file_loader", "vst_file_loader"})
      DataModel::Objects::Meta::AddRuntimeObjectAttribute<DataModel::Objects::IDynamicPropertyValueLoader>(
          metadata, name, Runtime::TTypeInfo<VSTHost::CVSTPluginPropertyLoader>::id);
    slot->GetWritableInfo().SetMetadata(&metadata);
    f.model.AddCustomProperty("dsp.input_property0", *slot, nullptr, Core::kOwned);
    auto param = [this](const char* id, double minimum, double maximum, double value) {
      auto* p = new CCaptureParam;
      p->GetWritableInfo().SetInfo(
          DataModel::Objects::CParamInfo(DataModel::Objects::kParamTypeReal, minimum, maximum, value, id));
      p->SetValue(value);
      f.model.AddParam(id, *p, nullptr, Core::kOwned);
      params[id] = p;
    };
    param("dsp.sample_rate", 0, 1e6, 48000);
    param("dsp.max_block_size", 0, 1e6, 511.9);
    param("dsp.connected_inputs_count", 0, 64, 2);
    param("dsp.connected_outputs_count", 0, 64, 2);
    param("alive", 0, 1, 1);
    for (const char* id : {"error", "bypass", "loaded", "show"}) param(id, 0, 1, 0);
    param("x", -1e7, 1e7, kNoEditorPosition);
    param("y", -1e7, 1e7, kNoEditorPosition);
    for (const char* id : {"name", "custom"}) {
      auto* s = new CCaptureString("");
      f.model.AddString(id, *s, nullptr, Core::kOwned);
      strings[id] = s;
    }
    slot->GetEndCaptureEvent().AddListener(endCapture_);
    if (withWindow) {
      window.Create(static_cast<objc_object*>(nullptr));
      if (GUI::IWidget* content = window.GetContentWidget())
        widget = std::make_unique<CWidgetObject>(*content);
    }
  }
  ~CBench() {
    if (action) action->Disconnect();
    action.reset();
    f.model.Destroy();
  }

  // The action of a skin element with these attributes, connected.
  bool Build(const std::vector<std::pair<const char*, const char*>>& attributes) {
    Containers::CNamedAttributes named;
    for (const auto& [name, value] : attributes) named.SetAttribute(name, value);
    action.reset(factory.BuildCustomAction(named));
    action->SetMessageLog(&f.log);
    CModelConnect model(f.model, widget.get());
    return action->Connect(model);
  }
  bool BuildFull() {
    return Build({{"plugin_property_id", "dsp.input_property0"},
                  {"plugin_name_string_id", "name"},
                  {"plugin_custom_name_string_id", "custom"},
                  {"plugin_error_param_id", "error"},
                  {"plugin_bypass_param_id", "bypass"},
                  {"plugin_loaded_param_id", "loaded"},
                  {"plugin_show_editor_param_id", "show"},
                  {"plugin_editor_h_position_param_id", "x"},
                  {"plugin_editor_v_position_param_id", "y"},
                  {"display_prefix", "Slot 1: "}});
  }
  CLoadAudioPluginAction& Action() { return dynamic_cast<CLoadAudioPluginAction&>(*action); }
  void Set(const DataModel::Objects::IDynamicPropertyValue& value) {
    slot->BeginCapture();
    slot->SetValue(value);
    slot->EndCapture();
  }
  double Param(const char* id) { return params[id]->GetValue(); }
  std::string String(const char* id) { return strings[id]->GetValue(); }

 private:
  void CountStep() { ++undoSteps; }
  Core::TCommand<CBench> endCapture_{this, &CBench::CountStep};
};

std::vector<std::string> Titles(const std::vector<pf::appkit::MenuItemInfo>& items) {
  std::vector<std::string> titles;
  for (const auto& item : items) titles.push_back(item.separator ? "-" : item.title);
  return titles;
}

// Pops the menu up, records it and dismisses it (or picks `path`).
std::vector<pf::appkit::MenuItemInfo> ShowMenu(CBench& bench, std::vector<int> path = {}) {
  null::ClearShownMenus();
  null::QueueMenuAnswer(std::move(path));
  bench.action->Execute();
  EXPECT_EQ(null::ShownMenus().size(), 1u);
  return null::ShownMenus().empty() ? std::vector<pf::appkit::MenuItemInfo>{}
                                    : null::ShownMenus().back().items;
}

TEST(LoadAudioPluginAction, ConnectFindsWhatTheElementNamesAndLogsWhatIsMissing) {
  {
    CBench bench;
    EXPECT_TRUE(bench.Build({{"plugin_property_id", "dsp.input_property0"}}));
    EXPECT_EQ(bench.f.log.GetMessagesCount(), 0);
    EXPECT_EQ(bench.Action().GetDSPPropertyIndex(), 0);
    EXPECT_EQ(bench.Action().GetAudioInit().maxBlockSize, 511);
    EXPECT_EQ(bench.Action().GetAudioInit().connectedInputs, 2);
  }
  {
    CBench bench;
    bench.Build({{"plugin_property_id", "dsp.input_property0"}, {"plugin_bypass_param_id", "nope"}});
    ASSERT_EQ(bench.f.log.GetMessagesCount(Core::IMessageLog::kError), 1);
    EXPECT_STREQ(bench.f.log.GetMessages()[0].text, "nope: Unknown identifier (object does not exist).");
  }
  {
    CBench bench;
    EXPECT_FALSE(bench.Build({{"plugin_property_id", "missing"}, {"no_plugin_string", ""}}));
    EXPECT_EQ(bench.Action().GetDSPPropertyIndex(), -1);
  }
}

TEST(LoadAudioPluginAction, FollowsTheSlotOncePerPluginEvenWhenConnectedTwice) {
  CBench bench;
  ASSERT_TRUE(bench.BuildFull());
  CModelConnect model(bench.f.model, nullptr);
  ASSERT_TRUE(bench.action->Connect(model));
  EXPECT_EQ(bench.String("name"), "No Plug-in");
  auto* plugin = new CTestPlugin("Tester", 0, true);
  bench.Set(CTestSlot(plugin));
  EXPECT_EQ(bench.String("name"), "Tester");
  EXPECT_EQ(bench.Param("loaded"), 1.0);
  EXPECT_EQ(bench.Param("error"), 0.0);
  // The bypass both ways.
  bench.params["bypass"]->SetValue(1.0);
  EXPECT_TRUE(plugin->GetProcessor().IsBypassed());
  bench.strings["custom"]->SetValue("Mine");
  EXPECT_EQ(bench.String("name"), "Mine");
  bench.strings["custom"]->SetValue("");
  EXPECT_EQ(bench.String("name"), "Tester");
  // A slot naming a plug-in that is not loaded.
  bench.Set(CTestSlot(nullptr));
  EXPECT_EQ(bench.String("name"), "Plug-In Missing!");
  EXPECT_EQ(bench.Param("error"), 1.0);
  EXPECT_EQ(bench.Param("loaded"), 0.0);
}

TEST(LoadAudioPluginAction, BypassFromThePluginsOwnThreadReachesTheParameter) {
  // With a bypass event: the change hops to the model's invoker; a call
  // still queued when the action disconnects does nothing.
  {
    CBench bench;
    ASSERT_TRUE(bench.BuildFull());
    auto* plugin = new CTestPlugin("Tester", 0, true);
    bench.Set(CTestSlot(plugin));
    bench.f.invoker.SetIsCurrentThread(false);
    std::thread([plugin] { plugin->GetProcessor().SetBypass(true); }).join();
    EXPECT_EQ(bench.Param("bypass"), 0.0);
    bench.f.invoker.SetIsCurrentThread(true);
    bench.f.invoker.RunAll();
    EXPECT_EQ(bench.Param("bypass"), 1.0);
    bench.f.invoker.SetIsCurrentThread(false);
    std::thread([plugin] { plugin->GetProcessor().SetBypass(false); }).join();
    bench.action->Disconnect();
    bench.action.reset();
    bench.f.invoker.SetIsCurrentThread(true);
    EXPECT_EQ(bench.f.invoker.RunAll(), 1);
    EXPECT_EQ(bench.Param("bypass"), 1.0);
  }
  // Without one: the 100 ms check on the root widget's timers finds it.
  {
    CBench bench(true);
    ASSERT_TRUE(bench.BuildFull());
    auto* plugin = new CTestPlugin("Quiet", 0, false);
    bench.Set(CTestSlot(plugin));
    std::thread([plugin] { plugin->GetProcessor().SetBypass(true); }).join();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (bench.Param("bypass") == 0.0 && std::chrono::steady_clock::now() < limit)
      CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.02, false);
    EXPECT_EQ(bench.Param("bypass"), 1.0);
  }
}

TEST(LoadAudioPluginAction, MenuRowsFollowTheSlotsState) {
  CBench bench(true);
  ASSERT_TRUE(bench.BuildFull());
  bench.Set(CTestSlot(new CTestPlugin("Tester", 21, true)));
  bench.params["show"]->SetValue(0.0);
  const auto items = ShowMenu(bench);
  EXPECT_EQ(Titles(items),
            (std::vector<std::string>{"Show Editor", "Bypass", "Presets", "Cut", "Copy", "Center Editor", "-",
                                      "Load VST...", "Load VST3...", "Load AU...", "Paste", "No Plug-in", "-",
                                      "-", "Rename...", "Track Undo"}));
  ASSERT_GE(items.size(), 3u);
  const auto& presets = items[2].submenu;
  ASSERT_EQ(presets.size(), 2u);
  EXPECT_EQ(presets[0].title, "Preset 1 ...");
  EXPECT_EQ(presets[0].submenu.size(), 20u);
  EXPECT_EQ(presets[1].title, "Preset 21 ...");
  EXPECT_EQ(presets[1].submenu.size(), 1u);

  // A VST 2 slot whose plug-in is not loaded.
  bench.Set(VSTHost::CVSTPluginPropertyValue());
  const auto missing = ShowMenu(bench);
  EXPECT_EQ(Titles(missing), (std::vector<std::string>{"More Info", "Relocate...", "Bypass", "-",
                                                       "Load VST...", "Load VST3...", "Load AU...", "Paste",
                                                       "No Plug-in", "-", "Track Undo"}));
  ASSERT_GE(missing.size(), 3u);
  EXPECT_FALSE(missing[2].enabled);
}

TEST(LoadAudioPluginAction, UnloadingWithTheEditorOpenClosesItInOneStep) {
  CBench bench(true);
  ASSERT_TRUE(bench.BuildFull());
  auto* plugin = new CTestPlugin("Tester", 0, true);
  bench.Set(CTestSlot(plugin));
  bench.Action().ShowEditor(true, true);
  ASSERT_NE(bench.Action().GetEditorWindow(), nullptr);
  EXPECT_TRUE(bench.Action().GetEditorWindow()->IsOpened());
  EXPECT_TRUE(plugin->editor.open);
  EXPECT_EQ(bench.Param("show"), 1.0);
  EXPECT_STREQ(bench.Action().GetEditorWindow()->GetTitle(), "Slot 1: Tester");
  EXPECT_NE(bench.Param("x"), kNoEditorPosition);

  const int begun = bench.capture.begun;
  bench.Action().UnloadPlugin();
  EXPECT_EQ(bench.Action().GetEditorWindow(), nullptr);
  EXPECT_EQ(bench.Param("x"), kNoEditorPosition);
  EXPECT_EQ(bench.Param("y"), kNoEditorPosition);
  EXPECT_EQ(bench.Param("show"), 0.0);
  EXPECT_EQ(bench.capture.begun - begun, 1);
  EXPECT_EQ(bench.Param("loaded"), 0.0);
  EXPECT_EQ(bench.Param("error"), 0.0);
  EXPECT_EQ(bench.String("name"), "No Plug-in");
}

TEST(LoadAudioPluginAction, LoadVSTThroughThePanelAndTheSlotsLoader) {
  const std::string folder = "/usr/lib/vst/lsp-plugins/";
  // No root widget: the editor of the loaded plug-in stays closed (LSP's
  // editors need an X display, which the null backend has not).
  CBench bench;
  ASSERT_TRUE(bench.BuildFull());
  Testing::CRecordingLoadPresenter presenter;
  null::ClearShownPanels();

  struct Case {
    std::string file;
    std::string error;
    double loaded;
    std::string name;
  };
  for (const Case& c :
       {Case{"para-equalizer-x16-stereo.so", "", 1.0, "Parametric Equalizer x16 Stereo"},
        Case{"lsp-plugins-vst2-1.2.5.so",
             std::string(
                 "Error Loading the Plug-In: Could not load \"lsp-plugins-vst2-1.2.5\"\n\nPlease check that "
                 "this is a compatible 64-bit VST plug-in."),
             1.0, "Parametric Equalizer x16 Stereo"}}) {
    SCOPED_TRACE(c.file);
    presenter.errors.clear();
    const int steps = bench.undoSteps;
    null::QueuePanelAnswer(folder + c.file);
    bench.Action().LoadVST();
    ASSERT_FALSE(null::ShownPanels().empty());
    EXPECT_EQ(null::ShownPanels().back().allowedTypes, std::vector<std::string>{"so"});
    if (c.error.empty()) {
      EXPECT_TRUE(presenter.errors.empty());
      EXPECT_EQ(bench.undoSteps - steps, 1);
    } else {
      ASSERT_EQ(presenter.errors.size(), 1u);
      EXPECT_EQ(presenter.errors[0], c.error);
      EXPECT_EQ(bench.undoSteps, steps);
    }
    EXPECT_EQ(bench.Param("loaded"), c.loaded);
    EXPECT_EQ(bench.String("name"), c.name);
  }
  // Cancelling the panel loads nothing.
  const int steps = bench.undoSteps;
  null::QueuePanelAnswer(std::nullopt);
  bench.Action().LoadVST();
  EXPECT_EQ(bench.undoSteps, steps);
  // "Load AU..." keeps its panel and finds no loader.
  null::ClearShownPanels();
  null::QueuePanelAnswer("/tmp/X.component");
  bench.Action().LoadAU();
  ASSERT_EQ(null::ShownPanels().size(), 1u);
  EXPECT_EQ(null::ShownPanels()[0].title, "Open Audio Unit (64-bit)");
  EXPECT_EQ(bench.undoSteps, steps);
}

TEST(LoadAudioPluginAction, TheThirtyTwoBitDeliverableNamesItsWidth) {
  // The flavour is the process's, set once: the test runs in a child.
  if (Testing::GetFreshProcessValue("PF_SLOT_FLAVOUR").empty()) {
    EXPECT_EQ(Testing::RunTestInFreshProcess(Testing::GetCurrentTestName(), {{"PF_SLOT_FLAVOUR", "32"}}), 0);
    return;
  }
  ASSERT_TRUE(SetHostingFlavour(EHostingFlavour::k32Bit));
  CBench bench(true);
  ASSERT_TRUE(bench.BuildFull());
  Testing::CRecordingLoadPresenter presenter;
  null::ClearShownPanels();
  null::QueuePanelAnswer("/usr/lib/vst/lsp-plugins/lsp-plugins-vst2-1.2.5.so");
  bench.Action().LoadVST();
  ASSERT_EQ(null::ShownPanels().size(), 1u);
  EXPECT_EQ(null::ShownPanels()[0].title, "Open VST (32-bit)");
  ASSERT_EQ(presenter.errors.size(), 1u);
  EXPECT_EQ(
      presenter.errors[0],
      "Error Loading the Plug-In: Could not load \"lsp-plugins-vst2-1.2.5\"\n\nPlease check that this is a "
      "compatible 32-bit VST plug-in.");
}

TEST(LoadAudioPluginAction, AShellListsItsPluginsAndACancelledChoiceLoadsNothing) {
  CBench bench(true);
  ASSERT_TRUE(bench.BuildFull());
  CFBundleRef bundle = HostedBundles::Load(OMBER_TEST_VST2_PLUGIN);
  auto control = reinterpret_cast<PfTestVst2ControlProc>(
      bundle != nullptr ? System::Module::LoadBundleSymbol(bundle, "PfTestVst2Control") : nullptr);
  ASSERT_NE(control, nullptr);
  control()->shell = 1;
  {
    Testing::CRecordingLoadPresenter presenter(-1);
    null::QueuePanelAnswer(std::string(OMBER_TEST_VST2_PLUGIN));
    bench.Action().LoadVST();
    ASSERT_EQ(presenter.lists.size(), 1u);
    EXPECT_EQ(presenter.lists[0], (std::vector<std::string>{"Sub One", "Sub Two", "Sub Three"}));
    EXPECT_TRUE(presenter.errors.empty());
    EXPECT_EQ(bench.undoSteps, 0);
    EXPECT_EQ(bench.Param("loaded"), 0.0);
  }
  {
    Testing::CRecordingLoadPresenter presenter(1);
    null::QueuePanelAnswer(std::string(OMBER_TEST_VST2_PLUGIN));
    bench.Action().LoadVST();
    EXPECT_EQ(bench.undoSteps, 1);
    EXPECT_EQ(bench.Param("loaded"), 1.0);
    EXPECT_EQ(control()->subPluginBuilt, 2);
  }
  bench.Action().UnloadPlugin();
  control()->shell = 0;
  HostedBundles::Unload(bundle);
}

TEST(LoadAudioPluginAction, MoreInfoExplainsAPluginThatIsNotLoaded) {
  CBench bench(true);
  ASSERT_TRUE(bench.BuildFull());
  const std::string path = "/usr/lib/vst/gone/Gone.so";
  // A plug-in that stopped a process now gone while opening its editor.
  pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  const std::string journal = CrashJournal::GetFolder() + "/journal";
  std::filesystem::create_directories(journal);
  std::ofstream(journal + "/" + std::to_string(child) + "-0.record") << "editor\nGone\n"
                                                                     << path << "\n42\n"
                                                                     << child << "\n";

  struct Case {
    bool quarantined;
    std::string tail;
  };
  for (const Case& c :
       {Case{false, "verify your vst plug-ins directory in the preferences."},
        Case{true, "\n\nIt stopped the program while opening its editor and was not loaded again."}}) {
    SCOPED_TRACE(c.quarantined);
    VSTHost::CVSTPluginPropertyValue slot;
    slot.StorePlugin(nullptr, c.quarantined ? path.c_str() : "/usr/lib/vst/elsewhere/Gone.so", 42);
    bench.Set(slot);
    EXPECT_EQ(bench.Param("error"), 1.0);
    null::ClearShownAlerts();
    ShowMenu(bench, {0});
    ASSERT_EQ(null::ShownAlerts().size(), 1u);
    const std::string text = null::ShownAlerts()[0].informativeText;
    EXPECT_EQ(null::ShownAlerts()[0].messageText, "Error Loading Gone");
    EXPECT_EQ(text.rfind("Could not load the following plug-in:\n", 0), 0u) << text;
    ASSERT_GE(text.size(), c.tail.size());
    EXPECT_EQ(text.substr(text.size() - c.tail.size()), c.tail);
  }
}

TEST(LoadAudioPluginAction, ChosenPathsInsideBundlesStandForTheBundle) {
  struct Case {
    const char* chosen;
    const char* bundle;
  };
  for (const Case& c :
       {Case{"/usr/lib/vst3/ZamEQ2.vst3/Contents/x86_64-linux/ZamEQ2.so", "/usr/lib/vst3/ZamEQ2.vst3"},
        Case{"/x/MyVerb.vst/MyVerb.so", "/x/MyVerb.vst"}, Case{"/usr/lib/vst/a.so", "/usr/lib/vst/a.so"},
        Case{"/x/Y.vst3", "/x/Y.vst3"}})
    EXPECT_EQ(BundleOfChosenPath(c.chosen), c.bundle) << c.chosen;
}

}  // namespace
}  // namespace Omber::Audio::PluginHost
