// The stand-in hosts' standard MIDI files: a file that reads gives channel
// messages in position order, at positions from 0, each with the data bytes
// its status asks for, and every event formats to a list entry that parses
// back to the same event.
//
// Input: a sample rate selector byte, then the file's bytes.

#include "FuzzSupport.h"

#include <Platform/Hosts/Common/MidiEvents.h>

#include <string>
#include <vector>

using namespace HostCommon;
using namespace OmberFuzz;

namespace {

void CheckEvents(std::vector<CHostMidiEvent> const& events) {
  for (size_t i = 0; i < events.size(); ++i) {
    CHostMidiEvent const& event = events[i];
    Check(event.sample >= 0, "events start at 0 or later");
    Check(i == 0 || events[i - 1].sample <= event.sample, "events are in position order");
    Check(event.bytes[0] >= 0x80 && event.bytes[0] <= 0xEF, "only channel messages");
    Check(event.size == 1 + MidiDataByteCount(event.bytes[0]), "the data bytes the status asks for");
    std::vector<CHostMidiEvent> back;
    std::string error;
    Check(ParseMidiEventList(FormatMidiEvent(event), back, error) && back.size() == 1, "an event formats");
    Check(back[0].sample == event.sample && back[0].size == event.size, "a formatted event parses back");
    for (int b = 0; b < event.size; ++b) Check(back[0].bytes[b] == event.bytes[b], "the same bytes");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  if (size < 1) return 0;
  static double const kRates[] = {8000.0, 44100.0, 48000.0, 768000.0};
  double const rate = kRates[data[0] % 4];
  std::string const path = ScratchFile("input.mid", data + 1, size - 1);
  std::vector<CHostMidiEvent> events;
  std::string error;
  if (!ReadMidiFile(path, rate, events, error)) {
    Check(!error.empty(), "a refused file says why");
    return 0;
  }
  CheckEvents(events);
  return 0;
}
