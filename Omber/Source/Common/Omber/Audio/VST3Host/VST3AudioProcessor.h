#pragma once
// The audio side of a hosted VST3 plug-in as the framework's processor: bus
// discovery and the I/O configurations the plug-in accepts (found once, at
// construction, by trying arrangements), Initialize, start and stop, bypass,
// latency and tail, block processing with parameter changes, MIDI events and
// the transport context, and a 150 ms timer that hands parameter edits to
// the plug-in in flush calls while no blocks come. Every call carries the
// output parameter changes, and what the plug-in reports there becomes the
// parameter's value (Steinberg's host rules): it is not handed back to the
// plug-in as an edit, and the controller gets it (PassOutputValuesToController).
// While no blocks come, a flush call carries one sample of silence, since some
// plug-ins (DPF's) take parameter changes only in calls with samples; while
// blocks come it has 0 samples, so that the plug-in's stream has no extra
// sample.
//
// Threads: construction, Initialize, StartProcess, StopProcess, SetBypass,
// AutomateParameter and Disconnect come from one control thread and never
// overlap Initialize or Process; Process comes from the thread that drives
// the blocks. Initialize and Process hold the processing lock; the timer
// runs on a message-loop thread shared by every hosted VST3 processor of the
// process and only tries that lock. Disconnect (and the destructor) waits
// for a running tick to end.
// Real-time safety: Process allocates nothing for blocks up to the maximum
// block size announced by Initialize; longer blocks are given to the plug-in
// in calls of that size.

#include <Omber/Audio/DSP/AudioStream.h>
#include <Omber/Audio/DSP/LatencyCompensator.h>
#include <Omber/Audio/DSP/ProcessInfo.h>
#include <Omber/Audio/MIDI/MIDIEvent.h>
#include <Omber/Audio/Plugin/AudioProcessor.h>
#include <Omber/Audio/VST3Host/VST3HostParamsAdapter.h>
#include <Omber/Core/Command.h>
#include <Omber/Core/SingletonInstance.h>
#include <Omber/System/CriticalSection.h>
#include <Omber/System/MTEventProvider.h>
#include <Omber/System/MessageLoop.h>

#include <atomic>
#include <memory>
#include <vector>

namespace Omber::Audio::VST3Host {

// The default speaker arrangement for a channel count.
Steinberg::Vst::SpeakerArrangement GetDefaultArrangement(int channels);
bool ConfigIOEqual(const DSP::IIOConfiguration& a, const DSP::IIOConfiguration& b);
bool BusIOEqual(const DSP::IBusInfo& a, const DSP::IBusInfo& b);

class CVST3AudioProcessor : public virtual Plugin::IAudioProcessor {
 public:
  struct VST3BusConfig {
    bool active = true;
    Steinberg::Vst::SpeakerArrangement arrangement = 0;
  };

  // Takes a reference on each interface; `controller` may be null.
  CVST3AudioProcessor(Steinberg::Vst::IAudioProcessor& processor, Steinberg::Vst::IComponent& component,
                      Steinberg::Vst::IEditController* controller);
  CVST3AudioProcessor(const CVST3AudioProcessor&) = delete;
  CVST3AudioProcessor& operator=(const CVST3AudioProcessor&) = delete;
  ~CVST3AudioProcessor() override;

  const DSP::IProcessInfo& GetProcessInfo() const override { return processInfo_; }
  const DSP::IIOConfiguration& GetCurrentIOConfiguration() const override;
  int GetTailSize() const override;
  int GetLatency() const override;
  void Initialize(double sampleRate, const DSP::FilterInitData& init) override;
  void StartProcess() override;
  void Process(const DSP::FilterProcessData& data) override;
  void ResetState() override {}
  void StopProcess() override;
  void SetBypass(bool bypass) override;
  bool IsBypassed() const override { return bypassed_.load(); }
  Core::IEventProvider* GetBypassChangedEvent() override { return &bypassChangedEvent_; }
  Containers::IVector<Parameter>& GetParameters() override { return *params_; }
  const Containers::IConstVector<Parameter>& GetParameters() const override { return *params_; }
  void AutomateParameter(int index, double value) override;

  // Releases the plug-in's interfaces after stopping the timer (waiting for a
  // running tick); nothing reaches the plug-in afterwards. A second call only
  // disconnects the parameters again.
  void Disconnect();
  // The block size announced to the plug-in: the maximum block size when
  // above 0, else 1024.
  int GetBlockSize() const { return maxBlockSize_ > 0 ? maxBlockSize_ : 1024; }
  CVST3HostParamsAdapter& GetParamsAdapter() { return *params_; }
  // The bus configuration table, parallel to the configuration list.
  const std::vector<std::vector<VST3BusConfig>>& GetBusConfigs() const { return busConfigs_; }
  int GetBypassParamIndex() const { return bypassParamIndex_; }

  // Fills `context` from the transport (null: only rate and system time).
  void TransportToContext(const DSP::ITransportInfo* transport,
                          Steinberg::Vst::ProcessContext& context) const;
  // The edited parameters as input changes, or null when nothing changed;
  // with `all`, every parameter.
  Steinberg::Vst::IParameterChanges* ComputeInputParameterChanges(bool all);
  // A flush call that hands `changes` to the plug-in.
  void UpdateProcessorWithParamChanges(Steinberg::Vst::IParameterChanges* changes);
  // Hands edits not yet sent to the plug-in in a call of 0 samples, once
  // Initialize has run, so that a state read now holds them. Control thread.
  void FlushPendingEdits();
  // The body of the 150 ms timer.
  void OnBgTimer();

 private:
  class CThreadHolder : public Core::TSingletonInstance<System::CMessageLoopThread, CVST3AudioProcessor,
                                                        System::CCriticalSection> {
   protected:
    System::CMessageLoopThread* BuildObject() override { return new System::CMessageLoopThread(); }
  };

  void InitProcessInfo();
  void SetUpIOConfigForBus(DSP::CIOConfiguration& config, int inputBusses, int outputBusses);
  void AddConfigs(const Steinberg::Vst::SpeakerArrangement* inputs, int activeInputs,
                  const Steinberg::Vst::SpeakerArrangement* outputs, int activeOutputs);
  void OnVST3BypassChanged();
  void _EnterProcessCall();
  void _ExitProcessCall();
  void SetUpChunkPointers(const DSP::FilterProcessData& data, int offset, int count);
  void CopyBackChunk(const DSP::FilterProcessData& data, int offset, int count);
  void DeliverMIDI(const DSP::FilterProcessData& data, int offset, int count,
                   Steinberg::Vst::IParameterChanges*& changes);
  void AddPoint(Steinberg::Vst::ParamID id, int offset, double value,
                Steinberg::Vst::IParameterChanges*& changes);
  void FlushCall(Steinberg::Vst::IParameterChanges* changes, Steinberg::Vst::ProcessContext& context);
  void AdvanceContext(Steinberg::Vst::ProcessContext& context, int samples) const;
  // Takes the output parameter changes of the call just made and empties them.
  void TakeOutputChanges();

  std::unique_ptr<CVST3HostParamsAdapter> params_;
  DSP::CProcessInfo processInfo_;
  const DSP::CIOConfiguration* currentConfig_ = nullptr;
  Steinberg::Vst::IAudioProcessor* processor_;
  Steinberg::Vst::IEditController* controller_;
  Steinberg::Vst::IComponent* component_;
  Steinberg::Vst::IMidiMapping* midiMapping_ = nullptr;
  Steinberg::Vst::EventList* inputEvents_;
  Steinberg::Vst::EventList* outputEvents_;
  Steinberg::Vst::ParameterChanges* inputChanges_;
  Steinberg::Vst::ParameterChanges* outputChanges_;
  std::vector<Steinberg::Vst::AudioBusBuffers> processInputs_;
  std::vector<Steinberg::Vst::AudioBusBuffers> processOutputs_;
  std::vector<Steinberg::Vst::AudioBusBuffers> flushInputs_;
  std::vector<Steinberg::Vst::AudioBusBuffers> flushOutputs_;
  std::vector<std::unique_ptr<float*[]>> channelPointers_;
  int audioInputBuses_ = 0;
  int audioOutputBuses_ = 0;
  int totalInputChannels_ = 0;
  int totalOutputChannels_ = 0;
  int eventInputBuses_ = 0;
  int eventOutputBuses_ = 0;
  std::vector<std::vector<VST3BusConfig>> busConfigs_;
  int bypassParamIndex_ = -1;
  double sampleRate_ = 0;
  DSP::CLatencyCompensator latencyCompensator_{1};
  std::vector<DSP::CDynamicAudioStream> scratch_;
  int maxBlockSize_ = -1;
  std::atomic<bool> started_{false};
  std::atomic<bool> bypassed_{false};
  System::CMTEventProvider bypassChangedEvent_;
  Core::TCommand<CVST3AudioProcessor> bypassListener_{this, &CVST3AudioProcessor::OnVST3BypassChanged};
  std::vector<double> lastValues_;
  CThreadHolder threadHolder_;
  Core::ICommand* timerCommand_ = nullptr;
  std::atomic<bool> activity_{false};
  System::CLockableBool processingLock_;
  std::atomic<bool> processing_{true};
  int idleTicks_ = 0;
  std::atomic<bool> initialized_{false};
  // A block came since the processor last went idle (Process sets it, the
  // timer clears it with the processing flag).
  std::atomic<bool> blocks_{false};
  // The silent samples of flush calls, one run per channel of the flush arrays.
  std::vector<float> flushSilence_;
  Steinberg::Vst::ProcessContext context_{};
};

}  // namespace Omber::Audio::VST3Host

namespace OmberExt::VST3Plugin::VST3Utils {
// A framework MIDI event as a VST3 event; false for kinds VST3 does not carry.
bool FromMIDIEvent(const Omber::Audio::MIDI::IConstMIDIEvent& event, Steinberg::Vst::Event& result);
// A VST3 event as a framework MIDI event; false for kinds MIDI does not carry.
bool ToMIDIEvent(const Steinberg::Vst::Event& event, Omber::Audio::MIDI::IMIDIEvent& result);
}  // namespace OmberExt::VST3Plugin::VST3Utils
