// Scrolling the grid: the scroll ranges, the vertical bar's place, and the vertical and
// horizontal scroll messages in pixels, or over the owner's data rows in virtual-row mode.
#include <algorithm>

#include "controls/grid/GridCtrl.h"
#include "platform/win/qt/SystemInfo.h"

namespace {

// What a scroll invalidates once the position moved.
enum class Uncovered { None, Area, IfMoved, IfTopLeftMoved, Whole };

}  // namespace

// The scroll handlers read the position back from the window with GetScrollPos(SB_VERT), while the
// user sees the separate bar control. Both are set here so that they agree.
void CGridCtrl::SetVertScrollPos(int pos) {
  if (m_hWnd) SetScrollPos(SB_VERT, pos);
  if (vertScrollBar && vertScrollBar->m_hWnd) vertScrollBar->SetScrollPos(pos);
}

int CGridCtrl::ThumbPosition(HWND sender, UINT messagePos, int ownBar) const {
  // The message carries 16 bits only; the bar that was dragged knows the full position: the
  // sending control, or the grid's own horizontal bar, which sends no control handle.
  SCROLLINFO si;
  si.fMask = SIF_TRACKPOS;
  if (sender) {
    if (::GetScrollInfo(sender, SB_CTL, &si)) return si.nTrackPos;
  } else if (ownBar == SB_HORZ && ownHorzScrollBar && m_hWnd) {
    if (::GetScrollInfo(m_hWnd, SB_HORZ, &si)) return si.nTrackPos;
  }
  // If no bar can be asked, the position from the message is used, good up to 65535.
  return int(messagePos);
}

void CGridCtrl::ShowVertScrollBar(BOOL show) {
  if (!vertScrollBar || !vertScrollBar->m_hWnd) return;
  // A hidden bar is disabled as well. SW_SHOWNA shows it without activating it.
  vertScrollBar->EnableWindow(show);
  vertScrollBar->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
}

void CGridCtrl::SetVerticalScrollInfo(int page) {
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL;
  si.nMin = 0;
  si.nMax = vScrollMax;
  // An empty range goes with an empty page, which together mean that there is nothing to scroll.
  si.nPage = vScrollMax ? UINT(std::max(page, 0)) : 0;
  SetScrollInfo(SB_VERT, &si);
  if (vertScrollBar && vertScrollBar->m_hWnd) vertScrollBar->SetScrollInfo(&si);
}

// Works out both ranges again after a change of size, rows or columns. The cached top-left cell is
// dropped first, even when the method then returns early, because it may no longer be valid.
void CGridCtrl::ResetScrollBars() {
  topLeftCell = CCellID();
  if (!allowDraw || !m_hWnd) return;
  CRect rect;
  GetClientRect(&rect);
  if (rect.IsRectEmpty()) return;
  // Virtual-row mode starts again at the first column; the owner hears of it below.
  if (virtualRowMode) leftColumnOffset = 0;
  // With no data rows or no body rows there is nothing to scroll: the bar goes and the view
  // returns to data row 1.
  if (virtualRowMode && (virtualRowTotal == 0 || fixedRowCount >= rowCount)) {
    ShowVertScrollBar(FALSE);
    if (firstDataRow > 0) firstDataRow = 1;
    return;
  }

  // The window's own bars that show take part of the area the grid may use.
  if (scrollBarState & GRID_SB_VERT_SHOWN) rect.right += GetSystemMetrics(SM_CXVSCROLL) + GetSystemMetrics(SM_CXBORDER);
  if (scrollBarState & GRID_SB_HORZ_SHOWN) rect.bottom += GetSystemMetrics(SM_CYHSCROLL) + GetSystemMetrics(SM_CYBORDER);
  const int fixedColWidth = GetFixedColumnWidth();
  const int fixedRowHeight = GetFixedRowHeight();
  // The fixed cells fill the window and leave no room for a body, so the bars are only disabled
  // and the ranges stay as they were.
  if (rect.Width() <= fixedColWidth || rect.Height() <= fixedRowHeight) {
    if (ownHorzScrollBar) EnableScrollBar(SB_HORZ, ESB_DISABLE_BOTH);
    if (vertScrollBar && vertScrollBar->m_hWnd) vertScrollBar->EnableWindow(FALSE);
    return;
  }
  if (virtualRowMode) {
    ResetVirtualRowScrollBars(rect);
    return;
  }

  const int vertExtent = GetVirtualHeight() - fixedRowHeight;
  const int horzExtent = GetVirtualWidth() - fixedColWidth;
  if (ownHorzScrollBar) {
    // The vertical bar is decided first because it narrows the grid, and the lost width can be
    // what makes the horizontal bar necessary.
    if (vertExtent > rect.Height() - fixedRowHeight) rect.right -= GetSystemMetrics(SM_CXVSCROLL);
    if (horzExtent > rect.Width() - fixedColWidth) rect.bottom -= GetSystemMetrics(SM_CYHSCROLL);
  }
  if (rect.Height() - fixedRowHeight < vertExtent) {
    ShowVertScrollBar(TRUE);
    // The range is inclusive, so 1000 pixels run from 0 to 999. With a page of 300 the bar then
    // stops at 999 - 300 + 1 = 700, where the last pixel is just in view.
    vScrollMax = vertExtent - 1;
  } else {
    ShowVertScrollBar(FALSE);
    vScrollMax = 0;
  }
  if (rect.Width() - fixedColWidth < horzExtent) {
    hScrollMax = horzExtent - 1;
    if (ownHorzScrollBar) {
      scrollBarState |= GRID_SB_HORZ_SHOWN;
      EnableScrollBar(SB_HORZ, ESB_ENABLE_BOTH);
    }
  } else {
    hScrollMax = 0;
    scrollBarState &= ~GRID_SB_HORZ_SHOWN;
    if (ownHorzScrollBar) EnableScrollBar(SB_HORZ, ESB_DISABLE_BOTH);
  }

  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE;
  si.nMin = 0;
  if (ownHorzScrollBar) {
    si.nMax = hScrollMax;
    si.nPage = hScrollMax ? UINT(rect.Width() - fixedColWidth) : 0;
    SetScrollInfo(SB_HORZ, &si);
  } else {
    // The owner shows the horizontal bar; it may read the record during the send only.
    si.nMax = std::max(0, hScrollMax + fixedColWidth + GRID_OWNER_HSCROLL_SLACK - int(rect.right));
    si.nPage = GRID_OWNER_HSCROLL_PAGE;
    si.nPos = 0;
    SendToOwner(WM_GRID_HSCROLLINFO, reinterpret_cast<WPARAM>(&si), 0);
  }
  SetVerticalScrollInfo(rect.Height() - fixedRowHeight);
  // The window's own vertical bar stays hidden; it only holds range and position, while the
  // separate control is what shows.
  ShowScrollBar(SB_VERT, FALSE);
}

// Virtual-row mode: the vertical range covers the owner's data rows at the height of the first
// body row; the horizontal range counts columns.
void CGridCtrl::ResetVirtualRowScrollBars(CRect rect) {
  const int fixedColWidth = GetFixedColumnWidth();
  const int fixedRowHeight = GetFixedRowHeight();
  int rowHeight = GetRowHeight(fixedRowCount);
  // The height is used as a divisor below, so it must not be 0.
  if (rowHeight <= 0) rowHeight = 1;
  const int below = rect.Height() - fixedRowHeight;
  // When the body does not hold a whole number of rows, one extra row lets the last data row come
  // fully into view. With 100 rows of 20 pixels and a body of 205, 2020 allows scrolling to 1815,
  // which is first row 91 and shows 91 to 100 whole. With 2000 it would stop at 1795, first row
  // 90, and row 100 would be cut off.
  const int vertExtent = rowHeight * (below % rowHeight ? virtualRowTotal + 1 : virtualRowTotal);
  const int horzExtent = GetVirtualWidth() - fixedColWidth;
  if (vertExtent > below) rect.right -= GetSystemMetrics(SM_CXVSCROLL);
  if (ownHorzScrollBar && horzExtent > rect.Width() - fixedColWidth) rect.bottom -= GetSystemMetrics(SM_CYHSCROLL);

  const int page = rect.Height() - fixedRowHeight;
  if (page < vertExtent) {
    ShowVertScrollBar(TRUE);
    vScrollMax = vertExtent - 1;
  } else {
    ShowVertScrollBar(FALSE);
    vScrollMax = 0;
    if (firstDataRow > 0) firstDataRow = 1;
  }
  const bool columnsFit = horzExtent <= rect.Width() - fixedColWidth;
  // Counted in columns, with the view at the first column. With 12 columns and column 7 the last
  // in view, the range is 0 to 5.
  hScrollMax = columnsFit ? 0 : columnCount - GetVisibleNonFixedCellRange().maxCol;

  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE;
  si.nMin = 0;
  si.nMax = hScrollMax;
  // A page of 1 lets the position reach hScrollMax itself.
  si.nPage = 1;
  si.nPos = 0;
  if (centreHorizontalScroll) {
    // The grid opens in the middle of its columns, and the offset and the bar position must start
    // out equal.
    leftColumnOffset = hScrollMax / 2;
    si.nPos = leftColumnOffset;
  }
  if (ownHorzScrollBar) {
    SetScrollInfo(SB_HORZ, &si);
    SetScrollPos(SB_HORZ, leftColumnOffset);
  } else {
    SendToOwner(WM_GRID_HSCROLLINFO, reinterpret_cast<WPARAM>(&si), 0);
  }

  SetVerticalScrollInfo(page);
  if (vScrollMax > 0) {
    // Setting a new range can move the position, so the first data row is worked out again from
    // it: 1815 / 20 + 1 = 91. It is 1-based, hence the + 1.
    const int first = GetScrollPos(SB_VERT) / rowHeight + 1;
    if (first != firstDataRow) {
      firstDataRow = first;
      // Posted rather than sent, so the owner reacts only after the scroll bars are finished. The
      // first parameter tells a reset from a scroll by the user.
      if (HWND parent = ::GetParent(m_hWnd)) ::PostMessageW(parent, WM_GRID_FIRSTROWCHANGED, GRID_FIRSTROW_RESET, 0);
    }
  }
  ShowScrollBar(SB_VERT, FALSE);
  if (!centreHorizontalScroll) ShowScrollBar(SB_HORZ, FALSE);
}

// Puts the separate bar at the right edge of the client area, starting below the fixed rows unless
// scrollBarBelowHeader is set, in which case it starts at the top.
void CGridCtrl::PlaceScrollBar() {
  if (!m_hWnd || !vertScrollBar || !vertScrollBar->m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  const int top = client.top + (scrollBarBelowHeader ? 0 : GetFixedRowHeight());
  vertScrollBar->MoveWindow(client.right - GRID_VSCROLLBAR_WIDTH, top, GRID_VSCROLLBAR_WIDTH, client.bottom - top, TRUE);
  vertScrollBar->Invalidate();
}

// Each code chooses a new position and says what must be repainted; the common part at the end
// applies both. An unknown code, or a scroll already at its limit, leaves None and changes
// nothing. Editing and the title tip end in any case.
void CGridCtrl::ScrollVertically(UINT code, UINT pos, HWND bar) {
  StopEditing();
  HideTitleTip();
  const int scrollPos = GetScrollPos(SB_VERT);
  const CCellID topLeft = GetTopLeftNonFixedCell();
  const int page = GetGridClientRect().Height() - GetFixedRowHeight();
  int newPos = scrollPos;
  Uncovered repaint = Uncovered::None;
  switch (code) {
    case SB_LINEUP:
      if (scrollPos > 0 && topLeft.row > fixedRowCount) {
        int row = topLeft.row - 1;
        while (row > fixedRowCount && GetRowHeight(row) < 1) --row;
        // One line up is the height of the row above the top one, after passing over hidden rows,
        // and never goes below 0.
        newPos = std::max(0, scrollPos - GetRowHeight(row));
        repaint = Uncovered::Area;
      }
      break;
    case SB_LINEDOWN:
      if (scrollPos < vScrollMax) {
        // Hidden rows are passed over: one line is the next row that shows.
        int row = topLeft.row;
        while (row < rowCount - 1 && GetRowHeight(row) < 1) ++row;
        newPos = scrollPos + std::max(GetRowHeight(row), 0);
        // The bar may hold the position at its end, so this repaints only if something really
        // moved.
        repaint = Uncovered::IfMoved;
      }
      break;
    case SB_PAGEUP:
      if (scrollPos > 0) {
        newPos = std::max(0, scrollPos - page);
        repaint = Uncovered::Area;
      }
      break;
    case SB_PAGEDOWN:
      if (scrollPos < vScrollMax) {
        newPos = std::min(vScrollMax, scrollPos + page);
        repaint = Uncovered::Area;
      }
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      newPos = ThumbPosition(bar, pos);
      repaint = Uncovered::IfMoved;
      break;
    case SB_TOP:
      if (scrollPos > 0) {
        newPos = 0;
        repaint = Uncovered::Whole;
      }
      break;
    case SB_BOTTOM:
      if (scrollPos < vScrollMax) {
        newPos = vScrollMax;
        repaint = Uncovered::Whole;
      }
      break;
    default:
      break;
  }
  if (repaint == Uncovered::None) return;

  SetVertScrollPos(newPos);
  // The cached cell belongs to the old position. It must be cleared after the position is set and
  // before the comparison below, which works the top-left cell out anew.
  topLeftCell = CCellID();
  // The position is read back instead of trusting newPos, since the bar limits it to its range.
  const bool moved = GetScrollPos(SB_VERT) != scrollPos || GetTopLeftNonFixedCell() != topLeft;
  if (repaint == Uncovered::Whole) {
    InvalidateGridRect(nullptr, TRUE);
  } else if (repaint == Uncovered::Area || moved) {
    CRect area = GetGridClientRect();
    // The fixed rows do not scroll vertically, so they are left out of the repaint.
    area.top = GetFixedRowHeight();
    InvalidateGridRect(&area, TRUE);
  }
}

void CGridCtrl::OnVScroll(UINT code, UINT pos, HWND bar) {
  // Messages from any control other than the grid's own bar are ignored; a null handle means the
  // window's own bar.
  if (bar && !(vertScrollBar && bar == vertScrollBar->m_hWnd)) return;
  if (!virtualRowMode) {
    ScrollVertically(code, pos, bar);
    // A moment after the last scroll the owner is asked for the rows now in view.
    if (GetVisibleNonFixedCellRange().IsValid()) SetTimer(GRID_SCROLL_REQUEST_TIMER, GRID_SCROLL_REQUEST_DELAY);
    return;
  }
  if (fixedRowCount >= rowCount) return;
  ScrollVertically(code, pos, bar);
  const int rowHeight = GetRowHeight(fixedRowCount);
  // Pixels to a 1-based data row: at 20 pixels a row, position 130 gives 130 / 20 + 1 = 7.
  const int first = rowHeight > 0 ? GetScrollPos(SB_VERT) / rowHeight + 1 : 1;
  // Movement within one row changes no data, so the owner is told, and the timer started, only
  // when the first row differs.
  if (first != firstDataRow) {
    firstDataRow = first;
    if (HWND parent = ::GetParent(m_hWnd)) ::PostMessageW(parent, WM_GRID_FIRSTROWCHANGED, GRID_FIRSTROW_SCROLLED, 0);
    SetTimer(GRID_SCROLL_REQUEST_TIMER, GRID_SCROLL_REQUEST_DELAY);
  }
  // After scrolling, the same grid row stands for another data row, so the selection is set again
  // by data row.
  SelectDataRow(focusDataRow);
}

// Pixel scrolling across columns, built like ScrollVertically; virtual-row mode goes its own way
// because its positions count columns.
void CGridCtrl::OnHScroll(UINT code, UINT pos, HWND bar) {
  if (virtualRowMode) {
    VirtualRowHScroll(code, pos, bar);
    return;
  }
  StopEditing();
  HideTitleTip();
  const int scrollPos = GetScrollPos(SB_HORZ);
  const CCellID topLeft = GetTopLeftNonFixedCell();
  const CRect client = GetGridClientRect();
  const int fixedColWidth = GetFixedColumnWidth();
  int newPos = scrollPos;
  Uncovered repaint = Uncovered::None;
  switch (code) {
    case SB_LINELEFT:
      if (scrollPos > 0 && topLeft.col > fixedColumnCount) {
        int col = topLeft.col - 1;
        while (col > fixedColumnCount && GetColumnWidth(col) < 1) --col;
        newPos = std::max(0, scrollPos - GetColumnWidth(col));
        repaint = Uncovered::Area;
      }
      break;
    case SB_LINERIGHT:
      if (scrollPos < hScrollMax) {
        int col = topLeft.col;
        while (col < columnCount - 1 && GetColumnWidth(col) < 1) ++col;
        newPos = scrollPos + std::max(GetColumnWidth(col), 0);
        repaint = Uncovered::IfMoved;
      }
      break;
    case SB_PAGELEFT:
      if (scrollPos > 0) {
        // A page is the width right of the fixed columns: with the client's right edge at 600 and
        // 50 pixels of fixed columns, one page moves by 550.
        newPos = std::max(0, scrollPos + fixedColWidth - int(client.right));
        repaint = Uncovered::Area;
      }
      break;
    case SB_PAGERIGHT:
      if (scrollPos < hScrollMax) {
        newPos = std::min(hScrollMax, scrollPos + int(client.right) - fixedColWidth);
        repaint = Uncovered::Area;
      }
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      newPos = ThumbPosition(bar, pos, SB_HORZ);
      // While the thumb is dragged, the grid repaints only when another cell becomes top-left; a
      // few pixels within the same column change nothing on screen.
      repaint = Uncovered::IfTopLeftMoved;
      break;
    case SB_LEFT:
      if (scrollPos > 0) {
        newPos = 0;
        repaint = Uncovered::Whole;
      }
      break;
    case SB_RIGHT:
      if (scrollPos < hScrollMax) {
        newPos = hScrollMax;
        repaint = Uncovered::Whole;
      }
      break;
    default:
      break;
  }
  if (repaint == Uncovered::None) return;

  topLeftCell = CCellID();
  SetScrollPos(SB_HORZ, newPos);
  const bool moved = GetScrollPos(SB_HORZ) != scrollPos;
  const bool topLeftMoved = GetTopLeftNonFixedCell() != topLeft;
  if (repaint == Uncovered::Whole) {
    InvalidateGridRect(nullptr, TRUE);
  } else if (repaint == Uncovered::Area || (repaint == Uncovered::IfMoved && moved) ||
             (repaint == Uncovered::IfTopLeftMoved && topLeftMoved)) {
    CRect area = client;
    // The fixed columns stay in place, so only the area to their right is repainted.
    area.left = fixedColWidth;
    InvalidateGridRect(&area, TRUE);
  }
}

// Virtual-row mode scrolls whole columns; leftColumnOffset follows the position.
void CGridCtrl::VirtualRowHScroll(UINT code, UINT pos, HWND bar) {
  // A page moves one column, the same as a line. An unknown code returns before anything is
  // repainted, though editing has ended by then.
  StopEditing();
  HideTitleTip();
  int newPos = GetScrollPos(SB_HORZ);
  switch (code) {
    case SB_LINELEFT:
    case SB_PAGELEFT: newPos = std::max(0, newPos - 1); break;
    case SB_LINERIGHT:
      if (newPos < hScrollMax) ++newPos;
      break;
    case SB_PAGERIGHT: newPos = std::min(newPos + 1, hScrollMax); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: newPos = ThumbPosition(bar, pos, SB_HORZ); break;
    case SB_LEFT: newPos = 0; break;
    case SB_RIGHT: newPos = hScrollMax; break;
    default: return;
  }
  topLeftCell = CCellID();
  SetScrollPos(SB_HORZ, newPos);
  // The offset is taken from the position the bar accepted, so a thumb value beyond the range
  // cannot push leftColumnOffset past it.
  const int now = GetScrollPos(SB_HORZ);
  if (now >= 0) leftColumnOffset = now;
  InvalidateGridRect(nullptr, TRUE);
}
