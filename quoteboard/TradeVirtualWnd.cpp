/*
 * Hosts the trade tiles as windowless children of one child window: it lays them out in a grid,
 * scrolls them by whole rows, paints them through one memory DC and routes mouse input to them in
 * tile coordinates. Layout runs from the item count and client size to columns, rows and scroll
 * range, and then to a rectangle per tile, which painting and hit testing both rely on. Mouse
 * moves set the hovered tile, and button presses act on that tile rather than searching again. The
 * scroll position is kept in the window's own hidden scroll bar and mirrored in a separate visible
 * bar control. Scrolls and double clicks are reported to the notify window, or to the parent when
 * none is set.
 */
#include "quoteboard/TradeVirtualWnd.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "controls/ColorManager.h"
#include "controls/MemDCLy.h"
#include "platform/win/qt/ComboBox.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/UiProbe.h"
#include "platform/win/qt/WindowDC.h"

namespace {

// Gives a bar nothing to scroll. SIF_DISABLENOSCROLL makes such a bar disabled instead of removed,
// so hiding it stays a separate step for the callers.
void SetEmptyRange(HWND h, int bar) {
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  si.nMin = si.nMax = 0;
  si.nPage = 0;
  si.nPos = 0;
  ::SetScrollInfo(h, bar, &si, TRUE);
}

}  // namespace

CTradeVirtualWnd::CTradeVirtualWnd() = default;

// The spot source goes first because its callback captures this. The scroll bar's window is
// destroyed before its object is deleted, and the board's own window goes last. The tiles are not
// deleted here.
CTradeVirtualWnd::~CTradeVirtualWnd() {
  if (m_hWnd) CUiProbe::SetSpotSource(m_hWnd, nullptr);
  if (m_pScrollBar) {
    if (m_pScrollBar->m_hWnd) m_pScrollBar->DestroyWindow();
    delete m_pScrollBar;
    m_pScrollBar = nullptr;
  }
  if (m_dlgTips.m_hWnd) m_dlgTips.DestroyWindow();
  if (m_hWnd) DestroyWindow();
}

BOOL CTradeVirtualWnd::Create(const RECT& rect, CWnd* parent, int) {
  // Without CS_DBLCLKS the window would get a second button-down instead of WM_LBUTTONDBLCLK, and
  // OnLButtonDblClk would not run.
  const WCHAR* cls = AfxRegisterWndClass(CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW), nullptr);
  if (!CWnd::Create(cls, u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | 0x2800, rect, parent,
                    kControlId))
    return FALSE;
  // The bar control does not exist yet at this point, which is one reason the layout code tests
  // m_pScrollBar before each use.
  RecalcLayout();
  m_pScrollBar = new CScrollBar;
  if (m_pScrollBar->Create(WS_CHILD | SBS_VERT, CRect(0, 0, 0, 0), this, kScrollBarId)) {
    SetEmptyRange(m_pScrollBar->m_hWnd, SB_CTL);
  } else {
    // A bar that could not be created is not fatal: the pointer returns to null and scrolling goes
    // on with the window's own scroll info alone.
    delete m_pScrollBar;
    m_pScrollBar = nullptr;
  }
  SetEmptyRange(m_hWnd, SB_VERT);
  ShowScrollBar(SB_VERT, FALSE);
  m_dlgTips.Create(this);
  // Where each shown tile lies (with its product), where it draws its product's name, its buy
  // button and its lots label, for a driver that reads the screen.
  CUiProbe::SetSpotSource(m_hWnd, [this] {
    std::vector<UiProbeSpot> spots;
    for (std::size_t i = 0; i < m_tiles.size(); ++i) {
      const CTradeCell* tile = m_tiles[i];
      if (!tile->m_bVisible) continue;
      // These three rectangles are in tile coordinates and need the tile's origin added, while
      // m_rect already is in the board's client coordinates.
      CRect name(tile->GetNameRect()), label(tile->GetLotsLabelRect()), buy(tile->m_rcItems[CTradeCell::kBuyArea]);
      name.OffsetRect(tile->m_rect.left, tile->m_rect.top);
      buy.OffsetRect(tile->m_rect.left, tile->m_rect.top);
      spots.push_back({"tile:" + std::to_string(i), CRect(tile->m_rect), tile->m_quote.name});
      spots.push_back({"tile-name:" + std::to_string(i), name, tile->m_quote.name});
      spots.push_back({"tile-buy:" + std::to_string(i), buy, CString()});
      // An empty label rectangle means the tile shows no lots label. It is tested before the shift
      // and gives no spot.
      if (label.IsRectEmpty()) continue;
      label.OffsetRect(tile->m_rect.left, tile->m_rect.top);
      spots.push_back({"tile-lots:" + std::to_string(i), label, CString()});
    }
    return spots;
  });
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Layout

bool CTradeVirtualWnd::IsVScrollBarVisible() const {
  return m_pScrollBar && m_pScrollBar->m_hWnd && m_pScrollBar->IsWindowVisible();
}

CRect CTradeVirtualWnd::ClientLessBar() const {
  CRect rc;
  GetClientRect(&rc);
  if (IsVScrollBarVisible()) rc.right -= kBarWidth;
  return rc;
}

// Derives the grid from the client size and m_nItemCount, sets up both scroll bars and places the
// tiles. At least one column is assumed however narrow the window is. With tiles 198 wide, a
// margin of 5 and 820 usable pixels, (820 - 5) / 203 gives 4 columns, and 10 items then need (10 +
// 3) / 4 = 3 rows.
void CTradeVirtualWnd::RecalcLayout() {
  if (!m_hWnd) return;
  CRect rc;
  GetClientRect(&rc);
  const int usableRight = IsVScrollBarVisible() ? rc.right - kBarWidth : rc.right;
  m_nColumns = std::max(1, (usableRight - rc.left - kMargin) / (m_nTileWidth + kMargin));
  m_nRows = (m_nItemCount + m_nColumns - 1) / m_nColumns;
  const int height = rc.Height();
  // PositionTiles shows whole rows from the top, so the range must reach far enough to bring the
  // last row fully into view. With a pitch of 100, a margin of 5, a height of 250 and 3 rows, the
  // range would end at 305 and the furthest position, 55, would still start at row 0. The extra
  // row makes the end 405 and the furthest position 155, which starts at row 1 and shows the last
  // row whole.
  const int rowPitch = m_nTileHeight + kMargin;
  // A row cut by the bottom edge counts as one more row to scroll to.
  if (m_nRows * rowPitch + kMargin > height && (height - kMargin) % rowPitch != 0) ++m_nRows;

  if (m_nRows * m_nTileHeight > height) {
    SCROLLINFO si;
    // SIF_POS is left out on purpose: the bars keep their position, so a relayout does not jump
    // back to the top.
    si.fMask = SIF_RANGE | SIF_PAGE;
    si.nMin = 0;
    si.nMax = m_nRows * rowPitch + kMargin;
    si.nPage = UINT(height);
    if (m_pScrollBar && m_pScrollBar->m_hWnd) m_pScrollBar->SetScrollInfo(&si, TRUE);
    SetScrollInfo(SB_VERT, &si, TRUE);
    // The position is read back from the window's scroll info, which holds it between layouts, and
    // is not allowed below 0.
    SCROLLINFO back;
    GetScrollInfo(SB_VERT, &back, SIF_ALL);
    m_nTopMargin = kMargin;
    m_nScrollPos = std::max(back.nPos, 0);
    m_nViewHeight = int(back.nPage);
    ShowScrollBarCtl(TRUE);
  } else {
    if (m_pScrollBar && m_pScrollBar->m_hWnd) SetEmptyRange(m_pScrollBar->m_hWnd, SB_CTL);
    SetEmptyRange(m_hWnd, SB_VERT);
    m_nScrollPos = 0;
    m_nViewHeight = height;
    m_nTopMargin = kMargin;
    ShowScrollBarCtl(FALSE);
  }
  // A single row takes every item as a column. With no items this can make m_nColumns 0, which is
  // why PositionTiles and HitTest raise it to at least 1 before dividing.
  if (m_nRows == 1) m_nColumns = m_nItemCount;
  if (m_nColumns > 0) m_nLeftMargin = kMargin;
  PositionTiles();
  // The combo refresh runs once, a little after the layout: the WM_TIMER handler kills the timer,
  // and another layout before then restarts it under the same id.
  SetTimer(kCombosTimer, kCombosMs);
  Invalidate(FALSE);
}

// Shows or hides the bar control at the right edge, starting m_nScrollBarTop below the top. The
// window's own bar is hidden in both cases, since it only stores the scroll state.
void CTradeVirtualWnd::ShowScrollBarCtl(BOOL show) {
  if (m_pScrollBar && m_pScrollBar->m_hWnd) {
    if (show) {
      CRect rc;
      GetClientRect(&rc);
      const int top = rc.top + m_nScrollBarTop;
      m_pScrollBar->MoveWindow(rc.right - kBarWidth, top, kBarWidth, std::max(0, rc.bottom - top), TRUE);
      m_pScrollBar->ShowWindow(SW_SHOW);
    } else {
      m_pScrollBar->ShowWindow(SW_HIDE);
    }
  }
  ShowScrollBar(SB_VERT, FALSE);
}

// Turns the scroll position into tile rectangles. The division drops any part of a row: with a
// pitch of 100, 4 columns and position 155, the first shown tile is 4, and tile 6 lands in row 0,
// column 2. HitTest reverses this arithmetic, so the two must change together.
void CTradeVirtualWnd::PositionTiles() {
  if (m_nScrollPos < 0) m_nScrollPos = 0;
  CRect rc;
  if (m_hWnd) GetClientRect(&rc);
  const int columns = std::max(1, m_nColumns);
  const int first = (m_nScrollPos / std::max(1, m_nTopMargin + m_nTileHeight)) * columns;
  m_nFirstVisible = first;
  int placed = 0;
  for (int i = 0; i < int(m_tiles.size()); ++i) {
    CTradeCell* tile = m_tiles[std::size_t(i)];
    if (i < first || i >= m_nItemCount) {
      // Items above the first shown row and tiles without an item stay out of sight.
      tile->m_rect = RECT{};
      // The empty rectangle contains no point, so HitTest cannot return a tile that is out of
      // sight.
      tile->SetVisible(FALSE, TRUE);
      continue;
    }
    const int position = i - first;
    const int top = rc.top + m_nTopMargin + (position / columns) * (m_nTileHeight + m_nTopMargin);
    const int left = rc.left + m_nLeftMargin + (position % columns) * (m_nTileWidth + m_nLeftMargin);
    tile->m_rect = RECT{left, top, left + m_nTileWidth, top + m_nTileHeight};
    tile->OnSize(m_nTileWidth, m_nTileHeight);
    tile->SetVisible(TRUE, TRUE);
    ++placed;
  }
  // Tiles below the bottom edge count as placed too, as the loop does not test the client height.
  // When nothing is placed this is one less than the first index.
  m_nLastVisible = first + placed - 1;
}

// An index out of range leaves the selection as it was and returns FALSE. Selecting the tile that
// already is selected still runs its OnUnselect and then its OnSelect.
BOOL CTradeVirtualWnd::SetSelected(int index) {
  if (index < 0 || index >= int(m_tiles.size())) return FALSE;
  if (m_nSelected >= 0 && m_nSelected < int(m_tiles.size())) m_tiles[std::size_t(m_nSelected)]->OnUnselect();
  m_nSelected = index;
  m_tiles[std::size_t(index)]->OnSelect();
  return TRUE;
}

void CTradeVirtualWnd::ShowTips(BOOL show, const CString& text, const RECT& rc) {
  if (!m_dlgTips.m_hWnd) return;
  m_dlgTips.MoveWindow(&rc, TRUE);
  m_dlgTips.Show(show, text, TRUE);
}

// Selects the whole edit text of each combo box that its tile wants visible and repaints it.
// Hosted windows of other types are passed over by the cast.
void CTradeVirtualWnd::RefreshCombos() {
  for (CTradeCell* tile : m_tiles)
    for (HostedWndRecord* record : tile->m_hostedWnds) {
      if (!record->wnd || !record->wnd->m_hWnd || !record->wantVisible) continue;
      if (auto* combo = dynamic_cast<CComboBox*>(record->wnd)) {
        combo->SetEditSel(0, -1);
        combo->Invalidate(TRUE);
      }
    }
}

// ---------------------------------------------------------------------------------------------
// Scrolling

CWnd* CTradeVirtualWnd::NotifyTarget() const { return m_pNotifyWnd ? m_pNotifyWnd : GetParent(); }

// Reports a scroll at once with lParam 0. With m_bScrollNotify set, it also starts a timer that
// each further scroll restarts, so the message with lParam 1 follows once scrolling has paused.
void CTradeVirtualWnd::NotifyScrolled() {
  if (CWnd* target = NotifyTarget()) target->PostMessage(kBoardNotify, 1, 0);
  if (m_bScrollNotify) SetTimer(kScrollNotifyTimer, kScrollNotifyMs);
}

// Moves both bars only; the caller must still update m_nScrollPos and place the tiles. Both must
// agree, because OnVScroll prefers the control's values while OnMouseWheel reads the window's.
void CTradeVirtualWnd::ScrollTo(int position) {
  SCROLLINFO si;
  si.fMask = SIF_POS;
  si.nPos = position;
  if (m_pScrollBar && m_pScrollBar->m_hWnd) m_pScrollBar->SetScrollInfo(&si, TRUE);
  SetScrollInfo(SB_VERT, &si, TRUE);
}

void CTradeVirtualWnd::OnVScroll(UINT code, int thumb) {
  SCROLLINFO si;
  GetScrollInfo(SB_VERT, &si, SIF_ALL);
  // When the bar control exists, its values replace those just read from the window.
  if (m_pScrollBar && m_pScrollBar->m_hWnd) m_pScrollBar->GetScrollInfo(&si, SIF_ALL);
  const int line = m_nTileHeight + m_nTopMargin;
  int position = si.nPos;
  switch (code) {
    case SB_LINEUP: position -= line; break;
    case SB_LINEDOWN: position += line; break;
    case SB_PAGEUP: position -= int(si.nPage); break;
    case SB_PAGEDOWN: position += int(si.nPage); break;
    case SB_THUMBPOSITION: position = si.nTrackPos; break;
    case SB_THUMBTRACK: position = thumb; break;
    case SB_TOP: position = 0; break;
    case SB_BOTTOM: position = si.nMax - int(si.nPage); break;
    default: break;
  }
  // The lower bound is applied last, so content shorter than a page, where nMax - nPage is
  // negative, ends at 0. With nMax 405 and a page of 250, a line down from 100 stops at 155
  // instead of 200.
  position = std::max(0, std::min(position, si.nMax - int(si.nPage)));
  ScrollTo(position);
  const int before = m_nScrollPos;
  m_nScrollPos = std::max(position, 0);
  PositionTiles();
  Invalidate(FALSE);
  if (std::abs(m_nScrollPos - before) > 2) NotifyScrolled();
}

void CTradeVirtualWnd::OnMouseWheel(short delta) {
  SCROLLINFO si;
  GetScrollInfo(SB_VERT, &si, SIF_ALL);
  // A wheel turned towards the user gives a negative delta: -240 makes -2 steps and moves the
  // position two rows down. The integer division yields no step for a delta smaller than
  // WHEEL_DELTA.
  const int steps = delta / WHEEL_DELTA;
  int position = m_nScrollPos - (m_nTileHeight + m_nTopMargin) * steps;
  position = std::max(si.nMin, std::min(position, si.nMax - int(si.nPage)));
  ScrollTo(position);
  const int before = m_nScrollPos;
  m_nScrollPos = std::max(position, 0);
  // At either end of the range the position does not change, so layout, repaint and notification
  // are all skipped.
  if (std::abs(m_nScrollPos - before) <= 2) return;
  PositionTiles();
  Invalidate(FALSE);
  NotifyScrolled();
}

// ---------------------------------------------------------------------------------------------
// Painting

void CTradeVirtualWnd::OnPaint() {
  CPaintDC paint(this);
  const CRect rc = ClientLessBar();
  {
    CMemDCLy dc(&paint, &rc);
    // The background must be filled here, since WM_ERASEBKGND is answered without erasing
    // anything.
    dc.FillSolidRect(&rc, CColorManager::GetInstance()->GetColor(21));
    for (CTradeCell* tile : m_tiles) {
      if (!tile->m_bVisible) continue;
      // Tiles paint as if their top left corner were 0,0. The origin is put back after each one so
      // that the shifts do not add up.
      const CPoint saved = dc.SetViewportOrg(tile->m_rect.left, tile->m_rect.top);
      tile->OnPaint(&dc);
      dc.SetViewportOrg(saved);
    }
  }
  // The volume boxes go where their tiles were painted (hidden with hidden tiles).
  for (CTradeCell* tile : m_tiles) tile->PlaceHostedWnds();
}

// ---------------------------------------------------------------------------------------------
// Mouse

int CTradeVirtualWnd::HitTest(int x, int y) const {
  if (m_tiles.empty() || x < 0 || y < 0) return -1;
  const int columns = std::max(1, m_nColumns);
  const int row = y / std::max(1, m_nTopMargin + m_nTileHeight);
  const int column = std::min(x / std::max(1, m_nTileWidth + m_nLeftMargin), columns - 1);
  const int index = m_nFirstVisible + row * columns + column;
  if (index < 0 || index >= int(m_tiles.size())) return -1;
  const POINT p{x, y};
  return PtInRect(&m_tiles[std::size_t(index)]->m_rect, p) ? index : -1;
}

// The index must be valid, as it is not checked here. For a captured tile the result may lie
// outside the tile.
POINT CTradeVirtualWnd::ToTile(int index, int x, int y) const {
  POINT local{};
  m_tiles[std::size_t(index)]->HostToLocal(&local, x, y);
  return local;
}

void CTradeVirtualWnd::OnMouseMove(int x, int y) {
  // A leave request is good for one WM_MOUSELEAVE only. OnMouseLeave clears the flag so that the
  // next move asks again.
  if (!m_bTracking) {
    TRACKMOUSEEVENT tme;
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = m_hWnd;
    TrackMouseEvent(&tme);
    m_bTracking = 1;
  }
  if (m_tiles.empty()) return;
  const int index = HitTest(x, y);
  if (index != m_nHover) {
    // The old tile is left before the new one is entered, and the bounds test covers a tile list
    // that has shrunk since the last move.
    if (m_nHover >= 0 && m_nHover < int(m_tiles.size())) m_tiles[std::size_t(m_nHover)]->OnMouseLeave();
    if (index >= 0) m_tiles[std::size_t(index)]->OnMouseEnter();
    m_nHover = index;
  }
  if (m_nHover >= 0) {
    const POINT local = ToTile(m_nHover, x, y);
    m_tiles[std::size_t(m_nHover)]->OnMouseMove(local.x, local.y);
  }
  if (m_nCaptured >= 0 && m_nCaptured < int(m_tiles.size()) && m_pDragHandler && m_pDragHandler->IsDragging()) {
    POINT cursor{x, y};
    ClientToScreen(&cursor);
    // The drag handler gets the grabbed tile's rectangle in screen coordinates, one pixel smaller
    // on each side, along with the cursor.
    CRect item(m_tiles[std::size_t(m_nCaptured)]->m_rect);
    ClientToScreen(&item);
    item.DeflateRect(1, 1);
    m_pDragHandler->DragMove(cursor.x, cursor.y, item);
  }
}

// Acts on the tile found by the last mouse move. The capture makes the matching button-up arrive
// here even when the pointer has left the window, and the tile handles the press before it is
// asked whether a drag may start.
void CTradeVirtualWnd::OnLButtonDown(int x, int y) {
  if (GetFocus() != this) SetFocus();
  if (m_nHover < 0) return;
  SetCapture();
  m_nCaptured = m_nHover;
  SetSelected(m_nHover);
  CTradeCell* tile = m_tiles[std::size_t(m_nHover)];
  const POINT local = ToTile(m_nHover, x, y);
  tile->OnLButtonDown(local.x, local.y);
  if (m_pDragHandler && tile->CanDrag(local.x, local.y)) {
    POINT screen{x, y};
    ClientToScreen(&screen);
    m_pDragHandler->BeginDrag(screen.x, screen.y, local.x, local.y);
  }
}

// The release goes to the tile that took the press, not to the one under the pointer, so a tile
// sees its own button-up.
void CTradeVirtualWnd::OnLButtonUp(int x, int y) {
  if (m_nCaptured >= 0 && m_nCaptured < int(m_tiles.size())) {
    const POINT local = ToTile(m_nCaptured, x, y);
    m_tiles[std::size_t(m_nCaptured)]->OnLButtonUp(local.x, local.y);
  }
  m_nCaptured = -1;
  // The drop is handed over before the capture goes, so the capture change finds no drag and the
  // drop happens once, at the release point.
  if (m_pDragHandler && m_pDragHandler->IsDragging()) {
    POINT screen{x, y};
    ClientToScreen(&screen);
    m_pDragHandler->EndDrag(screen.x, screen.y, 0);
  }
  if (GetCapture() == this) ReleaseCapture();
}

void CTradeVirtualWnd::OnLButtonDblClk(int x, int y) {
  if (m_nHover < 0) return;
  SetSelected(m_nHover);
  CTradeCell* tile = m_tiles[std::size_t(m_nHover)];
  const POINT local = ToTile(m_nHover, x, y);
  tile->OnLButtonDblClk(local.x, local.y);
  // Only a double click on a free point of the tile is reported. lParam is the address of a local
  // pointer, so this must be sent and not posted: the address is valid only until this method
  // returns.
  if (tile->IsPointFree(local.x, local.y))
    if (CWnd* target = NotifyTarget()) target->SendMessage(kBoardNotify, 0, LPARAM(&tile));
}

void CTradeVirtualWnd::OnRButtonDown(int x, int y) {
  // Brings the hovered tile up to date first, since a scroll may have moved another tile under a
  // pointer that stood still.
  OnMouseMove(x, y);
  if (m_nHover >= 0) {
    SetCapture();
    m_nCaptured = m_nHover;
    SetSelected(m_nHover);
    const POINT local = ToTile(m_nHover, x, y);
    m_tiles[std::size_t(m_nHover)]->OnRButtonDown(local.x, local.y);
  }
  const POINT p{x, y};
  const CRect inside = ClientLessBar();
  CWnd* parent = GetParent();
  // The parent is told after the selection has changed, so its handler finds the clicked tile
  // selected. A click on empty space is reported as well, one on the scroll bar strip is not.
  if (inside.PtInRect(p) && parent) {
    NMHDR header;
    header.hwndFrom = m_hWnd;
    header.idFrom = kControlId;
    header.code = NM_RCLICK;
    parent->SendMessage(WM_NOTIFY, kControlId, LPARAM(&header));
  }
}

void CTradeVirtualWnd::OnRButtonUp(int x, int y) {
  if (m_nCaptured >= 0 && m_nCaptured < int(m_tiles.size())) {
    const POINT local = ToTile(m_nCaptured, x, y);
    m_tiles[std::size_t(m_nCaptured)]->OnRButtonUp(local.x, local.y);
  }
  m_nCaptured = -1;
  if (GetCapture() == this) ReleaseCapture();
}

void CTradeVirtualWnd::OnMouseLeave() {
  m_bTracking = 0;
  if (m_nHover >= 0 && m_nHover < int(m_tiles.size())) m_tiles[std::size_t(m_nHover)]->OnMouseLeave();
  m_nHover = -1;
}

// Ends a drag at the current cursor position when the capture is lost without a button-up. After a
// normal drop the handler no longer reports a drag, so nothing happens here.
void CTradeVirtualWnd::OnCaptureChanged() {
  if (!m_pDragHandler || !m_pDragHandler->IsDragging()) return;
  POINT cursor{};
  GetCursorPos(&cursor);
  m_pDragHandler->EndDrag(cursor.x, cursor.y, 0);
}

// ---------------------------------------------------------------------------------------------
// Messages

BOOL CTradeVirtualWnd::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  switch (msg) {
    case WM_PAINT:
      OnPaint();
      *result = 0;
      return TRUE;
    case WM_ERASEBKGND:
      *result = TRUE;
      return TRUE;
    case WM_GETDLGCODE:
      *result = DLGC_WANTALLKEYS;
      return TRUE;
    case WM_SIZE:
      // The base class handles the new size before the tiles are laid out for it. The scroll
      // notice follows because a resize can change which tiles are in view.
      CWnd::OnWndMsg(msg, wParam, lParam, result);
      RecalcLayout();
      NotifyScrolled();
      *result = 0;
      return TRUE;
    case WM_VSCROLL:
      OnVScroll(LOWORD(wParam), short(HIWORD(wParam)));
      *result = 0;
      return TRUE;
    case WM_MOUSEWHEEL:
      OnMouseWheel(GET_WHEEL_DELTA_WPARAM(wParam));
      break;  // the default handling follows
    case WM_TIMER:
      if (wParam == kScrollNotifyTimer) {
        // Killing the timer makes it fire once per pause. The flag is tested again because it may
        // have been cleared while the timer ran.
        KillTimer(kScrollNotifyTimer);
        if (m_bScrollNotify)
          if (CWnd* target = NotifyTarget()) target->PostMessage(kBoardNotify, 1, 1);
      } else if (wParam == kCombosTimer) {
        KillTimer(kCombosTimer);
        RefreshCombos();
      }
      *result = 0;
      return TRUE;
    case kRefreshCombosMessage:
      RefreshCombos();
      *result = 0;
      return TRUE;
    case WM_MOUSEMOVE:
      OnMouseMove(x, y);
      *result = 0;
      return TRUE;
    case WM_LBUTTONDOWN:
      OnLButtonDown(x, y);
      *result = 0;
      return TRUE;
    case WM_LBUTTONUP:
      OnLButtonUp(x, y);
      *result = 0;
      return TRUE;
    case WM_LBUTTONDBLCLK:
      OnLButtonDblClk(x, y);
      *result = 0;
      return TRUE;
    case WM_RBUTTONDOWN:
      OnRButtonDown(x, y);
      *result = 0;
      return TRUE;
    case WM_RBUTTONUP:
      OnRButtonUp(x, y);
      *result = 0;
      return TRUE;
    case WM_MOUSELEAVE:
      OnMouseLeave();
      *result = 0;
      return TRUE;
    case WM_CAPTURECHANGED:
      OnCaptureChanged();
      *result = 0;
      return TRUE;
    case WM_SETCURSOR:
      if (m_nHover >= 0 && m_nHover < int(m_tiles.size()) &&
          m_tiles[std::size_t(m_nHover)]->OnSetCursor(this, LOWORD(lParam), HIWORD(lParam))) {
        *result = TRUE;
        return TRUE;
      }
      // With no hovered tile, or one that sets no cursor, the default handling chooses it.
      break;
    case WM_NCLBUTTONDOWN:
      if (GetFocus() != this) SetFocus();
      break;
    // The tile is found by comparing window handles. The selected tile is skipped, which spares it
    // a needless unselect and select, and the message still reaches the base class.
    case WM_COMMAND:
      // The tile whose volume box takes the keyboard is the tile the user works on, as if he had
      // clicked it: the new-order key and the board's other commands take its product.
      if (HIWORD(wParam) == CBN_SETFOCUS)
        for (std::size_t i = 0; i < m_tiles.size(); ++i)
          if (m_tiles[i]->m_pCombo && m_tiles[i]->m_pCombo->m_hWnd == HWND(lParam) && int(i) != m_nSelected)
            SetSelected(int(i));
      break;
    default:
      break;
  }
  return CWnd::OnWndMsg(msg, wParam, lParam, result);
}
