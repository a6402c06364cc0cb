// The K-line chart's hot path: painting the main pane of a full-screen window (candles and the
// tower chart), and the partial repaint after a quote changed only the newest bar.
#include <benchmark/benchmark.h>

#include "bench/BenchApp.h"

#include <QApplication>

#include <algorithm>
#include <cstdlib>

#include "chartbase/KLineDataPort.h"
#include "chartwnd/VirtualScreen.h"
#include "kline/KLineWnd.h"
#include "platform/win/MessageQueue.h"

namespace {

// Times repaints of a K-line chart on a full-HD virtual screen, fed from memory. BenchStore
// generates the bars and binds itself as the data port, and PaintChart hosts a chart on a layered
// screen, loads it and paints once before timing starts. Each iteration then either resets the
// pane titles or changes the newest bar and updates the data, and UpdateWindow does the painting
// inside the timed loop.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kCode = 0x313031;

// 3000 day bars of a random walk; every read is the newest window.
class BenchStore : public IKLineDataPort {
 public:
  BenchStore() {
    float price = 2000;
    for (int i = 0; i < 3000; ++i) {
      KLineBar b;
      b.time = 1000000000u + std::uint32_t(i) * 86400u;
      // Lies between -20 and 20. Any 41 bars in a row take each value once and sum to zero, so the
      // walk returns to 2000 every 41 bars. Bar 0 moves by -20 and closes at 1980, with high 2005
      // and low 1975.
      const float move = float((i * 7919) % 41 - 20);
      b.open = price;
      b.close = price + move;
      b.high = std::max(b.open, b.close) + 5;
      b.low = std::min(b.open, b.close) - 5;
      b.volume = 100;
      bars.push_back(b);
      price = b.close;
    }
    BindKLineDataPort(this);
  }
  ~BenchStore() override { BindKLineDataPort(nullptr); }
  // Expects num as a negative count of bars back from the newest; the code and start time are
  // ignored. The bars are placed against the end of the buffer: with 3000 stored bars the capacity
  // is 4000, so num = -500 fills slots 3500 to 3999 and windowStart is 3500.
  bool GetOneKLine(int, int, std::uint32_t, int num, KLineResult* out, RequestSlot*, bool, int, int, bool) override {
    const int n = std::min(-num, int(bars.size()));
    if (out->capacity < int(bars.size()) + 1000) {
      // One slot more than the capacity recorded, so the index just past the newest bar is still
      // inside the vector.
      out->bars.assign(bars.size() + 1001, KLineBar{});
      out->capacity = int(bars.size()) + 1000;
    }
    const int start = out->capacity - n;
    std::copy(bars.end() - n, bars.end(), out->bars.begin() + start);
    out->windowStart = out->firstValid = start;
    out->count = out->total = n;
    out->atNewest = 1;
    // Starting values for the scan below; they give way to the first bar because prices here stay
    // far above 0 and below 1e6.
    out->maxHigh = 0, out->minLow = 1e6f;
    for (int i = start; i < start + n; ++i) {
      out->maxHigh = std::max(out->maxHigh, out->bars[std::size_t(i)].high);
      out->minLow = std::min(out->minLow, out->bars[std::size_t(i)].low);
    }
    return true;
  }
  bool RunFormula(const CString&, const KLineBar*, int, int, int, int, int, IndicatorResultSet*) override { return false; }
  const CFormularContent* FindFormula(const CString&) override { return nullptr; }
  const CFormularContent* GetFirstFormula() override { return nullptr; }
  std::vector<KLineFormulaEntry> CopyFormulaList() override { return {}; }
  // Derived from the newest bar, so a close changed by PaintChart shows in the market price too.
  bool GetOneMarket(int, MarketItem* out) override {
    out->last = bars.back().close;
    out->buyPrice = out->last + 0.5f;
    out->sellPrice = out->last - 0.5f;
    return true;
  }
  bool GetOneDict(int, CodeDictItem*) override { return false; }
  bool GetPeriodMarkers(int, std::vector<int>*) override { return false; }
  int GetSymbolDigits(int) override { return 2; }
  void CancelMarketRequest(int, DWORD, int) override {}
  std::vector<KLineBar> bars;
};

// The store is declared first and so destroyed last, which keeps the data port bound until the
// chart and the screen are gone.
void PaintChart(benchmark::State& state, int klineType, bool partial) {
  benchapp::EnsureApp();
  BenchStore store;
  CWnd host;
  host.CreateEx(0, nullptr, u"host", WS_POPUP, 0, 0, kWidth, kHeight, nullptr, 0);
  CVirtualScreen screen;
  screen.CreateScreen(&host, RECT{0, 0, kWidth, kHeight}, 1);
  for (int layer : {0, 1, 2}) screen.AddLayer(layer);
  {
    // The inner block ends the chart's life before the remaining messages are pumped.
    CKLineWnd chart;
    screen.AddChild(&chart, nullptr, TRUE, RECT{0, 0, kWidth, kHeight});
    chart.m_nKlineType = klineType;
    chart.SetActive(TRUE);
    chart.SetProduct(kCode, FALSE);
    chart.UpdateData(kCode, FALSE);
    UpdateWindow(screen.m_hWnd);
    int step = 0;
    for (auto _ : state) {
      if (partial) {
        // The close cycles through open, open + 1 and open + 2. This stays inside the bar's high
        // and low, which lie at least 5 beyond the open, so neither needs changing.
        store.bars.back().close = store.bars.back().open + float(step++ % 3);
        chart.UpdateData(kCode, FALSE);
      } else {
        chart.ResetPaneTitles();
      }
      UpdateWindow(screen.m_hWnd);
    }
    state.SetLabel(std::to_string(chart.m_kline.count) + " bars on 1920x1080");
    screen.DestroyWindow();
  }
  PumpMessages();
}

void BM_FullPaintCandles(benchmark::State& state) { PaintChart(state, 0, false); }
void BM_FullPaintTower(benchmark::State& state) { PaintChart(state, 2, false); }
void BM_NewestBarRepaint(benchmark::State& state) { PaintChart(state, 0, true); }
BENCHMARK(BM_FullPaintCandles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullPaintTower)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NewestBarRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace
