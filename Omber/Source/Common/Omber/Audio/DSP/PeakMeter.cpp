/*
 * Connects the measuring engine to the filter interface. The constructor describes the inputs and
 * outputs, SetInputParamsValues completes the input values and passes them to the engine, and
 * ProcessImpl lets it measure a block. ComputeOutputData then turns the measurement into output
 * values, but only when the engine's revision has moved since the last time. The order of the
 * infos must match the indices the engine uses to read inputs and write outputs.
 */
#include <Omber/Audio/DSP/FilterProductInfo.h>
#include <Omber/Audio/DSP/FilterPropertiesVariations.h>
#include <Omber/Audio/DSP/InfoHelper.h>
#include <Omber/Audio/DSP/PeakMeter.h>
#include <Omber/DataModel/Objects/EnumToText.h>
#include <Omber/DataModel/Objects/ParamValueToText.h>

#include <algorithm>

namespace Omber::Audio::DSP::Filters {

namespace {

using DataModel::Objects::CEnumToText;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamValueToText;
using DataModel::Objects::IConstParamInfo;
using DataModel::Objects::kParamTypeBoolean;
using DataModel::Objects::kParamTypeReal;
using DataModel::Objects::kParamTypeTrigger;

constexpr const char* kManufacturer = "Omber";
constexpr const char* kCopyright = "Copyright the Omber authors";

// Creates a new formatter on each call, so no two infos are handed the same pointer.
CParamValueToText* WholeNumbers() {
  return new CParamValueToText("%.0f", false, "{value}");
}

// The seven input infos, built once for the process (thread-safe on first
// use) and destroyed at exit.
struct CInputTables {
  // A row's index is the index under which the engine reads that value (kAttack, kHold and so on),
  // so rows cannot be reordered on their own. The defaults also stand in for input values that an
  // owner leaves out.
  CParamInfo infoTable[CPeakMeterEngine::kInputsCount] = {
      CParamInfo(kParamTypeReal, 0, 1000, 0, "Attack", "ms", "", WholeNumbers()),
      CParamInfo(kParamTypeReal, 0, 500, 0, "Hold", "ms", "", WholeNumbers()),
      CParamInfo(kParamTypeReal, 0, 3000, 400, "Release", "ms", "", WholeNumbers()),
      CParamInfo(kParamTypeReal, 0, 3000, 1500, "Meter Hold", "ms", "", WholeNumbers()),
      CParamInfo(kParamTypeReal, 0, 60, 15, "Hold Reset Speed", "dB/s", "", WholeNumbers()),
      CParamInfo(kParamTypeTrigger, 0, 1, 0, "Clip Reset", "", "Resets the Clip Memory when value changes"),
      CParamInfo(kParamTypeTrigger, 0, 1, 0, "Max Peak Reset", "",
                 "Resets the Max Value Memory when value changes"),
  };
  CoreUtilities::TCollection<CParamInfo, IConstParamInfo, Containers::IConstVector<IConstParamInfo>> infos;

  CInputTables() {
    // The collection receives heap copies of its own; the table only serves as their source.
    for (const CParamInfo& info : infoTable) infos.Add(new CParamInfo(info));
  }
};

const CInputTables& InputTables() {
  static const CInputTables tables;
  return tables;
}

}  // namespace

// A negative channel count becomes 0 in every member, which leaves a meter without inputs or
// outputs. Otherwise there is room for one group of output values per channel, 8 values for 2
// channels.
CPeakMeter::CPeakMeter(const Create& create)
    : processInfo_(std::max(create.channelsCount, 0), 0),
      engine_(std::max(create.channelsCount, 0), create.floorDb, create.maxDb, create.peakMaxMaxDb),
      onlyWhenConnected_(create.onlyWhenConnected),
      outputValues_(CPeakMeterEngine::kOutputsPerChannel * std::max(create.channelsCount, 0)) {
  SetupInputParamsInfo(GetInputInfos());
  const double floor = create.floorDb;
  const CParamInfo channelOutputs[CPeakMeterEngine::kOutputsPerChannel] = {
      CParamInfo(kParamTypeReal, floor, create.maxDb, floor, "Peak", "dB", "",
                 new CParamValueToText("%+.1f", false, "{value}")),
      CParamInfo(kParamTypeReal, floor, create.maxDb, floor, "Peak Hold", "dB", "",
                 new CParamValueToText("%+.1f", false, "{value}")),
      CParamInfo(kParamTypeReal, floor, create.peakMaxMaxDb, floor, "Peak Max", "dB", "",
                 new CParamValueToText("%+.1f", false, "{value}")),
      CParamInfo(kParamTypeBoolean, 0, 1, 0, "Clipped", "", "", new CEnumToText("No Clip;Clip", 0)),
  };
  // Item 4 x c + k describes the value the engine writes at the same index. With 2 channels, item
  // 5 is "Peak Hold(2)"; with a single channel the names get no number.
  InfoHelper::BuildMultipleChannelsInfo(channelOutputs,
                                        create.privateOutputs ? privateOutputParams_ : outputParams_,
                                        std::max(create.channelsCount, 0), "(", ")");
}

const IFilter::Infos<IConstParamInfo>& CPeakMeter::GetInputInfos() {
  return InputTables().infos;
}

// The engine, the output values and the revision they belong to are copied together, so the
// clone's stored values match its own measurement.
IFilter* CPeakMeter::Clone() const {
  return new CPeakMeter(*this);
}

const IConstFilterProductInfo& CPeakMeter::GetFXInfo() const {
  static const CFilterProductInfo info(kManufacturer, "Peak Meter", "1.0", kCopyright, "Peak Level Meter",
                                       FilterCategory::kUndefined, "");
  return info;
}

int CPeakMeter::GetTailSize() const {
  return engine_.GetTailSize(sampleRate_);
}

void CPeakMeter::ComputeOutputData() {
  // Meters without an editor are asked as often as any other: values that
  // cannot have changed are not computed again.
  if (outputsComputed_ && outputsRevision_ == engine_.GetRevision()) return;
  engine_.ComputeOutputData(outputValues_);
  // Noted together with the flag, which makes the first call compute even if both revisions are
  // already equal.
  outputsRevision_ = engine_.GetRevision();
  outputsComputed_ = true;
}

// The infos were filled for one kind only, so a non-empty set tells which kind this meter
// publishes. Without channels both getters return the base's set.
const IFilter::Values<double>& CPeakMeter::GetOutputParamsValues() const {
  return outputParams_.GetCount() > 0 ? outputValues_ : CBaseCoreDSPFilter::GetOutputParamsValues();
}

const IFilter::Values<double>& CPeakMeter::GetPrivateOutputParamsValues() const {
  return privateOutputParams_.GetCount() > 0 ? outputValues_
                                             : CBaseCoreDSPFilter::GetPrivateOutputParamsValues();
}

void CPeakMeter::SetInputParamsValues(const Containers::IConstValueVector<double>& values) {
  // A shorter set leaves the missing inputs at their defaults.
  const auto& infos = GetInputInfos();
  // With only two values given, Attack and Hold are taken from them, while Release becomes 400,
  // Meter Hold 1500 and Hold Reset Speed 15. Values past the last input are ignored.
  double inputs[CPeakMeterEngine::kInputsCount];
  for (int i = 0; i < CPeakMeterEngine::kInputsCount; ++i)
    inputs[i] = i < values.GetCount() ? values.GetValue(i) : infos.Item(i).GetDefault();
  engine_.SetInputParamsValues(inputs, sampleRate_);
}

void CPeakMeter::_OnResetState() {
  engine_.ResetState();
}

void CPeakMeter::ProcessImpl(const FilterProcessData& data) {
  if (data.inputs == nullptr || data.outputs == nullptr) return;
  // A block skipped here does not apply its input values either.
  if (data.inputs->GetCount() < inputsCount_) return;
  // The begin values hold for the whole block, as the engine computes its coefficients once per
  // call. They are applied without an editor too, so a reset trigger still takes effect.
  if (data.propertiesVariations != nullptr) SetInputProperties(data.propertiesVariations->GetBeginValues());
  if (onlyWhenConnected_ && data.editorConnected == 0)
    engine_.ClearLevels();
  else
    engine_.Process(*data.inputs, inputsCount_, data.samplesCount);
  // The end values come after the measurement: a reset triggered by them also wipes what this
  // block recorded, and the next block starts from them.
  if (data.propertiesVariations != nullptr) SetInputProperties(data.propertiesVariations->GetEndValues());
}

}  // namespace Omber::Audio::DSP::Filters
