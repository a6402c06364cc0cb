// COrderModeTabs: the order form's two tabs, market order and pending order, as one control that
// the keyboard reaches like every other choice of the form: Tab comes to it, Left and Right (Up
// and Down) pick a tab, and it marks the current tab while it holds the keyboard. A click on the
// other tab picks it too. The form shows it over its tab strip while it takes a new order and
// hears of a pick by its notify message (wParam 1 for the pending tab, 0 for the market tab).
#pragma once

#include "platform/win/qt/Font.h"
#include "platform/win/qt/Wnd.h"

class COrderModeTabs : public CWnd {
 public:
  // The child window (a tab stop) with the control id; picks post `notify` to the parent.
  BOOL Create(CWnd* parent, UINT id, UINT notify);
  using CWnd::Create;
  // Which tab is current; no notice.
  void SetPending(BOOL pending);
  BOOL IsPending() const { return m_bPending; }

  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  CString m_strMarket, m_strPending;  // the two tabs' words
  CFont* m_pFont = nullptr;
  COLORREF m_clrBack = 0x1A1A1A;
  COLORREF m_clrText = 0xD6D6D6;     // the other tab's word
  COLORREF m_clrCurrent = 0x00A5FF;  // the current tab's word and its underline

 private:
  void OnPaint();
  // The tab under a client point: 0 market, 1 pending, -1 none.
  int TabAt(CPoint point) const;
  CRect TabRect(int tab) const;
  // Makes `pending` the current tab and tells the parent, unless it is current already.
  void Pick(BOOL pending);

  BOOL m_bPending = FALSE;
  UINT m_nNotify = 0;
  int m_nPressed = -1;
};
