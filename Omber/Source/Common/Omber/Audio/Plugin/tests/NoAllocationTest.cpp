// Shows that a block run through the I/O map, and one through the plug-in
// internals, allocate nothing.

#include <Omber/Audio/Plugin/ProcessorIOMap.h>
#include <Omber/Audio/Plugin/tests/support/HostDriver.h>
#include <Omber/Audio/Plugin/tests/support/TestFilters.h>
#include <Omber/Audio/Plugin/tests/support/TestSettings.h>
#include <Omber/System/tests/support/AllocationCounter.h>
#include <gtest/gtest.h>

#include "TestProcessor.h"

using Omber::System::Testing::CAllocationCounter;

using namespace Omber::Audio::DSP;

TEST(ProcessorIOMapAllocation, BlocksThroughTheMapAllocateNothing) {
  CProcessorIOMap fresh;
  CProcessorIOMap mapped;
  mapped.SetInputsCount(3);
  mapped.SetInputForPin(0, 1);
  mapped.SetInputForPin(1, 0);
  mapped.SetInputForPin(2, 9);
  mapped.SetOutputsCount(3);
  mapped.SetOutputForPin(2, -1);
  Testing::CFakeProcessor processor(3, 3);
  Testing::CHostBlock inPlace(2, 2, true);
  Testing::CHostBlock separate(3, 2, false);

  CAllocationCounter counter;
  counter.Start();
  for (const CProcessorIOMap* map : {&fresh, &mapped}) {
    for (Testing::CHostBlock* host : {&inPlace, &separate}) {
      map->Process(processor, host->data, *host->scratch, -1, -1);
      map->Process(processor, host->data, *host->scratch, 2, 1);
    }
  }
  counter.Stop();
  EXPECT_EQ(counter.GetAllocations(), 0);
}

namespace {

using Omber::Audio::Plugin::CAudioPluginData;
using Omber::Audio::Plugin::Testing::CGainFilter;
using Omber::Audio::Plugin::Testing::CHostDriver;
using Omber::Audio::Plugin::Testing::CTestSettings;

}  // namespace

// After initialisation, blocks through the internals with MIDI in, a
// parameter change, a ramp and output data due allocate nothing and never
// wait on a lock.
TEST(AudioPluginInternalsAllocation, BlocksAllocateNothingAndTakeNoBlockingLock) {
  CTestSettings settings;
  CAudioPluginData data;
  data.filter = new CGainFilter(2, 0.0, true);
  CHostDriver host(data, "Test", &settings);
  host.Initialize(48000.0, 960, 2, 2);
  std::vector<float> in0(960, 0.5f), in1(in0), out0(960), out1(960);
  const float* inputs[] = {in0.data(), in1.data()};
  float* outputs[] = {out0.data(), out1.data()};
  std::vector<Omber::Audio::MIDI::CMIDIEvent> midi(2);
  midi[0].GetData()[0] = 0xB0;
  midi[0].GetData()[1] = 7;
  midi[0].GetData()[2] = 100;
  midi[1].GetData()[0] = 0x90;
  midi[1].SetTimeStamp(10.0);
  for (int block = 0; block < 3; ++block) host.Process(inputs, outputs, 960, &midi);

  CAllocationCounter counter;
  for (int block = 0; block < 4; ++block) {
    host.SetParameterInGesture(1, 0.25 * block);  // the host's change, before the block
    counter.Start();
    host.Process(inputs, outputs, block == 3 ? 17 : 960, &midi);
    counter.Stop();
  }
  EXPECT_EQ(counter.GetAllocations(), 0);
  EXPECT_EQ(counter.GetBlockingLockAcquisitions(), 0);
  EXPECT_GT(counter.GetLockAcquisitions(), 0);  // the tries succeeded
  EXPECT_EQ(out0[0], 0.25f);
}
