/*
 * Plays the host for the plug-in internals: it owns them, the parameters they are connected to and
 * the streams that wrap the caller's buffers. The constructor makes the connections, and
 * Initialize must run before Process because it creates the streams. Each Process call takes in
 * MIDI and parameter changes, runs the filter under its state lock, then publishes output data
 * when it is due. Output values travel from the filter through PushOutputParameters to the host's
 * output parameters.
 */
#include <Omber/Audio/DSP/AudioStreamsServices.h>
#include <Omber/Audio/Plugin/tests/support/HostDriver.h>
#include <Omber/Serialization/XmlDataObject.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace Omber::Audio::Plugin::Testing {

CHostParameter::CHostParameter(const DataModel::Objects::IConstParamInfo& info)
    : info_(info), value_(info.GetDefault()) {}

// NaN is dropped before the clamp, as comparisons with it are false and it would pass through.
// With a range of 0 to 1, a value of 1.5 is stored as 1, and sending 1.5 again changes nothing and
// notifies nobody.
void CHostParameter::SetValue(double value) {
  if (std::isnan(value)) return;
  value = std::min(std::max(value, info_.GetMin()), info_.GetMax());
  // The exchange stores the value and returns the old one in a single step, so two threads setting
  // the same new value cannot both report it as a change.
  if (value_.exchange(value, std::memory_order_acq_rel) == value) return;
  // The internals are told before the listeners, so a listener that reacts to the event finds the
  // change already noted.
  if (changes_ != nullptr) changes_->NoteHostInputChanged(index_);
  valueChangedEvent_.Notify();
}

// The index is what SetValue passes along, so it must be this parameter's position in the list
// given to the internals.
void CHostParameter::ReportChangesTo(CAudioPluginInternalsBase& internals, int index) {
  changes_ = &internals;
  index_ = index;
}

// A second begin while a capture is open is ignored: begin, begin, end counts as one gesture with
// one begin and one end event.
void CHostParameter::BeginCapture() {
  if (capturing_.exchange(true)) return;
  gestures_.fetch_add(1);
  beginEvent_.Notify();
}

// An end without an open capture raises no event.
void CHostParameter::EndCapture() {
  if (!capturing_.exchange(false)) return;
  endEvent_.Notify();
}

CHostParameters::CHostParameters(const CAudioPluginInternalsBase::ParamInfos& infos) {
  for (int i = 0; i < infos.GetCount(); ++i)
    parameters_.push_back(std::make_unique<CHostParameter>(infos.Item(i)));
}

CHostDriver::CHostDriver(const CAudioPluginData& data, const char* format,
                         IAudioPluginStaticSettings* settings) {
  // Settings passed by the caller select the base internals; null selects CAudioPluginInternals,
  // which takes no settings here. They come first because both parameter lists are built from
  // their infos.
  if (settings != nullptr)
    internals_ = std::make_unique<CAudioPluginInternalsBase>(data, *settings, format);
  else
    internals_ = std::make_unique<CAudioPluginInternals>(data, format);
  inputs_ = std::make_unique<CHostParameters>(internals_->GetInputParamsInfo());
  outputs_ = std::make_unique<CHostParameters>(internals_->GetOutputParamsInfo());
  // These pointers refer to parameters owned by outputs_ and let the audio path store values
  // without going through the list.
  for (int i = 0; i < outputs_->GetCount(); ++i) outputParams_.push_back(&outputs_->Parameter(i));
  internals_->MakeConnections(*inputs_, *outputs_, nullptr, &outputUpdate_);
  // As a glue whose parameters report their changes does.
  for (int i = 0; i < inputs_->GetCount(); ++i) inputs_->Parameter(i).ReportChangesTo(*internals_, i);
  // Turned on after the loop, when each input parameter already knows where to report.
  internals_->SetHostInputsReportChanges(true);
}

CHostDriver::~CHostDriver() {
  // The internals' timers end (and a running one is waited for) while the
  // pointer their output command reads is still set: reset() clears it first.
  if (internals_) internals_->Disconnect();
  internals_.reset();
}

// A negative channel count asks for as many channels as the filter's configuration has. Other
// counts are capped by it: 2 requested with 1 configured gives 1.
void CHostDriver::Initialize(double sampleRate, int maxBlockSize, int inputs, int outputs,
                             bool resetToDefaults, int configuration) {
  DSP::FilterInitData init;
  init.resetToDefaults = resetToDefaults;
  init.maxBlockSize = maxBlockSize;
  init.maxDerivatives = 1;
  init.ioConfigIndex = configuration;
  init.inputsCount = inputs;
  init.outputsCount = outputs;
  internals_->Initialize(sampleRate, init);
  // Read after the internals are initialized, since the configuration in use may depend on the
  // request. Without a filter both counts are 0.
  const DSP::IFilter* filter = internals_->GetFilter();
  const int configuredInputs = filter ? filter->GetCurrentIOConfiguration().GetInputsInfo().GetCount() : 0;
  const int configuredOutputs = filter ? filter->GetCurrentIOConfiguration().GetOutputsInfo().GetCount() : 0;
  inputsCount_ = inputs < 0 ? configuredInputs : std::min(inputs, configuredInputs);
  outputsCount_ = outputs < 0 ? configuredOutputs : std::min(outputs, configuredOutputs);
  inputStreams_ = std::make_unique<DSP::CAudioStreams>(inputsCount_);
  outputStreams_ = std::make_unique<DSP::CAudioStreams>(outputsCount_);
  maxBlockSize_ = maxBlockSize;
  // The new streams share no buffer yet.
  streamBuffers_.assign(static_cast<size_t>(inputsCount_ + outputsCount_), nullptr);
  // No block has this length, so the first Process call sets up the streams even if there are no
  // channels to compare.
  streamSamplesCount_ = -1;
}

namespace {

// Compares addresses, not samples: new audio in the same buffers counts as the same.
bool SameBuffers(const float* const* buffers, const float* const* last, int count) {
  for (int c = 0; c < count; ++c)
    if (buffers[c] != last[c]) return false;
  return true;
}

}  // namespace

// streamBuffers_ holds the inputs first and the outputs after them: with 2 in and 2 out, entries 2
// and 3 are outputs. The length counts as well, so 17 samples after a block of 960 in the same
// buffers need a new setup.
bool CHostDriver::HasSameBuffers(const float* const* inputs, float* const* outputs, int samplesCount) const {
  const float* const* last = streamBuffers_.data();
  return samplesCount == streamSamplesCount_ && SameBuffers(inputs, last, inputsCount_) &&
         SameBuffers(outputs, last + inputsCount_, outputsCount_);
}

// Only pointers are kept, so the caller's buffers must stay valid while Process uses them. Both
// arrays need at least as many entries as Initialize settled on.
void CHostDriver::SetUpStreams(const float* const* inputs, float* const* outputs, int samplesCount) {
  const float** last = streamBuffers_.data();
  std::copy(inputs, inputs + inputsCount_, last);
  std::copy(outputs, outputs + outputsCount_, last + inputsCount_);
  streamSamplesCount_ = samplesCount;
  inputStreams_->SetSamples(const_cast<float**>(inputs), samplesCount);
  outputStreams_->SetSamples(const_cast<float**>(outputs), samplesCount);
}

void CHostDriver::Process(const float* const* inputs, float* const* outputs, int samplesCount,
                          const std::vector<MIDI::CMIDIEvent>* midi, const DSP::ITransportInfo* transport,
                          MIDI::IMIDITarget* midiOutput) {
  CAudioPluginInternalsBase& internals = *internals_;
  // Paired with ExitProcessCall at the end; an early return added between them would leave the
  // call open.
  internals.EnterProcessCall();
  midiInput_.events = midi;
  if (midi != nullptr) {
    CMIDICCMessageData message;
    bool received = false;
    // The handler stands to the left of ||, so it runs for each event. With the operands swapped,
    // the events after the first hit would be skipped.
    for (const MIDI::CMIDIEvent& event : *midi)
      received = internals.HandleInputMIDIEvent(event, message) || received;
    if (received) internals.RecordLastCCMessage(message);
  }
  // Runs in blocks without MIDI too, after any events of this block have been handled.
  internals.HandleInputMIDIEndCapture(samplesCount);
  // Input parameter 0 acts as the bypass switch, on above 0.5.
  internals.GetBypassManager().Bypass(inputs_->Parameter(0).GetValue() > 0.5);
  // Hosts usually hand the same buffers every block: the streams then share
  // them already.
  if (!HasSameBuffers(inputs, outputs, samplesCount)) SetUpStreams(inputs, outputs, samplesCount);
  // With no inputs this is false, so a filter that makes its own sound gets the normal call and
  // not the tail one.
  const bool silent = inputsCount_ > 0 && DSP::AudioStreamsServices::AreStreamsEmpty(*inputStreams_, 1e-10f);
  const DSP::IConstFilterPropertiesVariations* variations =
      internals.FillInputPropertiesVariations(samplesCount, nullptr);
  DSP::FilterProcessData data;
  data.inputs = inputStreams_.get();
  data.outputs = outputStreams_.get();
  data.samplesCount = samplesCount;
  data.propertiesVariations = variations;
  data.midiInput = midi != nullptr ? &midiInput_ : nullptr;
  data.transportInfo = transport;
  data.midiOutput = midiOutput;
  data.editorConnected = internals.IsEditorConnected() ? 1 : 0;
  // The lock covers only the filter's run. The output step below takes it again for its
  // computation and releases it before values are pushed.
  internals.LockFilterState();
  if (silent)
    internals.GetBypassManager().ProcessFilterTail(data);
  else
    internals.GetBypassManager().ProcessFilter(data);
  internals.UnLockFilterState();
  internals.ElapseSamples(samplesCount);
  // Rolled only after the filter has run, because data.propertiesVariations points at these
  // variations during processing.
  if (variations != nullptr) internals.RollVariations();
  DSP::IOutputDataSync& sync = internals.GetOutputDataSync();
  if (sync.ShouldComputeOutputData()) {
    sync.Reset();
    internals.LockFilterState();
    internals.GetFilter()->ComputeOutputData();
    internals.UnLockFilterState();
    PushOutputParameters();
    if (midiOutput != nullptr) {
      for (int i = 0; i < outputs_->GetCount(); ++i) {
        MIDI::CMIDIEvent event;
        if (internals.FillMIDIEventForOutputParam(i, event)) midiOutput->WriteEvent(event);
      }
    }
    // A copy that fails is marked pending instead of being waited for.
    internals.SetOutputCopyPending(!internals.CopyOutputData(false));
  }
  // Also reached in the block that set the mark, which gives a second try at once. After that each
  // block tries again until a copy succeeds.
  if (internals.IsOutputCopyPending()) internals.SetOutputCopyPending(!internals.CopyOutputData(false));
  latency_ = internals.GetBypassManager().GetFilterLatency();
  internals.ExitProcessCall(samplesCount);
}

// A value that did not change is not stored again: the host's readers keep
// their cache lines.
void CHostDriver::PushOutputParameters() {
  const DSP::IFilter* filter = internals_->GetFilter();
  if (filter == nullptr) return;
  const auto& values = filter->GetOutputParamsValues();
  // The shorter list decides, so neither the parameters nor the filter's values are read past
  // their end.
  const int count = std::min(static_cast<int>(outputParams_.size()), values.GetCount());
  // The filter keeps its values in one object: its kind is looked up once.
  if (&values != outputValues_) {
    // The cast result is kept per address, null included, so a filter with another kind of values
    // is not cast again each block.
    outputValues_ = &values;
    outputArray_ = dynamic_cast<const DSP::CParamsValues*>(&values);
  }
  // The known kind is read straight from its array; other kinds go through a GetValue call per
  // parameter.
  if (outputArray_ != nullptr) {
    const double* source = outputArray_->GetValues().GetData();
    for (int i = 0; i < count; ++i) outputParams_[static_cast<size_t>(i)]->StoreChangeFromAudio(source[i]);
  } else {
    for (int i = 0; i < count; ++i)
      outputParams_[static_cast<size_t>(i)]->StoreChangeFromAudio(values.GetValue(i));
  }
  // Relaxed order makes the count exact but does not order the parameter values for a thread that
  // reads it.
  outputUpdates_.fetch_add(1, std::memory_order_relaxed);
}

// Polls every 10 ms. With 25 it checks at about 0, 10 and 20 ms and once more after the last
// sleep, so a stop during that sleep is still seen. Zero or less gives a single check.
bool CHostDriver::WaitForTimerTakeOver(int milliseconds) {
  for (int waited = 0; waited < milliseconds; waited += 10) {
    if (!internals_->IsRunning()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return !internals_->IsRunning();
}

// The value is set while the gesture is open, so the change falls between its begin and its end.
void CHostDriver::SetParameterInGesture(int index, double value) {
  BeginGesture(index);
  SetParameter(index, value);
  EndGesture(index);
}

bool CHostDriver::SaveState(std::string& text) const {
  return internals_->SaveStateText(text);
}

bool CHostDriver::RestoreState(const std::string& text) {
  return internals_->LoadStateText(text);
}

}  // namespace Omber::Audio::Plugin::Testing
