/*
 * Runs an audio filter inside the host's real-time callback, translating between the host's raw
 * channel buffers and MIDI packets and the filter's streams, events and parameters. The exported
 * callback walks the host's instance contexts and passes each usable one to its algorithm object,
 * which cuts the host's block into slices of at most kMaxBlockSize samples. Each slice gathers its
 * MIDI, points the streams at the host's memory, runs the filter or its tail, then publishes
 * output values and latency. SetupMainIO has to come before Initialize, since the host's channel
 * counts decide which filter configuration is picked and how channels are routed afterwards.
 */
#include <Omber/Audio/DSP/ProcessInfoUtils.h>
#include <Omber/Audio/Plugin/AudioPluginUtils.h>
#include <Plugins/AAX/AAXPluginAlgo.h>
#include <Plugins/AAX/AAXTransportInfo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace OmberExt::AAXPlugin {

namespace DSP = Omber::Audio::DSP;
namespace MIDI = Omber::Audio::MIDI;
using Omber::Audio::Plugin::CMIDICCMessageData;

namespace {

// A bus the configuration lacks counts as 0 pins, so callers may ask for bus 1, the side chain,
// without checking that it exists.
int InputBusPins(const DSP::IIOConfiguration& configuration, int bus) {
  const auto& busses = configuration.GetInputBussesInfo();
  return bus < busses.GetCount() ? busses.Item(bus).GetPinsCount() : 0;
}

// The largest pin counts of the process information and its configurations.
void MaxPins(const DSP::IProcessInfo& info, int& inputs, int& outputs) {
  inputs = info.GetInputsInfo().GetCount();
  outputs = info.GetOutputsInfo().GetCount();
  const auto& list = info.GetIOConfigurations();
  for (int c = 0; c < list.GetCount(); ++c) {
    inputs = std::max(inputs, list.Item(c).GetInputsInfo().GetCount());
    outputs = std::max(outputs, list.Item(c).GetOutputsInfo().GetCount());
  }
}

// Residue up to 1e-10 (-200 dB relative to 1.0) counts as silence, so a decaying signal need not
// reach exact zero. An empty range is silent.
bool IsSilent(const float* samples, int count) {
  for (int i = 0; i < count; ++i)
    if (std::fabs(samples[i]) > 1e-10f) return false;
  return true;
}

}  // namespace

// The host passes an array of context pointers, with instancesEnd one past the last. The algorithm
// field is itself a pointer to a pointer, so both levels are checked, and an instance that is not
// set up is skipped without stopping the others.
void AAXPlugin_AlgorithmProcessFunction(void* const instancesBegin[], const void* instancesEnd) {
  if (instancesBegin == nullptr) return;
  for (void* const* instance = instancesBegin; instance < instancesEnd; ++instance) {
    const auto* context = static_cast<const AAXPlugin_Context*>(*instance);
    if (context == nullptr || context->algorithm == nullptr || *context->algorithm == nullptr) continue;
    (*context->algorithm)->Process(*context);
  }
}

// Event times are relative to the slice while the host counts from the start of its block, so the
// slice's offset is added back: an event at 6 in a slice starting at 1024 goes out at 1030.
// Negative times are moved to the slice's start, and fractions are cut off. At most 4 bytes are
// copied, which is what one packet holds.
bool CAAXMIDITarget::WriteEvent(const MIDI::IConstMIDIEvent& event) {
  if (node_ == nullptr) return false;
  AAX_CMidiPacket packet;
  const double stamp = std::max(0.0, event.GetTimeStamp()) + offset_;
  packet.mTimestamp = static_cast<std::uint32_t>(stamp);
  const int length = std::min(std::max(event.GetSize(), 0), 4);
  packet.mLength = static_cast<std::uint32_t>(length);
  if (event.GetData() != nullptr) std::memcpy(packet.mData, event.GetData(), static_cast<size_t>(length));
  packet.mIsImmediate = 0;
  return node_->PostMIDIPacket(&packet) == AAX_SUCCESS;
}

// Stops at the first event the host refuses; those before it stay posted. An empty list succeeds.
bool CAAXMIDITarget::WriteEvents(const Omber::Containers::IConstVector<MIDI::IConstMIDIEvent>& events) {
  bool result = true;
  for (int i = 0; i < events.GetCount(); ++i) {
    result = WriteEvent(events.Item(i));
    if (!result) break;
  }
  return result;
}

// The stream arrays are sized once, for the largest pin counts of all configurations, so that a
// later change of configuration needs no allocation while processing. ProcessSlice limits its
// counts to these sizes.
CAAXPluginAlgo::CAAXPluginAlgo(Omber::Audio::Plugin::CAudioPluginInternalsBase& internals,
                               CAAXPluginParamsAdapter& inputs, CAAXPluginConstParamsAdapter& outputs)
    : internals_(internals), inputs_(inputs), outputs_(outputs) {
  if (const DSP::IFilter* filter = internals.GetFilter())
    MaxPins(filter->GetProcessInfo(), inputStreamsCount_, outputStreamsCount_);
  inputStreams_ = std::make_unique<DSP::CAudioStream[]>(static_cast<size_t>(std::max(inputStreamsCount_, 1)));
  outputStreams_ =
      std::make_unique<DSP::CAudioStream[]>(static_cast<size_t>(std::max(outputStreamsCount_, 1)));
  // Together with the cap in _ProcessInputMIDIEvents, this keeps push_back from allocating during
  // a process call.
  midiEvents_.reserve(kMaxMIDIEvents);
}

void CAAXPluginAlgo::SetupMainIO(int inputChannels, int outputChannels) {
  hostInputs_ = std::max(inputChannels, 0);
  hostOutputs_ = std::max(outputChannels, 0);
}

// Returns the index of the first configuration whose main busses match the host's channel counts,
// or -1 when there is no filter, no configuration or no match. Only bus 0 is compared; side chains
// and further output busses don't affect the choice.
int CAAXPluginAlgo::_GetFilterIOConfigIndex() const {
  const DSP::IFilter* filter = internals_.GetFilter();
  if (filter == nullptr) return -1;
  const DSP::IProcessInfo& info = filter->GetProcessInfo();
  if (info.GetIOConfigurations().GetCount() == 0) return -1;
  const Omber::Core::Array<int> list =
      Omber::Audio::Plugin::AudioPluginUtils::FilterConfigurationsForProTools(info);
  for (int k = 0; k < list.GetCount(); ++k) {
    const int c = list[k];
    const DSP::IIOConfiguration& configuration = DSP::ProcessInfoUtils::GetActualConfiguration(info, c);
    const auto& inBusses = configuration.GetInputBussesInfo();
    const auto& outBusses = configuration.GetOutputBussesInfo();
    int in =
        inBusses.GetCount() > 0 ? inBusses.Item(0).GetPinsCount() : configuration.GetInputsInfo().GetCount();
    int out = outBusses.GetCount() > 0 ? outBusses.Item(0).GetPinsCount()
                                       : configuration.GetOutputsInfo().GetCount();
    // A side without pins takes the other side's count, because the host's track still has
    // channels there. A filter with 0 inputs and 2 outputs is thus compared as 2 in, 2 out and
    // fits a stereo track; one without any audio pins is taken as stereo.
    if (in == 0) in = out;
    if (out == 0) out = in;
    if (in == 0 && out == 0) in = out = 2;
    if (in == hostInputs_ && out == hostOutputs_) return c;
  }
  return -1;
}

void CAAXPluginAlgo::Initialize(double sampleRate, AAX_IController* controller, AAX_ITransport* transport) {
  sampleRate_ = sampleRate;
  controller_ = controller;
  transport_ = transport;
  const DSP::IFilter* filter = internals_.GetFilter();
  const int index = _GetFilterIOConfigIndex();
  int inputs = hostInputs_;
  int outputs = 0;
  if (filter != nullptr) {
    const DSP::IProcessInfo& info = filter->GetProcessInfo();
    // With no matching configuration, the process information itself serves as the configuration.
    const DSP::IIOConfiguration& configuration =
        index >= 0 ? DSP::ProcessInfoUtils::GetActualConfiguration(info, index)
                   : static_cast<const DSP::IIOConfiguration&>(info);
    sideChain_ = configuration.GetInputBussesInfo().GetCount() > 1;
    const auto& outBusses = configuration.GetOutputBussesInfo();
    if (outBusses.GetCount() > 0) {
      for (int b = 0; b < outBusses.GetCount(); ++b) outputs += outBusses.Item(b).GetPinsCount();
    } else {
      outputs = configuration.GetOutputsInfo().GetCount();
    }
    // Without input busses, the host's own channel count stays in use.
    if (configuration.GetInputBussesInfo().GetCount() > 0)
      inputs = InputBusPins(configuration, 0) + InputBusPins(configuration, 1);
  }
  DSP::FilterInitData init;
  init.resetToDefaults = true;
  init.maxBlockSize = kMaxBlockSize;
  init.maxDerivatives = 1;
  init.ioConfigIndex = index;
  init.inputsCount = inputs;
  init.outputsCount = outputs;
  internals_.Initialize(sampleRate, init);
  // May exceed the host's main output count when the filter has more output busses: with 2 host
  // channels and three stereo busses it becomes 6.
  outputChannels_ = std::max(hostOutputs_, outputs);
  _UpdateLatency();
}

void CAAXPluginAlgo::Process(const AAXPlugin_Context& context) {
  const int samples = context.bufferLength != nullptr ? *context.bufferLength : 0;
  if (samples <= 0) return;
  const AAX_CMidiStream* midi = context.midiInput != nullptr ? context.midiInput->GetNodeBuffer() : nullptr;
  // If kMaxBlockSize were 1024, a block of 2500 samples would run as slices of 1024, 1024 and 452
  // at offsets 0, 1024 and 2048, with only the third marked as last.
  for (int offset = 0; offset < samples; offset += kMaxBlockSize) {
    const int count = std::min(kMaxBlockSize, samples - offset);
    ProcessSlice(context, midi, offset, count, offset + count >= samples);
  }
}

void CAAXPluginAlgo::ProcessSlice(const AAXPlugin_Context& context, const AAX_CMidiStream* midi, int offset,
                                  int count, bool last) {
  Omber::Audio::Plugin::CAudioPluginInternalsBase& internals = internals_;
  // Paired with ExitProcessCall at the end; an early return added in between would leave the call
  // open.
  internals.EnterProcessCall();
  const int sideChainIndex =
      sideChain_ && context.sideChainChannel != nullptr ? *context.sideChainChannel : 0;
  _ProcessInputMIDIEvents(midi, offset, count, last);
  internals.HandleInputMIDIEndCapture(count);
  // Input parameter 0 is the bypass switch, on above 0.5.
  internals.GetBypassManager().Bypass(inputs_.GetCount() > 0 && inputs_.Adapter(0).GetValue() > 0.5);

  DSP::IFilter* filter = internals.GetFilter();
  const DSP::IIOConfiguration* configuration =
      filter != nullptr ? &filter->GetCurrentIOConfiguration() : nullptr;
  const int inputCount =
      configuration != nullptr ? std::min(configuration->GetInputsInfo().GetCount(), inputStreamsCount_) : 0;
  const int outputCount = configuration != nullptr
                              ? std::min(configuration->GetOutputsInfo().GetCount(), outputStreamsCount_)
                              : 0;
  const int sideChainPins = configuration != nullptr ? InputBusPins(*configuration, 1) : 0;
  // A side chain index of 0 means that no side chain is connected.
  const bool useSideChain =
      sideChain_ && sideChainIndex != 0 && sideChainPins > 0 && context.inputs != nullptr;
  // The side chain's streams start at its bus's first pin.
  const int sideChainFirst =
      useSideChain ? configuration->GetInputBussesInfo().Item(1).GetFirstPin() : inputCount;
  // Main channels stop where the side chain's pins begin. With 1 host input, a stereo main bus and
  // side chain pins 2 and 3, pin 0 reads host channel 0, pin 1 reads zeros, and pins 2 and 3 both
  // read the one side chain channel.
  const int mainInputs = context.inputs != nullptr
                             ? std::min({hostInputs_, inputCount, useSideChain ? sideChainFirst : inputCount})
                             : 0;

  for (int i = 0; i < inputCount; ++i) {
    DSP::CAudioStream& stream = inputStreams_[static_cast<size_t>(i)];
    if (i < mainInputs)
      stream.SetSharedSamples(context.inputs[i] + offset, count, 0, 1);
    else if (useSideChain && i >= sideChainFirst && i < sideChainFirst + sideChainPins)
      stream.SetSharedSamples(context.inputs[sideChainIndex] + offset, count, 0, 1);
    else
      stream.SetSharedSamples(&zero_, count, 0, 0);
  }
  const int mainOutputs = context.outputs != nullptr ? std::min(outputChannels_, outputCount) : 0;
  for (int j = 0; j < outputCount; ++j) {
    DSP::CAudioStream& stream = outputStreams_[static_cast<size_t>(j)];
    if (j < mainOutputs)
      stream.SetSharedSamples(context.outputs[j] + offset, count, 0, 1);
    else
      stream.SetSharedSamples(&scratch_, count, 0, 0);
  }
  zero_ = 0.0f;

  // Has to be decided before the filter runs, since the host may use the same buffers for input
  // and output.
  bool silent = true;
  for (int i = 0; i < mainInputs && silent; ++i) silent = IsSilent(context.inputs[i] + offset, count);
  if (silent && useSideChain) silent = IsSilent(context.inputs[sideChainIndex] + offset, count);

  DSP::CAudioStreams inputs(inputCount, inputStreams_.get(), false);
  DSP::CAudioStreams outputs(outputCount, outputStreams_.get(), false);
  CAAXTransportInfo transport(transport_, internals.GetSampleRate().GetValue(), offset);
  CAAXMIDITarget midiTarget(context.midiOutput, offset);
  const DSP::IConstFilterPropertiesVariations* variations =
      internals.FillInputPropertiesVariations(count, nullptr);

  DSP::FilterProcessData data;
  data.inputs = &inputs;
  data.outputs = &outputs;
  data.samplesCount = count;
  data.propertiesVariations = variations;
  data.midiInput = &midiInput_;
  data.midiOutput = context.midiOutput != nullptr ? &midiTarget : nullptr;
  data.transportInfo = transport_ != nullptr ? &transport : nullptr;
  data.editorConnected = internals.IsEditorConnected() ? 1 : 0;

  internals.LockFilterState();
  // A filter without inputs would look silent here in each slice, as nothing sets the flag to
  // false, so it is excluded and processed normally; otherwise a generator would only ever get its
  // tail run.
  if (inputCount != 0 && silent)
    internals.GetBypassManager().ProcessFilterTail(data);
  else
    internals.GetBypassManager().ProcessFilter(data);
  internals.UnLockFilterState();

  internals.ElapseSamples(count);
  if (variations != nullptr) internals.RollVariations();
  _ProcessBypass(context, offset, count);
  _UpdateOutputValuesWhenElapsed(context.midiOutput);
  midiEvents_.clear();
  _UpdateLatency();
  internals.ExitProcessCall(count);
}

// Picks the packets whose time stamps fall into this slice and makes their times relative to it:
// with offset 1024, a stamp of 1030 becomes 6.
void CAAXPluginAlgo::_ProcessInputMIDIEvents(const AAX_CMidiStream* midi, int offset, int count, bool last) {
  if (midi == nullptr || midi->mBuffer == nullptr || midi->mBufferSize == 0) return;
  CMIDICCMessageData message;
  bool received = false;
  for (std::uint32_t p = 0; p < midi->mBufferSize; ++p) {
    const AAX_CMidiPacket& packet = midi->mBuffer[p];
    const std::int64_t stamp = packet.mTimestamp;
    // Later time stamps (and those past the block) belong to the last slice.
    if (stamp < offset || (!last && stamp >= offset + count)) continue;
    std::memcpy(inputEvent_.GetData(), packet.mData, sizeof(packet.mData));
    inputEvent_.SetSize(static_cast<int>(std::min<std::uint32_t>(packet.mLength, 4)));
    inputEvent_.SetTimeStamp(static_cast<double>(stamp - offset));
    // Events past the cap are not stored for the filter, but are still handed to
    // HandleInputMIDIEvent below.
    if (static_cast<int>(midiEvents_.size()) < kMaxMIDIEvents) midiEvents_.push_back(inputEvent_);
    // The call stands left of the || so that it runs for every packet, even after one has already
    // returned true.
    received = internals_.HandleInputMIDIEvent(inputEvent_, message) || received;
  }
  if (received) internals_.RecordLastCCMessage(message);
}

// Covers filters without output pins, which write no audio: the host's inputs are copied through,
// and output channels without an input are cleared. The user's bypass switch plays no part here.
void CAAXPluginAlgo::_ProcessBypass(const AAXPlugin_Context& context, int offset, int count) {
  DSP::IFilter* filter = internals_.GetFilter();
  if (filter == nullptr || context.outputs == nullptr) return;
  if (filter->GetCurrentIOConfiguration().GetOutputsInfo().GetCount() != 0) return;
  for (int j = 0; j < outputChannels_; ++j) {
    float* out = context.outputs[j] + offset;
    if (j < hostInputs_ && context.inputs != nullptr) {
      const float* in = context.inputs[j] + offset;
      // Buffers may be shared or overlap, hence the pointer test and memmove rather than memcpy.
      if (in != out) std::memmove(out, in, static_cast<size_t>(count) * sizeof(float));
    } else {
      std::memset(out, 0, static_cast<size_t>(count) * sizeof(float));
    }
  }
}

void CAAXPluginAlgo::_UpdateOutputValuesWhenElapsed(AAX_IMIDINode* midiOutput) {
  DSP::IOutputDataSync& sync = internals_.GetOutputDataSync();
  if (sync.ShouldComputeOutputData()) {
    sync.Reset();
    _UpdateOutputValues(midiOutput, true);
  }
  // A copy that did not succeed stays pending and is tried again on later slices, until
  // CopyOutputData returns true.
  if (internals_.IsOutputCopyPending()) internals_.SetOutputCopyPending(!internals_.CopyOutputData(false));
}

// Computes the filter's output values under the filter state lock, then sends each to its host
// parameter and, where one is assigned, as a MIDI message. Values are written as automation only
// if the caller asks for it and that output's setting allows it.
void CAAXPluginAlgo::_UpdateOutputValues(AAX_IMIDINode* midiOutput, bool automation) {
  DSP::IFilter* filter = internals_.GetFilter();
  if (filter == nullptr) return;
  internals_.LockFilterState();
  filter->ComputeOutputData();
  internals_.UnLockFilterState();
  const auto& values = filter->GetOutputParamsValues();
  auto& settings = internals_.GetMIDIController();
  const int count = std::min(outputs_.GetCount(), values.GetCount());
  for (int j = 0; j < count; ++j) {
    const double value = values.GetValue(j);
    if (automation && settings.OutputSetting(j).IsAutomationEnabled())
      outputs_.Adapter(j).SetValue(value);
    else
      outputs_.Adapter(j).SetValueNoAutomation(value);
    if (midiOutput != nullptr && internals_.FillMIDIEventForOutputParam(j, outputEvent_)) {
      AAX_CMidiPacket packet;
      packet.mTimestamp = 0;
      packet.mLength = 3;
      std::memcpy(packet.mData, outputEvent_.GetData(), sizeof(packet.mData));
      packet.mIsImmediate = 0;
      midiOutput->PostMIDIPacket(&packet);
    }
  }
  internals_.SetOutputCopyPending(!internals_.CopyOutputData(false));
}

// Republishes the values computed last, without computing new ones and without automation.
void CAAXPluginAlgo::UpdateOutputParamsFromTimer() {
  const DSP::IFilter* filter = internals_.GetFilter();
  if (filter == nullptr) return;
  const auto& values = filter->GetOutputParamsValues();
  const int count = std::min(outputs_.GetCount(), values.GetCount());
  for (int j = 0; j < count; ++j) outputs_.Adapter(j).SetValueNoAutomation(values.GetValue(j));
}

// Tells the host only about changes, as this runs after each slice. Without a controller latency_
// stays untouched, so the value is still reported once there is one.
void CAAXPluginAlgo::_UpdateLatency() {
  if (controller_ == nullptr) return;
  const int latency = internals_.GetBypassManager().GetFilterLatency();
  if (latency != latency_) {
    latency_ = latency;
    controller_->SetSignalLatency(latency);
  }
}

}  // namespace OmberExt::AAXPlugin
