// The tick chart's hot path under the mouse: a cursor move over a full-screen tick chart with
// VOL and MACD sub-panes repaints only the rectangles of layer 2 that change (tags, cross hair,
// cursor box, title buttons), as the window's mouse handler asks for them.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/ChartBenchKit.h"
#include "intraday/TickWnd.h"
#include "marketdata/Data.h"
#include "marketdata/DetailData.h"
#include "platform/win/MessageQueue.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

void BM_TickCursorMoveLayer2(benchmark::State& state) {
  chartbench::EnsureApp();
  CMessageQueue::Instance().Open();
  if (!chartbench::FillStore(10, 7)) {
    state.SkipWithError("no formula set");
    return;
  }
  chartbench::FillTicks();
  chartbench::BenchScreen bench(kWidth, kHeight);
  CTickWnd w;
  bench.screen.AddChild(&w, nullptr, TRUE, RECT{0, 0, kWidth, kHeight});
  w.SetPaneCount(3);
  w.m_nCurrentSubPane = 1;
  w.SetSubChartIndicator(u"VOL");
  w.m_nCurrentSubPane = 2;
  w.SetSubChartIndicator(u"MACD");
  w.SetActive(TRUE);
  w.SetProduct(chartbench::kCode, FALSE);
  if (!w.HasTicks()) {
    state.SkipWithError("no ticks loaded");
    return;
  }
  w.m_bMouseInside = TRUE;
  w.m_bCrossCursor = TRUE;
  bench.screen.InvalidateChild(0, &w, nullptr);
  UpdateWindow(bench.screen.m_hWnd);
  int x = 300;
  const int y = w.GetPlotBottom(0) - 100;
  for (auto _ : state) {
    x = x >= kWidth - 400 ? 300 : x + 7;
    w.OnMouseMove(x, y);
    UpdateWindow(bench.screen.m_hWnd);
  }
  state.counters["ticks"] = w.VisibleCount();
  bench.screen.ShowChild(&w, FALSE);
}
BENCHMARK(BM_TickCursorMoveLayer2)->Unit(benchmark::kMicrosecond);

}  // namespace
