// Shows that a processed block allocates nothing.

#include <Omber/Audio/DSP/FilterBypassManager.h>
#include <Omber/Audio/DSP/PeakMeter.h>

#include <Omber/System/tests/support/AllocationCounter.h>

#include "TestFilter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using Omber::System::Testing::CAllocationCounter;

using namespace Omber::Audio::DSP;
using namespace Omber::Audio::DSP::Testing;

// Takes the bypass manager through steady, fading, sliced and bypassed blocks. Filter, buffers and
// streams are built before counting starts, so what they allocate is not measured.
TEST(FilterBypassManagerAllocation, ProcessedBlocksAllocateNothing) {
  CDelayFilter filter(2, 2);
  filter.latency = 10;
  CFilterBypassManager manager;
  ASSERT_TRUE(manager.Initialize(filter, 48000, 256, 500));
  manager.SetFadeTime(1.0);
  // The buffers hold 1000 samples, the longest block used below. Shorter blocks use just the front
  // of them.
  std::vector<std::vector<float>> in(2, std::vector<float>(1000, 0.5f)), out(2, std::vector<float>(1000));
  CAudioStream inStreams[2] = {CAudioStream(in[0].data(), 1000), CAudioStream(in[1].data(), 1000)};
  CAudioStream outStreams[2] = {CAudioStream(out[0].data(), 1000), CAudioStream(out[1].data(), 1000)};
  CAudioStreams inputs(2, inStreams, false), outputs(2, outStreams, false);

  CAllocationCounter counter;
  // Points the existing streams at the first n samples instead of building new ones, and counts
  // only around the two manager calls. The tail call runs on the same data, so both paths are
  // measured in whatever state the manager is in.
  auto block = [&](int n) {
    for (int c = 0; c < 2; ++c) {
      inStreams[c].SetSharedSamples(in[c].data(), n);
      outStreams[c].SetSharedSamples(out[c].data(), n);
    }
    FilterProcessData data;
    data.inputs = &inputs;
    data.outputs = &outputs;
    data.samplesCount = n;
    counter.Start();
    manager.ProcessFilter(data);
    manager.ProcessFilterTail(data);
    counter.Stop();
  };
  block(256);            // steady, active
  manager.Bypass(true);  // fading out
  block(128);
  block(1000);           // longer than the maximum: sliced
  // The order of these steps matters: the latency rises to 480, below the 500 given to Initialize,
  // while the bypass is on, and the last block then runs just after the bypass is lifted.
  filter.latency = 480;  // grown within the reserve
  block(200);
  block(256);  // steady, bypassed
  manager.Bypass(false);
  block(77);
  EXPECT_EQ(counter.GetAllocations(), 0);
}

// Repeats the per-block cycle of a property change four times: write and mark the end values,
// unmark the begin values, compute the variations, slice them for three chained filters, then roll
// on to the next block.
TEST(FilterPropertiesVariationsAllocation, ABlockOfInputChangesAllocatesNothing) {
  using namespace FilterProperties;
  CFilterPropertiesVariations variations;
  SizeChain(variations);
  CChainFilter filter;
  CFilterPropertiesVariationsAdapter slice(variations);
  slice.SetMaxDerivatives(2);
  CTextItem* text = new CTextItem("changed");  // made by the model side, outside the block
  const double limit = 0.5;
  CDynamicParamsValues maxima(1, &limit);

  CAllocationCounter counter;
  counter.Start();
  for (int block = 0; block < 4; ++block) {
    CFilterProperties& end = variations.GetEnd();
    end.params.SetValue(block, 100.0 + block);
    end.dirty[kParams][block].SetDirty();
    // The string slots go 0, 1, 2, 0, so the last block writes to a slot that was already filled.
    end.strings.SetValue(block % 3, *text);
    end.dirty[kStrings][block % 3].SetDirty();
    FilterPropertiesUtils::UnDirty(variations.GetBegin());
    variations.ComputeLinearVariations(64, &maxima);
    for (int index = 0; index < 3; ++index)
      FilterPropertiesVariationsUtils::InitForChain(slice, filter, index);
    variations.Roll(true);
  }
  counter.Stop();
  // The text is released only after counting has stopped, and after the last block that uses it.
  text->Release();
  EXPECT_EQ(counter.GetAllocations(), 0);
}

// Measures the meter with three different editorConnected values and with a set of variations,
// computing the outputs after each block.
TEST(PeakMeterAllocation, MeasuringAndComputingOutputsAllocateNothing) {
  Filters::CPeakMeter::Create create;
  create.channelsCount = 2;
  create.onlyWhenConnected = true;
  Filters::CPeakMeter meter(create);
  FilterInitData init;
  init.resetToDefaults = true;
  meter.Initialize(44100.0, init);
  std::vector<std::vector<float>> in(2, std::vector<float>(256, 0.5f));
  float* buffers[2] = {in[0].data(), in[1].data()};
  CAudioStreams inputs(buffers, 2, 256);
  CAudioStreams outputs(0);
  CFilterPropertiesVariations variations;
  FilterPropertiesUtils::InitWithDefaults(variations.GetBegin(), meter);
  FilterPropertiesUtils::InitWithDefaults(variations.GetEnd(), meter);
  // Begin keeps the default 0 while end gets 1, so the blocks also carry a change of the clip
  // reset input.
  variations.GetEnd().params.SetValue(Filters::CPeakMeterEngine::kClipReset, 1.0);
  FilterProcessData data;
  data.inputs = &inputs;
  data.outputs = &outputs;
  data.samplesCount = 256;
  data.propertiesVariations = &variations;

  CAllocationCounter counter;
  counter.Start();
  for (int editor : {1, 0, -1}) {
    data.editorConnected = editor;
    meter.Process(data);
    meter.ComputeOutputData();
  }
  // The reset comes before Stop, so it must not allocate either.
  meter.ResetState();
  counter.Stop();
  EXPECT_EQ(counter.GetAllocations(), 0);
}
