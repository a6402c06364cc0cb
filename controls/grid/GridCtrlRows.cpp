// CGridCtrl: bringing rows and cells into view, and the band of the selected row.
#include <algorithm>

#include "controls/MemDCLy.h"
#include "controls/grid/GridCtrl.h"

namespace {

constexpr UINT kScrollRequestDelay = 1000;

}  // namespace

void CGridCtrl::ScrollRowIntoView(int row) {
  if (!selectionEnabled || row < fixedRowCount) return;
  if (row > virtualRowTotal) row = 1;
  const int fitting = GetLastFittingRow();
  if (fitting <= 0) return;
  // Before the first scroll firstDataRow is still 0 while data row 1 shows.
  const int first = std::max(firstDataRow, 1);
  const int newFirst = std::max(row > first + fitting ? row - fitting : std::min(row, first), 1);
  topLeftCell = CCellID();

  const int position = GetRowHeight(fixedRowCount) * (newFirst - 1);
  if (vertScrollBar && vertScrollBar->m_hWnd) vertScrollBar->SetScrollPos(position);
  if (m_hWnd) SetScrollPos(SB_VERT, position);

  const bool changed = newFirst != firstDataRow;
  if (changed) firstDataRow = newFirst;
  SelectRow(fixedRowCount + row - newFirst);
  if (!changed || !m_hWnd) return;
  if (HWND parent = ::GetParent(m_hWnd)) ::PostMessageW(parent, WM_USER + 1, 1, 0);
  KillTimer(GRID_SCROLL_REQUEST_TIMER);
  SetTimer(GRID_SCROLL_REQUEST_TIMER, kScrollRequestDelay);
}

void CGridCtrl::EnsureVisible(int row, int col) {
  if (!allowDraw || !m_hWnd) return;
  HWND focus = ::GetFocus();
  const CCellRange visible = GetVisibleNonFixedCellRange();

  for (int c = visible.maxCol + 1; c <= col; ++c)
    if (GetColumnWidth(c) > 0) SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
  for (int c = visible.minCol - 1; c >= std::max(col, fixedColumnCount); --c)
    if (GetColumnWidth(c) > 0) SendMessage(WM_HSCROLL, SB_LINELEFT, 0);
  for (int r = visible.maxRow + 1; r <= row; ++r)
    if (GetRowHeight(r) > 0) SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
  for (int r = visible.minRow - 1; r >= std::max(row, fixedRowCount); --r)
    if (GetRowHeight(r) > 0) SendMessage(WM_VSCROLL, SB_LINEUP, 0);

  // The cell may still be cut off at the right or the bottom. Each step must move the cell,
  // or a grid that cannot scroll further would loop here for ever.
  const CRect client = GetGridClientRect();
  CRect cell;
  auto step = [&](UINT message, WPARAM code, auto cutOff) {
    while (GetCellRect(row, col, &cell) && cutOff()) {
      const CRect before = cell;
      SendMessage(message, code, 0);
      if (!GetCellRect(row, col, &cell) || cell == before) break;
    }
  };
  step(WM_HSCROLL, SB_LINERIGHT, [&] {
    return cell.right > client.right && cell.left > GetFixedColumnWidth() && (scrollBarState & 1);
  });
  step(WM_VSCROLL, SB_LINEDOWN, [&] {
    return cell.bottom > client.bottom && cell.top > GetFixedRowHeight() && vertScrollBar && vertScrollBar->m_hWnd &&
           vertScrollBar->IsWindowVisible();
  });
  if (focus && ::GetFocus() != focus) ::SetFocus(focus);
}

CRect CGridCtrl::GetSelectedRowRect() const {
  const CCellRange selected = GetSelectedCellRange();
  const CCellRange visible = GetVisibleNonFixedCellRange();
  if (!selected.IsValid() || !visible.IsValid()) return CRect(0, 0, 0, 0);
  const CRect client = GetGridClientRect();
  const int height = GetRowHeight(selected.minRow);
  const int offset = GetFixedRowHeight() + (selected.minRow - visible.minRow) * height;
  int right = GetShownColumnsWidth();
  if (right >= client.Width()) {
    right = client.right;
    if (vertScrollBar && vertScrollBar->m_hWnd && vertScrollBar->IsWindowVisible()) {
      CRect bar;
      vertScrollBar->GetWindowRect(&bar);
      right -= bar.Width();
    }
  }
  return CRect(client.left, offset - 1, right, offset + height);
}

void CGridCtrl::PaintToDC(CDC* dc) {
  if (!dc) return;
  const CRect row = GetSelectedRowRect();
  CRect area = GetGridClientRect();
  // The last row may be cut off by the client area: the picture shows it whole.
  if (row.bottom > area.bottom) area.bottom = row.bottom;
  CMemDCLy buffer(dc, &area);
  buffer.m_pDC = nullptr;  // only the row's band goes to `dc`, below
  DrawGrid(&buffer);
  if (!row.IsRectEmpty()) dc->BitBlt(0, 0, row.Width(), row.Height(), &buffer, row.left, row.top, SRCCOPY);
}
