// The K-line chart's repaints as a user makes them: the whole window on a full-HD screen with 100,000
// one-minute bars in the real store, five indicators of the real formula engine, 50 drawn lines,
// the cross cursor and the price lines; and the cross hair following the mouse one bar at a time.
#include <benchmark/benchmark.h>

#include <QPixmap>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/ChartBenchKit.h"
#include "core/Config.h"
#include "kline/KLineWnd.h"
#include "platform/win/qt/Wnd.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kBars = 100000;

// One loaded chart: MA over the bars, VOL, MACD, KDJ and RSI in four sub-panes, ten lines a pane.
struct Chart {
  chartbench::BenchScreen screen{kWidth, kHeight};
  CKLineWnd wnd;
  std::vector<std::unique_ptr<chartbench::LineStandIn>> lines;
  CKlineDrawLineMgr* managers[5] = {};

  explicit Chart(int barWidth) {
    wnd.m_ppDrawLineMgrs = managers;
    screen.screen.AddChild(&wnd, nullptr, TRUE, RECT{0, 0, kWidth, kHeight});
    wnd.SetPeriod(35, FALSE);
    wnd.SetProduct(chartbench::kCode, FALSE);
    wnd.SetActive(TRUE);
    wnd.SetPaneCount(5);
    wnd.SelectIndicator(u"MA");
    const char16_t* subs[] = {u"VOL", u"MACD", u"KDJ", u"RSI"};
    for (int pane = 1; pane <= 4; ++pane) {
      wnd.m_nCurrentSubPane = pane;
      wnd.SelectIndicator(subs[pane - 1]);
    }
    while (wnd.m_nBarWidth > barWidth) wnd.ZoomOut();
    while (wnd.m_nBarWidth < barWidth) wnd.ZoomIn();
    wnd.LoadKLines(0, FALSE, TRUE, TRUE);
    wnd.RecalcAllIndicators();
    for (int pane = 0; pane < 5; ++pane) {
      lines.push_back(std::make_unique<chartbench::LineStandIn>(pane, 10, wnd.GetKLinePlotRight(), wnd.GetPaneTop(pane),
                                                                wnd.m_panes[std::size_t(pane)]->height));
      managers[pane] = lines.back().get();
    }
    wnd.m_bCrossCursor = TRUE;
    wnd.m_bShowBidLine = wnd.m_bShowAskLine = TRUE;
    MoveTo(wnd.BarCount() / 2);
    UpdateWindow(screen.screen.m_hWnd);
  }
  // The mouse over shown bar k, at its close, through the screen's window procedure.
  void MoveTo(int k) {
    const int i = wnd.m_kline.windowStart + k;
    const int x = wnd.IndexToX(i) + wnd.m_nBarWidth / 2;
    const int y = RoundNearIntK(float(wnd.AxisToY(wnd.Bar(i).close, 0)));
    screen.screen.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(WORD(x), WORD(y)));
  }
};

bool Ready(benchmark::State& state) {
  chartbench::EnsureApp();
  static const bool filled = chartbench::FillStore(kBars, 20240605u);
  if (!filled) state.SkipWithError("no formula set in the program folder");
  return filled;
}

void FullRepaint(benchmark::State& state, int barWidth, bool smooth, const std::string& goal) {
  if (!Ready(state)) return;
  CConfig::GetInstance()->SetSwitch(CConfig::kSwitchSmoothLine, smooth ? 1 : 0);
  {
    Chart chart(barWidth);
    for (auto _ : state) {
      chart.wnd.ResetPaneTitles();
      UpdateWindow(chart.screen.screen.m_hWnd);
    }
    // The repainted chart, to compare and look at: VRM2_BENCH_PICTURE names the PNG (run one bench).
    if (const char* picture = std::getenv("VRM2_BENCH_PICTURE"))
      if (QWidget* widget = WidgetOfWindow(chart.screen.screen.m_hWnd)) widget->grab().save(QString::fromUtf8(picture));
    state.SetLabel(goal + "; " + std::to_string(chart.wnd.BarCount()) + " bars shown, bar width " +
                   std::to_string(chart.wnd.m_nBarWidth) + (smooth ? ", smooth lines" : "") + "; " +
                   chartbench::LineStandIn::Name());
  }
  CConfig::GetInstance()->SetSwitch(CConfig::kSwitchSmoothLine, 0);
}

void BM_KLineFullRepaint(benchmark::State& state) { FullRepaint(state, 5, false, "goal: below 4 ms per repaint"); }
void BM_KLineFullRepaint_BarWidth1(benchmark::State& state) { FullRepaint(state, 1, false, "goal: below 5 ms per repaint"); }
void BM_KLineFullRepaint_Smooth(benchmark::State& state) { FullRepaint(state, 5, true, "no goal"); }

void BM_KLineCrossHairMove(benchmark::State& state) {
  if (!Ready(state)) return;
  Chart chart(5);
  int k = 0;
  const int span = chart.wnd.BarCount() / 2;
  for (auto _ : state) {
    chart.MoveTo(span / 2 + (k++ % span));
    UpdateWindow(chart.screen.screen.m_hWnd);
  }
  state.SetLabel("goal: below 0.3 ms per move; one bar a move in the main pane, layer 2 only");
}

BENCHMARK(BM_KLineFullRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KLineFullRepaint_BarWidth1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KLineFullRepaint_Smooth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KLineCrossHairMove)->Unit(benchmark::kMicrosecond);

}  // namespace
