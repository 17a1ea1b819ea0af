// One hand-off of an empty command to the script thread and back, as the
// scripted filter makes once per block, beside the framework's general
// single-thread invoker doing the same.

#include <Omber/Core/Command.h>
#include <Omber/System/SingleThreadInvoker.h>
#include <Plugins/Filters/ScriptThread.h>

#include <benchmark/benchmark.h>

namespace PluginsFilters::QuillonFilter {
namespace {

class CEmptyCommand : public Omber::Core::ICommand {
 public:
  void Execute() override { benchmark::ClobberMemory(); }
};

void ScriptThreadHandOff(benchmark::State& state) {
  CScriptThread thread(-1.0f);
  CEmptyCommand command;
  for (auto _ : state) thread.InvokeAndWait(command, Omber::Core::kNotOwned);
}
BENCHMARK(ScriptThreadHandOff)->UseRealTime();

void SingleThreadInvokerHandOff(benchmark::State& state) {
  Omber::System::CSingleThreadInvoker thread(-1.0f);
  CEmptyCommand command;
  for (auto _ : state) thread.InvokeAndWait(command, Omber::Core::kNotOwned);
}
BENCHMARK(SingleThreadInvokerHandOff)->UseRealTime();

}  // namespace
}  // namespace PluginsFilters::QuillonFilter
