/*
 * Builds Standard MIDI Files byte by byte, writes them to a temporary folder and checks how they
 * and text event lists become events at sample positions. Track wraps a body in its chunk header,
 * TwoTrackFile joins two such chunks behind a file header, and WriteFile puts the bytes on disk
 * for ReadMidiFile. The last test walks a parsed list block by block through a cursor.
 */
#include <Platform/Hosts/Common/MidiEvents.h>
#include <Platform/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <fstream>

using namespace HostCommon;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The length field is big-endian with its two upper bytes fixed at zero, so a body may hold at
// most 65535 bytes.
Bytes Track(const Bytes& body) {
  Bytes track = {'M',
                 'T',
                 'r',
                 'k',
                 0,
                 0,
                 static_cast<std::uint8_t>(body.size() >> 8),
                 static_cast<std::uint8_t>(body.size() & 0xFF)};
  track.insert(track.end(), body.begin(), body.end());
  return track;
}

// The temporary stream closes at the end of its statement, so the file is complete when the path
// is returned. A second call with the same folder overwrites song.mid.
std::string WriteFile(const pf::testing::CTempFolder& dir, const Bytes& bytes) {
  const std::string path = (dir / "song.mid");
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

// Format 1, 480 ticks per quarter note: track 0 sets 120 bpm, then 60 bpm at
// tick 960; track 1 plays notes with running status and a two-byte delta.
Bytes TwoTrackFile() {
  Bytes file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0x01, 0xE0};
  const Bytes tempo = Track({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,        // 500000 us
                             0x87, 0x40, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,  // 960: 1000000 us
                             0x00, 0xFF, 0x2F, 0x00});
  // Delta times carry seven bits per byte: 0x83 0x60 is 3 * 128 + 96 = 480 ticks and 0x87 0x40 is
  // 7 * 128 + 64 = 960, which puts the controller at 480 + 960 = 1440.
  const Bytes notes = Track({0x00, 0x90, 0x3C, 0x64,        // tick 0 note on
                             0x83, 0x60, 0x3C, 0x00,        // tick 480, running status
                             0x00, 0xC1, 0x05,              // program change (1 data byte)
                             0x87, 0x40, 0xB0, 0x07, 0x7F,  // tick 1440 controller
                             0x00, 0xF0, 0x02, 0x01, 0xF7,  // sysex, skipped
                             0x00, 0xFF, 0x2F, 0x00});
  file.insert(file.end(), tempo.begin(), tempo.end());
  file.insert(file.end(), notes.begin(), notes.end());
  return file;
}

}  // namespace

TEST(MidiEvents, StandardFileMergesTracksThroughTheTempoMap) {
  pf::testing::CTempFolder dir;
  std::vector<CHostMidiEvent> events;
  std::string error;
  ASSERT_TRUE(ReadMidiFile(WriteFile(dir, TwoTrackFile()), 48000, events, error)) << error;
  // The tempo changes, the sysex and the end-of-track marks yield no events.
  ASSERT_EQ(events.size(), 4u);
  // 480 ticks at 120 bpm = 0.5 s; tick 1440 = 1 s at 120 bpm + 480 ticks at 60 bpm = 2 s.
  EXPECT_EQ(FormatMidiEvent(events[0]), "0:90 3c 64");
  EXPECT_EQ(FormatMidiEvent(events[1]), "24000:90 3c 00");
  EXPECT_EQ(FormatMidiEvent(events[2]), "24000:c1 05");
  EXPECT_EQ(FormatMidiEvent(events[3]), "96000:b0 07 7f");
}

TEST(MidiEvents, DamagedFilesAreRefusedWithAReason) {
  pf::testing::CTempFolder dir;
  Bytes truncated = TwoTrackFile();
  // The cut falls inside the controller event: 15 body bytes remain while the track header still
  // promises 25.
  truncated.resize(truncated.size() - 10);
  Bytes noStatus = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0};
  // After the delta comes 0x3C, a data byte, with no earlier status byte in the track to reuse.
  const Bytes body = Track({0x00, 0x3C, 0x64});
  noStatus.insert(noStatus.end(), body.begin(), body.end());
  const struct {
    Bytes bytes;
    const char* reason;
  } cases[] = {
      {{'R', 'I', 'F', 'F'}, "no MThd header"},
      {truncated, "truncated"},
      {noStatus, "no running status"},
  };
  for (const auto& c : cases) {
    std::vector<CHostMidiEvent> events;
    std::string error;
    EXPECT_FALSE(ReadMidiFile(WriteFile(dir, c.bytes), 48000, events, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_NE(error.find("song.mid"), std::string::npos);
  }
  std::vector<CHostMidiEvent> events;
  std::string error;
  EXPECT_FALSE(ReadMidiFile(dir / "absent.mid", 48000, events, error));
  EXPECT_NE(error.find("absent.mid: cannot open the file (No such file or directory)"), std::string::npos)
      << error;
  // An event list named as a file that is not there says so, not that its name is a bad event.
  const std::string absent = dir / "absent.ev";
  EXPECT_FALSE(ReadMidiEventList(absent, events, error));
  EXPECT_NE(error.find("'" + absent + "'"), std::string::npos) << error;
  EXPECT_NE(error.find("nor does a file of that name open (No such file or directory)"), std::string::npos)
      << error;
  // A line of other bytes is quoted without its control bytes.
  EXPECT_FALSE(ParseMidiEventList(std::string("\x1b[2J\x07") + std::string(200, 'x'), events, error));
  // Each control byte is shown as '?', and the quote stops after 80 characters: 5 for "?[2J?" and
  // 75 of the 200 x.
  EXPECT_EQ(error.rfind("MIDI event '?[2J?" + std::string(75, 'x') + "...': ", 0), 0u) << error;
  EXPECT_FALSE(ReadMidiEventList("0:90 3c", events, error));
  EXPECT_EQ(error.find("a file of that name"), std::string::npos) << error;
  EXPECT_TRUE(events.empty());
}

TEST(MidiEvents, EventListParsesSortsAndRefusesBadEntries) {
  std::vector<CHostMidiEvent> events;
  std::string error;
  ASSERT_TRUE(ParseMidiEventList("100:80 3c 00, 0:90 3C 64;\n# comment\n50:d0 40", events, error)) << error;
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(FormatMidiEvent(events[0]), "0:90 3c 64");
  EXPECT_EQ(FormatMidiEvent(events[1]), "50:d0 40");
  EXPECT_EQ(FormatMidiEvent(events[2]), "100:80 3c 00");
  // Among these are a missing or negative sample, too few or too many data bytes for the status, a
  // data byte above 7f and a system message.
  const char* bad[] = {"90 3c 64",   "x:90 3c 64", "-1:90 3c 64", "0:90 3c", "0:c0 01 02",
                       "0:90 3c 80", "0:f8",       "0:90 zz 10",  "0:"};
  for (const char* text : bad) {
    std::vector<CHostMidiEvent> kept = events;
    EXPECT_FALSE(ParseMidiEventList(text, kept, error)) << text;
    // A refused list must neither clear the caller's events nor add to them.
    EXPECT_EQ(kept.size(), 3u);
  }
}

TEST(MidiEvents, CursorHandsOutBlockOffsets) {
  std::vector<CHostMidiEvent> events;
  std::string error;
  ASSERT_TRUE(ParseMidiEventList("0:90 01 01,63:90 02 01,64:90 03 01,200:90 04 01", events, error));
  CMidiEventCursor cursor(events);
  std::vector<std::pair<int, int>> seen;
  // Blocks are visited in ascending order. Sample 63 is the last of the first block, 64 is offset
  // 0 of the second, and 200 lies in the block starting at 192, hence offset 8.
  for (std::int64_t start = 0; start < 256; start += 64)
    cursor.ForBlock(start, 64,
                    [&](int offset, const CHostMidiEvent& e) { seen.emplace_back(offset, e.bytes[1]); });
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 1}, {63, 2}, {0, 3}, {8, 4}}));
}
