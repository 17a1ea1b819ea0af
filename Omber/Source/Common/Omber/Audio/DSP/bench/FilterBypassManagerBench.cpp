// The bypass manager's block, stereo, at 64, 256 and 1024 samples: steady
// active (state 0), steady bypassed with latency compensation (1), and
// fading (2). The figures include the test filter's own work (a 64-sample
// delay line).

#include <Omber/Audio/DSP/FilterBypassManager.h>

#include "../tests/TestFilter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace Omber::Audio::DSP;
using namespace Omber::Audio::DSP::Testing;

namespace {

enum EState { kActive, kBypassed, kFading };

void BM_BypassManagerBlock(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const EState mode = static_cast<EState>(state.range(1));
  CDelayFilter filter(2, 2);
  filter.latency = 64;
  CFilterBypassManager manager;
  manager.Initialize(filter, 48000, n);
  manager.SetFadeTime(10.0);
  std::vector<std::vector<float>> in(2, std::vector<float>(n, 0.25f)), out(2, std::vector<float>(n));
  CAudioStream inStreams[2] = {CAudioStream(in[0].data(), n), CAudioStream(in[1].data(), n)};
  CAudioStream outStreams[2] = {CAudioStream(out[0].data(), n), CAudioStream(out[1].data(), n)};
  CAudioStreams inputs(2, inStreams, false), outputs(2, outStreams, false);
  FilterProcessData data;
  data.inputs = &inputs;
  data.outputs = &outputs;
  data.samplesCount = n;
  manager.ProcessFilter(data);
  bool bypassed = mode != kActive;
  if (bypassed) manager.Bypass(true);
  for (auto _ : state) {
    // A fade that has arrived is started again the other way.
    if (mode == kFading && !manager.IsFading()) manager.Bypass(bypassed = !bypassed);
    manager.ProcessFilter(data);
    benchmark::DoNotOptimize(out[0].data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_BypassManagerBlock)
    ->ArgNames({"samples", "state"})
    ->ArgsProduct({{64, 256, 1024}, {kActive, kBypassed, kFading}});
