// The login account of the trading session as core sees it: the trading store holds it, and core
// may not include trading/, so start-up registers the store's getter here. The usage statistics
// and the dialogs that name the logged-in account read it; tests register a fake.
#pragma once

#include "platform/win/String.h"

using LoginAccountGetter = CString (*)();

// Registers the getter (null removes it). Start-up, before the first event is reported.
void SetLoginAccountGetter(LoginAccountGetter getter);
// The registered getter's answer; empty while none is registered. Any thread.
CString GetTradingLoginAccount();
