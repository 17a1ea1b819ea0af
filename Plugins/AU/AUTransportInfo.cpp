#include <Plugins/AU/AUTransportInfo.h>

#include <cmath>

namespace OmberExt::AUPlugin {

namespace {

// The first fetch of a group runs once even when two threads ask at once;
// later reads see the fetched flag (release) after the values were stored.
template <class Fetch>
void FetchOnce(std::atomic<bool>& fetched, Omber::System::CCriticalSection& lock, Fetch&& fetch) {
  if (fetched.load(std::memory_order_acquire)) return;
  lock.Lock();
  if (!fetched.load(std::memory_order_relaxed)) {
    fetch();
    fetched.store(true, std::memory_order_release);
  }
  lock.UnLock();
}

}  // namespace

void CAUTransportInfo::FetchBeatAndTempo() const {
  FetchOnce(beatGroup_.fetched, lock_, [&] {
    if (!callbacks_.beatAndTempoProc) return;
    Float64 beat = 0.0, tempo = 0.0;
    if (callbacks_.beatAndTempoProc(callbacks_.hostUserData, &beat, &tempo) != noErr) return;
    beat_ = beat;
    tempo_ = tempo;
    beatGroup_.valid = true;
  });
}

void CAUTransportInfo::FetchMusicalTime() const {
  FetchOnce(timeGroup_.fetched, lock_, [&] {
    if (!callbacks_.musicalTimeLocationProc) return;
    UInt32 toNextBeat = 0, denominator = 0;
    Float32 numerator = 0.0f;
    Float64 downbeat = 0.0;
    if (callbacks_.musicalTimeLocationProc(callbacks_.hostUserData, &toNextBeat, &numerator, &denominator,
                                           &downbeat) != noErr)
      return;
    // std::lround rounds halves away from zero: 6.5 gives 7, -2.5 gives -3.
    numerator_ = static_cast<int>(std::lround(numerator));
    denominator_ = static_cast<int>(denominator);
    measureDownbeat_ = downbeat;
    timeGroup_.valid = true;
  });
}

void CAUTransportInfo::FetchTransportState() const {
  FetchOnce(stateGroup_.fetched, lock_, [&] {
    if (!callbacks_.transportStateProc) return;
    Boolean playing = false, changed = false, cycling = false;
    Float64 sample = 0.0, cycleStart = 0.0, cycleEnd = 0.0;
    if (callbacks_.transportStateProc(callbacks_.hostUserData, &playing, &changed, &sample, &cycling,
                                      &cycleStart, &cycleEnd) != noErr)
      return;
    playing_ = playing != 0;
    cycling_ = cycling != 0;
    samplePosition_ = std::llround(sample);
    seconds_ = sampleRate_ != 0.0 ? sample / sampleRate_ : 0.0;
    cycleStart_ = cycleStart;
    cycleEnd_ = cycleEnd;
    stateGroup_.valid = true;
  });
}

double CAUTransportInfo::GetTempo() const {
  FetchBeatAndTempo();
  return beatGroup_.valid ? tempo_ : 0.0;
}

double CAUTransportInfo::GetPositionInQuarterNotes() const {
  FetchBeatAndTempo();
  return beatGroup_.valid ? beat_ : 0.0;
}

int CAUTransportInfo::GetTimeSignatureTopValue() const {
  FetchMusicalTime();
  return timeGroup_.valid ? numerator_ : 0;
}

int CAUTransportInfo::GetTimeSignatureBottomValue() const {
  FetchMusicalTime();
  return timeGroup_.valid ? denominator_ : 0;
}

double CAUTransportInfo::GetCurrentMeasureDownBeat() const {
  FetchMusicalTime();
  return timeGroup_.valid ? measureDownbeat_ : 0.0;
}

bool CAUTransportInfo::IsPlaying() const {
  FetchTransportState();
  return stateGroup_.valid && playing_;
}

bool CAUTransportInfo::IsLooping() const {
  FetchTransportState();
  return stateGroup_.valid && cycling_;
}

std::int64_t CAUTransportInfo::GetPositionInSamples() const {
  FetchTransportState();
  return stateGroup_.valid ? samplePosition_ : 0;
}

double CAUTransportInfo::GetPositionInSeconds() const {
  FetchTransportState();
  return stateGroup_.valid ? seconds_ : 0.0;
}

double CAUTransportInfo::GetLoopStart() const {
  FetchTransportState();
  return stateGroup_.valid ? cycleStart_ : 0.0;
}

double CAUTransportInfo::GetLoopEnd() const {
  FetchTransportState();
  return stateGroup_.valid ? cycleEnd_ : 0.0;
}

int CAUTransportInfo::GetSMPTEFrameRate() const {
  if (!(timeStamp_.mFlags & kAudioTimeStampSMPTETimeValid) || timeStamp_.mSMPTETime.mType > 11) return 0;
  // Codes by SMPTE type 0 to 11; 50 fps (type 10) has no code.
  static constexpr int kCodes[12] = {1, 2, 6, 5, 3, 4, 10, 9, 10, 9, 0, 7};
  return kCodes[timeStamp_.mSMPTETime.mType];
}

double CAUTransportInfo::GetSMTPEOffset() const {
  if (!(timeStamp_.mFlags & kAudioTimeStampSMPTETimeValid) || timeStamp_.mSMPTETime.mSubframeDivisor == 0)
    return 0.0;
  return static_cast<double>(timeStamp_.mSMPTETime.mSubframes) / timeStamp_.mSMPTETime.mSubframeDivisor;
}

}  // namespace OmberExt::AUPlugin
