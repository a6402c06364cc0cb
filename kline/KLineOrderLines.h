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
class CMenu;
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
// the line the mouse has armed last (in any view), the drag cancel (installed by the first
// order lines made) and the last tool-tip text. Tests reset it.
struct OrderLineShared {
  HCURSOR hover = nullptr, move = nullptr, select = nullptr;
  CImageObj frame[2];      // white skin, black skin
  CImageObj setIcon;       // image 0 normal, 1 hovered
  CImageObj frameMove[2];  // white skin, black skin
  OrderLineItem armed;
  std::function<void(CKLineOrderLines&)> cancelDrag;
  CString lastTip;  // the order lines' last tool-tip text, in every view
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

  // Layer 1 (the lines), layer 2 (the axis tags) and the overlay pass of the owner window; the
  // overlay pass draws the carried line's preview and the armed line's handles again (NOT-XOR)
  // over the freshly painted window.
  virtual void DrawLines(CDC* dc);
  virtual void DrawAxisTags(CDC* dc);
  virtual void DrawOverlay(CDC* dc);
  // One line in `colour`; a preview copy carries its own y and is drawn by XOR.
  void DrawLine(CDC* dc, OrderLineItem* line, COLORREF colour, BOOL preview);
  // The average line of a side (0 buy, 1 sell); nothing below 0.001 lots.
  void DrawAverageLine(CDC* dc, int side);
  // Text in `colour` combined onto the DC by XOR at (x, y), clipped to the plot.
  void DrawXorText(CDC* dc, const CString& text, int x, int y, COLORREF colour);

  // The label's tag: stop-loss or take-profit by kind, else the side (1 buy, else sell).
  static CString TagText(WORD direction, WORD kind);

  // --- the mouse (window coordinates; the window offers each event before it acts)
  // A move: the set icon under the pointer lights up; off a carry, a line within 2 px arms
  // (handles, tool tip); while carrying, the preview or the label follows. TRUE while armed or
  // carrying; FALSE without an overlay DC.
  virtual BOOL OnMouseMove(int x, int y);
  // A press: on a set icon (not armed) its menu; armed, an even click counter picks the line up
  // (a handle: the label only; a position line itself stays), an odd one drops it: the trading
  // side's modify dialog opens with the new price. TRUE when the press was taken.
  virtual BOOL OnLButtonDown(int x, int y);
  // Armed and not carrying: the lines repaint; TRUE while armed.
  virtual BOOL OnLButtonUp(int x, int y);
  // Armed: cancels the carry (a moved label goes back) and answers TRUE, so no context menu opens.
  virtual BOOL OnRButtonUp(int x, int y);
  // The label-move, carry or hover cursor; FALSE when none applies.
  virtual BOOL OnSetCursor(int x, int y);
  // While carrying, the pointer is confined to the plot again.
  virtual void OnMouseEnter();
  // The confinement ends and the lit set icon goes out.
  virtual void OnMouseLeave();

  // --- the parts of the interaction
  // The first line of the list within 2 px of y, from its label anchor rightwards, with its price
  // in the band; only for a point in the plot (edges included). It becomes the shared armed line.
  OrderLineItem* HitTestLine(int x, int y);
  // The first line (or the buy, then the sell average) whose set icon holds the point (right and
  // bottom edges excluded).
  OrderLineItem* HitTestSetIcon(int x, int y);
  OrderLineAverage* HitTestAverageIcon(int x, int y);
  // The first line of the list with that id and kind; null when gone.
  OrderLineItem* FindLine(DWORD id, WORD kind);
  // Handle 0 just right of the label anchor, handle 1 near the plot's right edge.
  static RECT GetOrderLineHandleRect(const OrderLineItem& line, int handle);
  // Both handles as 1-px frames in the line colour, clipped to the plot (one when they coincide).
  void DrawHandles(CDC* dc, const OrderLineItem& line);
  // The tool tip of the view for the armed line at (x, y): 33475 on a handle, 33466 on a line
  // other than a position, else none; the control changes only with the text.
  void UpdateToolTip(BOOL show, int x, int y);
  // Two or more movable lines under the press: the user picks one (it becomes the armed line);
  // false when the menu was dismissed (the carry is cancelled).
  bool ChooseLineAt(int x, int y);
  // The set icon's menu of a line and the label menu of an average.
  void ShowLineMenu(const OrderLineItem& line);
  void ShowAverageLabelMenu(OrderLineAverage& average);
  // Appends "<position or order>|<side>|<volume>|#<id>" as item `id`.
  static void AddLineChoiceItem(CMenu& menu, const OrderLineItem& line, UINT id);
  // The lit set icon goes out (repainted when its line is still there).
  void ClearHoverIcon();
  // Ends a carry: no preview, no clip, not armed, the next press picks up; `restoreLabel`
  // (the right button) puts a label moved by a handle back where it was.
  void CancelCarry(bool restoreLabel);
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
  void InvalidateRect(int layer, const RECT& rect) const;
  // The main pane's plot from the owner's geometry.
  RECT PlotFromGeometry() const;
  // Whether the line's price maps inside the band strictly between the plot's top and bottom;
  // its y there.
  bool InBand(const OrderLineItem& line, int* y) const;
  // A window point on the screen (through the owner's place in the host and the host window).
  POINT ToScreen(int x, int y) const;
  // Confines the pointer to the plot, or to the label's row for a label move.
  void ClipToPlot(bool labelRow);
  // The preview of the carried line: a copy of the armed copy moved by the pointer's offset from
  // the press, kept inside the plot, drawn NOT-XOR in the preview colour.
  void DrawPreview(CDC* dc);
  // The trading side's openings (the modify dialogs, the close dialog, the cancel question);
  // called last in a handler. Tests record them.
  virtual void LineDropped(DWORD code, DWORD id, WORD kind, double price);
  virtual void ModifyLine(DWORD code, DWORD id, WORD kind);
  virtual void ActOnLine(DWORD code, DWORD id, WORD kind);
  // The view's tool tip gets the text, then the tool rectangle (host coordinates).
  virtual void SetTip(const CString& text, const RECT& rect);
  DWORD OwnerCode() const;

  LineList m_lines;
};
