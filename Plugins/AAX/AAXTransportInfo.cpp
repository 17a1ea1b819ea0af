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
  ticksPerBeat_ = GetCurrentTicksPerBeat();
}

CAAXTransportInfo::~CAAXTransportInfo() = default;

double CAAXTransportInfo::GetCurrentTicksPerBeat() const {
  std::uint32_t ticks = 0;
  if (transport_ == nullptr || transport_->GetCurrentTicksPerBeat(&ticks) != AAX_SUCCESS || ticks == 0)
    return kDefaultTicksPerBeat;
  return static_cast<double>(ticks);
}

double CAAXTransportInfo::GetTempo() const {
  double tempo = 0.0;
  if (transport_ != nullptr) transport_->GetCurrentTempo(&tempo);
  return tempo;
}

int CAAXTransportInfo::GetTimeSignatureTopValue() const {
  std::int32_t numerator = 0;
  std::int32_t denominator = 0;
  if (transport_ == nullptr || transport_->GetCurrentMeter(&numerator, &denominator) != AAX_SUCCESS) return 0;
  return numerator;
}

int CAAXTransportInfo::GetTimeSignatureBottomValue() const {
  std::int32_t numerator = 0;
  std::int32_t denominator = 0;
  if (transport_ == nullptr || transport_->GetCurrentMeter(&numerator, &denominator) != AAX_SUCCESS) return 0;
  return denominator;
}

bool CAAXTransportInfo::IsPlaying() const {
  bool playing = false;
  if (transport_ != nullptr) transport_->IsTransportPlaying(&playing);
  return playing;
}

double CAAXTransportInfo::GetPositionInQuarterNotes() const {
  std::int64_t ticks = 0;
  if (transport_ == nullptr || transport_->GetCurrentTickPosition(&ticks) != AAX_SUCCESS) return 0.0;
  double beats = static_cast<double>(ticks) / ticksPerBeat_;
  // A later slice of a block starts that many samples further on.
  if (sampleOffset_ != 0 && sampleRate_ != 0.0)
    beats += static_cast<double>(sampleOffset_) / sampleRate_ * GetTempo() / 60.0;
  return beats;
}

std::int64_t CAAXTransportInfo::GetPositionInSamples() const {
  if (transport_ == nullptr) return 0;
  std::int64_t location = 0;
  if (IsPlaying() && transport_->GetCurrentNativeSampleLocation(&location) == AAX_SUCCESS)
    return location + sampleOffset_;
  double tempo = GetTempo();
  if (tempo == 0.0) tempo = 1.0;
  return static_cast<std::int64_t>(GetPositionInQuarterNotes() * 60.0 * sampleRate_ / tempo + 0.5);
}

double CAAXTransportInfo::GetPositionInSeconds() const {
  if (sampleRate_ == 0.0) return 0.0;
  return static_cast<double>(GetPositionInSamples()) / sampleRate_;
}

void CAAXTransportInfo::FetchLoop() const {
  if (loopFetched_.load(std::memory_order_acquire)) return;
  lock_.Lock();
  if (!loopFetched_.load(std::memory_order_relaxed)) {
    std::int64_t start = 0;
    std::int64_t end = 0;
    if (transport_ != nullptr && transport_->GetCurrentLoopPosition(&looping_, &start, &end) == AAX_SUCCESS) {
      loopStart_ = static_cast<double>(start) / ticksPerBeat_;
      loopEnd_ = static_cast<double>(end) / ticksPerBeat_;
      loopValid_ = true;
    }
    loopFetched_.store(true, std::memory_order_release);
  }
  lock_.UnLock();
}

bool CAAXTransportInfo::IsLooping() const {
  FetchLoop();
  return loopValid_ && looping_;
}

double CAAXTransportInfo::GetLoopStart() const {
  FetchLoop();
  return loopValid_ ? loopStart_ : 0.0;
}

double CAAXTransportInfo::GetLoopEnd() const {
  FetchLoop();
  return loopValid_ ? loopEnd_ : 0.0;
}

void CAAXTransportInfo::FetchBarBeat() const {
  if (barBeatFetched_.load(std::memory_order_acquire)) return;
  lock_.Lock();
  if (!barBeatFetched_.load(std::memory_order_relaxed)) {
    std::int64_t tick = 0;
    std::int32_t bars = 0;
    std::int32_t beats = 0;
    std::int64_t displayTicks = 0;
    if (transport_ != nullptr && transport_->GetCurrentTickPosition(&tick) == AAX_SUCCESS &&
        transport_->GetBarBeatPosition(&bars, &beats, &displayTicks, GetPositionInSamples()) == AAX_SUCCESS) {
      const auto beatTicks = static_cast<std::int64_t>((beats - 1) * ticksPerBeat_ + 0.5);
      measureDownBeat_ = static_cast<double>(tick - displayTicks - beatTicks) / ticksPerBeat_;
      barBeatValid_ = true;
    }
    barBeatFetched_.store(true, std::memory_order_release);
  }
  lock_.UnLock();
}

double CAAXTransportInfo::GetCurrentMeasureDownBeat() const {
  FetchBarBeat();
  return barBeatValid_ ? measureDownBeat_ : 0.0;
}

void CAAXTransportInfo::FetchTimeCode() const {
  if (timeCodeFetched_.load(std::memory_order_acquire)) return;
  lock_.Lock();
  if (!timeCodeFetched_.load(std::memory_order_relaxed)) {
    std::int32_t rate = 0;
    std::int32_t offset = 0;
    if (transport_ != nullptr && transport_->GetTimeCodeInfo(&rate, &offset) == AAX_SUCCESS) {
      // The host's rates 0 to 7 have the framework's codes of the same number.
      if (rate >= 0 && rate < 8) {
        timeCodeOffset_ = static_cast<double>(offset);
        frameRateCode_ = rate;
        timeCodeValid_ = true;
      }
    }
    timeCodeFetched_.store(true, std::memory_order_release);
  }
  lock_.UnLock();
}

int CAAXTransportInfo::GetSMPTEFrameRate() const {
  FetchTimeCode();
  return timeCodeValid_ ? frameRateCode_ : 0;
}

double CAAXTransportInfo::GetSMTPEOffset() const {
  FetchTimeCode();
  return timeCodeValid_ ? timeCodeOffset_ : 0.0;
}

}  // namespace OmberExt::AAXPlugin
