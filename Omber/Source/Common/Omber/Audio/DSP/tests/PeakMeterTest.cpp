/*
 * Tests the peak meter as a complete filter: its parameter descriptions, its public and private
 * outputs, and how it treats blocks, editors, resets and clones. Record and Initialize set a meter
 * up, Block builds a process call with inputs but no output channels, and Outputs computes the
 * results and reads them back. Levels, holds, maxima and clip flags persist between blocks, so
 * within a test the order of calls decides the expected values. Process only measures; the outputs
 * change when ComputeOutputData runs.
 */
#include <Omber/Audio/DSP/AudioStreams.h>
#include <Omber/Audio/DSP/FilterProductInfo.h>
#include <Omber/Audio/DSP/FilterProperties.h>
#include <Omber/Audio/DSP/FilterPropertiesVariations.h>
#include <Omber/Audio/DSP/InfoHelper.h>
#include <Omber/Audio/DSP/PeakMeter.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace Omber::Audio::DSP::Filters {
namespace {

using E = CPeakMeterEngine;

// The record the scripted filter builds its meters from.
CPeakMeter::Create Record(int channels, bool privateOutputs = false, bool onlyWhenConnected = true) {
  // The range runs from -60 to 0 dB, so silence reads -60 and anything above full scale reads 0 in
  // the tests below.
  CPeakMeter::Create create;
  create.channelsCount = channels;
  create.floorDb = -60.0;
  create.maxDb = 0.0;
  create.peakMaxMaxDb = 0.0;
  create.privateOutputs = privateOutputs;
  create.onlyWhenConnected = onlyWhenConnected;
  return create;
}

// Initialised as the scripted filter does: default inputs applied, input
// count taken from the configuration.
void Initialize(CPeakMeter& meter, double sampleRate = 44100.0) {
  FilterInitData init;
  init.resetToDefaults = true;
  init.maxBlockSize = 512;
  init.outputsCount = 0;
  meter.Initialize(sampleRate, init);
}

// One block with `channels` inputs of the given samples and no outputs.
struct Block {
  // Accepts zero channels, in which case the length is 0. The process data holds the addresses of
  // this object's own members, so a Block must stay where it was built. The editor counts as
  // connected by default, because Record's default meter clears its levels without one.
  Block(int channels, std::vector<float> samples) : data(std::size_t(channels), std::move(samples)) {
    for (auto& channel : data) pointers.push_back(channel.data());
    const int n = data.empty() ? 0 : int(data[0].size());
    inputs = std::make_unique<CAudioStreams>(pointers.data(), channels, n);
    process.inputs = inputs.get();
    process.outputs = &outputs;
    process.samplesCount = n;
    process.editorConnected = 1;
  }
  std::vector<std::vector<float>> data;
  std::vector<float*> pointers;
  std::unique_ptr<CAudioStreams> inputs;
  // Holds no streams but still gives the process data a non-null outputs pointer; a block with a
  // null one is not measured.
  CAudioStreams outputs{0};
  FilterProcessData process;
};

std::vector<double> Values(const IFilter::Values<double>& values) {
  std::vector<double> result;
  for (int i = 0; i < values.GetCount(); ++i) result.push_back(values.GetValue(i));
  return result;
}

// Computes before reading, since the values would otherwise be those of the previous computation.
// It returns the public outputs only, so it yields nothing for a meter with private ones.
std::vector<double> Outputs(CPeakMeter& meter) {
  meter.ComputeOutputData();
  return Values(meter.GetOutputParamsValues());
}

std::vector<std::string> Names(const IFilter::Infos<DataModel::Objects::IConstParamInfo>& infos) {
  std::vector<std::string> names;
  for (int i = 0; i < infos.GetCount(); ++i) names.push_back(infos.Item(i).GetName());
  return names;
}

// The rows follow the order of the engine's input indices, and the minimum is 0 for all of them.
// The two resets are triggers without a unit.
TEST(PeakMeterTest, InputInfosAndProductInfo) {
  CPeakMeter meter(Record(1));
  const auto& inputs = meter.GetInputParamsInfo();
  EXPECT_EQ(Names(inputs), (std::vector<std::string>{"Attack", "Hold", "Release", "Meter Hold",
                                                     "Hold Reset Speed", "Clip Reset", "Max Peak Reset"}));
  struct Row {
    DataModel::Objects::EParamType type;
    const char* unit;
    double max, defaultValue;
  };
  const Row rows[] = {{DataModel::Objects::kParamTypeReal, "ms", 1000, 0},
                      {DataModel::Objects::kParamTypeReal, "ms", 500, 0},
                      {DataModel::Objects::kParamTypeReal, "ms", 3000, 400},
                      {DataModel::Objects::kParamTypeReal, "ms", 3000, 1500},
                      {DataModel::Objects::kParamTypeReal, "dB/s", 60, 15},
                      {DataModel::Objects::kParamTypeTrigger, "", 1, 0},
                      {DataModel::Objects::kParamTypeTrigger, "", 1, 0}};
  for (int i = 0; i < E::kInputsCount; ++i) {
    SCOPED_TRACE(inputs.Item(i).GetName());
    EXPECT_EQ(inputs.Item(i).GetType(), rows[i].type);
    EXPECT_STREQ(inputs.Item(i).GetUnit(), rows[i].unit);
    EXPECT_EQ(inputs.Item(i).GetMin(), 0.0);
    EXPECT_EQ(inputs.Item(i).GetMax(), rows[i].max);
    EXPECT_EQ(inputs.Item(i).GetDefault(), rows[i].defaultValue);
  }
  EXPECT_STREQ(inputs.Item(E::kClipReset).GetComment(), "Resets the Clip Memory when value changes");
  EXPECT_STREQ(inputs.Item(E::kAttack).GetComment(), "");

  const IConstFilterProductInfo& info = meter.GetFXInfo();
  EXPECT_STREQ(info.GetName(), "Peak Meter");
  EXPECT_STREQ(info.GetShortName(), "Peak Meter");
  EXPECT_STREQ(info.GetVersion(), "1.0");
  EXPECT_STREQ(info.GetComment(), "Peak Level Meter");
  EXPECT_EQ(info.GetCategory(), FilterCategory::kUndefined);
  // The addresses are equal, so meters share one product record even when their channel counts
  // differ.
  EXPECT_EQ(&info, &CPeakMeter(Record(3)).GetFXInfo());

  const IProcessInfo& process = meter.GetProcessInfo();
  EXPECT_EQ(process.GetInputsInfo().GetCount(), 1);
  EXPECT_EQ(process.GetOutputsInfo().GetCount(), 0);
  EXPECT_EQ(process.GetIOConfigurations().GetCount(), 0);
}

// With one channel the names carry no number; with two, each gets its channel number in brackets,
// and the four outputs of a channel stay together. The flag in the record moves the outputs to the
// private list and leaves the public one empty.
TEST(PeakMeterTest, OutputsArePerChannelUnderTheChosenKind) {
  CPeakMeter one(Record(1));
  EXPECT_EQ(Names(one.GetOutputParamsInfo()),
            (std::vector<std::string>{"Peak", "Peak Hold", "Peak Max", "Clipped"}));
  const auto& peak = one.GetOutputParamsInfo().Item(E::kPeak);
  EXPECT_EQ(peak.GetMin(), -60.0);
  EXPECT_EQ(peak.GetMax(), 0.0);
  EXPECT_EQ(peak.GetDefault(), -60.0);
  EXPECT_STREQ(peak.GetUnit(), "dB");
  EXPECT_EQ(one.GetOutputParamsInfo().Item(E::kClipped).GetType(), DataModel::Objects::kParamTypeBoolean);

  CPeakMeter two(Record(2, true));
  EXPECT_EQ(two.GetOutputParamsInfo().GetCount(), 0);
  EXPECT_EQ(Names(two.GetPrivateOutputParamsInfo()),
            (std::vector<std::string>{"Peak(1)", "Peak Hold(1)", "Peak Max(1)", "Clipped(1)", "Peak(2)",
                                      "Peak Hold(2)", "Peak Max(2)", "Clipped(2)"}));
  Initialize(two);
  two.ComputeOutputData();
  EXPECT_EQ(two.GetOutputParamsValues().GetCount(), 0);
  EXPECT_EQ(Values(two.GetPrivateOutputParamsValues()),
            (std::vector<double>{-60, -60, -60, 0, -60, -60, -60, 0}));
  // This meter was never initialised, yet its four output values already exist.
  EXPECT_EQ(one.GetPrivateOutputParamsValues().GetCount(), 0);
  EXPECT_EQ(one.GetOutputParamsValues().GetCount(), 4);

  // No channel: nothing to show, nothing to measure.
  CPeakMeter none(Record(0));
  EXPECT_EQ(none.GetOutputParamsInfo().GetCount(), 0);
  Initialize(none);
  Block block(0, {});
  none.Process(block.process);
  EXPECT_EQ(Outputs(none).size(), 0u);
}

// Two descriptions for eleven channels make 22 entries, grouped by channel with numbers from 1.
// The last index is 10 * 2 + 1 = 21, "On [11]", which also covers a number of two digits.
TEST(PeakMeterTest, ChannelNamesFollowPrefixAndSuffix) {
  using DataModel::Objects::CParamInfo;
  const CParamInfo infos[2] = {CParamInfo(DataModel::Objects::kParamTypeReal, 0, 1, 0, "Gain"),
                               CParamInfo(DataModel::Objects::kParamTypeBoolean, 0, 1, 1, "On")};
  CBaseCoreDSPFilter::InfoCollection<CParamInfo, DataModel::Objects::IConstParamInfo> collection;
  InfoHelper::BuildMultipleChannelsInfo(infos, collection, 11, " [", "]");
  ASSERT_EQ(collection.GetCount(), 22);
  EXPECT_STREQ(collection.Item(0).GetName(), "Gain [1]");
  EXPECT_STREQ(collection.Item(21).GetName(), "On [11]");
  EXPECT_EQ(collection.Item(21).GetDefault(), 1.0);
  // The collection still holds entries from the call above, so a count of zero or less has to
  // empty it, not just add nothing.
  for (int channels : {0, -2}) {
    InfoHelper::BuildMultipleChannelsInfo(infos, collection, channels, "(", ")");
    EXPECT_EQ(collection.GetCount(), 0);
  }
}

TEST(PeakMeterTest, SilenceAndAKnownSignalThroughTheFilter) {
  CPeakMeter meter(Record(2));
  Initialize(meter);
  // The same value as the engine's tail at 44100 Hz: 66150 samples of meter hold plus 176400 for
  // the fall through 60 dB.
  EXPECT_EQ(meter.GetTailSize(), 242550);

  Block silence(2, std::vector<float>(128, 0.0f));
  meter.Process(silence.process);
  EXPECT_EQ(Outputs(meter), (std::vector<double>{-60, -60, -60, 0, -60, -60, -60, 0}));

  // Channel 0 at half scale, channel 1 with one sample beyond full scale.
  Block signal(2, std::vector<float>(64, 0.5f));
  // Assigning the same number of samples keeps the vector's storage, so the stream built over it
  // sees the new values.
  signal.data[1].assign(64, 0.0f);
  // The negative sign shows that the magnitude is measured, and a single sample is enough to set
  // the clip flag.
  signal.data[1][10] = -1.5f;
  meter.Process(signal.process);
  const double half = 20.0 * std::log10(0.5);
  const std::vector<double> out = Outputs(meter);
  EXPECT_NEAR(out[E::kPeak], half, 1e-12);
  EXPECT_NEAR(out[E::kPeakHold], half, 1e-12);
  EXPECT_NEAR(out[E::kPeakMax], half, 1e-12);
  EXPECT_EQ(out[E::kClipped], 0.0);
  // The level released for 53 samples from 1.5 stays above full scale: the
  // shown value stops at the top.
  EXPECT_EQ(out[4 + E::kPeak], 0.0);
  EXPECT_EQ(out[4 + E::kPeakMax], 0.0);
  EXPECT_EQ(out[4 + E::kClipped], 1.0);
  // Output data is computed, not measured: a second computation is equal.
  EXPECT_EQ(Outputs(meter), out);
}

// A block with fewer inputs than the meter has channels is skipped as a whole, not measured for
// the channels it does have. A null outputs pointer has the same effect.
TEST(PeakMeterTest, BlocksItCannotMeasureLeaveItAsItWas) {
  CPeakMeter meter(Record(2));
  Initialize(meter);
  Block loud(2, std::vector<float>(16, 0.25f));
  meter.Process(loud.process);
  const std::vector<double> before = Outputs(meter);

  // 0.9 is louder than the 0.25 measured before, so measuring either rejected block would raise
  // the outputs.
  Block tooFew(1, std::vector<float>(16, 0.9f));
  meter.Process(tooFew.process);
  Block noOutputs(2, std::vector<float>(16, 0.9f));
  noOutputs.process.outputs = nullptr;
  meter.Process(noOutputs.process);
  EXPECT_EQ(Outputs(meter), before);
}

// With no editor, the peak and the peak hold drop to -60 at once, without release or hold time,
// while the maximum and the clip flag stay.
TEST(PeakMeterTest, WithoutAnEditorLevelsFallToTheFloorAndMemoriesStay) {
  CPeakMeter meter(Record(1));
  Initialize(meter);
  Block over(1, std::vector<float>(8, 2.0f));
  meter.Process(over.process);
  Block quiet(1, std::vector<float>(8, 0.1f));
  // Measured, 0.1 would show as -20 dB, so a reading of -60 proves that the block was not
  // measured.
  quiet.process.editorConnected = 0;
  meter.Process(quiet.process);
  EXPECT_EQ(Outputs(meter), (std::vector<double>{-60, -60, 0, 1}));
  // Blocks with and without an editor in turn: each block without one
  // clears what the block before it measured.
  for (int turn = 0; turn < 2; ++turn) {
    meter.Process(over.process);
    ASSERT_EQ(Outputs(meter)[E::kPeak], 0.0) << turn;
    meter.Process(quiet.process);
    // The second quiet block finds the levels already cleared and must leave the same result.
    meter.Process(quiet.process);
    EXPECT_EQ(Outputs(meter), (std::vector<double>{-60, -60, 0, 1})) << turn;
  }
  // With levels already clear, a block without an editor still takes its
  // input values: moving "Clip Reset" clears the clip memory.
  CFilterPropertiesVariations variations;
  FilterPropertiesUtils::InitWithDefaults(variations.GetBegin(), meter);
  FilterPropertiesUtils::InitWithDefaults(variations.GetEnd(), meter);
  // Both ends get 1, so the input moves once, from the meter's current 0. Had the end stayed at 0,
  // the reset would move a second time within the block.
  variations.GetBegin().params.SetValue(E::kClipReset, 1.0);
  variations.GetEnd().params.SetValue(E::kClipReset, 1.0);
  quiet.process.propertiesVariations = &variations;
  meter.Process(quiet.process);
  EXPECT_EQ(Outputs(meter), (std::vector<double>{-60, -60, 0, 0}));
  quiet.process.propertiesVariations = nullptr;

  // A meter that measures whatever the editor does.
  CPeakMeter always(Record(1, false, false));
  Initialize(always);
  always.Process(quiet.process);
  EXPECT_NEAR(Outputs(always)[E::kPeak], -20.0, 1e-6);
}

// Resets can arrive through SetInputProperties or through the variations of a block, and both act
// on a change from the value the meter last received.
TEST(PeakMeterTest, ResetsThroughInputValuesAndBlockVariations) {
  CPeakMeter meter(Record(1));
  Initialize(meter);
  Block over(1, std::vector<float>(8, 1.5f));
  meter.Process(over.process);
  ASSERT_EQ(Outputs(meter)[E::kClipped], 1.0);

  // Moving "Clip Reset" clears the clip memory; "Peak Max" stays.
  CFilterProperties properties;
  FilterPropertiesUtils::InitWithDefaults(properties, meter);
  properties.params.SetValue(E::kClipReset, 1.0);
  meter.SetInputProperties(properties);
  std::vector<double> out = Outputs(meter);
  EXPECT_EQ(out[E::kClipped], 0.0);
  EXPECT_EQ(out[E::kPeakMax], 0.0);

  // A block of no samples still applies its variations: the begin values
  // move "Max Peak Reset", the end values keep it where it went.
  meter.Process(over.process);
  CFilterPropertiesVariations variations;
  FilterPropertiesUtils::InitWithDefaults(variations.GetBegin(), meter);
  FilterPropertiesUtils::InitWithDefaults(variations.GetEnd(), meter);
  // "Clip Reset" is already at 1 from the step above, so repeating it clears nothing and the clip
  // flag set again by the loud block survives. Only "Max Peak Reset" moves, from 0 to 1.
  for (CFilterProperties* values : {&variations.GetBegin(), &variations.GetEnd()}) {
    values->params.SetValue(E::kClipReset, 1.0);
    values->params.SetValue(E::kMaxPeakReset, 1.0);
  }
  Block empty(1, {});
  empty.process.propertiesVariations = &variations;
  meter.Process(empty.process);
  out = Outputs(meter);
  EXPECT_EQ(out[E::kPeakMax], -60.0);
  EXPECT_EQ(out[E::kClipped], 1.0);
  // With no samples in the block there is nothing to release the level, so the peak still reads 0
  // dB.
  EXPECT_EQ(out[E::kPeak], 0.0);

  // A reset of the state clears levels, not memories.
  meter.ResetState();
  out = Outputs(meter);
  // The maximum reads -60 because the trigger above cleared it, not because of ResetState. The
  // clip flag is the memory that survives here.
  EXPECT_EQ(out, (std::vector<double>{-60, -60, -60, 1}));
}

// A clone takes over the settings and the running state, and then measures independently of its
// source.
TEST(PeakMeterTest, CloneMeasuresAsItsSource) {
  CPeakMeter meter(Record(2));
  Initialize(meter, 48000.0);
  Block first(2, std::vector<float>(32, 0.7f));
  meter.Process(first.process);
  // The caller owns the pointer that Clone returns, so it goes straight into a unique_ptr.
  std::unique_ptr<IFilter> clone(meter.Clone());
  auto& copy = dynamic_cast<CPeakMeter&>(*clone);
  // The clone was never initialised itself. 264000 is the tail for 48000 Hz, so the sample rate
  // came from the source.
  EXPECT_EQ(copy.GetTailSize(), 264000);
  // These levels lie below the 0.7 measured before cloning, so the outputs still depend on the
  // earlier peak and its release. A clone that started from a cleared state would differ.
  for (float level : {0.1f, 0.0f, 0.3f}) {
    Block block(2, std::vector<float>(100, level));
    meter.Process(block.process);
    copy.Process(block.process);
    EXPECT_EQ(Outputs(copy), Outputs(meter));
  }
}

}  // namespace
}  // namespace Omber::Audio::DSP::Filters
