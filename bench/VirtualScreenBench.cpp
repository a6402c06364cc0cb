// The chart screen's hot path: the cursor moves over a full-screen chart and only the cross-hair
// layer is repainted (copied up from the layer below under the dirty area, then the top layer
// to the window).
#include <benchmark/benchmark.h>

#include "bench/BenchApp.h"

#include <QApplication>

#include <cstdlib>

#include "chartwnd/VirtualScreen.h"
#include "platform/win/MessageQueue.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

class Chart : public CVirtualWnd {
 public:
  void Create(CVirtualScreen*, int w, int h) override { width = w, height = h; }
  void Draw(int layer, CDC* dc) override {
    if (layer == 0) {
      dc->FillSolidRect(0, 0, width, height, RGB(18, 20, 26));
      for (int x = 0; x < width; x += 8) dc->FillSolidRect(x, 300 + (x * 7919) % 400, 5, 40, RGB(230, 60, 60));
    } else if (layer == 1) {
      dc->MoveTo(0, height - 1);
      dc->LineTo(width - 1, 0);
    } else if (layer == 2) {
      dc->FillSolidRect(cross.x, 0, 1, height, RGB(255, 255, 255));
      dc->FillSolidRect(0, cross.y, width, 1, RGB(255, 255, 255));
    }
  }
  // Marks the cross-hair's lines dirty on layer 2 (before and after it moves).
  void InvalidateCross(CVirtualScreen& screen) {
    RECT v{cross.x, 0, cross.x + 1, height}, h{0, cross.y, width, cross.y + 1};
    screen.InvalidateChild(2, this, &v);
    screen.InvalidateChild(2, this, &h);
  }
  int width = 0, height = 0;
  POINT cross{100, 100};
};

void BM_CursorMoveRepaint(benchmark::State& state) {
  benchapp::EnsureApp();
  CWnd host;
  host.CreateEx(0, nullptr, u"host", WS_POPUP, 0, 0, kWidth, kHeight, nullptr, 0);
  CVirtualScreen screen;
  screen.CreateScreen(&host, RECT{0, 0, kWidth, kHeight}, 1);
  for (int layer : {0, 1, 2}) screen.AddLayer(layer);
  Chart chart;
  screen.AddChild(&chart, nullptr, TRUE, RECT{0, 0, kWidth, kHeight});
  UpdateWindow(screen.m_hWnd);
  int step = 0;
  for (auto _ : state) {
    chart.InvalidateCross(screen);
    ++step;
    chart.cross = POINT{100 + (step * 13) % 1700, 100 + (step * 7) % 900};
    chart.InvalidateCross(screen);
    UpdateWindow(screen.m_hWnd);
  }
  state.SetLabel("one cross-hair move on 1920x1080 with 3 layers");
  PumpMessages();
}
BENCHMARK(BM_CursorMoveRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace
