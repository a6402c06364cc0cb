// The drawn-line chart of each chart window: the K-line, intraday and tick windows seen through
// IDrawLineChart. Each reads the window its manager is bound to at the time of the call, so the
// view may bind the window after the manager was made.
#pragma once

#include "drawlines/DrawLineChart.h"

class CKLineWnd;
class CFenShiWnd;
class CTickWnd;

class KLineWndLineChart : public IDrawLineChart {
 public:
  explicit KLineWndLineChart(CKLineWnd* const& wnd) : m_wnd(wnd) {}
  CVirtualWnd* Window() const override;
  CVirtualScreen* Screen() const override;
  int ProductId() const override;
  int PeriodCode() const override;

 private:
  CKLineWnd* const& m_wnd;
};

class FenShiWndLineChart : public IDrawLineChart {
 public:
  explicit FenShiWndLineChart(CFenShiWnd* const& wnd) : m_wnd(wnd) {}
  CVirtualWnd* Window() const override;
  CVirtualScreen* Screen() const override;
  int ProductId() const override;
  int PeriodCode() const override { return 0; }

 private:
  CFenShiWnd* const& m_wnd;
};

class TickWndLineChart : public IDrawLineChart {
 public:
  explicit TickWndLineChart(CTickWnd* const& wnd) : m_wnd(wnd) {}
  CVirtualWnd* Window() const override;
  CVirtualScreen* Screen() const override;
  int ProductId() const override;
  int PeriodCode() const override { return 0; }

 private:
  CTickWnd* const& m_wnd;
};
