// Shows that a block run through the I/O map allocates nothing.

#include <Omber/Audio/Plugin/ProcessorIOMap.h>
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
