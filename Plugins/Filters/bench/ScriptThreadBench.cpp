// One hand-off of an empty command to the script thread and back, as the
// scripted filter makes once per block, in the filter's own configuration
// (the script thread at priority 1.0, the default spins) from a real-time
// caller, beside the framework's general single-thread invoker doing the
// same. "handoff_us" is the median of the hand-offs' wall times:
// - back to back (the script thread is still spinning when the next
//   hand-off comes);
// - Paced: one hand-off every 1.333 ms, a 64-frame block at 48 kHz (the
//   script thread has gone to sleep and must be woken);
// - OneProcessor: back to back with both threads on one processor;
// - PacedAndExpected: the same, with each hand-off saying when the next one
//   comes, as the filter does (the script thread is awake at the time).

#include <Omber/Audio/Plugin/tests/support/BenchRounds.h>
#include <Omber/Core/Command.h>
#include <Omber/System/SingleThreadInvoker.h>
#include <Omber/System/Threading.h>
#include <Plugins/Filters/ScriptThread.h>

#include <benchmark/benchmark.h>
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <type_traits>
#include <vector>

namespace PluginsFilters::QuillonFilter {
namespace {

using Clock = std::chrono::steady_clock;
using Omber::Audio::Plugin::Testing::BenchIterations;
using Omber::Audio::Plugin::Testing::CRealTimeScope;

class CEmptyCommand : public Omber::Core::ICommand {
 public:
  void Execute() override { benchmark::ClobberMemory(); }
};

template <class Invoker>
void HandOffs(benchmark::State& state, Invoker& invoker, bool paced, bool expect = false) {
  CEmptyCommand command;
  CRealTimeScope realTime;
  const auto period = std::chrono::microseconds(1333);
  std::vector<double> times;
  times.reserve(1 << 20);
  Clock::time_point next = Clock::now();
  for (auto _ : state) {
    if (paced) {
      next += period;
      std::this_thread::sleep_until(next);
    }
    const Clock::time_point start = Clock::now();
    if constexpr (std::is_same_v<Invoker, CScriptThread>)
      if (expect) invoker.ExpectNextHandOffIn(std::chrono::nanoseconds(period).count());
    invoker.InvokeAndWait(command, Omber::Core::kNotOwned);
    if (times.size() < times.capacity())
      times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  if (!times.empty()) {
    state.counters["handoff_us"] = times[times.size() / 2];
    state.counters["p99_us"] = times[std::min(times.size() - 1, times.size() * 99 / 100)];
  }
}

void ScriptThreadHandOff(benchmark::State& state) {
  CScriptThread thread(1.0f);
  HandOffs(state, thread, false);
}
BENCHMARK(ScriptThreadHandOff)->UseRealTime();

void ScriptThreadHandOffPaced(benchmark::State& state) {
  CScriptThread thread(1.0f);
  HandOffs(state, thread, true);
}
BENCHMARK(ScriptThreadHandOffPaced)->Iterations(BenchIterations(2000))->UseRealTime();

void ScriptThreadHandOffPacedAndExpected(benchmark::State& state) {
  CScriptThread thread(1.0f);
  HandOffs(state, thread, true, true);
}
BENCHMARK(ScriptThreadHandOffPacedAndExpected)->Iterations(BenchIterations(2000))->UseRealTime();

// Both threads on one processor, at the same real-time priority: each side
// must let the other run (a spinner that never yields would make every
// hand-off last its whole spin).
void ScriptThreadHandOffOneProcessor(benchmark::State& state) {
  CScriptThread thread(1.0f);
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu(), &one);
  cpu_set_t before;
  pthread_getaffinity_np(pthread_self(), sizeof(before), &before);
  pthread_setaffinity_np(pthread_self(), sizeof(one), &one);
  struct CPin : Omber::Core::ICommand {
    explicit CPin(cpu_set_t& set) : set_(set) {}
    void Execute() override { pthread_setaffinity_np(pthread_self(), sizeof(set_), &set_); }
    cpu_set_t& set_;
  } pin(one);
  thread.InvokeAndWait(pin, Omber::Core::kNotOwned);
  HandOffs(state, thread, false);
  pthread_setaffinity_np(pthread_self(), sizeof(before), &before);
}
BENCHMARK(ScriptThreadHandOffOneProcessor)->Iterations(BenchIterations(20000))->UseRealTime();

void SingleThreadInvokerHandOff(benchmark::State& state) {
  Omber::System::CSingleThreadInvoker thread(1.0f);
  HandOffs(state, thread, false);
}
BENCHMARK(SingleThreadInvokerHandOff)->UseRealTime();

}  // namespace
}  // namespace PluginsFilters::QuillonFilter
