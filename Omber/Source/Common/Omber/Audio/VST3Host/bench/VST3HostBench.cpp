// What the VST3 hosting adds to a block, with a real plug-in (ZamEQ2 from
// Debian's zam-plugins, /usr/lib/vst3): BM_BlockThroughHost runs a stereo
// block through the hosted processor as the framework drives it,
// BM_PluginAlone hands the same plug-in the same block through its own
// process call with everything prepared. Both run back to back and at a
// host's pace (a block's duration of 48 kHz audio between blocks, not timed).
// The counter "share_of_block" is the time per block divided by the block's
// duration (0.01 = 1 %); the hosting's own share is the difference of the two
// in one run.

#include <Omber/Audio/DSP/AudioStreams.h>
#include <Omber/Audio/VST3Host/VST3PluginAdapter.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace Omber;
using namespace Omber::Audio;
using namespace Omber::Audio::VST3Host;

namespace {

constexpr double kRate = 48000.0;
constexpr const char* kBundle = "/usr/lib/vst3/ZamEQ2.vst3";

std::unique_ptr<CVST3PluginAdapter> BuildPlugin(int samples) {
  const auto classes = ListVST3AudioClasses(kBundle);
  if (classes.empty()) return nullptr;
  std::unique_ptr<CVST3PluginAdapter> adapter(
      CVST3PluginAdapter::BuildFromFile(kBundle, classes.front().first));
  if (!adapter) return nullptr;
  DSP::FilterInitData init;
  init.maxBlockSize = samples;
  adapter->GetProcessor().Initialize(kRate, init);
  adapter->GetProcessor().StartProcess();
  return adapter;
}

void Finish(benchmark::State& state, int samples) {
  state.counters["share_of_block"] =
      benchmark::Counter(static_cast<double>(samples) / kRate,
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A block's duration passes between blocks when `paced`, as a host's audio thread waits.
void Pace(benchmark::State& state, bool paced, int samples) {
  if (!paced) return;
  state.PauseTiming();
  std::this_thread::sleep_for(std::chrono::duration<double>(samples / kRate));
  state.ResumeTiming();
}

void BM_BlockThroughHost(benchmark::State& state) {
  const int samples = static_cast<int>(state.range(0));
  const bool paced = state.range(1) != 0;
  auto adapter = BuildPlugin(samples);
  if (!adapter) {
    state.SkipWithError("ZamEQ2 does not load");
    return;
  }
  std::vector<float> in0(samples, 0.25f), in1(in0), out0(samples), out1(samples);
  float* inBuffers[] = {in0.data(), in1.data()};
  float* outBuffers[] = {out0.data(), out1.data()};
  DSP::CAudioStreams inputs(inBuffers, 2, samples), outputs(outBuffers, 2, samples);
  DSP::FilterProcessData data;
  data.inputs = &inputs;
  data.outputs = &outputs;
  data.samplesCount = samples;
  for (auto _ : state) {
    adapter->GetProcessor().Process(data);
    benchmark::DoNotOptimize(out0.data());
    Pace(state, paced, samples);
  }
  Finish(state, samples);
}

void BM_PluginAlone(benchmark::State& state) {
  using namespace Steinberg;
  using namespace Steinberg::Vst;
  const int samples = static_cast<int>(state.range(0));
  const bool paced = state.range(1) != 0;
  auto adapter = BuildPlugin(samples);
  void* pointer = nullptr;
  if (!adapter ||
      adapter->GetComponent()->queryInterface(Vst::IAudioProcessor::iid.data(), &pointer) != kResultOk) {
    state.SkipWithError("ZamEQ2 does not load");
    return;
  }
  auto* processor = static_cast<Vst::IAudioProcessor*>(pointer);
  std::vector<float> in0(samples, 0.25f), in1(in0), out0(samples), out1(samples);
  float* inChannels[] = {in0.data(), in1.data()};
  float* outChannels[] = {out0.data(), out1.data()};
  AudioBusBuffers input{2, 0, {inChannels}};
  AudioBusBuffers output{2, 0, {outChannels}};
  auto* events = new EventList(2048);
  auto* outEvents = new EventList(2048);
  auto* changes = new ParameterChanges(256);
  ProcessContext context{};
  context.sampleRate = kRate;
  ProcessData data{};
  data.numSamples = samples;
  data.numInputs = 1;
  data.numOutputs = 1;
  data.inputs = &input;
  data.outputs = &output;
  data.outputParameterChanges = changes;
  data.inputEvents = events;
  data.outputEvents = outEvents;
  data.processContext = &context;
  for (auto _ : state) {
    processor->process(data);
    benchmark::DoNotOptimize(out0.data());
    Pace(state, paced, samples);
  }
  Finish(state, samples);
  processor->release();
  events->release();
  outEvents->release();
  changes->release();
}

}  // namespace

BENCHMARK(BM_BlockThroughHost)->ArgsProduct({{64, 512}, {0, 1}})->UseRealTime();
BENCHMARK(BM_PluginAlone)->ArgsProduct({{64, 512}, {0, 1}})->UseRealTime();
