// The four-chart page as the main view builds it for the first-run choice of four charts (the
// daily K-line chart, the tick chart, the weekly K-line chart and the intraday chart) over the
// real stores, and the cross hair following the mouse over it: the work of the whole page per move.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/ChartBenchKit.h"
#include "chartview/KLineView.h"
#include "intraday/FenShiWnd.h"
#include "intraday/TickWnd.h"
#include "kline/KLineWnd.h"
#include "marketdata/State.h"
#include "platform/win/MessageQueue.h"
#include "shell/view/BusinessLayout.h"

namespace {

// The page of a 1920 x 1080 frame: less its title bar (30), tool bar and status bar (24 each), the
// quote board (400) on the left and the tick list (300) on the right.
constexpr int kPageWidth = 1920 - 400 - 300;
constexpr int kPageHeight = 1080 - 30 - 24 - 24;

bool PageReady(benchmark::State& state) {
  chartbench::EnsureApp();
  chartbench::UseLanguageTables();
  CMessageQueue::Instance().Open();
  // The running program's charts follow the stores once the main frame is up.
  CState::GetInstance()->SetCallbacksEnabled(true);
  static const bool filled = [] {
    if (!chartbench::FillStore(20000, 20240605u)) return false;
    // The daily and weekly charts' own series, ending where the minutes start.
    chartbench::FillPeriod(5, 3000, 11u, 1700000000u - 3000u * 86400u, 86400u);
    chartbench::FillPeriod(6, 1000, 13u, 1700000000u - 1000u * 604800u, 604800u);
    chartbench::FillIntradayDays();
    chartbench::FillTicks();
    return true;
  }();
  if (!filled) state.SkipWithError("no formula set in the program folder");
  return filled;
}

// Everything the last input left to do: posted messages, repaints of every window of the page and
// their copy to the top-level window.
void PageSettle() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

// The page: a host window the size of the frame's page, the first chart made as the main view
// makes it, and the three others by the layout, laid out; the cross cursor on in every chart.
struct ChartPage {
  CWnd host;
  CBusinessLayout layout;
  CKLineView* charts[4] = {};

  ChartPage() {
    // A new K-line chart starts from the settings of the last chart changed: without this, the
    // weekly chart of the previous run's page would turn this page's first chart weekly too. Each
    // page is built as on a fresh start.
    GetKLineWndShared().snapshot.clear();
    host.CreateEx(0, nullptr, u"page", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, kPageWidth, kPageHeight, nullptr,
                  0);
    layout.m_pHost = &host;
    layout.m_nPageProduct = chartbench::kCode;
    CKLineView* first = layout.CreateKLinePage(0, TRUE, chartbench::kCode, 1);
    layout.m_pFirstWnd = first;
    layout.m_pRoot = first;
    layout.BuildFourChartPage();
    layout.m_pRoot->Activate();
    layout.RecalcLayout(nullptr);
    int n = 0;
    for (auto& [id, wnd] : layout.m_registry)
      if (auto* chart = dynamic_cast<CKLineView*>(wnd); chart && n < 4) charts[n++] = chart;
    // The charts were made before they had their size: the stores' answers load them now, as
    // the broker's answers do in the running program.
    for (CKLineView* chart : charts) {
      if (!chart) continue;
      if (CKLineWnd* k = chart->GetKLineWnd()) k->UpdateData(-1, FALSE), k->m_bCrossCursor = TRUE;
      if (CFenShiWnd* f = chart->GetFenShiWnd()) f->UpdateData(chartbench::kCode, FALSE), f->m_bCrossCursor = TRUE;
      if (CTickWnd* t = chart->GetTickWnd()) t->UpdateData(chartbench::kCode, FALSE), t->m_bCrossCursor = TRUE;
    }
    for (int i = 0; i < 20; ++i) PageSettle();
  }
  ~ChartPage() {
    layout.RemoveAll();
    host.DestroyWindow();
    PageSettle();
  }
  // The top-left chart, the one the page was built from.
  CKLineView* FirstChart() const { return dynamic_cast<CKLineView*>(layout.m_pFirstWnd); }
};

// The mouse over shown bar k of the chart, at its close, as the pointer's event reaches the chart's
// screen in the running program.
void PageMoveTo(CKLineView* chart, int k) {
  CKLineWnd& w = *chart->GetKLineWnd();
  const int i = w.m_kline.windowStart + k;
  POINT at;
  chart->GetScreen()->ChildToHost(&at, &w, w.IndexToX(i) + w.m_nBarWidth / 2,
                                  RoundNearIntK(float(w.AxisToY(w.Bar(i).close, 0))));
  QWidget* screen = WidgetOfWindow(chart->GetScreen()->m_hWnd);
  const QPointF local(at.x, at.y);
  QMouseEvent move(QEvent::MouseMove, local, screen->mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(screen, &move);
}

void BM_FourChartPageCrossHairMove(benchmark::State& state) {
  if (!PageReady(state)) return;
  ChartPage page;
  CKLineView* chart = page.FirstChart();
  if (!chart || !chart->GetKLineWnd()->HasBars()) {
    state.SkipWithError("the first chart of the page shows no bars");
    return;
  }
  CKLineWnd& w = *chart->GetKLineWnd();
  const int span = std::max(w.BarCount() / 2, 1);
  int k = 0;
  PageMoveTo(chart, span / 2);
  PageSettle();
  for (auto _ : state) {
    PageMoveTo(chart, span / 2 + (k++ % span));
    PageSettle();
  }
  // The page as the last move left it, to look at: VRM2_BENCH_PICTURE names the PNG.
  if (const char* picture = std::getenv("VRM2_BENCH_PICTURE"))
    if (QWidget* widget = WidgetOfWindow(page.host.m_hWnd)) widget->grab().save(QString::fromUtf8(picture));
  RECT r;
  chart->GetClientRect(&r);
  state.SetLabel("goal: below 0.5 ms per move for the whole page; one bar a move over the first chart (" +
                 std::to_string(r.right) + " x " + std::to_string(r.bottom) + ", " + std::to_string(w.BarCount()) +
                 " bars shown) of a " + std::to_string(kPageWidth) + " x " + std::to_string(kPageHeight) + " page");
}

// The page's work may run on helper threads too: the process's CPU time is the figure.
BENCHMARK(BM_FourChartPageCrossHairMove)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

}  // namespace
