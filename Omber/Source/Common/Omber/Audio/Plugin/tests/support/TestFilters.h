#pragma once
// Small filters for driving plug-in instances in tests and benchmarks.
//
// CGainFilter: one input parameter "Gain" (0 to 2, default 1, metadata
// "max_slope" when a slope is given, in gain units per second); each output
// channel is the matching input channel times the gain, ramped through the
// block by the parameter variations; one output parameter "Level" (the
// block's last output sample of channel 0, in absolute value), one input
// string "Name" (default "gain") and one output string "Echo" that repeats
// the input string, so that inputs and outputs of every path are exercised.
// With zero strings (`withStrings` false) the filter has parameters only.
//
// CPassThroughFilter: copies inputs to outputs and does nothing else.
//
// Threads: as any filter (IFilter's contract).

#include <Omber/Audio/DSP/BaseCoreDSPFilter.h>
#include <Omber/Audio/DSP/FilterProductInfo.h>
#include <Omber/Audio/DSP/ParamsValues.h>
#include <Omber/Audio/DSP/ProcessInfo.h>
#include <Omber/Containers/Collection.h>

#include <atomic>

namespace Omber::Audio::Plugin::Testing {

class CGainFilter : public DSP::CBaseCoreDSPFilter {
 public:
  // `maxSlope` <= 0: no slope limit.
  explicit CGainFilter(int channels = 2, double maxSlope = 0.0, bool withStrings = true);
  CGainFilter(const CGainFilter& other);

  DSP::IFilter* Clone() const override { return new CGainFilter(*this); }
  const DSP::IConstFilterProductInfo& GetFXInfo() const override { return info_; }
  const DSP::IProcessInfo& GetProcessInfo() const override { return processInfo_; }
  const DSP::IIOConfiguration& GetCurrentIOConfiguration() const override { return processInfo_; }
  void SetInputProperties(const DSP::IConstFilterProperties& properties) override;
  void ProcessImpl(const DSP::FilterProcessData& data) override;
  void ComputeOutputData() override;
  void CopyOutputData() override;
  const Values<double>& GetOutputParamsValues() const override { return outputValues_; }
  const Values<const char*>& GetOutputStringsValues() const override { return outputStringValues_; }
  Containers::IVector<Core::IDirty>& GetOutputStringsDirtyStates() override { return outputDirty_; }

  // The gain the last block ended with and the last input string seen.
  double GetGain() const { return gain_; }
  // Counts, for tests.
  std::atomic<int> computeOutputCalls{0};
  std::atomic<int> processCalls{0};

 private:
  DSP::CFilterProductInfo info_;
  DSP::CProcessInfo processInfo_;
  double gain_ = 1.0;
  double level_ = 0.0;
  Core::CCharString name_;
  DSP::CParamsValues outputValues_;
  DSP::CDynamicStringsValues outputStringValues_;
  CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty> outputDirty_;
};

class CPassThroughFilter : public DSP::CBaseCoreDSPFilter {
 public:
  explicit CPassThroughFilter(int channels = 2);
  DSP::IFilter* Clone() const override { return new CPassThroughFilter(*this); }
  const DSP::IConstFilterProductInfo& GetFXInfo() const override { return info_; }
  const DSP::IProcessInfo& GetProcessInfo() const override { return processInfo_; }
  const DSP::IIOConfiguration& GetCurrentIOConfiguration() const override { return processInfo_; }
  void ProcessImpl(const DSP::FilterProcessData& data) override;

 private:
  DSP::CFilterProductInfo info_;
  DSP::CProcessInfo processInfo_;
};

}  // namespace Omber::Audio::Plugin::Testing
