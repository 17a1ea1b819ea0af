#pragma once
// Helpers for benchmarks that measure what a host feels: paired rounds of two
// ways of running a block (a ratio per round, medians over the rounds, in wall
// time) and a real-time scope for the calling thread, as a host's audio
// thread runs. Header only; used from one thread.

#include <Omber/System/Threading.h>

#include <alloca.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

namespace Omber::Audio::Plugin::Testing {

// The median of the values (0 for none).
inline double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct SPairedMedians {
  double ratio = 0.0;     // median over the rounds of first / second
  double firstUs = 0.0;   // median time per block of `first`
  double secondUs = 0.0;  // median time per block of `second`
};

// `rounds` rounds of `blocksPerRound` calls of `first` and as many of
// `second`, which goes first alternating between rounds, after `warmUp`
// calls of each; `next()` is asked before each round whether to go on.
template <class Next, class First, class Second>
SPairedMedians RunRounds(Next&& next, int blocksPerRound, int warmUp, First&& first, Second&& second) {
  using Clock = std::chrono::steady_clock;
  for (int i = 0; i < warmUp; ++i) {
    first();
    second();
  }
  std::vector<double> ratios, firstTimes, secondTimes;
  bool firstFirst = true;
  while (next()) {
    double times[2] = {0, 0};
    for (int side : {firstFirst ? 0 : 1, firstFirst ? 1 : 0}) {
      const Clock::time_point start = Clock::now();
      for (int b = 0; b < blocksPerRound; ++b) side == 0 ? first() : second();
      times[side] = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / blocksPerRound;
    }
    firstFirst = !firstFirst;
    ratios.push_back(times[0] / times[1]);
    firstTimes.push_back(times[0]);
    secondTimes.push_back(times[1]);
  }
  return {Median(ratios), Median(firstTimes), Median(secondTimes)};
}

// One round per turn of the benchmark's loop (`state`, a Google Benchmark
// state).
template <class State, class First, class Second>
SPairedMedians RunPairedRounds(State& state, int blocksPerRound, int warmUp, First&& first, Second&& second) {
  auto it = state.begin();
  const auto end = state.end();
  return RunRounds([&] { return it != end && (++it, true); }, blocksPerRound, warmUp, first, second);
}

// Calls `run()` with the calling thread's stack `bytes` lower than it would
// otherwise be, and returns its result.
template <class Run>
__attribute__((noinline)) auto WithStackMovedBy(size_t bytes, Run&& run) {
  volatile char* pad = static_cast<volatile char*>(alloca(bytes + 1));
  pad[0] = 0;
  auto result = run();
  pad[bytes] = 0;
  return result;
}

struct SPlacedMedians {
  double ratio = 0.0;          // firstBestUs / secondBestUs
  double medianRatio = 0.0;    // median over the placements of their round ratios
  double firstBestUs = 0.0;    // lowest per-block median of `First` over the placements
  double secondBestUs = 0.0;   // the same for `Second`
  double firstWorstUs = 0.0;   // highest per-block median of `First` over the placements
  double secondWorstUs = 0.0;  // the same for `Second`
};

// Paired rounds over several placements in memory: each turn of the
// benchmark's loop builds a fresh pair with `makePair()` (a pointer to an
// object with First() and Second(), built and destroyed outside the timing)
// and runs `roundsPerPlacement` paired rounds of it with the calling
// thread's stack moved by a different amount each turn.
//
// Why: the speed of code that keeps its working values in memory (an
// interpreter's stack, the biquad's state) depends on where those values lie
// relative to each other and to the calling thread's stack; the same
// AngelScript function on the same engine runs 12 or 17 us a 64-frame block
// depending only on the stack's position. Each side draws its placement
// anew each turn; comparing each side's best placement, and the median of
// the per-placement ratios beside it, measures the work around the code
// rather than the draw.
template <class State, class MakePair>
SPlacedMedians RunPairedPlacements(State& state, int roundsPerPlacement, int blocksPerRound, int warmUp,
                                   MakePair&& makePair) {
  std::vector<double> ratios, firstTimes, secondTimes;
  size_t placement = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto pair = makePair();
    state.ResumeTiming();
    // Steps of 1,088 bytes: 17 cache lines, so that successive placements
    // differ in the stack's page and in its cache sets.
    const SPairedMedians medians = WithStackMovedBy(64 + 1088 * (placement++ % 8), [&] {
      int rounds = 0;
      return RunRounds([&] { return rounds++ < roundsPerPlacement; }, blocksPerRound, warmUp,
                       [&] { pair->First(); }, [&] { pair->Second(); });
    });
    state.PauseTiming();
    pair.reset();
    state.ResumeTiming();
    ratios.push_back(medians.ratio);
    firstTimes.push_back(medians.firstUs);
    secondTimes.push_back(medians.secondUs);
  }
  SPlacedMedians result;
  if (ratios.empty()) return result;
  result.medianRatio = Median(ratios);
  result.firstBestUs = *std::min_element(firstTimes.begin(), firstTimes.end());
  result.secondBestUs = *std::min_element(secondTimes.begin(), secondTimes.end());
  result.firstWorstUs = *std::max_element(firstTimes.begin(), firstTimes.end());
  result.secondWorstUs = *std::max_element(secondTimes.begin(), secondTimes.end());
  result.ratio = result.firstBestUs / result.secondBestUs;
  return result;
}

// Makes the calling thread real-time (priority 1.0, where the system allows
// it) for its lifetime and gives it back its scheduling afterwards.
class CRealTimeScope {
 public:
  CRealTimeScope() {
    pthread_getschedparam(pthread_self(), &policy_, &parameters_);
    realTime_ =
        System::Threading::SetThreadPriority(pthread_self(), 1.0f) && sched_getscheduler(0) == SCHED_FIFO;
  }
  ~CRealTimeScope() { pthread_setschedparam(pthread_self(), policy_, &parameters_); }
  CRealTimeScope(const CRealTimeScope&) = delete;
  CRealTimeScope& operator=(const CRealTimeScope&) = delete;
  bool IsRealTime() const { return realTime_; }

 private:
  int policy_ = SCHED_OTHER;
  sched_param parameters_{};
  bool realTime_ = false;
};

}  // namespace Omber::Audio::Plugin::Testing
