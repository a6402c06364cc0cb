// The trade-panel windows that the trading controller owns (busy dialog, order and position
// panel, account, swap table, trade settings, live room, mini window), as the trade-panel
// subsystem provides them. It registers their makers at start-up (SetTradePanelWindows); a maker
// that answers null leaves the controller's slot empty, which behaves as "has no window".
// The running program binds every member; fakes live in tests/fakes.
#pragma once

#include <memory>
#include <string>

#include "platform/wire/SessionRecords.h"
#include "trading/OrderEntrySeam.h"
#include "trading/TradeWindow.h"

struct TradeMessage;
using TradeLogRecord = TradeMessage;

// Busy dialog (template 1584).
class IDlgWaiting : public ITradeWindow {
 public:
  // Hides its animation child window.
  virtual void HideAnimation() = 0;
  // Shows its animation child window (the dialog itself is shown next).
  virtual void ShowAnimation() = 0;
};

// Order and position panel (template 1663).
class IDlgIndent : public ITradeWindow {
 public:
  // Adds a trade log record to the panel's log.
  virtual void AddTradeLog(const TradeLogRecord& record) = 0;
  // Empties the panel's lists.
  virtual void Clear() = 0;
  // Scrolls its grids to the top-left, then shows it with `cmd`.
  virtual void ShowWindowEx(int cmd) = 0;
  // The pending-orders page's rows: a new active order, a changed one, one that is gone.
  virtual void AddPendingOrderRow(const VRM2_DATA_ORDER& order) = 0;
  virtual void UpdatePendingOrderRow(const VRM2_DATA_ORDER& order) = 0;
  virtual void RemovePendingOrderRow(const VRM2_DATA_ORDER& order) = 0;
  // Clears the account summary (a new login's figures follow).
  virtual void ResetAccountSummary() = 0;
  // The positions grid: a row for a new display record, its row rewritten, its row removed.
  virtual void InsertChiCangList(const VRM2_CHICANG_INDENT& record) = 0;
  virtual void UpdateChiCangList(const VRM2_CHICANG_INDENT& record, int a, int b, int c) = 0;
  virtual void RemoveChiCangList(const VRM2_CHICANG_INDENT& record) = 0;
  // Recomputes the pending-order rows of the trade symbol from its latest quote.
  virtual void RefreshPendingOrderRows(int flag, const std::string& symbol) = 0;
  // Rewrites the account line (masked while the account is hidden); refreshes the summary page.
  virtual void RefreshAccountLine() = 0;
  // The same refresh for a quote: the line repaints only when a figure, a colour or the mask it
  // shows changed (true then); the margin warning is checked either way.
  virtual bool RefreshAccountLineOnQuote() = 0;
  virtual void RefreshSummary() = 0;
  // A quote of the product (code, trade symbol): the price and profit cells of its position rows.
  virtual void OnQuote(const QuoteNotice& quote, int codeId, const std::string& productName) = 0;
  // Repaints the status area; rebuilds the rows that depend on the time (the user's time zone).
  virtual void RepaintStatusArea() = 0;
  virtual void RebuildTimeRows() = 0;
  // Re-reads the product display names of its six grids (positions, pending orders, deals,
  // today's profit, second positions, summary).
  virtual void RefreshAllProductNames() = 0;
  // At a settlement: empties the today's-deals, today's-profit and summary grids and refreshes
  // the row counts in the page titles.
  virtual void ClearSettlementGrids() = 0;
  // Adds a deal to the deal list, to the profit-and-loss list.
  virtual void AddDeal(const VRM2_DATA_DEAL& deal) = 0;
  virtual void AddProfitDeal(const VRM2_DATA_DEAL& deal) = 0;
  // Page selection: hide the open child pop-up, select page 0 (positions), 1 (pending orders,
  // whose rows are refreshed) or 3 (today's profit), lay the page out and repaint.
  virtual void ShowPositionsPage() = 0;
  virtual void ShowPendingOrdersPage() = 0;
  virtual void ShowProfitPage() = 0;
  // Sizes the floating panel from the user's [IndentInfo] FloatWidth and FloatHeight.
  virtual void RestoreFloatSize() = 0;
  // Re-read the product display names of one grid's rows: positions, pending orders, deals,
  // today's profit, second positions, summary.
  virtual void RefreshPositionNames() = 0;
  virtual void RefreshPendingOrderNames() = 0;
  virtual void RefreshDealNames() = 0;
  virtual void RefreshTodayProfitNames() = 0;
  virtual void RefreshSecondPositionNames() = 0;
  virtual void RefreshSummaryNames() = 0;
  // The panel's grids read by cell (row 0 is the header, row 1 the first row).
  enum Grid { kPositions, kTodayProfit, kTodayDeals, kLiveEvents, kPendingOrders };
  virtual CString GetItemText(Grid grid, int row, int column) const = 0;
};

// Account (template 1684).
class IDlgAccount : public ITradeWindow {
 public:
  // Refreshes balance, equity, margin and margin level.
  virtual void RefreshAccount() = 0;
};

// Swap table (template 1690).
class IDlgIntrest : public ITradeWindow {};

// Trade settings (not created by the controller).
class IDlgTradeSetting : public ITradeWindow {
 public:
  virtual void Reset() = 0;
};

// One entry of the live-room schedule: texts in GBK, minutes of the day (UTC+8).
struct LiveScheduleItem {
  std::string startTime;
  std::string endTime;
  std::string lecturer;
  std::string title;
  DWORD startMinute = 0;
  DWORD endMinute = 0;

  friend bool operator==(const LiveScheduleItem&, const LiveScheduleItem&) = default;
};

// Live room (template 770).
class IDlgLiveRoom : public ITradeWindow {
 public:
  // Non-zero while the room is collapsed.
  virtual int GetStateFlag() const = 0;
  virtual void SetStateFlag(int flag) = 0;
  // Swaps the caption button images by the state flag and repaints.
  virtual void UpdateButtonImages() = 0;
  // Where the room pops up: above the task bar, full size or collapsed.
  virtual RECT GetPopupRect() const = 0;
  // Keeps a copy of the entry and shows its start time, lecturer and title.
  virtual void ShowScheduleItem(const LiveScheduleItem& entry, int a, int b) = 0;
};

// Mini window (template 630).
class IDlgMiniMode : public ITradeWindow {
 public:
  // Rebuilds its quote list of the user's custom products and repaints.
  virtual void RefreshCustomProductList() = 0;
  // Its own step after an account switch.
  virtual void OnAccountSwitched() = 0;
  // A data-change kind passed on by the main view (13: the custom products changed); 0.
  virtual LRESULT OnDataUpdate(int kind, LPARAM lParam) = 0;
};

class TradePanelWindows {
 public:
  virtual ~TradePanelWindows() = default;
  virtual std::unique_ptr<IDlgWaiting> MakeBusyDialog() = 0;
  virtual std::unique_ptr<IDlgIndent> MakeOrderPanel() = 0;
  virtual std::unique_ptr<IDlgAccount> MakeAccountDialog() = 0;
  virtual std::unique_ptr<IDlgIntrest> MakeSwapTable() = 0;
  virtual std::unique_ptr<IDlgTradeSetting> MakeTradeSettings() = 0;
  virtual std::unique_ptr<IDlgLiveRoom> MakeLiveRoom() = 0;
  virtual std::unique_ptr<IDlgMiniMode> MakeMiniWindow() = 0;
};

// The object must outlive its registration; null unregisters it. Unregistered, the getter answers
// with a stand-in that logs each member once and refuses (no windows).
void SetTradePanelWindows(TradePanelWindows* windows);
TradePanelWindows& GetTradePanelWindows();
