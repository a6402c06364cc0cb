// IDrawLineChart: what the drawn-line managers and line-tool engines of one pane ask of the chart
// the pane belongs to. The running program binds the K-line, intraday and tick windows
// (WndLineCharts.h). The running program binds every member; fakes live in tests/fakes.
#pragma once

#include <cstdint>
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

  // --- the data the coordinate rules read (the chart's own indices: bars, minutes or ticks)
  // The first visible data point and how many are visible (the intraday chart shows the whole
  // day: 0 and its minute points); no data when the count is not positive.
  virtual int FirstIndex() const = 0;
  virtual int DataCount() const = 0;
  // The x of a data point and the data point under x (K-line and tick).
  virtual double IndexToX(int index) const = 0;
  virtual int XToIndex(int x) const = 0;
  // The time of a data point (seconds since 1970 UTC).
  virtual std::int32_t TimeOf(int index) const = 0;
  // The pixel row of a price on a pane's axis; false when the axis cannot show it.
  virtual bool PriceToY(float price, int pane, int* y) const = 0;
  // The K-line bar width (0 on the other charts).
  virtual int BarWidth() const = 0;
  // The K-line store of the chart's product and period: steps from the bar at `from` to the bar
  // at `to` (-1 when either is not stored or from is later), and the time of the bar n bars from
  // the bar at `time` (stopping at either end; `time` itself when its bar is not stored).
  virtual int CountBarsBetween(std::int32_t from, std::int32_t to) const = 0;
  virtual std::int32_t TimeByOffset(std::int32_t time, int n) const = 0;
};
