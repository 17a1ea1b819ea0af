/*
 * Provides the shared frame of a DSP filter: setup, the choice between processing and skipping a
 * block without input, and empty default outputs. Initialize settles the I/O configuration and
 * channel counts before calling the hooks that depend on them. Process runs a block with audio,
 * while ProcessTail feeds silence to the filter for as long as WantToProcessSilence asks for it
 * and otherwise zeroes the outputs. The two sides meet in tailCount_ and audioProcessed_, which
 * Initialize resets.
 */
#include <Omber/Audio/DSP/AudioStreamsServices.h>
#include <Omber/Audio/DSP/BaseCoreDSPFilter.h>

#include <algorithm>
#include <limits>

namespace Omber::Audio::DSP {

namespace {
// Shared empty output containers, alive until the module unloads.
struct CEmptyOutputs {
  CDynamicParamsValues params;
  CDynamicParamsValues privateParams;
  Containers::ValueVector<const char*, Core::CCharString> strings;
  Containers::TPointersValueVector<Math::IFunction> curves;
  Containers::TPointersValueVector<Math::IBinaryFunction> surfaces;
  Containers::TPointersValueVector<DataModel::Objects::IDynamicPropertyValue> customs;
  // One slot each for strings, curves, surfaces and custom properties, in that order; the getters
  // below rely on these indexes.
  CoreUtilities::TCollection<Core::CDirty, Core::IDirty> dirty[4];
};
CEmptyOutputs& EmptyOutputs() {
  // Built on the first call and shared by every filter using these defaults, so anything written
  // through the mutable dirty states is seen by all of them.
  static CEmptyOutputs outputs;
  return outputs;
}
}  // namespace

void CBaseCoreDSPFilter::Initialize(double newSampleRate, const FilterInitData& init) {
  // The old settings are saved before being overwritten, for the comparison that yields changed.
  const double oldRate = sampleRate_;
  const int oldIndex = ioConfigIndex_, oldInputs = inputsCount_, oldOutputs = outputsCount_,
            oldBlock = maxBlockSize_;
  ioConfigIndex_ = init.ioConfigIndex;
  inputsCount_ = init.inputsCount;
  outputsCount_ = init.outputsCount;
  // Must follow the assignment of ioConfigIndex_, which GetCurrentIOConfiguration reads.
  const IIOConfiguration& configuration = GetCurrentIOConfiguration();
  const int configurationInputs = configuration.GetInputsInfo().GetCount();
  const int configurationOutputs = configuration.GetOutputsInfo().GetCount();
  // A negative count asks for all the configuration offers, and a larger one is cut: with 2
  // inputs, -1 gives 2, 1 stays 1 and 6 gives 2.
  if (inputsCount_ < 0) inputsCount_ = configurationInputs;
  if (outputsCount_ < 0) outputsCount_ = configurationOutputs;
  inputsCount_ = std::min(inputsCount_, configurationInputs);
  outputsCount_ = std::min(outputsCount_, configurationOutputs);
  sampleRate_ = newSampleRate;
  maxBlockSize_ = init.maxBlockSize;
  // The final counts are compared, not the requested ones, so asking for 6 and later for 2 on a
  // two-input configuration is no change.
  const bool changed = !(sampleRate_ == oldRate && ioConfigIndex_ == oldIndex && inputsCount_ == oldInputs &&
                         outputsCount_ == oldOutputs && maxBlockSize_ == oldBlock);
  _OnInit(init, changed);
  if (init.resetToDefaults) {
    CFilterProperties defaults;
    FilterPropertiesUtils::InitWithDefaults(defaults, *this);
    SetInputProperties(defaults);
  }
  // With audioProcessed_ false, the tail test in WantToProcessSilence fails, so a fresh filter
  // isn't run for its tail alone.
  tailCount_ = 0;
  audioProcessed_ = false;
  _OnResetState();
}

void CBaseCoreDSPFilter::SetInputProperties(const IConstFilterProperties& properties) {
  if (FilterPropertiesUtils::HasAnyDirty(properties, FilterProperties::kParams))
    SetInputParamsValues(properties.GetParamsValues());
}

const IIOConfiguration& CBaseCoreDSPFilter::GetCurrentIOConfiguration() const {
  const IProcessInfo& info = GetProcessInfo();
  const Containers::IConstVector<IIOConfiguration>& configurations = info.GetIOConfigurations();
  if (ioConfigIndex_ >= 0 && ioConfigIndex_ < configurations.GetCount())
    return configurations.Item(ioConfigIndex_);
  // An index outside the list, such as -1, falls back to the process info, which is itself a
  // configuration.
  return info;
}

bool CBaseCoreDSPFilter::WantToProcessSilence(const FilterProcessData& data) {
  const int tail = GetTailSize();
  // A negative tail never runs out. With a tail of 1000 and blocks of 256, ProcessTail passes this
  // test at 0, 256, 512 and 768, then fails at 1024.
  if (audioProcessed_ && (tail < 0 || tailCount_ < tail)) return true;
  if (WantSilence()) return true;
  return data.midiInput != nullptr && WantMIDI() && data.midiInput->GetCount() > 0;
}

void CBaseCoreDSPFilter::Process(const FilterProcessData& data) {
  NoteProcessedBlock(data.samplesCount);
  if (data.inputs != nullptr && data.outputs != nullptr)
    LegacyProcessAudioImpl(*data.inputs, *data.outputs, data.samplesCount, data.propertiesVariations);
  ProcessImpl(data);
}

bool CBaseCoreDSPFilter::ProcessTail(const FilterProcessData& data) {
  if (data.outputs == nullptr) return false;
  if (WantToProcessSilence(data)) {
    tailCount_ += data.samplesCount;
    // Lives only for this call, so implementations must not keep the pointer to it.
    CEmptyStreams silentInputs(GetCurrentIOConfiguration().GetInputsInfo().GetCount(), data.samplesCount);
    LegacyProcessAudioImpl(silentInputs, *data.outputs, data.samplesCount, data.propertiesVariations);
    FilterProcessData local = data;
    local.inputs = &silentInputs;
    ProcessImpl(local);
    return true;
  }
  // Begin values are applied before the skip and end values after it, so the parameters keep
  // following their variations while no audio is computed.
  if (data.propertiesVariations != nullptr) SetInputProperties(data.propertiesVariations->GetBeginValues());
  SkipSamples(data.samplesCount);
  AudioStreamsServices::ZeroStreams(*data.outputs, data.samplesCount);
  // Tested by subtraction because the sum itself could overflow; near the limit the counter just
  // stops growing.
  if (tailCount_ <= std::numeric_limits<std::int64_t>::max() - data.samplesCount)
    tailCount_ += data.samplesCount;
  if (data.propertiesVariations != nullptr) SetInputProperties(data.propertiesVariations->GetEndValues());
  return false;
}

const IFilter::Values<double>& CBaseCoreDSPFilter::GetOutputParamsValues() const {
  return EmptyOutputs().params;
}
const IFilter::Values<double>& CBaseCoreDSPFilter::GetPrivateOutputParamsValues() const {
  return EmptyOutputs().privateParams;
}
const IFilter::Values<const char*>& CBaseCoreDSPFilter::GetOutputStringsValues() const {
  return EmptyOutputs().strings;
}
Containers::IVector<Core::IDirty>& CBaseCoreDSPFilter::GetOutputStringsDirtyStates() {
  return EmptyOutputs().dirty[0];
}
const IFilter::Values<const Math::IFunction&>& CBaseCoreDSPFilter::GetOutputCurvesValues() const {
  return EmptyOutputs().curves;
}
Containers::IVector<Core::IDirty>& CBaseCoreDSPFilter::GetOutputCurvesDirtyStates() {
  return EmptyOutputs().dirty[1];
}
const IFilter::Values<const Math::IBinaryFunction&>& CBaseCoreDSPFilter::GetOutputSurfacesValues() const {
  return EmptyOutputs().surfaces;
}
Containers::IVector<Core::IDirty>& CBaseCoreDSPFilter::GetOutputSurfacesDirtyStates() {
  return EmptyOutputs().dirty[2];
}
const IFilter::Values<const DataModel::Objects::IDynamicPropertyValue&>&
CBaseCoreDSPFilter::GetOutputCustomPropertiesValues() const {
  return EmptyOutputs().customs;
}
Containers::IVector<Core::IDirty>& CBaseCoreDSPFilter::GetOutputCustomPropertiesDirtyStates() {
  return EmptyOutputs().dirty[3];
}

}  // namespace Omber::Audio::DSP
