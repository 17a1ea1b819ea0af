#include <Omber/Audio/DSP/AudioStreamsServices.h>
#include <Omber/Audio/DSP/FilterBypassManager.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

namespace Omber::Audio::DSP {

namespace Services = AudioStreamsServices;
using Streams = Containers::IVector<IAudioStream>;
using MIDIEvents = Containers::IConstVector<MIDI::IConstMIDIEvent>;

namespace {

// Takes MIDI output while the filter is bypassed, and drops it.
class CDummyMidiTarget : public virtual MIDI::IMIDITarget {
 public:
  bool WriteEvent(const MIDI::IConstMIDIEvent&) override { return true; }
  bool WriteEvents(const MIDIEvents&) override { return true; }
};

// An empty event vector that holds no storage.
using CEmptyMIDIEvents = CoreUtilities::TCollection<MIDI::CMIDIEvent, MIDI::IConstMIDIEvent, MIDIEvents>;

// 1 - g x g in the mixing law below, written out so that the float steps are
// those of the law and nothing is contracted.
inline float Flush(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return (bits & 0x7F800000u) == 0 ? 0.0f : value;
}

// out = wet x g + dry x (1 - g x g), with the gain ramp of the stream
// services; channels beyond a source read as silence.
bool CrossFadeStreamsSpecial(const Streams& dry, const Streams& wet, Streams& out, int n, float& gain,
                             float step) {
  if (n < 1) return gain > 0.0f && gain < 1.0f;
  const int channels = out.GetCount();
  if (channels < 1) return gain > 0.0f && gain < 1.0f;
  static const float kZero = 0.0f;
  float g = gain;
  for (int c = 0; c < channels; ++c) {
    const float* d = &kZero;
    int di = 0;
    if (c < dry.GetCount() && dry.Item(c).GetSamples() != nullptr) {
      d = dry.Item(c).GetSamples();
      di = dry.Item(c).GetIncrement();
    }
    const float* w = &kZero;
    int wi = 0;
    if (c < wet.GetCount() && wet.Item(c).GetSamples() != nullptr) {
      w = wet.Item(c).GetSamples();
      wi = wet.Item(c).GetIncrement();
    }
    IAudioStream& stream = out.Item(c);
    float* o =
        static_cast<const IAudioStream&>(stream).GetSamples() != nullptr ? stream.GetSamples() : nullptr;
    const int oi = stream.GetIncrement();
    g = gain;
    for (int i = 0; i < n; ++i) {
      if (o != nullptr) {
        const float wetPart = w[std::ptrdiff_t(i) * wi] * g;
        const float dryGain = 1.0f - g * g;
        const float dryPart = d[std::ptrdiff_t(i) * di] * dryGain;
        o[std::ptrdiff_t(i) * oi] = Flush(wetPart + dryPart);
      }
      g = std::clamp(g + step, 0.0f, 1.0f);
    }
  }
  gain = g;
  return g > 0.0f && g < 1.0f;
}

// Neither holds storage; they stand for "no MIDI" while bypassed.
const CEmptyMIDIEvents emptyEvents;
CDummyMidiTarget dummyTarget;

}  // namespace

// Cuts a block longer than the reserved block size into slices: stream views
// at the slice's offset, the slice's MIDI events re-stamped from the slice's
// start, and a MIDI target that stamps the filter's events back. Everything
// is reserved with the manager, so slicing allocates nothing.
class CFilterBypassManagerBase::CSlicer {
 public:
  static constexpr int kMaxSliceEvents = 1024;

  explicit CSlicer(int channels)
      : inputStreams_(new CAudioStream[std::size_t(channels)]),
        outputStreams_(new CAudioStream[std::size_t(channels)]),
        channels_(channels),
        events_(new MIDI::CMIDIEvent[kMaxSliceEvents]) {
    inputs_.streams = inputStreams_;
    outputs_.streams = outputStreams_;
    sliceEvents_.owner = this;
  }
  CSlicer(const CSlicer&) = delete;
  CSlicer& operator=(const CSlicer&) = delete;
  ~CSlicer() {
    delete[] inputStreams_;
    delete[] outputStreams_;
    delete[] events_;
  }

  // Runs `process` over slices of at most `sliceSize` samples; returns the
  // last slice's answer.
  template <class F>
  bool Run(const FilterProcessData& data, int sliceSize, F&& process) {
    // Write access clears stale silent marks of the whole outputs: the
    // slices write through views that do not carry the marks back.
    if (data.outputs != nullptr)
      for (int c = 0; c < data.outputs->GetCount(); ++c) {
        IAudioStream& stream = data.outputs->Item(c);
        if (static_cast<const IAudioStream&>(stream).GetSamples() != nullptr) stream.GetSamples();
        // Channels beyond the reserved views are cleared for the whole block.
        if (c >= channels_) Services::ZeroStream(stream, data.samplesCount);
      }
    bool result = false;
    for (int offset = 0; offset < data.samplesCount; offset += sliceSize) {
      const int length = std::min(sliceSize, data.samplesCount - offset);
      FilterProcessData slice = data;
      slice.samplesCount = length;
      slice.inputs = View(data.inputs, inputs_, offset, length);
      slice.outputs = View(data.outputs, outputs_, offset, length);
      sliceEvents_.count = 0;
      if (data.midiInput != nullptr) {
        const bool first = offset == 0;
        const bool last = offset + length >= data.samplesCount;
        for (int i = 0; i < data.midiInput->GetCount(); ++i) {
          const MIDI::IConstMIDIEvent& event = data.midiInput->Item(i);
          const double time = event.GetTimeStamp();
          const bool inside = (first || time >= offset) && (last || time < offset + length);
          if (!inside || sliceEvents_.count >= kMaxSliceEvents) continue;
          MIDI::CMIDIEvent& copy = events_[sliceEvents_.count++];
          copy = MIDI::CMIDIEvent(event);
          copy.SetTimeStamp(time - offset);
        }
        slice.midiInput = &sliceEvents_;
      }
      if (data.midiOutput != nullptr) {
        shifter_.target = data.midiOutput;
        shifter_.offset = offset;
        slice.midiOutput = &shifter_;
      }
      result = process(slice);
    }
    return result;
  }

 private:
  struct CEvents : public MIDIEvents {
    int GetCount() const override { return count; }
    const MIDI::IConstMIDIEvent& Item(int index) const override { return owner->events_[index]; }
    const CSlicer* owner = nullptr;
    int count = 0;
  };
  struct CShifter : public MIDI::IMIDITarget {
    bool WriteEvent(const MIDI::IConstMIDIEvent& event) override {
      MIDI::CMIDIEvent shifted(event);
      shifted.SetTimeStamp(event.GetTimeStamp() + offset);
      return target->WriteEvent(shifted);
    }
    bool WriteEvents(const MIDIEvents& list) override {
      bool all = true;
      for (int i = 0; i < list.GetCount(); ++i) all = WriteEvent(list.Item(i)) && all;
      return all;
    }
    MIDI::IMIDITarget* target = nullptr;
    int offset = 0;
  };

  // The first `count` views of an array of streams.
  struct CViews : public Streams {
    int GetCount() const override { return count; }
    const IAudioStream& Item(int index) const override { return streams[index]; }
    IAudioStream& Item(int index) override { return streams[index]; }
    CAudioStream* streams = nullptr;
    int count = 0;
  };

  template <class V>
  Streams* View(V* source, CViews& views, int offset, int length) {
    if (source == nullptr) return nullptr;
    views.count = std::min(source->GetCount(), channels_);
    for (int c = 0; c < views.count; ++c) {
      const IAudioStream& stream = source->Item(c);
      const int increment = stream.GetIncrement();
      float* first = const_cast<float*>(stream.GetSamples());
      views.streams[c].SetSharedSamples(first, length, first != nullptr ? offset * increment : 0, increment);
    }
    return &views;
  }

  CAudioStream* inputStreams_;
  CAudioStream* outputStreams_;
  int channels_;
  CViews inputs_;
  CViews outputs_;
  MIDI::CMIDIEvent* events_;
  CEvents sliceEvents_;
  CShifter shifter_;
};

CFilterBypassManagerBase::CFilterBypassManagerBase(CDynamicAudioStreams& scratch) : scratch_(&scratch) {
  dryView_.GetEntries().SetGrowthStep(1);
}

// The copy's scratch is given by its owner (SetScratch), which then reserves
// it as the original's was.
CFilterBypassManagerBase::CFilterBypassManagerBase(const CFilterBypassManagerBase& other)
    : scratch_(nullptr) {
  *this = other;
}

void CFilterBypassManagerBase::SetScratch(CDynamicAudioStreams& newScratch) {
  scratch_ = &newScratch;
  if (ready_) ready_ = Reserve(reservedBlockSize_, reservedLatency_, reservedChannels_);
}

CFilterBypassManagerBase& CFilterBypassManagerBase::operator=(const CFilterBypassManagerBase& other) {
  if (this == &other) return *this;
  processed_ = other.processed_;
  sampleRate_ = other.sampleRate_;
  fadeDone_ = other.fadeDone_;
  gain_ = other.gain_;
  step_ = other.step_;
  fadeTime_ = other.fadeTime_;
  active_ = other.active_;
  filter_ = other.filter_;
  silence_.SetChannelsCount(other.silence_.GetCount());
  silence_.SetSamplesCount(other.silence_.Item(0).GetSamplesCount());
  latency_ = other.latency_;
  forcePlayTailOnBypass_ = other.forcePlayTailOnBypass_;
  silentOnBypass_ = other.silentOnBypass_;
  tailActive_ = other.tailActive_;
  ready_ = false;
  // A copy reserves what the original reserved, so that it too processes
  // without allocating; the delay lines then take the original's history.
  if (other.ready_ && Reserve(other.reservedBlockSize_, other.reservedLatency_, other.reservedChannels_)) {
    delayedInputs_.SetCount(other.delayedInputs_.GetCount());
    for (int i = 0; i < other.delayedInputs_.GetCount(); ++i) {
      CDynamicAudioStream& line = delayedInputs_[i];
      const CDynamicAudioStream& source = other.delayedInputs_[i];
      line.SetSamplesCount(source.GetSamplesCount());
      if (source.GetSamplesCount() > 0)
        std::memcpy(line.GetSamples(), source.GetSamples(),
                    sizeof(float) * std::size_t(source.GetSamplesCount()));
      if (source.IsSilent()) line.SetSilent(true);
    }
    delayLinesHeld_ = true;
    ready_ = true;
  }
  return *this;
}

CFilterBypassManagerBase::~CFilterBypassManagerBase() {
  delete slicer_;
}

int CFilterBypassManagerBase::InputsCount() const {
  return filter_ != nullptr ? filter_->GetCurrentIOConfiguration().GetInputsInfo().GetCount() : 0;
}

int CFilterBypassManagerBase::OutputsCount() const {
  return filter_ != nullptr ? filter_->GetCurrentIOConfiguration().GetOutputsInfo().GetCount() : 0;
}

bool CFilterBypassManagerBase::Reserve(int blockSize, int maxLatency, int channels) {
  try {
    const int lineCapacity = std::max(maxLatency, 0) + std::max(blockSize, 0);
    // Growing a dynamic stream's count reserves its capacity; the counts are
    // then set back, so the content rules below see what they expect.
    if (scratch_ != nullptr) scratch_->GetVector().SetCount(std::max(channels, scratch_->GetCount()));
    for (int i = 0; scratch_ != nullptr && i < scratch_->GetVector().GetCapacity(); ++i) {
      CDynamicAudioStream& stream = scratch_->GetVector()[i];
      const int count = stream.GetSamplesCount();
      if (stream.GetSamplesCapacity() < blockSize) {
        stream.SetSamplesCount(blockSize);
        stream.SetSamplesCount(count);
      }
    }
    delayedInputs_.GetVector().SetCount(std::max(channels, delayedInputs_.GetCount()));
    for (int i = 0; i < delayedInputs_.GetVector().GetCapacity(); ++i) {
      CDynamicAudioStream& line = delayedInputs_.GetVector()[i];
      const int count = line.GetSamplesCount();
      if (line.GetSamplesCapacity() < lineCapacity) {
        line.SetSamplesCount(lineCapacity);
        line.SetSamplesCount(count);
      }
    }
    if (dryView_.GetEntries().GetCapacity() < channels) {
      const int count = dryView_.GetEntries().GetCount();
      dryView_.GetEntries().SetCount(channels);
      dryView_.GetEntries().SetCount(count);
    }
    if (slicer_ == nullptr || reservedChannels_ < channels) {
      CSlicer* fresh = new CSlicer(std::max(channels, 1));
      delete slicer_;
      slicer_ = fresh;
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  reservedBlockSize_ = blockSize;
  reservedLatency_ = std::max(maxLatency, 0);
  reservedChannels_ = std::max(channels, reservedChannels_);
  return true;
}

bool CFilterBypassManagerBase::Initialize(IFilter& newFilter, double newSampleRate, int maxBlockSize,
                                          int maxLatency) {
  filter_ = &newFilter;
  filter_->SetBypass(!active_);
  sampleRate_ = newSampleRate;
  latency_ = filter_->GetLatency();
  const int nIn = InputsCount();
  const int nOut = OutputsCount();
  const int nMax = std::max(nIn, nOut);
  // Without a maximum block size the manager still reserves a block of its
  // own, and longer blocks are processed in slices of that size.
  ready_ = Reserve(maxBlockSize > 0 ? maxBlockSize : kDefaultBlockSize, std::max(latency_, maxLatency), nMax);
  if (ready_) {
    scratch_->SetCount(nMax);
    delayedInputs_.SetCount(nIn);
    dryView_.GetEntries().SetCount(std::min(nMax, dryView_.GetEntries().GetCapacity()));
    for (int i = 0; i < delayedInputs_.GetCount(); ++i) {
      if (maxBlockSize > 0)
        delayedInputs_[i].SetSamplesCount(latency_ + maxBlockSize);
      else
        delayedInputs_[i].SetSamplesCount(latency_);
    }
    if (maxBlockSize > 0)
      for (int i = 0; i < scratch_->GetCount(); ++i) (*scratch_)[i].SetSamplesCount(maxBlockSize);
    Services::Empty(delayedInputs_);
    delayLinesHeld_ = true;
  }
  ComputeStep();
  fadeDone_ = 1;
  gain_ = active_ ? 1.0f : 0.0f;
  processed_ = false;
  tailActive_ = false;
  return ready_;
}

bool CFilterBypassManagerBase::ReserveLatency(int maxLatency) {
  if (!ready_ || maxLatency <= reservedLatency_) return ready_;
  ready_ = Reserve(reservedBlockSize_, maxLatency, reservedChannels_);
  return ready_;
}

void CFilterBypassManagerBase::ComputeStep() {
  if (!(fadeTime_ > 0.0) || !(sampleRate_ > 0.0)) {
    step_ = 0.0f;
    fadeDone_ = 1;
  } else {
    step_ = static_cast<float>(999.999952502551 / (sampleRate_ * fadeTime_));
    if (latency_ >= 1) {
      const float m = 1.0f / static_cast<float>(latency_);
      if (m > 0.0f && step_ >= m) step_ = m;
    }
  }
  if (!active_) step_ = -step_;
}

void CFilterBypassManagerBase::SetFadeTime(double milliseconds) {
  fadeTime_ = milliseconds;
  ComputeStep();
}

void CFilterBypassManagerBase::ResetState() {
  fadeDone_ = 1;
  gain_ = active_ ? 1.0f : 0.0f;
  processed_ = false;
  tailActive_ = false;
}

bool CFilterBypassManagerBase::PlaysTailOnBypass() const {
  if (forcePlayTailOnBypass_) return true;
  return filter_ != nullptr && filter_->ShouldPlayTailOnBypass();
}

void CFilterBypassManagerBase::SwitchBypass(bool bypass) {
  const float oldStep = step_;
  active_ = !bypass;
  step_ = -step_;
  if (oldStep != 0.0f && fadeDone_ == 1 && processed_) {
    fadeDone_ = 0;
    if (bypass) {
      gain_ = 1.0f;
      step_ = -std::fabs(step_);
    } else {
      gain_ = 0.0f;
      step_ = std::fabs(step_);
    }
  }
}

bool CFilterBypassManagerBase::IsOutputDry() const {
  if (active_ || fadeDone_ == 0) return false;
  if (!PlaysTailOnBypass()) return true;
  return !tailActive_;
}

const Streams& CFilterBypassManagerBase::PrepareDelayedInputStreams(const Streams* inputs, int n) {
  return DryView(*FeedDelayLines(inputs, n));
}

// The delay lines take the block's input (or let go of their history while
// there is no latency); returns the streams the dry signal comes from.
const Streams* CFilterBypassManagerBase::FeedDelayLines(const Streams* inputs, int n) {
  if (silentOnBypass_) return &silence_;
  if (latency_ == 0) {
    // The lines are not fed while there is no latency: they let go of their
    // history, so that a later latency starts from zeros rather than from
    // audio that is long past. Once let go, they stay empty until fed.
    if (delayLinesHeld_) LetGoOfDelayLines();
    return inputs != nullptr ? inputs : &silence_;
  }
  DelayInputs(inputs, n);
  return &delayedInputs_;
}

void CFilterBypassManagerBase::LetGoOfDelayLines() {
  for (int i = 0; i < delayedInputs_.GetCount(); ++i)
    if (delayedInputs_[i].GetSamplesCount() != 0) delayedInputs_[i].SetSamplesCount(0);
  delayLinesHeld_ = false;
}

// Each line becomes the last L samples it held (L: the latency, capped at
// what was reserved; zeros for history it never had), then the block's
// input.
void CFilterBypassManagerBase::DelayInputs(const Streams* inputs, int n) {
  delayLinesHeld_ = true;
  // Compensation is capped at the latency reserved outside the audio
  // thread, so the delay lines never grow here.
  const int L = std::min(latency_, std::max(reservedLatency_ + reservedBlockSize_ - n, 0));
  for (int i = 0; i < delayedInputs_.GetCount(); ++i) {
    CDynamicAudioStream& line = delayedInputs_[i];
    const int c = line.GetSamplesCount();
    if (c != L && L <= c && L > 0)
      std::memmove(line.GetSamples(), line.GetSamples() + (c - L), sizeof(float) * std::size_t(L));
    line.SetSamplesCount(L + n);
    float* samples = line.GetSamples();
    if (samples == nullptr) continue;
    if (c < L) {
      if (c > 0) std::memmove(samples + (L - c), samples, sizeof(float) * std::size_t(c));
      std::memset(samples, 0, sizeof(float) * std::size_t(L - c));
    }
    if (inputs != nullptr && i < inputs->GetCount() && inputs->Item(i).GetSamples() != nullptr) {
      const IAudioStream& input = inputs->Item(i);
      const float* in = input.GetSamples();
      const int increment = input.GetIncrement();
      if (increment == 1) {
        if (n > 0) std::memcpy(samples + L, in, sizeof(float) * std::size_t(n));
      } else {
        for (int j = 0; j < n; ++j) samples[L + j] = in[std::ptrdiff_t(j) * increment];
      }
    } else if (n > 0) {
      std::memset(samples + L, 0, sizeof(float) * std::size_t(n));
    }
  }
}

// The dry signal over `source`: side chains never reach it, only the main
// busses count.
const Streams& CFilterBypassManagerBase::DryView(const Streams& sourceStreams) {
  const Streams* source = &sourceStreams;
  int nDry = source->GetCount();
  int nIn = 0;
  int nOut = 0;
  if (filter_ != nullptr) {
    const IIOConfiguration& configuration = filter_->GetCurrentIOConfiguration();
    nIn = configuration.GetInputsInfo().GetCount();
    nOut = configuration.GetOutputsInfo().GetCount();
    if (configuration.GetInputBussesInfo().GetCount() > 0) {
      nIn = configuration.GetInputBussesInfo().Item(0).GetPinsCount();
      nDry = std::min(nDry, nIn);
    }
    if (configuration.GetOutputBussesInfo().GetCount() > 0) {
      nOut = configuration.GetOutputBussesInfo().Item(0).GetPinsCount();
      nDry = std::min(nDry, nOut);
    }
  }
  Streams& writableSource = const_cast<Streams&>(*source);
  const int capacity = dryView_.GetEntries().GetCapacity();
  if (nIn == 1 && nOut >= 2 && source->GetCount() > 0) {
    const int entries = std::min(nOut, capacity);
    dryView_.GetEntries().SetCount(entries);
    for (int i = 0; i < entries; ++i) dryView_.SetEntry(i, writableSource, 0);
    return dryView_;
  }
  if (nDry == source->GetCount()) return *source;
  const int entries = std::min(nDry, capacity);
  dryView_.GetEntries().SetCount(entries);
  for (int i = 0; i < entries; ++i) dryView_.SetEntry(i, writableSource, i);
  return dryView_;
}

void CFilterBypassManagerBase::PrepareLocal(const FilterProcessData& data, FilterProcessData& local,
                                            bool& playsTail) {
  playsTail = PlaysTailOnBypass();
  local = data;
  if (data.midiOutput != nullptr && !active_) {
    if (data.midiInput != nullptr) data.midiOutput->WriteEvents(*data.midiInput);
    local.midiInput = &emptyEvents;
    local.midiOutput = &dummyTarget;
  }
}

// The silent inputs of a fade, a bypassed block or a tail block.
void CFilterBypassManagerBase::PrepareSilence(int samplesCount) {
  silence_.SetChannelsCount(InputsCount());
  silence_.SetSamplesCount(samplesCount);
}

void CFilterBypassManagerBase::MixFade(const Streams& dry, Streams* outputs, int n, bool playsTail) {
  bool stillFading;
  if (outputs == nullptr) {
    stillFading = gain_ > 0.0f && gain_ < 1.0f;
  } else if (playsTail) {
    stillFading = Services::CrossFadeStreams(dry, silence_, *outputs, n, gain_, step_, -1);
    Services::AddToStreams(*scratch_, *outputs, n);
  } else {
    stillFading = CrossFadeStreamsSpecial(dry, *scratch_, *outputs, n, gain_, step_);
  }
  if (!stillFading) fadeDone_ = 1;
}

void CFilterBypassManagerBase::MixBypassed(const Streams& dry, Streams* outputs, int n, bool playsTail) {
  if (outputs == nullptr) return;
  Services::CopyOrEmptyStreams(dry, *outputs, n);
  if (playsTail) Services::AddToStreams(*scratch_, *outputs, n);
}

void CFilterBypassManagerBase::ProcessDegraded(const FilterProcessData& data) {
  if (active_) {
    filter_->Process(data);
  } else if (data.outputs != nullptr) {
    if (data.inputs != nullptr)
      Services::CopyOrEmptyStreams(*data.inputs, *data.outputs, data.samplesCount);
    else
      Services::ZeroStreams(*data.outputs, data.samplesCount);
  }
}

// Inline: every block within the reserved size comes this way.
inline void CFilterBypassManagerBase::ProcessBlock(const FilterProcessData& data) {
  HandleLatencyChanges();
  const int n = data.samplesCount;
  if (fadeDone_ != 0 && active_) {
    // Active, no fade: the filter gets the block as it came (MIDI is only
    // rerouted while bypassed) and the dry signal is not mixed, so neither
    // its view, the silent inputs nor the tail answer are needed; the delay
    // lines take the input before the filter may write over it in place, so
    // that a later bypass delays the right history. Without latency, lines
    // already let go have nothing to take.
    if (DelayLinesTakeInput()) FeedDelayLines(data.inputs, n);
    filter_->Process(data);
    return;
  }
  ProcessMixedBlock(data);
}

void CFilterBypassManagerBase::ProcessFilter(const FilterProcessData& data) {
  if (data.samplesCount != 0 && !processed_) processed_ = true;
  if (filter_ == nullptr) return;
  tailActive_ = true;
  if (filter_->CanBypass()) {
    filter_->Process(data);
    return;
  }
  if (!ready_) {
    ProcessDegraded(data);
    return;
  }
  if (reservedBlockSize_ > 0 && data.samplesCount > reservedBlockSize_)
    ProcessSlices(data);
  else
    ProcessBlock(data);
}

// Out of line, so that a block within the reserved size does not pay for
// the slicer's registers and stack.
void CFilterBypassManagerBase::ProcessSlices(const FilterProcessData& data) {
  slicer_->Run(data, reservedBlockSize_, [this](const FilterProcessData& slice) {
    ProcessBlock(slice);
    return tailActive_;
  });
}

// A block of a fade or of a bypass: the filter's output or tail is mixed
// with the dry signal.
void CFilterBypassManagerBase::ProcessMixedBlock(const FilterProcessData& data) {
  const int n = data.samplesCount;
  bool playsTail;
  FilterProcessData local;
  PrepareLocal(data, local, playsTail);
  PrepareSilence(n);
  const int nIn = InputsCount();
  const int nOut = OutputsCount();
  const Streams& dry = PrepareDelayedInputStreams(local.inputs, n);
  if (fadeDone_ == 0) {
    scratch_->SetCount(std::max(nOut, nIn));
    for (int i = 0; i < scratch_->GetCount(); ++i) {
      (*scratch_)[i].SetSamplesCount(n);
      Services::Empty((*scratch_)[i]);
    }
    float g = gain_;
    if (local.inputs != nullptr)
      Services::CrossFadeStreams(silence_, *local.inputs, *scratch_, n, g, step_, -1);
    FilterProcessData inPlace = local;
    inPlace.inputs = scratch_;
    inPlace.outputs = scratch_;
    filter_->Process(inPlace);
    MixFade(dry, local.outputs, n, playsTail);
  } else if (!active_) {
    scratch_->SetCount(nOut);
    for (int i = 0; i < scratch_->GetCount(); ++i) (*scratch_)[i].SetSamplesCount(n);
    FilterProcessData tail = local;
    tail.inputs = nullptr;
    tail.outputs = scratch_;
    tailActive_ = filter_->ProcessTail(tail);
    MixBypassed(dry, local.outputs, n, playsTail);
  }
}

bool CFilterBypassManagerBase::ProcessFilterTail(const FilterProcessData& data) {
  if (filter_ == nullptr) return tailActive_;
  if (filter_->CanBypass()) {
    tailActive_ = filter_->ProcessTail(data);
    return tailActive_;
  }
  if (!ready_) {
    ProcessDegraded(data);
    return tailActive_;
  }
  if (reservedBlockSize_ > 0 && data.samplesCount > reservedBlockSize_)
    return slicer_->Run(data, reservedBlockSize_,
                        [this](const FilterProcessData& slice) { return ProcessTailBlock(slice); });
  return ProcessTailBlock(data);
}

bool CFilterBypassManagerBase::ProcessTailBlock(const FilterProcessData& data) {
  HandleLatencyChanges();
  const int n = data.samplesCount;
  if (fadeDone_ != 0 && active_) {
    // Active, no fade: as in ProcessBlock, the filter's tail goes straight
    // to the outputs; the delay lines take the block's silence.
    if (DelayLinesTakeInput()) {
      PrepareSilence(n);
      FeedDelayLines(&silence_, n);
    }
    tailActive_ = filter_->ProcessTail(data);
    return tailActive_;
  }
  bool playsTail;
  FilterProcessData local;
  PrepareLocal(data, local, playsTail);
  PrepareSilence(n);
  const int nOut = OutputsCount();
  const Streams& dry = PrepareDelayedInputStreams(&silence_, n);
  const bool fading = fadeDone_ == 0;
  scratch_->SetCount(nOut);
  for (int i = 0; i < scratch_->GetCount(); ++i) (*scratch_)[i].SetSamplesCount(n);
  FilterProcessData tail = local;
  tail.outputs = scratch_;
  tailActive_ = filter_->ProcessTail(tail);
  if (fading)
    MixFade(dry, local.outputs, n, playsTail);
  else
    MixBypassed(dry, local.outputs, n, playsTail);
  return tailActive_;
}

}  // namespace Omber::Audio::DSP
