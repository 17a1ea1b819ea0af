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
#include <cstdlib>
#include <vector>

namespace Omber::Audio::Plugin::Testing {

// The iteration count of a benchmark that fixes its own: `count`, or 1 when
// the environment sets OMBER_BENCH_SMOKE, as the test run's smoke run of each
// benchmark does (it checks that the benchmark builds and runs, not what it
// measures).
inline int BenchIterations(int count) {
  return std::getenv("OMBER_BENCH_SMOKE") ? 1 : count;
}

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

// What each round measured: the ratio first / second and both times per
// block in microseconds.
struct SRounds {
  std::vector<double> ratios, firstTimes, secondTimes;

  void Append(const SRounds& other) {
    ratios.insert(ratios.end(), other.ratios.begin(), other.ratios.end());
    firstTimes.insert(firstTimes.end(), other.firstTimes.begin(), other.firstTimes.end());
    secondTimes.insert(secondTimes.end(), other.secondTimes.begin(), other.secondTimes.end());
  }
  SPairedMedians Medians() const { return {Median(ratios), Median(firstTimes), Median(secondTimes)}; }
};

// The wall time per call of `blocks` calls of `block`, in microseconds.
template <class Block>
double TimeBlocks(Block&& block, int blocks) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  for (int b = 0; b < blocks; ++b) block();
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / blocks;
}

// Rounds of two sides that time themselves: `first(blocks)` and
// `second(blocks)` each run that many blocks and return the wall time per
// block in microseconds; the side that goes first alternates between rounds.
// `next()` is asked before each round whether to go on.
template <class Next, class First, class Second>
SRounds RunTimedRounds(Next&& next, int blocksPerRound, First&& first, Second&& second) {
  SRounds rounds;
  bool firstFirst = true;
  while (next()) {
    double times[2] = {0, 0};
    for (int side : {firstFirst ? 0 : 1, firstFirst ? 1 : 0})
      times[side] = side == 0 ? first(blocksPerRound) : second(blocksPerRound);
    firstFirst = !firstFirst;
    rounds.ratios.push_back(times[0] / times[1]);
    rounds.firstTimes.push_back(times[0]);
    rounds.secondTimes.push_back(times[1]);
  }
  return rounds;
}

// Rounds of `blocksPerRound` calls of `first` and as many of `second`, timed
// on the calling thread, after `warmUp` calls of each.
template <class Next, class First, class Second>
SRounds RunRounds(Next&& next, int blocksPerRound, int warmUp, First&& first, Second&& second) {
  for (int i = 0; i < warmUp; ++i) {
    first();
    second();
  }
  return RunTimedRounds(
      next, blocksPerRound, [&](int blocks) { return TimeBlocks(first, blocks); },
      [&](int blocks) { return TimeBlocks(second, blocks); });
}

// One round per turn of the benchmark's loop (`state`, a Google Benchmark
// state).
template <class State, class First, class Second>
SPairedMedians RunPairedRounds(State& state, int blocksPerRound, int warmUp, First&& first, Second&& second) {
  auto it = state.begin();
  const auto end = state.end();
  return RunRounds([&] { return it != end && (++it, true); }, blocksPerRound, warmUp, first, second)
      .Medians();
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
  SPairedMedians all;          // medians over every round of every placement
  double firstBestUs = 0.0;    // lowest per-placement median of `First`
  double secondBestUs = 0.0;   // the same for `Second`
  double firstWorstUs = 0.0;   // highest per-placement median of `First`
  double secondWorstUs = 0.0;  // the same for `Second`
};

// Paired rounds over several placements in memory: each turn of the
// benchmark's loop builds a fresh pair with `makePair()` (a pointer to an
// object whose First(blocks) and Second(blocks) run that many blocks and
// return the wall time per block in microseconds; built and destroyed
// outside the timing), warms both sides up with `warmUp` blocks and runs
// `roundsPerPlacement` paired rounds of it with the calling thread's stack
// moved by a different amount each turn. The ratio that counts is the
// median over all the rounds: each round compares the two sides within a
// millisecond or so, so that the slow and fast spells of a shared machine
// cancel out; the fresh pairs keep one lucky or unlucky layout in memory
// from deciding the figure.
template <class State, class MakePair>
SPlacedMedians RunPairedPlacements(State& state, int roundsPerPlacement, int blocksPerRound, int warmUp,
                                   MakePair&& makePair) {
  SRounds all;
  std::vector<double> firstMedians, secondMedians;
  size_t placement = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto pair = makePair();
    state.ResumeTiming();
    // Steps of 1,088 bytes: 17 cache lines, so that successive placements
    // differ in the stack's page and in its cache sets.
    const SRounds rounds = WithStackMovedBy(64 + 1088 * (placement++ % 8), [&] {
      pair->First(warmUp);
      pair->Second(warmUp);
      int count = 0;
      return RunTimedRounds([&] { return count++ < roundsPerPlacement; }, blocksPerRound,
                            [&](int blocks) { return pair->First(blocks); },
                            [&](int blocks) { return pair->Second(blocks); });
    });
    state.PauseTiming();
    pair.reset();
    state.ResumeTiming();
    all.Append(rounds);
    const SPairedMedians medians = rounds.Medians();
    firstMedians.push_back(medians.firstUs);
    secondMedians.push_back(medians.secondUs);
  }
  SPlacedMedians result;
  if (firstMedians.empty()) return result;
  result.all = all.Medians();
  result.firstBestUs = *std::min_element(firstMedians.begin(), firstMedians.end());
  result.secondBestUs = *std::min_element(secondMedians.begin(), secondMedians.end());
  result.firstWorstUs = *std::max_element(firstMedians.begin(), firstMedians.end());
  result.secondWorstUs = *std::max_element(secondMedians.begin(), secondMedians.end());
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
