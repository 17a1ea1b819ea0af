// The example DSP scripts that come with the plug-in load and do what they
// say.

#include <Plugins/Filters/ASImpl.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ScriptTestSupport.h"

namespace PluginsFilters::QuillonFilter {
namespace {

using Testing::CLinesLog;
using Testing::CTestBlock;

class ExampleScripts : public ::testing::Test {
 protected:
  // The tests run one channel in blocks of up to 512 samples, and useCustomParameters makes
  // parameter values count in the script's own units, such as 1000 for a cutoff in Hz.
  ExampleScripts() {
    Testing::SetUpFilterData(data_, 1, 512);
    data_.useCustomParameters = true;
  }
  // ASSERT macros need a void function and leave this one alone: after a failed load the calling
  // test still goes on. The reset puts the script into its starting state before the first block.
  void Load(const char* name) {
    ASSERT_TRUE(impl_.Initialize((std::string(EXAMPLE_SCRIPTS_DIR) + "/" + name).c_str(), &log_))
        << log_.All();
    ASSERT_TRUE(impl_.DoResetState());
  }
  // data_ and log_ stand before impl_ because impl_ is built from data_ and has to be destroyed
  // before both.
  FilterData data_;
  CLinesLog log_;
  CASImpl impl_{data_};
};

TEST_F(ExampleScripts, BiquadPassesLowAndStopsHighFrequencies) {
  Load("Biquad.cxx");
  EXPECT_STREQ(data_.inputParams[0].name.GetChar(), "Cutoff");
  EXPECT_STREQ(data_.inputParams[0].unit.GetChar(), "Hz");
  // Feeds the same sine block four times and measures the last one, by when the filter's start-up,
  // 1536 samples or 32 ms, has died away.
  auto peakAfter = [&](double frequency) {
    std::vector<float> sine(512);
    for (int k = 0; k < 512; ++k) sine[k] = static_cast<float>(std::sin(2 * M_PI * frequency * k / 48000));
    float peak = 0;
    for (int block = 0; block < 4; ++block) {
      CTestBlock run({sine}, 1);
      // Start and end value are equal, so the cutoff stays at 1000 Hz through the block with no
      // ramp.
      run.SetVariations(data_.firstScriptParamIndex, 1000, 1000);
      run.variations.GetBegin().GetParamsValues().SetValue(data_.firstScriptParamIndex + 1, 0.707);
      EXPECT_TRUE(impl_.DoProcessBlock(run.data)) << log_.All();
      if (block == 3)
        for (float v : run.Output(0)) peak = std::max(peak, std::fabs(v));
    }
    return peak;
  };
  // 100 Hz lies far below the cutoff and passes nearly whole. 12000 Hz is twelve times the cutoff,
  // where a second-order low-pass leaves about 1/144, or 0.007, well under the limit.
  EXPECT_GT(peakAfter(100), 0.9f);
  EXPECT_LT(peakAfter(12000), 0.02f);
}

TEST_F(ExampleScripts, MidiTransposerMovesNotesAndDropsThoseOutOfRange) {
  Load("MidiTranspose.cxx");
  EXPECT_EQ(data_.inputParams[0].steps, 49);
  CTestBlock block({std::vector<float>(8, 0.5f)}, 1);
  // Twelve semitones up: note 60 becomes 72, while 120 would become 132, past the MIDI limit of
  // 127, and is dropped. Three events go in and two come out.
  block.SetVariations(data_.firstScriptParamIndex, 12, 12);
  block.AddMidi(0x90, 60, 100, 0);
  block.AddMidi(0x80, 120, 0, 1);
  block.AddMidi(0xB0, 7, 90, 2);
  ASSERT_TRUE(impl_.DoProcessBlock(block.data)) << log_.All();
  const auto& sent = block.midiOut.GetMIDIEvents();
  ASSERT_EQ(sent.GetCount(), 2);
  EXPECT_EQ(sent.Item(0).GetData()[1], 72);
  EXPECT_EQ(sent.Item(1).GetData()[0], 0xB0) << "a controller passes unchanged";
  EXPECT_EQ(sent.Item(1).GetData()[1], 7);
  EXPECT_EQ(block.Output(0)[3], 0.5f) << "audio passes through";
}

TEST_F(ExampleScripts, LevelMeterReportsThePeakAndAStatus) {
  Load("LevelMeter.cxx");
  EXPECT_STREQ(data_.outputParams[0].name.GetChar(), "Peak");
  EXPECT_STREQ(data_.inputStringsNames[0].GetChar(), "Label");
  int length = 0;
  ASSERT_TRUE(impl_.GetOutputStringMaxLength(0, length));
  EXPECT_EQ(length, 64);
  // The item starts with the creator's reference. The slot holds one of its own, so that reference
  // is released right after the assignment; the text must still be there when the inputs are
  // pushed.
  auto* label = new Omber::Core::RefCountItem<const char*, Omber::Core::CCharString>("Bus");
  data_.inputStrings[0] = label;
  label->Release();
  ASSERT_TRUE(impl_.DoPushInputPropertiesToScript());
  CTestBlock block({{0.1f, -0.5f, 0.25f, 0}}, 1);
  ASSERT_TRUE(impl_.DoProcessBlock(block.data)) << log_.All();
  ASSERT_TRUE(impl_.DoComputeOutputData());
  double peak = 0;
  ASSERT_TRUE(impl_.GetOutputParamValue(0, peak));
  // The largest magnitude counts, whatever its sign: -0.5 gives about -6.02 dB.
  EXPECT_NEAR(peak, 20 * std::log10(0.5), 1e-9);
  const char* status = nullptr;
  ASSERT_TRUE(impl_.GetOutputStringValue(0, status));
  EXPECT_STREQ(status, "Bus: ok");
}

}  // namespace
}  // namespace PluginsFilters::QuillonFilter
