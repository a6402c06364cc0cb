// ShellExecuteW with the verb "open": the program opens web pages and its own files through it.
// Only http/https addresses and existing local files are opened (by the desktop); anything else is
// logged and refused. Tests record the calls instead.
#pragma once

#include <functional>

#include "platform/win/qt/Wnd.h"

// Answers a value above 32 when the target was handed to the desktop, 2 (file not found) when it
// was refused.
HINSTANCE ShellExecuteW(HWND owner, const WCHAR* verb, const WCHAR* file, const WCHAR* parameters,
                        const WCHAR* directory, int show);

using OpenService = std::function<bool(const CString& target)>;
// Tests: the service gets every target that passes the check; an empty function restores the desktop.
void SetOpenService(OpenService service);
