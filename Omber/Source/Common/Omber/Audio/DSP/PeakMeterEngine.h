#pragma once
// The measurement of the peak meter filter, per channel: a level stage that
// follows the signal's peak with attack, hold and release, a hold stage that
// follows the level with its own hold time and fall speed, the greatest
// level since the last reset and a clip flag for samples beyond full scale.
// Outputs are shown in dB between a floor and a top.
//
// Threads: no lock; one thread at a time (the owner's audio thread for
// Process). Real-time safety: Process, ResetState, ComputeOutputData and
// SetInputParamsValues allocate nothing; construction allocates the channel
// records.

#include <cstdint>

#include <Omber/Audio/DSP/AudioStream.h>
#include <Omber/Audio/DSP/ParamsValues.h>
#include <Omber/Containers/Vector.h>
#include <Omber/Core/Array.h>

namespace Omber::Audio::DSP::Filters {

class CPeakMeterEngine {
 public:
  // Input parameters, in order.
  enum EInput {
    kAttack,
    kHold,
    kRelease,
    kMeterHold,
    kHoldResetSpeed,
    kClipReset,
    kMaxPeakReset,
    kInputsCount
  };
  // Outputs of one channel, in order; value 4c + k belongs to channel c.
  enum EOutput { kPeak, kPeakHold, kPeakMax, kClipped, kOutputsPerChannel };

  struct LevelRecord {
    std::int32_t holdCounter = 0;
    double level = 0.0;
    bool clipped = false;
    double maximum = 0.0;
  };
  struct HoldRecord {
    std::int32_t holdCounter = 0;
    double value = 0.0;
  };

  CPeakMeterEngine(int channelsCount, double floorDb, double maxDb, double peakMaxMaxDb);

  // Recomputes the stage settings from the seven input values for the
  // sample rate; nothing while the rate is 0 or NaN. A change of the
  // "Clip Reset" or "Max Peak Reset" state clears the clip flags or maxima.
  void SetInputParamsValues(const double* values, double sampleRate);
  // Measures the first `channelsCount` inputs over `samplesCount` samples.
  // Channels or samples the inputs do not hold are not read.
  void Process(const Containers::IConstVector<IAudioStream>& inputs, int channelsCount, int samplesCount);
  // Levels and hold values to 0.0, counters kept (no editor to show them).
  void ClearLevels();
  // True while every level and hold value is 0.0 because nothing has been
  // measured since construction, ClearLevels or ResetState.
  bool AreLevelsClear() const { return levelsClear_; }
  // Changes whenever something the outputs show may have changed: equal
  // revisions mean equal outputs.
  std::uint64_t GetRevision() const { return revision_; }
  // Counters, levels and hold values to 0; clip flags and maxima kept.
  void ResetState();
  // Writes the 4 x channel outputs into `values`.
  void ComputeOutputData(CParamsValues& values) const;
  // Samples until the display has settled, at most ten seconds.
  int GetTailSize(double sampleRate) const;

  int GetChannelsCount() const { return levels_.GetCount(); }
  const LevelRecord& GetLevel(int channel) const { return levels_[channel]; }
  const HoldRecord& GetHold(int channel) const { return holds_[channel]; }
  int GetReleaseSamples() const { return releaseSamples_; }
  int GetHoldSamples() const { return holdSamples_; }
  int GetMeterHoldSamples() const { return meterHoldSamples_; }
  int GetSamplesPer20dB() const { return samplesPer20dB_; }

 private:
  double Shown(double value, double top) const;

  // Level stage.
  double releaseCoefficient_ = 0.0;
  double attackCoefficient_ = 0.0;
  std::int32_t holdSamples_ = 0;
  std::int32_t releaseSamples_ = 0;
  Core::Array<LevelRecord> levels_;
  // Hold stage.
  double fallFactor_ = 0.0;
  double holdAttackCoefficient_ = 0.0;
  std::int32_t meterHoldSamples_ = 0;
  std::int32_t samplesPer20dB_ = 0;
  Core::Array<HoldRecord> holds_;

  bool levelsClear_ = true;
  std::uint64_t revision_ = 0;
  bool lastClipReset_ = false;
  bool lastMaxPeakReset_ = false;
  double floorDb_;
  // The floor as a level, below which a silent channel is not measured.
  double floorLevel_;
  double maxDb_;
  double peakMaxMaxDb_;
};

}  // namespace Omber::Audio::DSP::Filters
