// The drawn lines' hot paths: every mouse move over a chart pane hit-tests all of the pane's
// lines, and every layer-1 repaint draws them all.
#include <benchmark/benchmark.h>

#include "bench/ChartBenchKit.h"
#include "drawlines/DrawLineFile.h"
#include "drawlines/DrawLineTools.h"
#include "drawlines/FenShiDrawLine.h"
#include "platform/win/qt/Bitmap.h"
#include "tests/fakes/FakeDrawLineChart.h"

namespace {

// Both benchmarks select a full-size bitmap into a memory DC, build an engine over a fake chart
// and let FillShapes lay out the lines before timing starts. The layout and the mouse path come
// from modular arithmetic instead of a random source, so runs work on the same shapes and points.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A pane of `count` lines of every tool (texts and regressions included), spread over the plot.
void FillShapes(CFenShiDrawLine& engine, FakeDrawLineChart& chart, int count) {
  // The plot and its points are set before RefreshPlot, so the engine has them when the shapes are
  // added.
  chart.plot = {66, 13, kWidth - 66, kHeight - 6};
  for (int x = 66; x < kWidth - 66; x += 4) chart.points.push_back({x, 500 + (x * 7919) % 200});
  engine.RefreshPlot();
  const int tools[] = {0, 24, 1, 2, 3, 25, 4, 5, 7, 8, 10, 28, 11, 12, 14, 15, 19, 21, 22, 26, 27, 29};
  DrawLineShape text;
  text.text = u"Resistance 2,412.50";
  text.font.lfHeight = -12;
  for (int i = 0; i < count; ++i) {
    // Cycles through the 22 tools: 200 shapes use each one nine times and the first two once more.
    const int type = tools[i % int(std::size(tools))];
    // Starts stay within x 100 to 1699 and y 80 to 979; shape 13 starts at (203, 441).
    const int x = 100 + (i * 131) % 1600, y = 80 + (i * 97) % 900;
    engine.AddShape({x, y}, {x + 60 + i % 200, y - 40 + (i * 13) % 90}, type, RGB(255, 0, 255), type == 22, &text);
  }
}

void BM_LineHitTestMouseMove(benchmark::State& state) {
  chartbench::EnsureApp();
  ResetLineFamilyStates();
  FakeDrawLineChart chart;
  CDC layer;
  layer.CreateCompatibleDC(nullptr);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&layer, kWidth, kHeight);
  CBitmap* old = layer.SelectObject(&bitmap);
  chart.layerDC = &layer;
  CFenShiDrawLine engine(LineFamily::kIntraday, &chart, 0);
  FillShapes(engine, chart, 200);
  int x = 70, y = 20;
  for (auto _ : state) {
    // Each point follows from the last and stays within x 70 to 1849 and y 20 to 1059; the first
    // one tested is (477, 365).
    x = 70 + (x * 31 + 17) % (kWidth - 140);
    y = 20 + (y * 17 + 5) % (kHeight - 40);
    benchmark::DoNotOptimize(engine.HitTest(x, y));
  }
  // The bitmap is destroyed before the DC, being declared later, so it must be deselected first.
  layer.SelectObject(old);
}
BENCHMARK(BM_LineHitTestMouseMove);

void BM_LineDrawFiftyShapes(benchmark::State& state) {
  chartbench::EnsureApp();
  FakeDrawLineChart chart;
  CDC layer;
  layer.CreateCompatibleDC(nullptr);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&layer, kWidth, kHeight);
  CBitmap* old = layer.SelectObject(&bitmap);
  CFenShiDrawLine engine(LineFamily::kIntraday, &chart, 0);
  FillShapes(engine, chart, 50);
  for (auto _ : state) engine.DrawAll(&layer);
  layer.SelectObject(old);
}
BENCHMARK(BM_LineDrawFiftyShapes)->Unit(benchmark::kMillisecond);

}  // namespace
