// How the cost of a formula grows with its length, up to the longest text a
// formula may have (65536 bytes): a run of prefix minus signs before a
// number (refused as too deeply nested), a call whose arguments are each a
// syntax error, and a balanced sum that builds and is evaluated. Each reports
// its fit to a complexity (BigO); a linear parse fits N.
//
// The parser's diagnostics go to the standard error stream: run with
// 2>/dev/null.

#include <Omber/AppEngine/Formula/FormulaBuilder.h>
#include <Omber/AppEngine/Formula/FormulaSyntax.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

using Omber::AppEngine::CFormulaBuilder;
using Omber::AppEngine::CFormulaSyntax;

namespace {

void BM_ParseMinusSigns(benchmark::State& state) {
  const std::string formula = std::string(static_cast<std::size_t>(state.range(0)), '-') + "1";
  for (auto _ : state) {
    CFormulaSyntax syntax(formula.c_str());
    benchmark::DoNotOptimize(syntax.IsValid());
  }
  state.SetComplexityN(state.range(0));
}

// "f(--1,--1,...)" inside as many parentheses as the second argument says:
// within the limits, with a syntax error in every argument.
void BM_ParseRepeatedErrors(benchmark::State& state) {
  const auto nesting = static_cast<std::size_t>(state.range(1));
  std::string formula = std::string(nesting, '(') + "f(--1";
  while (formula.size() + 5 + nesting <= static_cast<std::size_t>(state.range(0))) formula += ",--1";
  formula += ")" + std::string(nesting, ')');
  for (auto _ : state) {
    CFormulaSyntax syntax(formula.c_str());
    benchmark::DoNotOptimize(syntax.IsValid());
  }
  state.SetComplexityN(static_cast<int64_t>(formula.size()));
}

// "((1+1)+(1+1))+...": a valid formula of at most the given length.
void BM_BuildBalancedSum(benchmark::State& state) {
  std::string formula = "1";
  while (2 * formula.size() + 3 <= static_cast<std::size_t>(state.range(0)))
    formula = "(" + formula + "+" + formula + ")";
  for (auto _ : state) {
    std::unique_ptr<Omber::Math::IConstant> constant(CFormulaBuilder::BuildConstant(formula.c_str()));
    benchmark::DoNotOptimize(constant->f());
  }
  state.SetComplexityN(static_cast<int64_t>(formula.size()));
}

}  // namespace

BENCHMARK(BM_ParseMinusSigns)
    ->ArgName("signs")
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Arg(64000)
    ->Arg(200000)
    ->Complexity();
BENCHMARK(BM_ParseRepeatedErrors)
    ->ArgNames({"bytes", "nesting"})
    ->ArgsProduct({{1024, 4096, 16384, 65536}, {0}})
    ->Complexity();
BENCHMARK(BM_ParseRepeatedErrors)
    ->ArgNames({"bytes", "nesting"})
    ->ArgsProduct({{1024, 4096, 16384, 65536}, {250}})
    ->Complexity();
BENCHMARK(BM_BuildBalancedSum)->ArgName("bytes")->RangeMultiplier(4)->Range(1024, 65536)->Complexity();
