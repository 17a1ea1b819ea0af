// Counts heap allocations made on the test's thread while a flag is set, so
// that a test can show that a processed block allocates nothing; also holds
// the allocation probe of AllocationProbe.h.

// The replaced operators pair malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <Omber/Audio/DSP/FilterBypassManager.h>
#include <Omber/Audio/DSP/PeakMeter.h>

#include "AllocationProbe.h"
#include "TestFilter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace {
thread_local bool counting = false;
thread_local long allocations = 0;
thread_local bool probing = false;
thread_local std::size_t refuseAbove = 0;
thread_local std::size_t largestRequest = 0;

// Records the request while a probe lives; false when the probe refuses it.
bool Admit(std::size_t size) {
  if (!probing) return true;
  if (size > largestRequest) largestRequest = size;
  return size <= refuseAbove;
}
}  // namespace

CAllocationProbe::CAllocationProbe(std::size_t limit) {
  probing = true;
  refuseAbove = limit;
  largestRequest = 0;
}
CAllocationProbe::~CAllocationProbe() {
  probing = false;
}
std::size_t CAllocationProbe::GetLargestRequest() const {
  return largestRequest;
}

void* operator new(std::size_t size) {
  if (counting) ++allocations;
  if (!Admit(size)) throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
// The nothrow forms too: every form that frees with the replaced deletes
// must allocate with malloc (a sanitizer's own forms do not pair with free).
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (counting) ++allocations;
  if (!Admit(size)) return nullptr;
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
using namespace Omber::Audio::DSP::Testing;

TEST(FilterBypassManagerAllocation, ProcessedBlocksAllocateNothing) {
  CDelayFilter filter(2, 2);
  filter.latency = 10;
  CFilterBypassManager manager;
  ASSERT_TRUE(manager.Initialize(filter, 48000, 256, 500));
  manager.SetFadeTime(1.0);
  std::vector<std::vector<float>> in(2, std::vector<float>(1000, 0.5f)), out(2, std::vector<float>(1000));
  CAudioStream inStreams[2] = {CAudioStream(in[0].data(), 1000), CAudioStream(in[1].data(), 1000)};
  CAudioStream outStreams[2] = {CAudioStream(out[0].data(), 1000), CAudioStream(out[1].data(), 1000)};
  CAudioStreams inputs(2, inStreams, false), outputs(2, outStreams, false);

  auto block = [&](int n) {
    for (int c = 0; c < 2; ++c) {
      inStreams[c].SetSharedSamples(in[c].data(), n);
      outStreams[c].SetSharedSamples(out[c].data(), n);
    }
    FilterProcessData data;
    data.inputs = &inputs;
    data.outputs = &outputs;
    data.samplesCount = n;
    counting = true;
    manager.ProcessFilter(data);
    manager.ProcessFilterTail(data);
    counting = false;
  };
  allocations = 0;
  block(256);            // steady, active
  manager.Bypass(true);  // fading out
  block(128);
  block(1000);           // longer than the maximum: sliced
  filter.latency = 480;  // grown within the reserve
  block(200);
  block(256);  // steady, bypassed
  manager.Bypass(false);
  block(77);
  EXPECT_EQ(allocations, 0);
}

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

  allocations = 0;
  counting = true;
  for (int block = 0; block < 4; ++block) {
    CFilterProperties& end = variations.GetEnd();
    end.params.SetValue(block, 100.0 + block);
    end.dirty[kParams][block].SetDirty();
    end.strings.SetValue(block % 3, *text);
    end.dirty[kStrings][block % 3].SetDirty();
    FilterPropertiesUtils::UnDirty(variations.GetBegin());
    variations.ComputeLinearVariations(64, &maxima);
    for (int index = 0; index < 3; ++index)
      FilterPropertiesVariationsUtils::InitForChain(slice, filter, index);
    variations.Roll(true);
  }
  counting = false;
  text->Release();
  EXPECT_EQ(allocations, 0);
}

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
  variations.GetEnd().params.SetValue(Filters::CPeakMeterEngine::kClipReset, 1.0);
  FilterProcessData data;
  data.inputs = &inputs;
  data.outputs = &outputs;
  data.samplesCount = 256;
  data.propertiesVariations = &variations;

  allocations = 0;
  counting = true;
  for (int editor : {1, 0, -1}) {
    data.editorConnected = editor;
    meter.Process(data);
    meter.ComputeOutputData();
  }
  meter.ResetState();
  counting = false;
  EXPECT_EQ(allocations, 0);
}
