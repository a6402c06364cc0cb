// IDrawLineChart: what the drawn-line managers and line-tool engines of one pane ask of the chart
// the pane belongs to. The running program binds the K-line, intraday and tick windows
// (WndLineCharts.h). The running program binds every member; fakes live in tests/fakes.
#pragma once

class CVirtualWnd;
class CVirtualScreen;

class IDrawLineChart {
 public:
  virtual ~IDrawLineChart() = default;

  // The chart window (null until the view binds one) and the screen that hosts it (null while
  // the window is not shown on one).
  virtual CVirtualWnd* Window() const = 0;
  virtual CVirtualScreen* Screen() const = 0;
  // What names a pane's file: the product shown and, on the K-line chart, the period code (0 on
  // the others).
  virtual int ProductId() const = 0;
  virtual int PeriodCode() const = 0;
};
