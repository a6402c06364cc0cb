// The owner's data rows in virtual-row mode: asking the owner for the rows in view, and keeping
// the focus on its data row while the grid scrolls over them.
#include <memory>

#include "controls/grid/GridModel.h"

void CGridModel::RequestVisibleRows(int first, int count) {
  HWND grid = GetGridHwnd();
  HWND owner = GetOwnerHwnd();
  if (!grid || !IsWindow(grid) || !owner || !IsWindow(owner)) return;
  if (!rowRequest) rowRequest = std::make_unique<GridRowRequest>();
  rowRequest->firstRow = first;
  rowRequest->rowCount = count;
  rowRequest->sortKey = RequestSortKey();
  rowRequest->sortOrder = sortAscending ? 1 : 2;
  // Without a sort key the owner has no order to deliver the rows in.
  if (sortKey == -1) return;
  SendMessageW(owner, WM_GRID_ROWREQUEST, reinterpret_cast<WPARAM>(rowRequest.get()), 0);
}

BOOL CGridModel::SelectDataRow(int dataRow) {
  if (focusCell.row >= 0 && focusCell.row < rowCount) {
    const int row = focusCell.row;
    for (int col = 0; col < columnCount; ++col) {
      SetItemState(row, col, GetItemState(row, col) & ~GVIS_SELECTED);
      RedrawCell(row, col);
    }
  }
  // The grid rows show data rows firstDataRow .. firstDataRow + (rowCount - fixedRowCount) - 1.
  const int shown = rowCount - fixedRowCount;
  if (dataRow >= firstDataRow && dataRow < firstDataRow + shown) {
    const int row = fixedRowCount + dataRow - firstDataRow;
    SetFocusCell(row, 0);
    SetSelectedRange(row, 0, row, columnCount - 1);
    return TRUE;
  }
  // Scrolled out of view: no focus row, but the focus stays with its data row for the way back.
  const int keep = focusDataRow;
  SetFocusCell(-1, focusCell.col);
  focusDataRow = keep;
  return FALSE;
}
