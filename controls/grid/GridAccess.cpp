// CGridModel: item attributes, check boxes, the numeric column and cell tips.
#include <functional>

#include "controls/grid/GridCell.h"
#include "controls/grid/GridModel.h"

namespace {

// Runs `set` on the cell, or on every cell of the row for column -1; FALSE at the first missing cell.
BOOL ForCellOrRow(const CGridModel& grid, int row, int col, const std::function<void(CGridCellBase*)>& set) {
  if (col != -1) {
    CGridCellBase* cell = grid.GetCell(row, col);
    if (!cell) return FALSE;
    set(cell);
    return TRUE;
  }
  // The row form starts at column 0 and so includes any fixed columns. Cells before a missing one
  // have already been changed when FALSE comes back; nothing is rolled back.
  for (int c = 0; c < grid.GetColumnCount(); ++c) {
    CGridCellBase* cell = grid.GetCell(row, c);
    if (!cell) return FALSE;
    set(cell);
  }
  return TRUE;
}

}  // namespace

BOOL CGridModel::SetItem(const GridItem* item) {
  // Virtual mode refuses the write, as the other item setters here that return a BOOL do.
  if (!item || virtualMode) return FALSE;
  const int row = item->row, col = item->column;
  CGridCellBase* cell = GetCell(row, col);
  if (!cell) return FALSE;
  SetModified(TRUE, row, col);
  // Only fields whose flag is in the mask are read, so a caller may leave the others unset.
  const UINT mask = item->mask;
  // The text goes in as given: only SetItemText shows "ZK" differently.
  if (mask & GVIF_TEXT) cell->SetText(item->text);
  if (mask & GVIF_PARAM) cell->SetData(item->data);
  if (mask & GVIF_IMAGE) cell->SetImage(item->image);
  // The state goes through the grid's own SetItemState, while the other attributes are written
  // straight to the cell.
  if (mask & GVIF_STATE) SetItemState(row, col, item->state);
  if (mask & GVIF_FORMAT) cell->SetFormat(item->format);
  if (mask & GVIF_BKCLR) cell->SetBackClr(item->backColour);
  if (mask & GVIF_FGCLR) cell->SetTextClr(item->textColour);
  if (mask & GVIF_FONT) cell->SetFont(&item->font);
  if (mask & GVIF_MARGIN) cell->SetMargin(item->margin);
  return TRUE;
}

BOOL CGridModel::SetItemData(int row, int col, LONG data) {
  if (virtualMode) return FALSE;
  CGridCellBase* cell = GetCell(row, col);
  if (!cell) return FALSE;
  cell->SetData(data);
  SetModified(TRUE, row, col);
  return TRUE;
}

BOOL CGridModel::SetItemBkColour(int row, int col, COLORREF colour) {
  if (virtualMode) return FALSE;
  // Column -1 colours the whole row. This path does not call SetModified, and neither do the other
  // setters that go through ForCellOrRow.
  return ForCellOrRow(*this, row, col, [colour](CGridCellBase* cell) { cell->SetBackClr(colour); });
}

BOOL CGridModel::SetItemFgColour(int row, int col, COLORREF colour) {
  if (virtualMode) return FALSE;
  return ForCellOrRow(*this, row, col, [colour](CGridCellBase* cell) { cell->SetTextClr(colour); });
}

BOOL CGridModel::SetItemSelectedBkColour(int row, int col, COLORREF colour) {
  if (virtualMode) return FALSE;
  return ForCellOrRow(*this, row, col, [colour](CGridCellBase* cell) { cell->SetSelBackClr(colour); });
}

COLORREF CGridModel::GetItemBkColour(int row, int col) const {
  CGridCellBase* cell = GetCell(row, col);
  // A missing cell answers CLR_DEFAULT, so the caller cannot tell it from a cell that has that
  // value itself.
  return cell ? cell->GetBackClr() : CLR_DEFAULT;
}

BOOL CGridModel::SetItemFont(int row, int col, const LOGFONTW* font) {
  if (virtualMode || !font) return FALSE;
  return ForCellOrRow(*this, row, col, [font](CGridCellBase* cell) { cell->SetFont(font); });
}

BOOL CGridModel::SetItemChanged(int row, int col) {
  // Marking changes is a switch of the whole grid: while changeMarking is off the call does
  // nothing and returns FALSE.
  if (!changeMarking || virtualMode) return FALSE;
  CGridCellBase* cell = GetCell(row, col);
  if (!cell) return FALSE;
  cell->SetBitmapBackground(TRUE);
  SetModified(TRUE, row, col);
  return TRUE;
}

void CGridModel::SetItemFlash(int row, int col) {
  if (CGridCellBase* cell = GetCell(row, col)) cell->SetFlash(TRUE);
}

BOOL CGridModel::HideItemSelection(int row, int col) {
  if (virtualMode || row < 0 || row >= rowCount) return FALSE;
  // The row form returns here, before the SetModified call that the single-cell form makes.
  if (col == -1) return ForCellOrRow(*this, row, col, [](CGridCellBase* cell) { cell->SetShowSelection(FALSE); });
  CGridCellBase* cell = GetCell(row, col);
  if (!cell) return FALSE;
  cell->SetShowSelection(FALSE);
  SetModified(TRUE, row, col);
  return TRUE;
}

BOOL CGridModel::IsCellEditable(int row, int col) const {
  CGridCellBase* cell = GetCell(row, col);
  // The cell and the grid must both allow editing, and a read-only cell stays locked even then.
  return cell && cell->IsEditable() && editable && !cell->IsReadOnly();
}

// ---------------------------------------------------------------- check boxes

BOOL CGridModel::SetItemCheck(int row, int col, BOOL checked) {
  if (virtualMode) return FALSE;
  CGridCellBase* cell = GetCell(row, col);
  // A cell without a check box is refused, so the checked bit is not set where no box would show
  // it.
  if (!cell || !cell->HasCheckBox()) return FALSE;
  cell->SetStateBits(GVIS_CHECKED, checked);
  SetModified(TRUE, row, col);
  return TRUE;
}

BOOL CGridModel::IsItemChecked(int row, int col) const {
  if (virtualMode) return FALSE;
  CGridCellBase* cell = GetCell(row, col);
  // A disabled box counts as not checked even when its checked bit is set.
  return cell && cell->HasCheckBox() && !cell->IsCheckBoxDisabled() && (cell->GetState() & GVIS_CHECKED);
}

void CGridModel::SetCheckBoxColumn(int col) {
  // This turns on exclusive checking for the grid along with choosing the column.
  exclusiveCheck = TRUE;
  checkBoxColumn = col;
  for (int r = fixedRowCount; r < rowCount; ++r) {
    CGridCellBase* cell = GetCell(r, col);
    if (!cell) continue;
    cell->SetCheckBox(TRUE);
    SetModified(TRUE, r, col);
    // Boxes that were ticked before are cleared, so the column starts with none checked. Fixed
    // rows are left out by the loop.
    cell->SetStateBits(GVIS_CHECKED, FALSE);
    SetModified(TRUE, r, col);
  }
}

BOOL CGridModel::AreAllChecked() const {
  if (virtualMode) return FALSE;
  // With no check-box column chosen, column 0 is examined.
  const int col = checkBoxColumn < 0 ? 0 : checkBoxColumn;
  int counted = 0;
  for (int r = fixedRowCount; r < rowCount; ++r) {
    CGridCellBase* cell = GetCell(r, col);
    // Missing cells and disabled boxes are passed over. Two ticked rows and one disabled row give
    // TRUE.
    if (!cell || cell->IsCheckBoxDisabled()) continue;
    if (!(cell->GetState() & GVIS_CHECKED)) return FALSE;
    ++counted;
  }
  // At least one box must have counted: an empty grid, or one whose boxes are all disabled, is not
  // "all checked".
  return counted > 0;
}

BOOL CGridModel::SetNumericColumn(int col) {
  // Only a column that holds cells can be the numeric one.
  if (!editable || col < 0 || col >= columnCount) return FALSE;
  numericColumn = col;
  // In virtual mode the column number is all that is kept; no cell gets edit options.
  if (virtualMode) return TRUE;
  for (int r = fixedRowCount; r < rowCount; ++r)
    if (CGridCellBase* cell = GetCell(r, col)) cell->SetEditOptions(TRUE, nullptr, FALSE, nullptr);
  return TRUE;
}

// ---------------------------------------------------------------- tips

BOOL CGridModel::SetItemToolTip(int row, int col, BOOL enable, const WCHAR* text, int delay) {
  if (virtualMode) return FALSE;
  // The flag lets the column form carry on past a missing cell: the remaining rows still get their
  // tip, but the call then returns FALSE and the delay stays as it was.
  bool missing = false;
  auto set = [&](int r) {
    CGridCellBase* cell = GetCell(r, col);
    if (!cell) {
      missing = true;
      return;
    }
    cell->SetTipEnabled(enable);
    cell->SetTipText(text);
  };
  // Row -1 means every row of the column below the fixed ones, whereas the colour and font setters
  // use column -1 for a whole row.
  if (row == -1)
    for (int r = fixedRowCount; r < rowCount; ++r) set(r);
  else
    set(row);
  if (missing) return FALSE;
  // The grid keeps a single delay, so the last successful call sets it for the tips of all cells.
  toolTipDelay = delay;
  return TRUE;
}
