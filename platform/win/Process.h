// Process and thread identity and the executable's own path.
#pragma once

#include "platform/win/String.h"

DWORD GetCurrentProcessId();
DWORD GetCurrentThreadId();
// Full path of the running executable; returns its length (0 on failure), the text cut to size - 1.
DWORD GetModuleFileNameW(void* module, WCHAR* buf, DWORD size);
CString GetExecutablePath();
