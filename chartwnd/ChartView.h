// IChartView: what the chart chrome (title bar, indicator strip, side panels) asks of the view
// that hosts its screen. The K-line view implements it beside its CWnd; the chrome finds it as
// the window object of its screen's parent window (FindChartView).
#pragma once

#include <vector>

#include "platform/win/String.h"
#include "platform/win/qt/Wnd.h"

class CVirtualScreen;

class IChartView {
 public:
  virtual ~IChartView() = default;

  // 0 K-line, 1 intraday, 2 tick, 3 the view's fourth mode.
  virtual int GetDisplayMode() const = 0;
  // The K-line chart's period kind (the configuration's period codes); 0 for a view without a
  // K-line chart.
  virtual int GetPeriodKind() const = 0;
  // The mode the view left at its last switch; -1 before any (Escape returns to it).
  virtual int GetPreviousDisplayMode() const = 0;
  virtual int GetProductId() const = 0;
  // The view's chart page (1..4): selects "Chart1".."Chart4" of the user's settings.
  virtual int GetChartNumber() const = 0;
  // TRUE while the view follows the product shown elsewhere (the link button).
  virtual BOOL GetLinkage() const = 0;
  // Shows the chart of that mode (0..2) and re-lays out the title bar.
  virtual void SwitchChartMode(int mode) = 0;
  // Shows the product; colour 0 keeps the view's colour.
  virtual void ChangeProduct(int productId, COLORREF colour) = 0;
  // Applies a drawing style command (33471..33480) to the K-line chart.
  virtual void SetKlineTypeByCommand(UINT command) = 0;
  // The price-line switches the settings menu checks: the buy-price (ask) line of 40012, the
  // sell-price (bid) line of 40013, the average-price lines of 40015, the trade lines of 40023.
  virtual BOOL IsAskLineShown() const = 0;
  virtual BOOL IsBidLineShown() const = 0;
  virtual BOOL IsAveragePriceLineShown() const = 0;
  virtual BOOL IsTradeLineShown() const = 0;
  // What the chart windows hand to the view that hosts them: Enter's turn to the next chart,
  // Page Up and Down's previous and next product, the right button's context menu, and Escape
  // when the chart has nothing of its own to undo.
  virtual void ToggleChartMode() = 0;
  virtual void StepProduct(BOOL forward) = 0;
  virtual void ShowContextMenu() = 0;
  virtual void LeaveChartByEscape() = 0;
  // The indicators offered on the intraday and on the tick chart.
  virtual std::vector<CString> GetIntradayIndicatorNames() const = 0;
  virtual std::vector<CString> GetTickIndicatorNames() const = 0;
};

// The view of the screen's parent window and that window itself; both null when the parent is
// no chart view (or there is no screen).
IChartView* FindChartView(const CVirtualScreen* screen);
CWnd* FindChartViewWnd(const CVirtualScreen* screen);
