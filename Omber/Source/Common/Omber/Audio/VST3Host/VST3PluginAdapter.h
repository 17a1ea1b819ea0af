#pragma once
// One class of a VST3 module as the framework's hosted plug-in: it loads the
// bundle (X.vst3/Contents/<machine>-linux/X.so), creates the component, its
// audio processor and edit controller, wires them together and builds the
// framework-side objects (processor, parameters, presets and preset files).
// Its stored state is the attribute set "version", "bypassed", "chunk" (the
// component's state) and "controllerChunk" (the controller's state).
//
// The module's "ModuleEntry" runs when our load count of the bundle goes
// from 0 to 1 and "ModuleExit" when it returns to 0; the code itself stays
// loaded for the life of the process.
//
// Threads: BuildFromFile, construction, destruction, the presets and the
// state calls run on the thread that loads, restores or empties the slot;
// the processor says its own. No lock.

#include <Omber/Audio/DSP/FilterProductInfo.h>
#include <Omber/Audio/Plugin/AudioPlugin.h>
#include <Omber/Audio/VST3Host/VST3AudioProcessor.h>
#include <Omber/Audio/VST3Host/VST3EditorAdapter.h>
#include <Omber/Audio/VST3Host/VST3HostParamsAdapter.h>
#include <Omber/Audio/VST3Host/VST3Presets.h>
#include <Omber/Serialization/MemDataObject.h>
#include <Platform/CoreFoundation/CFBundle.h>
#include <Platform/SDK/VST3/VST3HostClasses.h>

#include <string>
#include <utility>
#include <vector>

namespace Omber::Audio::VST3Host {

// The host object the plug-in sees; its name is the host product name.
class CVST3HostApplication : public Steinberg::Vst::HostApplication {
 public:
  Steinberg::tresult getName(Steinberg::String128 name) override;
};

// The audio classes ("Audio Module Class") of the module at `path`, by class
// id and name; empty when the module does not load.
std::vector<std::pair<Steinberg::FUID, std::string>> ListVST3AudioClasses(const char* path);

class CVST3PluginAdapter : public virtual Plugin::IAudioPlugin {
 public:
  // The class `classId` of the module at `path`, or null when the bundle does
  // not load, has no factory or class of that id, or the component refuses
  // to initialise (everything obtained is released again).
  static CVST3PluginAdapter* BuildFromFile(const char* path, const Steinberg::FUID& classId);

  CVST3PluginAdapter(Steinberg::Vst::IComponent* component, Steinberg::Vst::IAudioProcessor* processor,
                     Steinberg::Vst::IEditController* controller, CVST3HostApplication* hostApplication,
                     const Steinberg::FUID& classId, CFBundleRef module, const DSP::CFilterProductInfo& info);
  CVST3PluginAdapter(const CVST3PluginAdapter&) = delete;
  CVST3PluginAdapter& operator=(const CVST3PluginAdapter&) = delete;

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  ~CVST3PluginAdapter() override;
  const DSP::IConstFilterProductInfo& GetInfo() const override { return info_; }
  Plugin::IAudioProcessor& GetProcessor() override { return *processor_; }
  // The plug-in's view for "editor" when it takes our windows, created on the
  // first call (a host that never shows editors creates no view); else null.
  Plugin::IPluginEditor* GetEditor() override;
  Containers::IVector<Plugin::IPreset>& GetPresets() override { return presets_; }
  System::IFileLoader* GetPresetFileLoader() override { return &presetFile_; }
  System::IFileSaver* GetPresetFileSaver() override { return &presetFile_; }
  Plugin::IPresetsManager* GetPresetsManager() override { return nullptr; }
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  CVST3AudioProcessor& GetVST3Processor() { return *processor_; }
  Steinberg::Vst::IEditController* GetController() const { return controller_; }
  Steinberg::Vst::IComponent* GetComponent() const { return component_; }
  const Steinberg::FUID& GetClassId() const { return classId_; }
  // Lists the programs of the plug-in's root unit as presets.
  void ScanPresets();

 private:
  DSP::CFilterProductInfo info_;
  CFBundleRef module_;
  Steinberg::Vst::IComponent* component_;
  Steinberg::Vst::IEditController* controller_;
  CVST3AudioProcessor* processor_ = nullptr;
  CVST3HostApplication* hostApplication_;
  CVST3ComponentHandler* componentHandler_ = nullptr;
  Steinberg::FUID classId_;
  std::string path_;  // the module's path, for the crash journal
  CVST3Presets presets_;
  CVST3PresetFile presetFile_;
  CVST3EditorAdapter* editor_ = nullptr;  // one reference
  bool editorAsked_ = false;
};

// The stored state of a VST3 plug-in while no adapter holds it (a missing
// module): the four keys pass through unchanged.
class CVST3StateData : public virtual Serialization::ISerializable {
 public:
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;
  const Serialization::CMemDataObject& GetData() const { return data_; }

 private:
  Serialization::CMemDataObject data_;
};

}  // namespace Omber::Audio::VST3Host
