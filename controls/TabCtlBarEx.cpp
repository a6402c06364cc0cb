/*
 * Keeps a row of text tabs and turns mouse and keyboard input into one selected index. Relayout
 * writes the rectangles that hit testing, painting and the probe read, so a tab added without
 * layout stays empty until Relayout runs, by a call or on WM_SIZE. Clicks, arrow keys and Ctrl+Tab
 * all end in SetCurSel, which stores the index, repaints and posts to the parent. OnWndMsg routes
 * the window's messages, while TakeCtrlTab has to be called by the window's own key handling.
 */
#include "controls/TabCtlBarEx.h"

#include <algorithm>

#include "controls/FocusMark.h"
#include "controls/MemDCLy.h"
#include "platform/win/qt/Keyboard.h"
#include "platform/win/qt/UiProbe.h"

namespace {

// The end pixel is not painted, so a line drawn to client.right ends on the last visible column.
void DrawSolidLine(CDC* dc, int x0, int y0, int x1, int y1, COLORREF colour) {
  CPen pen(PS_SOLID, 1, colour);
  CPen* old = dc->SelectObject(&pen);
  dc->MoveTo(x0, y0);
  dc->LineTo(x1, y1);
  dc->SelectObject(old);
}

}  // namespace

CTabCtlBarEx::CTabCtlBarEx() {
  m_fontMeasure.CreateFont(14, 0, 0, 0, FW_BOLD, 0, 0, 0, 136, 0, 0, PROOF_QUALITY, FF_SWISS, u"宋体");
  m_fontText.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 136, 0, 0, PROOF_QUALITY, FF_SWISS, u"宋体");
}

CTabCtlBarEx::~CTabCtlBarEx() {
  if (m_hWnd) {
    // The spot source captures this, so it is withdrawn before the window and the object go.
    CUiProbe::SetSpotSource(m_hWnd, nullptr);
    DestroyWindow();
  }
}

BOOL CTabCtlBarEx::Create(const WCHAR* className, const WCHAR* name, DWORD style, const RECT& rect, CWnd* parent,
                          UINT id, void* context) {
  return CWnd::Create(className, name, style | DialogTabStop(parent), rect, parent, id, context);
}

int CTabCtlBarEx::AddItem(const CString& text, BOOL relayout) {
  // The tabs ("tab:<n>" with the text), for a driver outside the program.
  if (m_tabs.empty() && m_hWnd)
    CUiProbe::SetSpotSource(m_hWnd, [this] {
      std::vector<UiProbeSpot> spots;
      for (std::size_t i = 0; i < m_tabs.size(); ++i) spots.push_back({"tab:" + std::to_string(i), m_tabs[i].rect, m_tabs[i].text});
      return spots;
    });
  m_tabs.push_back({text, CRect()});
  if (relayout) Relayout();
  return int(m_tabs.size());
}

// HitTest's -1 for no tab ends here, so a click beside the tabs keeps the selection. The message
// is posted, not sent: the parent handles it later, when m_nCurSel already has the new index.
void CTabCtlBarEx::SetCurSel(int index) {
  if (index == -1 || index == m_nCurSel) return;
  m_nCurSel = index;
  Invalidate(FALSE);
  if (HWND parent = ::GetParent(m_hWnd)) ::PostMessageW(parent, m_nNotifyMsg, WPARAM(index), 0);
}

void CTabCtlBarEx::StepSelection(int step, bool wrap) {
  const int count = int(m_tabs.size());
  if (count == 0 || step == 0) return;
  // With nothing selected the step counts from tab 0.
  int next = (m_nCurSel < 0 ? 0 : m_nCurSel) + step;
  // The added count keeps a step back from going negative: with 4 tabs, one back from 0 gives -1,
  // then 3, and one on from 3 gives 4, then 0.
  if (wrap) next = ((next % count) + count) % count;
  else next = std::clamp(next, 0, count - 1);
  SetCurSel(next);
}

BOOL CTabCtlBarEx::TakeCtrlTab(const MSG* msg) {
  if (!m_hWnd || !msg || msg->message != WM_KEYDOWN || msg->wParam != VK_TAB || GetKeyState(VK_CONTROL) >= 0) return FALSE;
  const HWND top = ::GetAncestorWindow(m_hWnd);
  if (msg->hwnd != top && !::IsChild(top, msg->hwnd)) return FALSE;
  // A hidden or disabled bar keeps its selection, yet the key still counts as taken.
  if (IsWindowVisible() && IsWindowEnabled()) StepSelection(GetKeyState(VK_SHIFT) < 0 ? -1 : 1, true);
  return TRUE;
}

// The right and bottom edges lie outside a tab, so with no gap the shared x belongs to the tab on
// the right.
int CTabCtlBarEx::HitTest(POINT point) const {
  for (std::size_t i = 0; i < m_tabs.size(); ++i)
    if (m_tabs[i].rect.PtInRect(point)) return int(i);
  return -1;
}

// With the default margin, gap and width, a text 40 px wide gives a first tab from 1 to 51 and the
// next starts at 51. Widths are measured in the larger bold font, although OnPaint draws in the 12
// px one, which leaves some room around the text.
void CTabCtlBarEx::Relayout() {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  int left = client.left + m_nLeftMargin;
  const int top = client.bottom - (m_nItemHeight == -1 ? 24 : m_nItemHeight);
  CClientDC dc(this);
  CFont* old = dc.SelectObject(&m_fontMeasure);
  for (Tab& tab : m_tabs) {
    const int width = m_nItemWidth == -1 ? int(dc.GetTextExtent(tab.text).cx) + 10 : m_nItemWidth;
    tab.rect.SetRect(left, top, left + width, client.bottom);
    left = tab.rect.right + m_nItemGap;
  }
  dc.SelectObject(old);
  Invalidate(FALSE);
}

BOOL CTabCtlBarEx::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT answer = 0;
  switch (msg) {
    case WM_PAINT: OnPaint(); break;
    // OnPaint fills the whole client area, so erasing first would only add flicker.
    case WM_ERASEBKGND: answer = TRUE; break;
    case WM_SIZE:
      Default();
      Relayout();
      break;
    case WM_MOUSEMOVE: OnMouseMove(CPoint(lParam)); break;
    case WM_LBUTTONDOWN: OnLButtonDown(); break;
    // Without this answer the dialog's key handling would use the arrows to move the focus, and
    // they would not reach WM_KEYDOWN below.
    case WM_GETDLGCODE: answer = DLGC_WANTARROWS; break;
    case WM_KEYDOWN:
      if (wParam == VK_LEFT || wParam == VK_UP) StepSelection(-1, false);
      else if (wParam == VK_RIGHT || wParam == VK_DOWN) StepSelection(1, false);
      else return CWnd::OnWndMsg(msg, wParam, lParam, result);
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // The focus mark on the selected tab depends on who holds the keyboard, so both changes
      // repaint.
      Invalidate(FALSE);
      return CWnd::OnWndMsg(msg, wParam, lParam, result);
    case WM_MOUSELEAVE:
      // A leave request ends once it has been delivered; clearing the flag lets the next move ask
      // for a new one.
      m_bTracking = FALSE;
      m_nHotItem = -1;
      Invalidate(FALSE);
      return CWnd::OnWndMsg(msg, wParam, lParam, result);
    default: return CWnd::OnWndMsg(msg, wParam, lParam, result);
  }
  if (result) *result = answer;
  return TRUE;
}

void CTabCtlBarEx::OnMouseMove(CPoint point) {
  if (!m_bTracking) {
    TRACKMOUSEEVENT tme;
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = m_hWnd;
    TrackMouseEvent(&tme);
    m_bTracking = TRUE;
    Invalidate(FALSE);
  }
  const int hot = HitTest(point);
  if (hot != m_nHotItem) {
    m_nHotItem = hot;
    Invalidate(FALSE);
  }
  Default();
}

void CTabCtlBarEx::OnLButtonDown() {
  if (IsWindowEnabled()) {
    SetFocus();
    // The tab picked is the hot tab of the last move.
    SetCurSel(m_nHotItem);
  }
  Default();
}

void CTabCtlBarEx::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CMemDCLy dc(&paint, &client);
  dc.FillSolidRect(&client, m_clrBk);
  if (m_bBottomLine) DrawSolidLine(&dc, client.left, client.bottom - 1, client.right, client.bottom - 1, m_clrLine);
  dc.SetBkMode(TRANSPARENT);
  CFont* oldFont = dc.SelectObject(&m_fontText);
  const BOOL enabled = IsWindowEnabled();
  for (std::size_t i = 0; i < m_tabs.size(); ++i) {
    const CRect& tab = m_tabs[i].rect;
    CRect text = tab;
    // The fills stay 1 px inside the tab. Its last row is also the bar's bottom line, so the
    // selected tab's line drawn there is not covered by the fill that follows.
    text.DeflateRect(1, 1);
    const bool selected = int(i) == m_nCurSel;
    if (selected) {
      DrawSolidLine(&dc, tab.left, tab.bottom - 1, tab.right, tab.bottom - 1, m_clrSelLine);
      dc.FillSolidRect(&text, m_clrSelBk);
    } else if (enabled) {
      dc.FillSolidRect(&text, m_clrBk);
    }
    dc.SetTextColor(selected ? m_clrTextSel : m_clrText);
    dc.DrawText(m_tabs[i].text, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    if (selected && ShowsFocusMark(*this)) {
      CRect mark = tab;
      mark.DeflateRect(2, 2);
      DrawFocusMark(&dc, mark, m_clrTextSel);
    }
  }
  dc.SelectObject(oldFont);
}
