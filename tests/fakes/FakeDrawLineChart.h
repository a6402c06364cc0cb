// FakeDrawLineChart: a chart for the drawn-line tests: a plain light-weight window that answers
// what the managers and engines ask with the values a test sets.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "chartwnd/VirtualWnd.h"
#include "drawlines/DrawLineChart.h"

class FakeDrawLineChart : public CVirtualWnd, public IDrawLineChart {
 public:
  CVirtualWnd* Window() const override { return const_cast<FakeDrawLineChart*>(this); }
  CVirtualScreen* Screen() const override { return screen; }
  int ProductId() const override { return productId; }
  int PeriodCode() const override { return periodCode; }

  RECT PlotRect(int) const override { return plot; }
  bool IsRightOfData(int x) const override { return x > lastDataX; }
  double BarStep() const override { return barStep; }
  // The scripted points from the one at x1 (its x at or right of x1) to the one before x2; the
  // upper and lower kinds take `highs` and `lows` when set, else the same points.
  void CollectPoints(int x1, int x2, int kind, std::vector<POINT>& out) const override {
    ++collects;
    const std::vector<POINT>& from = kind == 2 && !highs.empty() ? highs : kind == 3 && !lows.empty() ? lows : points;
    for (const POINT& p : from)
      if (p.x >= x1 && p.x < x2) out.push_back(p);
  }
  // A linear axis from valueMin at the plot's bottom to valueMax at its top, unless `valueAt`
  // answers.
  double ValueAtY(int pane, int y) const override {
    if (valueAt) return valueAt(pane, y);
    return valueMin + double(plot.bottom - y) / double(plot.bottom - plot.top) * (valueMax - valueMin);
  }
  CDC* BorrowLayerDC() const override {
    if (layerDC) ++lent;
    return layerDC;
  }
  void ReturnLayerDC(CDC*) const override { --lent; }

  // The data: `times` holds every stored data point (the K-line store too), indices first ..
  // first + count - 1 are visible; x of index i is axisLeft + (i - first) * barStep.
  int FirstIndex() const override { return first; }
  int DataCount() const override { return count; }
  double IndexToX(int index) const override { return axisLeft + (index - first) * barStep; }
  int XToIndex(int x) const override {
    const double i = (x - axisLeft) / barStep;
    double n = std::floor(i);
    if (i - n > 0.99) n += 1;
    return int(n) + first;
  }
  std::int32_t TimeOf(int index) const override {
    return index >= 0 && index < int(times.size()) ? times[std::size_t(index)] : 0;
  }
  // A linear axis, the inverse of ValueAtY, rounded to the nearest row.
  bool PriceToY(float price, int, int* y) const override {
    if (!std::isfinite(price)) return false;
    *y = int(std::lround(plot.bottom - (price - valueMin) / (valueMax - valueMin) * (plot.bottom - plot.top)));
    return true;
  }
  int BarWidth() const override { return barWidth; }
  int CountBarsBetween(std::int32_t from, std::int32_t to) const override {
    const int a = StoreIndex(from), b = StoreIndex(to);
    return a < 0 || b < 0 || a > b ? -1 : b - a;
  }
  std::int32_t TimeByOffset(std::int32_t time, int n) const override {
    const int a = StoreIndex(time);
    if (a < 0) return time;
    return times[std::size_t(std::clamp(a + n, 0, int(times.size()) - 1))];
  }
  int StoreIndex(std::int32_t time) const {
    const auto it = std::find(times.begin(), times.end(), time);
    return it == times.end() ? -1 : int(it - times.begin());
  }

  std::vector<std::int32_t> times;
  int first = 0;
  int count = 0;
  int axisLeft = 66;
  int barWidth = 0;
  CVirtualScreen* screen = nullptr;
  int productId = 7;
  int periodCode = 0;
  RECT plot{66, 113, 934, 500};
  int lastDataX = 1 << 30;
  double barStep = 8.0;
  std::vector<POINT> points, highs, lows;
  double valueMin = 0, valueMax = 100;
  std::function<double(int, int)> valueAt;
  CDC* layerDC = nullptr;
  mutable int collects = 0;
  mutable int lent = 0;
};
