/*
 * Turns the host's transport callbacks into the values that Read hands out. Read sorts the asked
 * value into one of three callback groups, and the matching Fetch method runs its callback through
 * FetchOnce and keeps the answer in the mutable members. A successful Read then fills in the whole
 * group, not just the value that was asked for. The time code takes another path: it calls no
 * callback and is worked out from the time stamp.
 */
#include <Plugins/AU/AUTransportInfo.h>

#include <cmath>

namespace OmberExt::AUPlugin {

bool CAUTransportInfo::FetchBeatAndTempo() const {
  return FetchOnce(beatGroup_, [&] {
    // A host may leave a callback unset. The fetch then fails, and Read returns false before it
    // has written to `values`.
    if (!callbacks_.beatAndTempoProc) return false;
    Float64 beat = 0.0, tempo = 0.0;
    if (callbacks_.beatAndTempoProc(callbacks_.hostUserData, &beat, &tempo) != noErr) return false;
    // The members are written after the callback has succeeded, so a failed call leaves them at
    // zero.
    beat_ = beat;
    tempo_ = tempo;
    return true;
  });
}

bool CAUTransportInfo::FetchMusicalTime() const {
  return FetchOnce(timeGroup_, [&] {
    if (!callbacks_.musicalTimeLocationProc) return false;
    UInt32 toNextBeat = 0, denominator = 0;
    Float32 numerator = 0.0f;
    Float64 downbeat = 0.0;
    if (callbacks_.musicalTimeLocationProc(callbacks_.hostUserData, &toNextBeat, &numerator, &denominator,
                                           &downbeat) != noErr)
      return false;
    // std::lround rounds halves away from zero: 6.5 gives 7, -2.5 gives -3.
    numerator_ = static_cast<int>(std::lround(numerator));
    denominator_ = static_cast<int>(denominator);
    measureDownbeat_ = downbeat;
    return true;
  });
}

bool CAUTransportInfo::FetchTransportState() const {
  return FetchOnce(stateGroup_, [&] {
    if (!callbacks_.transportStateProc) return false;
    Boolean playing = false, changed = false, cycling = false;
    Float64 sample = 0.0, cycleStart = 0.0, cycleEnd = 0.0;
    if (callbacks_.transportStateProc(callbacks_.hostUserData, &playing, &changed, &sample, &cycling,
                                      &cycleStart, &cycleEnd) != noErr)
      return false;
    playing_ = playing != 0;
    cycling_ = cycling != 0;
    // The position is rounded to whole frames, but the seconds come from the unrounded sample:
    // 1000.5 at 48000 gives frame 1001 and 0.02084375 seconds. A rate of zero gives 0 seconds
    // instead of a division by zero.
    samplePosition_ = std::llround(sample);
    seconds_ = sampleRate_ != 0.0 ? sample / sampleRate_ : 0.0;
    cycleStart_ = cycleStart;
    cycleEnd_ = cycleEnd;
    return true;
  });
}

// Each host callback answers a group of values: the first question of a
// group fetches it, and every value of the group comes from that one answer.
bool CAUTransportInfo::Read(EValue value, SValues& values) const {
  switch (value) {
    case EValue::kTempo:
    case EValue::kPositionInQuarterNotes:
      if (!FetchBeatAndTempo()) return false;
      values.tempo = tempo_;
      values.positionInQuarterNotes = beat_;
      return true;
    case EValue::kTimeSignature:
    case EValue::kMeasureDownBeat:
      if (!FetchMusicalTime()) return false;
      values.timeSignatureTop = numerator_;
      values.timeSignatureBottom = denominator_;
      values.measureDownBeat = measureDownbeat_;
      return true;
    case EValue::kPlaying:
    case EValue::kPositionInSamples:
    case EValue::kPositionInSeconds:
    case EValue::kLoop:
      if (!FetchTransportState()) return false;
      values.playing = playing_;
      values.positionInSamples = samplePosition_;
      values.positionInSeconds = seconds_;
      values.looping = cycling_;
      values.loopStart = cycleStart_;
      values.loopEnd = cycleEnd_;
      return true;
    case EValue::kTimeCode: {
      // SMPTE values come from the block's render time stamp, on every call.
      const bool valid = (timeStamp_.mFlags & kAudioTimeStampSMPTETimeValid) != 0;
      // Codes by SMPTE type 0 to 11; 50 fps (type 10) has no code.
      static constexpr int kCodes[12] = {1, 2, 6, 5, 3, 4, 10, 9, 10, 9, 0, 7};
      // The type indexes a table of 12 entries, so it is checked first: type 12 gives 0.
      values.smpteFrameRate =
          valid && timeStamp_.mSMPTETime.mType <= 11 ? kCodes[timeStamp_.mSMPTETime.mType] : 0;
      // The cast comes before the division, which would otherwise drop the fraction: 20 of 80
      // subframes gives 0.25, not 0.
      values.smpteOffset =
          valid && timeStamp_.mSMPTETime.mSubframeDivisor != 0
              ? static_cast<double>(timeStamp_.mSMPTETime.mSubframes) / timeStamp_.mSMPTETime.mSubframeDivisor
              : 0.0;
      return true;
    }
  }
  return false;
}

}  // namespace OmberExt::AUPlugin
