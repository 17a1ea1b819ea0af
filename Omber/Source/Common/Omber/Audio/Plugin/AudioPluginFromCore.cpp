/*
 * Drives the plug-in internals through the processor interface: Initialize sizes the stream maps
 * and scratch buffers, StartProcess initialises the filter again, and Process maps the host's
 * streams, runs the filter and publishes its outputs. One parameter list, inputs first and then
 * outputs, is shared by three range views and by the internals. Blocks run between
 * EnterProcessCall and ExitProcessCall, which hold the process lock, and the filter-state lock is
 * taken inside it. Initialize has to come before the first StartProcess or Process, because only
 * it stores the sample rate and builds the maps.
 */
#include <Omber/Audio/DSP/AudioStreamsServices.h>
#include <Omber/Audio/Plugin/AudioPluginFromCore.h>

#include <algorithm>

namespace Omber::Audio::Plugin {

bool CPluginEditor::Open(void* parent) {
  const bool opened = gui_.Open(parent);
  gui_.Show(true);
  return opened;
}

// The ranges are made while the parameter list is still empty and become valid once the loop below
// has filled it in the same order. With 5 inputs and 2 outputs, outputs_.Item(0) is entry 5 and
// all_ covers 7.
CAudioPluginFromCore::CAudioProcessor::CAudioProcessor(CAudioPluginInternalsBase& internals)
    : internals_(internals),
      inputs_(parameters_, 0, internals.GetInputParamsInfo().GetCount()),
      outputs_(parameters_, internals.GetInputParamsInfo().GetCount(),
               internals.GetOutputParamsInfo().GetCount()),
      all_(parameters_, 0,
           internals.GetInputParamsInfo().GetCount() + internals.GetOutputParamsInfo().GetCount()) {
  init_.resetToDefaults = true;
  // The internals read a channel count of -1 as "take it from the filter's configuration".
  init_.maxBlockSize = -1;
  init_.maxDerivatives = 2;
  init_.ioConfigIndex = -1;
  init_.inputsCount = -1;
  init_.outputsCount = -1;
  for (const CAudioPluginInternalsBase::ParamInfos* infos :
       {&internals.GetInputParamsInfo(), &internals.GetOutputParamsInfo()}) {
    for (int i = 0; i < infos->GetCount(); ++i) {
      auto parameter = std::make_unique<DataModel::Objects::CCaptureParam>();
      parameter->GetWritableInfo().SetInfo(infos->Item(i));
      parameter->SetValue(infos->Item(i).GetDefault());
      parameters_.push_back(std::move(parameter));
    }
  }
  internals_.MakeConnections(inputs_, outputs_, &inputChanged_, &pushOutputs_);
  // The parameter listeners are added only after the preset is loaded, so its changes do not reach
  // them; that is why the bypass state is read by hand below.
  internals_.LoadDefaultPreset();
  for (int i = 1; i < inputs_.GetCount(); ++i)
    inputs_.Item(i).GetValueChangedEvent().AddListener(inputChanged_);
  // Input 0 is the bypass, which the internals put before the filter's own parameters, so it gets
  // a listener of its own.
  if (inputs_.GetCount() > 0) {
    inputs_.Item(0).GetValueChangedEvent().AddListener(bypassChanged_);
    bypassed_ = inputs_.Item(0).GetValue() > 0.5;
    if (bypassed_) bypassChangedEvent_.Notify();
  }
}

// The commands are members declared after the parameters and die first; the parameters must not
// keep listeners that are gone.
CAudioPluginFromCore::CAudioProcessor::~CAudioProcessor() {
  for (int i = 1; i < inputs_.GetCount(); ++i)
    inputs_.Item(i).GetValueChangedEvent().RemoveListener(inputChanged_);
  if (inputs_.GetCount() > 0) inputs_.Item(0).GetValueChangedEvent().RemoveListener(bypassChanged_);
}

void CAudioPluginFromCore::CAudioProcessor::Initialize(double sampleRate, const DSP::FilterInitData& init) {
  init_ = init;
  // The caller's reset request is honoured once, by the call below; the stored copy drops it so
  // that a later StartProcess keeps the current settings.
  init_.resetToDefaults = false;
  sampleRate_ = sampleRate;
  internals_.Initialize(sampleRate, init);
  // Entered only now, because the internals' Initialize takes and releases the process lock
  // itself.
  internals_.EnterProcessCall();
  const DSP::IIOConfiguration& configuration = Filter().GetCurrentIOConfiguration();
  const int inputs = configuration.GetInputsInfo().GetCount();
  const int outputs = configuration.GetOutputsInfo().GetCount();
  inputMap_.streams_.assign(static_cast<size_t>(inputs), &silence_);
  outputMap_.streams_.assign(static_cast<size_t>(outputs), &silence_);
  // One buffer for each output the host does not provide: 6 configured outputs and a host count of
  // 2 give 4. A count of -1 reads as 0, so every output gets a buffer.
  const int scratch = std::max(outputs - std::max(init.outputsCount, 0), 0);
  scratchBuffers_.assign(static_cast<size_t>(scratch),
                         std::vector<float>(static_cast<size_t>(std::max(init.maxBlockSize, 0))));
  scratchStreams_.clear();
  for (auto& buffer : scratchBuffers_)
    scratchStreams_.push_back(
        std::make_unique<DSP::CAudioStream>(buffer.data(), static_cast<int>(buffer.size())));
  UpdateOutputs(nullptr);
  // Zero samples keep this call out of the CPU load measurement.
  internals_.ExitProcessCall(0);
}

void CAudioPluginFromCore::CAudioProcessor::StartProcess() {
  // The internals take the filter-state lock themselves, after the process
  // lock: it is not held around the initialisation.
  init_.resetToDefaults = false;
  internals_.Initialize(sampleRate_, init_);
  internals_.EnterProcessCall();
  UpdateOutputs(nullptr);
  internals_.ExitProcessCall(0);
}

// Takes the locks in the same order as Process, process lock first, so that the two cannot block
// each other.
void CAudioPluginFromCore::CAudioProcessor::ResetState() {
  Core::CLockGuard process(internals_.GetProcessLock());
  internals_.LockFilterState();
  internals_.GetFilter()->ResetState();
  internals_.UnLockFilterState();
}

void CAudioPluginFromCore::CAudioProcessor::ProcessIncomingMIDIEvents(
    const Containers::IConstVector<MIDI::IConstMIDIEvent>& events) {
  CMIDICCMessageData message;
  bool received = false;
  // The handler is called before the "or", so events after the first hit are still handled;
  // swapped operands would skip them.
  for (int i = 0; i < events.GetCount(); ++i)
    received = internals_.HandleInputMIDIEvent(events.Item(i), message) || received;
  if (received) internals_.RecordLastCCMessage(message);
}

void CAudioPluginFromCore::CAudioProcessor::Process(const DSP::FilterProcessData& data) {
  const int samples = data.samplesCount;
  internals_.EnterProcessCall();
  if (data.midiInput != nullptr) ProcessIncomingMIDIEvents(*data.midiInput);
  internals_.HandleInputMIDIEndCapture(samples);
  internals_.GetBypassManager().Bypass(inputs_.GetCount() > 0 && inputs_.Item(0).GetValue() > 0.5);

  const int configuredInputs = static_cast<int>(inputMap_.streams_.size());
  const int configuredOutputs = static_cast<int>(outputMap_.streams_.size());
  const int hostInputs = data.inputs != nullptr ? std::min(configuredInputs, data.inputs->GetCount()) : 0;
  // Stays true when the host gives no inputs, so such a block goes through ProcessFilterTail. The
  // scan ends at the first stream that is not empty.
  bool silent = true;
  for (int i = 0; i < hostInputs && silent; ++i)
    silent = DSP::AudioStreamsServices::IsStreamEmpty(data.inputs->Item(i), 1e-10f);

  silence_.SetSilent(true);
  silence_.SetSamplesCount(samples);
  for (int i = 0; i < configuredInputs; ++i)
    inputMap_.streams_[static_cast<size_t>(i)] =
        i < hostInputs ? const_cast<DSP::IAudioStream*>(&data.inputs->Item(i)) : &silence_;
  const int hostOutputs = data.outputs != nullptr ? std::min(configuredOutputs, data.outputs->GetCount()) : 0;
  // Host streams come first, then scratch, then silence. With 6 configured outputs, 2 from the
  // host and 4 scratch buffers, output 5 uses scratch 3; if a block brings only 1 host output,
  // output 5 finds no scratch 4 and falls back to the silent stream.
  for (int i = 0; i < configuredOutputs; ++i) {
    DSP::IAudioStream* stream = &silence_;
    if (i < hostOutputs) {
      stream = &data.outputs->Item(i);
    } else if (static_cast<size_t>(i - hostOutputs) < scratchStreams_.size()) {
      auto& buffer = scratchBuffers_[static_cast<size_t>(i - hostOutputs)];
      auto& scratch = *scratchStreams_[static_cast<size_t>(i - hostOutputs)];
      // The length is cut to the buffer's size, so a block longer than the initialised maximum
      // cannot write past it.
      scratch.SetSharedSamples(buffer.data(), std::min(samples, static_cast<int>(buffer.size())));
      stream = &scratch;
    }
    outputMap_.streams_[static_cast<size_t>(i)] = stream;
  }

  // Null when no input changed, or when the editor holds the input lock; the changes then arrive
  // with a later block.
  const DSP::IConstFilterPropertiesVariations* own =
      internals_.FillInputPropertiesVariations(samples, nullptr);
  DSP::FilterProcessData local = data;
  local.inputs = data.inputs != nullptr ? &inputMap_ : nullptr;
  local.outputs = data.outputs != nullptr ? &outputMap_ : nullptr;
  local.propertiesVariations = data.propertiesVariations != nullptr ? data.propertiesVariations : own;
  internals_.LockFilterState();
  if (silent)
    internals_.GetBypassManager().ProcessFilterTail(local);
  else
    internals_.GetBypassManager().ProcessFilter(local);
  internals_.UnLockFilterState();
  // Advances the internals' own output sync, so it has to precede the test below; a filter with a
  // sync of its own is not advanced here.
  internals_.ElapseSamples(samples);
  if (own != nullptr) internals_.RollVariations();
  DSP::IOutputDataSync& sync = internals_.GetOutputDataSync();
  if (sync.ShouldComputeOutputData()) {
    sync.Reset();
    UpdateOutputs(data.midiOutput);
  }
  internals_.ExitProcessCall(samples);
}

void CAudioPluginFromCore::CAudioProcessor::UpdateOutputs(MIDI::IMIDITarget* midiOutput) {
  internals_.LockFilterState();
  internals_.GetFilter()->ComputeOutputData();
  internals_.UnLockFilterState();
  PushOutputParameters();
  // The copy never waits for a lock. A busy one returns false, and the copy stays marked as
  // pending. The filter-state lock is released above because the copy tries to take it itself.
  internals_.SetOutputCopyPending(!internals_.CopyOutputData(false));
  if (midiOutput == nullptr) return;
  for (int i = 0; i < outputs_.GetCount(); ++i) {
    MIDI::CMIDIEvent event;
    if (internals_.FillMIDIEventForOutputParam(i, event)) midiOutput->WriteEvent(event);
  }
}

// Also run through pushOutputs_, which the internals' timer executes under the process lock while
// the host is stopped.
void CAudioPluginFromCore::CAudioProcessor::PushOutputParameters() {
  const auto& values = Filter().GetOutputParamsValues();
  for (int i = 0; i < outputs_.GetCount() && i < values.GetCount(); ++i)
    outputs_.Item(i).SetValue(values.GetValue(i));
}

void CAudioPluginFromCore::CAudioProcessor::SetBypass(bool bypass) {
  const bool before = IsBypassed();
  // Stored before the parameter is written, so that OnBypassParameterChanged finds no difference
  // and returns. Going from off to on thus notifies once, below; in the other order it would
  // notify twice.
  bypassed_ = bypass;
  if (inputs_.GetCount() > 0) inputs_.Item(0).SetValue(bypass ? 1.0 : 0.0);
  if (IsBypassed() != before) bypassChangedEvent_.Notify();
}

// Only crossing 0.5 counts: a move from 0.6 to 0.9 changes the parameter but sends no bypass
// event.
void CAudioPluginFromCore::CAudioProcessor::OnBypassParameterChanged() {
  const bool bypassed = inputs_.Item(0).GetValue() > 0.5;
  if (bypassed == bypassed_) return;
  bypassed_ = bypassed;
  bypassChangedEvent_.Notify();
}

void CAudioPluginFromCore::CAudioProcessor::AutomateParameter(int index, double value) {
  // The index runs over inputs and then outputs, with 0 as the bypass; anything outside is
  // ignored.
  if (index < 0 || index >= all_.GetCount()) return;
  all_.Item(index).SetValue(value);
}

CAudioPluginFromCore::CAudioPluginFromCore(CAudioPluginInternalsBase* internals)
    : internals_(internals, Core::kOwned), processor_(std::make_unique<CAudioProcessor>(*internals)) {
  // The wrapper only refers to the GUI, which the internals own and delete. Without a GUI,
  // GetEditor returns null.
  if (internals->GetEditor() != nullptr) editor_ = std::make_unique<CPluginEditor>(*internals->GetEditor());
}

CAudioPluginFromCore::~CAudioPluginFromCore() {
  editor_.reset();
  processor_.reset();
}

}  // namespace Omber::Audio::Plugin
