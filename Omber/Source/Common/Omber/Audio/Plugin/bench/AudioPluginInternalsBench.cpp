// The framework's own cost of one block through the plug-in internals, as a
// host glue drives it, with a pass-through filter: BM_BlockThroughInternals
// runs the whole block sequence, BM_FilterAlone the same filter through the
// bypass manager only. The counter "share_of_block" is the time per block
// divided by the block's duration at 48 kHz (0.01 = 1 %); the framework's
// own share is the difference of the two in one run.

#include <Omber/Audio/DSP/AudioStreams.h>
#include <Omber/Audio/DSP/FilterBypassManager.h>
#include <Omber/Audio/Plugin/tests/support/HostDriver.h>
#include <Omber/Audio/Plugin/tests/support/TestFilters.h>
#include <Omber/Audio/Plugin/tests/support/TestSettings.h>

#include <benchmark/benchmark.h>

#include <vector>

using namespace Omber;
using namespace Omber::Audio;

namespace {

constexpr double kRate = 48000.0;

void ShareOfBlock(benchmark::State& state, int samples) {
  state.counters["share_of_block"] =
      benchmark::Counter(static_cast<double>(samples) / kRate,
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_BlockThroughInternals(benchmark::State& state) {
  const int samples = static_cast<int>(state.range(0));
  Plugin::Testing::CTestSettings settings;
  Plugin::CAudioPluginData data;
  data.filter = new Plugin::Testing::CPassThroughFilter(2);
  Plugin::Testing::CHostDriver host(data, "Bench", &settings);
  host.Initialize(kRate, samples, 2, 2);
  std::vector<float> in0(samples, 0.5f), in1(in0), out0(samples), out1(samples);
  const float* inputs[] = {in0.data(), in1.data()};
  float* outputs[] = {out0.data(), out1.data()};
  for (auto _ : state) {
    host.Process(inputs, outputs, samples);
    benchmark::DoNotOptimize(out0.data());
  }
  ShareOfBlock(state, samples);
}

void BM_FilterAlone(benchmark::State& state) {
  const int samples = static_cast<int>(state.range(0));
  Plugin::Testing::CPassThroughFilter filter(2);
  DSP::FilterInitData init;
  init.maxBlockSize = samples;
  filter.Initialize(kRate, init);
  DSP::CFilterBypassManager manager;
  manager.Initialize(filter, kRate, samples);
  std::vector<float> in0(samples, 0.5f), in1(in0), out0(samples), out1(samples);
  float* inBuffers[] = {in0.data(), in1.data()};
  float* outBuffers[] = {out0.data(), out1.data()};
  DSP::CAudioStreams inputs(inBuffers, 2, samples), outputs(outBuffers, 2, samples);
  DSP::FilterProcessData data;
  data.inputs = &inputs;
  data.outputs = &outputs;
  data.samplesCount = samples;
  for (auto _ : state) {
    manager.ProcessFilter(data);
    benchmark::DoNotOptimize(out0.data());
  }
  ShareOfBlock(state, samples);
}

}  // namespace

BENCHMARK(BM_BlockThroughInternals)->Arg(64)->Arg(512);
BENCHMARK(BM_FilterAlone)->Arg(64)->Arg(512);
