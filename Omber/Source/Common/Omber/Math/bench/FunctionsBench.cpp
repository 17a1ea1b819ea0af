// Evaluation costs of the function objects that run on the audio and GUI threads: a library
// wrapper, a small formula-like combination, and the swept values, whose evaluation estimates the
// slot from the points per second instead of searching the whole ring.
#include <Omber/Math/BinaryFunctionObjectsLibrary.h>
#include <Omber/Math/ConstantFunction.h>
#include <Omber/Math/FunctionObjectsLibrary.h>
#include <Omber/Math/FunctionsCombination.h>
#include <Omber/Math/SweptCurvesFunction.h>
#include <Omber/Math/SweptValuesFunction.h>

#include <benchmark/benchmark.h>

#include <cmath>

namespace Omber::Math {
namespace {

void BM_LibraryWrapper(benchmark::State& state) {
  IFunction const& function = FunctionObjectsLibrary::NormExp2();
  double x = 0.25;
  for (auto _ : state) {
    benchmark::DoNotOptimize(function.f(x));
    x += 1e-9;
  }
}
BENCHMARK(BM_LibraryWrapper);

// sqrt(x) * 2 + 1, built as a formula would build it.
void BM_Combination(benchmark::State& state) {
  CFunctionsCombination scaled(FunctionObjectsLibrary::SquareRoot(), *new CConstantFunction(2.0),
                               BinaryFunctionObjectsLibrary::Product(), Core::kNotOwned);
  CFunctionsCombination shifted(scaled, *new CConstantFunction(1.0), BinaryFunctionObjectsLibrary::Sum(),
                                Core::kNotOwned);
  double x = 0.25;
  for (auto _ : state) {
    benchmark::DoNotOptimize(shifted.f(x));
    x += 1e-9;
  }
  delete &scaled.GetFunc2();
  delete &shifted.GetFunc2();
}
BENCHMARK(BM_Combination);

// A full ring of state.range(0) points pushed at a slightly jittered 30 Hz, read at offsets
// spread over the whole window, as a GUI curve of the history does.
void BM_SweptValuesEvaluate(benchmark::State& state) {
  int const count = static_cast<int>(state.range(0));
  CSweptValues swept;
  swept.Init(count);
  for (int i = 0; i < 2 * count; ++i) swept.PushValue(i / 30.0 + 0.002 * std::sin(i), std::cos(0.1 * i));
  double const window = count / 30.0;
  int step = 0;
  for (auto _ : state) {
    double const x = -window * ((step++ % 997) / 997.0);
    benchmark::DoNotOptimize(swept.f(x));
  }
}
BENCHMARK(BM_SweptValuesEvaluate)->Arg(64)->Arg(1024)->Arg(16384);

void BM_SweptValuesPush(benchmark::State& state) {
  CSweptValues swept;
  swept.Init(1024);
  double time = 0.0;
  for (auto _ : state) {
    time += 1.0 / 30.0;
    benchmark::DoNotOptimize(swept.PushValue(time, time));
  }
}
BENCHMARK(BM_SweptValuesPush);

void BM_SweptCurvesEvaluate(benchmark::State& state) {
  CSweptCurvesFunction swept;
  swept.Init(256);
  for (int i = 0; i < 512; ++i) swept.PushCurve(i / 30.0, CConstantFunction(i));
  int step = 0;
  for (auto _ : state) {
    double const x = -(256 / 30.0) * ((step++ % 997) / 997.0);
    benchmark::DoNotOptimize(swept.f(x, 0.5));
  }
}
BENCHMARK(BM_SweptCurvesEvaluate);

}  // namespace
}  // namespace Omber::Math
