// The four order dialogs that the trading controller owns (order entry, close position,
// stop-loss / take-profit, one-click panel), as the order-entry subsystem provides them. It
// registers their makers at start-up (SetOrderEntryWindows); a maker that answers null leaves the
// controller's slot empty, which behaves as "has no window".
// The running program binds every member; fakes live in tests/fakes.
#pragma once

#include <memory>
#include <string>

#include "platform/wire/SessionRecords.h"
#include "trading/TradeWindow.h"

// The request with which the order entry opens for a product.
struct OrderOpenRequest {
  std::string symbol;
  int flag = 0;
  int direction = 0;
  double lots = 0;
  int productCode = 0;
};

// The latest quote of a symbol as the order dialogs take it. "bid" is the quote's sell price and
// "ask" its buy price, so a buy position closes at the bid.
struct QuoteNotice {
  std::string symbol;
  double last = 0;
  double bid = 0;
  double ask = 0;
  double high = 0;
  double low = 0;
  __int64 time = 0;
};

// What the lists of a new login show of a request whose answer a lost session carried away.
struct LostRequestOutcome {
  DWORD requestId = 0;
  int state = 0;     // 0 still unknown, 1 executed, 2 not executed, 3 not sent (withdrawn as the connection went)
  DWORD ticket = 0;  // executed: the position or order it made or acted on
  bool pending = false;  // state 0: the broker may still carry it out (not known yet)
};

// What every order dialog shares: its showing flag (1 while open) and its stored order, which the
// controller compares with answers (order id, reference id, position id) and overwrites.
class IOrderDialogBase : public ITradeWindow {
 public:
  virtual int ShowingFlag() const = 0;
  virtual VRM2_DATA_ORDER* StoredOrder() = 0;
  // The server's record of the submitted order, with the request id it answers: a dialog keeps it
  // only for the request it waits for.
  virtual void SetServerOrder(const VRM2_DATA_ORDER& order, DWORD requestId) = 0;
  // Keeps the latest quote of the symbol and refreshes the prices.
  virtual void OnQuote(const QuoteNotice& quote, const std::string& symbol) = 0;
  // The session that would carry the answer of the request the dialog waits for is gone: the
  // request leaves the registry, nothing is sent again, and the dialog shows that the result is
  // unknown; a request still waiting for its submit delay is withdrawn and shown as not sent. TRUE
  // when it showed either (the controller keeps it in view).
  virtual BOOL AbandonAnswer() = 0;
  // What the lists of the next login show of the request whose unknown result the dialog shows:
  // the view says executed (with the ticket) or not executed; an outcome still unknown (state 0)
  // leaves the view as it is. TRUE when the dialog, in view, shows that request's unknown result,
  // or shows it as not sent and the outcome is "not sent" (state 3): the user is told there.
  // FALSE otherwise.
  virtual BOOL TakeLostOutcome(const LostRequestOutcome& outcome) = 0;
};

// Order entry (template 1657).
class IDlgOdd : public IOrderDialogBase {
 public:
  // Fills the entry for the requested product, direction and lots.
  virtual void OpenOrder(const OrderOpenRequest& request) = 0;
  // Moves the focus to the price edit once the entry has refreshed.
  virtual void FocusPriceEdit() = 0;
  // Opens the entry on a pending order; kind 4, 5 or 6 keeps the dragged price, stop-loss or take-profit.
  virtual void OpenModifyOrder(const VRM2_DATA_ORDER& order, int kind) = 0;
  virtual void UpdateMarginForLots() = 0;
  // Empties the product box (after an account switch the products are loaded anew).
  virtual void ClearProductBox() = 0;
  // Whether the entry has sent a request and waits for the broker's answer (neither its input view
  // nor its result view shows).
  virtual bool WaitsForAnswer() const = 0;
  // End the submit state and show success or the failure text. A market order's success comes
  // with the display record of the position it opened; a failure has none. Every result entry
  // point takes the request id of the answer (0 when the answer carries none): a dialog takes only
  // the answers of the request it submitted.
  virtual void OnMarketOrderResult(const VRM2_CHICANG_INDENT* position, int result, DWORD requestId) = 0;
  virtual void OnPendingOrderResult(const VRM2_DATA_ORDER* order, int result, int modify, DWORD requestId) = 0;
  virtual void LoadTexts() = 0;
};

// The position a close dialog is closing, as the trade summary reads it.
struct ClosingPosition {
  DWORD account = 0;
  DWORD orderId = 0;
  DWORD positionId = 0;
  int direction = 0;
  double lots = 0;
  CString symbol;
  double closePrice = 0;
};

// Close position (template 1667).
class IDlgPingCang : public IOrderDialogBase {
 public:
  // Empties the dialog's positions.
  virtual void Clear() = 0;
  // Scrolls the positions grid to its top-left cell.
  virtual void ScrollToTopLeft() = 0;
  // Fills the dialog for the position (`flag` is not read); with `noQuickClose` 0 and quick close
  // on it closes at once; `price` is the close price the caller knows (0 when none).
  virtual void OpenForPosition(const VRM2_CHICANG_INDENT& position, int flag, BOOL noQuickClose, double price) = 0;
  // The band field takes the focus (again once the dialog has appeared).
  virtual void FocusBandEdit() = 0;
  // Opens the batch close of the product's buy (1) or sell (0) positions.
  virtual void OnBatchClose(const std::string& product, BOOL buySide) = 0;
  // The store's positions changed (added, changed or closed).
  virtual void OnPositionsChanged() = 0;
  virtual void Popup() = 0;
  // Scrolls the positions grid to the top-left, then shows the dialog.
  virtual void ShowWindowEx(int cmd) = 0;
  // The close's result: the position as the server reported it closed (null on a failure).
  virtual void OnCloseResult(const _st_Data2_Pos* position, int result, DWORD requestId) = 0;
  // The position the dialog keeps beside its stored order (null when it keeps none).
  virtual _st_Data2_Pos* StoredPosition() = 0;
  // Keeps a copy of a deal of the position it shows, and repaints.
  virtual void TakeDeal(const VRM2_DATA_DEAL& deal) = 0;
  // The position being closed (all zero when none).
  virtual ClosingPosition Closing() const = 0;
};

// Stop-loss / take-profit (template 466).
class IDlgSettingStopLoseWin : public IOrderDialogBase {
 public:
  virtual _st_Data2_Pos* StoredPosition() = 0;
  virtual void OpenForPosition(const VRM2_CHICANG_INDENT& display, int kind) = 0;
  virtual void ResetView(int kind) = 0;
  virtual void OnUpdateResult(const _st_Data2_Pos* position, int result, DWORD requestId) = 0;
  // The position it shows was closed while it is open.
  virtual void OnPositionClosed(DWORD positionId) = 0;
};

// One-click panel (template 504).
class IDlgFlashTradeShow : public IOrderDialogBase {
 public:
  // Takes a request id, registers request kind 2, logs and starts the delayed submit; non-zero when started.
  virtual int StartSubmit(const VRM2_DATA_ORDER& order) = 0;
  // The order's result: the display record of the position it opened (null on a failure).
  virtual void OnOrderResult(const VRM2_CHICANG_INDENT* position, int result, DWORD requestId) = 0;
};

class OrderEntryWindows {
 public:
  virtual ~OrderEntryWindows() = default;
  virtual std::unique_ptr<IDlgOdd> MakeOrderDialog() = 0;
  virtual std::unique_ptr<IDlgPingCang> MakeCloseDialog() = 0;
  virtual std::unique_ptr<IDlgSettingStopLoseWin> MakeStopLossDialog() = 0;
  virtual std::unique_ptr<IDlgFlashTradeShow> MakeOneClickPanel() = 0;
};

// The object must outlive its registration; null unregisters it. Unregistered, the getter answers
// with a stand-in that logs each member once and refuses (no dialogs).
void SetOrderEntryWindows(OrderEntryWindows* windows);
OrderEntryWindows& GetOrderEntryWindows();
