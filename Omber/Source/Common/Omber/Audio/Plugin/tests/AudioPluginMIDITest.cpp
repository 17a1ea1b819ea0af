/*
 * Drives a plug-in through a fake host and checks how MIDI input moves parameters, loads presets
 * and turns output parameters into controller messages. Most tests set up a host, feed it blocks
 * of silence with MIDI attached, then look at the parameters and the plug-in's internals. Some
 * results are ready when a block returns, while others arrive later on the message-loop thread, so
 * those are polled in real time. Gesture lengths are counted in processed samples, which is why
 * the number of blocks sent matters and the wall-clock time doesn't. The last test needs no host
 * and checks the position arithmetic directly.
 */
#include <Omber/Audio/Plugin/AudioPluginUtils.h>
#include <Omber/Audio/Plugin/tests/support/HostDriver.h>
#include <Omber/Audio/Plugin/tests/support/TestFilters.h>
#include <Omber/Audio/Plugin/tests/support/TestSettings.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Omber;
using namespace Omber::Audio;
using namespace Omber::Audio::Plugin;
using Plugin::Testing::CGainFilter;
using Plugin::Testing::CHostDriver;
using Plugin::Testing::CTestSettings;

namespace {

// Leaving out the second data byte gives a two-byte message, as a program change needs; a second
// byte of 0 still counts as present and gives three bytes.
MIDI::CMIDIEvent Event(int status, int first, int second = -1) {
  MIDI::CMIDIEvent event;
  event.SetSize(second < 0 ? 2 : 3);
  event.GetData()[0] = static_cast<std::uint8_t>(status);
  event.GetData()[1] = static_cast<std::uint8_t>(first);
  if (second >= 0) event.GetData()[2] = static_cast<std::uint8_t>(second);
  return event;
}

// Feeds silence on two channels, matching the two-in, two-out setup passed to Initialize, and
// throws the output away. Even a block without MIDI matters, since it moves the sample-counted
// hold time on.
void Block(CHostDriver& host, int samples, const std::vector<MIDI::CMIDIEvent>* midi = nullptr) {
  std::vector<float> in0(samples), in1(samples), out0(samples), out1(samples);
  const float* inputs[] = {in0.data(), in1.data()};
  float* outputs[] = {out0.data(), out1.data()};
  host.Process(inputs, outputs, samples, midi);
}

// Waits for what the message-loop thread delivers (real time; past 30 s, a
// hang, it gives up).
bool WaitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 3000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // One last look, for a result that came during the final sleep.
  return done();
}

// Holds the message-loop thread's deliveries back for 200 ms of quiet.
bool StaysFor(const std::function<bool()>& condition) {
  for (int i = 0; i < 20; ++i) {
    if (!condition()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Maps controller values 0 to 127 onto gain 0.0 to 2.0, so 127 gives 2.0 and 0 gives 0.0. Channel
// 0 matches any channel: the tests send on status 0xB4 as well as 0xB0.
void LearnGain(CHostDriver& host, int controller) {
  IMIDICCSetting& setting = host.Internals().GetMIDIController().GetInputCCSettings().Item(1);
  setting.SetMin(0.0);
  setting.SetMax(2.0);
  setting.SetValueCurve(DataModel::Objects::kParamValueCurveLinear);
  setting.SetEventType(IMIDICCSetting::kControlChange);
  setting.SetChannel(0);
  setting.SetControlNumber(controller);
  setting.EnableMIDI(true);
}

// The stream is a temporary, so the file is flushed and closed before this returns and a host can
// read it at once. The p1 attribute is the value for parameter 1, the gain.
void WritePreset(const std::string& path, double gain) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path) << "<Preset version=\"4\"><inputParams count=\"2\" p1=\"" << gain << "\"/></Preset>";
}

// The caller owns the returned array; the string copies it before the pointer frees it.
std::string Name(CAudioPluginInternalsBase& internals) {
  std::unique_ptr<char[]> name(internals.BuildLastLoadedPresetName());
  return name.get();
}

}  // namespace

// The hold time is half a second plus one block, in samples: at 44100 Hz with
// blocks of 512 the gesture that one move opens ends with the 45th block
// after it.
TEST(AudioPluginMIDI, LearnedControllerMovesAParameterInsideAGestureHeldInSamples) {
  // Declared before the host, which is given its address, so that it is destroyed after it.
  CTestSettings settings;
  CHostDriver host(Plugin::Testing::DataWithFilter(new CGainFilter()), "Test", &settings);
  host.Initialize(44100.0, 512, 2, 2);
  // 44100 / 2 + 512 = 22562.
  EXPECT_EQ(host.Internals().GetGestureHoldTime(), 22562);
  LearnGain(host, 7);
  auto& gain = host.Inputs().Parameter(1);

  // Controller 8 isn't learned, so its 0 must leave the gain at the 2.0 set by controller 7.
  const std::vector<MIDI::CMIDIEvent> move = {Event(0xB4, 7, 127), Event(0xB4, 8, 0)};
  Block(host, 512, &move);
  ASSERT_TRUE(WaitFor([&] { return gain.IsCapturing() && gain.GetValue() == 2.0; }));
  // Starts at 2 because the block with the move counts as the first. After 44 blocks 44 * 512 =
  // 22528 samples have passed, just short of 22562; the 45th brings 23040 and ends the gesture.
  for (int block = 2; block <= 44; ++block) Block(host, 512);
  EXPECT_TRUE(StaysFor([&] { return gain.IsCapturing(); }));
  Block(host, 512);
  EXPECT_TRUE(WaitFor([&] { return !gain.IsCapturing(); }));
  EXPECT_EQ(gain.GetGestureCount(), 1);

  // A later move opens a gesture of its own, and a move during its hold time
  // starts the hold again: the gesture ends one hold time after the last move.
  const std::vector<MIDI::CMIDIEvent> back = {Event(0xB4, 7, 0)};
  Block(host, 512, &back);
  ASSERT_TRUE(WaitFor([&] { return gain.IsCapturing() && gain.GetValue() == 0.0; }));
  EXPECT_EQ(gain.GetGestureCount(), 2);
  // 30 * 512 = 15360 samples, so the gesture is still open when the next move comes.
  for (int block = 2; block <= 30; ++block) Block(host, 512);
  Block(host, 512, &move);
  ASSERT_TRUE(WaitFor([&] { return gain.GetValue() == 2.0; }));
  // By the end of this loop 74 blocks have passed since the gesture opened, far beyond one hold
  // time, so it can only still be open because the second move restarted the count.
  for (int block = 2; block <= 44; ++block) Block(host, 512);
  EXPECT_TRUE(StaysFor([&] { return gain.IsCapturing(); }));
  Block(host, 512);
  EXPECT_TRUE(WaitFor([&] { return !gain.IsCapturing(); }));
  EXPECT_EQ(gain.GetGestureCount(), 2);
}

// A user's drag that was open when MIDI moved the parameter is not ended by
// the MIDI hold time.
TEST(AudioPluginMIDI, HoldTimeNeverEndsAUsersDrag) {
  CTestSettings settings;
  CHostDriver host(Plugin::Testing::DataWithFilter(new CGainFilter()), "Test", &settings);
  host.Initialize(48000.0, 1024, 2, 2);
  LearnGain(host, 7);
  auto& gain = host.Inputs().Parameter(1);
  host.BeginGesture(1);
  const std::vector<MIDI::CMIDIEvent> move = {Event(0xB0, 7, 0)};
  Block(host, 1024, &move);
  ASSERT_TRUE(WaitFor([&] { return gain.GetValue() == 0.0; }));
  // The hold time here is 24000 + 1024 = 25024 samples, and these blocks add 61440, more than
  // twice that.
  for (int block = 0; block < 60; ++block) Block(host, 1024);
  EXPECT_TRUE(StaysFor([&] { return gain.IsCapturing(); }));
  host.EndGesture(1);
  EXPECT_FALSE(gain.IsCapturing());
  // The MIDI move joined the open drag and did not start a second gesture.
  EXPECT_EQ(gain.GetGestureCount(), 1);
}

// Bank selects and program changes on the program-change channel reach the
// presets through the MIDI timer; next and previous triggers count every
// matching message.
TEST(AudioPluginMIDI, ProgramChangesAndTriggersLoadPresets) {
  CTestSettings settings;
  WritePreset(settings.GetFolder() + "/data/Presets/A.preset", 0.1);
  WritePreset(settings.GetFolder() + "/data/Presets/B.preset", 0.2);
  WritePreset(settings.GetFolder() + "/data/Presets/C.preset", 0.3);
  WritePreset(settings.GetFolder() + "/docs/Presets/Pads/One.preset", 0.4);
  WritePreset(settings.GetFolder() + "/docs/Presets/Pads/Two.preset", 0.5);
  CHostDriver host(Plugin::Testing::DataWithFilter(new CGainFilter()), "Test", &settings);
  host.Initialize(48000.0, 256, 2, 2);
  CAudioPluginInternalsBase& internals = host.Internals();
  // Channel 0 accepts program changes from any channel, here 0xC2 and 0xC0.
  internals.GetMIDIProgramChangeChannel().SetValue(0);

  // Controllers 0 and 32 carry the high and low parts of the bank: 1 * 128 + 5 = 133.
  const std::vector<MIDI::CMIDIEvent> bank = {Event(0xB2, 0, 1), Event(0xB2, 32, 5), Event(0xC2, 3)};
  Block(host, 256, &bank);
  EXPECT_EQ(internals.GetCurrentMIDIBank(), 133);

  // Only the low part is sent, and the high part from the earlier block isn't kept: the bank
  // becomes 1, not 129. Programs count from 0, so program 1 in bank 1 is the second preset in
  // Pads.
  const std::vector<MIDI::CMIDIEvent> pads = {Event(0xB0, 32, 1), Event(0xC0, 1)};
  Block(host, 256, &pads);
  // The name changes before the values: wait for both.
  EXPECT_TRUE(
      WaitFor([&] { return Name(internals) == "Two" && host.Inputs().Parameter(1).GetValue() == 0.5; }));
  EXPECT_EQ(internals.GetCurrentMIDIBank(), 1);

  // A controller on the channel before the timer took the change drops it.
  const std::vector<MIDI::CMIDIEvent> dropped = {Event(0xC0, 0), Event(0xB0, 1, 10)};
  Block(host, 256, &dropped);
  EXPECT_TRUE(StaysFor([&] { return Name(internals) == "Two"; }));

  // Channel -1 ignores program changes.
  internals.GetMIDIProgramChangeChannel().SetValue(-1);
  const std::vector<MIDI::CMIDIEvent> ignored = {Event(0xC5, 0)};
  Block(host, 256, &ignored);
  EXPECT_TRUE(StaysFor([&] { return Name(internals) == "Two"; }));

  // Press and release of the next-preset controller: two steps.
  IMIDIActionTriggerSetting& next = internals.GetMIDIController().GetNextPresetCCSetting();
  next.SetControlNumber(20);
  next.EnableMIDI(true);
  // Gives the steps a known start: A to B on the press, B to C on the release.
  internals.LoadPreset((settings.GetFolder() + "/data/Presets/A.preset").c_str(), nullptr);
  const std::vector<MIDI::CMIDIEvent> press = {Event(0xB9, 20, 127), Event(0xB9, 20, 0)};
  Block(host, 256, &press);
  EXPECT_TRUE(
      WaitFor([&] { return Name(internals) == "C" && host.Inputs().Parameter(1).GetValue() == 0.3; }));
}

// Outputs go out when their controller value changes.
TEST(AudioPluginMIDI, OutputParametersAreSentOnlyWhenTheirControllerValueChanges) {
  CTestSettings settings;
  CHostDriver host(Plugin::Testing::DataWithFilter(new CGainFilter()), "Test", &settings);
  host.Initialize(48000.0, 256, 2, 2);
  CAudioPluginInternalsBase& internals = host.Internals();
  IMIDICCSetting& output = internals.GetMIDIController().GetOutputCCSettings().Item(0);
  output.SetMin(0.0);
  output.SetMax(10.0);
  // Output channels count from 1, so channel 3 goes out as status 0xB2.
  output.SetChannel(3);
  output.SetControlNumber(9);
  output.EnableMIDI(true);

  MIDI::CMIDIEvent event;
  ASSERT_TRUE(internals.FillMIDIEventForOutputParam(0, event));
  EXPECT_EQ(event.GetSize(), 3);
  EXPECT_EQ(event.GetData()[0], 0xB2);
  EXPECT_EQ(event.GetData()[1], 9);
  EXPECT_EQ(event.GetData()[2], 0);
  // The value is still 0, as in the message just built, so there is nothing to send.
  EXPECT_FALSE(internals.FillMIDIEventForOutputParam(0, event));
  EXPECT_EQ(internals.ComputeOutputMIDIValueFromParam(0, 10.0), 127);
  // 5.0 is half the range, 63.5 of 127, and rounds up to 64; the next two values lie outside the
  // range and are clamped to its ends.
  EXPECT_EQ(internals.ComputeOutputMIDIValueFromParam(0, 5.0), 64);
  EXPECT_EQ(internals.ComputeOutputMIDIValueFromParam(0, 20.0), 127);
  EXPECT_EQ(internals.ComputeOutputMIDIValueFromParam(0, -3.0), 0);
}

TEST(AudioPluginMIDI, PositionsFollowTheSettingsRangeAndCurve) {
  DataModel::Objects::CParamInfo info(DataModel::Objects::kParamTypeReal, 0.0, 100.0, 0.0, "P");
  CMIDICCSetting setting;
  struct Case {
    double minimum, maximum;
    DataModel::Objects::EParamValueCurve curve;
    double value, position;
  };
  // A linear position is (value - minimum) / (maximum - minimum): reversed, (25 - 100) / (0 - 100)
  // = 0.75, and 90 in 20 to 60 gives 1.75, clamped to 1. The square curve takes the root on the
  // way in, so 0.25 becomes 0.5.
  const Case cases[] = {
      {0.0, 100.0, DataModel::Objects::kParamValueCurveLinear, 25.0, 0.25},
      {100.0, 0.0, DataModel::Objects::kParamValueCurveLinear, 25.0, 0.75},  // reversed
      {20.0, 60.0, DataModel::Objects::kParamValueCurveLinear, 90.0, 1.0},   // clamped
      {20.0, 60.0, DataModel::Objects::kParamValueCurveLinear, 0.0, 0.0},
      {0.0, 100.0, DataModel::Objects::kParamValueCurveSquare, 25.0, 0.5},
  };
  for (const Case& c : cases) {
    setting.SetMin(c.minimum);
    setting.SetMax(c.maximum);
    setting.SetValueCurve(c.curve);
    EXPECT_NEAR(AudioPluginUtils::ComputePositionFromParamValue(info, setting, c.value), c.position, 1e-12);
    // Clamping loses the original value: position 1.0 would give back 60, not 90. Only positions
    // strictly inside the range are turned back.
    if (c.position > 0.0 && c.position < 1.0) {
      EXPECT_NEAR(AudioPluginUtils::ComputeParamValueFromPosition(info, setting, c.position), c.value, 1e-9);
    }
  }
}
