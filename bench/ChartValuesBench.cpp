// The chart panes write every axis label and title value through FormatChartValue: 10,000 values
// of mixed magnitudes per kind (price at 5 decimals, volume, volume-or-dash, 0, 2 and 4 decimals).
#include <benchmark/benchmark.h>

#include <vector>

#include "chartwnd/ChartValues.h"

namespace {

std::vector<float> Values() {
  std::vector<float> out;
  out.reserve(10000);
  for (int i = 0; i < 10000; ++i) {
    const float magnitude = float(i % 7 == 0 ? 2500000 : i % 5 == 0 ? 12000 : i % 3 == 0 ? 0.004 : 1.0851);
    out.push_back((i % 2 ? -1.0f : 1.0f) * magnitude * (1.0f + float(i) / 10000.0f));
  }
  return out;
}

void BM_FormatChartValue(benchmark::State& state) {
  const int kind = int(state.range(0));
  const std::vector<float> values = Values();
  CString out;
  for (auto _ : state) {
    for (float v : values) benchmark::DoNotOptimize(FormatChartValue(out, kind, v, 5));
  }
  state.SetItemsProcessed(state.iterations() * int64_t(values.size()));
}
BENCHMARK(BM_FormatChartValue)->Arg(-1)->Arg(-2)->Arg(-3)->Arg(0)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
