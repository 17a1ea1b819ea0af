#pragma once
// CVSTAudioProcessor: the audio side of a hosted VST 2 plug-in, the framework's
// processor interface over the plug-in's AEffect.
//
// It publishes the plug-in's channels (pin names from effGetInputProperties
// and effGetOutputProperties), configures the plug-in for a rate, block size
// and channel counts (speaker arrangements), runs blocks of framework audio,
// MIDI and transport through processReplacing, hands the MIDI the plug-in
// emits to the block's output (or keeps up to 2048 events for the next block
// when none runs), offers bypass (the plug-in's own when it can, else a delay
// line matching its latency), latency and tail, and owns the parameter
// collection.
//
// Blocks are never longer than what the plug-in was told: a block longer than
// the announced maximum (1024 when the host announced none) is given in calls
// of at most that size, every event in the call its time falls in; events
// timed before the block or at or after its end are dropped.
//
// Threads: Initialize, StartProcess, StopProcess and Process run on the
// caller's thread and never overlap. HandleVstEventsSentToHost may come from
// any thread (the plug-in's); it and Process meet under the MIDI output lock,
// which Process does not hold while the plug-in runs. Real-time safety:
// Process allocates only when a block is longer than any before it or the
// plug-in grew its channel counts; it takes the MIDI output lock briefly.
// The adapter opens and closes the plug-in; the processor never does.

#include <Omber/Audio/DSP/AudioStream.h>
#include <Omber/Audio/DSP/LatencyCompensator.h>
#include <Omber/Audio/DSP/ProcessInfo.h>
#include <Omber/Audio/MIDI/BufferMIDITarget.h>
#include <Omber/Audio/Plugin/AudioProcessor.h>
#include <Omber/Audio/VSTHost/VSTHostParamsAdapter.h>
#include <Omber/System/CriticalSection.h>
#include <Omber/System/MTEventProvider.h>

#include <Platform/SDK/VST2/VSTInterface.h>

#include <atomic>
#include <memory>
#include <vector>

namespace Omber::Audio::VSTHost {

class CVSTAudioProcessor : public virtual Plugin::IAudioProcessor {
 public:
  // The most events given to the plug-in in one call, and kept from it between blocks.
  static constexpr int kMaxEvents = 2048;

  CVSTAudioProcessor(AEffect& effect, audioMasterCallback host);
  CVSTAudioProcessor(const CVSTAudioProcessor&) = delete;
  CVSTAudioProcessor& operator=(const CVSTAudioProcessor&) = delete;
  ~CVSTAudioProcessor() override;

  const DSP::IProcessInfo& GetProcessInfo() const override { return processInfo_; }
  const DSP::IIOConfiguration& GetCurrentIOConfiguration() const override { return currentConfiguration_; }
  // effGetTailSize: 0 gives -1 (unknown), 1 gives 0 (none), else the samples.
  int GetTailSize() const override;
  // The effect's initialDelay, read at each call.
  int GetLatency() const override { return effect_.initialDelay; }
  void Initialize(double sampleRate, const DSP::FilterInitData& init) override;
  void StartProcess() override;
  void Process(const DSP::FilterProcessData& data) override;
  void ResetState() override {}
  void StopProcess() override;
  void SetBypass(bool bypass) override;
  bool IsBypassed() const override { return bypassed_.load(std::memory_order_acquire); }
  // Null when the plug-in bypasses itself.
  Core::IEventProvider* GetBypassChangedEvent() override;
  Containers::IVector<Parameter>& GetParameters() override { return params_; }
  const Containers::IConstVector<Parameter>& GetParameters() const override { return params_; }
  // The value goes to the plug-in without a host notification.
  void AutomateParameter(int index, double value) override;

  CVSTHostParamsAdapter& GetParamsAdapter() { return params_; }
  double GetSampleRate() const { return sampleRate_.load(std::memory_order_acquire); }

  // ---- For the host callback ----------------------------------------------------
  // The time information (audioMasterGetTime); from now on it is filled at every block.
  VstTimeInfo* GetVSTTimeInfo();
  // The announced maximum block size, 1024 when none was announced.
  int GetBlockSize() const;
  // MIDI the plug-in sends (audioMasterProcessEvents); true when every MIDI
  // event was taken. System-exclusive and other events are skipped.
  bool HandleVstEventsSentToHost(void* events);

 private:
  void InitTimeInfo();
  void AllocateAudioBuffers();
  void CopyTransportInfo(const DSP::ITransportInfo* transport);
  void SetMIDITarget(MIDI::IMIDITarget* target);
  // The block's channels as the plug-in sees them (inputs_, outputs_).
  void PrepareChannels(const DSP::FilterProcessData& data, int total);
  // One processReplacing call over samples [start, start + count) of the block.
  void ProcessCall(const DSP::FilterProcessData& data, int start, int count);

  CVSTHostParamsAdapter params_;
  AEffect& effect_;
  DSP::CProcessInfo processInfo_;
  DSP::CIOConfiguration currentConfiguration_;
  std::atomic<double> sampleRate_{44100};
  DSP::CLatencyCompensator compensator_{1};
  std::unique_ptr<float*[]> inputs_;
  std::unique_ptr<float*[]> outputs_;
  std::unique_ptr<float*[]> callInputs_;  // the same advanced to the current call
  std::unique_ptr<float*[]> callOutputs_;
  std::int32_t inputsLength_ = 0;
  std::int32_t outputsLength_ = 0;
  std::vector<DSP::CDynamicAudioStream> scratch_;
  std::atomic<std::int32_t> maxBlockSize_{-1};
  VstEvents* events_ = nullptr;
  std::unique_ptr<VstMidiEvent[]> midiEvents_;
  bool started_ = false;
  std::atomic<bool> bypassed_{false};
  System::CMTEventProvider bypassChanged_;
  System::CCriticalSection midiLock_;
  MIDI::IMIDITarget* midiTarget_ = nullptr;
  MIDI::CBufferMIDITarget midiBuffer_{kMaxEvents};
  bool canBypass_ = false;
  std::atomic<bool> receiveTimeInfo_{false};
  VstTimeInfo timeInfo_{};
};

}  // namespace Omber::Audio::VSTHost
