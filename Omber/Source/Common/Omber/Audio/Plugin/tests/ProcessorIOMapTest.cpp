/*
 * Checks how the map routes host channels to processor pins, keeps its reverse maps and survives
 * being stored. The processing tests run a CFakeProcessor over a CHostBlock and compare exact
 * samples. The processor adds 100 x (pin + 1) to its input and host input c starts at c + 1, so
 * one value names both ends of a route: 102 is output pin 0 fed from host input 1. The storage
 * tests write a map to a data object, alter that object and read it into another map.
 */
#include <Omber/Audio/DSP/AudioStreams.h>
#include <Omber/Audio/DSP/ProcessInfo.h>
#include <Omber/Audio/Plugin/AudioProcessor.h>
#include <Omber/Audio/Plugin/ProcessorIOMap.h>
#include <Omber/Serialization/IncrementalMemDataObject.h>
#include <Omber/Serialization/MemDataObject.h>
#include <gtest/gtest.h>

#include "TestProcessor.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Omber::Audio::DSP {
namespace {

using Testing::CFakeProcessor;
using Testing::CHostBlock;

using Serialization::CMemDataObject;

// A nested object written or read by a function.
struct CWriter : Serialization::ISerialize {
  explicit CWriter(std::function<void(Serialization::IWriteDataStream&)> write) : write(std::move(write)) {}
  // Reports success whatever the function wrote, so a refusal seen in a test comes from the map
  // that reads the data.
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override {
    write(stream);
    return true;
  }
  std::function<void(Serialization::IWriteDataStream&)> write;
};
struct CReader : Serialization::IDeSerialize {
  explicit CReader(std::function<void(const Serialization::IReadDataStream&)> read) : read(std::move(read)) {}
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override {
    read(stream);
    return true;
  }
  std::function<void(const Serialization::IReadDataStream&)> read;
};

// With no counts set, pins and channels pair by number, yet the lookups still answer -1, because
// they report only what was set explicitly.
TEST(ProcessorIOMapTest, FreshMapFeedsTheFirstChannelsAndPassesTheRestThrough) {
  CProcessorIOMap map;
  EXPECT_FALSE(map.HasMapping());
  EXPECT_EQ(map.GetInputForPin(0), -1);
  EXPECT_EQ(map.GetOutputForPin(0), -1);
  EXPECT_EQ(map.GetPinForInput(0), -1);

  for (bool mute : {false, true}) {
    SCOPED_TRACE(mute ? "mute" : "pass-through");
    map.SetMuteUnusedChannels(mute);
    CFakeProcessor processor(2, 2);
    CHostBlock host(3, 3, false);
    map.Process(processor, host.data, *host.scratch, -1, -1);
    EXPECT_EQ(processor.seenInputs, 2);
    EXPECT_EQ(processor.seenOutputs, 2);
    for (int k = 0; k < CHostBlock::kFrames; ++k) {
      EXPECT_EQ(host.Out(0, k), 100.0f + CHostBlock::Input(0, k));
      EXPECT_EQ(host.Out(1, k), 200.0f + CHostBlock::Input(1, k));
      // The processor has two pins, so nothing writes host output 2. It carries host input 2 (3.0
      // at sample 0) or, with the mute flag, zeros.
      EXPECT_EQ(host.Out(2, k), mute ? 0.0f : CHostBlock::Input(2, k));
    }
    // The muted stream must also be flagged silent, and the flag must stay off when the input is
    // passed through.
    EXPECT_EQ(host.out->Item(2).IsSilent(), mute);
  }

  // Pin counts given by the caller still stop at the processor's own.
  CFakeProcessor processor(2, 2);
  CHostBlock host(3, 3, false);
  // One input pin is below the processor's two and is kept; five output pins are cut to two.
  map.Process(processor, host.data, *host.scratch, 1, 5);
  EXPECT_EQ(processor.seenInputs, 1);
  EXPECT_EQ(processor.seenOutputs, 2);
}

TEST(ProcessorIOMapTest, CountsAndPinsKeepTheReverseMaps) {
  CProcessorIOMap map;
  map.SetInputsCount(3);
  EXPECT_TRUE(map.HasMapping());
  // The first count set on a fresh map starts as the identity: pin p on channel p.
  for (int p = 0; p < 3; ++p) EXPECT_EQ(map.GetInputForPin(p), p);
  EXPECT_EQ(map.GetPinForInput(1), 1);

  // Growing an existing mapping differs from creating one: the added pins 3 and 4 start
  // unconnected. Pin 5 is past the count and also answers -1.
  map.SetInputsCount(5);
  EXPECT_EQ(map.GetInputForPin(3), -1);
  EXPECT_EQ(map.GetInputForPin(4), -1);
  EXPECT_EQ(map.GetInputForPin(5), -1);

  // The four calls below each break one limit: a pin equal to the count, a negative pin, a channel
  // equal to the maximum, and a count above it. Each must be ignored as a whole, so the map still
  // equals this copy.
  const CProcessorIOMap before = map;
  map.SetInputForPin(5, 0);
  map.SetInputForPin(-1, 0);
  map.SetInputForPin(0, CProcessorIOMap::kMaxChannelsCount);
  map.SetInputsCount(CProcessorIOMap::kMaxChannelsCount + 1);
  EXPECT_TRUE(map == before);
  EXPECT_EQ(map.GetInputsCount(), 5);

  // Two pins on host input 0: the higher one is the reverse entry.
  map.SetInputForPin(3, 0);
  // Pin 0 keeps its own route to input 0; only the reverse lookup, which holds a single pin per
  // channel, has to choose.
  EXPECT_EQ(map.GetInputForPin(0), 0);
  EXPECT_EQ(map.GetPinForInput(0), 3);
  // A channel beyond the reverse map grows it.
  map.SetInputForPin(4, 9);
  EXPECT_EQ(map.GetPinForInput(9), 4);
  EXPECT_EQ(map.GetPinForInput(-1), -1);
  EXPECT_EQ(map.GetPinForInput(10), -1);

  // A count of -1 removes the mapping. The reverse entries must go with it, including the one for
  // channel 9 that was grown above.
  map.SetInputsCount(-1);
  EXPECT_EQ(map.GetInputForPin(0), -1);
  EXPECT_EQ(map.GetPinForInput(0), -1);
  EXPECT_EQ(map.GetPinForInput(9), -1);
  EXPECT_FALSE(map.HasMapping());

  map.SetOutputsCount(2);
  map.SetOutputForPin(1, 0);
  // Output pin 0 was on host output 0 from the identity, and pin 1 has joined it, so the higher
  // pin is reported. Host output 1 has lost its only pin.
  EXPECT_EQ(map.GetPinForOutput(0), 1);
  EXPECT_EQ(map.GetPinForOutput(1), -1);
  EXPECT_NE(map, CProcessorIOMap());
}

// Input pin 0 reads host input 1 and input pin 1 reads silence. Output pin 0 writes host output 2,
// while pins 1 and 2 have no host output to write to, yet the processor must still see all three
// output streams.
TEST(ProcessorIOMapTest, MappedPinsReadSilenceWriteSinksAndUnusedOutputsFollowTheMuteFlag) {
  CProcessorIOMap map;
  map.SetInputsCount(2);
  map.SetInputForPin(0, 1);
  map.SetInputForPin(1, -1);
  map.SetOutputsCount(3);
  map.SetOutputForPin(0, 2);
  map.SetOutputForPin(1, -1);
  map.SetOutputForPin(2, 7);  // beyond the host's outputs
  for (bool mute : {false, true}) {
    SCOPED_TRACE(mute ? "mute" : "pass-through");
    map.SetMuteUnusedChannels(mute);
    // A copy runs on its own working state and sinks.
    const CProcessorIOMap copy = [&] {
      CProcessorIOMap original = map;
      return CProcessorIOMap(original);
    }();
    CFakeProcessor processor(2, 3);
    CHostBlock host(2, 3, false);
    copy.Process(processor, host.data, *host.scratch, -1, -1);
    EXPECT_EQ(processor.seenInputs, 2);
    EXPECT_EQ(processor.seenOutputs, 3);
    for (int k = 0; k < CHostBlock::kFrames; ++k) {
      EXPECT_EQ(host.Out(2, k), 100.0f + CHostBlock::Input(1, k));
      // No pin writes host outputs 0 and 1, so each follows the mute flag: silence, or the host
      // input of the same number.
      EXPECT_EQ(host.Out(0, k), mute ? 0.0f : CHostBlock::Input(0, k));
      EXPECT_EQ(host.Out(1, k), mute ? 0.0f : CHostBlock::Input(1, k));
    }
  }

  // Without host inputs, an output that no pin writes is silenced.
  CFakeProcessor processor(2, 3);
  CHostBlock host(0, 3, false);
  host.data.inputs = nullptr;
  map.SetMuteUnusedChannels(false);
  map.Process(processor, host.data, *host.scratch, -1, -1);
  // The fake processor records -1 when it is handed no input streams at all, even though this map
  // has two input pins.
  EXPECT_EQ(processor.seenInputs, -1);
  // Muting is off here, but there is no input to pass through, so the -1 the buffer started with
  // must be replaced by zero.
  EXPECT_EQ(host.Out(0, 0), 0.0f);
  EXPECT_EQ(host.Out(2, 0), 100.0f);
}

// Pin 0 writes 102 into the buffer that pin 1 still has to read as host input 0. Without a detour
// pin 1 would produce 200 + 102 = 302 instead of 201.
TEST(ProcessorIOMapTest, InPlaceHostKeepsInputsThatLaterPinsReadThroughScratchStreams) {
  // Swap the two channels of a host whose input c and output c are one buffer.
  CProcessorIOMap map;
  map.SetInputsCount(2);
  map.SetInputForPin(0, 1);
  map.SetInputForPin(1, 0);
  map.SetOutputsCount(2);
  CFakeProcessor processor(2, 2);
  CHostBlock host(2, 2, true);
  map.Process(processor, host.data, *host.scratch, -1, -1);
  for (int k = 0; k < CHostBlock::kFrames; ++k) {
    EXPECT_EQ(host.Out(0, k), 100.0f + CHostBlock::Input(1, k));
    EXPECT_EQ(host.Out(1, k), 200.0f + CHostBlock::Input(0, k));
  }
  // Pin 1's result is also found in scratch stream 1, which shows that the output went through it.
  EXPECT_EQ(host.scratch->Item(1).GetSamples()[0], 200.0f + CHostBlock::Input(0, 0));

  // Scratch streams too short for the block are not used.
  CHostBlock shortScratch(2, 2, true);
  // One frame of scratch against a block of four.
  std::unique_ptr<CAudioStreams> tiny(CAudioStreams::CreateStreams(2, 1));
  map.Process(processor, shortScratch.data, *tiny, -1, -1);
  // Only output 0 is checked: pin 0 reads host input 1 before pin 1 writes that buffer, so 102 is
  // right even without scratch.
  EXPECT_EQ(shortScratch.Out(0, 0), 100.0f + CHostBlock::Input(1, 0));
}

TEST(ProcessorIOMapTest, StoredFormRoundTripsAndWritesMapsOnlyForCounts) {
  CMemDataObject fresh;
  ASSERT_TRUE(CProcessorIOMap().SerializeTo(fresh));
  EXPECT_FALSE(fresh.HasAttribute("inputsMap"));
  EXPECT_FALSE(fresh.HasAttribute("outputsMap"));
  EXPECT_TRUE(fresh.HasAttribute("muteUnusedChannels"));

  CProcessorIOMap map;
  map.SetInputsCount(3);
  map.SetInputForPin(2, 0);
  map.SetOutputsCount(2);
  map.SetOutputForPin(0, -1);
  map.SetMuteUnusedChannels(true);
  CMemDataObject stream;
  ASSERT_TRUE(map.SerializeTo(stream));
  // Neither expected value is -5, so an attribute that was not read would show up.
  int count = -5, last = -5;
  CReader inputs([&](const Serialization::IReadDataStream& nested) {
    nested.ReadAttribute("inCount", count);
    nested.ReadAttribute("in2", last);
  });
  ASSERT_TRUE(stream.ReadAttribute("inputsMap", inputs));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(last, 0);

  CProcessorIOMap read;
  EXPECT_TRUE(read.DeSerializeFrom(stream));
  EXPECT_EQ(read, map);
  // Input pins 0 and 2 both read host input 0, so the reverse maps rebuilt by reading must again
  // prefer the higher pin. Output pin 0 is unconnected, which leaves host output 0 without a pin.
  EXPECT_EQ(read.GetPinForInput(0), 2);
  EXPECT_EQ(read.GetPinForOutput(1), 1);
  EXPECT_EQ(read.GetPinForOutput(0), -1);
}

TEST(ProcessorIOMapTest, ReadingRefusesMissingAndOutOfRangeValues) {
  CProcessorIOMap map;
  map.SetInputsCount(2);
  map.SetOutputsCount(2);
  map.SetMuteUnusedChannels(true);
  CMemDataObject stored;
  ASSERT_TRUE(map.SerializeTo(stored));

  {
    CMemDataObject stream(stored);
    // A missing mute flag is no error: it reads as false and overwrites the true set beforehand. A
    // missing count, in the next block, makes the read fail.
    stream.DeleteAttribute("muteUnusedChannels");
    CProcessorIOMap read;
    read.SetMuteUnusedChannels(true);
    EXPECT_TRUE(read.DeSerializeFrom(stream));
    EXPECT_FALSE(read.GetMuteUnusedChannels());
  }
  {
    CMemDataObject stream(stored);
    stream.DeleteAttribute("inputsCount");
    CProcessorIOMap read;
    EXPECT_FALSE(read.DeSerializeFrom(stream));
  }
  {
    CMemDataObject stream(stored);
    stream.WriteAttribute("outputsCount", CProcessorIOMap::kMaxChannelsCount + 1);
    CProcessorIOMap read;
    EXPECT_FALSE(read.DeSerializeFrom(stream));
    // The refused count is not kept; the outputs stay unmapped.
    EXPECT_EQ(read.GetOutputsCount(), -1);
  }
  struct Case {
    const char* name;
    int count;
    int channel;
  };
  // Each case has one bad value, so the refusal can be put down to it: the first two spoil the
  // nested count and the last spoils the channel of pin 0.
  const Case cases[] = {
      {"negative count", -3, 0},
      {"count beyond the limit", CProcessorIOMap::kMaxChannelsCount + 1, 0},
      {"channel beyond the limit", 2, 1 << 30},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    CMemDataObject stream(stored);
    stream.WriteAttribute("inputsMap", CWriter([&](Serialization::IWriteDataStream& nested) {
                            nested.WriteAttribute("inCount", test.count);
                            nested.WriteAttribute("in0", test.channel);
                            nested.WriteAttribute("in1", 1);
                          }));
    CProcessorIOMap read;
    EXPECT_FALSE(read.DeSerializeFrom(stream));
    // Whatever was refused maps nothing and grows nothing.
    EXPECT_EQ(read.GetInputForPin(0), -1);
    EXPECT_EQ(read.GetPinForInput(1 << 30), -1);
  }
}

// In a full read a missing mute flag means false; in an incremental one it means unchanged.
TEST(ProcessorIOMapTest, IncrementalReadKeepsWhatTheStreamLacks) {
  // An undo step between two states that differ in one pin only.
  CProcessorIOMap before;
  before.SetInputsCount(2);
  before.SetInputForPin(1, 0);
  before.SetMuteUnusedChannels(true);
  CProcessorIOMap after = before;
  after.SetInputForPin(0, 1);
  using Serialization::CIncrementalMemDataObject;
  CIncrementalMemDataObject first;
  ASSERT_TRUE(before.SerializeTo(first));
  // The second object is built on the first, and the diff of the two holds just what changed, here
  // the channel of input pin 0.
  CIncrementalMemDataObject second(&first, false, nullptr);
  ASSERT_TRUE(after.SerializeTo(second));
  CIncrementalMemDataObject step(nullptr, true, nullptr);
  ASSERT_TRUE(CIncrementalMemDataObject::ComputeIncrementalDiff(first, second, step));
  ASSERT_TRUE(step.IsIncremental());
  EXPECT_FALSE(step.HasAttribute("muteUnusedChannels"));

  // The step is applied to the state it was computed from, since it does not hold the rest of the
  // map.
  CProcessorIOMap map = before;
  EXPECT_TRUE(map.DeSerializeFrom(step));
  EXPECT_EQ(map, after);
  // Pin 0 moved from host input 0 to 1, so the reverse map must follow an incremental read too.
  EXPECT_EQ(map.GetPinForInput(1), 0);
  EXPECT_TRUE(map.GetMuteUnusedChannels());
}

}  // namespace
}  // namespace Omber::Audio::DSP
