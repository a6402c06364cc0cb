// The trade-panel windows that the trading controller owns (busy dialog, order and position
// panel, account, swap table, trade settings, live room, mini window), as the trade-panel
// subsystem provides them. It registers their makers at start-up (SetTradePanelWindows); a maker
// that answers null leaves the controller's slot empty, which behaves as "has no window".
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
  virtual void HideAnimation() {}
};

// Order and position panel (template 1663).
class IDlgIndent : public ITradeWindow {
 public:
  // Adds a trade log record to the panel's log.
  virtual void AddTradeLog(const TradeLogRecord& record) {}
  // Empties the panel's lists.
  virtual void Clear() {}
  // Scrolls its grids to the top-left, then shows it with `cmd`.
  virtual void ShowWindowEx(int cmd) {}
  // The pending-orders page's rows: a new active order, a changed one, one that is gone.
  virtual void AddPendingOrderRow(const VRM2_DATA_ORDER& order) {}
  virtual void UpdatePendingOrderRow(const VRM2_DATA_ORDER& order) {}
  virtual void RemovePendingOrderRow(const VRM2_DATA_ORDER& order) {}
  // Clears the account summary (a new login's figures follow).
  virtual void ResetAccountSummary() {}
  // The positions grid: a row for a new display record, its row rewritten, its row removed.
  virtual void InsertChiCangList(const VRM2_CHICANG_INDENT& record) {}
  virtual void UpdateChiCangList(const VRM2_CHICANG_INDENT& record, int a, int b, int c) {}
  virtual void RemoveChiCangList(const VRM2_CHICANG_INDENT& record) {}
  // Recomputes the pending-order rows of the trade symbol from its latest quote.
  virtual void RefreshPendingOrderRows(int flag, const std::string& symbol) {}
  // Rewrites the account line (masked while the account is hidden); refreshes the summary page.
  virtual void RefreshAccountLine() {}
  virtual void RefreshSummary() {}
  // A quote of the product (code, trade symbol): the price and profit cells of its position rows.
  virtual void OnQuote(const QuoteNotice& quote, int codeId, const std::string& productName) {}
  // Repaints the status area; rebuilds the rows that depend on the time (the user's time zone).
  virtual void RepaintStatusArea() {}
  virtual void RebuildTimeRows() {}
  // Re-reads the product display names of its six grids (positions, pending orders, deals,
  // today's profit, second positions, summary).
  virtual void RefreshAllProductNames() {}
  // At a settlement: empties the today's-deals, today's-profit and summary grids and refreshes
  // the row counts in the page titles.
  virtual void ClearSettlementGrids() {}
  // Adds a deal to the deal list, to the profit-and-loss list.
  virtual void AddDeal(const VRM2_DATA_DEAL& deal) {}
  virtual void AddProfitDeal(const VRM2_DATA_DEAL& deal) {}
  // Page selection: hide the open child pop-up, select page 0 (positions), 1 (pending orders,
  // whose rows are refreshed) or 3 (today's profit), lay the page out and repaint.
  virtual void ShowPositionsPage() {}
  virtual void ShowPendingOrdersPage() {}
  virtual void ShowProfitPage() {}
  // Sizes the floating panel from the user's [IndentInfo] FloatWidth and FloatHeight.
  virtual void RestoreFloatSize() {}
  // Re-read the product display names of one grid's rows: positions, pending orders, deals,
  // today's profit, second positions, summary.
  virtual void RefreshPositionNames() {}
  virtual void RefreshPendingOrderNames() {}
  virtual void RefreshDealNames() {}
  virtual void RefreshTodayProfitNames() {}
  virtual void RefreshSecondPositionNames() {}
  virtual void RefreshSummaryNames() {}
  // The panel's grids read by cell (row 0 is the header, row 1 the first row).
  enum Grid { kPositions, kTodayProfit, kTodayDeals, kLiveEvents, kPendingOrders };
  virtual CString GetItemText(Grid grid, int row, int column) const { return CString(); }
};

// Account (template 1684).
class IDlgAccount : public ITradeWindow {
 public:
  // Refreshes balance, equity, margin and margin level.
  virtual void RefreshAccount() {}
};

// Swap table (template 1690).
class IDlgIntrest : public ITradeWindow {};

// Trade settings (not created by the controller).
class IDlgTradeSetting : public ITradeWindow {
 public:
  virtual void Reset() {}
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
  virtual int GetStateFlag() const { return 0; }
  virtual void SetStateFlag(int flag) {}
  // Swaps the caption button images by the state flag and repaints.
  virtual void UpdateButtonImages() {}
  // Where the room pops up: above the task bar, full size or collapsed.
  virtual RECT GetPopupRect() const { return RECT{0, 0, 0, 0}; }
  // Keeps a copy of the entry and shows its start time, lecturer and title.
  virtual void ShowScheduleItem(const LiveScheduleItem& entry, int a, int b) {}
};

// Mini window (template 630).
class IDlgMiniMode : public ITradeWindow {
 public:
  // Rebuilds its quote list of the user's custom products and repaints.
  virtual void RefreshCustomProductList() {}
  // Its own step after an account switch.
  virtual void OnAccountSwitched() {}
  // A data-change kind passed on by the main view (13: the custom products changed); 0.
  virtual LRESULT OnDataUpdate(int kind, LPARAM lParam) { return 0; }
};

class TradePanelWindows {
 public:
  virtual ~TradePanelWindows() = default;
  virtual std::unique_ptr<IDlgWaiting> MakeBusyDialog() { return nullptr; }
  virtual std::unique_ptr<IDlgIndent> MakeOrderPanel() { return nullptr; }
  virtual std::unique_ptr<IDlgAccount> MakeAccountDialog() { return nullptr; }
  virtual std::unique_ptr<IDlgIntrest> MakeSwapTable() { return nullptr; }
  virtual std::unique_ptr<IDlgTradeSetting> MakeTradeSettings() { return nullptr; }
  virtual std::unique_ptr<IDlgLiveRoom> MakeLiveRoom() { return nullptr; }
  virtual std::unique_ptr<IDlgMiniMode> MakeMiniWindow() { return nullptr; }
};

// Null restores the defaults (no windows). The object must outlive its registration.
void SetTradePanelWindows(TradePanelWindows* windows);
TradePanelWindows& GetTradePanelWindows();
