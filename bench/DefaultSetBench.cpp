// Every formula of the default set, with its default parameters, through RunFormula over a
// million bars as a chart runs it: one benchmark per formula, in ns per bar, so the slowest of the
// set shows beside the hand-loop pairs of IndicatorBench.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/FormulaHandLoops.h"
#include "formula/FormulaSet.h"
#include "formula/FormularContent.h"
#include "marketdata/FormulaRegistry.h"

namespace {

constexpr int kBars = 1000000;

void RunOne(benchmark::State& state, CFormulaRegistry* registry, CString name) {
  static const std::vector<KLineBar> bars = handloop::WalkBars(kBars);
  IndicatorResultSet set;
  registry->RunFormula(name, bars.data(), kBars, 5, 0, kBars, 0, &set);
  for (auto _ : state) benchmark::DoNotOptimize(registry->RunFormula(name, bars.data(), kBars, 5, 0, kBars, 0, &set));
  state.counters["ns_per_bar"] =
      benchmark::Counter(double(kBars), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetLabel("goal: ns_per_bar below 60");
}

}  // namespace

int main(int argc, char** argv) {
  static CFormulaRegistry registry;
  const CString file = CString::FromUtf8(std::string(VRM2_PROGRAM_DIR) + "/DATA/Formular");
  SerializeFormularSet(true, registry, CString(u"/nonexistent/formular.dat"), file);
  for (int i = 0; i < registry.GetFormulaCount(); ++i) {
    const CString name = registry.GetFormulaAt(i)->name;
    benchmark::RegisterBenchmark(("BM_Default/" + name.ToUtf8()).c_str(),
                                 [name](benchmark::State& s) { RunOne(s, &registry, name); })
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
