// Counts heap allocations made on the test's thread while a flag is set, so
// that a test can show that a block run through the I/O map allocates nothing.

// The replaced operators pair malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <Omber/Audio/Plugin/ProcessorIOMap.h>
#include <gtest/gtest.h>

#include "TestProcessor.h"

#include <cstdlib>
#include <new>

namespace {
thread_local bool counting = false;
thread_local long allocations = 0;
}  // namespace

void* operator new(std::size_t size) {
  if (counting) ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
// The non-throwing forms too, so that every block they give is freed by the
// delete operators below.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (counting) ++allocations;
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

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

  allocations = 0;
  counting = true;
  for (const CProcessorIOMap* map : {&fresh, &mapped}) {
    for (Testing::CHostBlock* host : {&inPlace, &separate}) {
      map->Process(processor, host->data, *host->scratch, -1, -1);
      map->Process(processor, host->data, *host->scratch, 2, 1);
    }
  }
  counting = false;
  EXPECT_EQ(allocations, 0);
}
