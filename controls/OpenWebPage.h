// OpenWebPage: opens a web address the configuration names in the desktop's browser, and tells
// the user when it cannot: an address that is not configured, one that is no web address, or a
// desktop without a browser. The menus, the login window's links and the account pages call it,
// so no item of theirs ever does nothing.
#pragma once

#include "platform/win/String.h"
#include "platform/win/WinMessages.h"

// True when the address went to the browser; otherwise the user was told why (a message box
// owned by `owner`) and false. `what` names the page in the log line of a failure.
bool OpenWebPage(const CString& address, HWND owner, const char16_t* what);
