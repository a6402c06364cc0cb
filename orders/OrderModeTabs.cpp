/*
 * Draws two tabs side by side and turns clicks and arrow keys into a message to the parent. A pick
 * does not move the current tab by itself: Pick posts the notify message, and the tab changes when
 * SetPending is called. Painting and hit testing share TabRect, so what is drawn is what can be
 * clicked.
 */
#include "orders/OrderModeTabs.h"

#include "controls/FocusMark.h"
#include "controls/MemDCLy.h"
#include "platform/win/qt/CursorService.h"

BOOL COrderModeTabs::Create(CWnd* parent, UINT id, UINT notify) {
  m_nNotify = notify;
  return CWnd::Create(nullptr, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 10, 10), parent, id);
}

void COrderModeTabs::SetPending(BOOL pending) {
  // Both sides are reduced to true or false first, so a BOOL of 2 counts as equal to TRUE. The
  // window test below lets this run before Create.
  if ((pending != FALSE) == (m_bPending != FALSE)) return;
  m_bPending = pending ? TRUE : FALSE;
  if (m_hWnd) Invalidate(FALSE);
}

CRect COrderModeTabs::TabRect(int tab) const {
  CRect client;
  GetClientRect(&client);
  const int half = client.Width() / 2;
  // The right tab takes the odd pixel: a width of 101 gives 0 to 50 and 50 to 101. PtInRect leaves
  // out the right edge, so x = 50 belongs to the right tab alone.
  return tab == 0 ? CRect(0, 0, half, client.bottom) : CRect(half, 0, client.right, client.bottom);
}

int COrderModeTabs::TabAt(CPoint point) const {
  for (int tab = 0; tab < 2; ++tab)
    if (TabRect(tab).PtInRect(point)) return tab;
  return -1;
}

void COrderModeTabs::Pick(BOOL pending) {
  if ((pending != FALSE) == (m_bPending != FALSE)) return;
  // Posted, not sent, so the parent handles it after the current mouse or key message has
  // finished.
  if (CWnd* parent = GetParent()) parent->PostMessage(m_nNotify, pending ? 1 : 0, 0);
}

void COrderModeTabs::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CMemDCLy dc(&paint, &client);
  dc.FillSolidRect(&client, m_clrBack);
  CFont* old = m_pFont ? dc.SelectObject(m_pFont) : nullptr;
  dc.SetBkMode(TRANSPARENT);
  for (int tab = 0; tab < 2; ++tab) {
    CRect rc = TabRect(tab);
    const bool current = (tab == 1) == (m_bPending != FALSE);
    dc.SetTextColor(current ? m_clrCurrent : m_clrText);
    dc.DrawText(u"  " + (tab == 0 ? m_strMarket : m_strPending), &rc, DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    if (current) dc.FillSolidRect(rc.left + 8, rc.bottom - 3, rc.Width() - 16, 2, m_clrCurrent);
  }
  if (old) dc.SelectObject(old);
  if (ShowsFocusMark(*this)) {
    CRect mark = TabRect(m_bPending ? 1 : 0);
    // The bottom inset of 5 keeps the focus mark clear of the underline, which starts 3 pixels
    // above the bottom edge.
    mark.DeflateRect(4, 3, 4, 5);
    DrawFocusMark(&dc, mark, m_clrCurrent);
  }
}

BOOL COrderModeTabs::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT answer = 0;
  switch (msg) {
    case WM_PAINT: OnPaint(); break;
    // OnPaint fills the whole client area through the memory DC, so a separate erase would only
    // add flicker.
    case WM_ERASEBKGND: answer = TRUE; break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: Invalidate(FALSE); break;
    case WM_SETCURSOR:
      ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
      answer = TRUE;
      break;
    case WM_LBUTTONDOWN:
      m_nPressed = TabAt(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      break;
    case WM_LBUTTONUP: {
      const int tab = TabAt(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      // Picks only when press and release fall on the same tab; sliding to the other one before
      // release does nothing.
      if (tab >= 0 && tab == m_nPressed) Pick(tab == 1);
      m_nPressed = -1;
      break;
    }
    case WM_KEYDOWN:
      // Left on the market tab is still consumed here, though Pick then posts nothing.
      if (wParam == VK_LEFT || wParam == VK_UP) Pick(FALSE);
      else if (wParam == VK_RIGHT || wParam == VK_DOWN) Pick(TRUE);
      else return CWnd::OnWndMsg(msg, wParam, lParam, result);
      break;
    default: return CWnd::OnWndMsg(msg, wParam, lParam, result);
  }
  if (result) *result = answer;
  return TRUE;
}
