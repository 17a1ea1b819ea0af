#pragma once
// The bench of the slot action's tests: a skin model built in the test with
// the slot property (the VST 2 loader in its metadata for "so" and "vst"),
// the dsp.* parameters, "alive", the slot's strings and parameters, and the
// action from its factory; test plug-ins with a fake editor, presets and a
// bypass that their own thread may change. Loads write into a home of the
// bench's own.
//
// Thread safety: the main thread, but where a test says otherwise.

#include <Omber/AppEngine/SkinModel/SkinModel.h>
#include <Omber/AppEngine/SkinModel/tests/support/SkinModelTestSupport.h>
#include <Omber/Audio/DSP/FilterProductInfo.h>
#include <Omber/Audio/DSP/ProcessInfo.h>
#include <Omber/Audio/Plugin/AudioPlugin.h>
#include <Omber/Audio/PluginHostActions/LoadAudioPluginAction.h>
#include <Omber/Audio/VSTHost/VSTPluginPropertyFactory.h>
#include <Omber/Containers/NamedAttributes.h>
#include <Omber/Core/Capture.h>
#include <Omber/DataModel/Objects/CaptureCustomProperty.h>
#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/DataModel/Objects/CaptureString.h>
#include <Omber/DataModel/Objects/CustomPropertyInfo.h>
#include <Omber/DataModel/Objects/MTSharedMetadata.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/DataModel/Objects/RuntimeObjectFactory.h>
#include <Omber/GUI/Native/FrameWindow.h>
#include <Omber/Runtime/DynamicObject.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Omber::Audio::PluginHost::Testing {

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
  Core::C2DSize GetSize() const override { return size; }
  Core::IEventProvider& GetSizeChangedEvent() override { return sizeEvent_; }
  bool Open(void*) override {
    open = true;
    return true;
  }
  void Close() override { open = false; }
  void SetContentScaleFactor(double) override {}
  void OnIdle() override {}
  // The editor takes a new size and says so, as a plug-in's editor does.
  void Resize(Core::C2DSize to) {
    size = to;
    sizeEvent_.Notify();
  }
  bool open = false;
  Core::C2DSize size{320, 200};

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

// The skin's capture: it counts its brackets and tells its listeners, as
// the skin does.
class CCaptureCounter : public Core::CCapture {
 public:
  void BeginCapture() override {
    ++begun;
    CCapture::BeginCapture();
  }
  void EndCapture() override {
    ++ended;
    CCapture::EndCapture();
  }
  int begun = 0;
  int ended = 0;
};

// Runs `answer` on the slot's open audio I/O window once the window's modal
// run serves the run loop (post it before opening the window).
class CIOWindowAnswer : public virtual Core::ICommand {
 public:
  CIOWindowAnswer(CLoadAudioPluginAction& action, std::function<void(CAudioPluginIOWindow&)> answer)
      : action_(action), answer_(std::move(answer)) {}
  void Execute() override {
    if (CAudioPluginIOWindow* window = action_.GetAudioIOWindow()) answer_(*window);
  }

 private:
  CLoadAudioPluginAction& action_;
  std::function<void(CAudioPluginIOWindow&)> answer_;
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

  // Without "alive" when the model factory publishes its own.
  explicit CBench(bool withWindow = false, bool withAlive = true) {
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
    if (withAlive) param("alive", 0, 1, 1);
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

  // The action of a skin element with these attributes, connected; built by
  // the bench's factory unless another is given.
  bool Build(const std::vector<std::pair<const char*, const char*>>& attributes,
             const AppEngine::ICustomActionFactory* other = nullptr) {
    Containers::CNamedAttributes named;
    for (const auto& [name, value] : attributes) named.SetAttribute(name, value);
    action.reset((other != nullptr ? *other : static_cast<const AppEngine::ICustomActionFactory&>(factory))
                     .BuildCustomAction(named));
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

}  // namespace Omber::Audio::PluginHost::Testing
