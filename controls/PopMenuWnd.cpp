/*
 * A pop-up menu made from an ordinary window and an input hook shared by the menus of this class.
 * ShowMenu records the window in g_shownMenu and installs the hook; OnInput then finds the menu
 * through that handle, closes it on presses outside and turns keys into moves or a choice. Mouse
 * and arrow keys both write m_nHotItem, and PostChoice sends that index to the target window. Row
 * height and width must be set before AddItem, which stores each row's rectangle for both painting
 * and hit testing.
 */
#include "controls/PopMenuWnd.h"

#include "controls/MemDCLy.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/InputRouter.h"

namespace {

// The one menu shown and its hook (the desktop hooks' stand-in).
HWND g_shownMenu = nullptr;
// Zero means no hook is installed.
int g_hook = 0;

// The picture at left + 4 with its own width, centred in the row when lower than it, else
// from the row's top cut to the row; returns the picture's width.
int DrawBitmapInRect(CDC* dc, CBitmap* image, const CRect& row) {
  BITMAP bm{};
  if (!image || !image->GetBitmap(&bm)) return 0;
  const int x = row.left + 4;
  const int rowH = row.Height();
  const int h = std::min<int>(bm.bmHeight, rowH);
  // A 16-pixel picture in a 24-pixel row starts 4 below the row's top.
  const int y = bm.bmHeight < rowH ? row.top + (rowH - bm.bmHeight) / 2 : row.top;
  CDC mem;
  mem.CreateCompatibleDC(dc);
  CBitmap* old = mem.SelectObject(image);
  dc->BitBlt(x, y, bm.bmWidth, h, &mem, 0, 0, SRCCOPY);
  // Takes the caller's bitmap out of the memory DC, because a bitmap can be selected into only one
  // DC at a time.
  mem.SelectObject(old);
  return bm.bmWidth;
}

}  // namespace

CPopMenuWnd::~CPopMenuWnd() {
  // Hiding the menu here also removes the hook, which would otherwise outlive it.
  if (m_hWnd && g_shownMenu == m_hWnd) ShowMenu(FALSE, 0, 0);
}

bool CPopMenuWnd::IsHookInstalled() { return g_hook != 0; }

CRect CPopMenuWnd::RowRect(int k) const {
  // With rows 20 high and a menu 120 wide, row 1 is (2, 22) to (119, 42).
  return CRect(2, 2 + k * m_nRowHeight, m_nMenuWidth - 1, 2 + (k + 1) * m_nRowHeight);
}

void CPopMenuWnd::AddItem(const CString& text, BOOL hasImage, CBitmap* image) {
  PopMenuItem item;
  item.text = text;
  // The count is still the new row's index here, so it must be raised only afterwards.
  item.rect = RowRect(m_nItemCount);
  item.hasImage = hasImage;
  item.image = image;
  m_items.push_back(item);
  ++m_nItemCount;
  if (m_hWnd) {
    // Two rows of 20 give a height of 44, leaving 2 pixels above and below them. The position is
    // provisional: ShowMenu sets the real one and keeps this size.
    MoveWindow(0, 0, m_nMenuWidth, m_nItemCount * m_nRowHeight + 4);
    Invalidate(FALSE);
  }
}

void CPopMenuWnd::ShowMenu(BOOL show, int x, int y) {
  if (!m_hWnd) return;
  if (show) {
    CRect rc;
    GetWindowRect(&rc);
    SetWindowPos(&wndTop, x, y, rc.Width(), rc.Height(), SWP_SHOWWINDOW);
    g_shownMenu = m_hWnd;
    // Showing a second menu while one is up reuses the hook; input then goes to the menu in
    // g_shownMenu.
    if (!g_hook) g_hook = CInputRouter::AddInputHook(&CPopMenuWnd::OnInput);
  } else {
    ShowWindow(SW_HIDE);
    if (g_shownMenu == m_hWnd) g_shownMenu = nullptr;
    if (g_hook) CInputRouter::RemoveInputHook(g_hook);
    g_hook = 0;
  }
}

void CPopMenuWnd::PostChoice() {
  // The index sent is -1 when no row is hot, so the receiver has to expect that value.
  if (m_pTarget && ::IsWindow(m_pTarget->m_hWnd))
    ::PostMessageW(m_pTarget->m_hWnd, m_nNotifyMsg, WPARAM(m_nHotItem), 0);
}

int CPopMenuWnd::HitTest(int x, int y) const {
  const POINT p{x, y};
  // PtInRect leaves out the right and bottom edges, so a point on the border of two rows belongs
  // to the lower one.
  for (int k = 0; k < int(m_items.size()); ++k)
    if (PtInRect(&m_items[std::size_t(k)].rect, p)) return k;
  return -1;
}

void CPopMenuWnd::OnInput(const MSG& m) {
  auto* menu = dynamic_cast<CPopMenuWnd*>(CWnd::FromHandlePermanent(g_shownMenu));
  if (!menu) return;
  switch (m.message) {
    case WM_NCLBUTTONDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
      CRect window;
      menu->GetWindowRect(&window);
      // The message point is in screen coordinates, so m_rcExclude must be too. A press inside
      // that rectangle leaves the menu open.
      if (!window.PtInRect(m.pt) && !menu->m_rcExclude.PtInRect(m.pt)) menu->ShowMenu(FALSE, 0, 0);
      break;
    }
    case WM_KEYDOWN:
      if (m.wParam == VK_RETURN) {
        // Hiding does not reset m_nHotItem, so PostChoice can still read it.
        menu->ShowMenu(FALSE, 0, 0);
        menu->PostChoice();
      } else if (m.wParam == VK_UP) {
        menu->MoveHot(-1);
      } else if (m.wParam == VK_DOWN) {
        menu->MoveHot(+1);
      }
      break;
    default:
      break;
  }
}

void CPopMenuWnd::MoveHot(int step) {
  const int last = m_nItemCount - 1;
  // Wraps at both ends: with three rows, down from 2 gives 0 and up from 0 gives 2. From -1, down
  // starts at the first row and up at the last.
  if (step < 0) m_nHotItem = m_nHotItem <= 0 ? last : m_nHotItem - 1;
  else m_nHotItem = m_nHotItem >= last ? 0 : m_nHotItem + 1;
  Invalidate();
}

BOOL CPopMenuWnd::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_LBUTTONDOWN && msg->hwnd == m_hWnd) {
    CRect client;
    GetClientRect(&client);
    const POINT p{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
    if (!client.PtInRect(p)) ShowMenu(FALSE, 0, 0);
  }
  return CWnd::PreTranslateMessage(msg);
}

BOOL CPopMenuWnd::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case WM_PAINT:
      OnPaint();
      *result = 0;
      return TRUE;
    // OnPaint fills the whole client area, so a separate erase would only add flicker.
    case WM_ERASEBKGND:
      *result = TRUE;
      return TRUE;
    case WM_MOUSEMOVE: {
      // Leave tracking ends with each WM_MOUSELEAVE, so it is requested again on the first move
      // after one.
      if (!m_bTracking) {
        TRACKMOUSEEVENT tme;
        tme.dwFlags = TME_LEAVE;
        tme.hwndTrack = m_hWnd;
        TrackMouseEvent(&tme);
        m_bTracking = TRUE;
        Invalidate(FALSE);
      }
      m_nHotItem = HitTest(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      Invalidate(TRUE);
      break;
    }
    case WM_MOUSELEAVE:
      m_bTracking = FALSE;
      m_nHotItem = -1;
      Invalidate();
      *result = 0;
      return TRUE;
    case WM_LBUTTONUP:
      // The menu closes before the choice goes out.
      ShowMenu(FALSE, 0, 0);
      PostChoice();
      break;
    case WM_KILLFOCUS: {
      *result = Default();
      POINT cursor{};
      GetCursorPos(&cursor);
      ScreenToClient(&cursor);
      CRect client;
      GetClientRect(&client);
      // Losing the focus with the cursor over the menu keeps it open; the visibility test avoids
      // closing a hidden menu again.
      if (IsWindowVisible() && !client.PtInRect(cursor)) ShowMenu(FALSE, 0, 0);
      return TRUE;
    }
    case WM_DESTROY:
      if (g_shownMenu == m_hWnd) ShowMenu(FALSE, 0, 0);
      break;
    default:
      break;
  }
  return CWnd::OnWndMsg(msg, wParam, lParam, result);
}

void CPopMenuWnd::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CMemDCLy dc(&paint, &client);
  dc.SetBkMode(TRANSPARENT);
  dc.FillSolidRect(&client, m_clrMenuBk);
  CBrush frame;
  frame.CreateSolidBrush(m_clrFrame);
  dc.FrameRect(&client, &frame);

  CBrush hot;
  hot.CreateSolidBrush(m_clrHotBk);
  CFont* oldFont = m_pFont ? dc.SelectObject(m_pFont) : nullptr;
  dc.SetTextColor(m_clrMenuText);
  for (int k = 0; k < int(m_items.size()); ++k) {
    const PopMenuItem& item = m_items[std::size_t(k)];
    CRect row(item.rect);
    if (k == m_nHotItem) {
      CRgn rounded;
      rounded.CreateRoundRectRgn(row.left, row.top, row.right, row.bottom, 2, 2);
      dc.FillRgn(&rounded, &hot);
    }
    CRect text = row;
    if (item.hasImage && item.image) {
      const int width = DrawBitmapInRect(&dc, item.image, row);
      // A 16-pixel picture puts the text 25 pixels from the row's left edge: 4 before the picture
      // and 5 after it.
      text.left = row.left + 4 + width + 5;
    }
    dc.DrawText(item.text, &text, DT_VCENTER | DT_SINGLELINE);
  }
  if (oldFont) dc.SelectObject(oldFont);
}
