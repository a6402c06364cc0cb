// The trading side's operations that the order dialogs, the trade panels, the quote board, the
// main view and the notice windows call without holding the controller: the order panel brought
// forward on the right page, all lists requested again, the message centre opened on a page, and
// the fan-outs that refresh names and the mini window. They act on the trading controller and do
// nothing while it does not exist. User-interface thread.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/win/String.h"

// After an order: the pending-orders page; in mini mode a hidden panel floats forward.
void ShowIndentAfterOrder();
// After a close: the positions page; a hidden panel floats forward in mini mode, else is docked.
void ShowIndentAfterClose();
// The positions page restored, shown, docked by the pane manager and raised (after a close).
void BringIndentForward();
// The profit-and-loss page; a hidden panel comes forward by the pane manager's layout mode.
void ShowIndentProfitPage();
// Session 0 counts as lost and connects again, so every list is requested anew.
void RequestAllIndentList();

// Shows the message centre with `page` (web login of `kind`) when both notice dialogs exist.
void ShowWebNoticePage(std::int64_t kind, const CString& page);
// Puts `handler` behind ShowWebNoticePage (tests record); an empty one restores the controller's.
void SetWebNoticePageHandler(std::function<void(std::int64_t kind, const CString& page)> handler);

// The mini window hears a data-change kind (the main view passes 13).
void NotifyMiniWindow(int kind);
// After product names changed: every trade view re-reads them.
void UpdateTradeViews();
// Creates the configuration when it does not exist yet.
void EnsureConfig();
