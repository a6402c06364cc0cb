// The C runtime's number parsing on wide text, never locale-dependent: leading
// blanks and a sign, stop at the first character that does not fit, 0 for a non-number.
#pragma once

#include <string_view>

#include "platform/win/WinTypes.h"

int _wtoi(const WCHAR* s);
long _wtol(const WCHAR* s);  // 32-bit result range, as on Windows
__int64 _wtoi64(const WCHAR* s);
double _wtof(const WCHAR* s);
double wcstod(const WCHAR* s, WCHAR** end);
long wcstol(const WCHAR* s, WCHAR** end, int base);
unsigned long wcstoul(const WCHAR* s, WCHAR** end, int base);
// Narrow text in the same manner ("1.5" is 1.5 whatever the process locale).
double StrToDouble(std::string_view s, std::size_t* used = nullptr);
