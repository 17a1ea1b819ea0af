/*
 * Runs a VST 2 effect as an audio processor, turning the framework's blocks into dispatcher and
 * processReplacing calls. Initialize switches the effect off, sets rate, block size and speaker
 * layout, then switches it on again. Process refreshes the time info, sets the MIDI target, points
 * each channel at host memory or a scratch stream, and calls the effect in steps no longer than
 * the block size. MIDI from the effect goes to the host's target during a block and to a buffer
 * between blocks, with one lock guarding the switch. An effect that cannot bypass itself is
 * bypassed here through the latency compensator.
 */
#include <Omber/Audio/DSP/AudioStreamsServices.h>
#include <Omber/Audio/MIDI/MIDIEvent.h>
#include <Omber/Audio/VSTHost/VSTAudioProcessor.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace Omber::Audio::VSTHost {
namespace {

// The steady clock never runs backwards, but its starting point is arbitrary, so only differences
// between two readings mean anything.
double NowInNanoseconds() {
  return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count());
}

// The framework's frame-rate codes 1 to 10, in order.
constexpr VstInt32 kFrameRates[] = {kVstSmpte24fps,  kVstSmpte25fps,  kVstSmpte2997fps, kVstSmpte2997dfps,
                                    kVstSmpte30fps,  kVstSmpte30dfps, kVstSmpte239fps,  kVstSmpte249fps,
                                    kVstSmpte599fps, kVstSmpte60fps};

// A speaker arrangement record with room for at least 8 speakers.
std::vector<unsigned char> MakeArrangement(int channels) {
  // The record type already holds 8 speakers, so only channels beyond that add bytes: 2 channels
  // give room 8 and nothing extra, 10 give room 10 and two more speaker records.
  int room = std::max(channels, 8);
  std::vector<unsigned char> bytes(sizeof(VstSpeakerArrangement) + (room - 8) * sizeof(VstSpeakerProperties),
                                   0);
  auto* arrangement = reinterpret_cast<VstSpeakerArrangement*>(bytes.data());
  arrangement->type = channels == 0   ? kSpeakerArrEmpty
                      : channels == 1 ? kSpeakerArrMono
                      : channels == 2 ? kSpeakerArrStereo
                                      : kSpeakerArrUserDefined;
  arrangement->numChannels = channels;
  // Fills the whole room, not just the channels in use, so the spare entries are marked undefined
  // too.
  for (int i = 0; i < room; ++i) arrangement->speakers[i].type = kSpeakerUndefined;
  return bytes;
}

}  // namespace

// Reads pin names and abilities from the effect and builds the buffers, but does not switch the
// effect on; Initialize does that.
CVSTAudioProcessor::CVSTAudioProcessor(AEffect& effect, audioMasterCallback host)
    : params_(effect, host),
      effect_(effect),
      processInfo_(std::max(effect.numInputs, 0), std::max(effect.numOutputs, 0)) {
  // VstEvents declares two event pointers itself, so adding kMaxEvents - 2 makes room for exactly
  // kMaxEvents. It comes from calloc and must go back through free.
  events_ = static_cast<VstEvents*>(std::calloc(1, sizeof(VstEvents) + (kMaxEvents - 2) * sizeof(VstEvent*)));
  midiEvents_ = std::make_unique<VstMidiEvent[]>(kMaxEvents);
  std::memset(midiEvents_.get(), 0, sizeof(VstMidiEvent) * kMaxEvents);
  InitTimeInfo();
  for (int i = 0; i < effect_.numInputs; ++i) {
    VstPinProperties pin{};
    if (effect_.dispatcher(&effect_, effGetInputProperties, i, 0, &pin, 0) != 0) {
      // The effect may fill the label to its last byte, so the end is forced before the text is
      // read as a C string.
      pin.label[sizeof(pin.label) - 1] = 0;
      processInfo_.inputsInfo[i].SetName(pin.label);
    }
  }
  for (int i = 0; i < effect_.numOutputs; ++i) {
    VstPinProperties pin{};
    if (effect_.dispatcher(&effect_, effGetOutputProperties, i, 0, &pin, 0) != 0) {
      pin.label[sizeof(pin.label) - 1] = 0;
      processInfo_.outputsInfo[i].SetName(pin.label);
    }
  }
  currentConfiguration_ = DSP::CIOConfiguration(static_cast<const DSP::IIOConfiguration&>(processInfo_));
  AllocateAudioBuffers();
  events_->numEvents = 0;
  // The pointers are set once and stay valid because midiEvents_ is never reallocated; each call
  // then only rewrites the records and numEvents.
  for (int i = 0; i < kMaxEvents; ++i) events_->events[i] = reinterpret_cast<VstEvent*>(&midiEvents_[i]);
  // Only an answer of exactly 1 counts as yes. A canDo reply may also be 0 for unknown or -1 for
  // no, and a plain nonzero test would take -1 as support.
  canBypass_ = effect_.dispatcher(&effect_, effCanDo, 0, 0, const_cast<char*>("bypass"), 0) == 1;
  receiveTimeInfo_ =
      effect_.dispatcher(&effect_, effCanDo, 0, 0, const_cast<char*>("receiveTimeInfo"), 0) == 1;
}

CVSTAudioProcessor::~CVSTAudioProcessor() {
  std::free(events_);
}

// The effect's replies 0 and 1 are codes, not lengths: 0 means it gives no tail size and becomes
// -1, 1 means no tail and becomes 0. Other values pass through as samples.
int CVSTAudioProcessor::GetTailSize() const {
  VstIntPtr reply = effect_.dispatcher(&effect_, effGetTailSize, 0, 0, nullptr, 0);
  if (reply == 0) return -1;
  if (reply == 1) return 0;
  return static_cast<int>(reply);
}

// Gives the effect a usable time record, 100 BPM in 4/4, should it ask before the first block has
// been processed.
void CVSTAudioProcessor::InitTimeInfo() {
  std::memset(&timeInfo_, 0, sizeof(timeInfo_));
  timeInfo_.sampleRate = GetSampleRate();
  timeInfo_.nanoSeconds = NowInNanoseconds();
  timeInfo_.tempo = 100;
  timeInfo_.timeSigNumerator = 4;
  timeInfo_.timeSigDenominator = 4;
  timeInfo_.flags = kVstNanosValid | kVstPpqPosValid | kVstBarsValid;
}

// Brings the pointer arrays, scratch streams and compensator in line with the effect's present
// channel counts. A count of zero leaves the earlier array and length as they were.
void CVSTAudioProcessor::AllocateAudioBuffers() {
  if (effect_.numInputs >= 1 && effect_.numInputs != inputsLength_) {
    inputs_ = std::make_unique<float*[]>(effect_.numInputs);
    callInputs_ = std::make_unique<float*[]>(effect_.numInputs);
    inputsLength_ = effect_.numInputs;
  }
  if (effect_.numOutputs >= 1 && effect_.numOutputs != outputsLength_) {
    outputs_ = std::make_unique<float*[]>(effect_.numOutputs);
    callOutputs_ = std::make_unique<float*[]>(effect_.numOutputs);
    outputsLength_ = effect_.numOutputs;
  }
  // Input i and output i share scratch_[i], so the larger of the two counts is enough. The effect
  // may therefore get the same memory for both.
  size_t streams = static_cast<size_t>(std::max(inputsLength_, outputsLength_));
  // Streams added later match the length the first one already has; with no streams yet, the block
  // size is used.
  int samples = scratch_.empty() ? GetBlockSize() : scratch_[0].GetSamplesCount();
  scratch_.resize(streams);
  for (auto& stream : scratch_)
    if (stream.GetSamplesCount() < samples) stream.SetSamplesCount(samples);
  compensator_.Initialize(GetLatency(), std::min(inputsLength_, outputsLength_));
}

// The effect is stopped first because rate, block size and speaker layout are to be changed only
// while it is switched off.
void CVSTAudioProcessor::Initialize(double sampleRate, const DSP::FilterInitData& init) {
  StopProcess();
  sampleRate_.store(sampleRate, std::memory_order_release);
  effect_.dispatcher(&effect_, effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
  maxBlockSize_.store(std::max(init.maxBlockSize, 0), std::memory_order_release);
  int blockSize = GetBlockSize();
  effect_.dispatcher(&effect_, effSetBlockSize, 0, blockSize, nullptr, 0);
  for (auto& stream : scratch_) stream.SetSamplesCount(blockSize);

  // A negative request means all the effect's channels, and larger requests are capped. With 2
  // inputs, -1 gives 2, 5 gives 2 and 1 gives 1.
  int inputs =
      std::max(0, std::min(init.inputsCount < 0 ? effect_.numInputs : init.inputsCount, effect_.numInputs));
  int outputs = std::max(
      0, std::min(init.outputsCount < 0 ? effect_.numOutputs : init.outputsCount, effect_.numOutputs));
  std::vector<unsigned char> in = MakeArrangement(inputs);
  std::vector<unsigned char> out = MakeArrangement(outputs);
  // The input layout travels in the integer argument and the output layout in the pointer
  // argument. Both vectors must live until the call returns.
  VstIntPtr accepted = effect_.dispatcher(&effect_, effSetSpeakerArrangement, 0,
                                          reinterpret_cast<VstIntPtr>(in.data()), out.data(), 0);
  if (accepted != 0) {
    DSP::CIOConfiguration::Resize(currentConfiguration_.inputsInfo, inputs);
    DSP::CIOConfiguration::Resize(currentConfiguration_.outputsInfo, outputs);
  } else {
    // A refused layout puts the configuration back to the effect's full channel set, dropping
    // whatever an earlier Initialize had narrowed.
    currentConfiguration_ = DSP::CIOConfiguration(static_cast<const DSP::IIOConfiguration&>(processInfo_));
  }
  StartProcess();
  // Done after the start, so the compensator is set up with the latency the effect reports once it
  // is running.
  AllocateAudioBuffers();
}

void CVSTAudioProcessor::StartProcess() {
  if (started_) return;
  // Set before the dispatcher call, so a nested StartProcess made from within that call returns at
  // once.
  started_ = true;
  effect_.dispatcher(&effect_, effMainsChanged, 0, 1, nullptr, 0);
}

void CVSTAudioProcessor::StopProcess() {
  if (!started_) return;
  started_ = false;
  effect_.dispatcher(&effect_, effMainsChanged, 0, 0, nullptr, 0);
}

void CVSTAudioProcessor::SetBypass(bool bypass) {
  if (canBypass_) effect_.dispatcher(&effect_, effSetBypass, 0, bypass ? 1 : 0, nullptr, 0);
  // The exchange yields the old state in one step, so setting the same value twice notifies once.
  bool was = bypassed_.exchange(bypass, std::memory_order_acq_rel);
  if (was != bypass) bypassChanged_.Notify();
}

// Returns null when the effect handles bypass itself, so callers must check the result.
Core::IEventProvider* CVSTAudioProcessor::GetBypassChangedEvent() {
  if (canBypass_) return nullptr;
  Core::IEventProvider& event = bypassChanged_;
  return &event;
}

void CVSTAudioProcessor::AutomateParameter(int index, double value) {
  if (index < 0 || index >= params_.GetCount()) return;
  params_.GetAt(index).VSTSetValueNoAutomation(value);
}

// The first request also turns on the per-block refresh in CopyTransportInfo, for effects that did
// not announce receiveTimeInfo. The record is rewritten in place, so the returned pointer stays
// the same.
VstTimeInfo* CVSTAudioProcessor::GetVSTTimeInfo() {
  receiveTimeInfo_.store(true, std::memory_order_release);
  return &timeInfo_;
}

int CVSTAudioProcessor::GetBlockSize() const {
  int maximum = maxBlockSize_.load(std::memory_order_acquire);
  // The result is always positive, and the loop in Process relies on that: a step of 0 would never
  // advance.
  return maximum > 0 ? maximum : 1024;
}

// Events that arrived while no target was set are handed to the new one first, under the lock, so
// they stay ahead of those written later. A null target sends later events to the buffer again.
void CVSTAudioProcessor::SetMIDITarget(MIDI::IMIDITarget* target) {
  System::CCriticalSection& lock = midiLock_;
  lock.Lock();
  midiTarget_ = target;
  if (target && midiBuffer_.GetCount() > 0) {
    target->WriteEvents(midiBuffer_.GetMIDIEvents());
    midiBuffer_.Empty();
  }
  lock.UnLock();
}

bool CVSTAudioProcessor::HandleVstEventsSentToHost(void* block) {
  auto* events = static_cast<VstEvents*>(block);
  if (!events || events->numEvents < 1) return false;
  bool all = true;
  // Held over the whole loop so that the target cannot be replaced between two events of one
  // batch.
  midiLock_.Lock();
  MIDI::IMIDITarget* destination = midiTarget_ ? midiTarget_ : &midiBuffer_;
  for (int i = 0; i < events->numEvents; ++i) {
    const VstEvent* event = events->events[i];
    // Null entries and other event types are skipped without making the result false; only a
    // refused write does that.
    if (!event || event->type != kVstMidiType) continue;
    const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
    MIDI::CMIDIEvent out;
    std::memcpy(out.GetData(), midi->midiData, 4);
    out.SetSize(3);
    out.SetTimeStamp(midi->deltaFrames);
    if (!destination->WriteEvent(out)) all = false;
  }
  midiLock_.UnLock();
  return all;
}

void CVSTAudioProcessor::CopyTransportInfo(const DSP::ITransportInfo* transport) {
  if (!receiveTimeInfo_.load(std::memory_order_acquire)) return;
  // The play and record bits of the previous block are needed below to detect a change, and the
  // memset wipes them.
  VstInt32 before = timeInfo_.flags;
  std::memset(&timeInfo_, 0, sizeof(timeInfo_));
  timeInfo_.sampleRate = GetSampleRate();
  if (transport) {
    timeInfo_.samplePos = static_cast<double>(transport->GetPositionInSamples());
    timeInfo_.tempo = transport->GetTempo();
    timeInfo_.timeSigNumerator = transport->GetTimeSignatureTopValue();
    timeInfo_.timeSigDenominator = transport->GetTimeSignatureBottomValue();
    timeInfo_.ppqPos = transport->GetPositionInQuarterNotes();
    timeInfo_.barStartPos = transport->GetCurrentMeasureDownBeat();
    VstInt32 flags = 0;
    if (transport->IsPlaying()) flags |= kVstTransportPlaying;
    if (transport->IsRecording()) flags |= kVstTransportRecording;
    const VstInt32 state = kVstTransportPlaying | kVstTransportRecording;
    // Playing before and stopped now gives 0 against kVstTransportPlaying, so the change flag is
    // set for this block; if the next block is also stopped, it is clear again.
    if ((flags & state) != (before & state)) flags |= kVstTransportChanged;
    if (transport->IsLooping()) {
      timeInfo_.cycleStartPos = transport->GetLoopStart();
      timeInfo_.cycleEndPos = transport->GetLoopEnd();
      flags |= kVstTransportCycleActive | kVstCyclePosValid;
    }
    // The field counts 80ths of a frame: an offset of 1.5 frames becomes 120.
    timeInfo_.smpteOffset = static_cast<VstInt32>(transport->GetSMTPEOffset() * 80);
    int code = transport->GetSMPTEFrameRate();
    // Codes the framework does not define (above 10 or negative) count as unknown.
    if (code >= 1 && code <= 10) {
      // Codes start at 1 and the table at 0, so code 3 reads entry 2, kVstSmpte2997fps.
      timeInfo_.smpteFrameRate = kFrameRates[code - 1];
      flags |= kVstSmpteValid;
    }
    timeInfo_.flags = flags;
  }
  timeInfo_.nanoSeconds = NowInNanoseconds();
  timeInfo_.flags |= kVstNanosValid;
  // With no transport, or one reporting tempo 0, the effect still reads 100 but without the valid
  // flag. The time signature below falls back to 4/4 in the same way.
  if (timeInfo_.tempo != 0) {
    timeInfo_.flags |= kVstTempoValid;
  } else {
    timeInfo_.tempo = 100;
  }
  if (timeInfo_.timeSigNumerator != 0 && timeInfo_.timeSigDenominator != 0) {
    timeInfo_.flags |= kVstTimeSigValid;
  } else {
    timeInfo_.timeSigNumerator = 4;
    timeInfo_.timeSigDenominator = 4;
  }
  timeInfo_.flags |= kVstPpqPosValid | kVstBarsValid;
}

void CVSTAudioProcessor::Process(const DSP::FilterProcessData& data) {
  // Catches an effect that has gained channels since the arrays were built, before any loop uses
  // the new counts.
  if (effect_.numInputs > inputsLength_ || effect_.numOutputs > outputsLength_) AllocateAudioBuffers();
  CopyTransportInfo(data.transportInfo);
  SetMIDITarget(data.midiOutput);

  if (!canBypass_) {
    // The compensator sees every block, through Process while bypassed and RollBuffer otherwise,
    // and gets the current latency first. Effects with their own bypass skip this and are called
    // as usual.
    compensator_.SetLatency(GetLatency());
    if (IsBypassed()) {
      compensator_.Process(data);
      SetMIDITarget(nullptr);
      return;
    }
    compensator_.RollBuffer(data);
  }

  const int total = std::max(data.samplesCount, 0);
  // Scratch must grow before PrepareChannels stores pointers into it, since growing later could
  // move the samples.
  for (auto& stream : scratch_)
    if (stream.GetSamplesCount() < total) stream.SetSamplesCount(total);
  PrepareChannels(data, total);
  const int step = GetBlockSize();
  int start = 0;
  // With a step of 1024, 2500 samples run as 1024, 1024 and 452. An empty block still makes one
  // call with count 0.
  do {
    int count = std::min(step, total - start);
    ProcessCall(data, start, count);
    start += count;
  } while (start < total);

  // Host streams that the plug-in could not write directly get their scratch copy.
  if (data.outputs) {
    int outputs = std::min(data.outputs->GetCount(), currentConfiguration_.GetOutputsInfo().GetCount());
    for (int k = 0; k < outputs && k < static_cast<int>(scratch_.size()); ++k) {
      DSP::IAudioStream& stream = data.outputs->Item(k);
      if (stream.GetIncrement() != 1) DSP::AudioStreamsServices::CopyStream(scratch_[k], stream, total);
    }
  }
  SetMIDITarget(nullptr);
}

void CVSTAudioProcessor::ProcessCall(const DSP::FilterProcessData& data, int start, int count) {
  if (data.midiInput) {
    int sent = 0;
    for (int i = 0; i < data.midiInput->GetCount() && sent < kMaxEvents; ++i) {
      const MIDI::IConstMIDIEvent& event = data.midiInput->Item(i);
      // Times count from the start of the host block. The negated range test also drops a NaN
      // time, which fails both comparisons.
      double time = event.GetTimeStamp();
      // Events outside the block, or outside this call of it, are not this call's.
      if (!(time >= start && time < start + count) || time >= data.samplesCount) continue;
      VstMidiEvent& midi = midiEvents_[sent++];
      std::memset(&midi, 0, sizeof(midi));
      midi.type = kVstMidiType;
      midi.byteSize = sizeof(VstMidiEvent);
      // Offsets are relative to this call: time 1500 in the call starting at 1024 becomes 476.
      // Fractions are cut off.
      midi.deltaFrames = static_cast<VstInt32>(time) - start;
      int length = std::min(event.GetSize(), 4);
      if (length > 0 && event.GetData()) std::memcpy(midi.midiData, event.GetData(), length);
    }
    events_->numEvents = sent;
    // Events must reach the effect before the processReplacing call they belong to.
    if (sent > 0) effect_.dispatcher(&effect_, effProcessEvents, 0, 0, events_, 0);
  }

  // The effect gets separate arrays shifted to this call's start, so inputs_ and outputs_ keep the
  // block's base addresses for the next step.
  for (int i = 0; i < inputsLength_; ++i) callInputs_[i] = inputs_[i] + start;
  for (int k = 0; k < outputsLength_; ++k) callOutputs_[k] = outputs_[k] + start;
  if (effect_.processReplacing)
    effect_.processReplacing(&effect_, callInputs_.get(), callOutputs_.get(), count);
}

// Chooses memory for each effect channel once per block. Host samples lying next to each other are
// used directly, while other strides go through scratch because the effect expects contiguous
// floats.
void CVSTAudioProcessor::PrepareChannels(const DSP::FilterProcessData& data, int total) {
  const int streamsIn = data.inputs ? data.inputs->GetCount() : 0;
  for (int i = 0; i < inputsLength_; ++i) {
    DSP::CDynamicAudioStream& scratch = scratch_[i];
    if (i < streamsIn) {
      const DSP::IAudioStream& stream = data.inputs->Item(i);
      if (stream.GetSamples() && stream.GetIncrement() == 1) {
        inputs_[i] = const_cast<float*>(stream.GetSamples());
        continue;
      }
      DSP::AudioStreamsServices::CopyStream(stream, scratch, total);
    } else if (streamsIn == 1) {
      // A single host stream feeds the remaining inputs too: a stereo effect with a mono source
      // gets the same signal on both sides. With any other number of streams, unmatched inputs are
      // silent.
      DSP::AudioStreamsServices::CopyStream(data.inputs->Item(0), scratch, total);
    } else {
      std::fill(scratch.GetSamples(), scratch.GetSamples() + total, 0.f);
    }
    inputs_[i] = scratch.GetSamples();
  }
  const int streamsOut = data.outputs ? data.outputs->GetCount() : 0;
  for (int k = 0; k < outputsLength_; ++k) {
    float* samples = nullptr;
    if (k < streamsOut && data.outputs->Item(k).GetIncrement() == 1)
      samples = data.outputs->Item(k).GetSamples();
    // Outputs without a usable host stream still need somewhere to write, so they get scratch;
    // Process later copies it out for host streams with another stride.
    outputs_[k] = samples ? samples : scratch_[k].GetSamples();
  }
}

}  // namespace Omber::Audio::VSTHost
