// The framework's own cost of one block through the plug-in internals, as a
// host glue drives it, with a pass-through filter, paired with the same
// filter through the bypass manager alone: both run in alternating rounds of
// 64 blocks in one benchmark, timed in wall time. Reported: "ratio", the
// median over the rounds of (internals / filter alone); "internals_pct" and
// "filter_pct", the median time per block as a percentage of the block's
// duration at 48 kHz; "internals_us" and "filter_us", the same in
// microseconds. The framework's own share is internals_pct - filter_pct.

#include <Omber/Audio/DSP/AudioStreams.h>
#include <Omber/Audio/DSP/FilterBypassManager.h>
#include <Omber/Audio/Plugin/tests/support/BenchRounds.h>
#include <Omber/Audio/Plugin/tests/support/HostDriver.h>
#include <Omber/Audio/Plugin/tests/support/TestFilters.h>
#include <Omber/Audio/Plugin/tests/support/TestSettings.h>

#include <benchmark/benchmark.h>

#include <vector>

using namespace Omber;
using namespace Omber::Audio;
using Omber::Audio::Plugin::Testing::BenchIterations;

namespace {

constexpr double kRate = 48000.0;
constexpr int kBlocksPerRound = 64;

void BM_InternalsPairedWithFilterAlone(benchmark::State& state) {
  const int samples = static_cast<int>(state.range(0));
  Plugin::Testing::CTestSettings settings;
  Plugin::CAudioPluginData data;
  data.filter = new Plugin::Testing::CPassThroughFilter(2);
  Plugin::Testing::CHostDriver host(data, "Bench", &settings);
  host.Initialize(kRate, samples, 2, 2);
  std::vector<float> in0(samples, 0.5f), in1(in0), out0(samples), out1(samples);
  const float* inputs[] = {in0.data(), in1.data()};
  float* outputs[] = {out0.data(), out1.data()};

  Plugin::Testing::CPassThroughFilter filter(2);
  DSP::FilterInitData init;
  init.maxBlockSize = samples;
  filter.Initialize(kRate, init);
  DSP::CFilterBypassManager manager;
  manager.Initialize(filter, kRate, samples);
  float* inBuffers[] = {in0.data(), in1.data()};
  float* outBuffers[] = {out0.data(), out1.data()};
  DSP::CAudioStreams inStreams(inBuffers, 2, samples), outStreams(outBuffers, 2, samples);
  DSP::FilterProcessData block;
  block.inputs = &inStreams;
  block.outputs = &outStreams;
  block.samplesCount = samples;

  auto throughInternals = [&] {
    host.Process(inputs, outputs, samples);
    benchmark::DoNotOptimize(out0.data());
  };
  auto filterAlone = [&] {
    manager.ProcessFilter(block);
    benchmark::DoNotOptimize(out0.data());
  };
  const Plugin::Testing::SPairedMedians medians =
      Plugin::Testing::RunPairedRounds(state, kBlocksPerRound, 100, throughInternals, filterAlone);
  const double blockUs = 1e6 * samples / kRate;
  state.counters["ratio"] = medians.ratio;
  state.counters["internals_us"] = medians.firstUs;
  state.counters["filter_us"] = medians.secondUs;
  state.counters["internals_pct"] = 100.0 * medians.firstUs / blockUs;
  state.counters["filter_pct"] = 100.0 * medians.secondUs / blockUs;
}

}  // namespace

BENCHMARK(BM_InternalsPairedWithFilterAlone)
    ->Arg(64)
    ->Arg(512)
    ->Iterations(BenchIterations(2000))
    ->UseRealTime();
