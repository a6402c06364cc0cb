// The process-wide functions through which the quote board, the tiles, the price buttons, the
// charts, the mini window, the menus and the main frame reach the trading side without holding
// the controller: the order entry for a quote product, a one-click order, the account web pages,
// the trade windows' kind test and the reset for a new login. Each first checks that the trading
// controller exists (or has its window) and otherwise does nothing. User-interface thread.
#pragma once

#include <string>

#include "platform/win/String.h"
#include "platform/win/qt/Wnd.h"

// FALSE without a controller; TRUE only while its window exists and session 0 is not logged in.
BOOL IsTradeLoggedOut();
// The connection is going: session 0 is not logged in, or the market connection broke (the
// program is on its way back to the login window). What still waits to be sent will not go.
BOOL IsConnectionLost();
// The message centre's page of `kind` (empty page name), when the controller's notice flag is set.
void ShowTradeNotice(int kind);
// Takes a string and lets it go.
void DiscardString(std::string text);

// Opens the order entry for the quote code: side 0 buy, 1 sell, other none. An unknown code does
// nothing; a product of kind 3 (quotes only) shows text 32030.
void OpenOrderDialog(int codeId, int side, int range);
// A one-click market order of `lots` for the quote code; TRUE when it was submitted.
BOOL OpenOrderDialogAtPrice(int codeId, int side, int range, double lots);

// Opens an account web page (101 deposit, 201 withdrawal, 301 password, 401 personal data, 501
// customer centre, 601 refer a friend, others the centre) signed on with the report ticket, or the
// report base address without a ticket. Only http and https addresses are opened.
void OpenAccountWebPage(int pageId);
// An account-menu text ("存款" ... "推荐好友") starts the sign-on of its page; "在线客服" opens the
// online service. Other texts do nothing.
void OpenAccountMenuPage(const CString& text);

// The trade windows the main frame leaves alone, in their order: order entry, order panel, close
// dialog, account dialog, swap table, panel top window, pane manager. The class's issue registers
// its kind test; an empty slot never matches.
enum class TradeWindowSlot { kOrderEntry, kOrderPanel, kClose, kAccount, kSwap, kPanelTop, kPaneManager, kCount };
using TradeWindowKindTest = bool (*)(const CWnd* object);
void SetTradeWindowKindTest(TradeWindowSlot slot, TradeWindowKindTest test);
// TRUE when the object is of one of the trade window classes.
BOOL IsTradeWindow(const CWnd* object);

// The trade disclaimer, run modally without its template check box: IDOK when the user agreed,
// IDCANCEL otherwise (also while no disclaimer is registered). The trade panels register theirs.
int RunTradeDisclaimer();
void SetTradeDisclaimerRunner(int (*run)());

// A new server list at the login window: the trade windows closed, the sessions stopped, the
// session data reset, the progress window hidden, login state 4 (code 1) for session 0.
void ResetTradeSession();
// Forwards to the main view's ShowCode while the controller's window and the main view exist.
void ShowCodeInViews(int codeId, int flag);

// Registers OpenOrderDialog and OpenOrderDialogAtPrice behind the quote board's and the charts'
// order openers; once at start-up.
void RegisterTradeOrderOpeners();
