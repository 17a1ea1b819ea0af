// One stereo block at 48 kHz through the plug-in internals: with the scripted
// filter running an empty AngelScript script, and with a filter that only
// copies its inputs (the internals without a script), at 64, 256 and 1024
// samples. Besides the mean, each run reports the median and the 99th
// percentile of the per-block times ("median_us", "p99_us") and the block's
// duration ("block_us"), so that the overhead can be read as a share of it.

#include <Omber/Audio/Plugin/tests/support/HostDriver.h>
#include <Omber/Audio/Plugin/tests/support/TestFilters.h>
#include <Omber/Audio/Plugin/tests/support/TestSettings.h>
#include <Omber/System/tests/support/TempFolder.h>
#include <Plugins/Filters/QuillonFilter.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace PluginsFilters {
namespace {

using Omber::Audio::Plugin::Testing::CHostDriver;
using Omber::Audio::Plugin::Testing::CPassThroughFilter;
using Omber::Audio::Plugin::Testing::CTestSettings;
using Omber::Audio::Plugin::Testing::DataWithFilter;

constexpr double kRate = 48000.0;

// The filters' user folders and logs go to a home of the run's own, removed
// when the run ends.
void UseOwnHome() {
  static const Omber::System::Testing::CTempFolder home;
  setenv("HOME", home.Path().c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
}

void RunBlocks(benchmark::State& state, CHostDriver& host) {
  const int samples = static_cast<int>(state.range(0));
  std::vector<float> left(samples, 0.25f), right(samples, -0.25f), outLeft(samples), outRight(samples);
  const float* inputs[2] = {left.data(), right.data()};
  float* outputs[2] = {outLeft.data(), outRight.data()};
  for (int i = 0; i < 100; ++i) host.Process(inputs, outputs, samples);
  std::vector<double> times;
  times.reserve(1 << 20);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    host.Process(inputs, outputs, samples);
    const auto end = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(outLeft.data());
    if (times.size() < times.capacity())
      times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }
  std::sort(times.begin(), times.end());
  if (!times.empty()) {
    state.counters["median_us"] = times[times.size() / 2];
    state.counters["p99_us"] = times[std::min(times.size() - 1, times.size() * 99 / 100)];
  }
  state.counters["block_us"] = 1e6 * samples / kRate;
}

void InternalsWithoutScript(benchmark::State& state) {
  CTestSettings settings;
  CHostDriver host(DataWithFilter(new CPassThroughFilter(2)), "Test", &settings);
  host.Initialize(kRate, static_cast<int>(state.range(0)), 2, 2);
  RunBlocks(state, host);
}
BENCHMARK(InternalsWithoutScript)->Arg(64)->Arg(256)->Arg(1024)->UseRealTime();

void EmptyAngelScript(benchmark::State& state) {
  UseOwnHome();
  CQuillonFilter::Create create;
  create.factoryScriptsPath = BENCH_SCRIPTS_DIR;
  create.scriptFile = "Empty.cxx";
  auto* filter = new CQuillonFilter(create, 2, 2);
  CTestSettings settings;
  CHostDriver host(DataWithFilter(filter), "Test", &settings);
  host.Initialize(kRate, static_cast<int>(state.range(0)), 2, 2);
  if (!filter->IsScriptEnabled()) {
    state.SkipWithError("the empty script did not load");
    return;
  }
  RunBlocks(state, host);
}
BENCHMARK(EmptyAngelScript)->Arg(64)->Arg(256)->Arg(1024)->UseRealTime();

}  // namespace
}  // namespace PluginsFilters
