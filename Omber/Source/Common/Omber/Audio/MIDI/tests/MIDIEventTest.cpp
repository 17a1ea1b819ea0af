/*
 * Checks the MIDI event record, the free functions that read and write its bytes, and the stable
 * sort by time stamp. The accessor tests set raw bytes and read them through the functions, or the
 * reverse, so both directions are pinned to the same byte layout. The sort tests hide each event's
 * original position in its data bytes through MakeEvents and read it back with Tag, because equal
 * stamps alone could not show that two events changed places.
 */
#include <Omber/Audio/MIDI/MIDIEvent.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace Omber::Audio::MIDI;
using namespace Omber::Audio::MIDI::MIDIEventServices;

TEST(MIDIEvent, DefaultEventReadsAsUnknownOnChannelOne) {
  CMIDIEvent event;
  EXPECT_EQ(event.GetSize(), 3);
  EXPECT_EQ(event.GetTimeStamp(), 0.0);
  EXPECT_EQ(GetType(event), MIDIEvent::kUnknown);
  EXPECT_EQ(GetChannel(event), 1);
  EXPECT_EQ(GetNote(event), 0);
  // Two zero data bytes are the lowest wheel position, not the centre.
  EXPECT_EQ(GetPitchWheelValue(event), -8192);
}

TEST(MIDIEvent, TypeAndChannel) {
  CMIDIEvent event;
  event.GetData()[0] = 0x95;
  // Unknown and out-of-range types are ignored and leave the status byte alone.
  SetType(event, MIDIEvent::kUnknown);
  SetType(event, static_cast<MIDIEvent::EType>(-1));
  EXPECT_EQ(event.GetData()[0], 0x95);
  SetType(event, MIDIEvent::kPitchWheel);
  // Only the high half of the byte changes; the 5 in the low half, channel 6, stays.
  EXPECT_EQ(event.GetData()[0], 0xE5);
  EXPECT_EQ(GetType(event), MIDIEvent::kPitchWheel);
  SetChannel(event, 0);
  // Channel 0 is ignored, 16 is stored as 15 in the low half, and 17 wraps round to 0, which is
  // channel 1.
  EXPECT_EQ(event.GetData()[0], 0xE5);
  SetChannel(event, 16);
  EXPECT_EQ(event.GetData()[0], 0xEF);
  SetChannel(event, 17);
  EXPECT_EQ(event.GetData()[0], 0xE0);
}

TEST(MIDIEvent, DataBytesNeedTheSize) {
  CMIDIEvent event;
  event.GetData()[1] = 60;
  event.GetData()[2] = 100;
  event.SetSize(1);
  // The bytes are still there, but a getter answers -1 for a byte beyond the size, and a setter
  // leaves such a byte as it was.
  EXPECT_EQ(GetNote(event), -1);
  EXPECT_EQ(GetCCValue(event), -1);
  SetNote(event, 10);
  EXPECT_EQ(event.GetData()[1], 60);
  event.SetSize(2);
  EXPECT_EQ(GetNote(event), 60);
  EXPECT_EQ(GetNoteVelocity(event), -1);
  event.SetSize(3);
  SetNoteVelocity(event, 0xFF);
  // Data bytes carry 7 bits, so 0xFF is cut to 0x7F.
  EXPECT_EQ(GetNoteVelocity(event), 0x7F);
}

TEST(MIDIEvent, SizeIsBoundedByTheRecord) {
  CMIDIEvent event;
  event.SetSize(100);
  EXPECT_EQ(event.GetSize(), 4);
  event.SetSize(-3);
  EXPECT_EQ(event.GetSize(), 0);
}

TEST(MIDIEvent, PitchWheel) {
  struct Case {
    std::uint8_t low, high;
    int value;
  };
  // The value is low + 128 * high - 8192: 0x40 gives 8192 - 8192 = 0, and two bytes of 0x7F give
  // 16383 - 8192 = 8191.
  for (const Case& c : {Case{0x00, 0x40, 0}, Case{0x7F, 0x7F, 8191}, Case{0x00, 0x00, -8192}}) {
    CMIDIEvent event;
    event.GetData()[1] = c.low;
    event.GetData()[2] = c.high;
    EXPECT_EQ(GetPitchWheelValue(event), c.value);
    CMIDIEvent written;
    SetPitchWheelValue(written, c.value);
    EXPECT_EQ(written.GetData()[1], c.low);
    EXPECT_EQ(written.GetData()[2], c.high);
  }
}

TEST(MIDIEvent, FloorPowerOfTwo) {
  const std::pair<unsigned long, unsigned long> cases[] = {{0, 0}, {1, 1}, {63, 32}, {64, 64}, {65, 64}};
  for (auto [value, expected] : cases) EXPECT_EQ(FloorPowerOfTwo(value), expected) << value;
}

namespace {
std::vector<CMIDIEvent> MakeEvents(const std::vector<double>& stamps) {
  std::vector<CMIDIEvent> events(stamps.size());
  for (std::size_t i = 0; i < stamps.size(); ++i) {
    events[i].SetTimeStamp(stamps[i]);
    // The index is split into two 7-bit halves, so tags are unique below 16384. Index 300 is
    // stored as 44 and 2, and Tag returns 44 + 128 * 2 = 300.
    events[i].GetData()[1] = static_cast<std::uint8_t>(i & 0x7F);
    events[i].GetData()[2] = static_cast<std::uint8_t>((i >> 7) & 0x7F);
  }
  return events;
}
int Tag(const CMIDIEvent& e) {
  return e.GetData()[1] + 128 * e.GetData()[2];
}
}  // namespace

TEST(MIDIEventSort, EqualStampsKeepTheirOrder) {
  std::vector<CMIDIEvent> events = MakeEvents({5, 2, 5, 1});
  SortEventsByTimeStamp(events.data(), 4);
  EXPECT_EQ(Tag(events[0]), 3);
  EXPECT_EQ(Tag(events[1]), 1);
  EXPECT_EQ(Tag(events[2]), 0);
  EXPECT_EQ(Tag(events[3]), 2);
}

TEST(MIDIEventSort, StableAtEveryCountClass) {
  std::mt19937 random(42);
  // Counts lie on and beside powers of two, and few distinct stamps force many ties; with one
  // distinct stamp the order must not change at all.
  for (int count : {2, 3, 7, 8, 9, 17, 63, 64, 100, 255, 256, 1000, 5000}) {
    for (int distinct : {1, 3, 50}) {
      std::uniform_int_distribution<int> stamp(0, distinct - 1);
      std::vector<double> stamps(count);
      for (double& s : stamps) s = stamp(random);
      std::vector<CMIDIEvent> events = MakeEvents(stamps);
      std::vector<CMIDIEvent> expected = events;
      std::stable_sort(expected.begin(), expected.end(), [](const CMIDIEvent& a, const CMIDIEvent& b) {
        return a.GetTimeStamp() < b.GetTimeStamp();
      });
      SortEventsByTimeStamp(events.data(), count);
      for (int i = 0; i < count; ++i) {
        // Comparing tags rather than stamps catches ties that were swapped.
        ASSERT_EQ(Tag(events[i]), Tag(expected[i]))
            << "count " << count << " distinct " << distinct << " at " << i;
      }
    }
  }
}

TEST(MIDIEventSort, NothingToSort) {
  std::vector<CMIDIEvent> events = MakeEvents({3, 1});
  // A null array is accepted whatever the count, and counts of 1 or less leave the array as it is.
  SortEventsByTimeStamp(nullptr, 5);
  SortEventsByTimeStamp(events.data(), 0);
  SortEventsByTimeStamp(events.data(), -1);
  SortEventsByTimeStamp(events.data(), 1);
  EXPECT_EQ(events[0].GetTimeStamp(), 3.0);
}
