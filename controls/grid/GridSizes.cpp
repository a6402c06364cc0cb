// CGridModel: sizing rows and columns to their content.
#include <algorithm>
#include <memory>

#include "controls/grid/GridCell.h"
#include "controls/grid/GridModel.h"
#include "platform/win/qt/WindowDC.h"

namespace {

// Room left after the widest cell of an auto-sized column, and what the sort marker takes.
constexpr int kAutoSizePadding = 5;
constexpr int kSortMarkerWidth = 5;
// Auto-sizing all columns leaves this much of the client width unused.
constexpr int kSpareClientWidth = 20;

}  // namespace

void CGridModel::SendCacheHint(int minRow, int minCol, int maxRow, int maxCol) {
  GridCacheHint hint;
  hint.hdr.hwndFrom = GetGridHwnd();
  hint.hdr.idFrom = GetGridCtrlId();
  hint.hdr.code = UINT(GVN_ODCACHEHINT);
  hint.range = CCellRange(minRow, minCol, maxRow, maxCol);
  SendToOwner(WM_NOTIFY, GetGridCtrlId(), reinterpret_cast<LPARAM>(&hint));
}

BOOL CGridModel::AutoSizeColumn(int col, int flags, BOOL resetScrollBars) {
  if (col < 0 || col >= columnCount || GetColumnWidth(col) <= 0) return FALSE;
  const int index = OrderedColumn(col);
  if (index < 0 || index >= int(columnResizable.size()) || !columnResizable[std::size_t(index)]) return FALSE;
  if (flags == 0) flags = autoSizeStyle;
  const int first = (flags & GRID_AUTOSIZE_HEADER) ? 0 : fixedRowCount;
  const int last = (flags & GRID_AUTOSIZE_DATA) ? rowCount - 1 : fixedRowCount - 1;

  if (virtualMode) SendCacheHint(first, col, last, col);
  CClientDC dc(nullptr);
  int width = 0;
  for (int r = first; r <= last; ++r) {
    const CGridCellBase* cell = GetCell(r, col);
    if (!cell) continue;
    int extent = int(cell->GetCellExtent(&dc).cx);
    if (r == headerRow && col == sortColumn && sortOnClick) extent += kSortMarkerWidth;
    if (extent > width) width = extent + kAutoSizePadding;
  }
  if (virtualMode) SendCacheHint(-1, -1, -1, -1);

  columnWidths[std::size_t(index)] = width;
  if (resetScrollBars) ResetScrollBars();
  return TRUE;
}

BOOL CGridModel::AutoSizeRow(int row, BOOL resetScrollBars) {
  if (row < 0 || row >= rowCount || GetRowHeight(row) <= 0) return FALSE;
  if (virtualMode) SendCacheHint(row, 0, row, columnCount - 1);
  CClientDC dc(nullptr);
  int largest = 0;
  for (int c = 0; c < columnCount; ++c)
    if (const CGridCellBase* cell = GetCell(row, c)) largest = std::max(largest, int(cell->GetCellExtent(&dc).cy));
  if (virtualMode) SendCacheHint(-1, -1, -1, -1);

  // A button strip holds three states one above the other: one of them must fit. Cells of
  // virtual mode carry no strips.
  int height = largest;
  for (int c = 0; c < columnCount && !virtualMode; ++c) {
    const CGridCellBase* cell = GetCell(row, c);
    if (!cell) continue;
    const QImage strip = cell->GetButtonBitmap();
    if (strip.isNull()) continue;
    const int button = strip.height() / 3 + 2;
    if (button > largest) height = button;
  }
  rowHeights[std::size_t(row)] = height;
  if (resetScrollBars) ResetScrollBars();
  return TRUE;
}

void CGridModel::AutoSizeColumns() {
  int resizable = 0;
  for (int c = 0; c < columnCount; ++c)
    if (c < int(columnResizable.size()) && columnResizable[std::size_t(c)]) ++resizable;
  for (int c = 0; c < resizable; ++c)
    if (GetColumnWidth(c) > 0) AutoSizeColumn(c, 0, FALSE);

  // Spare client width goes to the resizable columns in equal parts; without one there is
  // nobody to give it to.
  const int shown = GetShownColumnsWidth();
  const int fixedWidth = GetFixedWidthColumnsWidth();
  const int clientWidth = GetGridClientRect().Width();
  if (resizable > 0 && shown - fixedWidth < clientWidth) {
    const int extra = (clientWidth + fixedWidth - shown - kSpareClientWidth) / resizable + 1;
    for (int c = 0; c < resizable; ++c) {
      const int width = GetColumnWidth(c);
      if (width > 0 && columnResizable[std::size_t(c)]) SetColumnWidth(c, width + extra);
    }
  }
  ResetScrollBars();
}

void CGridModel::AutoSizeRows() {
  for (int r = 0; r < rowCount; ++r)
    if (GetRowHeight(r) > 0) AutoSizeRow(r, FALSE);
  ResetScrollBars();
}
