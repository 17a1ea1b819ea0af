#pragma once
// CVSTPluginAdapter: one loaded VST 2 plug-in as a framework plug-in. It loads
// the bundle (a shared object file, or an "X.vst" folder holding "X.so"),
// creates the effect through "VSTPluginMain" (else "main") under the
// process-wide plug-in creation lock, answers the plug-in's host callback,
// describes the plug-in, owns its processor, its editor (when the plug-in has
// one and an editor factory is set), its programs as presets and its
// fxp/fxb preset file, and stores and restores its state.
//
// An entry point that returns no effect, or a record whose magic is not
// 'VstP', gives no adapter, and no opcode is sent to it: a stray "main" is no
// plug-in factory.
//
// CVSTShellIterator lists the plug-ins of a bundle: the sub-plug-ins of a shell
// (effShellGetNextPlugin), else the one plug-in with ID 0.
//
// Threads: building, the IAudioPlugin calls, the state and the destruction
// run on the caller's thread (the one that loads or restores the slot). The
// host callback runs on whatever thread the plug-in calls it from, from the
// moment the plug-in is open (effOpen) until it is closed; it reads the
// adapter and forwards to the processor and the parameters (both built before
// effOpen returns), and only window-sizing calls, which come from the editor's
// thread, reach the editor.
// Every entry point call in the process is serialised by one lock, because
// the ID to create is one process-wide value read by audioMasterCurrentId.

#include <Omber/Audio/DSP/FilterProductInfo.h>
#include <Omber/Audio/Plugin/AudioPlugin.h>
#include <Omber/Audio/VSTHost/VSTAudioProcessor.h>
#include <Omber/Audio/VSTHost/VSTPresetFile.h>

#include <Platform/CoreFoundation/CFBundle.h>
#include <Platform/SDK/VST2/VSTInterface.h>

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Omber::Audio::VSTHost {

// What the host callback asks of a hosted editor besides the framework's
// editor interface: the plug-in resizes its window itself
// (audioMasterSizeWindow), so the editor stops following effEditGetRect.
class IVSTEditorSizing {
 public:
  virtual void DisableResizeInIdle(bool disable) = 0;
  virtual void SetSize(int width, int height) = 0;
  virtual ~IVSTEditorSizing() = default;
};

// One program of the plug-in.
class CVSTPreset : public virtual Plugin::IPreset {
 public:
  CVSTPreset(int index, AEffect* effect) : index_(index), effect_(effect) {}
  // effGetProgramNameIndexed into the name buffer.
  const char* GetPresetName() const override;
  // effSetProgram with the index, when it is below numPrograms.
  void UsePreset() override;

 private:
  std::int32_t index_;
  AEffect* effect_;
  mutable char name_[96] = {};
};

class CVSTPluginAdapter : public virtual Plugin::IAudioPlugin {
 public:
  // Builds the editor of an effect that has one; null when it cannot.
  using EditorFactory = Plugin::IPluginEditor* (*)(AEffect& effect);

  class CVSTShellIterator {
   public:
    explicit CVSTShellIterator(const char* bundlePath);
    CVSTShellIterator(const CVSTShellIterator&) = delete;
    CVSTShellIterator& operator=(const CVSTShellIterator&) = delete;
    virtual ~CVSTShellIterator();
    virtual bool IsNull() const { return currentID_ == -1; }
    virtual void Null();
    virtual void First();
    virtual void Next();
    int GetCurrentID() const { return currentID_; }
    const char* GetCurrentName() const { return currentName_.GetChar(); }

   private:
    std::int32_t currentID_ = -1;
    Core::CCharString currentName_;
    CFBundleRef bundle_ = nullptr;
    AEffect* effect_ = nullptr;
    Core::CCharString bundlePath_;
    bool isShell_ = false;
  };

  ~CVSTPluginAdapter() override;
  CVSTPluginAdapter(const CVSTPluginAdapter&) = delete;
  CVSTPluginAdapter& operator=(const CVSTPluginAdapter&) = delete;

  // A new adapter (the caller owns it), or null. `pluginID` is what
  // audioMasterCurrentId answers while the entry point runs: a shell builds its
  // sub-plug-in of that ID, 0 asks for the shell itself.
  static CVSTPluginAdapter* BuildFromFile(const char* bundlePath, int pluginID);
  // Whether the bundle builds a plug-in whose uniqueID is `pluginID`.
  static bool CheckFile(const char* bundlePath, int pluginID);
  // The (ID, name) pairs a shell iterator over the bundle yields.
  static std::vector<std::pair<int, std::string>> ListPlugins(const char* bundlePath);
  // The host callback handed to every plug-in.
  static VstIntPtr audioMasterCallBackProc(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                           void* ptr, float opt);
  // Replaces the editor factory (CVSTEditorAdapter::Build at start); null
  // builds no editor.
  static void SetEditorFactory(EditorFactory factory);

  int GetVSTPluginID() const { return effect_->uniqueID; }
  AEffect& GetEffect() { return *effect_; }
  CVSTAudioProcessor& GetVSTProcessor() { return *processor_; }

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;
  const DSP::IConstFilterProductInfo& GetInfo() const override { return info_; }
  Plugin::IAudioProcessor& GetProcessor() override { return *processor_; }
  Plugin::IPluginEditor* GetEditor() override { return editor_.get(); }
  Containers::IVector<Plugin::IPreset>& GetPresets() override { return presets_; }
  System::IFileLoader* GetPresetFileLoader() override { return presetFile_.get(); }
  System::IFileSaver* GetPresetFileSaver() override { return presetFile_.get(); }
  Plugin::IPresetsManager* GetPresetsManager() override { return nullptr; }

 private:
  class CPresets : public Containers::IVector<Plugin::IPreset> {
   public:
    int GetCount() const override { return static_cast<int>(items.size()); }
    const Plugin::IPreset& Item(int index) const override { return *items[index]; }
    Plugin::IPreset& Item(int index) override { return *items[index]; }
    std::vector<std::unique_ptr<CVSTPreset>> items;
  };

  CVSTPluginAdapter(AEffect* effect, CFBundleRef bundle, const std::string& bundleName);
  VstIntPtr HandleCallback(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

  std::atomic<bool> ready_{false};
  DSP::CFilterProductInfo info_;
  CFBundleRef bundle_ = nullptr;
  AEffect* effect_ = nullptr;
  std::unique_ptr<CVSTAudioProcessor> processor_;
  std::unique_ptr<Plugin::IPluginEditor> editor_;
  std::int32_t stateVersion_ = 2;
  CPresets presets_;
  std::unique_ptr<CVSTPresetFile> presetFile_;
};

}  // namespace Omber::Audio::VSTHost
