// The peak meter's block and the silence test a host runs on its inputs,
// stereo at 64 and 512 samples. The meter measures a decaying tone with an
// editor connected (editor 1) and only clears its levels without one
// (editor 0); the silence test reads audio that ends loud (silent 0) and a
// buffer of zeros that is not marked silent (silent 1), which it reads
// whole.

#include <Omber/Audio/DSP/AudioStreamsServices.h>
#include <Omber/Audio/DSP/PeakMeter.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace Omber::Audio::DSP;

namespace {

struct CStereo {
  CStereo(int n, bool silent) : data(2, std::vector<float>(std::size_t(n))) {
    for (int i = 0; i < n && !silent; ++i) {
      const float x = 0.8f * std::exp(-0.01f * float(i)) * std::sin(0.05f * float(i) + 0.3f);
      data[0][std::size_t(i)] = x;
      data[1][std::size_t(i)] = -x;
    }
    streams[0] = CAudioStream(data[0].data(), n);
    streams[1] = CAudioStream(data[1].data(), n);
  }
  std::vector<std::vector<float>> data;
  CAudioStream streams[2];
  CAudioStreams vector{2, streams, false};
};

void BM_PeakMeterBlock(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Filters::CPeakMeter::Create create;
  create.channelsCount = 2;
  create.onlyWhenConnected = true;
  Filters::CPeakMeter meter(create);
  FilterInitData init;
  init.resetToDefaults = true;
  init.maxBlockSize = n;
  init.outputsCount = 0;
  meter.Initialize(48000.0, init);
  CStereo inputs(n, false);
  CAudioStreams outputs(0);
  FilterProcessData data;
  data.inputs = &inputs.vector;
  data.outputs = &outputs;
  data.samplesCount = n;
  data.editorConnected = static_cast<int>(state.range(1));
  for (auto _ : state) {
    meter.Process(data);
    benchmark::DoNotOptimize(meter.GetEngine().GetLevel(0).level);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_SilenceTest(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  CStereo inputs(n, state.range(1) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(AudioStreamsServices::AreStreamsEmpty(inputs.vector, 1e-10f));
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_PeakMeterBlock)->ArgNames({"samples", "editor"})->ArgsProduct({{64, 512}, {0, 1}});
BENCHMARK(BM_SilenceTest)->ArgNames({"samples", "silent"})->ArgsProduct({{64, 512}, {0, 1}});
