// Costs of the principal-component map at the size a skin uses: a few hundred
// snapshots of a few dozen parameters. The analysis and the map are built when
// the snapshots change; synthesis runs on every gesture and searches the
// triangles one after the other.
#include <Omber/Math/Delaunay.h>
#include <Omber/Math/PCSynthesizer.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace Omber::Math {
namespace {

void Fill(PCAnalyzer& analyzer, int snapshots, int variables) {
  std::mt19937 engine(5);
  std::vector<double> row(static_cast<std::size_t>(variables));
  for (int r = 0; r < snapshots; ++r) {
    for (auto& value : row) value = static_cast<double>(engine() % 10000) / 10000.0;
    analyzer.AddValues(row.data());
  }
}

void BM_ComputeAnalysis(benchmark::State& state) {
  int const snapshots = static_cast<int>(state.range(0));
  for (auto _ : state) {
    PCAnalyzer analyzer(32);
    Fill(analyzer, snapshots, 32);
    analyzer.ComputeAnalysis();
    benchmark::DoNotOptimize(analyzer.GetEigenValues().data());
  }
}
BENCHMARK(BM_ComputeAnalysis)->Arg(50)->Arg(300);

void BM_InitializeMap(benchmark::State& state) {
  PCAnalyzer analyzer(32);
  Fill(analyzer, static_cast<int>(state.range(0)), 32);
  analyzer.ComputeAnalysis();
  PCSynthesizer synthesizer(analyzer);
  for (auto _ : state) {
    synthesizer.Initialize();
    benchmark::DoNotOptimize(synthesizer.GetTriangles().data());
  }
}
BENCHMARK(BM_InitializeMap)->Arg(50)->Arg(300);

void BM_Synthesize2D(benchmark::State& state) {
  PCAnalyzer analyzer(32);
  Fill(analyzer, static_cast<int>(state.range(0)), 32);
  analyzer.ComputeAnalysis();
  PCSynthesizer synthesizer(analyzer);
  synthesizer.Initialize();
  std::vector<double> out(32);
  std::mt19937 engine(11);
  for (auto _ : state) {
    double const x = static_cast<double>(engine() % 1000) / 999.0;
    double const y = static_cast<double>(engine() % 1000) / 999.0;
    std::fill(out.begin(), out.end(), 0.0);
    benchmark::DoNotOptimize(synthesizer.Synthesize2D(x, y, out.data()));
  }
}
BENCHMARK(BM_Synthesize2D)->Arg(50)->Arg(300);

void BM_Triangulate(benchmark::State& state) {
  std::mt19937 engine(3);
  std::vector<double> coords(static_cast<std::size_t>(state.range(0)) * 2);
  for (auto& value : coords) value = static_cast<double>(engine() % 100000) / 7.0;
  for (auto _ : state) benchmark::DoNotOptimize(Delaunay::Triangulate(coords).data());
}
BENCHMARK(BM_Triangulate)->Arg(300)->Arg(3000);

}  // namespace
}  // namespace Omber::Math
