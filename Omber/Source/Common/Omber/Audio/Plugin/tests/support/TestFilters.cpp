/*
 * Implements two small audio filters whose results a test can work out by hand. In the gain
 * filter, SetInputProperties takes a changed gain and name, and ProcessImpl may replace the gain
 * from the block's variations, scales the samples and remembers the level of the last one.
 * ComputeOutputData and CopyOutputData then publish what was remembered, the level as a value and
 * the name as a string with a dirty flag. The pass-through filter keeps no state between blocks
 * and just copies samples.
 */
#include <Omber/Audio/DSP/FilterPropertiesVariations.h>
#include <Omber/Audio/Plugin/tests/support/TestFilters.h>
#include <Omber/DataModel/Objects/MTSharedMetadata.h>

#include <cmath>

namespace Omber::Audio::Plugin::Testing {

namespace {

// A slope of zero or less passes null metadata, so the parameter has no "max_slope" entry at all
// rather than one of zero.
DataModel::Objects::CParamInfo GainInfo(double maxSlope) {
  DataModel::Objects::CMTSharedMetadata metadata;
  if (maxSlope > 0.0) {
    DataModel::Objects::CParamInfo slope(DataModel::Objects::kParamTypeReal, 0.0, 1e9, maxSlope, "max_slope");
    metadata.AddConstParameter("max_slope", slope);
  }
  return DataModel::Objects::CParamInfo(DataModel::Objects::kParamTypeReal, 0.0, 2.0, 1.0, "Gain", "", "",
                                        nullptr, nullptr, maxSlope > 0.0 ? &metadata : nullptr);
}

}  // namespace

CGainFilter::CGainFilter(int channels, double maxSlope, bool withStrings)
    : info_("Test", "Gain", "1.0", "", "A gain", DSP::FilterCategory::kUtility, "Gain"),
      processInfo_(channels, channels),
      outputValues_(1),
      outputStringValues_(withStrings ? 1 : 0),
      outputDirty_(withStrings ? 1 : 0) {
  inputParams_.SetCount(1);
  inputParams_[0] = GainInfo(maxSlope);
  outputParams_.SetCount(1);
  outputParams_[0] =
      DataModel::Objects::CParamInfo(DataModel::Objects::kParamTypeReal, 0.0, 10.0, 0.0, "Level");
  // These counts must agree with the sizes given to outputStringValues_ and outputDirty_ above:
  // one each with strings, none without.
  if (withStrings) {
    inputStrings_.SetCount(1);
    inputStrings_[0].SetName("Name");
    inputStrings_[0].SetDefault("gain");
    outputStrings_.SetCount(1);
    outputStrings_[0].SetName("Echo");
    outputStrings_[0].SetDefault("");
  }
}

// Written by hand because the atomic counters cannot be copied. A clone starts with both counters
// at zero and with level_ and name_ at their defaults, but keeps the gain.
CGainFilter::CGainFilter(const CGainFilter& other)
    : DSP::CBaseCoreDSPFilter(other),
      info_(other.info_),
      processInfo_(other.processInfo_),
      gain_(other.gain_),
      outputValues_(other.outputValues_),
      outputStringValues_(other.outputStringValues_),
      outputDirty_(other.outputDirty_) {}

void CGainFilter::SetInputProperties(const DSP::IConstFilterProperties& properties) {
  const auto& dirty = properties.GetDirtyStates(DSP::FilterProperties::kParams);
  // Only an entry marked dirty is taken, so a clean one leaves gain_ where the last block ended;
  // the count comes first because the list may be empty.
  if (dirty.GetCount() > 0 && dirty.Item(0).IsDirty()) gain_ = properties.GetParamsValues().GetValue(0);
  const auto& strings = properties.GetDirtyStates(DSP::FilterProperties::kStrings);
  if (strings.GetCount() > 0 && strings.Item(0).IsDirty())
    name_.Copy(properties.GetStringsValues().GetValue(0).Item());
}

void CGainFilter::ProcessImpl(const DSP::FilterProcessData& data) {
  processCalls.fetch_add(1, std::memory_order_relaxed);
  double begin = gain_;
  double step = 0.0;
  if (const DSP::IConstFilterPropertiesVariations* variations = data.propertiesVariations) {
    const auto& derivatives = variations->GetDerivatives(DSP::FilterProperties::kParams);
    const auto& endDirty = variations->GetEndValues().GetDirtyStates(DSP::FilterProperties::kParams);
    const auto& beginDirty = variations->GetBeginValues().GetDirtyStates(DSP::FilterProperties::kParams);
    // A ramp: with a begin value of 0.5 and a derivative of 0.001, sample 100 is scaled by 0.6.
    // gain_ takes the end value, ready for the next block.
    if (derivatives.GetCount() > 0) {
      begin = variations->GetBeginValues().GetParamsValues().GetValue(0);
      step = derivatives.Item(0).GetValue(0);
      gain_ = variations->GetEndValues().GetParamsValues().GetValue(0);
    } else if (endDirty.GetCount() > 0 && endDirty.Item(0).IsDirty()) {
      // No ramp, but a changed end value: step stays 0, so the whole block uses it. A changed
      // begin value counts only when the end is clean.
      begin = gain_ = variations->GetEndValues().GetParamsValues().GetValue(0);
    } else if (beginDirty.GetCount() > 0 && beginDirty.Item(0).IsDirty()) {
      begin = gain_ = variations->GetBeginValues().GetParamsValues().GetValue(0);
    }
  }
  // Comes after the variations so that a block without audio still updates gain_.
  if (data.inputs == nullptr || data.outputs == nullptr) return;
  const int channels =
      data.outputs->GetCount() < data.inputs->GetCount() ? data.outputs->GetCount() : data.inputs->GetCount();
  for (int c = 0; c < channels; ++c) {
    const DSP::IAudioStream& in = data.inputs->Item(c);
    DSP::IAudioStream& out = data.outputs->Item(c);
    const float* source = in.GetSamples();
    float* destination = out.GetSamples();
    for (int n = 0; n < data.samplesCount; ++n)
      destination[n * out.GetIncrement()] =
          static_cast<float>(source[n * in.GetIncrement()] * (begin + step * static_cast<double>(n)));
    // An empty block keeps the previous level, which also avoids index -1.
    if (c == 0 && data.samplesCount > 0)
      level_ = std::fabs(destination[(data.samplesCount - 1) * out.GetIncrement()]);
  }
}

void CGainFilter::ComputeOutputData() {
  computeOutputCalls.fetch_add(1, std::memory_order_relaxed);
  outputValues_.SetValue(0, level_);
}

void CGainFilter::CopyOutputData() {
  if (outputStringValues_.GetCount() == 0) return;
  // Compares the text, so the output turns dirty only when the name differs from what was last
  // published.
  if (std::string_view(outputStringValues_.GetValue(0)) != std::string_view(name_.GetChar())) {
    outputStringValues_.SetValue(0, name_);
    outputDirty_[0].SetDirty();
  }
}

CPassThroughFilter::CPassThroughFilter(int channels)
    : info_("Test", "Pass", "1.0", "", "Passes audio through", DSP::FilterCategory::kUtility, "Pass"),
      processInfo_(channels, channels) {}

void CPassThroughFilter::ProcessImpl(const DSP::FilterProcessData& data) {
  if (data.inputs == nullptr || data.outputs == nullptr) return;
  for (int c = 0; c < data.outputs->GetCount() && c < data.inputs->GetCount(); ++c) {
    const DSP::IAudioStream& in = data.inputs->Item(c);
    DSP::IAudioStream& out = data.outputs->Item(c);
    const float* source = in.GetSamples();
    float* target = out.GetSamples();
    // In-place processing: the buffer already holds the output.
    if (source == target) continue;
    // Read once: the benchmarks measure the instance around this filter,
    // not two calls per sample.
    const int inStep = in.GetIncrement();
    const int outStep = out.GetIncrement();
    for (int n = 0; n < data.samplesCount; ++n) target[n * outStep] = source[n * inStep];
  }
}

}  // namespace Omber::Audio::Plugin::Testing
