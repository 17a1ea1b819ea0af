#pragma once
// Helpers for benchmarks that measure what a host feels: paired rounds of two
// ways of running a block (a ratio per round, medians over the rounds, in wall
// time) and a real-time scope for the calling thread, as a host's audio
// thread runs. Header only; used from one thread.

#include <Omber/System/Threading.h>

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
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

// One round per turn of the benchmark's loop (`state`, a Google Benchmark
// state): `blocksPerRound` calls of `first` and as many of `second`, which
// goes first alternating between rounds, after `warmUp` calls of each.
template <class State, class First, class Second>
SPairedMedians RunPairedRounds(State& state, int blocksPerRound, int warmUp, First&& first, Second&& second) {
  using Clock = std::chrono::steady_clock;
  for (int i = 0; i < warmUp; ++i) {
    first();
    second();
  }
  std::vector<double> ratios, firstTimes, secondTimes;
  bool firstFirst = true;
  for (auto _ : state) {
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
