// CMonthCalCtrl: the month calendar; the program gets and sets its date and enables it.
#pragma once

#include "platform/win/qt/Wnd.h"

constexpr UINT MCM_GETCURSEL = 0x1001;
constexpr UINT MCM_SETCURSEL = 0x1002;

class CMonthCalCtrl : public CWnd {
 public:
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  BOOL GetCurSel(SYSTEMTIME* date) const { return BOOL(SendMessage(MCM_GETCURSEL, 0, LPARAM(date))); }
  // FALSE for an impossible date.
  BOOL SetCurSel(const SYSTEMTIME* date) { return BOOL(SendMessage(MCM_SETCURSEL, 0, LPARAM(date))); }
};
