// The stand-in hosts' command-line texts: MIDI event lists, block-size
// schedules and parameter settings. A text that parses gives values in their
// documented ranges; one that does not says why.
//
// Input: a selector byte (0 event list, 1 block schedule, 2 parameter
// setting, modulo 3), then the text.

#include "FuzzSupport.h"

#include <Platform/Hosts/Common/BlockSchedule.h>
#include <Platform/Hosts/Common/MidiEvents.h>
#include <Platform/Hosts/Common/ParamAssign.h>

#include <cmath>
#include <string>
#include <vector>

using namespace HostCommon;
using namespace OmberFuzz;

namespace {

// Hands the text to one of three parsers, chosen by the first byte; the three paths share no
// state. A refused text must leave a message in error and ends the run. An accepted one is used
// further: events are formatted and parsed again, a schedule is asked for blocks, and a setting is
// resolved against fixed lists of steps and parameters.
void EventList(std::string const& text) {
  std::vector<CHostMidiEvent> events;
  std::string error;
  if (!ParseMidiEventList(text, events, error)) {
    Check(!error.empty(), "a refused event list says why");
    return;
  }
  std::string formatted;
  for (CHostMidiEvent const& event : events) {
    Check(event.sample >= 0, "events start at 0 or later");
    // The size counts the status byte too: a note-on, 0x90, has two data bytes and so size 3.
    Check(event.size == 1 + MidiDataByteCount(event.bytes[0]), "the data bytes the status asks for");
    formatted += FormatMidiEvent(event) + "\n";
  }
  std::vector<CHostMidiEvent> back;
  // The counts are compared first because the loop below indexes back by the positions in events.
  Check(ParseMidiEventList(formatted, back, error) && back.size() == events.size(),
        "a formatted list parses");
  // All three bytes are compared whatever the size, so bytes an event does not use must match as
  // well.
  for (size_t i = 0; i < events.size(); ++i)
    Check(back[i].sample == events[i].sample && back[i].size == events[i].size &&
              back[i].bytes[0] == events[i].bytes[0] && back[i].bytes[1] == events[i].bytes[1] &&
              back[i].bytes[2] == events[i].bytes[2],
          "a formatted list parses back to the same events");
}

void Schedule(std::string const& text) {
  CBlockSchedule schedule;
  std::string error;
  int const maxSize = 1 << 16;
  if (!CBlockSchedule::Parse(text, schedule, error, maxSize)) {
    Check(!error.empty(), "a refused schedule says why");
    return;
  }
  int const largest = schedule.GetMaxBlockSize();
  Check(largest >= 1 && largest <= maxSize, "the largest block is within the limit");
  std::int64_t remaining = 3 * std::int64_t(maxSize);
  // Blocks of 65536 use up the 196608 samples in three rounds; blocks of 1 stop at the limit of 64
  // rounds.
  for (int block = 0; block < 64 && remaining > 0; ++block) {
    int const size = schedule.Next(remaining);
    // A size of at least 1 makes remaining shrink, and one no larger than remaining keeps it from
    // going negative.
    Check(size >= 1 && size <= largest && size <= remaining, "every block fits the schedule and the rest");
    remaining -= size;
  }
  schedule.Describe();
}

void Setting(std::string const& text) {
  CParamAssignment assignment;
  std::string error;
  if (!ParseParamAssignment(text, assignment, error)) {
    Check(!error.empty(), "a refused setting says why");
    return;
  }
  Check(std::isfinite(assignment.value), "a value is a finite number");
  Check(assignment.sample >= 0, "a position is 0 or later");
  std::vector<std::string> const steps = {"Low-pass", "Band-pass", "High-pass"};
  // Starts outside the list, so a success that sets no step fails the check.
  int step = -1;
  std::string warning;
  if (ResolveStep(assignment, text, steps, step, warning, error))
    Check(step >= 0 && step < static_cast<int>(steps.size()), "a resolved step is one of the steps");
  else
    Check(!error.empty(), "a setting that names no step says why");
  // The ids have gaps, so a position cannot pass for an id: "gain" has id 12 but index 2, and 12
  // would fail the check below.
  std::vector<CParamDescriptor> const params = {{0, "Bypass"}, {7, "Gain"}, {12, "gain"}, {13, "Mix"}};
  int const index = FindParam(params, assignment.key, error);
  Check(index >= -1 && index < static_cast<int>(params.size()), "a found parameter is one offered");
  Check(index >= 0 || !error.empty(), "a parameter not found says why");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  // Without a selector byte, size - 1 would wrap around.
  if (size < 1) return 0;
  std::string const text(reinterpret_cast<char const*>(data + 1), size - 1);
  switch (data[0] % 3) {
    case 0:
      EventList(text);
      break;
    case 1:
      Schedule(text);
      break;
    default:
      Setting(text);
      break;
  }
  return 0;
}
