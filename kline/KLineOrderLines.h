// CKLineOrderLines: the user's trades drawn over a K-line window's main pane: a line per open
// position and pending order of the chart's product, dashed lines for their stop-loss and
// take-profit, the two average-price lines and the price tags on the value axis. One per K-line
// view; the window paints it on layers 1 and 2, the view and the trading side's change notices
// rebuild or patch it.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>

#include "platform/panelix/ImageObj.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/DC.h"

class CKLineWnd;
class CToolTipCtrl;
struct VRM2_CHICANG_INDENT;
struct VRM2_DATA_ORDER;

// One line. Stop-loss and take-profit lines copy direction, id, volume and ordering key from
// their main line.
struct OrderLineItem {
  WORD direction = 0;  // 1 buy, anything else drawn as sell
  WORD kind = 0;       // OrderLineKind
  DWORD id = 0;        // position id or order id
  double volume = 0;
  int labelPos = 0;    // 0 left, 1 centre, 2 right
  float labelRatio = 0;  // anchor as a fraction of the plot width, with `custom`
  BYTE custom = 0;     // the label anchor was placed by dragging
  double price = 0;
  std::uint64_t orderKey = 0;  // the trading record's ordering value
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  RECT label{};        // the label box as last drawn
  BYTE preview = 0;    // only on temporary copies drawn as a drag preview
};

// Line kinds; 3 and 7 only select every line of a position or an order in change notices.
enum OrderLineKind : WORD {
  kOrderLinePosition = 0,
  kOrderLinePositionStopLoss = 1,
  kOrderLinePositionTakeProfit = 2,
  kOrderLinePositionRecord = 3,
  kOrderLinePending = 4,
  kOrderLinePendingStopLoss = 5,
  kOrderLinePendingTakeProfit = 6,
  kOrderLinePendingRecord = 7,
};

// The average open price of one side of the product.
struct OrderLineAverage {
  WORD direction = 0;  // 1 buy, 2 sell
  double volume = 0;
  int labelPos = 0;
  double price = 0;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  RECT label{};
};

class CKLineOrderLines;

// What every chart's order lines share: the cursors and images loaded once with the main view,
// the line the mouse has armed, and the drag cancel that the dragging code installs (null
// until then). Tests reset it.
struct OrderLineShared {
  HCURSOR hover = nullptr, move = nullptr, select = nullptr;
  CImageObj frame[2];      // white skin, black skin
  CImageObj setIcon;       // image 0 normal, 1 hovered
  CImageObj frameMove[2];  // white skin, black skin
  OrderLineItem armed;
  std::function<void(CKLineOrderLines&)> cancelDrag;
};

class CKLineOrderLines {
 public:
  static constexpr COLORREF kLineColour = RGB(236, 122, 0);
  static constexpr COLORREF kPreviewColour = RGB(255, 0, 255);
  static constexpr COLORREF kAverageColour = RGB(255, 128, 192);
  static constexpr COLORREF kBuyTagColour = RGB(224, 77, 77);
  static constexpr COLORREF kSellTagColour = RGB(58, 113, 144);

  // Reads the three switches of [ChartParas]; no lines until the first reload.
  CKLineOrderLines();
  virtual ~CKLineOrderLines();
  CKLineOrderLines(const CKLineOrderLines&) = delete;
  CKLineOrderLines& operator=(const CKLineOrderLines&) = delete;

  // The class-wide holder; ResetShared frees and zeroes it.
  static OrderLineShared& Shared();
  static void ResetShared();
  // The cursors and images, loaded when the main view is created and freed when it goes; a
  // missing file leaves a null cursor or an empty image.
  static void LoadResources();
  static void FreeResources();

  // The position-line switch = the chart slot's "JYX" flag, the current switch its default; the
  // slot is the one SetShowDealLine writes.
  virtual void LoadDealLineSetting(int chartSlot);
  // Sets the position-line switch, reloads the owner's product and stores "JYX" of the slot.
  void SetShowDealLine(BOOL on);
  // Rebuilds every line of product `code` from the trading store (no repaint).
  virtual void Reload(int code);
  // Reload, then the owner repaints the lines and their axis tags.
  void ReloadAndRepaint(int code);
  // One record of product `code` changed: selector 3 a position, 7 an order; change 0 removed,
  // 1 added, 2 updated. The averages follow and layer 1 of the owner is invalidated.
  void OnTradeChange(DWORD id, WORD selector, WORD change, int code);
  // The buy and sell averages of product `code` from its totals (zero without them).
  void RecomputeAverages(int code);

  // Layer 1 (the lines), layer 2 (the axis tags) and the overlay pass of the owner window.
  virtual void DrawLines(CDC* dc);
  virtual void DrawAxisTags(CDC* dc);
  virtual void DrawOverlay(CDC* dc) {}
  // One line in `colour`; a preview copy carries its own y and is drawn by XOR.
  void DrawLine(CDC* dc, OrderLineItem* line, COLORREF colour, BOOL preview);
  // The average line of a side (0 buy, 1 sell); nothing below 0.001 lots.
  void DrawAverageLine(CDC* dc, int side);
  // Text in `colour` combined onto the DC by XOR at (x, y), clipped to the plot.
  void DrawXorText(CDC* dc, const CString& text, int x, int y, COLORREF colour);

  // The label's tag: stop-loss or take-profit by kind, else the side (1 buy, else sell).
  static CString TagText(WORD direction, WORD kind);

  // Mouse events offered before the window acts: TRUE when the order lines took the event.
  virtual BOOL OnLButtonDown(int x, int y) { return FALSE; }
  virtual BOOL OnLButtonUp(int x, int y) { return FALSE; }
  virtual BOOL OnMouseMove(int x, int y) { return FALSE; }
  virtual BOOL OnRButtonUp(int x, int y) { return FALSE; }
  virtual BOOL OnSetCursor(int x, int y) { return FALSE; }
  virtual void OnMouseEnter() {}
  virtual void OnMouseLeave() {}
  // Both skins' images are loaded at start and chosen at each paint: nothing to do.
  virtual void OnSkinChanged() {}

  const std::list<std::unique_ptr<OrderLineItem>>& Lines() const { return m_lines; }

  CKLineWnd* m_pOwner = nullptr;
  CToolTipCtrl* m_pToolTip = nullptr;  // the view's
  int m_nDigits = 5;                   // the product's price digits, for the average labels
  OrderLineAverage m_buyAverage, m_sellAverage;
  BOOL m_bShowDealLine = FALSE;
  BOOL m_bShowAverageLine = FALSE;
  BOOL m_bShowConsignLine = FALSE;
  RECT m_plot{};  // written at every layer-1 paint, read by the hit tests
  int m_nProductId = 0;  // the code last reloaded
  int m_nReloads = 0;
  int m_nChartSlot = 0;  // Chart1..Chart4 of the hosting view, 0 before it said

  // The mouse's state, used by the dragging code.
  POINT m_ptPress{}, m_ptLast{};
  BOOL m_bArmed = FALSE;
  BOOL m_bDragging = FALSE;  // a line is carried (the value tag follows it past the bars)
  BOOL m_bHandlesShown = FALSE;
  BOOL m_bPreviewDrawn = FALSE;
  BOOL m_bLabelMove = FALSE;
  BOOL m_bOverHandle = FALSE;
  int m_nClicks = 0;
  WORD m_nHoverKind = 0;
  DWORD m_nHoverId = 0;
  OrderLineItem m_armedCopy;

 protected:
  using LineList = std::list<std::unique_ptr<OrderLineItem>>;
  // The main, stop-loss and take-profit lines of a position row or an order of the product,
  // appended to `out` (nothing for another product).
  void BuildPositionLines(const VRM2_CHICANG_INDENT& row, int code, LineList& out) const;
  void BuildOrderLines(const VRM2_DATA_ORDER& order, int code, LineList& out) const;
  // Appends the record's lines from the store (a missing record adds nothing).
  void AddLines(DWORD id, WORD selector, int code, LineList& out) const;
  // Moves the record's lines out of the list into `removed` (or frees them).
  void RemoveLines(DWORD id, WORD selector, LineList* removed = nullptr);
  // The y of a price on the main pane; false when it cannot be drawn.
  bool PriceToY(double price, int* y) const;
  void Invalidate(int layer) const;

  LineList m_lines;
};
