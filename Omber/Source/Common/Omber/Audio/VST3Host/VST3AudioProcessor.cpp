/*
 * Hosts a VST3 plug-in as an audio processor: it works out which bus layouts the plug-in accepts,
 * sets it up, and feeds it blocks of audio, MIDI, parameter changes and transport. InitProcessInfo
 * builds the layouts, Initialize picks one and sizes the buffers, and Process splits each block
 * into chunks for the plug-in. While no blocks come, a background timer sends parameter edits
 * instead. One lock keeps blocks, flushes and set-up apart, since they share the parameter change
 * lists, event lists and last sent values. The functions at the end convert events between MIDI
 * and VST3 form.
 */
#include <Omber/Audio/DSP/ProcessInfoUtils.h>
#include <Omber/Audio/MIDI/MIDITarget.h>
#include <Omber/Audio/VST3Host/VST3AudioProcessor.h>
#include <Omber/Audio/VST3Host/VST3Strings.h>
#include <Omber/System/MonotonicClock.h>

#include <algorithm>
#include <cmath>

namespace Omber::Audio::VST3Host {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Both the capacity of the two event lists and the most MIDI input events that DeliverMIDI looks
// at in one chunk.
constexpr int kMaxEvents = 2048;
constexpr int kTimerMilliseconds = 150;
// Time without a process call after which OnBgTimer treats the blocks as stopped. With ticks of
// 150 ms this takes 10 ticks in a row without activity.
constexpr int kIdleMilliseconds = 1500;
// The samples of silence of a flush call while no blocks come.
constexpr int kFlushSamples = 1;

// Converts clock ticks to nanoseconds with the clock's own ratio. The product is formed in 128
// bits because ticks * numerator can pass 64 bits before the division brings it down. With a ratio
// of 125/3, 24,000,000 ticks give 1,000,000,000 ns. A zero denominator is taken as 1.
int64 SystemTimeNanoseconds() {
  System::IMonotonicClock& clock = System::GetMonotonicClock();
  uint32_t numerator = 1;
  uint32_t denominator = 1;
  clock.GetTimebase(numerator, denominator);
  const auto ticks = static_cast<unsigned __int128>(clock.GetTicks());
  return static_cast<int64>(ticks * numerator / (denominator ? denominator : 1));
}

// An arrangement holds one bit per speaker, so the number of set bits is the channel count of the
// bus. Initialize sizes the channel pointer arrays with it.
int BitCount(SpeakerArrangement arrangement) {
  return __builtin_popcountll(arrangement);
}

}  // namespace

// Gives a speaker mask for a channel count. The mask must have exactly that many bits set, because
// Initialize gets the channel count back through BitCount. Counts 0 to 14 come from the table, 24
// has its own mask, and others below 64 set the lowest bits, so 16 gives 0xFFFF. Negative counts
// and counts of 64 or more give 0, which also keeps the shift below the width of the type.
SpeakerArrangement GetDefaultArrangement(int channels) {
  static const SpeakerArrangement kTable[] = {0,       0x80000, 0x3,     0x7,     0x107,
                                              0x37,    0x3F,    0x13F,   0xFF,    0x2D037,
                                              0x2D03F, 0x2D83F, 0x2F83F, 0x2FE37, 0x2FE3F};
  if (channels < 0) return 0;
  if (channels < static_cast<int>(std::size(kTable))) return kTable[channels];
  if (channels == 24) return 0x7307FFFF;
  if (channels < 64) return (1ULL << channels) - 1;
  return 0;
}

bool BusIOEqual(const DSP::IBusInfo& a, const DSP::IBusInfo& b) {
  return a.GetFirstPin() == b.GetFirstPin() && a.GetPinsCount() == b.GetPinsCount();
}

// Compares only pin totals, bus counts and pin ranges, not bus names or speaker masks. Two
// arrangements that differ only in speakers but have the same channel counts are therefore equal,
// and AddConfigs keeps just the first one found.
bool ConfigIOEqual(const DSP::IIOConfiguration& a, const DSP::IIOConfiguration& b) {
  if (a.GetInputsInfo().GetCount() != b.GetInputsInfo().GetCount() ||
      a.GetOutputsInfo().GetCount() != b.GetOutputsInfo().GetCount() ||
      a.GetInputBussesInfo().GetCount() != b.GetInputBussesInfo().GetCount() ||
      a.GetOutputBussesInfo().GetCount() != b.GetOutputBussesInfo().GetCount())
    return false;
  for (int i = 0; i < a.GetInputBussesInfo().GetCount(); ++i)
    if (!BusIOEqual(a.GetInputBussesInfo().Item(i), b.GetInputBussesInfo().Item(i))) return false;
  for (int i = 0; i < a.GetOutputBussesInfo().GetCount(); ++i)
    if (!BusIOEqual(a.GetOutputBussesInfo().Item(i), b.GetOutputBussesInfo().Item(i))) return false;
  return true;
}

// The processor holds its own references to the plug-in's interfaces, which Disconnect gives back.
// The controller is optional: without it there is no MIDI mapping and no bypass parameter, and
// bypassParamIndex_ is not set here.
CVST3AudioProcessor::CVST3AudioProcessor(Vst::IAudioProcessor& processor, IComponent& component,
                                         IEditController* controller)
    : params_(std::make_unique<CVST3HostParamsAdapter>(controller)),
      processor_(&processor),
      controller_(controller),
      component_(&component) {
  processor_->addRef();
  component_->addRef();
  if (controller_) {
    controller_->addRef();
    void* mapping = nullptr;
    // A successful queryInterface hands over a reference, so midiMapping_ is released in
    // Disconnect without an addRef here.
    if (controller_->queryInterface(IMidiMapping::iid.data(), &mapping) == kResultOk && mapping)
      midiMapping_ = static_cast<IMidiMapping*>(mapping);
  }
  inputEvents_ = new EventList(kMaxEvents);
  outputEvents_ = new EventList(kMaxEvents);
  inputChanges_ = new ParameterChanges(params_->GetTotalParamsCount());
  outputChanges_ = new ParameterChanges(params_->GetTotalParamsCount());
  InitProcessInfo();

  // The bypass parameter is looked for among the published parameters only:
  // one past the last automatable parameter is not one the host can drive.
  if (controller_) {
    for (int i = 0; i < params_->GetCount(); ++i) {
      ParameterInfo info{};
      if (controller_->getParameterInfo(i, info) == kResultOk && (info.flags & ParameterInfo::kIsBypass)) {
        bypassParamIndex_ = i;
        break;
      }
    }
  }
  // Takes the current values as already known to the plug-in, so the first call of
  // ComputeInputParameterChanges(false) reports only what was changed after construction.
  lastValues_.resize(static_cast<std::size_t>(params_->GetTotalParamsCount()));
  for (int i = 0; i < params_->GetTotalParamsCount(); ++i) lastValues_[i] = params_->GetNormalizedValue(i);
  if (bypassParamIndex_ >= 0) {
    const bool bypassed =
        controller_->getParamNormalized(params_->GetParamIDForIndex(bypassParamIndex_)) > 0.5;
    // The exchange returns the previous flag, so listeners hear of the plug-in's bypass state only
    // if it differs from the one held so far.
    if (bypassed != bypassed_.exchange(bypassed)) bypassChangedEvent_.Notify();
    params_->GetParam(bypassParamIndex_).GetValueChangedEvent().AddListener(bypassListener_);
  }
  // The timer starts last because a tick may come at once on the other thread and uses the lists
  // and values prepared above.
  if (System::CMessageLoopThread* thread = threadHolder_.GetObject()) {
    timerCommand_ = new Core::TCommand<CVST3AudioProcessor>(this, &CVST3AudioProcessor::OnBgTimer);
    thread->SetTimer(kTimerMilliseconds, timerCommand_);
  }
}

// Disconnect comes first so that no timer tick is still using the lists when they are released
// below. params_ stays alive after it, which the removal of the bypass listener relies on.
CVST3AudioProcessor::~CVST3AudioProcessor() {
  Disconnect();
  if (bypassParamIndex_ >= 0)
    params_->GetParam(bypassParamIndex_).GetValueChangedEvent().RemoveListener(bypassListener_);
  inputEvents_->release();
  outputEvents_->release();
  inputChanges_->release();
  outputChanges_->release();
}

// Stops the timer before any interface is released, since a running tick may be inside the
// plug-in's process call. The pointers are cleared afterwards, so a second call, such as the one
// from the destructor, releases nothing twice. The other methods take a null processor_ as
// disconnected and do nothing or return 0.
void CVST3AudioProcessor::Disconnect() {
  if (timerCommand_) {
    // Returns once a running tick has ended; the thread deletes the command.
    if (System::CMessageLoopThread* thread = threadHolder_.GetObject())
      thread->KillTimer(timerCommand_, true);
    timerCommand_ = nullptr;
  }
  params_->Disconnect();
  if (processor_) processor_->release();
  if (component_) component_->release();
  if (midiMapping_) midiMapping_->release();
  if (controller_) controller_->release();
  processor_ = nullptr;
  component_ = nullptr;
  midiMapping_ = nullptr;
  controller_ = nullptr;
}

// Configurations

void CVST3AudioProcessor::InitProcessInfo() {
  if (!component_ || !processor_) return;
  audioInputBuses_ = std::max<int32>(0, component_->getBusCount(kAudio, kInput));
  audioOutputBuses_ = std::max<int32>(0, component_->getBusCount(kAudio, kOutput));
  eventInputBuses_ = std::max<int32>(0, component_->getBusCount(kEvent, kInput));
  eventOutputBuses_ = std::max<int32>(0, component_->getBusCount(kEvent, kOutput));
  // The buses start with no channels and no buffers. Initialize gives them their channel counts
  // and pointer arrays once a layout has been chosen.
  const AudioBusBuffers empty{0, 0, {nullptr}};
  processInputs_.assign(static_cast<std::size_t>(audioInputBuses_), empty);
  flushInputs_.assign(static_cast<std::size_t>(audioInputBuses_), empty);
  processOutputs_.assign(static_cast<std::size_t>(audioOutputBuses_), empty);
  flushOutputs_.assign(static_cast<std::size_t>(audioOutputBuses_), empty);

  processInfo_.ioConfigurations.SetCount(1);
  processInfo_.ioConfigurations[0] = DSP::CIOConfiguration();
  processInfo_.SetDefaultConfiguration(0);
  // busConfigs_ runs parallel to ioConfigurations: the same index describes the same layout in
  // both. Each entry lists the input buses first and then the output buses, so output bus o is at
  // audioInputBuses_ + o.
  busConfigs_.assign(
      1, std::vector<VST3BusConfig>(static_cast<std::size_t>(audioInputBuses_ + audioOutputBuses_)));

  // Entry 0 describes the plug-in as it is found, before other arrangements are tried. It is also
  // the entry Initialize falls back to.
  int activeBusses[2] = {0, 0};
  for (int direction = kInput; direction <= kOutput; ++direction) {
    const int count = direction == kInput ? audioInputBuses_ : audioOutputBuses_;
    const int base = direction == kInput ? 0 : audioInputBuses_;
    int lastDefaultActive = -1;
    for (int i = 0; i < count; ++i) {
      BusInfo info{};
      component_->getBusInfo(kAudio, direction, i, info);
      VST3BusConfig& entry = busConfigs_[0][static_cast<std::size_t>(base + i)];
      if (processor_->getBusArrangement(direction, i, entry.arrangement) != kResultOk)
        entry.arrangement = GetDefaultArrangement(info.channelCount);
      if (info.flags & BusInfo::kDefaultActive)
        lastDefaultActive = i;
      else
        entry.active = false;
    }
    // The published layout is a run of buses from the first one, so it reaches up to the last bus
    // that is active by default. With buses 0 and 2 active by default the count is 3, while the
    // entry still marks bus 1 as inactive.
    activeBusses[direction] = lastDefaultActive + 1;
  }
  SetUpIOConfigForBus(processInfo_.ioConfigurations[0], activeBusses[0], activeBusses[1]);

  // Try arrangements of 1 to 8 channels on each dimension: main input, other
  // inputs, main output, other outputs.
  const bool dimensions[4] = {audioInputBuses_ >= 1, audioInputBuses_ >= 2, audioOutputBuses_ >= 1,
                              audioOutputBuses_ >= 2};
  int d = 0;
  for (bool present : dimensions) d += present ? 1 : 0;
  // One factor of 8 for each dimension present, so at most 4096 combinations. Without any audio
  // buses there is still one combination, which tries the empty layout once.
  long combinations = 1;
  for (int k = 0; k < d; ++k) combinations *= 8;
  std::vector<SpeakerArrangement> inputs(static_cast<std::size_t>(audioInputBuses_));
  std::vector<SpeakerArrangement> outputs(static_cast<std::size_t>(audioOutputBuses_));
  for (long c = 0; c < combinations; ++c) {
    SpeakerArrangement dimension[4] = {0, 0, 0, 0};
    // Reads c as a number in base 8 with one digit per present dimension, where digit 0 stands for
    // 1 channel. With only a main input and a main output, c = 10 has the digits 2 and 1: 3
    // channels in and 2 channels out.
    long rest = c;
    for (int k = 0; k < 4; ++k) {
      if (!dimensions[k]) continue;
      dimension[k] = GetDefaultArrangement(static_cast<int>(rest % 8) + 1);
      rest /= 8;
    }
    // Also tries leaving out trailing buses, which get the empty arrangement 0. Starting at min(1,
    // count) keeps at least the main bus if there is one, and gives a single pass with 0 if the
    // direction has no buses.
    for (int ni = std::min(1, audioInputBuses_); ni <= audioInputBuses_; ++ni) {
      for (int no = std::min(1, audioOutputBuses_); no <= audioOutputBuses_; ++no) {
        for (int i = 0; i < audioInputBuses_; ++i)
          inputs[static_cast<std::size_t>(i)] = i >= ni ? 0 : i == 0 ? dimension[0] : dimension[1];
        for (int o = 0; o < audioOutputBuses_; ++o)
          outputs[static_cast<std::size_t>(o)] = o >= no ? 0 : o == 0 ? dimension[2] : dimension[3];
        // AddConfigs has to run right after an accepted arrangement, because it reads the
        // resulting channel counts back from the component. These trials leave the plug-in in the
        // last accepted arrangement, so Initialize sets the chosen one again.
        if (processor_->setBusArrangements(inputs.data(), audioInputBuses_, outputs.data(),
                                           audioOutputBuses_) == kResultOk)
          AddConfigs(inputs.data(), ni, outputs.data(), no);
      }
    }
  }
  processInfo_.ioConfigurations.GetVector().SetCount(processInfo_.ioConfigurations.GetCount(), true);
  processInfo_.UpdateMaxBussesCount();
  processInfo_.UpdateMaxIOCount();
}

// Fills in the first buses of each direction from what the component reports now, so the result
// depends on the arrangement that was accepted last. Pins are numbered through across the buses: a
// stereo bus followed by a mono one gets first pins 0 and 2 and a total of 3. A negative channel
// count is taken as 0.
void CVST3AudioProcessor::SetUpIOConfigForBus(DSP::CIOConfiguration& config, int inputBusses,
                                              int outputBusses) {
  if (!component_) return;
  for (int direction = kInput; direction <= kOutput; ++direction) {
    auto& busses = direction == kInput ? config.inputBussesInfo : config.outputBussesInfo;
    const int count = direction == kInput ? inputBusses : outputBusses;
    DSP::CIOConfiguration::Resize(busses, count);
    int total = 0;
    for (int j = 0; j < count; ++j) {
      BusInfo info{};
      component_->getBusInfo(kAudio, direction, j, info);
      busses[j].SetName(UTF16ToUTF8(info.name).c_str());
      busses[j].firstPin = total;
      busses[j].pinsCount = std::max<int32>(0, info.channelCount);
      total += busses[j].pinsCount;
    }
    if (direction == kInput)
      DSP::CIOConfiguration::Resize(config.inputsInfo, total);
    else
      DSP::CIOConfiguration::Resize(config.outputsInfo, total);
  }
}

// Adds the accepted arrangement with every smaller number of leading buses too, as the host may
// leave the later ones inactive. With 2 inputs and 1 output this offers the layouts 1/1 and 2/1.
// Layouts whose pins match a known one are dropped.
void CVST3AudioProcessor::AddConfigs(const SpeakerArrangement* inputs, int activeInputs,
                                     const SpeakerArrangement* outputs, int activeOutputs) {
  for (int i = std::min(1, activeInputs); i <= activeInputs; ++i) {
    for (int e = std::min(1, activeOutputs); e <= activeOutputs; ++e) {
      DSP::CIOConfiguration config;
      SetUpIOConfigForBus(config, i, e);
      bool known = false;
      for (int k = 0; k < processInfo_.ioConfigurations.GetCount() && !known; ++k)
        known = ConfigIOEqual(processInfo_.ioConfigurations[k], config);
      if (known) continue;
      const int index = processInfo_.ioConfigurations.GetCount();
      processInfo_.ioConfigurations.SetCount(index + 1);
      processInfo_.ioConfigurations[index] = config;
      std::vector<VST3BusConfig> entry(static_cast<std::size_t>(audioInputBuses_ + audioOutputBuses_));
      // A bus past i is inactive but keeps its arrangement if it was part of the accepted set, so
      // Initialize can ask the plug-in for the same full arrangement and only switch the bus off.
      for (int j = 0; j < audioInputBuses_; ++j)
        entry[static_cast<std::size_t>(j)] = {j < i, j < activeInputs ? inputs[j] : 0};
      for (int k = 0; k < audioOutputBuses_; ++k)
        entry[static_cast<std::size_t>(audioInputBuses_ + k)] = {k < e, k < activeOutputs ? outputs[k] : 0};
      // Has to go together with the new entry in ioConfigurations above, or the shared index of
      // the two lists would no longer match.
      busConfigs_.push_back(std::move(entry));
    }
  }
}

// currentConfig_ points into processInfo_.ioConfigurations, so that list must not be resized while
// the pointer is in use. It is null until Initialize gets a valid configuration index, and then
// the process info itself answers.
const DSP::IIOConfiguration& CVST3AudioProcessor::GetCurrentIOConfiguration() const {
  if (currentConfig_) return *currentConfig_;
  return processInfo_;
}

// The plug-in reports an unsigned 32-bit count. It is capped at the largest int, so an infinite
// tail, which VST3 reports as the largest unsigned value, becomes 0x7FFFFFFF and not a negative
// number.
int CVST3AudioProcessor::GetTailSize() const {
  return processor_ ? static_cast<int>(std::min<uint32>(processor_->getTailSamples(), 0x7FFFFFFF)) : 0;
}

int CVST3AudioProcessor::GetLatency() const {
  return processor_ ? static_cast<int>(std::min<uint32>(processor_->getLatencySamples(), 0x7FFFFFFF)) : 0;
}

// Life cycle

void CVST3AudioProcessor::_EnterProcessCall() {
  activity_ = true;
  processingLock_.Lock();
  processing_ = true;
}

void CVST3AudioProcessor::_ExitProcessCall() {
  processingLock_.UnLock();
  // Marked again at the end because a tick may have taken the first mark during a long call.
  // Without this the idle count could begin although a block has only just finished.
  activity_ = true;
}

// Sets up the plug-in for a sample rate, block size and layout, and may be called again to change
// them. The order follows the VST3 life cycle: stop processing, deactivate, set up, choose
// arrangements, switch buses, activate, start. The lock is held throughout because the buffers
// that a block or flush uses are replaced here.
void CVST3AudioProcessor::Initialize(double sampleRate, const DSP::FilterInitData& init) {
  _EnterProcessCall();
  if (!component_ || !processor_) {
    initialized_ = true;
    _ExitProcessCall();
    return;
  }
  StopProcess();
  component_->setActive(false);
  sampleRate_ = sampleRate;
  maxBlockSize_ = std::max(0, init.maxBlockSize);
  const int blockSize = GetBlockSize();
  ProcessSetup setup{kRealtime, kSample32, blockSize, sampleRate};
  processor_->setupProcessing(setup);

  // A valid index selects that layout. Otherwise currentConfig_ stays null and the nearest layout
  // is looked up only for its bus settings, with entry 0 as the last resort.
  currentConfig_ = nullptr;
  std::size_t entryIndex = 0;
  const int configs = processInfo_.ioConfigurations.GetCount();
  if (init.ioConfigIndex >= 0 && init.ioConfigIndex < configs) {
    currentConfig_ = &processInfo_.ioConfigurations[init.ioConfigIndex];
    entryIndex = static_cast<std::size_t>(init.ioConfigIndex);
  } else {
    const int closest =
        DSP::ProcessInfoUtils::FindClosestConfig(processInfo_, -1, -1, audioInputBuses_, audioOutputBuses_);
    if (closest >= 0 && closest < static_cast<int>(busConfigs_.size()))
      entryIndex = static_cast<std::size_t>(closest);
  }
  const std::vector<VST3BusConfig>& entry = busConfigs_[entryIndex];
  std::vector<SpeakerArrangement> inputs(static_cast<std::size_t>(audioInputBuses_));
  std::vector<SpeakerArrangement> outputs(static_cast<std::size_t>(audioOutputBuses_));
  for (int i = 0; i < audioInputBuses_; ++i) inputs[i] = entry[static_cast<std::size_t>(i)].arrangement;
  for (int o = 0; o < audioOutputBuses_; ++o)
    outputs[o] = entry[static_cast<std::size_t>(audioInputBuses_ + o)].arrangement;
  processor_->setBusArrangements(inputs.data(), audioInputBuses_, outputs.data(), audioOutputBuses_);

  channelPointers_.clear();
  for (int direction = kInput; direction <= kOutput; ++direction) {
    const bool input = direction == kInput;
    const int count = input ? audioInputBuses_ : audioOutputBuses_;
    const int limit = input ? init.inputsCount : init.outputsCount;
    auto& process = input ? processInputs_ : processOutputs_;
    auto& flush = input ? flushInputs_ : flushOutputs_;
    int& total = input ? totalInputChannels_ : totalOutputChannels_;
    // The total counts the channels of inactive buses as well, because SetUpChunkPointers walks
    // through all buses with one running channel number.
    total = 0;
    for (int i = 0; i < count; ++i) {
      const VST3BusConfig& bus = entry[static_cast<std::size_t>((input ? 0 : audioInputBuses_) + i)];
      // Switches off a bus that begins at or past the number of channels the host supplies; a
      // negative limit means no limit. With two stereo buses and a limit of 2 the second is off,
      // while a limit of 3 leaves it on because its first channel is still supplied.
      const bool active = bus.active && !(limit >= 0 && total >= limit);
      component_->activateBus(kAudio, direction, i, active);
      const int n = BitCount(bus.arrangement);
      // channelPointers_ owns these arrays and the bus structures only point to them. Blocks and
      // flushes have separate arrays, so a flush does not overwrite the pointers of a block. At
      // least one slot is allocated even for a bus without channels.
      channelPointers_.push_back(std::make_unique<float*[]>(static_cast<std::size_t>(std::max(1, n))));
      process[static_cast<std::size_t>(i)].numChannels = n;
      process[static_cast<std::size_t>(i)].channelBuffers32 = channelPointers_.back().get();
      channelPointers_.push_back(std::make_unique<float*[]>(static_cast<std::size_t>(std::max(1, n))));
      flush[static_cast<std::size_t>(i)].numChannels = n;
      flush[static_cast<std::size_t>(i)].channelBuffers32 = channelPointers_.back().get();
      total += n;
    }
  }
  flushSilence_.assign(static_cast<std::size_t>(totalInputChannels_ + totalOutputChannels_) * kFlushSamples,
                       0.0f);
  // Input channel k and output channel k share scratch stream k, so the larger of the two totals
  // is enough. Each stream holds one chunk of GetBlockSize() samples, which Process never exceeds
  // in a call.
  scratch_.resize(static_cast<std::size_t>(std::max(totalInputChannels_, totalOutputChannels_)));
  latencyCompensator_.Initialize(0, std::min(totalInputChannels_, totalOutputChannels_));
  for (DSP::CDynamicAudioStream& stream : scratch_) stream.SetSamplesCount(blockSize, false);
  component_->setActive(true);
  StartProcess();
  // The latency is asked for only now, because a plug-in may not know it until it has been set up
  // and activated.
  latencyCompensator_.Initialize(GetLatency(), -1);
  initialized_ = true;
  _ExitProcessCall();
}

// The exchange makes a repeated start do nothing, so setProcessing(true) and setProcessing(false)
// reach the plug-in in turn. StopProcess does the same for the other direction.
void CVST3AudioProcessor::StartProcess() {
  if (started_.exchange(true)) return;
  if (processor_) processor_->setProcessing(true);
}

void CVST3AudioProcessor::StopProcess() {
  if (!started_.exchange(false)) return;
  if (processor_) processor_->setProcessing(false);
}

// Bypass and automation

void CVST3AudioProcessor::SetBypass(bool bypass) {
  const bool before = bypassed_.exchange(bypass);
  if (bypassParamIndex_ >= 0 && controller_) {
    CVST3HostParamAdapter& parameter = params_->GetParam(bypassParamIndex_);
    parameter.SetValue(bypass ? parameter.GetInfo().GetMax() : parameter.GetInfo().GetMin());
  }
  // The flag is read again and not assumed to equal the argument, since OnVST3BypassChanged may
  // set it from the controller's value in the meantime. Listeners are notified only if the state
  // at the end differs from the one at the start.
  if (bypassed_.load() != before) bypassChangedEvent_.Notify();
}

// Follows the plug-in's own bypass parameter. A normalized value above 0.5 counts as bypassed,
// exactly 0.5 does not. No event is sent if the flag already has this state.
void CVST3AudioProcessor::OnVST3BypassChanged() {
  if (bypassParamIndex_ < 0 || !controller_) return;
  const bool bypassed = controller_->getParamNormalized(params_->GetParamIDForIndex(bypassParamIndex_)) > 0.5;
  if (bypassed_.exchange(bypassed) != bypassed) bypassChangedEvent_.Notify();
}

// Only published parameters can be automated, so the limit is GetCount() and not the total count.
// Other indexes are ignored.
void CVST3AudioProcessor::AutomateParameter(int index, double value) {
  if (index < 0 || index >= params_->GetCount()) return;
  params_->GetParam(index).VST3SetValueNoAutomation(value);
}

// Parameter changes

IParameterChanges* CVST3AudioProcessor::ComputeInputParameterChanges(bool all) {
  inputChanges_->clearQueue();
  IParameterChanges* result = nullptr;
  for (int i = 0; i < params_->GetTotalParamsCount(); ++i) {
    const double value = params_->GetNormalizedValue(i);
    double& last = lastValues_[static_cast<std::size_t>(i)];
    // Written as two comparisons so that a NaN on either side counts as unchanged.
    if (!all && !(value < last) && !(last < value)) continue;
    last = value;
    int32 queueIndex = 0;
    IParamValueQueue* queue = inputChanges_->addParameterData(params_->GetParamIDForIndex(i), queueIndex);
    int32 pointIndex = 0;
    if (queue && queue->addPoint(0, value, pointIndex) == kResultOk) result = inputChanges_;
  }
  return result;
}

// Takes over what the plug-in changed during a process call. Only the last point of each queue
// matters, as it is the value in force at the end. The range test is written so that a NaN fails
// it too. The list is cleared at the end so that the next call starts empty.
void CVST3AudioProcessor::TakeOutputChanges() {
  const int32 queues = outputChanges_->getParameterCount();
  for (int32 q = 0; q < queues; ++q) {
    IParamValueQueue* queue = outputChanges_->getParameterData(q);
    if (!queue) continue;
    const int32 points = queue->getPointCount();
    int32 offset = 0;
    ParamValue value = 0;
    if (points <= 0 || queue->getPoint(points - 1, offset, value) != kResultOk ||
        !(value >= 0.0 && value <= 1.0))
      continue;
    const int index = params_->GetParamIndexForID(queue->getParameterId());
    if (index < 0 || index >= params_->GetTotalParamsCount()) continue;
    // The plug-in's own value: not an edit to hand back to it.
    lastValues_[static_cast<std::size_t>(index)] = value;
    params_->OnOutputValue(index, value);
  }
  outputChanges_->clearQueue();
}

// Runs the plug-in's process call just to hand over parameter changes. If no blocks are coming it
// gets one sample of silence, otherwise a call with 0 samples and null channel pointers, which
// does not move its audio on. The callers here hold the processing lock.
void CVST3AudioProcessor::FlushCall(IParameterChanges* changes, ProcessContext& context) {
  ProcessData data{};
  data.processMode = kRealtime;
  data.symbolicSampleSize = kSample32;
  // Silence only once Initialize sized it for every channel of the flush arrays.
  int channels = 0;
  for (const auto& bus : flushInputs_) channels += bus.numChannels;
  for (const auto& bus : flushOutputs_) channels += bus.numChannels;
  const bool silence =
      !blocks_.load() && flushSilence_.size() >= static_cast<std::size_t>(channels) * kFlushSamples;
  data.numSamples = silence ? kFlushSamples : 0;
  data.numInputs = audioInputBuses_;
  data.numOutputs = audioOutputBuses_;
  // Gives each channel its own piece of flushSilence_. Two inputs and two outputs use samples 0 to
  // 3. The zeros are written anew each time because the plug-in writes its output into the same
  // buffer.
  float* run = flushSilence_.data();
  for (auto* buses : {&flushInputs_, &flushOutputs_}) {
    for (auto& bus : *buses) {
      for (int c = 0; c < bus.numChannels; ++c) {
        bus.channelBuffers32[c] = silence ? run : nullptr;
        if (!silence) continue;
        std::fill_n(run, kFlushSamples, 0.0f);
        run += kFlushSamples;
      }
    }
  }
  data.inputs = flushInputs_.empty() ? nullptr : flushInputs_.data();
  data.outputs = flushOutputs_.empty() ? nullptr : flushOutputs_.data();
  data.inputParameterChanges = changes;
  data.outputParameterChanges = outputChanges_;
  data.inputEvents = inputEvents_;
  data.outputEvents = outputEvents_;
  data.processContext = &context;
  processor_->process(data);
  // Events sent outside a block have no block to go with.
  outputEvents_->clear();
  TakeOutputChanges();
}

// Flushes outside a block, so no transport is at hand and the context carries only the sample rate
// and the system time.
void CVST3AudioProcessor::UpdateProcessorWithParamChanges(IParameterChanges* changes) {
  if (!processor_) return;
  ProcessContext context{};
  context.sampleRate = sampleRate_;
  context.systemTime = SystemTimeNanoseconds();
  context.state = ProcessContext::kSystemTimeValid;
  FlushCall(changes, context);
}

// Sends waiting edits at once and waits for the lock if a block is running, while OnBgTimer gives
// up until its next tick.
void CVST3AudioProcessor::FlushPendingEdits() {
  if (!initialized_ || !processor_) return;
  processingLock_.Lock();
  if (IParameterChanges* changes = ComputeInputParameterChanges(false))
    UpdateProcessorWithParamChanges(changes);
  processingLock_.UnLock();
}

// Sends parameter edits while no blocks come; as long as blocks run, Process carries the edits
// itself. Each tick takes the activity mark left by process calls. If it was set, the idle count
// starts again, and if not, the count grows until the blocks are held to have stopped.
void CVST3AudioProcessor::OnBgTimer() {
  if (!initialized_) return;
  if (activity_.exchange(false)) {
    idleTicks_ = 0;
    if (processing_) return;
  } else if (!processing_) {
    idleTicks_ = 0;
  } else {
    ++idleTicks_;
    // The tenth quiet tick gives 10 * 150 = 1500 ms and reaches the limit. If the lock is busy the
    // count is kept and the next tick tries again. Clearing blocks_ makes later flushes use a
    // sample of silence, and this same tick goes on to send waiting edits.
    if (idleTicks_ * kTimerMilliseconds >= kIdleMilliseconds && processingLock_.TryLock()) {
      idleTicks_ = 0;
      processing_ = false;
      blocks_ = false;
      processingLock_.UnLock();
    }
    if (processing_) return;
  }
  if (!processingLock_.TryLock()) return;
  // Checked again under the lock, because a block may have begun since the test above and then has
  // taken the edits along itself.
  if (!processing_) {
    if (IParameterChanges* changes = ComputeInputParameterChanges(false))
      UpdateProcessorWithParamChanges(changes);
  }
  processingLock_.UnLock();
}

// Transport

void CVST3AudioProcessor::TransportToContext(const DSP::ITransportInfo* transport,
                                             ProcessContext& context) const {
  context = ProcessContext{};
  context.sampleRate = sampleRate_;
  if (transport) {
    context.state = ProcessContext::kProjectTimeMusicValid | ProcessContext::kTempoValid |
                    ProcessContext::kBarPositionValid | ProcessContext::kTimeSigValid;
    context.projectTimeSamples = transport->GetPositionInSamples();
    context.tempo = transport->GetTempo();
    context.timeSigNumerator = transport->GetTimeSignatureTopValue();
    context.timeSigDenominator = transport->GetTimeSignatureBottomValue();
    context.projectTimeMusic = transport->GetPositionInQuarterNotes();
    context.barPositionMusic = transport->GetCurrentMeasureDownBeat();
    if (transport->IsPlaying()) context.state |= ProcessContext::kPlaying;
    if (transport->IsRecording()) context.state |= ProcessContext::kRecording;
    if (transport->IsLooping()) {
      context.cycleStartMusic = transport->GetLoopStart();
      context.cycleEndMusic = transport->GetLoopEnd();
      context.state |= ProcessContext::kCycleActive | ProcessContext::kCycleValid;
    }
  }
  context.systemTime = SystemTimeNanoseconds();
  context.state |= ProcessContext::kSystemTimeValid;
}

// Moves the context on by one chunk, so that the next chunk of the same block does not repeat the
// first one's time. Positions move only while playing or recording, but the system time moves in
// any case: 480 samples at 48 kHz add 10,000,000 ns. A rate of 1 or less skips the steps that
// divide by it.
void CVST3AudioProcessor::AdvanceContext(ProcessContext& context, int samples) const {
  const double rate = context.sampleRate;
  if (context.state & (ProcessContext::kPlaying | ProcessContext::kRecording)) {
    context.projectTimeSamples += samples;
    if (rate > 1) {
      const double q = samples / rate * context.tempo;
      double barLength = 0;
      if (context.timeSigDenominator != 0) {
        // The bar length is in quarter notes: 3/4 and 6/8 both give 3.
        barLength = context.timeSigNumerator * 4.0 / context.timeSigDenominator;
        context.projectTimeMusic += q / (15.0 * context.timeSigDenominator);
      } else {
        barLength = context.timeSigNumerator;
        context.projectTimeMusic += q / 60.0;
      }
      if (barLength > 0 && std::isfinite(context.projectTimeMusic)) {
        // Moves the bar start up to the last bar line not after the position. With bars of 4
        // quarters, a start of 4 and a position of 8.01 lead to 8, where the loop ends because 12
        // is still ahead. An infinite position is kept out above, as the loop would not reach it.
        while (context.barPositionMusic + barLength <= context.projectTimeMusic) {
          const double next = context.barPositionMusic + barLength;
          // At very large positions adding a bar no longer changes the double, and without this
          // test the loop would not end.
          if (next == context.barPositionMusic) break;
          context.barPositionMusic = next;
        }
      }
    }
  }
  // The step is added as an integer: a double sum would lose nanoseconds once
  // the clock passes 2^53.
  if (rate > 1) context.systemTime += static_cast<int64>(samples / rate * 1e9);
}

// Blocks

void CVST3AudioProcessor::SetUpChunkPointers(const DSP::FilterProcessData& data, int offset, int count) {
  const int inputStreams = data.inputs ? data.inputs->GetCount() : 0;
  int g = 0;
  for (auto& bus : processInputs_) {
    for (int c = 0; c < bus.numChannels; ++c, ++g) {
      DSP::CDynamicAudioStream& scratch = scratch_[static_cast<std::size_t>(g)];
      if (g < inputStreams) {
        const DSP::IAudioStream& stream = data.inputs->Item(g);
        const float* samples = stream.GetSamples();
        if (samples && stream.GetIncrement() == 1) {
          // The VST3 bus structure has no const form for input buffers, hence the cast.
          bus.channelBuffers32[c] = const_cast<float*>(samples) + offset;
          continue;
        }
        float* target = scratch.GetSamples();
        const int increment = stream.GetIncrement();
        // Gathers a strided stream into contiguous samples. With an increment of 2 and an offset
        // of 512, sample 3 is read from index (512 + 3) * 2 = 1030. A stream without samples gives
        // silence.
        for (int s = 0; s < count; ++s) target[s] = samples ? samples[(offset + s) * increment] : 0.0f;
      } else if (inputStreams == 1 && data.inputs->Item(0).GetSamples()) {
        // A mono input feeds every channel of the plug-in.
        const DSP::IAudioStream& stream = data.inputs->Item(0);
        const int increment = stream.GetIncrement();
        float* target = scratch.GetSamples();
        for (int s = 0; s < count; ++s) target[s] = stream.GetSamples()[(offset + s) * increment];
      } else {
        std::fill_n(scratch.GetSamples(), count, 0.0f);
      }
      bus.channelBuffers32[c] = scratch.GetSamples();
    }
  }
  const int outputStreams = data.outputs ? data.outputs->GetCount() : 0;
  g = 0;
  for (auto& bus : processOutputs_) {
    for (int c = 0; c < bus.numChannels; ++c, ++g) {
      // Output channels without a contiguous host stream write to scratch. CopyBackChunk later
      // moves them to the host if there is a stream to take them, and otherwise they are dropped.
      if (g < outputStreams) {
        DSP::IAudioStream& stream = data.outputs->Item(g);
        if (stream.GetIncrement() == 1 && stream.GetSamples()) {
          bus.channelBuffers32[c] = stream.GetSamples() + offset;
          continue;
        }
      }
      bus.channelBuffers32[c] = scratch_[static_cast<std::size_t>(g)].GetSamples();
    }
  }
}

// Spreads scratch output to the host streams that have an increment other than 1. The first test
// must match the one in SetUpChunkPointers: contiguous streams were written directly, and copying
// scratch over them would destroy the output.
void CVST3AudioProcessor::CopyBackChunk(const DSP::FilterProcessData& data, int offset, int count) {
  if (!data.outputs) return;
  for (int k = 0; k < std::min(data.outputs->GetCount(), totalOutputChannels_); ++k) {
    DSP::IAudioStream& stream = data.outputs->Item(k);
    if (stream.GetIncrement() == 1 && stream.GetSamples()) continue;
    float* target = stream.GetSamples();
    if (!target || stream.GetIncrement() == 0) continue;
    const float* source = scratch_[static_cast<std::size_t>(k)].GetSamples();
    for (int s = 0; s < count; ++s) target[(offset + s) * stream.GetIncrement()] = source[s];
  }
}

// Sets changes to the list only once a point is really in it, so that a chunk without changes
// passes null to the plug-in.
void CVST3AudioProcessor::AddPoint(ParamID id, int offset, double value, IParameterChanges*& changes) {
  int32 queueIndex = 0;
  IParamValueQueue* queue = inputChanges_->addParameterData(id, queueIndex);
  int32 pointIndex = 0;
  if (queue && queue->addPoint(offset, value, pointIndex) == kResultOk) changes = inputChanges_;
}

// Hands the MIDI events of one chunk to the plug-in: notes and note pressure as VST3 events,
// controllers and program changes as parameter points. The points join the edits already collected
// in inputChanges_ for this chunk.
void CVST3AudioProcessor::DeliverMIDI(const DSP::FilterProcessData& data, int offset, int count,
                                      IParameterChanges*& changes) {
  using namespace MIDI;
  const int total = std::min(data.midiInput->GetCount(), kMaxEvents);
  for (int e = 0; e < total; ++e) {
    const IConstMIDIEvent& event = data.midiInput->Item(e);
    const double t = event.GetTimeStamp();
    // The range includes its start but not its end, so an event on a chunk border goes to one
    // chunk only. With chunks of 512, time 512 belongs to the second, at local offset 0. Written
    // with a negation, the test also drops a NaN time.
    if (!(t >= offset && t < offset + count) || t >= data.samplesCount) continue;
    const double local = t - offset;
    Event vstEvent{};
    // Controller messages convert to the legacy type, which VST3 uses for output from a plug-in.
    // They are turned down here and reach the plug-in through its parameters below.
    if (OmberExt::VST3Plugin::VST3Utils::FromMIDIEvent(event, vstEvent) &&
        vstEvent.type != Event::kLegacyMIDICCOutEvent) {
      vstEvent.sampleOffset = static_cast<int32>(local);
      inputEvents_->addEvent(vstEvent);
      continue;
    }
    const int channel = MIDIEventServices::GetChannel(event) - 1;
    const auto pointOffset = static_cast<int32>(local);
    int controllerNumber = -1;
    double value = 0;
    switch (MIDIEventServices::GetType(event)) {
      case MIDIEvent::kControlChange:
        controllerNumber = MIDIEventServices::GetCCNumber(event);
        value = MIDIEventServices::GetCCValue(event) / 127.0;
        break;
      case MIDIEvent::kChannelAfterTouch:
        controllerNumber = kAfterTouch;
        value = MIDIEventServices::GetChannelAfterTouchValue(event) / 127.0;
        break;
      case MIDIEvent::kPitchWheel:
        controllerNumber = kPitchBend;
        // Maps the wheel's range from -8192 to 8191 onto 0 up to just below 1, with the centre 0
        // at exactly 0.5.
        value = (MIDIEventServices::GetPitchWheelValue(event) + 8192) / 16384.0;
        break;
      // Looks up the unit that belongs to this channel of the first event bus and sets its program
      // change parameters. controllerNumber stays -1 in this case, so the controller mapping
      // further down is skipped.
      case MIDIEvent::kProgramChange: {
        if (!controller_) break;
        void* unitInfoPointer = nullptr;
        if (controller_->queryInterface(IUnitInfo::iid.data(), &unitInfoPointer) != kResultOk ||
            !unitInfoPointer)
          break;
        auto* unitInfo = static_cast<IUnitInfo*>(unitInfoPointer);
        UnitID unit = 0;
        if (unitInfo->getUnitByBus(kEvent, kInput, 0, channel, unit) == kResultOk) {
          const int program = MIDIEventServices::GetProgramNumber(event);
          const int32 parameters = controller_->getParameterCount();
          for (int32 j = 0; j < parameters; ++j) {
            ParameterInfo info{};
            // A step count below 1 is skipped because it is the divisor below, and a program above
            // it would give a value past 1.
            if (controller_->getParameterInfo(j, info) != kResultOk || info.unitId != unit ||
                !(info.flags & ParameterInfo::kIsProgramChange) || info.stepCount < 1 ||
                program > info.stepCount)
              continue;
            // stepCount is the highest program index, so with 127 steps program 127 gives 1.0 and
            // program 0 gives 0.
            AddPoint(info.id, pointOffset, static_cast<double>(program) / info.stepCount, changes);
          }
        }
        unitInfo->release();
        break;
      }
      default:
        break;
    }
    if (controllerNumber < 0 || !midiMapping_ || eventInputBuses_ < 1) continue;
    // The mapping is asked for each event bus, since one controller may drive a different
    // parameter on each. A bus without an assignment adds nothing.
    for (int bus = 0; bus < eventInputBuses_; ++bus) {
      ParamID id = 0;
      if (midiMapping_->getMidiControllerAssignment(
              bus, static_cast<int16>(channel), static_cast<CtrlNumber>(controllerNumber), id) == kResultOk)
        AddPoint(id, pointOffset, value, changes);
    }
  }
}

// Runs one host block: collects edits, handles the host's own bypass, then calls the plug-in chunk
// by chunk and passes its events, parameter values and audio back. After Disconnect it leaves the
// output untouched.
void CVST3AudioProcessor::Process(const DSP::FilterProcessData& data) {
  _EnterProcessCall();
  if (!processor_) {
    _ExitProcessCall();
    return;
  }
  blocks_ = true;
  const int n = std::max(0, data.samplesCount);
  // Taken before the bypass test so that edits made during bypass still reach the plug-in through
  // FlushCall.
  IParameterChanges* changes = ComputeInputParameterChanges(false);
  // Without a bypass parameter the host bypasses through the latency compensator and the plug-in
  // does not get the audio. The compensator is given the blocks while bypass is off as well. With
  // a bypass parameter the plug-in always gets the block and does its own bypass.
  if (bypassParamIndex_ < 0) {
    latencyCompensator_.SetLatency(GetLatency());
    if (bypassed_) {
      latencyCompensator_.Process(data);
      if (changes) {
        TransportToContext(data.transportInfo, context_);
        FlushCall(changes, context_);
      }
      _ExitProcessCall();
      return;
    }
    latencyCompensator_.RollBuffer(data);
  }
  // Blocks past the announced maximum are given in calls of that size.
  const int chunkLimit = GetBlockSize();
  TransportToContext(data.transportInfo, context_);
  ProcessData process{};
  process.processMode = kRealtime;
  process.symbolicSampleSize = kSample32;
  process.numInputs = audioInputBuses_;
  process.numOutputs = audioOutputBuses_;
  process.inputs = processInputs_.empty() ? nullptr : processInputs_.data();
  process.outputs = processOutputs_.empty() ? nullptr : processOutputs_.data();
  process.outputParameterChanges = outputChanges_;
  process.inputEvents = inputEvents_;
  process.outputEvents = outputEvents_;
  process.processContext = &context_;
  int done = 0;
  // A block of 1200 samples with a limit of 512 gives chunks of 512, 512 and 176. The body runs
  // once even for an empty block, so parameter changes are still delivered.
  do {
    const int chunk = std::min(n - done, chunkLimit);
    if (!scratch_.empty()) SetUpChunkPointers(data, done, chunk);
    if (data.midiInput) DeliverMIDI(data, done, chunk, changes);
    process.inputParameterChanges = changes;
    process.numSamples = chunk;
    processor_->process(process);
    // Events and changes are relative to this chunk, so they are cleared before the next one or
    // the plug-in would get them twice. Setting changes to null leaves later chunks only the
    // points that DeliverMIDI adds for them.
    inputEvents_->clear();
    inputChanges_->clearQueue();
    changes = nullptr;
    if (data.midiOutput) {
      for (int e = 0; e < outputEvents_->getEventCount(); ++e) {
        MIDI::CMIDIEvent midi;
        if (const Event* event = outputEvents_->getEventByIndex(e);
            event && OmberExt::VST3Plugin::VST3Utils::ToMIDIEvent(*event, midi)) {
          // The plug-in counts event times from the start of the chunk. In a third chunk after two
          // of 512, an event at 10 becomes 1034 in the block.
          midi.SetTimeStamp(midi.GetTimeStamp() + done);
          data.midiOutput->WriteEvent(midi);
        }
      }
    }
    outputEvents_->clear();
    TakeOutputChanges();
    if (!scratch_.empty()) CopyBackChunk(data, done, chunk);
    AdvanceContext(context_, chunk);
    done += chunk;
  } while (done < n);
  // Output streams past the plug-in's channels: a copy of a mono output, else silence.
  if (data.outputs) {
    // Runs after the last chunk because the mono copy reads the first host stream, which is
    // complete only once CopyBackChunk has handled all of them.
    for (int k = totalOutputChannels_; k < data.outputs->GetCount(); ++k) {
      DSP::IAudioStream& stream = data.outputs->Item(k);
      float* target = stream.GetSamples();
      const int increment = stream.GetIncrement();
      if (!target || increment == 0) continue;
      const DSP::IAudioStream& first = data.outputs->Item(0);
      for (int s = 0; s < n; ++s)
        target[s * increment] = totalOutputChannels_ == 1 && first.GetSamples()
                                    ? first.GetSamples()[s * first.GetIncrement()]
                                    : 0.0f;
    }
  }
  _ExitProcessCall();
}

}  // namespace Omber::Audio::VST3Host

namespace OmberExt::VST3Plugin::VST3Utils {

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace Omber::Audio::MIDI;

// Converts one MIDI event and returns false for types it does not handle. MIDI channels count from
// 1 here and VST3 channels from 0. Fractional times are cut to whole samples; DeliverMIDI then
// replaces the offset with one relative to its chunk.
bool FromMIDIEvent(const IConstMIDIEvent& event, Event& result) {
  result = Event{};
  result.sampleOffset = static_cast<int32>(event.GetTimeStamp());
  const int channel = MIDIEventServices::GetChannel(event) - 1;
  // Fills in a controller style event and returns true, so that the cases below can return its
  // result directly.
  const auto legacy = [&](int controlNumber, int value, int value2) {
    result.type = Event::kLegacyMIDICCOutEvent;
    result.midiCCOut.controlNumber = static_cast<uint8>(controlNumber);
    result.midiCCOut.channel = static_cast<int8>(channel);
    result.midiCCOut.value = static_cast<int8>(value);
    result.midiCCOut.value2 = static_cast<int8>(value2);
    return true;
  };
  switch (MIDIEventServices::GetType(event)) {
    case MIDIEvent::kNoteOn:
      result.type = Event::kNoteOnEvent;
      result.noteOn.channel = static_cast<int16>(channel);
      result.noteOn.pitch = static_cast<int16>(MIDIEventServices::GetNote(event));
      result.noteOn.velocity = static_cast<float>(MIDIEventServices::GetNoteVelocity(event) / 127.0);
      return true;
    case MIDIEvent::kNoteOff:
      result.type = Event::kNoteOffEvent;
      result.noteOff.channel = static_cast<int16>(channel);
      result.noteOff.pitch = static_cast<int16>(MIDIEventServices::GetNote(event));
      result.noteOff.velocity = static_cast<float>(MIDIEventServices::GetNoteVelocity(event) / 127.0);
      return true;
    case MIDIEvent::kNoteAfterTouch:
      result.type = Event::kPolyPressureEvent;
      result.polyPressure.channel = static_cast<int16>(channel);
      result.polyPressure.pitch = static_cast<int16>(MIDIEventServices::GetNote(event));
      result.polyPressure.pressure = static_cast<float>(MIDIEventServices::GetNoteVelocity(event) / 127.0);
      return true;
    case MIDIEvent::kControlChange:
      return legacy(MIDIEventServices::GetCCNumber(event), MIDIEventServices::GetCCValue(event), 0);
    case MIDIEvent::kProgramChange:
      return legacy(kCtrlProgramChange, MIDIEventServices::GetProgramNumber(event), 0);
    case MIDIEvent::kPitchWheel:
      // The two data bytes of the wheel are read directly, low 7 bits first, so the event must
      // hold at least 3 bytes.
      if (event.GetSize() < 3 || !event.GetData()) return false;
      return legacy(kPitchBend, event.GetData()[1], event.GetData()[2]);
    case MIDIEvent::kChannelAfterTouch:
      return legacy(kAfterTouch, MIDIEventServices::GetChannelAfterTouchValue(event), 0);
    default:
      return false;
  }
}

namespace {

// Turns a 0 to 1 value into 0 to 127, rounding to the nearest: 0.5 gives 63.5 and so 64. Values
// that FromMIDIEvent made by dividing by 127 come back unchanged. NaN is handled first because
// converting it to int is undefined.
int ToMIDIValue(float value) {
  if (std::isnan(value)) return 0;
  const double x = std::clamp(static_cast<double>(value) * 127.0, 0.0, 127.0);
  return static_cast<int>(std::floor(x + 0.5));
}

int ToNote(int16 pitch) {
  return std::clamp<int>(pitch, 0, 127);
}

}  // namespace

// The reverse of FromMIDIEvent for events from the plug-in. On false the result may already have
// been changed, so the caller must not use it; Process writes an event only on true.
bool ToMIDIEvent(const Event& event, IMIDIEvent& result) {
  result.SetTimeStamp(event.sampleOffset);
  // Makes room for a status byte and two data bytes before the cases below write into the data.
  result.SetSize(3);
  int channel = -1;
  switch (event.type) {
    case Event::kNoteOnEvent:
      MIDIEventServices::SetType(result, MIDIEvent::kNoteOn);
      MIDIEventServices::SetNote(result, ToNote(event.noteOn.pitch));
      MIDIEventServices::SetNoteVelocity(result, ToMIDIValue(event.noteOn.velocity));
      channel = event.noteOn.channel;
      break;
    case Event::kNoteOffEvent:
      MIDIEventServices::SetType(result, MIDIEvent::kNoteOff);
      MIDIEventServices::SetNote(result, ToNote(event.noteOff.pitch));
      MIDIEventServices::SetNoteVelocity(result, ToMIDIValue(event.noteOff.velocity));
      channel = event.noteOff.channel;
      break;
    case Event::kPolyPressureEvent:
      MIDIEventServices::SetType(result, MIDIEvent::kNoteAfterTouch);
      MIDIEventServices::SetNote(result, ToNote(event.polyPressure.pitch));
      MIDIEventServices::SetNoteVelocity(result, ToMIDIValue(event.polyPressure.pressure));
      channel = event.polyPressure.channel;
      break;
    case Event::kLegacyMIDICCOutEvent: {
      const LegacyMIDICCOutEvent& cc = event.midiCCOut;
      channel = cc.channel;
      // Numbers up to 127 are ordinary MIDI controllers. Those above are VST3's additions for
      // messages of other types, and each is turned back into its own message.
      if (cc.controlNumber <= 127) {
        MIDIEventServices::SetType(result, MIDIEvent::kControlChange);
        MIDIEventServices::SetCCNumber(result, cc.controlNumber);
        MIDIEventServices::SetCCValue(result, cc.value);
      } else if (cc.controlNumber == kAfterTouch) {
        MIDIEventServices::SetType(result, MIDIEvent::kChannelAfterTouch);
        MIDIEventServices::SetChannelAfterTouchValue(result, cc.value);
      } else if (cc.controlNumber == kPitchBend || cc.controlNumber == kCtrlPolyPressure) {
        MIDIEventServices::SetType(
            result, cc.controlNumber == kPitchBend ? MIDIEvent::kPitchWheel : MIDIEvent::kNoteAfterTouch);
        // Both types carry two 7-bit data bytes: low and high part for the wheel, note and
        // pressure for note pressure. The mask keeps the top bit clear, which in MIDI marks a
        // status byte.
        result.GetData()[1] = static_cast<std::uint8_t>(cc.value & 0x7F);
        result.GetData()[2] = static_cast<std::uint8_t>(cc.value2 & 0x7F);
      } else if (cc.controlNumber == kCtrlProgramChange) {
        MIDIEventServices::SetType(result, MIDIEvent::kProgramChange);
        MIDIEventServices::SetProgramNumber(result, cc.value);
      } else {
        return false;
      }
      break;
    }
    default:
      return false;
  }
  // Goes back to channels counted from 1. A channel of 16 or more becomes 1, and a negative one
  // leaves the channel of the result as it is.
  if (channel >= 0) MIDIEventServices::SetChannel(result, channel < 16 ? channel + 1 : 1);
  return true;
}

}  // namespace OmberExt::VST3Plugin::VST3Utils
