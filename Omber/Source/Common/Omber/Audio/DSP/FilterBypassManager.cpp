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
      : inputStreams(new CAudioStream[std::size_t(channels)]),
        outputStreams(new CAudioStream[std::size_t(channels)]),
        channels(channels),
        events(new MIDI::CMIDIEvent[kMaxSliceEvents]) {
    inputs.streams = inputStreams;
    outputs.streams = outputStreams;
    sliceEvents.owner = this;
  }
  CSlicer(const CSlicer&) = delete;
  CSlicer& operator=(const CSlicer&) = delete;
  ~CSlicer() {
    delete[] inputStreams;
    delete[] outputStreams;
    delete[] events;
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
        if (c >= channels) Services::ZeroStream(stream, data.samplesCount);
      }
    bool result = false;
    for (int offset = 0; offset < data.samplesCount; offset += sliceSize) {
      const int length = std::min(sliceSize, data.samplesCount - offset);
      FilterProcessData slice = data;
      slice.samplesCount = length;
      slice.inputs = View(data.inputs, inputs, offset, length);
      slice.outputs = View(data.outputs, outputs, offset, length);
      sliceEvents.count = 0;
      if (data.midiInput != nullptr) {
        const bool first = offset == 0;
        const bool last = offset + length >= data.samplesCount;
        for (int i = 0; i < data.midiInput->GetCount(); ++i) {
          const MIDI::IConstMIDIEvent& event = data.midiInput->Item(i);
          const double time = event.GetTimeStamp();
          const bool inside = (first || time >= offset) && (last || time < offset + length);
          if (!inside || sliceEvents.count >= kMaxSliceEvents) continue;
          MIDI::CMIDIEvent& copy = events[sliceEvents.count++];
          copy = MIDI::CMIDIEvent(event);
          copy.SetTimeStamp(time - offset);
        }
        slice.midiInput = &sliceEvents;
      }
      if (data.midiOutput != nullptr) {
        shifter.target = data.midiOutput;
        shifter.offset = offset;
        slice.midiOutput = &shifter;
      }
      result = process(slice);
    }
    return result;
  }

 private:
  struct CEvents : public MIDIEvents {
    int GetCount() const override { return count; }
    const MIDI::IConstMIDIEvent& Item(int index) const override { return owner->events[index]; }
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
    views.count = std::min(source->GetCount(), channels);
    for (int c = 0; c < views.count; ++c) {
      const IAudioStream& stream = source->Item(c);
      const int increment = stream.GetIncrement();
      float* first = const_cast<float*>(stream.GetSamples());
      views.streams[c].SetSharedSamples(first, length, first != nullptr ? offset * increment : 0, increment);
    }
    return &views;
  }

  CAudioStream* inputStreams;
  CAudioStream* outputStreams;
  int channels;
  CViews inputs;
  CViews outputs;
  MIDI::CMIDIEvent* events;
  CEvents sliceEvents;
  CShifter shifter;
};

CFilterBypassManagerBase::CFilterBypassManagerBase(CDynamicAudioStreams& scratch) : scratch(&scratch) {
  dryView.GetEntries().SetGrowthStep(1);
}

// The copy's scratch is given by its owner (SetScratch), which then reserves
// it as the original's was.
CFilterBypassManagerBase::CFilterBypassManagerBase(const CFilterBypassManagerBase& other) : scratch(nullptr) {
  *this = other;
}

void CFilterBypassManagerBase::SetScratch(CDynamicAudioStreams& newScratch) {
  scratch = &newScratch;
  if (ready) ready = Reserve(reservedBlockSize, reservedLatency, reservedChannels);
}

CFilterBypassManagerBase& CFilterBypassManagerBase::operator=(const CFilterBypassManagerBase& other) {
  if (this == &other) return *this;
  processed = other.processed;
  sampleRate = other.sampleRate;
  fadeDone = other.fadeDone;
  gain = other.gain;
  step = other.step;
  fadeTime = other.fadeTime;
  active = other.active;
  filter = other.filter;
  silence.SetChannelsCount(other.silence.GetCount());
  silence.SetSamplesCount(other.silence.Item(0).GetSamplesCount());
  latency = other.latency;
  forcePlayTailOnBypass = other.forcePlayTailOnBypass;
  silentOnBypass = other.silentOnBypass;
  tailActive = other.tailActive;
  ready = false;
  // A copy reserves what the original reserved, so that it too processes
  // without allocating; the delay lines then take the original's history.
  if (other.ready && Reserve(other.reservedBlockSize, other.reservedLatency, other.reservedChannels)) {
    delayedInputs.SetCount(other.delayedInputs.GetCount());
    for (int i = 0; i < other.delayedInputs.GetCount(); ++i) {
      CDynamicAudioStream& line = delayedInputs[i];
      const CDynamicAudioStream& source = other.delayedInputs[i];
      line.SetSamplesCount(source.GetSamplesCount());
      if (source.GetSamplesCount() > 0)
        std::memcpy(line.GetSamples(), source.GetSamples(),
                    sizeof(float) * std::size_t(source.GetSamplesCount()));
      if (source.IsSilent()) line.SetSilent(true);
    }
    ready = true;
  }
  return *this;
}

CFilterBypassManagerBase::~CFilterBypassManagerBase() {
  delete slicer;
}

int CFilterBypassManagerBase::InputsCount() const {
  return filter != nullptr ? filter->GetCurrentIOConfiguration().GetInputsInfo().GetCount() : 0;
}

int CFilterBypassManagerBase::OutputsCount() const {
  return filter != nullptr ? filter->GetCurrentIOConfiguration().GetOutputsInfo().GetCount() : 0;
}

bool CFilterBypassManagerBase::Reserve(int blockSize, int maxLatency, int channels) {
  try {
    const int lineCapacity = std::max(maxLatency, 0) + std::max(blockSize, 0);
    // Growing a dynamic stream's count reserves its capacity; the counts are
    // then set back, so the content rules below see what they expect.
    if (scratch != nullptr) scratch->GetVector().SetCount(std::max(channels, scratch->GetCount()));
    for (int i = 0; scratch != nullptr && i < scratch->GetVector().GetCapacity(); ++i) {
      CDynamicAudioStream& stream = scratch->GetVector()[i];
      const int count = stream.GetSamplesCount();
      if (stream.GetSamplesCapacity() < blockSize) {
        stream.SetSamplesCount(blockSize);
        stream.SetSamplesCount(count);
      }
    }
    delayedInputs.GetVector().SetCount(std::max(channels, delayedInputs.GetCount()));
    for (int i = 0; i < delayedInputs.GetVector().GetCapacity(); ++i) {
      CDynamicAudioStream& line = delayedInputs.GetVector()[i];
      const int count = line.GetSamplesCount();
      if (line.GetSamplesCapacity() < lineCapacity) {
        line.SetSamplesCount(lineCapacity);
        line.SetSamplesCount(count);
      }
    }
    if (dryView.GetEntries().GetCapacity() < channels) {
      const int count = dryView.GetEntries().GetCount();
      dryView.GetEntries().SetCount(channels);
      dryView.GetEntries().SetCount(count);
    }
    if (slicer == nullptr || reservedChannels < channels) {
      CSlicer* fresh = new CSlicer(std::max(channels, 1));
      delete slicer;
      slicer = fresh;
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  reservedBlockSize = blockSize;
  reservedLatency = std::max(maxLatency, 0);
  reservedChannels = std::max(channels, reservedChannels);
  return true;
}

bool CFilterBypassManagerBase::Initialize(IFilter& newFilter, double newSampleRate, int maxBlockSize,
                                          int maxLatency) {
  filter = &newFilter;
  filter->SetBypass(!active);
  sampleRate = newSampleRate;
  latency = filter->GetLatency();
  const int nIn = InputsCount();
  const int nOut = OutputsCount();
  const int nMax = std::max(nIn, nOut);
  // Without a maximum block size the manager still reserves a block of its
  // own, and longer blocks are processed in slices of that size.
  ready = Reserve(maxBlockSize > 0 ? maxBlockSize : kDefaultBlockSize, std::max(latency, maxLatency), nMax);
  if (ready) {
    scratch->SetCount(nMax);
    delayedInputs.SetCount(nIn);
    dryView.GetEntries().SetCount(std::min(nMax, dryView.GetEntries().GetCapacity()));
    for (int i = 0; i < delayedInputs.GetCount(); ++i) {
      if (maxBlockSize > 0)
        delayedInputs[i].SetSamplesCount(latency + maxBlockSize);
      else
        delayedInputs[i].SetSamplesCount(latency);
    }
    if (maxBlockSize > 0)
      for (int i = 0; i < scratch->GetCount(); ++i) (*scratch)[i].SetSamplesCount(maxBlockSize);
    Services::Empty(delayedInputs);
  }
  ComputeStep();
  fadeDone = 1;
  gain = active ? 1.0f : 0.0f;
  processed = false;
  tailActive = false;
  return ready;
}

bool CFilterBypassManagerBase::ReserveLatency(int maxLatency) {
  if (!ready || maxLatency <= reservedLatency) return ready;
  ready = Reserve(reservedBlockSize, maxLatency, reservedChannels);
  return ready;
}

void CFilterBypassManagerBase::ComputeStep() {
  if (!(fadeTime > 0.0) || !(sampleRate > 0.0)) {
    step = 0.0f;
    fadeDone = 1;
  } else {
    step = static_cast<float>(999.999952502551 / (sampleRate * fadeTime));
    if (latency >= 1) {
      const float m = 1.0f / static_cast<float>(latency);
      if (m > 0.0f && step >= m) step = m;
    }
  }
  if (!active) step = -step;
}

void CFilterBypassManagerBase::SetFadeTime(double milliseconds) {
  fadeTime = milliseconds;
  ComputeStep();
}

void CFilterBypassManagerBase::ResetState() {
  fadeDone = 1;
  gain = active ? 1.0f : 0.0f;
  processed = false;
  tailActive = false;
}

bool CFilterBypassManagerBase::PlaysTailOnBypass() const {
  if (forcePlayTailOnBypass) return true;
  return filter != nullptr && filter->ShouldPlayTailOnBypass();
}

void CFilterBypassManagerBase::Bypass(bool bypass) {
  if (filter != nullptr) filter->SetBypass(bypass);
  if (active == !bypass) return;
  const float oldStep = step;
  active = !bypass;
  step = -step;
  if (oldStep != 0.0f && fadeDone == 1 && processed) {
    fadeDone = 0;
    if (bypass) {
      gain = 1.0f;
      step = -std::fabs(step);
    } else {
      gain = 0.0f;
      step = std::fabs(step);
    }
  }
}

bool CFilterBypassManagerBase::IsOutputDry() const {
  if (active || fadeDone == 0) return false;
  if (!PlaysTailOnBypass()) return true;
  return !tailActive;
}

void CFilterBypassManagerBase::HandleLatencyChanges() {
  if (filter == nullptr) return;
  const int current = filter->GetLatency();
  if (current != latency) {
    latency = current;
    ComputeStep();
  }
}

const Streams& CFilterBypassManagerBase::PrepareDelayedInputStreams(const Streams* inputs, int n) {
  const Streams* source;
  if (silentOnBypass) {
    source = &silence;
  } else if (latency == 0) {
    source = inputs != nullptr ? inputs : &silence;
    // The lines are not fed while there is no latency: they let go of their
    // history, so that a later latency starts from zeros rather than from
    // audio that is long past.
    for (int i = 0; i < delayedInputs.GetCount(); ++i) delayedInputs[i].SetSamplesCount(0);
  } else {
    // Compensation is capped at the latency reserved outside the audio
    // thread, so the delay lines never grow here.
    const int L = std::min(latency, std::max(reservedLatency + reservedBlockSize - n, 0));
    for (int i = 0; i < delayedInputs.GetCount(); ++i) {
      CDynamicAudioStream& line = delayedInputs[i];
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
        for (int j = 0; j < n; ++j) samples[L + j] = in[std::ptrdiff_t(j) * increment];
      } else if (n > 0) {
        std::memset(samples + L, 0, sizeof(float) * std::size_t(n));
      }
    }
    source = &delayedInputs;
  }

  // Side chains never reach the dry signal: only the main busses count.
  int nDry = source->GetCount();
  int nIn = 0;
  int nOut = 0;
  if (filter != nullptr) {
    const IIOConfiguration& configuration = filter->GetCurrentIOConfiguration();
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
  const int capacity = dryView.GetEntries().GetCapacity();
  if (nIn == 1 && nOut >= 2 && source->GetCount() > 0) {
    const int entries = std::min(nOut, capacity);
    dryView.GetEntries().SetCount(entries);
    for (int i = 0; i < entries; ++i) dryView.SetEntry(i, writableSource, 0);
    return dryView;
  }
  if (nDry == source->GetCount()) return *source;
  const int entries = std::min(nDry, capacity);
  dryView.GetEntries().SetCount(entries);
  for (int i = 0; i < entries; ++i) dryView.SetEntry(i, writableSource, i);
  return dryView;
}

void CFilterBypassManagerBase::PrepareLocal(const FilterProcessData& data, FilterProcessData& local,
                                            bool& playsTail) {
  playsTail = PlaysTailOnBypass();
  HandleLatencyChanges();
  local = data;
  if (data.midiOutput != nullptr && !active) {
    if (data.midiInput != nullptr) data.midiOutput->WriteEvents(*data.midiInput);
    local.midiInput = &emptyEvents;
    local.midiOutput = &dummyTarget;
  }
  silence.SetChannelsCount(InputsCount());
  silence.SetSamplesCount(data.samplesCount);
}

void CFilterBypassManagerBase::MixFade(const Streams& dry, Streams* outputs, int n, bool playsTail) {
  bool stillFading;
  if (outputs == nullptr) {
    stillFading = gain > 0.0f && gain < 1.0f;
  } else if (playsTail) {
    stillFading = Services::CrossFadeStreams(dry, silence, *outputs, n, gain, step, -1);
    Services::AddToStreams(*scratch, *outputs, n);
  } else {
    stillFading = CrossFadeStreamsSpecial(dry, *scratch, *outputs, n, gain, step);
  }
  if (!stillFading) fadeDone = 1;
}

void CFilterBypassManagerBase::MixBypassed(const Streams& dry, Streams* outputs, int n, bool playsTail) {
  if (outputs == nullptr) return;
  Services::CopyOrEmptyStreams(dry, *outputs, n);
  if (playsTail) Services::AddToStreams(*scratch, *outputs, n);
}

void CFilterBypassManagerBase::ProcessDegraded(const FilterProcessData& data) {
  if (active) {
    filter->Process(data);
  } else if (data.outputs != nullptr) {
    if (data.inputs != nullptr)
      Services::CopyOrEmptyStreams(*data.inputs, *data.outputs, data.samplesCount);
    else
      Services::ZeroStreams(*data.outputs, data.samplesCount);
  }
}

void CFilterBypassManagerBase::ProcessFilter(const FilterProcessData& data) {
  if (data.samplesCount != 0) processed = true;
  if (filter == nullptr) return;
  tailActive = true;
  if (filter->CanBypass()) {
    filter->Process(data);
    return;
  }
  if (!ready) {
    ProcessDegraded(data);
    return;
  }
  if (reservedBlockSize > 0 && data.samplesCount > reservedBlockSize) {
    slicer->Run(data, reservedBlockSize, [this](const FilterProcessData& slice) {
      ProcessBlock(slice);
      return tailActive;
    });
  } else {
    ProcessBlock(data);
  }
}

void CFilterBypassManagerBase::ProcessBlock(const FilterProcessData& data) {
  bool playsTail;
  FilterProcessData local;
  PrepareLocal(data, local, playsTail);
  const int n = data.samplesCount;
  const int nIn = InputsCount();
  const int nOut = OutputsCount();
  const Streams& dry = PrepareDelayedInputStreams(local.inputs, n);
  if (fadeDone == 0) {
    scratch->SetCount(std::max(nOut, nIn));
    for (int i = 0; i < scratch->GetCount(); ++i) {
      (*scratch)[i].SetSamplesCount(n);
      Services::Empty((*scratch)[i]);
    }
    float g = gain;
    if (local.inputs != nullptr) Services::CrossFadeStreams(silence, *local.inputs, *scratch, n, g, step, -1);
    FilterProcessData inPlace = local;
    inPlace.inputs = scratch;
    inPlace.outputs = scratch;
    filter->Process(inPlace);
    MixFade(dry, local.outputs, n, playsTail);
  } else if (!active) {
    scratch->SetCount(nOut);
    for (int i = 0; i < scratch->GetCount(); ++i) (*scratch)[i].SetSamplesCount(n);
    FilterProcessData tail = local;
    tail.inputs = nullptr;
    tail.outputs = scratch;
    tailActive = filter->ProcessTail(tail);
    MixBypassed(dry, local.outputs, n, playsTail);
  } else {
    filter->Process(local);
  }
}

bool CFilterBypassManagerBase::ProcessFilterTail(const FilterProcessData& data) {
  if (filter == nullptr) return tailActive;
  if (filter->CanBypass()) {
    tailActive = filter->ProcessTail(data);
    return tailActive;
  }
  if (!ready) {
    ProcessDegraded(data);
    return tailActive;
  }
  if (reservedBlockSize > 0 && data.samplesCount > reservedBlockSize)
    return slicer->Run(data, reservedBlockSize,
                       [this](const FilterProcessData& slice) { return ProcessTailBlock(slice); });
  return ProcessTailBlock(data);
}

bool CFilterBypassManagerBase::ProcessTailBlock(const FilterProcessData& data) {
  bool playsTail;
  FilterProcessData local;
  PrepareLocal(data, local, playsTail);
  const int n = data.samplesCount;
  const int nOut = OutputsCount();
  const Streams& dry = PrepareDelayedInputStreams(&silence, n);
  if (fadeDone == 0 || !active) {
    const bool fading = fadeDone == 0;
    scratch->SetCount(nOut);
    for (int i = 0; i < scratch->GetCount(); ++i) (*scratch)[i].SetSamplesCount(n);
    FilterProcessData tail = local;
    tail.outputs = scratch;
    tailActive = filter->ProcessTail(tail);
    if (fading)
      MixFade(dry, local.outputs, n, playsTail);
    else
      MixBypassed(dry, local.outputs, n, playsTail);
  } else {
    tailActive = filter->ProcessTail(local);
  }
  return tailActive;
}

}  // namespace Omber::Audio::DSP
