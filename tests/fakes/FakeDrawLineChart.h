// FakeDrawLineChart: a chart for the drawn-line tests: a plain light-weight window that answers
// what the managers and engines ask with the values a test sets.
#pragma once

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
  // A linear axis from valueMin at the plot's bottom to valueMax at its top.
  double ValueAtY(int, int y) const override {
    return valueMin + double(plot.bottom - y) / double(plot.bottom - plot.top) * (valueMax - valueMin);
  }
  CDC* BorrowLayerDC() const override {
    if (layerDC) ++lent;
    return layerDC;
  }
  void ReturnLayerDC(CDC*) const override { --lent; }

  CVirtualScreen* screen = nullptr;
  int productId = 7;
  int periodCode = 0;
  RECT plot{66, 113, 934, 500};
  int lastDataX = 1 << 30;
  double barStep = 8.0;
  std::vector<POINT> points, highs, lows;
  double valueMin = 0, valueMax = 100;
  CDC* layerDC = nullptr;
  mutable int collects = 0;
  mutable int lent = 0;
};
