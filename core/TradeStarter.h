// The trading side's start routine as core sees it: the current-user record's trade start calls
// the starter that the trading side registers at start-up (core may not include trading/).
#pragma once

#include <string>

#include "platform/win/String.h"
#include "platform/win/WinMessages.h"

// StartTradingDialogs: owner window, account and password (GBK text), interface language, connect
// flag, environment name; returns the trading controller's window.
using TradeStarter = HWND (*)(HWND owner, const std::string& account, const std::string& password, int language,
                              BOOL connect, const CString& environment);

// Null removes the starter.
void SetTradeStarter(TradeStarter starter);
// The registered starter, null before registration.
TradeStarter GetTradeStarter();
