// CTabCtrl: a row of tabs. A user's click sends TCN_SELCHANGING (a non-zero answer keeps the
// old tab) and then TCN_SELCHANGE to the parent; SetCurSel notifies nothing.
#pragma once

#include "platform/win/qt/Wnd.h"

constexpr UINT TCIF_TEXT = 0x0001;
constexpr UINT TCIF_IMAGE = 0x0002;
constexpr UINT TCIF_PARAM = 0x0008;

constexpr UINT TCN_SELCHANGE = UINT(-551);
constexpr UINT TCN_SELCHANGING = UINT(-552);

struct TCITEMW {
  UINT mask = 0;
  DWORD dwState = 0;
  DWORD dwStateMask = 0;
  WCHAR* pszText = nullptr;
  int cchTextMax = 0;
  int iImage = -1;
  LPARAM lParam = 0;
};
using TCITEM = TCITEMW;

class CTabCtrl : public CWnd {
 public:
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // Returns the index of the new tab, -1 on error.
  int InsertItem(int item, const WCHAR* text);
  int InsertItem(int item, const TCITEMW* tab);
  BOOL GetItem(int item, TCITEMW* tab) const;
  BOOL SetItem(int item, const TCITEMW* tab);
  BOOL DeleteItem(int item);
  BOOL DeleteAllItems();
  int GetItemCount() const;
  int GetCurSel() const;
  // Returns the previous selection; no notification.
  int SetCurSel(int item);
  BOOL GetItemRect(int item, RECT* rc) const;
  CSize SetItemSize(CSize size);
  int HitTest(CPoint pt) const;
};
