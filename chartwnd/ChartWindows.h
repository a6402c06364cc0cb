// The operations of the chart windows (K-line, intraday, tick) that the chart chrome calls. The
// chart windows are CVirtualWnd objects that implement these as a second base; the title bar
// and the indicator strip reach them through the pointers their view hands over.
#pragma once

#include <vector>

#include "platform/win/String.h"

class IKLineChart {
 public:
  virtual ~IKLineChart() = default;
  // Toward older or newer bars by half a page (newer: not when already at the newest).
  virtual void ScrollHalfPageLeft() = 0;
  virtual void ScrollHalfPageRight() = 0;
  // Bars 2 pixels wider (up to 65, only with more than 10 bars) or narrower (down to 1).
  virtual void ZoomIn() = 0;
  virtual void ZoomOut() = 0;
  // Sets the period kind; takeCustomCount applies the stored count of a custom period.
  virtual void SetPeriod(int periodKind, BOOL takeCustomCount) = 0;
  virtual int GetPeriodKind() const = 0;
  // The overlay indicators of the main chart, and the indicator of the selected sub-pane ("" none).
  virtual std::vector<CString> CopyMainIndicators() const = 0;
  virtual CString GetSelectedIndicatorName() const = 0;
  // Puts the named indicator into the chart; removes a named overlay.
  virtual void SelectIndicator(const CString& name) = 0;
  virtual void RemoveMainIndicator(const CString& name) = 0;
  // The strip's active tab changed (1 = second tab).
  virtual void NotifyStripChanged(int tab) = 0;
  // The main chart plus the shown sub-panes.
  virtual int GetVisiblePaneCount() const = 0;
};

class IIntradayChart {
 public:
  virtual ~IIntradayChart() = default;
  virtual CString GetSelectedIndicatorName() const = 0;
  // Into the selected (or first) sub-pane, computed and redrawn.
  virtual void SetSubChartIndicator(const CString& name) = 0;
  virtual void RemoveMainIndicator(const CString& name) = 0;
  virtual int GetVisiblePaneCount() const = 0;
};

class ITickChart {
 public:
  virtual ~ITickChart() = default;
  // One window of older or newer ticks.
  virtual void ScrollPageLeft() = 0;
  virtual void ScrollPageRight() = 0;
  // The tick step doubled (in) or halved (out), within the chart's limits.
  virtual void ZoomIn() = 0;
  virtual void ZoomOut() = 0;
  virtual CString GetSelectedIndicatorName() const = 0;
  virtual void SetSubChartIndicator(const CString& name) = 0;
  virtual int GetVisiblePaneCount() const = 0;
};
