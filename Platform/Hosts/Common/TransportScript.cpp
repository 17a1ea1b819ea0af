/*
 * Parse turns the script text into a list of changes sorted by sample, and Advance plays that list
 * back block by block. Each Advance first applies the changes that are due, then hands out the
 * state at the block's start, and last moves its own copy on to the next block. Position and beat
 * are thus running sums, which is why blocks must come in order and Reset is needed before
 * starting again from 0.
 */
#include <Platform/Hosts/Common/Args.h>
#include <Platform/Hosts/Common/TransportScript.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace HostCommon {

namespace {

// Blank parts are dropped, so a trailing ';' or a doubled ',' does no harm. The parts kept still
// have their outer blanks, which callers trim.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream stream(text);
  while (std::getline(stream, part, separator))
    if (part.find_first_not_of(" \t") != std::string::npos) parts.push_back(part);
  return parts;
}

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

bool CTransportScript::Parse(const std::string& text, CTransportScript& script, std::string& error) {
  // Filled apart from the caller's script, which stays untouched when parsing fails. On success
  // the assignment also puts playback back at the start.
  CTransportScript parsed;
  for (const std::string& rawChange : Split(text, ';')) {
    std::string body = Trim(rawChange);
    Change change;
    const auto fail = [&](const std::string& reason) {
      error = "transport change '" + body + "': " + reason;
      return false;
    };
    if (!body.empty() && body[0] == '@') {
      const size_t colon = body.find(':');
      // In "@96000:tempo=90" the colon is at 6, so the five characters from 1 are the sample. Only
      // this first colon is cut off; one inside a later loop value remains.
      if (colon == std::string::npos || !ParseInt(body.substr(1, colon - 1), change.at) || change.at < 0)
        return fail("expected @SAMPLE: before the settings");
      body = body.substr(colon + 1);
    }
    for (const std::string& rawSetting : Split(body, ',')) {
      const std::string setting = Trim(rawSetting);
      const size_t equals = setting.find('=');
      if (equals == std::string::npos) return fail("'" + setting + "' is not KEY=VALUE");
      const std::string key = Trim(setting.substr(0, equals));
      const std::string value = Trim(setting.substr(equals + 1));
      if (key == "tempo") {
        // Written as a negated range so that a NaN, which fails every comparison, is refused too.
        if (!ParseDouble(value, change.tempo) || !(change.tempo >= kMinTempo && change.tempo <= kMaxTempo))
          return fail("tempo must be from 1 to 1000 beats per minute");
        change.hasTempo = true;
      } else if (key == "sig") {
        const size_t slash = value.find('/');
        if (slash == std::string::npos || !ParseInt(value.substr(0, slash), change.numerator) ||
            !ParseInt(value.substr(slash + 1), change.denominator) || change.numerator <= 0 ||
            change.denominator <= 0)
          return fail("sig must be N/D with N and D above 0");
        change.hasSig = true;
      } else if (key == "play") {
        if (value != "0" && value != "1") return fail("play must be 0 or 1");
        change.play = value == "1";
        change.hasPlay = true;
      } else if (key == "loop") {
        change.hasLoop = true;
        // hasLoop is already set while loop stays false, so this change switches looping off in
        // Advance.
        if (value == "0") continue;
        const size_t colon = value.find(':');
        if (colon == std::string::npos || !ParseDouble(value.substr(0, colon), change.loopStart) ||
            !ParseDouble(value.substr(colon + 1), change.loopEnd) ||
            !(std::fabs(change.loopStart) <= kMaxBeat) || !(std::fabs(change.loopEnd) <= kMaxBeat) ||
            !(change.loopEnd - change.loopStart >= kMinLoopLength))
          return fail(
              "loop must be START:END in beats from -1e9 to 1e9 with END at least 1/1000 beat above "
              "START, or 0");
        change.loop = true;
      } else if (key == "pos") {
        if (!ParseInt(value, change.pos) || change.pos < 0 || change.pos > kMaxPosition)
          return fail("pos must be a sample position from 0 to 2^48");
        change.hasPos = true;
      } else {
        return fail("unknown key '" + key + "' (tempo, sig, play, loop, pos)");
      }
    }
    parsed.changes_.push_back(change);
  }
  // Stable, so changes at the same sample keep their order in the text and the later one wins.
  std::stable_sort(parsed.changes_.begin(), parsed.changes_.end(),
                   [](const Change& a, const Change& b) { return a.at < b.at; });
  script = parsed;
  return true;
}

void CTransportScript::Reset() {
  next_ = 0;
  state_ = CTransportState();
  started_ = false;
}

CTransportState CTransportScript::Advance(std::int64_t renderSample, int frames, double sampleRate) {
  bool changed = !started_;
  started_ = true;
  // A block of 512 frames from 0 takes changes up to sample 511. With 0 frames it still takes one
  // at its own sample.
  while (next_ < changes_.size() && changes_[next_].at < renderSample + std::max(frames, 1)) {
    const Change& change = changes_[next_++];
    changed = true;
    if (change.hasTempo) state_.tempo = change.tempo;
    if (change.hasSig) {
      state_.numerator = change.numerator;
      state_.denominator = change.denominator;
    }
    if (change.hasPlay) state_.playing = change.play;
    if (change.hasLoop) {
      state_.looping = change.loop;
      state_.loopStart = change.loopStart;
      state_.loopEnd = change.loopEnd;
    }
    if (change.hasPos) {
      state_.samplePosition = change.pos;
      // Uses the tempo set just above by the same change: sample 96000 at 48000 Hz and 120 beats
      // per minute is 2 seconds, so beat 4.
      state_.beat = static_cast<double>(change.pos) / sampleRate * state_.tempo / 60.0;
    }
  }
  // Beats are quarter notes: 6/8 gives 3 per measure, and beat 7.5 has its downbeat at 6. The
  // small term keeps a beat that rounding left just under a bar line from falling into the measure
  // before.
  const double beatsPerMeasure = state_.numerator * 4.0 / state_.denominator;
  state_.measureDownbeat = std::floor(state_.beat / beatsPerMeasure + 1e-9) * beatsPerMeasure;
  CTransportState result = state_;
  result.changed = changed;
  if (state_.playing) {
    state_.samplePosition += frames;
    state_.beat += static_cast<double>(frames) / sampleRate * state_.tempo / 60.0;
    if (state_.looping && state_.beat >= state_.loopEnd) {
      // Jump back by whole loop lengths, and the timeline with it.
      const double length = state_.loopEnd - state_.loopStart;
      // For a loop from 0 to 4, beat 9.5 goes back two lengths to 1.5. At exactly 4 the quotient
      // is 0, and the added 1e-12 makes it one length, so the beat returns to 0. Parse's minimum
      // loop length keeps the divisor above zero.
      const double back = std::ceil((state_.beat - state_.loopEnd) / length + 1e-12) * length;
      state_.beat -= back;
      state_.samplePosition -= std::llround(back * 60.0 / state_.tempo * sampleRate);
    }
  }
  return result;
}

}  // namespace HostCommon
