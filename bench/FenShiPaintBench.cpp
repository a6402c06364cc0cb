// The intraday chart's hot path: layer 0 of a full-screen window showing six days of minutes with
// the price and average lines and two sub-panes (VOL and MACD), from the real uptrend store.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/ChartBenchKit.h"
#include "intraday/FenShiWnd.h"
#include "marketdata/Data.h"
#include "platform/win/MessageQueue.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
void BM_IntradayLayer0SixDays(benchmark::State& state) {
  chartbench::EnsureApp();
  CMessageQueue::Instance().Open();
  if (!chartbench::FillStore(10, 7)) {
    state.SkipWithError("no formula set");
    return;
  }
  chartbench::FillIntradayDays();
  chartbench::BenchScreen bench(kWidth, kHeight);
  CFenShiWnd w;
  bench.screen.AddChild(&w, nullptr, TRUE, RECT{0, 0, kWidth, kHeight});
  w.SetPaneCount(3);
  w.m_nCurrentSubPane = 1;
  w.SetSubChartIndicator(u"VOL");
  w.m_nCurrentSubPane = 2;
  w.SetSubChartIndicator(u"MACD");
  w.SetActive(TRUE);
  w.SetProduct(chartbench::kCode, FALSE);
  // Through the chart's own day count, as the user's choice of days goes: the count set behind its
  // back was never read, a data update of a one-day chart copying only its running minute.
  w.SetDayCount(6);
  if (w.LoadedDays() != 6) {
    state.SkipWithError("six days did not load");
    return;
  }
  for (auto _ : state) {
    bench.screen.InvalidateChild(0, &w, nullptr);
    UpdateWindow(bench.screen.m_hWnd);
  }
  state.counters["points"] = w.PointCount();
  bench.screen.ShowChild(&w, FALSE);
}
BENCHMARK(BM_IntradayLayer0SixDays)->Unit(benchmark::kMillisecond);

}  // namespace

