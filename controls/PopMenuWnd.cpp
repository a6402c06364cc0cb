#include "controls/PopMenuWnd.h"

#include "platform/win/qt/DC.h"

void CPopMenuWnd::AddItem(const CString& text, BOOL hasImage, CBitmap* image) {
  const int k = m_nItemCount;
  m_items.push_back({text, RECT{2, 2 + k * m_nRowHeight, m_nMenuWidth - 1, 2 + (k + 1) * m_nRowHeight}, hasImage, image});
  ++m_nItemCount;
  if (m_hWnd) {
    SetWindowPos(nullptr, 0, 0, m_nMenuWidth, m_nItemCount * m_nRowHeight + 4, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Invalidate(FALSE);
  }
}

void CPopMenuWnd::ShowMenu(BOOL show, int x, int y) {
  if (!m_hWnd) return;
  if (show) {
    SetWindowPos(&CWnd::wndTop, x, y, m_nMenuWidth, m_nItemCount * m_nRowHeight + 4, SWP_SHOWWINDOW);
  } else {
    ShowWindow(SW_HIDE);
  }
}

void CPopMenuWnd::PostChoice() {
  if (m_pTarget && ::IsWindow(m_pTarget->m_hWnd)) m_pTarget->PostMessage(m_nNotifyMsg, WPARAM(m_nHotItem), 0);
}

int CPopMenuWnd::HitTest(int x, int y) const {
  for (std::size_t i = 0; i < m_items.size(); ++i) {
    const RECT& r = m_items[i].rect;
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return int(i);
  }
  return -1;
}

BOOL CPopMenuWnd::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case WM_PAINT:
      OnPaint();
      *result = 0;
      return TRUE;
    case WM_ERASEBKGND:
      *result = 1;
      return TRUE;
    case WM_MOUSEMOVE: {
      const int hot = HitTest(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      if (hot != m_nHotItem) {
        m_nHotItem = hot;
        Invalidate(TRUE);
      }
      break;
    }
    case WM_LBUTTONUP:
      m_nHotItem = HitTest(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      ShowMenu(FALSE);
      PostChoice();
      *result = 0;
      return TRUE;
    default:
      break;
  }
  return CWnd::OnWndMsg(msg, wParam, lParam, result);
}

void CPopMenuWnd::OnPaint() {
  CPaintDC dc(this);
  RECT rc;
  GetClientRect(&rc);
  dc.FillSolidRect(&rc, m_clrMenuBk);
  CBrush frame(m_clrFrame);
  dc.FrameRect(&rc, &frame);
  CFont* old = m_pFont ? dc.SelectObject(m_pFont) : nullptr;
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(m_clrMenuText);
  for (std::size_t i = 0; i < m_items.size(); ++i) {
    RECT r = m_items[i].rect;
    if (int(i) == m_nHotItem) dc.FillSolidRect(&r, m_clrHotBk);
    dc.DrawText(m_items[i].text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  if (old) dc.SelectObject(old);
}
