#pragma once
// CHostDriver: test support (not a product feature) that drives a plug-in
// instance exactly as a format glue does, for the tests of the plug-in
// framework and of the product.
//
//   CAudioPluginData data;
//   data.filter = new MyFilter();
//   Testing::CHostDriver host(data);
//   host.Initialize(48000.0, 512, 2, 2);          // host's initialisation
//   host.SetParameterInGesture(1, 0.5);          // parameter 0 is "Bypass"
//   host.Process(in, out, 256, midi, &transport); // one block, any size
//   host.SaveState(text); host.RestoreState(text);
//
// The driver builds the internals with the format name it is given
// ("Test" by default), the host-side input parameters (the bypass first) and
// output parameters, and connects them with an output-data update command
// that pushes the filter's output parameter values to the host side, so
// that output data keeps flowing from the timer thread once blocks stop
// (simply stop calling Process; IsRunning turns false 1.5 s later).
//
// Threads: Initialize, UnInitialize, the parameter calls, SaveState and
// RestoreState on the host's main (or editor) thread; Process on one audio
// thread. Host-side parameters are safe to read from any thread. Process
// allocates nothing once the channel counts and the largest block size have
// been seen (Initialize reserves for them); it takes no lock that another
// thread holds for long.

#include <Omber/Audio/DSP/AudioStreams.h>
#include <Omber/Audio/MIDI/MIDIEvent.h>
#include <Omber/Audio/Plugin/AudioPluginInternals.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/System/MTEventProvider.h>

#include <atomic>
#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Omber::Audio::Plugin::Testing {

// A host-side parameter: an atomic value, a gesture state and thread-safe
// events. SetValue (main thread) clamps to the range and notifies;
// StoreFromAudio (audio thread) only stores.
class CHostParameter
    : public virtual DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo> {
 public:
  explicit CHostParameter(const DataModel::Objects::IConstParamInfo& info);

  Core::IEventProvider& GetValueChangedEvent() override { return valueChangedEvent_; }
  double GetValue() const override { return value_.load(std::memory_order_acquire); }
  void SetValue(double value) override;
  const DataModel::Objects::IConstParamInfo& GetInfo() const override { return info_; }
  DataModel::Objects::IConstParamInfo& GetInfo() override { return info_; }
  Core::IEventProvider& GetBeginCaptureEvent() override { return beginEvent_; }
  Core::IEventProvider& GetEndCaptureEvent() override { return endEvent_; }
  bool IsCapturing() const override { return capturing_.load(std::memory_order_acquire); }
  void BeginCapture() override;
  void EndCapture() override;
  void StoreFromAudio(double value) { value_.store(value, std::memory_order_release); }
  // The same, storing only a value that differs (in any bit) from the
  // current one.
  void StoreChangeFromAudio(double value) {
    if (std::bit_cast<std::uint64_t>(value_.load(std::memory_order_relaxed)) !=
        std::bit_cast<std::uint64_t>(value))
      value_.store(value, std::memory_order_release);
  }
  // Every change SetValue makes is then reported to the internals under
  // `index` (the driver does so for its input parameters).
  void ReportChangesTo(CAudioPluginInternalsBase& internals, int index);
  int GetGestureCount() const { return gestures_.load(); }

 private:
  DataModel::Objects::CParamInfo info_;
  std::atomic<double> value_;
  std::atomic<bool> capturing_{false};
  std::atomic<int> gestures_{0};
  System::CMTEventProvider valueChangedEvent_;
  System::CMTEventProvider beginEvent_;
  System::CMTEventProvider endEvent_;
  CAudioPluginInternalsBase* changes_ = nullptr;
  int index_ = 0;
};

class CHostParameters : public Containers::IVector<CAudioPluginInternalsBase::HostParam> {
 public:
  explicit CHostParameters(const CAudioPluginInternalsBase::ParamInfos& infos);
  int GetCount() const override { return static_cast<int>(parameters_.size()); }
  const CAudioPluginInternalsBase::HostParam& Item(int index) const override { return *parameters_[index]; }
  CAudioPluginInternalsBase::HostParam& Item(int index) override { return *parameters_[index]; }
  CHostParameter& Parameter(int index) { return *parameters_[static_cast<size_t>(index)]; }

 private:
  std::vector<std::unique_ptr<CHostParameter>> parameters_;
};

// A transport the test fills in.
struct CTransport : public DSP::ITransportInfo {
  double tempo = 120.0;
  bool playing = true;
  std::int64_t positionInSamples = 0;
  double GetTempo() const override { return tempo; }
  int GetTimeSignatureTopValue() const override { return 4; }
  int GetTimeSignatureBottomValue() const override { return 4; }
  bool IsPlaying() const override { return playing; }
  bool IsLooping() const override { return false; }
  bool IsRecording() const override { return false; }
  std::int64_t GetPositionInSamples() const override { return positionInSamples; }
  double GetPositionInSeconds() const override { return 0.0; }
  double GetPositionInQuarterNotes() const override { return 0.0; }
  double GetCurrentMeasureDownBeat() const override { return 0.0; }
  double GetLoopStart() const override { return 0.0; }
  double GetLoopEnd() const override { return 0.0; }
  int GetSMPTEFrameRate() const override { return 0; }
  double GetSMTPEOffset() const override { return 0.0; }
};

// A plug-in data record with only the filter set (the internals take it).
inline CAudioPluginData DataWithFilter(DSP::IFilter* filter) {
  CAudioPluginData data;
  data.filter = filter;
  return data;
}

class CHostDriver {
 public:
  // Builds the internals over the data (the internals take its filter and
  // editor) with the process-wide settings, or with `settings` when given
  // (kept by the caller), and connects them.
  explicit CHostDriver(const CAudioPluginData& data, const char* format = "Test",
                       IAudioPluginStaticSettings* settings = nullptr);
  ~CHostDriver();
  CHostDriver(const CHostDriver&) = delete;
  CHostDriver& operator=(const CHostDriver&) = delete;

  CAudioPluginInternalsBase& Internals() { return *internals_; }
  CHostParameters& Inputs() { return *inputs_; }
  CHostParameters& Outputs() { return *outputs_; }

  // The host's initialisation: `inputs` and `outputs` channels (-1: the
  // configuration's), blocks of at most `maxBlockSize` samples.
  void Initialize(double sampleRate, int maxBlockSize, int inputs = -1, int outputs = -1,
                  bool resetToDefaults = false, int configuration = -1);
  void UnInitialize() { internals_->UnInitialize(); }

  // One block of `samplesCount` samples (at most the initialised maximum):
  // `inputs` and `outputs` hold one buffer per channel as initialised
  // (the same buffers for in-place processing); the MIDI events' time stamps
  // are samples into the block.
  // `midiOutput` (optional) receives the events the filter writes and those
  // of output parameters sent as MIDI.
  void Process(const float* const* inputs, float* const* outputs, int samplesCount,
               const std::vector<MIDI::CMIDIEvent>* midi = nullptr,
               const DSP::ITransportInfo* transport = nullptr, MIDI::IMIDITarget* midiOutput = nullptr);
  // After the last block: waits (up to `milliseconds` of real time, a hang
  // limit) until the instance counts as stopped and its timer keeps output
  // data flowing; false when that did not happen in time.
  bool WaitForTimerTakeOver(int milliseconds = 30000);

  // Parameter changes as a host makes them (main thread); index 0 is the bypass.
  void BeginGesture(int index) { inputs_->Parameter(index).BeginCapture(); }
  void SetParameter(int index, double value) { inputs_->Parameter(index).SetValue(value); }
  void EndGesture(int index) { inputs_->Parameter(index).EndCapture(); }
  void SetParameterInGesture(int index, double value);
  double GetOutputParameter(int index) { return outputs_->Parameter(index).GetValue(); }

  // The whole state as text, and back.
  bool SaveState(std::string& text) const;
  bool RestoreState(const std::string& text);

  // How often output parameters were pushed to the host (blocks and timer).
  int GetOutputUpdates() const { return outputUpdates_.load(); }
  int GetLatency() const { return latency_; }

 private:
  void PushOutputParameters();
  // Whether the host hands the buffers and block size of the last block.
  bool HasSameBuffers(const float* const* inputs, float* const* outputs, int samplesCount) const;
  // The streams share the host's buffers, remembered as the last.
  [[gnu::noinline]] void SetUpStreams(const float* const* inputs, float* const* outputs, int samplesCount);

  std::unique_ptr<CAudioPluginInternalsBase> internals_;
  std::unique_ptr<CHostParameters> inputs_;
  std::unique_ptr<CHostParameters> outputs_;
  Core::TCommand<CHostDriver> outputUpdate_{this, &CHostDriver::PushOutputParameters};
  std::atomic<int> outputUpdates_{0};
  std::unique_ptr<DSP::CAudioStreams> inputStreams_;
  std::unique_ptr<DSP::CAudioStreams> outputStreams_;
  int inputsCount_ = 0;
  int outputsCount_ = 0;
  // The buffers the streams share (inputs, then outputs) and their count of
  // samples; -1 before the first block.
  std::vector<const float*> streamBuffers_;
  int streamSamplesCount_ = -1;
  // The host's output parameters, and the filter's output values last read
  // with their array (null when they keep none); the blocks and the timer
  // push them under the process lock, one at a time.
  std::vector<CHostParameter*> outputParams_;
  const Containers::IConstValueVector<double>* outputValues_ = nullptr;
  const DSP::CParamsValues* outputArray_ = nullptr;
  int maxBlockSize_ = 0;
  int latency_ = 0;
  // The block's MIDI events as the filter sees them.
  class CEvents : public Containers::IConstVector<MIDI::IConstMIDIEvent> {
   public:
    int GetCount() const override { return events != nullptr ? static_cast<int>(events->size()) : 0; }
    const MIDI::IConstMIDIEvent& Item(int index) const override {
      return (*events)[static_cast<size_t>(index)];
    }
    const std::vector<MIDI::CMIDIEvent>* events = nullptr;
  } midiInput_;
};

}  // namespace Omber::Audio::Plugin::Testing
