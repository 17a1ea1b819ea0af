#pragma once
// The peak meter: an analysis filter that reads N audio channels and writes
// no audio. Per channel it follows the peak level with attack, hold and
// release times, keeps a peak-hold value that falls at its own speed,
// remembers the greatest level since the last reset and notes samples beyond
// full scale. It publishes four outputs per channel ("Peak", "Peak Hold" and
// "Peak Max" in dB, "Clipped"), as output or private output parameters,
// computed when its owner asks for output data. Seven input parameters set
// its times and trigger the resets.
//
// Life cycle: construction (settings zero until input values are applied);
// Initialize with the flag that applies the default input values (or input
// values applied by the owner) before the first block; blocks through
// Process; ComputeOutputData when output data is due; ResetState at will.
//
// Threads: no lock and no atomic; every call on one meter comes from one
// thread at a time (its owner's locks see to it). Real-time safety: Process,
// ComputeOutputData, ResetState and SetInputProperties allocate nothing;
// construction, Clone and Initialize allocate.

#include <Omber/Audio/DSP/BaseCoreDSPFilter.h>
#include <Omber/Audio/DSP/ParamsValues.h>
#include <Omber/Audio/DSP/PeakMeterEngine.h>
#include <Omber/Audio/DSP/ProcessInfo.h>

#include <cstdint>

namespace Omber::Audio::DSP::Filters {

class CPeakMeter final : public CBaseCoreDSPFilter {
 public:
  struct Create {
    // Channels measured; the meter has that many inputs (a negative count
    // counts as none).
    std::int32_t channelsCount = 0;
    // Lowest level shown, in dB: minimum and default of the three level
    // outputs, and what silence shows.
    double floorDb = -60.0;
    // Highest value of "Peak" and "Peak Hold", in dB.
    double maxDb = 0.0;
    // Highest value of "Peak Max", in dB.
    double peakMaxMaxDb = 0.0;
    // The outputs are private output parameters instead of output parameters.
    bool privateOutputs = false;
    // Measure only while the block says an editor is connected.
    bool onlyWhenConnected = false;
  };

  explicit CPeakMeter(const Create& create);
  CPeakMeter(const CPeakMeter& other) = default;
  ~CPeakMeter() override = default;

  IFilter* Clone() const override;
  // "Peak Meter", version "1.0", shared by every meter of the process.
  const IConstFilterProductInfo& GetFXInfo() const override;
  const IProcessInfo& GetProcessInfo() const override { return processInfo_; }
  // Until the level and the hold value have fallen from the top to the floor
  // (the level 10 dB further), at most ten seconds.
  int GetTailSize() const override;
  void ComputeOutputData() override;
  // The output values under the kind the Create record chose; the other kind
  // is the base's empty set.
  const Values<double>& GetOutputParamsValues() const override;
  const Values<double>& GetPrivateOutputParamsValues() const override;

  // The seven input values in table order; nothing while the sample rate is
  // 0 or not a number.
  void SetInputParamsValues(const Containers::IConstValueVector<double>& values) override;
  // Levels, hold values and counters to 0; clip flags and maxima kept.
  void _OnResetState() override;
  // The base's block entry without the stream entry, which the meter does
  // not use; an owner holding a CPeakMeter calls it without a virtual call.
  // Without an editor, with no input values to take and nothing measured
  // since the last clear, a block has nothing more to do.
  void Process(const FilterProcessData& data) override {
    NoteProcessedBlock(data.samplesCount);
    if (onlyWhenConnected_ && data.editorConnected == 0 && data.propertiesVariations == nullptr &&
        engine_.AreLevelsClear())
      return;
    ProcessImpl(data);
  }
  // Skips a block without input or output containers or with fewer inputs
  // than the current input count.
  void ProcessImpl(const FilterProcessData& data) override;

  // The shared infos of the seven input parameters.
  static const Infos<DataModel::Objects::IConstParamInfo>& GetInputInfos();
  // The measurement, for inspection.
  const CPeakMeterEngine& GetEngine() const { return engine_; }

 private:
  CProcessInfo processInfo_;
  CPeakMeterEngine engine_;
  bool onlyWhenConnected_;
  CParamsValues outputValues_;
  // The engine's revision the output values were computed at.
  bool outputsComputed_ = false;
  std::uint64_t outputsRevision_ = 0;
};

}  // namespace Omber::Audio::DSP::Filters
