// Both script back-ends driven through the one contract with equivalent
// scripts: the AngelScript fixture "<Name>.cxx" and the native library
// "<Name>.bin" built from fixtures/native/<Name>.c.

#include <Omber/System/tests/support/AllocationCounter.h>
#include <Plugins/Filters/ASImpl.h>
#include <Plugins/Filters/NativeImpl.h>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ScriptTestSupport.h"

namespace PluginsFilters::QuillonFilter {
namespace {

using Testing::CLinesLog;
using Testing::CTestBlock;
using Testing::CTestTransport;

enum class EBackEnd { kAngelScript, kNative };

// The float 0.01 widened to double is about 0.0099999998, so 100 percent comes out slightly below
// 1. Expected values have to be built from this constant because doubles are compared exactly
// here: 2 * (100 * kPercent) is about 1.99999996, not 2.
constexpr double kPercent = static_cast<double>(0.01f);

// Fixture holding the filter data record, the log and one back-end behind IDSPScriptImpl. Load()
// turns the test parameter into a concrete back-end; from then on the tests speak to impl_ alone,
// so one set of expectations binds both implementations.
class ScriptBackEnd : public ::testing::TestWithParam<EBackEnd> {
 protected:
  ScriptBackEnd() { Testing::SetUpFilterData(data_); }

  // Points data_ at the script, creates the matching back-end and returns the result of
  // Initialize(). `folder` matters to AngelScript only: native libraries come from
  // NATIVE_SCRIPTS_DIR whatever is passed. impl_ is set even when loading fails, so a test can go
  // on to probe the failed back-end.
  bool Load(const char* script, const char* folder = OMBER_FIXTURES_DIR) {
    const bool native = GetParam() == EBackEnd::kNative;
    const std::string path = native ? std::string(NATIVE_SCRIPTS_DIR) + "/" + script + ".bin"
                                    : std::string(folder) + "/" + script + ".cxx";
    // The record is filled in before the back-end is constructed from it. The name is only a
    // starting value: loading "Declarations" replaces it with the script's own "Declared".
    data_.scriptFilePath = path;
    data_.name = script;
    data_.scriptSourceType = native ? 1 : 0;
    if (native)
      impl_ = std::make_unique<CNativeImpl>(data_);
    else
      impl_ = std::make_unique<CASImpl>(data_);
    return impl_->Initialize(path.c_str(), &log_);
  }

  // Runs the callback on the thread the filter would choose; here always this one.
  double Output(int index) const {
    // NaN compares unequal to everything, itself included, so a getter that succeeds without
    // writing a value still fails the caller's comparison.
    double value = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(impl_->GetOutputParamValue(index, value)) << index;
    return value;
  }

  FilterData data_;
  CLinesLog log_;
  // Declared last and therefore destroyed first. Tearing down a back-end can run the script's
  // shutdown callback, which writes to log_, so the log and the record must outlive it.
  std::unique_ptr<IDSPScriptImpl> impl_;
};

TEST_P(ScriptBackEnd, DeclarationsGetTheirDefaultsWhereTheScriptIsSilent) {
  ASSERT_TRUE(Load("Declarations")) << log_.All();
  EXPECT_STREQ(data_.name.GetChar(), "Declared");
  EXPECT_STREQ(data_.description.GetChar(), "Declares everything");
  EXPECT_STREQ(data_.author.GetChar(), "Tests");

  struct Expected {
    const char* name;
    double min, max, defaultValue;
    bool hasRange;
    const char* unit;
    const char* enums;
    const char* format;
    int steps;
  };
  // Rows are indexed by parameter number. Exact comparison is fine for the doubles because each
  // expected number, 0.25 included, has an exact binary form.
  const Expected inputs[] = {
      {"Gain", -12, 12, 0, true, "dB", "", ".1", 0},
      // Equal bounds: no range, and the declared default goes with it; an
      // unusable format is dropped.
      {"C 1", 0, 1, 0, false, "%", "", "", 0},
      // Only a maximum: a range from 0, the default at the minimum unless declared.
      {"C 2", 0, 10, 7, true, "", "", "+.2", 10},
      // Only a default.
      {"C 3", 0, 1, 0.25, false, "%", "Off;On", "", 0},
      // Not declared at all.
      {"C 4", 0, 1, 0, false, "%", "", "", 0},
  };
  for (int i = 0; i < 5; ++i) {
    const FilterData::ParamData& p = data_.inputParams[i];
    SCOPED_TRACE(i);
    EXPECT_STREQ(p.name.GetChar(), inputs[i].name);
    EXPECT_EQ(p.min, inputs[i].min);
    EXPECT_EQ(p.max, inputs[i].max);
    EXPECT_EQ(p.defaultValue, inputs[i].defaultValue);
    EXPECT_EQ(p.hasRange, inputs[i].hasRange);
    EXPECT_STREQ(p.unit.GetChar(), inputs[i].unit);
    EXPECT_STREQ(p.enumValues.GetChar(), inputs[i].enums);
    EXPECT_STREQ(p.valueFormat.GetChar(), inputs[i].format);
    EXPECT_EQ(p.steps, inputs[i].steps);
  }
  // Names are filled in beyond the four declared inputs: an unnamed slot gets its kind's letter
  // and its own index, here "C 47" and further down "V 1" and "S 15".
  EXPECT_STREQ(data_.inputParams[47].name.GetChar(), "C 47");

  EXPECT_STREQ(data_.outputParams[0].name.GetChar(), "V 0");
  EXPECT_EQ(data_.outputParams[0].min, -60);
  EXPECT_EQ(data_.outputParams[0].max, 6);
  EXPECT_TRUE(data_.outputParams[0].hasRange);
  EXPECT_STREQ(data_.outputParams[0].unit.GetChar(), "dB");
  EXPECT_STREQ(data_.outputParams[1].name.GetChar(), "V 1");
  EXPECT_STREQ(data_.outputParams[1].unit.GetChar(), "%");

  EXPECT_STREQ(data_.inputStringsNames[0].GetChar(), "Path");
  EXPECT_STREQ(data_.inputStringsNames[1].GetChar(), "S 1");
  EXPECT_STREQ(data_.inputStringsNames[15].GetChar(), "S 15");
  EXPECT_STREQ(data_.outputStringsNames[0].GetChar(), "S 0");

  EXPECT_EQ(impl_->GetInputParamsCount(), 4);
  EXPECT_EQ(impl_->GetOutputParamsCount(), 2);
  EXPECT_EQ(impl_->GetInputStringsCount(), 2);
  EXPECT_EQ(impl_->GetOutputStringsCount(), 1);
  // Output string 0 is the only one. The refused query for index 1 must leave `length` at the 40
  // from the first call, so a caller can rely on its variable after a failure.
  int length = 0;
  EXPECT_TRUE(impl_->GetOutputStringMaxLength(0, length));
  EXPECT_EQ(length, 40);
  EXPECT_FALSE(impl_->GetOutputStringMaxLength(1, length));
  EXPECT_EQ(length, 40) << "untouched";
  EXPECT_TRUE(impl_->DoCacheInputParamsCount());
  EXPECT_EQ(data_.inputParamsCount, 4);

  // A script without callbacks loads and is never asked to process.
  EXPECT_FALSE(impl_->HasProcessSampleScript());
  EXPECT_FALSE(impl_->HasProcessBlockScript());
  // A block call without a block callback counts as success, not as an error. The -7 checked below
  // is the value CTestBlock puts into its outputs beforehand, so finding it again proves that
  // nothing was written.
  CTestBlock block({{1, 2, 3, 4}, {5, 6, 7, 8}}, 2);
  EXPECT_TRUE(impl_->DoProcessBlock(block.data));
  EXPECT_EQ(block.Output(0)[0], -7.0f) << "outputs are the filter's to pass through";
}

TEST_P(ScriptBackEnd, BlocksCarryAudioMidiTransportAndMappedParameterValues) {
  ASSERT_TRUE(Load("Block")) << log_.All();
  ASSERT_TRUE(impl_->HasProcessBlockScript());
  EXPECT_FALSE(impl_->HasProcessSampleScript());

  CTestBlock block({{0.5f, -0.25f, 1, 0}, {0.125f, 0, 0, 1}}, 2);
  // Published percent values 50 and 100 of a parameter declared from 0 to 2.
  block.SetVariations(data_.firstScriptParamIndex, 50, 100);
  block.AddMidi(0x90, 60, 100, 1);
  block.AddMidi(0x80, 60, 0, 3);
  CTestTransport transport;
  block.data.transportInfo = &transport;
  ASSERT_TRUE(impl_->DoProcessBlock(block.data)) << log_.All();

  // Spelled out as minimum + range * (percent * kPercent), in that grouping, since another
  // grouping could round differently in the last bit. At 50 percent the gain is about 0.99999998.
  // The samples use the value at the block's start, while output 3 reports the one at its end.
  const double gain = 0 + (2 - 0) * (50 * kPercent);
  EXPECT_EQ(block.Output(0)[0], static_cast<float>(0.5 * gain));
  EXPECT_EQ(block.Output(0)[1], static_cast<float>(-0.25 * gain));
  EXPECT_EQ(block.Output(1)[3], static_cast<float>(1 * gain));
  EXPECT_EQ(Output(3), 0 + (2 - 0) * (100 * kPercent)) << "end value";
  EXPECT_EQ(Output(4), 4) << "samples to process";
  EXPECT_EQ(Output(0), 120) << "tempo";
  EXPECT_EQ(Output(1), 4096) << "position";

  // The script sends each event back an octave higher, 60 + 12 = 72 for the first, and the second
  // keeps its time stamp of 3.
  const auto& sent = block.midiOut.GetMIDIEvents();
  ASSERT_EQ(sent.GetCount(), 2);
  EXPECT_EQ(sent.Item(0).GetData()[0], 0x90);
  EXPECT_EQ(sent.Item(0).GetData()[1], 72);
  EXPECT_EQ(sent.Item(0).GetSize(), 3);
  EXPECT_EQ(sent.Item(1).GetTimeStamp(), 3);

  // The queues start empty again, and without a transport the script sees none.
  CTestBlock next({{1, 1, 1, 1}, {1, 1, 1, 1}}, 2);
  // This block gets neither AddMidi() nor a transport. Output 0 must therefore fall from the tempo
  // of 120 to the script's -1, and an event left over from the block before would show up in
  // midiOut.
  next.SetVariations(data_.firstScriptParamIndex, 100, 100);
  ASSERT_TRUE(impl_->DoProcessBlock(next.data));
  EXPECT_EQ(next.midiOut.GetCount(), 0);
  EXPECT_EQ(Output(0), -1);
  EXPECT_EQ(next.Output(0)[0], static_cast<float>(2 * (100 * kPercent)));
}

TEST_P(ScriptBackEnd, CustomParametersWithARangeReachTheScriptUnmapped) {
  // With custom parameters the published numbers are already in the parameter's own unit. Were 1.5
  // still read as a percentage of the range 0 to 2, the gain would be about 0.03 instead of 1.5.
  data_.useCustomParameters = true;
  ASSERT_TRUE(Load("Block")) << log_.All();
  CTestBlock block({{1, 1, 1, 1}, {1, 1, 1, 1}}, 2);
  block.SetVariations(data_.firstScriptParamIndex, 1.5, 0.25);
  ASSERT_TRUE(impl_->DoProcessBlock(block.data));
  EXPECT_EQ(block.Output(0)[0], 1.5f);
  EXPECT_EQ(Output(3), 0.25);
}

TEST_P(ScriptBackEnd, WithoutVariationsABlockSeesThePushedParameterValues) {
  ASSERT_TRUE(Load("Block")) << log_.All();
  // One entry for each of the two inputs the script declares. Without SetVariations() the pushed
  // 0.75 serves as both start and end value: the right channel becomes 2 * 0.75 = 1.5 and output 3
  // reads 0.75.
  double values[2] = {0.75, 0};
  data_.inputParamsValues = values;
  EXPECT_TRUE(impl_->DoPushInputPropertiesToScript());
  EXPECT_EQ(data_.inputParamsCount, 2);
  CTestBlock block({{1, 1, 1, 1}, {2, 2, 2, 2}}, 2);
  ASSERT_TRUE(impl_->DoProcessBlock(block.data));
  EXPECT_EQ(block.Output(1)[2], 1.5f);
  EXPECT_EQ(Output(3), 0.75);
}

TEST_P(ScriptBackEnd, SamplesLeavingTheScriptAreSanitised) {
  ASSERT_TRUE(Load("Block")) << log_.All();
  const float inf = std::numeric_limits<float>::infinity();
  // Inputs the script's gain of 2 turns into a value no host may get: not a
  // number, infinities, subnormals (1e-39 is one already, 1e-40 stays one),
  // a negative zero and values beyond the single-precision range. Each of
  // them lands once in every lane of the blocks written four samples at a
  // time and in the samples left over.
  const float bad[] = {
      std::numeric_limits<float>::quiet_NaN(), inf, -inf, 1e-40f, -1e-39f, -0.0f, 3e38f, -2e38f};
  // Three groups of four and one sample left over, so both the grouped path and the remainder are
  // exercised.
  constexpr int kSamples = 13;
  for (int shift = 0; shift < kSamples; ++shift) {
    std::vector<float> input(kSamples);
    // Bad and ordinary samples alternate, and `shift` slides the pattern along. At shift 0, sample
    // 0 is NaN, sample 1 is 0.25 * (1 - 6) = -1.25 and sample 2 is infinity; at shift 4, sample 12
    // gets bad[(16 / 2) % 8], NaN again. The ordinary neighbours show that cleaning one lane
    // leaves the others intact.
    for (int k = 0; k < kSamples; ++k)
      input[k] =
          (k + shift) % 2 == 0 ? bad[((k + shift) / 2) % std::size(bad)] : 0.25f * static_cast<float>(k - 6);
    CTestBlock block({input}, 1);
    block.SetVariations(data_.firstScriptParamIndex, 100, 100);  // gain 2
    ASSERT_TRUE(impl_->DoProcessBlock(block.data));
    for (int k = 0; k < kSamples; ++k) {
      const float out = block.Output(0)[k];
      // Compares the bits because -0.0f == 0.0f holds: only positive zero has the pattern 0, so a
      // surviving negative zero would pass a plain float comparison.
      if ((k + shift) % 2 == 0)
        EXPECT_EQ(std::bit_cast<std::uint32_t>(out), 0u) << "shift " << shift << ", sample " << k;
      else
        EXPECT_EQ(out, static_cast<float>(input[k] * 2 * (100 * kPercent)))
            << "shift " << shift << ", sample " << k;
    }
  }
}

TEST_P(ScriptBackEnd, SamplesRunFrameByFrameWithParametersAndTransport) {
  ASSERT_TRUE(Load("Sample")) << log_.All();
  ASSERT_TRUE(impl_->HasProcessSampleScript());
  EXPECT_FALSE(impl_->HasProcessBlockScript());
  EXPECT_TRUE(impl_->HasUpdateInputParamsBlockScript());
  EXPECT_TRUE(impl_->HasUpdateInputParamsScript());

  double values[1] = {0.5};
  data_.inputParamsValues = values;
  CTestTransport transport;
  // The sample path takes its transport from the cache in the record, not from block data, so the
  // cache is updated before the call that runs the script's parameter callback.
  data_.transportCache.Update(&transport);
  ASSERT_TRUE(impl_->DoPushInputPropertiesToScript());
  EXPECT_EQ(Output(0), 1) << "playing";
  EXPECT_EQ(Output(1), 120);
  data_.transportCache.Update(nullptr);
  ASSERT_TRUE(impl_->DoUpdateInputParamsForBlock());
  EXPECT_EQ(Output(0), -1) << "no transport";

  // Times 0.5, infinity stays infinite and 1e-39 stays subnormal, so the third frame must come out
  // as 0 in both channels.
  float left[3] = {1, 2, std::numeric_limits<float>::infinity()};
  float right[3] = {-4, 8, 1e-39f};
  float outLeft[3] = {};
  float outRight[3] = {};
  const float* inputs[2] = {left, right};
  float* outputs[2] = {outLeft, outRight};
  int steps[2] = {1, 1};
  int inPositions[2] = {0, 0};
  int outPositions[2] = {0, 0};
  // The frame refers to the arrays instead of copying them; changing the positions in the loop
  // below is enough to move it to the next sample.
  ProcessSampleData frame{inputs, 2, steps, inPositions, outputs, 2, steps, outPositions};
  ASSERT_TRUE(impl_->DoPrepareProcessSample());
  for (int k = 0; k < 3; ++k) {
    // DoProcessSample() handles one frame at the given positions, and the caller moves them.
    // DoProcessSamples(), tested next, advances them itself.
    inPositions[0] = inPositions[1] = outPositions[0] = outPositions[1] = k;
    ASSERT_TRUE(impl_->DoProcessSample(frame));
  }
  EXPECT_EQ(outLeft[0], 0.5f);
  EXPECT_EQ(outLeft[1], 1.0f);
  EXPECT_EQ(outLeft[2], 0.0f);
  EXPECT_EQ(outRight[0], -2.0f);
  EXPECT_EQ(outRight[1], 4.0f);
  EXPECT_EQ(outRight[2], 0.0f);

  // The record points at `values`, so the new gain is visible there at once, and DoComputeParams()
  // hands it to the script. Frame 1 is then run again: 2 * 2 = 4 replaces the earlier 2 * 0.5 = 1.
  values[0] = 2;
  ASSERT_TRUE(impl_->DoComputeParams());
  inPositions[0] = inPositions[1] = outPositions[0] = outPositions[1] = 1;
  ASSERT_TRUE(impl_->DoProcessSample(frame));
  EXPECT_EQ(outLeft[1], 4.0f);
}

TEST_P(ScriptBackEnd, ARunOfFramesAdvancesEveryPositionByItsStep) {
  ASSERT_TRUE(Load("Sample")) << log_.All();
  double values[1] = {2};
  data_.inputParamsValues = values;
  ASSERT_TRUE(impl_->DoPushInputPropertiesToScript());
  // Interleaved stereo in (step 2), two separate channels out (step 1).
  float interleaved[8] = {1, -1, 2, -2, 3, -3, 4, -4};
  float left[4] = {};
  float right[4] = {};
  // Both inputs share one buffer, the right one starting a sample later. With step 2 the left
  // reads 1, 2, 3, 4 and the right -1, -2, -3, -4.
  const float* inputs[2] = {interleaved, interleaved + 1};
  float* outputs[2] = {left, right};
  int inSteps[2] = {2, 2};
  int outSteps[2] = {1, 1};
  int inPositions[2] = {0, 0};
  int outPositions[2] = {0, 0};
  ProcessSampleData frame{inputs, 2, inSteps, inPositions, outputs, 2, outSteps, outPositions};
  ASSERT_TRUE(impl_->DoPrepareProcessSample());
  // Three frames move an input position by 3 * 2 = 6 and an output position by 3 * 1 = 3. The
  // single frame after that starts where these stopped, reading 4 and -4, so a run may be split
  // anywhere without the caller touching the positions.
  ASSERT_TRUE(impl_->DoProcessSamples(frame, 3));
  EXPECT_EQ(inPositions[0], 6);
  EXPECT_EQ(outPositions[1], 3);
  ASSERT_TRUE(impl_->DoProcessSamples(frame, 1));
  const float expectedLeft[4] = {2, 4, 6, 8};
  const float expectedRight[4] = {-2, -4, -6, -8};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(left[k], expectedLeft[k]) << k;
    EXPECT_EQ(right[k], expectedRight[k]) << k;
  }
}

TEST_P(ScriptBackEnd, QueriesAndCallbacksAnswerThroughTheContract) {
  ASSERT_TRUE(Load("Block")) << log_.All();
  // The one answer in this suite that differs between the back-ends: AngelScript asks to be kept
  // on a single thread, the native library does not.
  EXPECT_EQ(impl_->RequiresSingleThread(), GetParam() == EBackEnd::kAngelScript);
  int tail = 0;
  int latency = 0;
  bool silence = false;
  EXPECT_TRUE(impl_->DoGetTailSize(tail));
  EXPECT_EQ(tail, -1) << "handed on unchanged";
  EXPECT_TRUE(impl_->DoGetLatency(latency));
  EXPECT_EQ(latency, 64);
  ASSERT_TRUE(impl_->HasWantMIDIScript());
  EXPECT_TRUE(impl_->DoWantMIDI(silence));
  EXPECT_TRUE(silence);
  // Output 2 counts the resets, so two calls must reach the script as two.
  EXPECT_TRUE(impl_->DoResetState());
  EXPECT_TRUE(impl_->DoResetState());
  EXPECT_EQ(Output(2), 2);

  // The test gives up its own reference as soon as the slot has the item. The text must still be
  // readable afterwards, when the script builds "in:abc" from it.
  auto* text = new Omber::Core::RefCountItem<const char*, Omber::Core::CCharString>("abc");
  data_.inputStrings[0] = text;
  text->Release();
  double values[2] = {1, 1};
  data_.inputParamsValues = values;
  // The push comes before computing the output data, since the output string is derived from the
  // input string.
  EXPECT_TRUE(impl_->DoPushInputPropertiesToScript());
  ASSERT_TRUE(impl_->HasComputeOutputDataScript());
  EXPECT_TRUE(impl_->DoComputeOutputData());
  const char* output = nullptr;
  ASSERT_TRUE(impl_->GetOutputStringValue(0, output));
  EXPECT_STREQ(output, "in:abc");
  EXPECT_FALSE(impl_->GetOutputStringValue(1, output));

  double value = 42;
  EXPECT_FALSE(impl_->GetOutputParamValue(5, value));
  EXPECT_FALSE(impl_->GetOutputParamValue(-1, value));
  EXPECT_EQ(value, 42) << "untouched";

  // Destroying the back-end runs the shutdown callback; the log is a fixture member and still
  // there to be read.
  impl_.reset();
  EXPECT_TRUE(log_.Contains("Info|shutdown")) << log_.All();
}

// The script's initialisation callback runs, as the log shows, and then fails. From there on the
// back-end must report no callbacks and treat processing and reset calls as successful calls that
// do nothing, down to its destruction.
TEST_P(ScriptBackEnd, AFailedLoadRunsNothingOfTheScriptAgain) {
  EXPECT_FALSE(Load("FailingInit"));
  EXPECT_TRUE(log_.Contains("Info|initialize")) << log_.All();
  EXPECT_FALSE(impl_->HasProcessSampleScript());
  EXPECT_FALSE(impl_->HasResetScript());
  EXPECT_EQ(impl_->GetInputParamsCount(), 1) << "the arrays still answer";
  EXPECT_STREQ(data_.inputParams[0].name.GetChar(), "C 0");

  EXPECT_TRUE(impl_->DoResetState());
  float in[1] = {1};
  float out[1] = {-7};
  const float* inputs[1] = {in};
  float* outputs[1] = {out};
  // One array serves as steps and positions of both sides, which works because a single frame at
  // position 0 is processed.
  int zero[1] = {0};
  ProcessSampleData frame{inputs, 1, zero, zero, outputs, 1, zero, zero};
  EXPECT_TRUE(impl_->DoPrepareProcessSample());
  EXPECT_TRUE(impl_->DoProcessSample(frame));
  EXPECT_EQ(out[0], -7.0f);
  // Destroyed before the log is searched, so that a shutdown callback run by the destructor would
  // be caught too. The search is for parts of a line, whatever its type or other text.
  impl_.reset();
  for (const std::string& line : log_.lines) {
    EXPECT_EQ(line.find("processSample"), std::string::npos) << log_.All();
    EXPECT_EQ(line.find("reset"), std::string::npos) << log_.All();
    EXPECT_EQ(line.find("shutdown"), std::string::npos) << log_.All();
  }
}

TEST_P(ScriptBackEnd, ADeclarationOutOfRangeFailsTheLoadNamingIt) {
  EXPECT_FALSE(Load("EnumerationOutOfRange"));
  EXPECT_TRUE(
      log_.Contains("Error|Error: inputParametersMin[1] = 1e+30: an enumerated parameter's minimum "
                    "must lie from -1e9 to 1e9"))
      << log_.All();
  EXPECT_STREQ(data_.inputParams[1].enumValues.GetChar(), "") << "no enumeration numbered from it";
  EXPECT_STREQ(data_.inputParams[0].enumValues.GetChar(), "");
}

TEST_P(ScriptBackEnd, TheExampleGainProcessesBlocksWithoutAllocating) {
  // The folder applies to the AngelScript run; the native one loads its own Gain library.
  ASSERT_TRUE(Load("Gain", EXAMPLE_SCRIPTS_DIR)) << log_.All();
  std::vector<float> ramp(64);
  for (int k = 0; k < 64; ++k) ramp[k] = static_cast<float>(k) / 64;
  CTestBlock block({ramp, ramp}, 2);
  // Makes the -6 below a value in the parameter's own unit, decibels, and not a percentage.
  data_.useCustomParameters = true;
  block.SetVariations(data_.firstScriptParamIndex, -6, -6);
  block.AddMidi(0x90, 60, 100, 0);
  CTestTransport transport;
  block.data.transportInfo = &transport;
  // A first block runs before counting starts, so anything set up once on first use is not held
  // against the steady state.
  ASSERT_TRUE(impl_->DoProcessBlock(block.data));
  block.midiOut.Empty();
  Omber::System::Testing::CAllocationCounter counter;
  counter.Start();
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(impl_->DoProcessBlock(block.data));
  counter.Stop();
  EXPECT_EQ(counter.GetAllocations(), 0);
  // Sample 32 of the ramp is 32 / 64 = 0.5, and -6 dB is a factor of about 0.501, giving roughly
  // 0.2506. The comparison allows a few units in the last place, as the script may compute the
  // power differently.
  EXPECT_FLOAT_EQ(block.Output(1)[32], 0.5f * std::pow(10.0f, -6.0f / 20));
}

// The lambda's names end up in the test names, as in ".../Native", and must be unique and free of
// punctuation for GoogleTest to accept them.
INSTANTIATE_TEST_SUITE_P(BothBackEnds, ScriptBackEnd,
                         ::testing::Values(EBackEnd::kAngelScript, EBackEnd::kNative),
                         [](const ::testing::TestParamInfo<EBackEnd>& info) {
                           return info.param == EBackEnd::kNative ? "Native" : "AngelScript";
                         });

}  // namespace
}  // namespace PluginsFilters::QuillonFilter
