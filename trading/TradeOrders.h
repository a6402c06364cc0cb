// The openings of order traffic that charts, the quote board and the trade panels call: the order
// entry for a product, a chart line dragged to a price, a pending order cancelled or a position
// closed from its line, a one-click order. Each refuses clearly (a message box) when the session
// is not logged in, market data is down, the product is quote-only or closed, or another order
// dialog is open. They act on the trading controller and do nothing while it does not exist.
// User-interface thread.
#pragma once

#include <string>

#include "platform/win/String.h"
#include "platform/win/WinTypes.h"

// The request counter: raised before every trade request; its value is the request's id.
extern DWORD TradeRequestSequence;

// The kinds under which the senders register their requests in the trading store.
namespace requestkind {
constexpr int kMarket = 1;
constexpr int kOneClick = 2;
constexpr int kNewPending = 3;
constexpr int kModifyPending = 4;
constexpr int kClose = 5;
constexpr int kStops = 7;
constexpr int kCancel = 8;
}  // namespace requestkind

// Opens the order entry for the product of `code` (direction 1 buy, 2 sell, 0 none).
void OpenOrderEntry(DWORD code, int direction, int flag, const std::string& symbol);
// A chart line was dragged to `price`: kinds 4-6 (a pending order's price, stop-loss,
// take-profit) open the order entry on that order, kinds 0-3 (a position, its stop-loss,
// take-profit) the stop-loss dialog on that position. Unknown ids do nothing.
void EditTradeLineAtPrice(DWORD code, DWORD id, int lineKind, double price);
void EditTradeLine(DWORD code, DWORD id, int lineKind);
// Kind 4: cancels the pending order after the user agrees; kind 0: opens the close dialog.
void CloseOrCancelTradeLine(DWORD code, DWORD id, int lineKind);
// Sends a one-click market order through the one-click panel; true when its submit started.
bool SubmitOneClickOrder(DWORD code, int direction, int range, double lots);
// The range the current account kind may send for the product of the code (account kinds 0, 2
// and 4); -1 when the product or the kind has none.
int AccountKindRangeOfCode(DWORD code);
// Cancels one pending order: the next request id, registered as kind 8 before the session's
// CancelOrder (account number and group of the login) is sent; the request id. While a cancel of
// the same order waits for its answer nothing is sent and 0 is answered.
DWORD SendCancel(DWORD orderId);
// Why a product cannot be closed now.
CString GetSymbolStateText(int enable, int tradable);
// 1 when the quote connection is up; otherwise tells the user (text 60754) and answers 0.
int CheckTradeConnected();
