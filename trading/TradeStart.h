// The start and stop of the trading side: StartTradingDialogs creates the login progress window,
// the trading controller and the mini window once per process and re-uses them at every later
// trading login; ShutdownTrade and StopTradeSession end them. The login window reaches the start
// through core's trade starter; the main frame calls the stops.
#pragma once

#include <memory>
#include <string>

#include "platform/win/String.h"
#include "platform/win/WinMessages.h"

class IDlgMiniMode;

// Process-wide values of the trading side (UI thread only).
extern HWND g_hTradeOwner;                       // the window that called StartTradingDialogs
extern int g_nClientType;                        // 2, 3 or 1 for interface language 0, 1, 2
extern int g_nMiniMode;                          // non-zero while the mini layout is in force
extern __int64 g_nCurrentTimeMs;                 // the session clock in milliseconds
extern std::unique_ptr<IDlgMiniMode> g_pMiniMode;  // the mini window (empty: none)

// Starts the trading side (see the header comment); `account` and `password` are GBK text and,
// with `connect` set, go into the progress window's boxes before 0x591 is posted. `environment`
// ("Real"/"Demo", may be empty) is kept only by a newly created controller. Returns the
// controller's window, null when it could not be created.
HWND StartTradingDialogs(HWND owner, const std::string& account, const std::string& password, int language,
                         BOOL connect, const CString& environment);
// Registers StartTradingDialogs as core's trade starter; called once at start-up.
void RegisterTradeStarter();
// Registers the trading store's quote information as core's GetQuoteInfo; called once at start-up.
void RegisterQuoteInfoLookup();

// When the controller has a window: logs out and closes it, deletes the progress window and the
// controller and frees the text library. Without a window it does nothing at all.
void ShutdownTrade();
// When the controller has a window: progress state 1 for every session, Reset, timer 203 stopped
// and the link state handed to the progress window.
void StopTradeSession();

// The configured market codes of gold and silver ([CONFIGVALUE] of zkclt.ini), read once.
CString GetXauusdCode();
CString GetXagusdCode();
