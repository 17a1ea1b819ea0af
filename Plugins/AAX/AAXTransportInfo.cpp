/*
 * Answers the framework's questions about the musical position from the AAX host's transport. Read
 * picks the host call for the requested value and fills the matching fields of SValues; false
 * means there is no answer. Some values build on others through the public getters: seconds come
 * from samples, and samples of a stopped transport come from quarter notes and tempo. The ticks
 * per beat are asked once, in the constructor, and every tick conversion divides by that number.
 */
#include <Plugins/AAX/AAXTransportInfo.h>

#include <cmath>

namespace OmberExt::AAXPlugin {

namespace {
constexpr double kDefaultTicksPerBeat = 960000.0;
}

CAAXTransportInfo::CAAXTransportInfo(const AAX_ITransport* transport, double sampleRate,
                                     std::int64_t sampleOffset)
    : transport_(transport),
      sampleRate_(sampleRate),
      ticksPerBeat_(kDefaultTicksPerBeat),
      sampleOffset_(sampleOffset) {
  // Kept for the object's whole life, so the beats of one block share one divisor even if the host
  // changes its answer meanwhile.
  ticksPerBeat_ = GetCurrentTicksPerBeat();
}

CAAXTransportInfo::~CAAXTransportInfo() = default;

double CAAXTransportInfo::GetCurrentTicksPerBeat() const {
  std::uint32_t ticks = 0;
  // Zero ticks count as a failure because the result is used as a divisor.
  if (transport_ == nullptr || transport_->GetCurrentTicksPerBeat(&ticks) != AAX_SUCCESS || ticks == 0)
    return kDefaultTicksPerBeat;
  return static_cast<double>(ticks);
}

bool CAAXTransportInfo::FetchLoop() const {
  return FetchOnce(loopGroup_, [&] {
    std::int64_t start = 0;
    std::int64_t end = 0;
    if (transport_ == nullptr || transport_->GetCurrentLoopPosition(&looping_, &start, &end) != AAX_SUCCESS)
      return false;
    // 3840000 ticks at 960000 per beat are beat 4.0. The slice's sample offset does not move the
    // loop points.
    loopStart_ = static_cast<double>(start) / ticksPerBeat_;
    loopEnd_ = static_cast<double>(end) / ticksPerBeat_;
    return true;
  });
}

bool CAAXTransportInfo::FetchBarBeat() const {
  return FetchOnce(barBeatGroup_, [&] {
    std::int64_t tick = 0;
    std::int32_t bars = 0;
    std::int32_t beats = 0;
    std::int64_t displayTicks = 0;
    // This runs inside the group's fetch. The samples branch of Read uses none of the fetched
    // groups and has to stay that way, or a fetch could wait for itself.
    if (transport_ == nullptr || transport_->GetCurrentTickPosition(&tick) != AAX_SUCCESS ||
        transport_->GetBarBeatPosition(&bars, &beats, &displayTicks, GetPositionInSamples()) != AAX_SUCCESS)
      return false;
    // Beats count from 1, so beat 3 has two whole beats before it in the bar; the 0.5 rounds to
    // the nearest tick. At tick 5760000 with no display ticks, the downbeat is (5760000 - 1920000)
    // / 960000 = 4.0.
    const auto beatTicks = static_cast<std::int64_t>((beats - 1) * ticksPerBeat_ + 0.5);
    measureDownBeat_ = static_cast<double>(tick - displayTicks - beatTicks) / ticksPerBeat_;
    return true;
  });
}

bool CAAXTransportInfo::FetchTimeCode() const {
  return FetchOnce(timeCodeGroup_, [&] {
    std::int32_t rate = 0;
    std::int32_t offset = 0;
    if (transport_ == nullptr || transport_->GetTimeCodeInfo(&rate, &offset) != AAX_SUCCESS) return false;
    // The host's rates 0 to 7 have the framework's codes of the same number.
    if (rate < 0 || rate >= 8) return false;
    // Both members are assigned only after the range check, so a refused rate also leaves the
    // offset at its initial zero.
    timeCodeOffset_ = static_cast<double>(offset);
    frameRateCode_ = rate;
    return true;
  });
}

// Simple values are asked from the host on every call; the loop, bar-and-beat
// and time-code groups are fetched once per object.
bool CAAXTransportInfo::Read(EValue value, SValues& values) const {
  switch (value) {
    case EValue::kTempo:
      // Without a transport the field keeps what the caller put there, and the read still counts
      // as answered.
      if (transport_ != nullptr) transport_->GetCurrentTempo(&values.tempo);
      return true;
    case EValue::kTimeSignature: {
      std::int32_t numerator = 0;
      std::int32_t denominator = 0;
      if (transport_ == nullptr || transport_->GetCurrentMeter(&numerator, &denominator) != AAX_SUCCESS)
        return false;
      values.timeSignatureTop = numerator;
      values.timeSignatureBottom = denominator;
      return true;
    }
    case EValue::kPlaying:
      if (transport_ != nullptr) transport_->IsTransportPlaying(&values.playing);
      return true;
    case EValue::kPositionInQuarterNotes: {
      std::int64_t ticks = 0;
      if (transport_ == nullptr || transport_->GetCurrentTickPosition(&ticks) != AAX_SUCCESS) return false;
      // At 120 beats per minute and 48000 Hz, an offset of 24 samples adds 24 / 48000 * 120 / 60 =
      // 0.001 beat.
      double beats = static_cast<double>(ticks) / ticksPerBeat_;
      // A later slice of a block starts that many samples further on.
      if (sampleOffset_ != 0 && sampleRate_ != 0.0)
        beats += static_cast<double>(sampleOffset_) / sampleRate_ * GetTempo() / 60.0;
      values.positionInQuarterNotes = beats;
      return true;
    }
    case EValue::kPositionInSamples: {
      if (transport_ == nullptr) return false;
      std::int64_t location = 0;
      // The host's location is that of the whole block's start, so the slice offset is added: 1000
      // + 24 gives 1024.
      if (IsPlaying() && transport_->GetCurrentNativeSampleLocation(&location) == AAX_SUCCESS) {
        values.positionInSamples = location + sampleOffset_;
        return true;
      }
      // Stopped (or without the host's sample location), the position
      // comes from the tick position at the current tempo.
      double tempo = GetTempo();
      // Avoids a division by zero: 8 beats at tempo 0 are placed as if at one beat per minute, at
      // sample 23040000 for 48000 Hz.
      if (tempo == 0.0) tempo = 1.0;
      // The quarter-note position already includes the slice offset, so it is not added here. 8
      // beats at tempo 120 and 48000 Hz give 8 * 60 * 48000 / 120 = 192000.
      values.positionInSamples =
          static_cast<std::int64_t>(GetPositionInQuarterNotes() * 60.0 * sampleRate_ / tempo + 0.5);
      return true;
    }
    case EValue::kPositionInSeconds:
      if (sampleRate_ == 0.0) return false;
      values.positionInSeconds = static_cast<double>(GetPositionInSamples()) / sampleRate_;
      return true;
    case EValue::kMeasureDownBeat:
      if (!FetchBarBeat()) return false;
      values.measureDownBeat = measureDownBeat_;
      return true;
    case EValue::kLoop:
      if (!FetchLoop()) return false;
      values.looping = looping_;
      values.loopStart = loopStart_;
      values.loopEnd = loopEnd_;
      return true;
    case EValue::kTimeCode:
      if (!FetchTimeCode()) return false;
      values.smpteFrameRate = frameRateCode_;
      values.smpteOffset = timeCodeOffset_;
      return true;
  }
  // Reached only by a value that has no case above, since each case returns.
  return false;
}

}  // namespace OmberExt::AAXPlugin
