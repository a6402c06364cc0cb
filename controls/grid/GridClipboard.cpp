// CGridCtrl: the clipboard (selections as tab-separated ANSI text), clearing, select-all and the
// enable state of the edit commands.
#include <algorithm>
#include <cstring>

#include "controls/grid/GridCtrl.h"
#include "platform/win/CodePage.h"
#include "platform/win/qt/Clipboard.h"

// Only the focus cell's column is tested here; the loop then offers each selected cell to
// ValidateAndModifyCellContents, which decides cell by cell whether the empty text is stored.
void CGridCtrl::ClearSelectedText() {
  if (!editable || focusCell.col != numericColumn) return;
  // The loop walks a copy: storing a text can reach the owner, and a change to selectedCells from
  // there would invalidate an iterator into it.
  const std::set<CCellID> cells = selectedCells;
  for (const CCellID& cell : cells) ValidateAndModifyCellContents(cell.row, cell.col, u"");
}

// Hidden rows and columns are left out altogether, while a shown cell that is not selected still
// gives an empty field, so columns stay aligned. With columns 1 to 3 shown and only 1 and 3
// selected, a row reads "a\t\tc".
COleDataSource* CGridCtrl::CopyTextFromGrid() {
  const CCellRange range = GetSelectedCellRange();
  if (!range.IsValid()) return nullptr;
  if (virtualMode) SendCacheHint(range.minRow, range.minCol, range.maxRow, range.maxCol);
  std::string bytes;
  for (int row = range.minRow; row <= range.maxRow; ++row) {
    if (GetRowHeight(row) <= 0) continue;
    CString line;
    for (int col = range.minCol; col <= range.maxCol; ++col) {
      if (GetColumnWidth(col) <= 0) continue;
      if (IsCellSelected(row, col)) line += GetItemText(row, col);
      if (col != range.maxCol) line += u"\t";
    }
    if (row != range.maxRow) line += u"\r\n";
    bytes += WideToGbk(line.Str());
  }
  if (virtualMode) SendCacheHint(-1, -1, -1, -1);
  // One zero byte ends the text; the block is as large as what it holds.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, std::max(bytes.size() + 1, std::size_t(1)));
  if (!block) return nullptr;
  if (void* p = GlobalLock(block)) {
    std::memcpy(p, bytes.data(), bytes.size());
    GlobalUnlock(block);
  }
  auto* source = new COleDataSource;
  // The block is handed to the source and so is not freed here.
  source->CacheGlobalData(CF_TEXT, block);
  return source;
}

void CGridCtrl::CopyToClipboard() {
  if (COleDataSource* source = CopyTextFromGrid()) source->SetClipboard();
}

void CGridCtrl::CutToClipboard() {
  if (!editable || focusCell.col != numericColumn) return;
  // The copy must come first, since clearing empties the very texts it reads.
  CopyToClipboard();
  ClearSelectedText();
}

void CGridCtrl::PasteFromClipboard() {
  if (!editable || focusCell.col != numericColumn) return;
  const CCellRange range = GetSelectedCellRange();
  // The paste starts at the top left of the selection, else at the focus cell, else at the first
  // cell outside the fixed ones.
  CCellID target = range.IsValid() ? range.GetTopLeft() : focusCell;
  if (!IsValid(target)) target = GetTopLeftNonFixedCell();
  // While the target's editor holds the keyboard focus, the paste goes into its text and no cell
  // is written directly.
  if (CGridCellBase* cell = GetCell(target.row, target.col); cell && cell->IsEditing())
    if (auto* editor = dynamic_cast<CWnd*>(cell->GetEditWnd()); editor && ::GetFocus() == editor->m_hWnd) {
      editor->SendMessage(WM_PASTE);
      return;
    }
  COleDataObject clipboard;
  if (clipboard.AttachClipboard()) PasteTextToGrid(target, &clipboard, TRUE);
}

// Lines go down the shown rows and fields across the shown columns, split at tabs and at commas.
// "5\t6\r\n7" pasted at row 2, column 1 puts 5 in (2,1), 6 in (2,2) and 7 in (3,1) when those are
// shown. Only the start cell is checked here; each later one is left to
// ValidateAndModifyCellContents.
BOOL CGridCtrl::PasteTextToGrid(CCellID cell, COleDataObject* data, BOOL selectPasted) {
  if (!IsValid(cell) || !IsCellEditable(cell.row, cell.col) || !data || !data->IsDataAvailable(CF_TEXT)) return FALSE;
  HGLOBAL block = data->GetGlobalData(CF_TEXT);
  if (!block) return FALSE;
  std::string bytes;
  if (const char* p = static_cast<const char*>(GlobalLock(block))) {
    // The text ends at the first zero byte or at the block's end, so a block without a terminator
    // is not read past its size.
    bytes.assign(p, strnlen(p, GlobalSize(block)));
    GlobalUnlock(block);
  }
  GlobalFree(block);
  const std::u16string text = GbkToWide(bytes);

  CCellID reached = cell;
  int row = cell.row;
  std::size_t lineStart = 0;
  while (lineStart <= text.size() && row >= 0 && row < rowCount) {
    std::size_t lineEnd = text.find(u'\n', lineStart);
    if (lineEnd == std::u16string::npos) lineEnd = text.size();
    const std::u16string_view line = std::u16string_view(text).substr(lineStart, lineEnd - lineStart);
    int col = cell.col;
    std::size_t fieldStart = 0;
    // The <= lets an empty last field count: "5\t" writes 5 and then an empty text in the next
    // shown column.
    while (fieldStart <= line.size() && col >= 0 && col < columnCount) {
      std::size_t fieldEnd = line.find_first_of(u"\t,", fieldStart);
      if (fieldEnd == std::u16string_view::npos) fieldEnd = line.size();
      CString field(std::u16string(line.substr(fieldStart, fieldEnd - fieldStart)));
      // Lines are split at '\n' alone, so this also takes off the '\r' before it.
      field.Trim();
      ValidateAndModifyCellContents(row, col, field);
      SetItemState(row, col, GetItemState(row, col) & ~GVIS_SELECTED);
      // The far corner of the cells visited, including those whose new text was refused.
      reached.row = std::max(reached.row, row);
      reached.col = std::max(reached.col, col);
      fieldStart = fieldEnd + 1;
      // With no shown column left this gives -1, which ends the loop and drops the line's
      // remaining fields; rows end the same way.
      col = NextShownColumn(col, +1, columnCount - 1);
    }
    lineStart = lineEnd + 1;
    row = NextShownRow(row, +1, rowCount - 1);
  }

  if (selectPasted) {
    SetSelectedRange(cell.row, cell.col, reached.row, reached.col, TRUE, TRUE);
  } else {
    ResetSelectedRange();
    ResetScrollBars();
    if (allowDraw) InvalidateGridRect(nullptr, TRUE);
  }
  return TRUE;
}

// Both notices go out even when selection is disabled. The fixed rows and columns stay out of the
// selection.
void CGridCtrl::SelectAllCells() {
  NotifyOwner(GVN_SELCHANGING, leftClickDownCell.row, leftClickDownCell.col);
  if (selectionEnabled) SetSelectedRange(fixedRowCount, fixedColumnCount, rowCount - 1, columnCount - 1, FALSE, TRUE);
  NotifyOwner(GVN_SELCHANGED, focusCell.row, focusCell.col);
}

BOOL CGridCtrl::IsCommandEnabled(UINT id) const {
  switch (id) {
    case GRID_CMD_COPY: return !selectedCells.empty();
    case GRID_CMD_CUT: return editable && focusCell.col == numericColumn && !selectedCells.empty();
    case GRID_CMD_PASTE:
      return IsValid(focusCell) && IsCellEditable(focusCell.row, focusCell.col) && IsClipboardFormatAvailable(CF_TEXT);
    case GRID_CMD_SELECTALL: return selectionEnabled;
    default: return FALSE;
  }
}

// TRUE means the id was known, not that anything changed: a cut in a grid that is not editable
// returns TRUE too.
BOOL CGridCtrl::RunCommand(UINT id) {
  switch (id) {
    case GRID_CMD_COPY: CopyToClipboard(); return TRUE;
    case GRID_CMD_CUT: CutToClipboard(); return TRUE;
    case GRID_CMD_PASTE: PasteFromClipboard(); return TRUE;
    case GRID_CMD_SELECTALL: SelectAllCells(); return TRUE;
    default: return FALSE;
  }
}
