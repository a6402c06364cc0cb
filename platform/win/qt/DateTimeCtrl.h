// CDateTimeCtrl: the date or time picker (short date or time format); the program gets and
// sets its value.
#pragma once

#include "platform/win/qt/Wnd.h"

constexpr DWORD DTS_UPDOWN = 0x0001;
constexpr DWORD DTS_SHOWNONE = 0x0002;
constexpr DWORD DTS_SHORTDATEFORMAT = 0x0000;
constexpr DWORD DTS_LONGDATEFORMAT = 0x0004;
constexpr DWORD DTS_TIMEFORMAT = 0x0009;

constexpr UINT DTM_GETSYSTEMTIME = 0x1001;
constexpr UINT DTM_SETSYSTEMTIME = 0x1002;
constexpr UINT DTM_SETFORMATW = 0x1032;

constexpr DWORD GDT_ERROR = DWORD(-1);
constexpr DWORD GDT_VALID = 0;
constexpr DWORD GDT_NONE = 1;

class CDateTimeCtrl : public CWnd {
 public:
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  DWORD GetTime(SYSTEMTIME* time) const { return DWORD(SendMessage(DTM_GETSYSTEMTIME, 0, LPARAM(time))); }
  BOOL SetTime(const SYSTEMTIME* time) { return BOOL(SendMessage(DTM_SETSYSTEMTIME, GDT_VALID, LPARAM(time))); }
  // A display format in the picker's letters ("yyyy-MM-dd", "HH:mm:ss").
  BOOL SetFormat(const WCHAR* format) { return BOOL(SendMessage(DTM_SETFORMATW, 0, LPARAM(format))); }
};
