#pragma once
// Adapters between the plug-in internals and the format-independent plug-in
// interfaces: CAudioPluginFromCore presents internals as an IAudioPlugin
// whose processor runs the same block sequence as the format glues, and
// CPluginEditor presents any IPluginGUI as an IPluginEditor.
//
// Threads: as IAudioPlugin and IAudioProcessor (AudioPlugin.h,
// AudioProcessor.h). The processor's parameters are plain capture objects
// of the thread that drives the processor; its bypass event is thread-safe.
// Process allocates nothing for blocks up to the initialised maximum size.

#include <Omber/Audio/DSP/AudioStream.h>
#include <Omber/Audio/DSP/AudioStreams.h>
#include <Omber/Audio/Plugin/AudioPlugin.h>
#include <Omber/Audio/Plugin/AudioPluginInternals.h>
#include <Omber/Core/Ownership.h>
#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/System/MTEventProvider.h>

#include <memory>
#include <vector>

namespace Omber::Audio::Plugin {

class CPluginEditor : public virtual IPluginEditor {
 public:
  // The GUI outlives the editor.
  explicit CPluginEditor(IPluginGUI& gui) : gui_(gui) {}
  Core::C2DSize GetSize() const override { return gui_.GetSize(); }
  Core::IEventProvider& GetSizeChangedEvent() override { return gui_.GetResizeEvent(); }
  // Opens, then shows; the result of the GUI's Open.
  bool Open(void* parent) override;
  void Close() override { gui_.Close(); }
  void SetContentScaleFactor(double factor) override { gui_.SetContentScaleFactor(factor); }
  void OnIdle() override {}

 private:
  IPluginGUI& gui_;
};

class CAudioPluginFromCore : public virtual IAudioPlugin {
 public:
  class CAudioProcessor : public virtual IAudioProcessor {
   public:
    // Connects the internals to its parameters and loads the default preset.
    explicit CAudioProcessor(CAudioPluginInternalsBase& internals);
    ~CAudioProcessor() override;
    CAudioProcessor(const CAudioProcessor&) = delete;
    CAudioProcessor& operator=(const CAudioProcessor&) = delete;

    const DSP::IProcessInfo& GetProcessInfo() const override { return Filter().GetProcessInfo(); }
    const DSP::IIOConfiguration& GetCurrentIOConfiguration() const override {
      return Filter().GetCurrentIOConfiguration();
    }
    int GetTailSize() const override { return Filter().GetTailSize(); }
    int GetLatency() const override { return Filter().GetLatency(); }
    void Initialize(double sampleRate, const DSP::FilterInitData& init) override;
    void StartProcess() override;
    void Process(const DSP::FilterProcessData& data) override;
    void ResetState() override;
    void StopProcess() override { internals_.UnInitialize(); }
    void SetBypass(bool bypass) override;
    bool IsBypassed() const override { return bypassed_; }
    Core::IEventProvider* GetBypassChangedEvent() override { return &bypassChangedEvent_; }
    Containers::IVector<Parameter>& GetParameters() override { return all_; }
    const Containers::IConstVector<Parameter>& GetParameters() const override { return all_; }
    void AutomateParameter(int index, double value) override;
    // The MIDI part of Process on its own.
    void ProcessIncomingMIDIEvents(const Containers::IConstVector<MIDI::IConstMIDIEvent>& events);

   private:
    // A range of the parameters seen as a vector.
    class CRange : public Containers::IVector<Parameter> {
     public:
      CRange(std::vector<std::unique_ptr<DataModel::Objects::CCaptureParam>>& parameters, int first,
             int count)
          : parameters_(parameters), first_(first), count_(count) {}
      int GetCount() const override { return count_; }
      const Parameter& Item(int index) const override {
        return *parameters_[static_cast<size_t>(first_ + index)];
      }
      Parameter& Item(int index) override { return *parameters_[static_cast<size_t>(first_ + index)]; }

     private:
      std::vector<std::unique_ptr<DataModel::Objects::CCaptureParam>>& parameters_;
      int first_;
      int count_;
    };
    // The streams the filter sees: each entry points at a host stream, a
    // scratch stream or the silent stream.
    class CStreamMap : public Containers::IVector<DSP::IAudioStream> {
     public:
      int GetCount() const override { return static_cast<int>(streams_.size()); }
      const DSP::IAudioStream& Item(int index) const override {
        return *streams_[static_cast<size_t>(index)];
      }
      DSP::IAudioStream& Item(int index) override { return *streams_[static_cast<size_t>(index)]; }
      std::vector<DSP::IAudioStream*> streams_;
    };

    const DSP::IFilter& Filter() const { return *internals_.GetFilter(); }
    void UpdateOutputs(MIDI::IMIDITarget* midiOutput);
    void PushOutputParameters();
    void OnInputParameterChanged() {}
    void OnBypassParameterChanged();

    CAudioPluginInternalsBase& internals_;
    std::vector<std::unique_ptr<DataModel::Objects::CCaptureParam>> parameters_;
    CRange inputs_;
    CRange outputs_;
    CRange all_;
    CStreamMap inputMap_;
    CStreamMap outputMap_;
    std::vector<std::vector<float>> scratchBuffers_;
    std::vector<std::unique_ptr<DSP::CAudioStream>> scratchStreams_;
    DSP::CEmptyStream silence_;
    Core::TCommand<CAudioProcessor> inputChanged_{this, &CAudioProcessor::OnInputParameterChanged};
    Core::TCommand<CAudioProcessor> pushOutputs_{this, &CAudioProcessor::PushOutputParameters};
    double sampleRate_ = 0.0;
    DSP::FilterInitData init_;
    bool bypassed_ = false;
    System::CMTEventProvider bypassChangedEvent_;
    Core::TCommand<CAudioProcessor> bypassChanged_{this, &CAudioProcessor::OnBypassParameterChanged};
  };

  // Takes ownership of the internals.
  explicit CAudioPluginFromCore(CAudioPluginInternalsBase* internals);
  ~CAudioPluginFromCore() override;
  CAudioPluginFromCore(const CAudioPluginFromCore&) = delete;
  CAudioPluginFromCore& operator=(const CAudioPluginFromCore&) = delete;

  const DSP::IConstFilterProductInfo& GetInfo() const override { return internals_.pointer->GetFXInfo(); }
  IAudioProcessor& GetProcessor() override { return *processor_; }
  IPluginEditor* GetEditor() override { return editor_.get(); }
  Containers::IVector<IPreset>& GetPresets() override { return internals_.pointer->GetFactoryPresets(); }
  System::IFileLoader* GetPresetFileLoader() override { return nullptr; }
  System::IFileSaver* GetPresetFileSaver() override { return nullptr; }
  IPresetsManager* GetPresetsManager() override { return internals_.pointer; }
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override {
    return internals_.pointer->SaveTo(stream);
  }
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override {
    return internals_.pointer->LoadFrom(stream);
  }
  CAudioPluginInternalsBase& GetInternals() { return *internals_.pointer; }

 private:
  Core::TOwnership<CAudioPluginInternalsBase> internals_;
  std::unique_ptr<CAudioProcessor> processor_;
  std::unique_ptr<CPluginEditor> editor_;
};

}  // namespace Omber::Audio::Plugin
