/*
 * Gives a bar its window, its fixed thickness and its buffered painting, and lets it float in a
 * small frame of its own. CMiniDockFrameWnd::Create takes over the bar's window and links the two
 * objects through m_pBar and m_pFloatFrame. Either side may go first, so the bar's destructor and
 * the frame's PostNcDestroy both clear m_pFloatFrame. The frame deletes itself when its window is
 * destroyed and so must be created with new.
 */
#include "shell/frame/ControlBar.h"

#include <algorithm>

#include "controls/MemDCLy.h"
#include "shell/app/DocTemplate.h"

CControlBar::~CControlBar() {
  if (m_pFloatFrame) {
    CMiniDockFrameWnd* floating = m_pFloatFrame;
    // Cleared first, so that PostNcDestroy, run by DestroyWindow below, finds no link and leaves
    // this half-destroyed bar alone.
    m_pFloatFrame = nullptr;
    if (::IsWindow(floating->m_hWnd)) {
      // The bar's window goes with this object, not with its floating frame.
      if (m_hWnd) ::SetParent(m_hWnd, nullptr);
      floating->DestroyWindow();
    }
  }
  if (m_pDockSite) m_pDockSite->RemoveControlBar(this);
  if (m_hWnd) DestroyWindow();
}

BOOL CControlBar::CreateBar(CWnd* parent, DWORD style, UINT id, const WCHAR* title) {
  // The CBRS bits are the bar's own and are kept here; they are masked out of the window style
  // below, where the same bits would be read as window styles.
  m_dwStyle = style & CBRS_ALL;
  CRect rc(0, 0, 0, m_nDefaultHeight);
  if (!CreateEx(0, nullptr, title ? title : u"", (style & ~CBRS_ALL) | WS_CHILD | WS_CLIPSIBLINGS, rc, parent, id))
    return FALSE;
  if (auto* frame = dynamic_cast<CFrameWnd*>(parent)) {
    m_pDockSite = frame;
    frame->AddControlBar(this);
  }
  return TRUE;
}

CSize CControlBar::CalcFixedLayout(BOOL, BOOL horizontal) {
  CRect client;
  GetClientRect(&client);
  // The default height is the thickness in both directions: with 26 and a client area of 300 by
  // 200, a horizontal bar is 300 by 26 and a vertical one 26 by 200.
  return horizontal ? CSize(client.Width(), m_nDefaultHeight) : CSize(m_nDefaultHeight, client.Height());
}

void CControlBar::OnPaintBar(CDC* dc, const CRect& client) { dc->FillSolidRect(&client, m_clrBackground); }

BOOL CControlBar::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case WM_ERASEBKGND:
      if (result) *result = TRUE;
      return TRUE;
    case WM_PAINT: {
      CPaintDC paint(this);
      CRect client;
      GetClientRect(&client);
      CMemDCLy dc(&paint, &client);
      OnPaintBar(&dc, client);
      if (result) *result = 0;
      return TRUE;
    }
    case WM_SIZE:
      Invalidate(FALSE);
      break;
    default:
      break;
  }
  return CWnd::OnWndMsg(msg, wParam, lParam, result);
}

// ---------------------------------------------------------------- floating frame

BOOL CMiniDockFrameWnd::Create(CWnd* owner, CControlBar* bar, POINT at) {
  if (!bar || !bar->m_hWnd) return FALSE;
  const CSize size = bar->CalcFixedLayout(FALSE, TRUE);
  CString title;
  bar->GetWindowText(title);
  const CRect rc(at.x, at.y, at.x + std::max<LONG>(size.cx, 1), at.y + std::max<LONG>(size.cy, 1));
  if (!CreateEx(WS_EX_TOOLWINDOW, nullptr, u"", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, rc, nullptr, 0))
    return FALSE;
  if (owner) ::SetWindowLongPtrW(m_hWnd, GWLP_HWNDPARENT, LONG_PTR(owner->m_hWnd));
  // The bar is changed only from here on, after the window exists, so a failed creation leaves it
  // as it was.
  m_pBar = bar;
  bar->SetParent(this);
  bar->m_pFloatFrame = this;
  bar->m_dwStyle |= CBRS_FLOATING;
  SetWindowText(title);
  RecalcLayout();
  return TRUE;
}

void CMiniDockFrameWnd::RecalcLayout() {
  if (!m_pBar || !m_pBar->m_hWnd) return;
  const CSize size = m_pBar->CalcFixedLayout(FALSE, TRUE);
  m_pBar->MoveWindow(0, 0, int(size.cx), int(size.cy));
  SetWindowPos(nullptr, 0, 0, int(size.cx), int(size.cy), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CMiniDockFrameWnd::PostNcDestroy() {
  if (m_pBar && m_pBar->m_pFloatFrame == this) {
    m_pBar->m_pFloatFrame = nullptr;
    m_pBar->m_dwStyle &= ~CBRS_FLOATING;
  }
  delete this;
}

LRESULT CMiniDockFrameWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The filter, when set, sees a message first, and the message then goes on to the normal
  // handling.
  if (m_filter) m_filter(*this, msg, wParam, lParam);
  return CWnd::WindowProc(msg, wParam, lParam);
}

BOOL CMiniDockFrameWnd::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg == WM_CLOSE) {
    // Closing a floating bar only hides it; its frame shows it again.
    if (m_pBar && m_pBar->m_hWnd) m_pBar->ShowWindow(SW_HIDE);
    ShowWindow(SW_HIDE);
    if (result) *result = 0;
    return TRUE;
  }
  return CWnd::OnWndMsg(msg, wParam, lParam, result);
}
