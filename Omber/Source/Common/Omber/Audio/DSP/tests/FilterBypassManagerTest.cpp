#include <Omber/Audio/DSP/FilterBypassManager.h>

#include "TestFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace Omber::Audio::DSP;
using namespace Omber::Audio::DSP::Testing;
using Omber::Audio::MIDI::CMIDIEvent;
using Omber::Audio::MIDI::IConstMIDIEvent;

namespace {

// Channel buffers with their streams, for one block.
struct CBlock {
  CBlock(int channels, int samples) : data(channels, std::vector<float>(samples)) {
    for (auto& channel : data) streams.emplace_back(channel.data(), samples);
    vector = std::make_unique<CAudioStreams>(channels, streams.data(), false);
  }
  std::vector<std::vector<float>> data;
  std::vector<CAudioStream> streams;
  std::unique_ptr<CAudioStreams> vector;
};

FilterProcessData MakeData(CBlock& in, CBlock& out, int n) {
  FilterProcessData data;
  data.inputs = in.vector.get();
  data.outputs = out.vector.get();
  data.samplesCount = n;
  return data;
}

// Processes `n` one-sample blocks and counts those during which the manager
// was fading.
int CountFadeSamples(CFilterBypassManager& manager, int limit) {
  CBlock in(1, 1), out(1, 1);
  int samples = 0;
  while (manager.IsFading() && samples < limit) {
    manager.ProcessFilter(MakeData(in, out, 1));
    ++samples;
  }
  return samples;
}

struct CEvents : public Omber::Containers::IConstVector<IConstMIDIEvent> {
  int GetCount() const override { return static_cast<int>(events.size()); }
  const IConstMIDIEvent& Item(int index) const override { return events[index]; }
  std::vector<CMIDIEvent> events;
};

struct CTarget : public Omber::Audio::MIDI::IMIDITarget {
  bool WriteEvent(const IConstMIDIEvent& event) override {
    received.emplace_back(event);
    return true;
  }
  bool WriteEvents(const Omber::Containers::IConstVector<IConstMIDIEvent>& list) override {
    for (int i = 0; i < list.GetCount(); ++i) WriteEvent(list.Item(i));
    return true;
  }
  std::vector<CMIDIEvent> received;
};

}  // namespace

TEST(FilterBypassManager, FadeLengthFollowsTheRateAndTheLatency) {
  struct Case {
    double rate;
    int latency;
    int samples;
  };
  for (const Case& c : {Case{44100, 0, 441}, Case{48000, 0, 480}, Case{44100, 1000, 1001}}) {
    CDelayFilter filter(1, 1);
    filter.latency = c.latency;
    CFilterBypassManager manager;
    ASSERT_TRUE(manager.Initialize(filter, c.rate, 64));
    manager.SetFadeTime(10.0);
    CBlock in(1, 1), out(1, 1);
    manager.ProcessFilter(MakeData(in, out, 1));
    manager.Bypass(true);
    EXPECT_TRUE(filter.bypass);
    EXPECT_EQ(CountFadeSamples(manager, 5000), c.samples) << c.rate << " " << c.latency;
    EXPECT_EQ(manager.GetGain(), 0.0f);
    manager.Bypass(false);
    EXPECT_EQ(CountFadeSamples(manager, 5000), c.samples) << c.rate << " " << c.latency;
    EXPECT_EQ(manager.GetGain(), 1.0f);
  }
}

TEST(FilterBypassManager, SwitchesWithoutAFadeBeforeAnyBlockOrWithFadesOff) {
  CDelayFilter filter(1, 1);
  CFilterBypassManager manager;
  manager.Initialize(filter, 44100, 64);
  manager.SetFadeTime(10.0);
  manager.Bypass(true);
  EXPECT_FALSE(manager.IsFading());
  EXPECT_FALSE(manager.IsActive());

  CBlock in(1, 8), out(1, 8);
  manager.ProcessFilter(MakeData(in, out, 8));
  manager.SetFadeTime(0.0);
  manager.Bypass(false);
  EXPECT_FALSE(manager.IsFading());
  EXPECT_TRUE(manager.IsActive());
}

// A fade out sample by sample: a latency of 4 makes the step exactly 0.25, so
// the gain runs 1, 0.75, 0.5, 0.25, 0; the filter outputs silence, so the
// outputs carry the dry part alone: 1 - g x g while the tail does not play,
// 1 - g while it plays.
TEST(FilterBypassManager, FadeOutMixesTheDrySignalByItsLaw) {
  struct Case {
    bool playTail;
    std::vector<float> expected;
  };
  for (const Case& c : {Case{false, {0.0f, 0.4375f, 0.75f, 0.9375f, 1.0f, 1.0f, 1.0f, 1.0f}},
                        Case{true, {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 1.0f, 1.0f}}}) {
    SCOPED_TRACE(c.playTail ? "tail played" : "tail not played");
    CDelayFilter filter(1, 1);
    filter.latency = 4;
    filter.gain = 0.0f;
    CFilterBypassManager manager;
    manager.Initialize(filter, 1000, 8);
    manager.SetFadeTime(0.001);
    manager.ForcePlayTailOnBypass(c.playTail);
    ASSERT_EQ(manager.GetStep(), 0.25f);
    CBlock in(1, 8), out(1, 8);
    for (float& s : in.data[0]) s = 1.0f;
    manager.ProcessFilter(MakeData(in, out, 8));  // fills the delay line with ones
    manager.Bypass(true);
    manager.ProcessFilter(MakeData(in, out, 8));
    EXPECT_EQ(out.data[0], c.expected);
  }
}

TEST(FilterBypassManager, ReversedFadeContinuesFromTheReachedGain) {
  CDelayFilter filter(1, 1);
  filter.gain = 0.0f;  // the output is the dry part alone: 1 - g x g
  CFilterBypassManager manager;
  manager.Initialize(filter, 44100, 512);
  manager.SetFadeTime(10.0);
  CBlock in(1, 100), out(1, 100);
  for (float& s : in.data[0]) s = 1.0f;
  manager.ProcessFilter(MakeData(in, out, 100));
  manager.Bypass(true);
  manager.ProcessFilter(MakeData(in, out, 100));
  const float reached = manager.GetGain();
  const float last = out.data[0][99];
  EXPECT_GT(reached, 0.0f);
  EXPECT_LT(reached, 1.0f);
  manager.Bypass(false);
  EXPECT_TRUE(manager.IsFading());
  EXPECT_EQ(manager.GetGain(), reached);
  EXPECT_GT(manager.GetStep(), 0.0f);
  manager.ProcessFilter(MakeData(in, out, 100));
  EXPECT_NEAR(out.data[0][0], last, 0.01f);  // no jump where the direction turns
  for (int i = 1; i < 100; ++i) EXPECT_NEAR(out.data[0][i], out.data[0][i - 1], 0.01f);
}

TEST(FilterBypassManager, BypassedOutputIsTheInputDelayedByTheLatency) {
  std::mt19937 random(7);
  CDelayFilter filter(2, 2);
  filter.latency = 37;
  CFilterBypassManager manager;
  const int maxBlock = 256;
  ASSERT_TRUE(manager.Initialize(filter, 48000, maxBlock, 700));
  manager.SetFadeTime(10.0);
  manager.Bypass(true);

  // The delay lines end with `valid` real input samples up to input time
  // `heldEnd`, zeros before them; a block with latency L reads the last L
  // samples they hold, then its own input. With latency 0 they are emptied.
  std::vector<float> input;
  auto at = [&](long t) { return t >= 0 ? input[t] : 0.0f; };
  int position = 0;
  int valid = 0;
  int heldEnd = 0;
  for (int block = 0; block < 300; ++block) {
    if (block % 25 == 24) filter.latency = std::uniform_int_distribution<int>(0, 700)(random);
    if (block % 50 == 49) filter.latency = 0;
    const int n = std::uniform_int_distribution<int>(0, 700)(random);  // some blocks exceed the maximum
    CBlock in(2, n), out(2, n);
    for (int i = 0; i < n; ++i) {
      input.push_back(static_cast<float>(position + i + 1));
      in.data[0][i] = input.back();
      in.data[1][i] = -input.back();
    }
    manager.ProcessFilter(MakeData(in, out, n));
    // The manager walks slices of at most the reserved size.
    for (int offset = 0; offset == 0 || offset < n; offset += maxBlock) {
      const int length = std::min(maxBlock, n - offset);
      const int L = filter.latency;
      const int t0 = position + offset;
      for (int j = 0; j < length; ++j) {
        float expected;
        if (L == 0 || j >= L)
          expected = at(long(t0) + j - L);
        else
          expected = j >= L - std::min(valid, L) ? at(long(heldEnd) - L + j) : 0.0f;
        ASSERT_EQ(out.data[0][offset + j], expected) << "block " << block << " sample " << offset + j;
        ASSERT_EQ(out.data[1][offset + j], -expected);
      }
      valid = L > 0 ? std::min(valid, L) + length : 0;
      heldEnd = t0 + length;
    }
    position += n;
  }
  EXPECT_LE(filter.maxSamplesSeen, maxBlock);
}

TEST(FilterBypassManager, MonoInputFeedsEveryOutputAndSideChainsStayOut) {
  {
    CDelayFilter filter(1, 2);
    CFilterBypassManager manager;
    manager.Initialize(filter, 44100, 16);
    manager.Bypass(true);
    CBlock in(1, 4), out(2, 4);
    in.data[0] = {1, 2, 3, 4};
    manager.ProcessFilter(MakeData(in, out, 4));
    EXPECT_EQ(out.data[0], in.data[0]);
    EXPECT_EQ(out.data[1], in.data[0]);
  }
  {
    CDelayFilter filter(4, 2);
    filter.processInfo.inputBusses.items = {CTestBus(0, 2), CTestBus(2, 2)};
    filter.processInfo.outputBusses.items = {CTestBus(0, 2)};
    CFilterBypassManager manager;
    manager.Initialize(filter, 44100, 16);
    manager.Bypass(true);
    CBlock in(4, 4), out(2, 4);
    for (int c = 0; c < 4; ++c) std::fill(in.data[c].begin(), in.data[c].end(), float(c + 1));
    manager.ProcessFilter(MakeData(in, out, 4));
    EXPECT_EQ(out.data[0], in.data[0]);
    EXPECT_EQ(out.data[1], in.data[1]);
  }
}

TEST(FilterBypassManager, SilentOnBypassAndThePlayedTail) {
  CDelayFilter filter(1, 1);
  filter.playTail = true;
  filter.tailAnswer = true;
  CFilterBypassManager manager;
  manager.Initialize(filter, 44100, 16);
  manager.SetSilentOnBypass(true);
  manager.Bypass(true);
  CBlock in(1, 4), out(1, 4);
  in.data[0] = {1, 2, 3, 4};
  manager.ProcessFilter(MakeData(in, out, 4));
  EXPECT_EQ(out.data[0], (std::vector<float>{0, 0, 0, 0}));  // the tail entry got no input
  EXPECT_FALSE(manager.IsOutputDry());
  filter.tailAnswer = false;
  manager.ProcessFilter(MakeData(in, out, 4));
  EXPECT_TRUE(manager.IsOutputDry());
}

TEST(FilterBypassManager, MidiPassesThroughWhileBypassed) {
  CDelayFilter filter(1, 1);
  CFilterBypassManager manager;
  manager.Initialize(filter, 44100, 64);
  manager.Bypass(true);
  CEvents events;
  events.events.resize(2);
  events.events[0].SetTimeStamp(3);
  events.events[1].SetTimeStamp(40);
  events.events[1].GetData()[1] = 60;
  CTarget target;
  CBlock in(1, 64), out(1, 64);
  FilterProcessData data = MakeData(in, out, 64);
  data.midiInput = &events;
  data.midiOutput = &target;
  manager.ProcessFilter(data);
  ASSERT_EQ(target.received.size(), 2u);
  EXPECT_EQ(target.received[1].GetTimeStamp(), 40.0);
  EXPECT_EQ(target.received[1].GetData()[1], 60);
  EXPECT_EQ(filter.midiEventsSeen, 0);

  // A long block goes in slices; events keep their place in the block.
  target.received.clear();
  CBlock longIn(1, 150), longOut(1, 150);
  FilterProcessData longData = MakeData(longIn, longOut, 150);
  events.events[1].SetTimeStamp(140);
  longData.midiInput = &events;
  longData.midiOutput = &target;
  manager.ProcessFilter(longData);
  ASSERT_EQ(target.received.size(), 2u);
  EXPECT_EQ(target.received[0].GetTimeStamp(), 3.0);
  EXPECT_EQ(target.received[1].GetTimeStamp(), 140.0);

  manager.Bypass(false);
  manager.ProcessFilter(data);  // fading in: the filter hears MIDI again
  EXPECT_EQ(filter.midiEventsSeen, 2);
}

// A block longer than the reserved size goes in slices; an event exactly on a
// slice's first sample belongs to that slice and reaches the filter once.
TEST(FilterBypassManager, EventsOnSliceBoundariesReachTheFilterOnce) {
  CDelayFilter filter(1, 1);
  CFilterBypassManager manager;
  manager.Initialize(filter, 44100, 64);
  CEvents events;
  for (double time : {0.0, 63.0, 64.0, 127.0, 128.0, 149.0}) {
    events.events.emplace_back();
    events.events.back().SetTimeStamp(time);
  }
  CTarget target;
  CBlock in(1, 150), out(1, 150);
  FilterProcessData data = MakeData(in, out, 150);
  data.midiInput = &events;
  data.midiOutput = &target;
  manager.ProcessFilter(data);
  EXPECT_EQ(filter.maxSamplesSeen, 64);
  EXPECT_EQ(filter.midiEventsSeen, 6);
}

TEST(FilterBypassManager, SelfBypassingFilterGetsEveryBlock) {
  CDelayFilter filter(1, 1);
  filter.canBypass = true;
  filter.gain = 2.0f;
  CFilterBypassManager manager;
  manager.Initialize(filter, 44100, 16);
  manager.Bypass(true);
  EXPECT_TRUE(filter.bypass);
  CBlock in(1, 2), out(1, 2);
  in.data[0] = {1, 2};
  manager.ProcessFilter(MakeData(in, out, 2));
  EXPECT_EQ(out.data[0], (std::vector<float>{2, 4}));
}

TEST(FilterBypassManager, EmptyBlockAtTheStartOfAFadeEndsIt) {
  CDelayFilter filter(1, 1);
  CFilterBypassManager manager;
  manager.Initialize(filter, 44100, 16);
  manager.SetFadeTime(10.0);
  CBlock in(1, 4), out(1, 4);
  manager.ProcessFilter(MakeData(in, out, 4));
  manager.Bypass(true);
  EXPECT_TRUE(manager.IsFading());
  manager.ProcessFilter(MakeData(in, out, 0));
  EXPECT_FALSE(manager.IsFading());
}

TEST(FilterBypassManager, CopiesReferToTheirOwnScratch) {
  CDelayFilter filter(1, 1);
  CFilterBypassManager manager;
  manager.Initialize(filter, 44100, 16);
  manager.Bypass(true);
  CFilterBypassManager copy(manager);
  CBlock in(1, 4), out(1, 4);
  in.data[0] = {1, 2, 3, 4};
  copy.ProcessFilter(MakeData(in, out, 4));
  EXPECT_EQ(out.data[0], in.data[0]);
}

// Active blocks processed in place feed the delay lines before the filter
// writes over its input: a bypass switched on without a fade then plays the
// input delayed by the latency, the last active block's samples included.
TEST(FilterBypassManager, ActiveBlocksInPlaceKeepTheDelayedHistoryForABypass) {
  CDelayFilter filter(1, 1);
  filter.latency = 5;
  CFilterBypassManager manager;
  ASSERT_TRUE(manager.Initialize(filter, 48000, 16, 16));
  manager.SetFadeTime(0.0);
  std::vector<float> input;
  auto run = [&](int n) {
    CBlock block(1, n);
    for (int i = 0; i < n; ++i) {
      input.push_back(static_cast<float>(input.size() + 1));
      block.data[0][i] = input.back();
    }
    manager.ProcessFilter(MakeData(block, block, n));  // in place
    return block.data[0];
  };
  run(16);
  run(7);
  manager.Bypass(true);
  ASSERT_FALSE(manager.IsActive());
  const std::vector<float> bypassed = run(8);
  for (int j = 0; j < 8; ++j) EXPECT_EQ(bypassed[j], input[23 + j - 5]) << j;
}

// Silent blocks (the tail entry) while active enter the delayed history as
// zeros: a bypass switched on without a fade then plays them, delayed by the
// latency, between the audio before and after them.
TEST(FilterBypassManager, SilentBlocksWhileActiveEnterTheDelayedHistory) {
  for (int silent : {3, 7}) {
    CDelayFilter filter(1, 1);
    filter.latency = 5;
    CFilterBypassManager manager;
    ASSERT_TRUE(manager.Initialize(filter, 48000, 16, 16));
    manager.SetFadeTime(0.0);
    std::vector<float> input;
    CBlock before(1, 8);
    for (int i = 0; i < 8; ++i) input.push_back(before.data[0][i] = static_cast<float>(i + 1));
    manager.ProcessFilter(MakeData(before, before, 8));
    CBlock quiet(1, silent);
    manager.ProcessFilterTail(MakeData(quiet, quiet, silent));
    input.insert(input.end(), std::size_t(silent), 0.0f);
    manager.Bypass(true);
    CBlock after(1, 8);
    for (int i = 0; i < 8; ++i) input.push_back(after.data[0][i] = static_cast<float>(100 + i));
    manager.ProcessFilter(MakeData(after, after, 8));
    const std::size_t start = input.size() - 8 - 5;
    for (int j = 0; j < 8; ++j) EXPECT_EQ(after.data[0][j], input[start + j]) << silent << " " << j;
  }
}
