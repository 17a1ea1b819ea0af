#pragma once
// MIDI input for the stand-in hosts: a standard MIDI file (format 0 or 1,
// tracks merged, ticks turned into samples through the file's tempo map) or
// a list of events in text, and a cursor that hands out the events of one
// block with offsets into the block.
//
// Event list text: entries separated by ',' ';' or line breaks, each
// "SAMPLE:BYTE BYTE BYTE" with the bytes in hexadecimal ("0:90 3c 64",
// "24000:80 3c 00"); blank entries and lines starting with '#' are ignored.
// Only channel messages (status 0x80 to 0xEF) are taken, with the data byte
// count their status gives.
//
// Threads: plain values and free functions, used by one thread.

#include <cstdint>
#include <string>
#include <vector>

namespace HostCommon {

struct CHostMidiEvent {
  // Position in samples from the start of the render.
  std::int64_t sample = 0;
  std::uint8_t bytes[3] = {0, 0, 0};
  int size = 0;
};

// Events sorted by position (stable: same-position events keep file order).
// With `opened` (a pinned path of `path`, PinInputPath), that is read and
// `path` named in `error`.
bool ReadMidiFile(const std::string& path, double sampleRate, std::vector<CHostMidiEvent>& events,
                  std::string& error, const std::string& opened = {});
bool ParseMidiEventList(const std::string& text, std::vector<CHostMidiEvent>& events, std::string& error);
// The list from a file, or, when `textOrPath` names no file, from the text
// itself; with `opened`, the file is read there (as ReadMidiFile).
bool ReadMidiEventList(const std::string& textOrPath, std::vector<CHostMidiEvent>& events, std::string& error,
                       const std::string& opened = {});
// "SAMPLE:90 3c 64", as ParseMidiEventList reads it.
std::string FormatMidiEvent(const CHostMidiEvent& event);
// The data bytes a channel status is followed by (1 or 2), 0 for others.
int MidiDataByteCount(std::uint8_t status);

class CMidiEventCursor {
 public:
  explicit CMidiEventCursor(const std::vector<CHostMidiEvent>& events) : events_(events) {}
  // The events in [start, start + frames), in order; `each(offset, event)`
  // is called with the offset into the block. Blocks must follow each other.
  template <class F>
  void ForBlock(std::int64_t start, int frames, F&& each) {
    while (next_ < events_.size() && events_[next_].sample < start) ++next_;
    while (next_ < events_.size() && events_[next_].sample < start + frames) {
      each(static_cast<int>(events_[next_].sample - start), events_[next_]);
      ++next_;
    }
  }
  void Reset() { next_ = 0; }

 private:
  const std::vector<CHostMidiEvent>& events_;
  size_t next_ = 0;
};

}  // namespace HostCommon
