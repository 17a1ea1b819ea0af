// The bypass manager's block, stereo, at 64, 256 and 1024 samples: steady
// active, steady bypassed with latency compensation, and a running fade.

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
  // A fade time that never ends within the run keeps the fade going.
  manager.SetFadeTime(mode == kFading ? 1.0e9 : 10.0);
  std::vector<std::vector<float>> in(2, std::vector<float>(n, 0.25f)), out(2, std::vector<float>(n));
  CAudioStream inStreams[2] = {CAudioStream(in[0].data(), n), CAudioStream(in[1].data(), n)};
  CAudioStream outStreams[2] = {CAudioStream(out[0].data(), n), CAudioStream(out[1].data(), n)};
  CAudioStreams inputs(2, inStreams, false), outputs(2, outStreams, false);
  FilterProcessData data;
  data.inputs = &inputs;
  data.outputs = &outputs;
  data.samplesCount = n;
  manager.ProcessFilter(data);
  if (mode != kActive) manager.Bypass(true);
  for (auto _ : state) {
    manager.ProcessFilter(data);
    benchmark::DoNotOptimize(out[0].data());
    if (mode == kFading && !manager.IsFading()) state.SkipWithError("the fade ended");
  }
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_BypassManagerBlock)
    ->ArgNames({"samples", "state"})
    ->ArgsProduct({{64, 256, 1024}, {kActive, kBypassed, kFading}});
