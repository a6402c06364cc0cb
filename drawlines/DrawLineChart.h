// IDrawLineChart: what the drawn-line managers and line-tool engines of one pane ask of the chart
// the pane belongs to. The running program binds the K-line, intraday and tick windows
// (WndLineCharts.h). The running program binds every member; fakes live in tests/fakes.
#pragma once

#include <vector>

#include "platform/win/qt/GdiTypes.h"

class CDC;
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

  // --- what the line-tool engine of a pane asks (the chart window's pixels)
  // The pane's plot rectangle, edges included.
  virtual RECT PlotRect(int pane) const = 0;
  // Whether x lies right of the chart's last data point (fans are not drawn from there).
  virtual bool IsRightOfData(int x) const = 0;
  // Pixels per data point (minute, tick or bar).
  virtual double BarStep() const = 0;
  // Appends (x, y) of every data point from the one at x1 up to the one before x2: kind 1 the
  // price the regression fits, 2 the upper and 3 the lower extreme.
  virtual void CollectPoints(int x1, int x2, int kind, std::vector<POINT>& out) const = 0;
  // The value at height y of the pane's axis, for the level tools' price labels.
  virtual double ValueAtY(int pane, int y) const = 0;
  // A DC of the chart's layer 1 for measuring texts (null when the chart is not on a screen);
  // every DC lent is given back.
  virtual CDC* BorrowLayerDC() const = 0;
  virtual void ReturnLayerDC(CDC* dc) const = 0;
};
