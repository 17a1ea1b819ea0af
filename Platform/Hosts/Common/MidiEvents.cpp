/*
 * Turns standard MIDI files and text lists into channel messages with sample positions, sorted by
 * position. A MIDI file goes through ReadMidiFile, which checks the header and hands the track
 * chunks in turn to ReadTrack; that walks the bytes with CReader and appends tick-stamped events
 * to one shared vector. Ticks become samples only after the last track is read and the vector is
 * sorted, because a tempo change in one track moves the events of the others. Text goes through
 * ParseMidiEventList, directly or with the contents of a file ReadMidiEventList opened. Both paths
 * leave the caller's vector alone until the whole input is accepted.
 */
#include <Platform/Hosts/Common/Args.h>
#include <Platform/Hosts/Common/MidiEvents.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace HostCommon {

// The low four bits of a channel status are the channel, so only the high four decide: 0xC5 masks
// to 0xC0 and gives 1, 0x93 masks to 0x90 and gives 2.
int MidiDataByteCount(std::uint8_t status) {
  if (status < 0x80 || status >= 0xF0) return 0;
  const std::uint8_t kind = status & 0xF0;
  return (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
}

namespace {

// One entry of the merged track list: with `tempo` set only `microsPerQuarter` counts, otherwise
// only `event`. The sample in `event` stays 0 until ReadMidiFile converts `tick`.
struct CTimedEvent {
  std::uint64_t tick = 0;
  // Running number across all tracks, which settles the order of entries on the same tick.
  int order = 0;
  bool tempo = false;
  std::uint32_t microsPerQuarter = 0;
  CHostMidiEvent event;
};

// Reads forward within [begin, end) of `data`, so that a track cannot read into the chunk after
// it. It keeps a reference: the vector must outlive the reader, and `end` must not exceed its
// size.
class CReader {
 public:
  CReader(const std::vector<std::uint8_t>& data, size_t begin, size_t end)
      : data_(data), pos_(begin), end_(end) {}
  bool AtEnd() const { return pos_ >= end_; }
  bool Byte(std::uint8_t& value) {
    if (pos_ >= end_) return false;
    value = data_[pos_++];
    return true;
  }
  bool Peek(std::uint8_t& value) const {
    if (pos_ >= end_) return false;
    value = data_[pos_];
    return true;
  }
  // Variable-length quantity: seven bits per byte, highest first, with the top bit set on all
  // bytes but the last. 0x81 0x48 gives (1 << 7) | 0x48 = 200. A fourth byte that still has its
  // top bit set is refused, so values stay within 28 bits.
  bool VarLen(std::uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
      std::uint8_t byte = 0;
      if (!Byte(byte)) return false;
      value = (value << 7) | (byte & 0x7F);
      if ((byte & 0x80) == 0) return true;
    }
    return false;
  }
  bool Skip(std::uint32_t count) {
    // Compared with the bytes left instead of adding first, so a huge count cannot wrap the
    // position; the subtraction holds because `pos_` never passes `end_`.
    if (count > end_ - pos_) return false;
    pos_ += count;
    return true;
  }
  size_t Position() const { return pos_; }

 private:
  const std::vector<std::uint8_t>& data_;
  size_t pos_;
  size_t end_;
};

// Big-endian, as MIDI files store numbers; the caller must have checked that four bytes exist at
// `at`.
std::uint32_t Big32(const std::vector<std::uint8_t>& data, size_t at) {
  return (std::uint32_t(data[at]) << 24) | (std::uint32_t(data[at + 1]) << 16) |
         (std::uint32_t(data[at + 2]) << 8) | data[at + 3];
}

std::uint16_t Big16(const std::vector<std::uint8_t>& data, size_t at) {
  return static_cast<std::uint16_t>((data[at] << 8) | data[at + 1]);
}

// Appends one track's events, with ticks counted from the track's start. On false, `reason` is set
// and the events read before the bad one remain in `events`, so the caller has to drop the list.
bool ReadTrack(const std::vector<std::uint8_t>& data, size_t begin, size_t end, int& order,
               std::vector<CTimedEvent>& events, std::string& reason) {
  CReader reader(data, begin, end);
  std::uint64_t tick = 0;
  std::uint8_t running = 0;
  while (!reader.AtEnd()) {
    std::uint32_t delta = 0;
    if (!reader.VarLen(delta)) {
      reason = "truncated delta time";
      return false;
    }
    tick += delta;
    std::uint8_t status = 0;
    // Only peeked: under running status this byte is already the first data byte and must stay
    // unread for the message loop below. After 90 3c 64, the bytes 00 40 64 are a delta of 0 and
    // another 0x90 message.
    if (!reader.Peek(status)) {
      reason = "truncated event";
      return false;
    }
    if (status & 0x80) {
      reader.Byte(status);
    } else {
      if (running == 0) {
        reason = "data byte without a status (no running status)";
        return false;
      }
      status = running;
    }
    if (status == 0xFF) {
      std::uint8_t type = 0;
      std::uint32_t length = 0;
      if (!reader.Byte(type) || !reader.VarLen(length)) {
        reason = "truncated meta event";
        return false;
      }
      // End of track: bytes left in the chunk are ignored, and the caller steps to the next chunk
      // by its declared length, not by where reading stopped.
      if (type == 0x2F) return true;
      if (type == 0x51 && length == 3) {
        std::uint8_t a = 0, b = 0, c = 0;
        reader.Byte(a);
        reader.Byte(b);
        // Checking the last byte is enough: once a read hits the end, the later ones fail too.
        if (!reader.Byte(c)) {
          reason = "truncated tempo event";
          return false;
        }
        CTimedEvent timed;
        timed.tick = tick;
        timed.order = order++;
        timed.tempo = true;
        // 07 a1 20 gives 500000 microseconds per quarter note, which is 120 beats per minute.
        timed.microsPerQuarter = (std::uint32_t(a) << 16) | (std::uint32_t(b) << 8) | c;
        // A tempo of zero would put all later ticks at the same moment, so the MIDI default is
        // used instead.
        if (timed.microsPerQuarter == 0) timed.microsPerQuarter = 500000;
        events.push_back(timed);
      } else if (!reader.Skip(length)) {
        reason = "truncated meta event";
        return false;
      }
      continue;
    }
    if (status == 0xF0 || status == 0xF7) {
      // System exclusive: skipped (the hosts pass channel messages only).
      std::uint32_t length = 0;
      if (!reader.VarLen(length) || !reader.Skip(length)) {
        reason = "truncated system-exclusive event";
        return false;
      }
      // The next event after a system exclusive must bring its own status; meta events, in
      // contrast, leave the running status as it was.
      running = 0;
      continue;
    }
    if (status > 0xF0) {
      reason = "unexpected status byte";
      return false;
    }
    running = status;
    CTimedEvent timed;
    timed.tick = tick;
    timed.order = order++;
    timed.event.bytes[0] = status;
    timed.event.size = 1 + MidiDataByteCount(status);
    for (int i = 1; i < timed.event.size; ++i) {
      // A data byte has its top bit clear; a set one means a new status began before the message
      // was complete.
      if (!reader.Byte(timed.event.bytes[i]) || (timed.event.bytes[i] & 0x80)) {
        reason = "truncated or malformed channel message";
        return false;
      }
    }
    events.push_back(timed);
  }
  // A track without its end-of-track event is accepted (many writers omit it).
  return true;
}

}  // namespace

bool ReadMidiFile(const std::string& path, double sampleRate, std::vector<CHostMidiEvent>& result,
                  std::string& error, const std::string& opened) {
  // Cleared so that the message below cannot report an error code left by an earlier call.
  errno = 0;
  std::ifstream file(opened.empty() ? path : opened, std::ios::binary);
  if (!file) {
    const int reason = errno;
    error =
        path + ": cannot open the file (" + (reason != 0 ? std::strerror(reason) : "it does not open") + ")";
    return false;
  }
  const std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(file)),
                                       std::istreambuf_iterator<char>());
  const auto fail = [&](const std::string& reason) {
    error = path + ": not a readable standard MIDI file (" + reason + ")";
    return false;
  };
  // 14 bytes are the tag, the length and the three 16-bit fields, so the reads up to offset 13
  // stay inside the data.
  if (data.size() < 14 || std::string(data.begin(), data.begin() + 4) != "MThd")
    return fail("no MThd header");
  const std::uint32_t headerLength = Big32(data, 4);
  // A header longer than 6 is accepted, its extra bytes being skipped when `at` is set to the
  // first track.
  if (headerLength < 6 || 8 + static_cast<size_t>(headerLength) > data.size())
    return fail("bad header length");
  const std::uint16_t format = Big16(data, 8);
  const std::uint16_t tracks = Big16(data, 10);
  const std::uint16_t division = Big16(data, 12);
  // Format 2 holds independent sequences, which cannot be merged on one time line.
  if (format > 1) return fail("format " + std::to_string(format) + " is not supported");
  // With the top bit set the division counts ticks per frame, not per quarter note, and the tempo
  // arithmetic below would not apply.
  if (division & 0x8000) return fail("SMPTE time division is not supported");
  if (division == 0) return fail("zero ticks per quarter note");
  std::vector<CTimedEvent> timed;
  int order = 0;
  size_t at = 8 + headerLength;
  for (int track = 0; track < tracks; ++track) {
    if (at + 8 > data.size()) return fail("missing track " + std::to_string(track));
    const std::uint32_t length = Big32(data, at + 4);
    if (std::string(data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at) + 4) != "MTrk")
      return fail("track " + std::to_string(track) + " has no MTrk header");
    if (at + 8 + static_cast<size_t>(length) > data.size())
      return fail("track " + std::to_string(track) + " is truncated");
    std::string reason;
    if (!ReadTrack(data, at + 8, at + 8 + length, order, timed, reason))
      return fail("track " + std::to_string(track) + ": " + reason);
    at += 8 + length;
  }
  std::stable_sort(timed.begin(), timed.end(), [](const CTimedEvent& a, const CTimedEvent& b) {
    if (a.tick != b.tick) return a.tick < b.tick;
    // A tempo change applies to the events at its own tick.
    if (a.tempo != b.tempo) return a.tempo;
    return a.order < b.order;
  });
  // Seconds at the last tempo change, integrated piecewise.
  double seconds = 0.0;
  std::uint64_t lastTick = 0;
  // Until the first tempo event a quarter note lasts half a second.
  double secondsPerTick = 0.5 / division;
  result.clear();
  for (const CTimedEvent& event : timed) {
    // With a division of 480, tick 480 is at 0.5 s; if a tempo of 1000000 stands there, tick 960
    // comes 480 / 480 s later, at 1.5 s, which is sample 72000 at 48 kHz. Each tempo entry is
    // reached with the old rate still in force, so the span before it is counted correctly.
    seconds += static_cast<double>(event.tick - lastTick) * secondsPerTick;
    lastTick = event.tick;
    if (event.tempo) {
      secondsPerTick = event.microsPerQuarter * 1e-6 / division;
      continue;
    }
    CHostMidiEvent out = event.event;
    // Rounded from the running seconds, so rounding errors do not add up from event to event.
    out.sample = std::llround(seconds * sampleRate);
    result.push_back(out);
  }
  return true;
}

bool ParseMidiEventList(const std::string& text, std::vector<CHostMidiEvent>& events, std::string& error) {
  std::vector<CHostMidiEvent> parsed;
  std::string normalised = text;
  // With all separators turned into line breaks, one getline loop splits the entries.
  std::replace(normalised.begin(), normalised.end(), ',', '\n');
  std::replace(normalised.begin(), normalised.end(), ';', '\n');
  std::istringstream lines(normalised);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    line = line.substr(first);
    const size_t colon = line.find(':');
    const auto fail = [&](const std::string& reason) {
      // The line is quoted as the terminal can show it: cut short, with no control bytes of its own.
      std::string quoted = line.size() > 80 ? line.substr(0, 80) + "..." : line;
      for (char& c : quoted)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
      error =
          "MIDI event '" + quoted + "': " + reason + " (expected SAMPLE:STATUS DATA1 DATA2 in hexadecimal)";
      return false;
    };
    if (colon == std::string::npos) return fail("no ':' after the sample position");
    CHostMidiEvent event;
    std::string position = line.substr(0, colon);
    while (!position.empty() && (position.back() == ' ' || position.back() == '\t')) position.pop_back();
    if (!ParseInt(position, event.sample) || event.sample < 0) return fail("bad sample position");
    std::istringstream bytes(line.substr(colon + 1));
    std::string byte;
    std::vector<unsigned> values;
    while (bytes >> byte) {
      unsigned value = 0;
      int used = 0;
      // `used` must cover the whole token, or "9g" would pass as 9. Anything odd that %x still
      // accepts, such as a sign, has to get through the range checks below.
      if (byte.size() > 2 || std::sscanf(byte.c_str(), "%x%n", &value, &used) != 1 ||
          used != static_cast<int>(byte.size()))
        return fail("'" + byte + "' is not a hexadecimal byte");
      values.push_back(value);
    }
    if (values.empty()) return fail("no bytes");
    if (values[0] < 0x80 || values[0] >= 0xF0) return fail("not a channel message status");
    const int expected = 1 + MidiDataByteCount(static_cast<std::uint8_t>(values[0]));
    if (static_cast<int>(values.size()) != expected)
      return fail("this status needs " + std::to_string(expected - 1) + " data byte(s)");
    for (size_t i = 1; i < values.size(); ++i)
      if (values[i] > 0x7F) return fail("data byte above 7f");
    event.size = expected;
    for (int i = 0; i < expected; ++i)
      event.bytes[i] = static_cast<std::uint8_t>(values[static_cast<size_t>(i)]);
    parsed.push_back(event);
  }
  // Entries may be written in any order; those at the same sample keep the order of the text.
  std::stable_sort(parsed.begin(), parsed.end(),
                   [](const CHostMidiEvent& a, const CHostMidiEvent& b) { return a.sample < b.sample; });
  events = std::move(parsed);
  return true;
}

bool ReadMidiEventList(const std::string& textOrPath, std::vector<CHostMidiEvent>& events, std::string& error,
                       const std::string& opened) {
  errno = 0;
  std::ifstream file(opened.empty() ? textOrPath : opened);
  if (!file) {
    // Saved before parsing, which may change errno.
    const int reason = errno;
    if (ParseMidiEventList(textOrPath, events, error)) return true;
    // Every event has a ':', so a text without one may have been meant as a file's name.
    if (textOrPath.find(':') == std::string::npos)
      error += "; nor does a file of that name open (" +
               std::string(reason != 0 ? std::strerror(reason) : "it does not open") + ")";
    return false;
  }
  std::ostringstream text;
  text << file.rdbuf();
  // Parse errors from a file are prefixed with the name the user gave, not with `opened`.
  if (!ParseMidiEventList(text.str(), events, error)) {
    error = textOrPath + ": " + error;
    return false;
  }
  return true;
}

std::string FormatMidiEvent(const CHostMidiEvent& event) {
  std::string text = std::to_string(event.sample) + ":";
  // Room for a blank, two hexadecimal digits and the terminating zero.
  char byte[4];
  for (int i = 0; i < event.size && i < 3; ++i) {
    std::snprintf(byte, sizeof byte, "%s%02x", i ? " " : "", event.bytes[i]);
    text += byte;
  }
  return text;
}

}  // namespace HostCommon
