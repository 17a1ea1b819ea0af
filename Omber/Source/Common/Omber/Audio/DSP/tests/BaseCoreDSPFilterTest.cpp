/*
 * Drives a small stub filter through the base class's public entry points and checks which hooks
 * it reaches and what lands in the output buffers. The stub counts calls and records what it is
 * handed, so each test reads the stub's fields after the call. Order matters throughout:
 * Initialize comes first, and a block of real audio through Process has to come before ProcessTail
 * reports any tail.
 */
#include <Omber/Audio/DSP/BaseCoreDSPFilter.h>

#include "TestFilter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Omber::Audio::DSP;
using namespace Omber::Audio::DSP::Testing;

namespace {

// The hooks only record their calls and write no audio, so changes in the output buffers come from
// the base class. A tail of -1 stands for one that never ends.
class CTailFilter : public CBaseCoreDSPFilter {
 public:
  explicit CTailFilter(int tail) : processInfo(2, 2) {
    tailSize_ = tail;
    inputParams_.SetCount(2);
    // The two defaults differ, so the recorded vector shows the order of the values as well as
    // their arrival.
    inputParams_[0].SetDefault(0.25);
    inputParams_[1].SetDefault(0.75);
  }
  IFilter* Clone() const override { return new CTailFilter(*this); }
  // Aborts the whole test program if called, so these tests must stay on paths that never ask for
  // the product information.
  const IConstFilterProductInfo& GetFXInfo() const override { std::abort(); }
  const IProcessInfo& GetProcessInfo() const override { return processInfo; }
  void ProcessImpl(const FilterProcessData&) override { ++processImplCalls; }
  void LegacyProcessAudioImpl(const Omber::Containers::IVector<IAudioStream>&,
                              Omber::Containers::IVector<IAudioStream>&, int,
                              const IConstFilterPropertiesVariations*) override {
    ++legacyCalls;
  }
  void SetInputParamsValues(const Omber::Containers::IConstValueVector<double>& values) override {
    received.clear();
    for (int i = 0; i < values.GetCount(); ++i) received.push_back(values.GetValue(i));
  }
  void _OnInit(const FilterInitData&, bool changed) override { lastChanged = changed; }
  void SkipSamples(int n) override { skipped += n; }

  CTestProcessInfo processInfo;
  int processImplCalls = 0;
  int legacyCalls = 0;
  int skipped = 0;
  bool lastChanged = false;
  std::vector<double> received;
};

struct CBlock {
  // Samples start at 1.0 so that cleared output can be told from untouched output. The streams
  // point into the channel vectors, which must not be resized afterwards.
  CBlock(int channels, int samples) : data(channels, std::vector<float>(samples, 1.0f)) {
    for (auto& channel : data) streams.emplace_back(channel.data(), samples);
    vector = std::make_unique<CAudioStreams>(channels, streams.data(), false);
  }
  std::vector<std::vector<float>> data;
  std::vector<CAudioStream> streams;
  std::unique_ptr<CAudioStreams> vector;
};

}  // namespace

TEST(BaseCoreDSPFilter, TailCounting) {
  struct Case {
    int tail;
    std::vector<bool> processed;  // ProcessTail's answers for five silent blocks of 256
  };
  // A tail of 512 samples lasts 512 / 256 = 2 silent blocks, so the third and later ones are
  // refused.
  const Case cases[] = {
      {512, {true, true, false, false, false}},
      {0, {false, false, false, false, false}},
      {-1, {true, true, true, true, true}},
  };
  for (const Case& c : cases) {
    CTailFilter filter(c.tail);
    filter.Initialize(44100, FilterInitData{});
    CBlock in(2, 256), out(2, 256);
    FilterProcessData data;
    data.inputs = in.vector.get();
    data.outputs = out.vector.get();
    data.samplesCount = 256;
    EXPECT_FALSE(filter.ProcessTail(data)) << "silent blocks right after Initialize are skipped";
    // One audible block arms the tail count; before it even the endless tail is refused.
    filter.Process(data);
    for (std::size_t i = 0; i < c.processed.size(); ++i) {
      out.streams[0].GetSamples()[0] = 5.0f;  // write access clears the silent mark
      const bool answer = filter.ProcessTail(data);
      EXPECT_EQ(answer, c.processed[i]) << "tail " << c.tail << " block " << i;
      // A refused block must still leave silence behind, so the 5.0 written above has to be gone.
      if (!answer) {
        EXPECT_EQ(out.data[0][0], 0.0f);
      }
    }
  }
}

TEST(BaseCoreDSPFilter, ProcessTailWithoutOutputsAndProcessWithoutInputs) {
  CTailFilter filter(-1);
  filter.Initialize(44100, FilterInitData{});
  FilterProcessData data;
  data.samplesCount = 64;
  // With no outputs the answer is false even for an endless tail, and the count stays at 0.
  EXPECT_FALSE(filter.ProcessTail(data));
  EXPECT_EQ(filter.GetTailCount(), 0);
  CBlock out(2, 64);
  data.outputs = out.vector.get();
  // Missing inputs do not stop the block: it still goes to ProcessImpl, not to the legacy path.
  filter.Process(data);
  EXPECT_EQ(filter.processImplCalls, 1);
  EXPECT_EQ(filter.legacyCalls, 0);
}

TEST(BaseCoreDSPFilter, InitializeDetectsChangesClampsChannelsAndAppliesDefaults) {
  CTailFilter filter(0);
  FilterInitData init;
  init.maxBlockSize = 512;
  init.inputsCount = 8;
  init.ioConfigIndex = 3;  // outside the list: the process information serves
  init.resetToDefaults = true;
  filter.Initialize(48000, init);
  EXPECT_TRUE(filter.lastChanged);
  EXPECT_EQ(&filter.GetCurrentIOConfiguration(), &filter.processInfo);
  EXPECT_EQ(filter.received, (std::vector<double>{0.25, 0.75}));
  // The same rate and settings again count as unchanged, even though resetToDefaults is still set.
  filter.Initialize(48000, init);
  EXPECT_FALSE(filter.lastChanged);
}
