// CGridModel: deleting rows, swapping and moving columns, selecting rows and the grid lines.
#include <algorithm>
#include <numeric>
#include <utility>

#include "controls/grid/GridCell.h"
#include "controls/grid/GridModel.h"

// ---------------------------------------------------------------- deleting rows

BOOL CGridModel::DeleteRow(int row) {
  if (row < 0 || row >= rowCount) return FALSE;
  // The selected-cell set is keyed by position: it is emptied before the rows below move up.
  ResetSelectedRange();
  topLeftCell = CCellID();
  if (virtualMode) {
    // A virtual grid takes its row out through the row index; the stored cells are touched only in
    // the other mode.
    AdjustVirtualRowIndex(row, -1);
  } else if (row < int(cells.size())) {
    // The grid holds its cells by pointer, so each is destroyed before the row that points to them
    // is erased.
    for (int c = 0; c < int(cells[std::size_t(row)].size()); ++c) DestroyCell(row, c);
    cells.erase(cells.begin() + row);
  }
  // These lists may be shorter than rowCount, so each is checked against its own size.
  if (row < int(rowHeights.size())) rowHeights.erase(rowHeights.begin() + row);
  if (row < int(rowData.size())) rowData.erase(rowData.begin() + row);
  --rowCount;
  if (row < fixedRowCount) --fixedRowCount;
  // The focus stays with its row: with focus on row 7, deleting row 3 moves it to 6, and deleting
  // row 7 itself leaves no focus.
  if (focusCell.row == row)
    focusCell = CCellID();
  else if (focusCell.row > row)
    --focusCell.row;

  // The header's box shows whether every row is checked.
  if (checkBoxesActive && fixedRowCount > 0 && !virtualMode)
    if (CGridCellBase* header = GetCell(fixedRowCount - 1, checkBoxColumn); header && header->HasCheckBox()) {
      header->SetStateBits(GVIS_CHECKED, AreAllChecked());
      RedrawCell(fixedRowCount - 1, checkBoxColumn);
    }
  if (rowStriping) ApplyRowStripes(-1);
  ResetScrollBars();
  SetModified();
  return TRUE;
}

void CGridModel::DeleteNonFixedRows() {
  if (!virtualMode) {
    // Striping is off during the loop, otherwise every single deletion would stripe all remaining
    // rows again.
    const BYTE striping = rowStriping;
    rowStriping = 0;
    // Going from the bottom up means no row still to be deleted changes its index.
    for (int r = rowCount - 1; r >= fixedRowCount; --r) DeleteRow(r);
    rowStriping = striping;
    return;
  }
  if (rowCount <= fixedRowCount) return;
  ResetSelectedRange();
  topLeftCell = CCellID();
  rowCount = fixedRowCount;
  const auto n = std::size_t(fixedRowCount);
  // Only the entries of the fixed rows are kept; lists that are already shorter stay as they are.
  if (rowOrder.size() > n) rowOrder.resize(n);
  if (rowHeights.size() > n) rowHeights.resize(n);
  if (rowData.size() > n) rowData.resize(n);
  focusCell = CCellID();
  ResetScrollBars();
  SetModified();
}

void CGridModel::DeleteAllItems() {
  ResetSelectedRange();
  topLeftCell = CCellID();
  columnWidths.clear();
  columnOrder.clear();
  columnResizable.clear();
  columnData.clear();
  rowHeights.clear();
  rowData.clear();
  for (int r = 0; r < int(cells.size()); ++r)
    for (int c = 0; c < int(cells[std::size_t(r)].size()); ++c) DestroyCell(r, c);
  cells.clear();
  rowOrder.clear();
  selectedCells.clear();
  previousSelection.clear();
  focusCell = CCellID();
  rowCount = columnCount = fixedRowCount = fixedColumnCount = 0;
  // A grid being destroyed tells its owner nothing more about its scroll range.
  if (!destroying) ResetScrollBars();
  SetModified();
}

// ---------------------------------------------------------------- column moves

BOOL CGridModel::SwapColumns(int a, int b) {
  // Columns change places only when moving is enabled and both indexes are valid and different.
  if (!columnMoveEnabled || a == b || a < 0 || a >= columnCount || b < 0 || b >= columnCount) return FALSE;
  if (b < fixedColumnCount) return FALSE;
  // Rows above headerRow are group headers spanning several columns: they stay.
  for (int r = std::max(headerRow, 0); r < int(cells.size()); ++r) {
    auto& row = cells[std::size_t(r)];
    // A row too short to hold both columns keeps its cells.
    if (a >= int(row.size()) || b >= int(row.size())) continue;
    // Only the pointers change places, so both cells must then be told their new coordinates.
    std::swap(row[std::size_t(a)], row[std::size_t(b)]);
    for (int col : {a, b})
      if (CGridCellBase* cell = row[std::size_t(col)]) cell->SetCoords(r, col);
    if (CGridCellBase* cell = row[std::size_t(a)]) cell->SetStateBits(GVIS_FOCUSED, FALSE);
    // Selected cells carry their bit along; the selected-cell set follows them.
    for (int col : {a, b}) {
      const CGridCellBase* cell = row[std::size_t(col)];
      if (cell && cell->IsSelected())
        selectedCells.insert(CCellID(r, col));
      else
        selectedCells.erase(CCellID(r, col));
    }
  }
  auto swapAt = [a, b](auto& v) {
    if (a < int(v.size()) && b < int(v.size())) std::swap(v[std::size_t(a)], v[std::size_t(b)]);
  };
  swapAt(columnWidths);
  swapAt(columnData);
  // The column markers follow their column. The `else` matters: a second plain test would see the
  // new value and turn it straight back.
  if (numericColumn == a)
    numericColumn = b;
  else if (numericColumn == b)
    numericColumn = a;
  if (sortColumn == a)
    sortColumn = b;
  else if (sortColumn == b)
    sortColumn = a;
  topLeftCell = CCellID();
  ResetScrollBars();
  Repaint();
  return TRUE;
}

// Moves by swapping neighbours, so the columns in between shift one place and keep their order:
// from 2 to 5 swaps 2-3, 3-4 and 4-5. If a swap is refused the move stops there, and swaps already
// made stay.
BOOL CGridModel::MoveColumn(int from, int to) {
  if (to < from) {
    for (int c = from; c > to; --c)
      if (!SwapColumns(c, c - 1)) return FALSE;
  } else {
    for (int c = from; c < to; ++c)
      if (!SwapColumns(c, c + 1)) return FALSE;
  }
  return TRUE;
}

// Back to the identity order, where entry i is row i.
void CGridModel::ResetRowOrder() {
  rowOrder.resize(std::size_t(std::max(rowCount, 0)));
  std::iota(rowOrder.begin(), rowOrder.end(), 0);
}

// ---------------------------------------------------------------- rows in view

BOOL CGridModel::SelectRow(int row) {
  if (rowCount <= fixedRowCount || row < fixedRowCount) return FALSE;
  // An index past the end selects the first body row instead of failing.
  if (row >= rowCount) row = fixedRowCount;
  const int firstCol = selectFixedColumns ? 0 : fixedColumnCount;
  SetSelectedRange(row, firstCol, row, columnCount - 1);
  SetFocusCell(row, 0);
  return TRUE;
}

// Assumes every body row is as high as the first. With one fixed row, 50 body rows of 20 pixels
// and room for 205, 10 rows fit and the result is 1 + 10 - 1 = 10. Without body rows it is the
// last fixed row.
int CGridModel::GetLastFittingRow() const {
  const int nonFixed = rowCount - fixedRowCount;
  if (nonFixed <= 0) return fixedRowCount - 1;
  const int height = GetRowHeight(fixedRowCount);
  const int room = GetGridClientRect().Height() - GetFixedRowHeight();
  // The height test also keeps the division below from dividing by zero.
  if (height <= 0 || nonFixed * height <= room) return rowCount - 1;
  const int fitting = std::max(room, 0) / height;
  return fixedRowCount + fitting - 1;
}

// The same test as CGridCtrl::IsLastRowBeyondData, so the two must be changed together.
BOOL CGridModel::IsPastLastDataRow() const {
  return virtualRowMode && (rowCount - fixedRowCount) + firstDataRow - 1 > virtualRowTotal;
}

void CGridModel::SetGridLines(int mode) {
  gridLines = mode;
  ResetScrollBars();
  if (IsGridShown()) Repaint();
}
