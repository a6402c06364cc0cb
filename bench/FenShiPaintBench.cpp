// The intraday chart's hot path: layer 0 of a full-screen window showing six days of minutes with
// the price and average lines and two sub-panes (VOL and MACD), from the real uptrend store.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/ChartBenchKit.h"
#include "core/ServerTime.h"
#include "intraday/FenShiWnd.h"
#include "marketdata/Data.h"
#include "platform/win/MessageQueue.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr DWORD kToday = 1717545600;  // the key of the trading day 2024-06-04 18:00 - 06-05 18:00 UTC

// Seven whole days of gold minutes (a 24-hour session from 18:00 UTC) before the running one.
void FillDays() {
  CData* hub = CData::GetInstance();
  CodeRecord record{};
  record.codeId = chartbench::kCode, record.dayStartMinutes = 18 * 60;
  hub->SaveCodeRecord(&record);
  SetMarketServerTime(kToday + 12 * 3600);
  float price = 2350;
  for (int d = 7; d >= 0; --d) {
    const DWORD day = kToday - DWORD(d) * 86400;
    std::vector<UptrendPacketPoint> points;
    const float close = price;
    for (int m = 1; m <= 1440; ++m) {
      price += float((m * 7919 + d * 131) % 41 - 20) * 0.02f;
      points.push_back({day - 6 * 3600 + DWORD(m) * 60, price, price, float(5 + m % 17)});
    }
    const UptrendPacket packet{chartbench::kCode, day, close, {7, 0, 0}, DWORD(points.size()), points.data()};
    hub->GetUptrendData()->SaveUptrend(chartbench::kCode, day, &packet);
  }
}

void BM_IntradayLayer0SixDays(benchmark::State& state) {
  chartbench::EnsureApp();
  CMessageQueue::Instance().Open();
  if (!chartbench::FillStore(10, 7)) {
    state.SkipWithError("no formula set");
    return;
  }
  FillDays();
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
  w.m_nDayCount = 6;
  w.UpdateData(chartbench::kCode, FALSE);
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

