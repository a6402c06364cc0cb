// Every chart computes its indicators through RunFormula at each update, over up to a million bars:
// the run (compile, data words, operators, copying the lines out) against a hand loop of the same.
#include <benchmark/benchmark.h>

#include <vector>

#include "formula/FormularContent.h"
#include "marketdata/FormulaRegistry.h"

namespace {

const char16_t kBody[] = u"MID:(H+L)/2;X:=C-O;B:X*2+MID;U:C>O;";

std::vector<KLineBar> Bars(int count) {
  std::vector<KLineBar> bars(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    KLineBar& b = bars[std::size_t(i)];
    b.open = 100.0f + float(i % 97);
    b.close = b.open + float(i % 7) - 3.0f;
    b.high = b.open + 5.0f;
    b.low = b.open - 5.0f;
    b.volume = float(i % 1000);
  }
  return bars;
}

void BM_RunFormula(benchmark::State& state) {
  const int count = int(state.range(0));
  const auto bars = Bars(count);
  CFormulaRegistry registry;
  auto* record = new CFormularContent;
  record->name = u"BENCH";
  record->body = kBody;
  registry.AddFormula(record);
  IndicatorResultSet set;
  for (auto _ : state) {
    bool ok = registry.RunFormula(u"BENCH", bars.data(), count, 5, 0, count, 0, &set);
    benchmark::DoNotOptimize(ok);
  }
  state.SetItemsProcessed(std::int64_t(state.iterations()) * count);
}
BENCHMARK(BM_RunFormula)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The same three lines written by hand into three result buffers.
void BM_HandLoop(benchmark::State& state) {
  const int count = int(state.range(0));
  const auto bars = Bars(count);
  std::vector<double> mid(std::size_t(count) + 1), b(std::size_t(count) + 1), u(std::size_t(count) + 1);
  for (auto _ : state) {
    for (int i = 0; i < count; ++i) {
      const KLineBar& k = bars[std::size_t(i)];
      mid[std::size_t(i)] = (double(k.high) + k.low) / 2;
      b[std::size_t(i)] = (double(k.close) - k.open) * 2 + mid[std::size_t(i)];
      u[std::size_t(i)] = k.close > k.open ? 1.0 : 0.0;
    }
    benchmark::DoNotOptimize(mid.data());
    benchmark::DoNotOptimize(b.data());
    benchmark::DoNotOptimize(u.data());
  }
  state.SetItemsProcessed(std::int64_t(state.iterations()) * count);
}
BENCHMARK(BM_HandLoop)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
