// Round trips through the thread invokers: a caller hands a command over and
// waits until it has run on the invoker's thread.

#include <Omber/System/MessageLoop.h>
#include <Omber/System/SingleThreadInvoker.h>

#include <benchmark/benchmark.h>

namespace {

class CCounter : public virtual Omber::Core::ICommand {
 public:
  void Execute() override { ++count_; }
  long Count() const { return count_; }

 private:
  long count_ = 0;
};

// The command lives on this stack and is passed as not owned, so one object serves the whole loop.
// Its counter is a plain long: the caller reads it only after the last InvokeAndWait has returned,
// when no run is outstanding.
void BM_SingleThreadInvoker_InvokeAndWait(benchmark::State& state) {
  Omber::System::CSingleThreadInvoker invoker(-1.0f);
  CCounter command;
  for (auto _ : state) invoker.InvokeAndWait(command, Omber::Core::kNotOwned);
  // A dropped or doubled run would make the timing meaningless, so a mismatch marks the benchmark
  // as failed.
  if (command.Count() != static_cast<long>(state.iterations())) state.SkipWithError("a command did not run");
}
// Wall-clock time is used because the caller mostly waits for another thread, which its own CPU
// time would not show.
BENCHMARK(BM_SingleThreadInvoker_InvokeAndWait)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();

void BM_MessageLoop_InvokeAndWait(benchmark::State& state) {
  Omber::System::CMessageLoopThread loop;
  CCounter command;
  for (auto _ : state) loop.InvokeAndWait(command, Omber::Core::kNotOwned);
  if (command.Count() != static_cast<long>(state.iterations())) state.SkipWithError("a command did not run");
}
BENCHMARK(BM_MessageLoop_InvokeAndWait)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace
