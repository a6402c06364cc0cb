// The drawn-line chart of each chart window: the K-line, intraday and tick windows seen through
// IDrawLineChart. Each reads the window its manager is bound to at the time of the call, so the
// view may bind the window after the manager was made.
#pragma once

#include "drawlines/DrawLineChart.h"

class CKLineWnd;
class CFenShiWnd;
class CTickWnd;

// One adaptor for every chart window: the members the windows answer alike are written once, a
// window's own answers are overloads in WndLineCharts.cpp.
template <class Wnd>
class WndLineChart : public IDrawLineChart {
 public:
  explicit WndLineChart(Wnd* const& wnd) : m_wnd(wnd) {}
  CVirtualWnd* Window() const override;
  CVirtualScreen* Screen() const override;
  int ProductId() const override;
  int PeriodCode() const override;
  RECT PlotRect(int pane) const override;
  bool IsRightOfData(int x) const override;
  double BarStep() const override;
  void CollectPoints(int x1, int x2, int kind, std::vector<POINT>& out) const override;
  double ValueAtY(int pane, int y) const override;
  CDC* BorrowLayerDC() const override;
  void ReturnLayerDC(CDC* dc) const override;
  int FirstIndex() const override;
  int DataCount() const override;
  double IndexToX(int index) const override;
  int XToIndex(int x) const override;
  std::int32_t TimeOf(int index) const override;
  bool PriceToY(float price, int pane, int* y) const override;
  int BarWidth() const override;
  int CountBarsBetween(std::int32_t from, std::int32_t to) const override;
  std::int32_t TimeByOffset(std::int32_t time, int n) const override;

 private:
  Wnd* const& m_wnd;
};

// Built once, in WndLineCharts.cpp.
extern template class WndLineChart<CKLineWnd>;
extern template class WndLineChart<CFenShiWnd>;
extern template class WndLineChart<CTickWnd>;

using KLineWndLineChart = WndLineChart<CKLineWnd>;
using FenShiWndLineChart = WndLineChart<CFenShiWnd>;
using TickWndLineChart = WndLineChart<CTickWnd>;
