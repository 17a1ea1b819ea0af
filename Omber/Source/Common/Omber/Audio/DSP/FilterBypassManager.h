#pragma once
// The bypass and latency manager: every audio block reaches the filter
// through it. It switches the filter in and out of the signal path with a
// cross-fade (reversed without a jump when the bypass switches again), makes
// the dry signal from the inputs delayed by the filter's latency, discards or
// plays the filter's tail while bypassed, and passes MIDI straight through
// while bypassed. A filter that bypasses itself (CanBypass) gets every block
// unchanged.
//
// Calling order: Initialize (filter, rate, maximum block size), SetFadeTime
// (10 ms); per block Bypass, then ProcessFilter, or ProcessFilterTail when
// every input sample is silent; GetFilterLatency when the host asks.
//
// Threads: no lock and no thread of its own; calls on one manager never
// overlap. Initialize, SetFadeTime, ReserveLatency and the constructors run
// outside the audio thread (under the owner's process lock) and allocate.
// Bypass, ProcessFilter, ProcessFilterTail, GetFilterLatency, IsOutputDry,
// PlaysTailOnBypass and ResetState run on the audio thread and are real-time
// safe: after a successful Initialize they allocate nothing, whatever the
// block length (a block longer than the maximum block size is processed in
// slices of at most that size) and whatever latency the filter reports (the
// delay lines hold the largest latency reserved outside the audio thread;
// compensation is capped there).
//
// Allocation failures: Initialize and ReserveLatency return false and leave
// the manager in a degraded mode that still never writes past a buffer: the
// filter gets the block directly while active, and the inputs are copied to
// the outputs without compensation while bypassed.

#include <Omber/Audio/DSP/AudioStreams.h>
#include <Omber/Audio/DSP/Filter.h>
#include <Omber/Containers/Collection.h>
#include <Omber/Containers/VectorMapper.h>
#include <Omber/Core/Holder.h>

namespace Omber::Audio::DSP {

using CDynamicAudioStreams = CoreUtilities::TDynamicCollection<
    CDynamicAudioStream, IAudioStream, Containers::IVector<IAudioStream>,
    Core::TDynamicVector<CDynamicAudioStream, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>>;

class CFilterBypassManagerBase {
 public:
  explicit CFilterBypassManagerBase(CDynamicAudioStreams& scratch);
  CFilterBypassManagerBase(const CFilterBypassManagerBase& other);
  CFilterBypassManagerBase& operator=(const CFilterBypassManagerBase& other);
  virtual ~CFilterBypassManagerBase();

  // Binds the filter, forwards the bypass state, sizes the scratch and the
  // delay lines (latency + maxBlockSize) and clears them; `maxLatency` is the
  // largest latency the filter may report (default: its current latency).
  // Returns false when memory could not be had. Not real-time safe.
  bool Initialize(IFilter& filter, double sampleRate, int maxBlockSize, int maxLatency = -1);
  // Grows the delay lines for a latency up to `maxLatency`. Not real-time safe.
  bool ReserveLatency(int maxLatency);
  // Fade time in milliseconds; 0 or less switches fades off.
  void SetFadeTime(double milliseconds);
  void ResetState();
  void SetSilentOnBypass(bool silent) { silentOnBypass_ = silent; }
  void ForcePlayTailOnBypass(bool force) { forcePlayTailOnBypass_ = force; }
  bool PlaysTailOnBypass() const;
  // Master bypass state; forwarded to the filter on every call.
  void Bypass(bool bypass) {
    if (filter_ != nullptr) filter_->SetBypass(bypass);
    if (active_ != !bypass) SwitchBypass(bypass);
  }
  bool IsOutputDry() const;
  // Reads the filter's latency; a change recomputes the fade step.
  void HandleLatencyChanges() {
    if (filter_ == nullptr) return;
    const int current = filter_->GetLatency();
    if (current != latency_) {
      latency_ = current;
      ComputeStep();
    }
  }
  // The dry signal for `samplesCount` samples (<= the reserved block size).
  const Containers::IVector<IAudioStream>& PrepareDelayedInputStreams(
      const Containers::IVector<IAudioStream>* inputs, int samplesCount);
  void ProcessFilter(const FilterProcessData& data);
  // Returns whether the filter's tail still sounds.
  bool ProcessFilterTail(const FilterProcessData& data);
  int GetFilterLatency() const { return latency_; }

  // State, for owners and tests.
  bool IsActive() const { return active_; }
  bool IsFading() const { return fadeDone_ == 0; }
  float GetGain() const { return gain_; }
  float GetStep() const { return step_; }

 protected:
  // Binds the scratch collection and reserves it. Not real-time safe.
  void SetScratch(CDynamicAudioStreams& newScratch);

 private:
  static constexpr int kDefaultBlockSize = 4096;
  class CSlicer;
  friend class CSlicer;

  void ComputeStep();
  // Bypass when the state changes: starts, or turns, the fade.
  void SwitchBypass(bool bypass);
  bool Reserve(int blockSize, int maxLatency, int channels);
  void ProcessBlock(const FilterProcessData& data);
  void ProcessMixedBlock(const FilterProcessData& data);
  void ProcessSlices(const FilterProcessData& data);
  bool ProcessTailBlock(const FilterProcessData& data);
  void ProcessDegraded(const FilterProcessData& data);
  void PrepareLocal(const FilterProcessData& data, FilterProcessData& local, bool& playsTail);
  void PrepareSilence(int samplesCount);
  void LetGoOfDelayLines();
  // Whether feeding the delay lines would change them: not while silent on
  // bypass, nor without latency once they have let go of their history.
  bool DelayLinesTakeInput() const { return !silentOnBypass_ && (latency_ != 0 || delayLinesHeld_); }
  void DelayInputs(const Containers::IVector<IAudioStream>* inputs, int samplesCount);
  const Containers::IVector<IAudioStream>* FeedDelayLines(const Containers::IVector<IAudioStream>* inputs,
                                                          int samplesCount);
  const Containers::IVector<IAudioStream>& DryView(const Containers::IVector<IAudioStream>& source);
  void MixFade(const Containers::IVector<IAudioStream>& dry, Containers::IVector<IAudioStream>* outputs,
               int n, bool playsTail);
  void MixBypassed(const Containers::IVector<IAudioStream>& dry, Containers::IVector<IAudioStream>* outputs,
                   int n, bool playsTail);
  int InputsCount() const;
  int OutputsCount() const;

  bool processed_ = false;
  CDynamicAudioStreams* scratch_;
  double sampleRate_ = 0.0;
  int fadeDone_ = 1;
  float gain_ = 0.0f;
  float step_ = 0.0f;
  double fadeTime_ = 0.0;
  bool active_ = true;
  IFilter* filter_ = nullptr;
  CEmptyStreams silence_{1, 1};
  CDynamicAudioStreams delayedInputs_;
  Containers::TVectorMapper<IAudioStream, Containers::IVector<IAudioStream>> dryView_;
  int latency_ = 0;
  // False once the delay lines have let go of their history (no latency)
  // and until they are fed or set again.
  bool delayLinesHeld_ = true;
  bool forcePlayTailOnBypass_ = false;
  bool silentOnBypass_ = false;
  bool tailActive_ = false;

  // What was reserved outside the audio thread.
  bool ready_ = false;
  int reservedBlockSize_ = 0;
  int reservedLatency_ = 0;
  int reservedChannels_ = 0;
  CSlicer* slicer_ = nullptr;
};

class CFilterBypassManager : private Core::THolder<CDynamicAudioStreams, 0>, public CFilterBypassManagerBase {
 public:
  CFilterBypassManager() : CFilterBypassManagerBase(held) {}
  // A new empty scratch; the base is copied and refers to this scratch.
  CFilterBypassManager(const CFilterBypassManager& other)
      : Core::THolder<CDynamicAudioStreams, 0>(), CFilterBypassManagerBase(other) {
    SetScratch(held);
  }
  CFilterBypassManager& operator=(const CFilterBypassManager& other) {
    CFilterBypassManagerBase::operator=(other);
    SetScratch(held);
    return *this;
  }
  ~CFilterBypassManager() override = default;
};

}  // namespace Omber::Audio::DSP
