/*
 * Measures each channel with two followers in series: the level follows the absolute sample, and
 * the hold value follows the level. All state is linear amplitude; decibels appear only when Shown
 * converts a value for output. SetInputParamsValues turns times into sample counts and per-sample
 * factors, which Process then applies. revision_ grows whenever shown values may have changed, so
 * a caller can skip computing them again, and levelsClear_ records that levels and hold values are
 * all zero.
 */
#include <Omber/Audio/DSP/PeakMeterEngine.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace Omber::Audio::DSP::Filters {

namespace {
constexpr double kLn10Times1000 = 2302.5850929940457;
constexpr double kLn10 = 2.302585092994046;

// Truncates toward zero into an int, saturating (NaN gives 0).
std::int32_t ToInt(double value) {
  // NaN and values outside int are handled before the cast, whose result would be undefined for
  // them.
  if (!(value == value)) return 0;
  if (value >= double(INT_MAX)) return INT_MAX;
  if (value <= double(INT_MIN)) return INT_MIN;
  return std::int32_t(value);
}

// One step of a peak follower; returns the new value.
inline double Follow(double y, double value, std::int32_t& holdCounter, double attack, std::int32_t hold,
                     double release) {
  // A rise restarts the hold time and closes part of the distance: from 0.2 towards 1.0 with
  // attack 0.5 gives 0.6, and attack 0 jumps straight to 1.0. Without a rise the value stays for
  // hold samples, then approaches y. The counter stays at its limit, so release continues until
  // the next rise.
  if (y > value) {
    holdCounter = 0;
    value = y + (value - y) * attack;
  } else if (holdCounter < hold) {
    ++holdCounter;
  } else {
    value = y + (value - y) * release;
  }
  // Below 2^-1021: zero, denormals and the smallest normal binade.
  if (std::fabs(value) < 0x1p-1021) value = 0.0;
  return value;
}
}  // namespace

// floorLevel_ is the floor as an amplitude, so Process can compare without a logarithm: -60 dB
// gives 0.001.
CPeakMeterEngine::CPeakMeterEngine(int channelsCount, double floorDb, double maxDb, double peakMaxMaxDb)
    : levels_(std::max(channelsCount, 0)),
      holds_(std::max(channelsCount, 0)),
      floorDb_(floorDb),
      floorLevel_(std::pow(10.0, floorDb * 0.05)),
      maxDb_(maxDb),
      peakMaxMaxDb_(peakMaxMaxDb) {}

void CPeakMeterEngine::SetInputParamsValues(const double* values, double sr) {
  if (sr == 0.0 || std::isnan(sr) || !values) return;
  const double attack = sr * values[kAttack];
  // After the attack time a tenth of the distance remains. A time of 0 would divide by zero, so it
  // gets coefficient 0, an immediate jump.
  attackCoefficient_ = attack * 0.001 == 0.0 ? 0.0 : std::exp(-kLn10Times1000 / attack);
  // Adding 0.5 rounds to the nearest sample: 7 ms at 44100 Hz is 308.7, giving 309. The other
  // sample counts are truncated.
  holdSamples_ = ToInt(values[kHold] * 0.001 * sr + 0.5);
  const double release = sr * values[kRelease] * 0.001;
  releaseSamples_ = ToInt(release);
  // The release time covers a fall of 20 dB. For 400 ms at 48000 Hz, 19200 steps multiply the
  // distance by 0.1.
  releaseCoefficient_ = release == 0.0 ? 0.0 : std::exp(-kLn10Times1000 / (sr * values[kRelease]));
  meterHoldSamples_ = ToInt(values[kMeterHold] * 0.001 * sr);
  // The part of 20 dB to fall per sample. 15 dB/s at 48000 Hz gives 15 / 960000, so 20 dB take
  // 64000 samples.
  const double k = values[kHoldResetSpeed] / (sr * 20.0);
  if (k == 0.0 || std::isnan(k)) {
    samplesPer20dB_ = 0;
    // A factor of 1 leaves the hold value where it is, so without a speed it never falls.
    fallFactor_ = 1.0;
  } else {
    samplesPer20dB_ = ToInt(1.0 / k);
    fallFactor_ = std::exp(-kLn10 * k);
  }
  holdAttackCoefficient_ = 0.0;
  ++revision_;

  // A change in either direction triggers: going from 0 to 1 resets, staying at 1 does nothing,
  // and going back to 0 resets again.
  const bool clipReset = values[kClipReset] > 0.5;
  if (clipReset != lastClipReset_) {
    lastClipReset_ = clipReset;
    for (LevelRecord& record : levels_) record.clipped = false;
  }
  const bool maxPeakReset = values[kMaxPeakReset] > 0.5;
  if (maxPeakReset != lastMaxPeakReset_) {
    lastMaxPeakReset_ = maxPeakReset;
    for (LevelRecord& record : levels_) record.maximum = 0.0;
  }
}

void CPeakMeterEngine::Process(const Containers::IConstVector<IAudioStream>& inputs, int channelsCount,
                               int samplesCount) {
  const double floor = floorLevel_;
  const int channels = std::min({channelsCount, inputs.GetCount(), levels_.GetCount()});
  for (int c = 0; c < channels; ++c) {
    const IAudioStream& stream = inputs.Item(c);
    LevelRecord& level = levels_[c];
    HoldRecord& hold = holds_[c];
    // Such a channel already shows the floor and silence cannot raise it. Skipping it leaves the
    // revision alone, so the stored output values stay valid.
    if (stream.IsSilent() && level.level <= floor && hold.value <= floor) continue;
    levelsClear_ = false;
    ++revision_;
    const float* samples = stream.GetSamples();
    const int step = stream.GetIncrement();
    const int count = std::min(samplesCount, stream.GetSamplesCount());
    // The channel's state and the settings are read once and the state
    // written back once: in the loop they stay in registers, where stores
    // through the records would be taken for possible changes of the
    // settings.
    double levelValue = level.level;
    std::int32_t levelCounter = level.holdCounter;
    bool clipped = level.clipped;
    double maximum = level.maximum;
    double holdValue = hold.value;
    std::int32_t holdCounter = hold.holdCounter;
    const double attack = attackCoefficient_;
    const double release = releaseCoefficient_;
    const std::int32_t holdSamples = holdSamples_;
    const double holdAttack = holdAttackCoefficient_;
    const double fall = fallFactor_;
    const std::int32_t meterHoldSamples = meterHoldSamples_;
    for (int i = 0; i < count; ++i) {
      const double x = std::fabs(double(samples[i * step]));
      levelValue = Follow(x, levelValue, levelCounter, attack, holdSamples, release);
      // Tests the sample itself, since the level may lag behind a short peak when there is an
      // attack time. Exactly 1.0 does not count as clipped.
      if (x > 1.0) clipped = true;
      if (levelValue > maximum) maximum = levelValue;
      // Runs after the level update, so the hold value sees this sample's level.
      holdValue = Follow(std::fabs(levelValue), holdValue, holdCounter, holdAttack, meterHoldSamples, fall);
    }
    level.level = levelValue;
    level.holdCounter = levelCounter;
    level.clipped = clipped;
    level.maximum = maximum;
    hold.value = holdValue;
    hold.holdCounter = holdCounter;
  }
}

void CPeakMeterEngine::ClearLevels() {
  // Every block without an editor clears: the records are visited only
  // when something was measured since.
  if (levelsClear_) return;
  // Hold counters, maxima and clip flags are kept.
  for (LevelRecord& record : levels_) record.level = 0.0;
  for (HoldRecord& record : holds_) record.value = 0.0;
  levelsClear_ = true;
  ++revision_;
}

// Does not return early on levelsClear_, because that flag says nothing about the hold counters.
void CPeakMeterEngine::ResetState() {
  for (LevelRecord& record : levels_) {
    record.holdCounter = 0;
    record.level = 0.0;
  }
  for (HoldRecord& record : holds_) {
    record.holdCounter = 0;
    record.value = 0.0;
  }
  levelsClear_ = true;
  ++revision_;
}

double CPeakMeterEngine::Shown(double value, double top) const {
  // Zero has no finite logarithm, so it maps to the floor directly. An amplitude of 0.5 shows
  // about -6.02 dB, while 2.0 gives +6.02 and is cut to the top. The floor is applied last and
  // wins if the top lies below it.
  double d = value <= 0.0 ? floorDb_ : std::max(20.0 * std::log10(value), floorDb_);
  d = std::min(d, top);
  return std::max(floorDb_, d);
}

void CPeakMeterEngine::ComputeOutputData(CParamsValues& values) const {
  for (int c = 0; c < levels_.GetCount(); ++c) {
    const int base = kOutputsPerChannel * c;
    values.SetValue(base + kPeak, Shown(levels_[c].level, maxDb_));
    values.SetValue(base + kPeakHold, Shown(holds_[c].value, maxDb_));
    values.SetValue(base + kPeakMax, Shown(levels_[c].maximum, peakMaxMaxDb_));
    values.SetValue(base + kClipped, levels_[c].clipped ? 1.0 : 0.0);
  }
}

// Both values fall at the same time, so the longer duration counts. At 48000 Hz with default
// inputs and a range of 60 dB, the level needs 19200 x 3.5 = 67200 samples and the hold value
// 72000 + 64000 x 3 = 264000, which is below the cap of 480000. The sums are 64-bit because two
// saturated counts would overflow an int.
int CPeakMeterEngine::GetTailSize(double sr) const {
  const double range = maxDb_ - floorDb_;
  const std::int64_t a = std::int64_t(holdSamples_) +
                         (releaseSamples_ == 0 ? 0 : ToInt(releaseSamples_ * 0.05 * std::fabs(10.0 + range)));
  const std::int64_t b = std::int64_t(meterHoldSamples_) +
                         (samplesPer20dB_ == 0 ? 0 : ToInt(samplesPer20dB_ * (std::fabs(range) * 0.05)));
  const std::int64_t cap = ToInt(sr * 10.0);
  return int(std::min(std::max(a, b), cap));
}

}  // namespace Omber::Audio::DSP::Filters
