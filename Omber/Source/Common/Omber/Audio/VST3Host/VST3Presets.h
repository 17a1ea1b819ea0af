#pragma once
// The presets of a hosted VST3 plug-in: the programs of its root unit
// (CVST3Preset, chosen through the program-change parameter) and its
// ".vstpreset" files (CVST3PresetFile).
//
// Threads: the caller's (the slot menu's) thread; no lock. A preset file
// object loads and saves nothing after Disconnect.

#include <Omber/Audio/Plugin/AudioPlugin.h>
#include <Omber/Core/CharString.h>
#include <Omber/System/FileLoader.h>
#include <Platform/SDK/VST3/VST3HostClasses.h>

#include <functional>
#include <memory>
#include <vector>

namespace Omber::Audio::VST3Host {

class CVST3Preset : public virtual Plugin::IPreset {
 public:
  CVST3Preset() = default;
  const char* GetPresetName() const override { return name_.GetChar(); }
  // Sets the program-change parameter on the controller and reports the
  // edit through the component handler, so the audio side receives it.
  void UsePreset() override;

  Steinberg::int32 parameterId = -1;
  double value = 0;
  Steinberg::Vst::IEditController* controller = nullptr;
  Steinberg::Vst::IComponentHandler* componentHandler = nullptr;
  void SetName(const char* name) { name_ = name; }

 private:
  Core::CCharString name_;
};

// The presets of one plug-in, indexed by program number.
class CVST3Presets : public Containers::IVector<Plugin::IPreset> {
 public:
  int GetCount() const override { return static_cast<int>(presets_.size()); }
  const Plugin::IPreset& Item(int index) const override { return *presets_[static_cast<std::size_t>(index)]; }
  Plugin::IPreset& Item(int index) override { return *presets_[static_cast<std::size_t>(index)]; }
  CVST3Preset& Get(int index) { return *presets_[static_cast<std::size_t>(index)]; }
  // Lists the programs of the root unit's program list; empty without a
  // program-change parameter of the root unit at index 1 or above, without
  // IUnitInfo or without a program list.
  void Scan(Steinberg::Vst::IEditController* controller, Steinberg::Vst::IComponentHandler* handler);
  void Clear() { presets_.clear(); }

 private:
  std::vector<std::unique_ptr<CVST3Preset>> presets_;
};

class CVST3PresetFile : public virtual System::IFileLoader, public virtual System::IFileSaver {
 public:
  CVST3PresetFile(const Steinberg::FUID& classId, Steinberg::Vst::IComponent* component,
                  Steinberg::Vst::IEditController* controller);
  const char* GetLoadFileExtensions() const override { return "*.vstpreset"; }
  const char* GetDefaultLoadDirectory() const override { return defaultDirectory_.GetChar(); }
  // False when the file does not open or is refused (another class, damaged).
  bool LoadFile(const char* path) override;
  const char* GetSaveFileExtensions() const override { return "*.vstpreset"; }
  const char* GetDefaultSaveDirectory() const override { return defaultDirectory_.GetChar(); }
  bool SaveFile(const char* path) override;
  void Disconnect() {
    component_ = nullptr;
    controller_ = nullptr;
    beforeSave_ = nullptr;
  }
  // Runs before the states are read for saving (the adapter hands edits not
  // yet sent to the component there).
  void SetBeforeSave(std::function<void()> beforeSave) { beforeSave_ = std::move(beforeSave); }

 private:
  Steinberg::Vst::IComponent* component_;
  Steinberg::Vst::IEditController* controller_;
  Steinberg::FUID classId_;
  Core::CCharString defaultDirectory_;
  std::function<void()> beforeSave_;
};

}  // namespace Omber::Audio::VST3Host
