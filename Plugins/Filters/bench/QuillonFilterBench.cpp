// The scripted filter as a host feels it: stereo blocks at 48 kHz through the
// whole instance (the test host driver: the internals' block sequence, the
// bypass manager, the filter, its script thread and back-end), timed in wall
// time on the calling thread. See README.md in this folder for how to run
// them and how to read them.
//
// - BackToBack/<script>: an AngelScript script, blocks back to back.
//   Per-block median, p99 and p99.9 as a percentage of the block's duration
//   ("median_pct", "p99_pct", "p999_pct"; goal at 64 frames: median <= 1 %,
//   p99 <= 5 %).
// - HostPace/<script>: one block per block duration from a real-time caller
//   (SCHED_FIFO where the system allows it), the way a host's audio thread
//   calls; the same percentages, beside "wake_us", the median time from one
//   thread's wake of a sleeping real-time thread to that thread running,
//   measured in the same run between the blocks, and "cores_pct", the
//   processor time of all the run's threads per wall time.
// - Paired/<case>: the instance and its reference run in alternating rounds
//   of 32 blocks; each round gives one ratio (instance / reference). Each
//   turn of the benchmark builds a fresh pair (a fresh instance and
//   reference, the heap and the caller's stack moved) and runs 30 rounds of
//   it, so that no single layout in memory decides the figure. The
//   benchmark reports the median of the ratios over every round ("ratio")
//   and of the per-block times ("instance_us", "reference_us"), beside the
//   best and worst layout's median of each side. The caller stays on the
//   first processor the run may use. The references: the AngelScript
//   back-end alone, run on the second processor, where the instance's
//   script thread runs too (goal: ratio <= 1.15 at 64 frames, 1.05 at 512),
//   and the native script library's own processBlock called directly with
//   plain conversions of the samples (goal: <= 1.5 at 64, 1.1 at 512).
// - InternalsWithoutScript: the instance with a pass-through filter in place
//   of the scripted one, back to back, for scale.

#include <Omber/Audio/Plugin/tests/support/BenchRounds.h>
#include <Omber/Audio/Plugin/tests/support/HostDriver.h>
#include <Omber/Audio/Plugin/tests/support/TestFilters.h>
#include <Omber/Audio/Plugin/tests/support/TestSettings.h>
#include <Omber/System/Threading.h>
#include <Omber/System/tests/support/TempFolder.h>
#include <Platform/Darwin/Darwin.h>
#include <Plugins/Filters/ASImpl.h>
#include <Plugins/Filters/QuillonFilter.h>

#include <Plugins/Filters/NativeDSPScript.h>

#include <angelscript.h>
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../tests/ScriptTestSupport.h"

namespace PluginsFilters {
namespace {

using Omber::Audio::Plugin::Testing::BenchIterations;
using Omber::Audio::Plugin::Testing::CHostDriver;
using Omber::Audio::Plugin::Testing::CPassThroughFilter;
using Omber::Audio::Plugin::Testing::CRealTimeScope;
using Omber::Audio::Plugin::Testing::CTestSettings;
using Omber::Audio::Plugin::Testing::DataWithFilter;
using Omber::Audio::Plugin::Testing::RunPairedPlacements;
using Omber::Audio::Plugin::Testing::SPlacedMedians;
using Omber::Audio::Plugin::Testing::TimeBlocks;
using Clock = std::chrono::steady_clock;

constexpr double kRate = 48000.0;

double BlockMicroseconds(int samples) {
  return 1e6 * samples / kRate;
}

double Microseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::micro>(duration).count();
}

// The value at that fraction of the sorted times (0.5 for the median).
double Quantile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t index =
      std::min(values.size() - 1, static_cast<size_t>(fraction * static_cast<double>(values.size())));
  return values[index];
}

// The filters' user folders and logs go to a home of the run's own, removed
// when the run ends.
void UseOwnHome() {
  static const Omber::System::Testing::CTempFolder home;
  setenv("HOME", home.Path().c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
}

// Stereo input with some movement, and room for the output.
struct SBuffers {
  explicit SBuffers(int samples) : left(samples), right(samples), outLeft(samples), outRight(samples) {
    for (int k = 0; k < samples; ++k) {
      left[k] = static_cast<float>((k % 97) - 48) / 64;
      right[k] = static_cast<float>((k % 89) - 44) / 64;
    }
  }
  std::vector<float> left, right, outLeft, outRight;
  const float* inputs[2] = {left.data(), right.data()};
  float* outputs[2] = {outLeft.data(), outRight.data()};
};

// One instance of the scripted filter with `script` from `folder`, through
// the host driver.
struct SInstance {
  SInstance(const char* folder, const char* script, int samples) {
    UseOwnHome();
    CQuillonFilter::Create create;
    create.factoryScriptsPath = folder;
    create.scriptFile = script;
    filter = new CQuillonFilter(create, 2, 2);
    host = std::make_unique<CHostDriver>(DataWithFilter(filter), "Test", &settings);
    host->Initialize(kRate, samples, 2, 2);
  }
  bool Ready() const { return filter->IsScriptEnabled(); }
  void Block(SBuffers& buffers, int samples) { host->Process(buffers.inputs, buffers.outputs, samples); }

  CTestSettings settings;
  CQuillonFilter* filter = nullptr;
  std::unique_ptr<CHostDriver> host;
};

void ReportPercentages(benchmark::State& state, const std::vector<double>& times, int samples) {
  const double block = BlockMicroseconds(samples);
  state.counters["median_pct"] = 100.0 * Quantile(times, 0.5) / block;
  state.counters["p99_pct"] = 100.0 * Quantile(times, 0.99) / block;
  state.counters["p999_pct"] = 100.0 * Quantile(times, 0.999) / block;
  state.counters["median_us"] = Quantile(times, 0.5);
}

void BackToBack(benchmark::State& state, const char* script) {
  const int samples = static_cast<int>(state.range(0));
  SInstance instance(BENCH_SCRIPTS_DIR, script, samples);
  if (!instance.Ready()) return state.SkipWithError("the script did not load");
  CRealTimeScope realTime;
  SBuffers buffers(samples);
  for (int i = 0; i < 100; ++i) instance.Block(buffers, samples);
  std::vector<double> times;
  times.reserve(1 << 20);
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    instance.Block(buffers, samples);
    const Clock::time_point end = Clock::now();
    if (times.size() < times.capacity()) times.push_back(Microseconds(end - start));
  }
  ReportPercentages(state, times, samples);
}
BENCHMARK_CAPTURE(BackToBack, Empty, "Empty.cxx")->Arg(64)->Arg(512)->UseRealTime();
BENCHMARK_CAPTURE(BackToBack, BiquadBlock, "BiquadBlock.cxx")->Arg(64)->Arg(512)->UseRealTime();

void InternalsWithoutScript(benchmark::State& state) {
  const int samples = static_cast<int>(state.range(0));
  CTestSettings settings;
  CHostDriver host(DataWithFilter(new CPassThroughFilter(2)), "Test", &settings);
  host.Initialize(kRate, samples, 2, 2);
  SBuffers buffers(samples);
  CRealTimeScope realTime;
  std::vector<double> times;
  times.reserve(1 << 20);
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    host.Process(buffers.inputs, buffers.outputs, samples);
    const Clock::time_point end = Clock::now();
    if (times.size() < times.capacity()) times.push_back(Microseconds(end - start));
  }
  ReportPercentages(state, times, samples);
}
BENCHMARK(InternalsWithoutScript)->Arg(64)->Arg(512)->UseRealTime();

// ---------------------------------------------------------------------------
// At a host's pace

// A real-time thread asleep on a word; Wake measures the time from the wake
// to the sleeper running again (the cost a script thread asleep at a block's
// arrival adds to that block).
class CWakeProbe {
 public:
  CWakeProbe() {
    thread_ = std::thread([this] { Loop(); });
    Omber::System::Threading::SetThreadPriority(thread_.native_handle(), 1.0f);
  }
  ~CWakeProbe() {
    stop_ = true;
    Wake();
    thread_.join();
  }
  // Wakes the sleeper and waits until it ran; the microseconds in between.
  double Wake() {
    woke_.store(0, std::memory_order_relaxed);
    const std::int64_t start = Now();
    word_.fetch_add(1, std::memory_order_release);
    os_sync_wake_by_address_all(&word_, sizeof(word_), OS_SYNC_WAKE_BY_ADDRESS_NONE);
    std::int64_t woke = 0;
    while ((woke = woke_.load(std::memory_order_acquire)) == 0) std::this_thread::yield();
    return static_cast<double>(woke - start) / 1000.0;
  }

 private:
  static std::int64_t Now() { return static_cast<std::int64_t>(mach_absolute_time()); }
  void Loop() {
    std::uint32_t seen = word_.load();
    while (!stop_) {
      while (word_.load(std::memory_order_acquire) == seen)
        os_sync_wait_on_address(&word_, seen, sizeof(word_), OS_SYNC_WAIT_ON_ADDRESS_NONE);
      seen = word_.load(std::memory_order_acquire);
      woke_.store(Now(), std::memory_order_release);
    }
  }

  std::atomic<std::uint32_t> word_{0};
  std::atomic<std::int64_t> woke_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

void SleepUntil(Clock::time_point when) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count();
  timespec until{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != 0) {
  }
}

void HostPace(benchmark::State& state, const char* script) {
  const int samples = static_cast<int>(state.range(0));
  SInstance instance(BENCH_SCRIPTS_DIR, script, samples);
  if (!instance.Ready()) return state.SkipWithError("the script did not load");
  SBuffers buffers(samples);
  CWakeProbe probe;
  CRealTimeScope realTime;
  const auto period = std::chrono::nanoseconds(static_cast<long long>(1e9 * samples / kRate));
  std::vector<double> times, wakes;
  times.reserve(1 << 16);
  wakes.reserve(1 << 16);
  Clock::time_point next = Clock::now() + period;
  const double cpuBefore = ProcessCpuSeconds();
  const Clock::time_point wallBefore = Clock::now();
  for (auto _ : state) {
    SleepUntil(next);
    const Clock::time_point start = Clock::now();
    instance.Block(buffers, samples);
    const Clock::time_point end = Clock::now();
    times.push_back(Microseconds(end - start));
    // Half-way to the next block the probe's thread has slept about as long
    // as the script thread sleeps between blocks.
    SleepUntil(next + period / 2);
    wakes.push_back(probe.Wake());
    next += period;
  }
  // Processor time of every thread (the caller, the script thread, the wake
  // probe's) per wall time: the share of one core the paced run used.
  state.counters["cores_pct"] = 100.0 * (ProcessCpuSeconds() - cpuBefore) /
                                std::chrono::duration<double>(Clock::now() - wallBefore).count();
  ReportPercentages(state, times, samples);
  state.counters["wake_us"] = Quantile(wakes, 0.5);
  state.counters["wake_p99_us"] = Quantile(wakes, 0.99);
  state.counters["real_time"] = realTime.IsRealTime() ? 1 : 0;
}
// 3,000 blocks of 64 frames: 4 s of audio.
BENCHMARK_CAPTURE(HostPace, Empty, "Empty.cxx")->Arg(64)->Iterations(BenchIterations(3000))->UseRealTime();
BENCHMARK_CAPTURE(HostPace, BiquadBlock, "BiquadBlock.cxx")
    ->Arg(64)
    ->Iterations(BenchIterations(3000))
    ->UseRealTime();
BENCHMARK_CAPTURE(HostPace, BiquadBlock, "BiquadBlock.cxx")
    ->Arg(512)
    ->Iterations(BenchIterations(400))
    ->UseRealTime();

// ---------------------------------------------------------------------------
// Paired rounds over placements

constexpr int kBlocksPerRound = 32;
constexpr int kRoundsPerPlacement = 30;
constexpr int kPlacements = 15;

// The processors this run may use (taskset), in order.
std::vector<int> AllowedProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> processors;
  if (sched_getaffinity(0, sizeof(set), &set) != 0) return processors;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &set)) processors.push_back(cpu);
  return processors;
}

// Keeps the calling thread on one processor for its lifetime (none for a
// negative one); threads it starts meanwhile inherit that processor.
class CProcessorScope {
 public:
  explicit CProcessorScope(int processor) {
    CPU_ZERO(&saved_);
    if (processor < 0 || sched_getaffinity(0, sizeof(saved_), &saved_) != 0) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(processor, &one);
    pinned_ = sched_setaffinity(0, sizeof(one), &one) == 0;
  }
  ~CProcessorScope() {
    if (pinned_) sched_setaffinity(0, sizeof(saved_), &saved_);
  }
  CProcessorScope(const CProcessorScope&) = delete;
  CProcessorScope& operator=(const CProcessorScope&) = delete;

 private:
  cpu_set_t saved_;
  bool pinned_ = false;
};

// The caller on the first allowed processor, the script thread (and the
// AngelScript reference) on the second: the pair of processors is the same
// in every turn, so that neither side runs on a processor the other never
// uses (on a shared virtual machine one processor can run half again as slow
// as its neighbour for seconds at a time).
struct SProcessors {
  SProcessors() {
    const std::vector<int> allowed = AllowedProcessors();
    caller = allowed.empty() ? -1 : allowed[0];
    script = allowed.size() > 1 ? allowed[1] : caller;
  }
  int caller = -1;
  int script = -1;
};

// A real-time thread on one processor, at the script thread's priority, that
// runs a block on request (two untimed, then as many as asked) and times the
// requested ones itself; asleep in between.
class CPinnedRunner {
 public:
  CPinnedRunner(int processor, std::function<void()> block) : block_(std::move(block)) {
    CProcessorScope onProcessor(processor);
    thread_ = std::thread([this] { Loop(); });
    Omber::System::Threading::SetThreadPriority(thread_.native_handle(), 1.0f);
  }
  ~CPinnedRunner() {
    Request(-1);
    thread_.join();
  }
  CPinnedRunner(const CPinnedRunner&) = delete;
  CPinnedRunner& operator=(const CPinnedRunner&) = delete;

  // The wall time per block of `blocks` blocks on the runner's thread (us).
  double Run(int blocks) {
    done_.store(false, std::memory_order_relaxed);
    Request(blocks);
    while (!done_.load(std::memory_order_acquire)) {
    }
    return perBlockUs_;
  }

 private:
  void Request(int blocks) {
    request_.store(blocks, std::memory_order_release);
    request_.notify_one();
  }
  void Loop() {
    for (;;) {
      request_.wait(0, std::memory_order_acquire);
      const int blocks = request_.exchange(0, std::memory_order_acq_rel);
      if (blocks < 0) {
        // The blocks may have run AngelScript code on this thread: its
        // per-thread data goes with the thread.
        AngelScript::asThreadCleanup();
        return;
      }
      block_();
      block_();
      perBlockUs_ = TimeBlocks(block_, blocks);
      done_.store(true, std::memory_order_release);
    }
  }

  std::function<void()> block_;
  std::atomic<int> request_{0};
  std::atomic<bool> done_{false};
  double perBlockUs_ = 0.0;
  std::thread thread_;
};

// The paired rounds' figures as the benchmark's counters.
template <class MakePair>
void RunPaired(benchmark::State& state, int samples, int callerProcessor, MakePair&& makePair) {
  CProcessorScope onCaller(callerProcessor);
  CRealTimeScope realTime;
  const SPlacedMedians medians =
      RunPairedPlacements(state, kRoundsPerPlacement, kBlocksPerRound, 200, makePair);
  state.counters["ratio"] = medians.all.ratio;
  state.counters["instance_us"] = medians.all.firstUs;
  state.counters["reference_us"] = medians.all.secondUs;
  state.counters["instance_pct"] = 100.0 * medians.all.firstUs / BlockMicroseconds(samples);
  state.counters["instance_best_us"] = medians.firstBestUs;
  state.counters["instance_worst_us"] = medians.firstWorstUs;
  state.counters["reference_best_us"] = medians.secondBestUs;
  state.counters["reference_worst_us"] = medians.secondWorstUs;
}

// A block of memory held for the life of a pair, taken before the pair's own
// allocations so that each pair's objects land elsewhere in the heap: a
// different size each time, in steps of 4,160 bytes (a page and a cache
// line).
struct SHeapShift {
  SHeapShift() {
    static int turn = 0;
    bytes.resize(64 + 4160 * static_cast<size_t>((turn++ * 5) % 16));
    benchmark::DoNotOptimize(bytes.data());
  }
  std::vector<char> bytes;
};

// The AngelScript biquad through the instance / the back-end alone with its
// own engine. The instance's script thread and the reference's runner share
// one processor, the caller has the other: the script runs on the same
// processor on both sides, and the instance pays its hand-off to it.
struct SAngelScriptPair {
  SAngelScriptPair(int samples, const SProcessors& processors)
      : samples(samples),
        buffers(samples),
        block(std::vector<std::vector<float>>{buffers.left, buffers.right}, 2) {
    {
      CProcessorScope onScript(processors.script);
      instance = std::make_unique<SInstance>(BENCH_SCRIPTS_DIR, "BiquadBlock.cxx", samples);
    }
    QuillonFilter::Testing::SetUpFilterData(data, 2, samples);
    backEnd = std::make_unique<QuillonFilter::CASImpl>(data);
    const std::string path = std::string(BENCH_SCRIPTS_DIR) + "/BiquadBlock.cxx";
    if (!instance->Ready())
      error = "the script did not load through the instance";
    else if (!backEnd->Initialize(path.c_str(), &log))
      error = log.All();
    runner = std::make_unique<CPinnedRunner>(processors.script, [this] {
      backEnd->DoProcessBlock(block.data);
      benchmark::DoNotOptimize(block.data.outputs);
    });
  }
  // Two untimed blocks first: the script thread may have gone to sleep
  // while the reference ran on its processor.
  double First(int blocks) {
    instance->Block(buffers, samples);
    instance->Block(buffers, samples);
    return TimeBlocks([this] { instance->Block(buffers, samples); }, blocks);
  }
  double Second(int blocks) { return runner->Run(blocks); }

  int samples;
  SHeapShift shift;
  std::unique_ptr<SInstance> instance;
  SBuffers buffers;
  QuillonFilter::FilterData data;
  QuillonFilter::Testing::CLinesLog log;
  std::unique_ptr<QuillonFilter::CASImpl> backEnd;
  QuillonFilter::Testing::CTestBlock block;
  std::unique_ptr<CPinnedRunner> runner;
  std::string error;
};

void PairedAngelScriptBiquad(benchmark::State& state) {
  const int samples = static_cast<int>(state.range(0));
  const SProcessors processors;
  std::string error;
  RunPaired(state, samples, processors.caller, [&] {
    auto pair = std::make_unique<SAngelScriptPair>(samples, processors);
    if (error.empty()) error = pair->error;
    return pair;
  });
  if (!error.empty()) state.SkipWithError(error.c_str());
}
BENCHMARK(PairedAngelScriptBiquad)
    ->Arg(64)
    ->Arg(512)
    ->Iterations(BenchIterations(kPlacements))
    ->UseRealTime();

// The native C biquad through the instance / the same library's processBlock
// called directly, with plain conversions of the samples, both on the
// calling thread (the native back-end runs there). The reference loads the
// library file itself (the instance loads a private copy of it): the same
// machine code at the same offsets within its pages.
struct SNativePair {
  explicit SNativePair(int samples)
      : samples(samples),
        shift(),
        instance(BENCH_NATIVE_DIR, "BiquadBlock.bin", samples),
        buffers(samples),
        left(samples),
        right(samples) {
    const std::string path = std::string(BENCH_NATIVE_DIR) + "/BiquadBlock.bin";
    library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library) processBlock = reinterpret_cast<TProcessBlock>(dlsym(library, "processBlock"));
    if (!instance.Ready())
      error = "the native script did not load through the instance";
    else if (!processBlock)
      error = path + ": no processBlock";
    block.samples = channels;
    block.samplesToProcess = static_cast<uint32_t>(samples);
  }
  ~SNativePair() {
    if (library) dlclose(library);
  }
  double First(int blocks) {
    return TimeBlocks([this] { instance.Block(buffers, samples); }, blocks);
  }
  double Second(int blocks) {
    return TimeBlocks(
        [this] {
          for (int c = 0; c < 2; ++c)
            for (int k = 0; k < samples; ++k) channels[c][k] = buffers.inputs[c][k];
          processBlock(&block);
          for (int c = 0; c < 2; ++c)
            for (int k = 0; k < samples; ++k) buffers.outputs[c][k] = static_cast<float>(channels[c][k]);
          benchmark::DoNotOptimize(buffers.outputs[0][samples - 1]);
        },
        blocks);
  }

  using TProcessBlock = void (*)(BlockData*);
  int samples;
  SHeapShift shift;
  SInstance instance;
  SBuffers buffers;
  std::vector<double> left, right;
  double* channels[2] = {left.data(), right.data()};
  BlockData block{};
  void* library = nullptr;
  TProcessBlock processBlock = nullptr;
  std::string error;
};

void PairedNativeBiquad(benchmark::State& state) {
  const int samples = static_cast<int>(state.range(0));
  std::string error;
  RunPaired(state, samples, SProcessors().caller, [&] {
    auto pair = std::make_unique<SNativePair>(samples);
    if (error.empty()) error = pair->error;
    return pair;
  });
  if (!error.empty()) state.SkipWithError(error.c_str());
}
BENCHMARK(PairedNativeBiquad)->Arg(64)->Arg(512)->Iterations(BenchIterations(kPlacements))->UseRealTime();

}  // namespace
}  // namespace PluginsFilters
