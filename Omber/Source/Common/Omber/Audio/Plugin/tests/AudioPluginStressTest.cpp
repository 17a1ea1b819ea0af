// Blocks on one thread while other threads change parameters and input
// strings, save and restore the state and read what the editor reads, with
// the instance's timers running: run under ThreadSanitizer (and with the
// lock order checked) to show the instance is free of races and deadlocks.

#include <Omber/Audio/Plugin/tests/support/HostDriver.h>
#include <Omber/Audio/Plugin/tests/support/TestFilters.h>
#include <Omber/Audio/Plugin/tests/support/TestSettings.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Omber;
using namespace Omber::Audio;
using namespace Omber::Audio::Plugin;

TEST(AudioPluginStress, BlocksParameterChangesStatesAndEditorReadsRunTogether) {
  Testing::CTestSettings settings;
  CAudioPluginData data;
  data.filter = new Testing::CGainFilter(2, 4800.0, true);
  data.features.cpuLoadMeasuring = true;
  Testing::CHostDriver host(data, "Test", &settings);
  host.Internals().NotifyConnected(true);
  // The block sizes used below stay at or under the 256 announced here.
  host.Initialize(48000.0, 256, 2, 2);

  std::atomic<bool> stop{false};
  std::atomic<int> blocks{0};
  std::vector<std::thread> threads;
  threads.emplace_back([&] {
    std::vector<float> in0(256, 0.25f), in1(in0), out0(256), out1(256);
    const float* inputs[] = {in0.data(), in1.data()};
    float* outputs[] = {out0.data(), out1.data()};
    std::vector<MIDI::CMIDIEvent> midi(1);
    // A control change on the second MIDI channel, for controller 1; its value follows the loop
    // counter, masked to the seven bits that a MIDI data byte may use.
    midi[0].GetData()[0] = 0xB1;
    midi[0].GetData()[1] = 1;
    const int sizes[] = {256, 13, 128, 64, 200};
    for (int i = 0; !stop; ++i) {
      midi[0].GetData()[2] = static_cast<unsigned char>(i & 0x7F);
      host.Process(inputs, outputs, sizes[i % 5], &midi);
      blocks.fetch_add(1);
    }
  });
  threads.emplace_back([&] {
    for (int i = 0; !stop; ++i) {
      host.SetParameterInGesture(1, (i % 20) * 0.1);
      host.Internals().GetInputStrings().Factory(0).SetValue(i % 2 ? "odd" : "even");
    }
  });
  threads.emplace_back([&] {
    std::string state;
    for (int i = 0; !stop; ++i) {
      // An ASSERT inside the lambda returns from this thread only; the others run on until stop is
      // set.
      ASSERT_TRUE(host.SaveState(state));
      // Restoring after every fourth save makes the load write the same inputs that the gesture
      // thread is changing.
      if (i % 4 == 0) {
        EXPECT_TRUE(host.RestoreState(state));
      }
    }
  });
  threads.emplace_back([&] {
    const IPluginGUIConnections& connections = host.Internals().GetConnections();
    while (!stop) {
      // Each Build call returns an array that this thread owns, so the text stays valid while
      // other threads replace the string.
      std::unique_ptr<char[]> echo(connections.GetOutputStrings()->Item(0).BuildValue());
      std::unique_ptr<char[]> name(connections.GetInputStrings()->Item(0).BuildValue());
      EXPECT_NE(echo.get(), nullptr);
      EXPECT_GE(host.GetOutputParameter(0), 0.0);
      EXPECT_EQ(connections.GetSampleRate()->GetValue(), 48000.0);
      EXPECT_GE(connections.GetCpuLoad()->GetCpuLoad(), 0.0);
      std::this_thread::yield();
    }
  });
  while (blocks.load() < 2000) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The wait counts processed blocks, not time, so a slow run under a sanitizer still covers 2000
  // of them. The threads use the host and the counters by reference and must be joined before
  // these go out of scope.
  stop = true;
  for (std::thread& thread : threads) thread.join();
  EXPECT_GE(blocks.load(), 2000);
}
