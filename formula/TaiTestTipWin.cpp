/*
 * Shows a small text window near the pointer after a delay and clears it away on input. Show
 * stores the lines, their measured size and the screen position, then starts a timer; when that
 * fires the window is placed and made visible, and painting draws the stored lines. Create has to
 * succeed first, as Show does nothing without a window. Key and button presses hide the tip and
 * are forwarded.
 */
#include "formula/TaiTestTipWin.h"

#include <algorithm>

#include "controls/grid/TitleTip.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/SystemInfo.h"

CTaiTestTipWin::CTaiTestTipWin() {
  m_font.CreateFont(15, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, 136, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    PROOF_QUALITY, FF_SWISS, u"宋体");
  m_lines = {u"1223345667889", u"了解", u"力量"};
}

BOOL CTaiTestTipWin::Create(CWnd* parent) {
  WNDCLASSW wc;
  if (!GetClassInfoW(nullptr, kClassName, &wc)) {
    wc = WNDCLASSW{};
    wc.style = CS_SAVEBITS;
    wc.lpfnWndProc = &DefWindowProcW;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = HBRUSH(std::intptr_t(COLOR_INFOBK + 1));
    wc.lpszClassName = kClassName;
    if (!RegisterClassW(&wc)) return FALSE;
  }
  m_pParent = parent;
  return CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kClassName, u"", WS_POPUP | WS_BORDER, 0, 0, 0, 0,
                  parent ? parent->m_hWnd : nullptr, 0);
}

void CTaiTestTipWin::Show(const CString& text, int x, int y) {
  if (!m_hWnd || !::GetFocus()) return;
  POINT p{x, y};
  if (m_pParent) m_pParent->ClientToScreen(&p);
  m_lines.clear();
  // With "MA\nmean\n" the breaks at 2 and 7 yield "MA" and "mean"; the search from 8 finds none
  // and ends the loop.
  for (int start = 0;;) {
    const int end = text.Find(u'\n', start);
    if (end < 0) break;
    m_lines.push_back(text.Mid(start, end - start));
    start = end + 1;
  }
  Measure();
  m_x = p.x;
  m_y = p.y;
  // Setting a running timer again restarts its countdown, so requests that keep coming within the
  // delay put the tip off until the pointer rests.
  SetTimer(kShowTimer, kShowDelayMs);
}

void CTaiTestTipWin::Hide() { HideTipWindow(this); }

void CTaiTestTipWin::Measure() {
  CClientDC dc(this);
  CFont* old = dc.SelectObject(&m_font);
  m_lineHeight = int(dc.GetTextExtent(CString(u"上海")).cy) + 2;
  int widest = 0;
  for (const CString& line : m_lines) widest = std::max(widest, int(dc.GetTextExtent(line).cx));
  dc.SelectObject(old);
  // Two lines of height 17 give 2 * 17 + 5 = 39, which includes the 2 pixel inset OnPaint leaves
  // at the top.
  m_height = m_lineHeight * int(m_lines.size()) + 5;
  m_width = widest + 5;
}

void CTaiTestTipWin::OnPaint() {
  CPaintDC dc(this);
  Measure();
  CRect rc;
  GetClientRect(&rc);
  dc.FillSolidRect(&rc, kBackground);
  CFont* old = dc.SelectObject(&m_font);
  dc.SetTextColor(0);
  dc.SetBkMode(TRANSPARENT);
  for (std::size_t i = 0; i < m_lines.size(); ++i) dc.TextOut(2, int(i) * m_lineHeight + 2, m_lines[i]);
  dc.SelectObject(old);
}

void CTaiTestTipWin::PassOn(UINT msg, WPARAM wParam, POINT tipPoint) {
  POINT screen = tipPoint;
  ClientToScreen(&screen);
  HWND target = ::WindowFromPoint(screen);
  if (!target || target == m_hWnd) target = m_pParent ? m_pParent->m_hWnd : nullptr;
  if (!target) return;
  // The hit test is sent, not posted, since its answer picks the message: a title bar gives
  // HTCAPTION and so a non-client press, which carries the hit code and screen coordinates.
  const LRESULT hit = ::SendMessageW(target, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
  if (hit == HTCLIENT) {
    POINT client = screen;
    ::ScreenToClient(target, &client);
    ::PostMessageW(target, msg, wParam, MAKELPARAM(client.x, client.y));
    return;
  }
  UINT nc = WM_NCLBUTTONDOWN;
  if (msg == WM_RBUTTONDOWN) nc = WM_NCRBUTTONDOWN;
  if (msg == WM_MBUTTONDOWN) nc = WM_NCMBUTTONDOWN;
  ::PostMessageW(target, nc, WPARAM(hit), MAKELPARAM(screen.x, screen.y));
}

BOOL CTaiTestTipWin::PreTranslateMessage(MSG* msg) {
  switch (msg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      Hide();
      if (m_pParent) m_pParent->PostMessage(msg->message, msg->wParam, msg->lParam);
      return TRUE;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
      POINT p{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
      // The message may belong to another window, while PassOn takes a point in the tip's own
      // coordinates.
      if (msg->hwnd != m_hWnd) {
        ::ClientToScreen(msg->hwnd, &p);
        ScreenToClient(&p);
      }
      // Hiding comes first so that WindowFromPoint in PassOn finds the window beneath instead of
      // the tip.
      Hide();
      PassOn(msg->message, msg->wParam, p);
      return TRUE;
    }
    default:
      break;
  }
  if (!::GetFocus()) {
    Hide();
    return TRUE;
  }
  return CWnd::PreTranslateMessage(msg);
}

BOOL CTaiTestTipWin::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case WM_TIMER:
      if (wParam != kShowTimer) break;
      KillTimer(kShowTimer);
      SetWindowPos(&wndTopMost, m_x + kOffset, m_y + kOffset, m_width, m_height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
      // A tip already visible at the same place and size would otherwise keep showing its old
      // text.
      Invalidate();
      *result = 0;
      return TRUE;
    case WM_PAINT:
      OnPaint();
      *result = 0;
      return TRUE;
    default:
      break;
  }
  return CWnd::OnWndMsg(msg, wParam, lParam, result);
}
