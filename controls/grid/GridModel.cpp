/*
 * Holds the grid's contents and works out its geometry, focus and selection. In ordinary mode the
 * rows store pointers to cells that the model owns; in virtual mode no cells are stored, and
 * GetCell fills one shared cell from a callback or the owner window. Rectangles, hit tests and
 * visible ranges start from the cached `topLeftCell`, which changes to the counts reset so that it
 * is worked out anew. Selection lives both in `selectedCells` and in the stored cells' state bits,
 * and SetItemState keeps the two in step. Column positions on screen pass through OrderedColumn
 * before a stored width or cell is read.
 */
#include "controls/grid/GridModel.h"

#include <algorithm>
#include <new>
#include <numeric>

#include "controls/ShowMessageBox.h"
#include "controls/grid/GridCtrl.h"
#include "platform/win/qt/ImageList.h"
#include "platform/win/qt/SystemInfo.h"

namespace {

// The order becomes the identity, so 4 entries read 0, 1, 2, 3 and any earlier rearrangement is
// lost.
void ResetOrder(std::vector<int>& order, int n) {
  order.resize(std::size_t(n));
  std::iota(order.begin(), order.end(), 0);
}

}  // namespace

CGridModel::CGridModel() {
  // The system colours are remembered as well as applied, because OnSysColorChange compares
  // against them to tell which colours came from the system.
  sysWindowText = GetSysColor(COLOR_WINDOWTEXT);
  sysWindow = GetSysColor(COLOR_WINDOW);
  sys3DFace = GetSysColor(COLOR_BTNFACE);
  sysShadow = GetSysColor(COLOR_BTNSHADOW);
  // The default cells learn their grid in CGridCtrl's constructor, once `this` is one.
  for (CGridDefaultCell* def : {&defaultCell, &fixedColumnDefault, &fixedRowDefault, &fixedCornerDefault}) {
    def->SetTextClr(sysWindowText);
    def->SetBackClr(def == &defaultCell ? sysWindow : sys3DFace);
  }
  gridBkColour = sysShadow;
  // The factory hands over a new object with each call, and the grid later deletes it. A
  // replacement must therefore return cells made with `new`.
  cellClass = [] { return static_cast<CGridCellBase*>(new CGridCell); };
}

CGridModel::~CGridModel() {
  // Set before anything is freed: GetDisplayCell then stops calling the owner or the callback for
  // a grid that is being taken apart.
  destroying = 1;
  FreeAllCells();
}

// The cast is unchecked. It holds only for an object that is the base part of a CGridCtrl, and not
// while this class's own constructor or destructor runs.
CGridCtrl* CGridModel::Self() { return static_cast<CGridCtrl*>(this); }
const CGridCtrl* CGridModel::Self() const { return static_cast<const CGridCtrl*>(this); }

// The selection sets are emptied as a whole, so the cells need not go through DestroyCell one at a
// time. `rowCount` and the size arrays stay as they were; in ordinary mode GetCell then answers
// null because it also checks `cells.size()`.
void CGridModel::FreeAllCells() {
  for (std::size_t r = 0; r < cells.size(); ++r)
    for (CGridCellBase*& cell : cells[r]) {
      delete cell;
      cell = nullptr;
    }
  cells.clear();
  selectedCells.clear();
  previousSelection.clear();
}

void CGridModel::ReportOutOfMemory() { ShowMessageBox(u"Out of memory.", 0, GetGridHwnd()); }

void CGridModel::Repaint() {
  if (allowDraw) InvalidateGridRect(nullptr, TRUE);
}

// ---------------------------------------------------------------- counts, rows and columns

BOOL CGridModel::SetRowCount(int n) {
  // Shrinking destroys the surplus cells first; growing adds one row at a time, so a failed
  // allocation can keep the rows already finished. An unchanged count returns early and leaves
  // focus and scroll position alone.
  if (n < 0) return FALSE;
  if (n == rowCount) return TRUE;
  topLeftCell = CCellID();
  // Keeps the rule that the fixed rows are part of the total.
  if (n < fixedRowCount) fixedRowCount = n;
  if (focusCell.row >= n) focusCell = CCellID();
  if (n < rowCount && !virtualMode) {
    // The cells go while `rowCount` still covers them: DestroyCell clears the selection through
    // SetItemState, which refuses cells that IsValid rejects.
    for (int r = n; r < rowCount; ++r)
      for (int c = 0; c < int(cells[std::size_t(r)].size()); ++c) DestroyCell(r, c);
    cells.resize(std::size_t(n));
  }
  const int defaultHeight = defaultCell.GetDefaultHeight();
  const int oldCount = rowCount;
  if (n < rowCount) rowCount = n;
  try {
    rowHeights.resize(std::size_t(n), defaultHeight);
    rowData.resize(std::size_t(n), 1);
    if (virtualMode) {
      rowCount = n;
      ResetOrder(rowOrder, n);
    } else {
      cells.reserve(std::size_t(n));
      for (int r = oldCount; r < n; ++r) {
        cells.emplace_back(std::size_t(columnCount), nullptr);
        for (int c = 0; c < columnCount; ++c) cells[std::size_t(r)][std::size_t(c)] = CreateCell(r, c);
        // A row is counted once all its cells exist. Growing from 3 rows to 6 and failing inside
        // row 4 leaves `rowCount` at 4, so rows 0 to 3 stay and the partial row 4 is dropped
        // below.
        ++rowCount;
      }
    }
  } catch (const std::bad_alloc&) {
    // Keep the rows that were completed; drop the half-made one.
    if (cells.size() > std::size_t(rowCount)) {
      // Slots that were not reached are null, and deleting null does nothing.
      for (CGridCellBase* cell : cells.back()) delete cell;
      cells.resize(std::size_t(rowCount));
    }
    // The heights and row data were sized for the full request before the cells were made, so they
    // are cut back to the finished rows.
    rowHeights.resize(std::size_t(rowCount));
    rowData.resize(std::size_t(rowCount));
    ReportOutOfMemory();
    return FALSE;
  }
  SetModified();
  ResetScrollBars();
  ResetScrollBars();
  Repaint();
  return TRUE;
}

BOOL CGridModel::SetColumnCount(int n) {
  // Works like SetRowCount, except that `columnCount` changes at the very end: a new column needs
  // a cell in each row, so there is no usable partial result to keep.
  if (n < 0) return FALSE;
  if (n == columnCount) return TRUE;
  topLeftCell = CCellID();
  if (n < fixedColumnCount) fixedColumnCount = n;
  if (focusCell.col >= n) focusCell = CCellID();
  const int oldCount = columnCount;
  if (n < oldCount && !virtualMode)
    for (int r = 0; r < rowCount; ++r)
      for (int c = n; c < oldCount && c < int(cells[std::size_t(r)].size()); ++c) DestroyCell(r, c);
  try {
    columnWidths.resize(std::size_t(n), fixedColumnDefault.GetDefaultWidth());
    columnResizable.resize(std::size_t(n), 1);
    columnData.resize(std::size_t(n), GRID_SORT_TEXT);
    if (!virtualMode) {
      for (auto& row : cells) row.resize(std::size_t(n), nullptr);
      for (int c = oldCount; c < n; ++c)
        for (int r = 0; r < rowCount; ++r) cells[std::size_t(r)][std::size_t(c)] = CreateCell(r, c);
    }
    // A change of the column count puts the columns back in their stored order, in virtual mode
    // too.
    ResetOrder(columnOrder, n);
  } catch (const std::bad_alloc&) {
    // Growing failed: back to the columns there were.
    for (auto& row : cells) {
      // Rows that had not been widened yet have nothing past `oldCount`, so the loop passes over
      // them.
      for (std::size_t c = std::size_t(oldCount); c < row.size(); ++c) delete row[c];
      if (row.size() > std::size_t(oldCount)) row.resize(std::size_t(oldCount));
    }
    columnWidths.resize(std::size_t(oldCount));
    columnResizable.resize(std::size_t(oldCount));
    columnData.resize(std::size_t(oldCount));
    ReportOutOfMemory();
    return FALSE;
  }
  columnCount = n;
  SetModified();
  ResetScrollBars();
  ResetScrollBars();
  Repaint();
  return TRUE;
}

// `remove` is applied before `add`, so a bit named in both ends up set. The change goes through
// SetItemState to keep the selection set in step. Resetting the colours stops a cell that turns
// fixed or scrolling from carrying its former colours along.
void CGridModel::SetFixedBits(int row, int col, DWORD add, DWORD remove, BOOL resetColours) {
  CGridCellBase* cell = GetCell(row, col);
  if (!cell) return;
  SetItemState(row, col, (cell->GetState() & ~remove) | add);
  if (resetColours) {
    cell->SetTextClr(CLR_DEFAULT);
    cell->SetBackClr(CLR_DEFAULT);
  }
}

BOOL CGridModel::SetFixedRowCount(int n) {
  if (n < 0) return FALSE;
  if (n == fixedRowCount) return TRUE;
  ResetSelectedRange();
  // One coordinate of -1 is enough to make GetTopLeftNonFixedCell work the position out again.
  topLeftCell.col = -1;
  // Rows added here are created under the old `fixedRowCount`, as ordinary cells, and the loop
  // below marks them fixed.
  if (n > rowCount && !SetRowCount(n)) return FALSE;
  // The focus may not stay in a row that is about to become fixed.
  if (focusCell.row < n) focusCell = CCellID();
  if (!virtualMode) {
    if (n > fixedRowCount) {
      for (int r = fixedRowCount; r < n; ++r)
        for (int c = 0; c < columnCount; ++c) SetFixedBits(r, c, GVIS_FIXED | GVIS_FIXEDROW, 0, TRUE);
    } else {
      for (int r = n; r < fixedRowCount; ++r)
        for (int c = 0; c < columnCount; ++c) {
          // A cell that also lies in a fixed column stays fixed and keeps its colours. Going from
          // 2 fixed rows to 1 with 1 fixed column, cell (1, 0) loses just GVIS_FIXEDROW, while (1,
          // 1) loses GVIS_FIXED as well and has its colours reset.
          if (c < fixedColumnCount)
            SetFixedBits(r, c, 0, GVIS_FIXEDROW, FALSE);
          else
            SetFixedBits(r, c, 0, GVIS_FIXED | GVIS_FIXEDROW, TRUE);
        }
    }
  }
  // Changed after the loops, which need the old count to know which rows switch sides.
  fixedRowCount = n;
  ResetScrollBars();
  Repaint();
  return TRUE;
}

// The mirror image of SetFixedRowCount, with one fixed column more or less touching a cell in each
// row. Missing columns are added first, and if that fails the fixed count stays unchanged.
BOOL CGridModel::SetFixedColumnCount(int n) {
  if (n < 0) return FALSE;
  if (n == fixedColumnCount) return TRUE;
  ResetSelectedRange();
  topLeftCell.col = -1;
  if (n > columnCount && !SetColumnCount(n)) return FALSE;
  if (focusCell.col < n) focusCell = CCellID();
  if (!virtualMode) {
    if (n > fixedColumnCount) {
      for (int r = 0; r < rowCount; ++r)
        for (int c = fixedColumnCount; c < n; ++c) SetFixedBits(r, c, GVIS_FIXED | GVIS_FIXEDCOL, 0, TRUE);
    } else {
      for (int r = 0; r < rowCount; ++r)
        for (int c = n; c < fixedColumnCount; ++c) {
          // In a fixed row the cell remains fixed for the row's sake, so GVIS_FIXED must survive
          // here.
          if (r < fixedRowCount)
            SetFixedBits(r, c, 0, GVIS_FIXEDCOL, FALSE);
          else
            SetFixedBits(r, c, 0, GVIS_FIXED | GVIS_FIXEDCOL, TRUE);
        }
    }
  }
  fixedColumnCount = n;
  ResetScrollBars();
  Repaint();
  return TRUE;
}

int CGridModel::InsertRow(const WCHAR* heading, int before) {
  // A negative `before` appends; otherwise the row must land below the fixed rows. With 10 rows of
  // which 1 is fixed, 1 to 10 are accepted and 0 is refused. The result is the new row's index, or
  // -1 on failure.
  if (before >= 0 && (before < fixedRowCount || before > rowCount)) return -1;
  topLeftCell = CCellID();
  ResetSelectedRange();
  if (columnCount < 1 && !SetColumnCount(1)) return -1;
  const bool append = before < 0;
  const int row = append ? rowCount : before;
  const auto at = std::ptrdiff_t(row);
  // Each flag is raised right after its step succeeds, so the handler undoes what was done and
  // nothing else.
  bool heightAdded = false, dataAdded = false, orderChanged = false, rowAdded = false, counted = false;
  try {
    // Zero is a placeholder; the real height follows once the heading text can be measured.
    rowHeights.insert(rowHeights.begin() + at, 0);
    heightAdded = true;
    rowData.insert(rowData.begin() + at, 1);
    dataAdded = true;
    if (virtualMode) {
      // Appending leaves a rearranged order intact and adds the new row at its end. Inserting
      // anywhere else puts the whole order back to the identity.
      if (append)
        rowOrder.push_back(row);
      else
        ResetOrder(rowOrder, rowCount + 1);
      orderChanged = true;
    } else {
      cells.insert(cells.begin() + at, std::vector<CGridCellBase*>());
      rowAdded = true;
      cells[std::size_t(row)].resize(std::size_t(columnCount), nullptr);
    }
    ++rowCount;
    counted = true;
    if (!virtualMode)
      for (int c = 0; c < columnCount; ++c) cells[std::size_t(row)][std::size_t(c)] = CreateCell(row, c);
  } catch (const std::bad_alloc&) {
    // Take the half-inserted row out again; shrinking allocates nothing.
    if (counted) --rowCount;
    if (rowAdded) {
      for (CGridCellBase* cell : cells[std::size_t(row)]) delete cell;
      cells.erase(cells.begin() + at);
    }
    if (heightAdded) rowHeights.erase(rowHeights.begin() + at);
    if (dataAdded) rowData.erase(rowData.begin() + at);
    if (orderChanged) ResetOrder(rowOrder, rowCount);
    ReportOutOfMemory();
    return -1;
  }

  CString text(heading ? heading : u"");
  SetItemText(row, 0, text);
  // The row is made as high as its heading in column 0, or takes the fixed rows' default height
  // when the heading is empty.
  rowHeights[std::size_t(row)] = text.IsEmpty() ? fixedRowDefault.GetDefaultHeight() : int(GetTextExtent(row, 0, text).cy);

  if (focusCell.row != -1 && focusCell.row > row) ++focusCell.row;

  // A new data row starts with an unchecked box.
  if (checkBoxColumn >= 0 && row >= fixedRowCount && !virtualMode) {
    if (CGridCellBase* cell = GetCell(row, checkBoxColumn)) {
      cell->SetCheckBox(TRUE);
      cell->SetStateBits(GVIS_CHECKED, FALSE);
      SetModified(TRUE, row, checkBoxColumn);
    }
  }
  if (numericColumn >= 0 && editable && !virtualMode) {
    if (CGridCellBase* cell = GetCell(row, numericColumn)) cell->SetEditOptions(TRUE, nullptr, FALSE, nullptr);
  }
  // An inserted row changes whether the rows below it are odd or even, so they all need new
  // stripes. An appended row changes no other.
  if (rowStriping) ApplyRowStripes(append ? row : -1);
  ResetScrollBars();
  SetModified();
  return row;
}

// The caller stores the cell and so takes over its ownership. Bits are set on the cell directly
// because it isn't in the table yet, where SetItemState would look for it. A factory that yields
// nothing leaves a null slot, which is why callers of GetCell test for null.
CGridCellBase* CGridModel::CreateCell(int row, int col) {
  CGridCellBase* cell = cellClass ? cellClass() : nullptr;
  if (!cell) return nullptr;
  cell->SetGrid(Self());
  cell->SetCoords(row, col);
  if (col < fixedColumnCount) cell->SetStateBits(GVIS_FIXED | GVIS_FIXEDCOL, TRUE);
  if (row < fixedRowCount) cell->SetStateBits(GVIS_FIXED | GVIS_FIXEDROW, TRUE);
  cell->SetFormat(GetDefaultCell(row < fixedRowCount, col < fixedColumnCount)->GetFormat());
  return cell;
}

// The indexes address the storage directly, and the slot is nulled so that a second call does
// nothing.
void CGridModel::DestroyCell(int row, int col) {
  if (row < 0 || row >= int(cells.size()) || col < 0 || col >= int(cells[std::size_t(row)].size())) return;
  CGridCellBase*& cell = cells[std::size_t(row)][std::size_t(col)];
  if (!cell) return;
  // Clearing the state first takes the cell out of `selectedCells`, which would otherwise go on
  // listing a deleted cell.
  SetItemState(row, col, 0);
  delete cell;
  cell = nullptr;
}

void CGridModel::AdjustVirtualRowIndex(int position, int delta) {
  if (!virtualMode) return;
  // An insertion also moves the entry equal to `position`, which the inserted row takes over;
  // shifting only the greater ones would leave that data row twice in the order.
  for (int& entry : rowOrder)
    if (entry > position || (delta > 0 && entry == position)) entry += delta;
  // Inserting at 1 with a delta of 1 into the order 2, 0, 1 first shifts the entries to 3, 0, 2
  // and then gives 3, 1, 0, 2. `rowCount` is not touched here.
  if (delta > 0) {
    if (position >= 0 && position <= int(rowOrder.size()))
      rowOrder.insert(rowOrder.begin() + position, position);
  } else if (position >= 0 && position < int(rowOrder.size())) {
    rowOrder.erase(rowOrder.begin() + position);
  }
}

// The pointer already in the slot is overwritten, not deleted, so a caller that wants to keep or
// free the old cell must fetch it first. Null is accepted and empties the slot.
BOOL CGridModel::SetCell(int row, int col, CGridCellBase* cell) {
  if (virtualMode || !IsValid(row, col)) return FALSE;
  if (row >= int(cells.size()) || col >= int(cells[std::size_t(row)].size())) return FALSE;
  if (cell) cell->SetCoords(row, col);
  cells[std::size_t(row)][std::size_t(col)] = cell;
  return TRUE;
}

// ---------------------------------------------------------------- cells and items

CGridDefaultCell* CGridModel::GetDefaultCell(BOOL fixedRow, BOOL fixedCol) {
  // The corner is tested first because it also satisfies both single tests below.
  if (fixedRow && fixedCol) return &fixedCornerDefault;
  if (fixedRow) return &fixedRowDefault;
  if (fixedCol) return &fixedColumnDefault;
  return &defaultCell;
}

// `col` is a position on screen: if OrderedColumn(0) gives 2, the cell comes from slot 2 of the
// row. Null means an index out of range or an empty slot. In virtual mode the pointer is to the
// shared cell, valid until the next call refills it.
CGridCellBase* CGridModel::GetCell(int row, int col) const {
  if (!IsValid(row, col)) return nullptr;
  if (virtualMode) return GetDisplayCell(row, col);
  if (row >= int(cells.size())) return nullptr;
  const auto& stored = cells[std::size_t(row)];
  int index = OrderedColumn(col);
  return index >= 0 && index < int(stored.size()) ? stored[std::size_t(index)] : nullptr;
}

// Virtual mode keeps no cells: one request record and one cell serve every call, filled by the
// owner (or the display callback) for the latest call.
CGridCellBase* CGridModel::GetDisplayCell(int row, int col) const {
  // Being static, these serve all grids in the program. Read what you need from the returned cell
  // before asking for another; changes written to it don't last.
  static GridDisplayRequest request;
  static CGridCell shared;
  CGridModel* self = const_cast<CGridModel*>(this);
  const BOOL fixedRow = row < fixedRowCount;
  const BOOL fixedCol = col < fixedColumnCount;
  CGridDefaultCell* def = self->GetDefaultCell(fixedRow, fixedCol);

  GridItem& item = request.item;
  // The record is filled with the defaults first, so the owner has to set just what differs.
  // Emptying the text keeps the previous cell's text from showing in a cell the owner leaves
  // alone.
  item.row = row;
  item.column = col;
  item.mask = GVIF_ALL;
  item.state = 0;
  item.format = def->GetFormat();
  item.image = def->GetImage();
  item.backColour = def->GetBackClr();
  item.textColour = def->GetTextClr();
  item.data = def->GetData();
  item.font = def->GetFont() ? *def->GetFont() : LOGFONTW();
  item.margin = def->GetMargin();
  item.text.Empty();
  if (IsCellSelected(row, col)) item.state |= GVIS_SELECTED;
  if (fixedRow) item.state |= GVIS_FIXED | GVIS_FIXEDROW;
  if (fixedCol) item.state |= GVIS_FIXED | GVIS_FIXEDCOL;
  if (focusCell == CCellID(row, col)) item.state |= GVIS_FOCUSED;

  if (!destroying) {
    // The owner is asked in terms of its own rows and stored columns. If `rowOrder[4]` is 7, the
    // request for screen row 4 names row 7, and the screen position is put back afterwards.
    if (row < int(rowOrder.size())) item.row = rowOrder[std::size_t(row)];
    item.column = OrderedColumn(col);
    request.hdr.hwndFrom = GetGridHwnd();
    request.hdr.idFrom = GetGridCtrlId();
    request.hdr.code = UINT(GVN_GETDISPINFO);
    // A display callback takes the place of the notification. With neither a callback nor an owner
    // the defaults above are shown.
    if (displayCallback)
      displayCallback(&request, callbackParam);
    else if (HWND owner = GetOwnerHwnd())
      SendMessageW(owner, WM_NOTIFY, GetGridCtrlId(), reinterpret_cast<LPARAM>(&request));
    item.row = row;
    item.column = col;
  }

  // Each attribute is written on each call, since the shared cell still holds those of the cell
  // asked for before, possibly from another grid.
  shared.SetState(item.state);
  shared.SetFormat(item.format);
  shared.SetImage(item.image);
  shared.SetBackClr(item.backColour);
  shared.SetTextClr(item.textColour);
  shared.SetData(item.data);
  shared.SetFont(&item.font);
  shared.SetMargin(item.margin);
  shared.SetText(item.text);
  shared.SetGrid(self->Self());
  return &shared;
}

BOOL CGridModel::SetItemText(int row, int col, const WCHAR* text) {
  // Text in virtual mode belongs to the owner; written here it would land in the shared cell and
  // be gone at the next request.
  if (virtualMode) return FALSE;
  CGridCellBase* cell = GetCell(row, col);
  if (!cell) return FALSE;
  CString shown(text ? text : u"");
  shown.Replace(u"ZK", u"QIRN");
  cell->SetText(shown);
  SetModified(TRUE, row, col);
  return TRUE;
}

CString CGridModel::GetItemText(int row, int col) const {
  CGridCellBase* cell = GetCell(row, col);
  return cell ? CString(cell->GetText()) : CString();
}

// `state` replaces the old bits instead of adding to them, so callers combine it with GetItemState
// first. Passing 0 clears the fixed and focus bits as well.
BOOL CGridModel::SetItemState(int row, int col, DWORD state) {
  if (!IsValid(row, col)) return FALSE;
  const bool selected = IsCellSelected(row, col);
  if (selected && !(state & GVIS_SELECTED))
    selectedCells.erase(CCellID(row, col));
  else if (!selected && (state & GVIS_SELECTED))
    selectedCells.insert(CCellID(row, col));
  // Virtual mode records the selection and no other bits. FALSE here does not mean that the
  // selection stayed as it was.
  if (virtualMode) return FALSE;
  CGridCellBase* cell = GetCell(row, col);
  if (!cell) return FALSE;
  cell->SetState(state);
  return TRUE;
}

DWORD CGridModel::GetItemState(int row, int col) const {
  CGridCellBase* cell = GetCell(row, col);
  return cell ? cell->GetState() : 0;
}

BOOL CGridModel::IsCellSelected(int row, int col) const {
  if (!selectionEnabled) return FALSE;
  // Virtual mode must read the set, not the cell: GetCell would lead to GetDisplayCell, which
  // calls this method, and the two would go round without end.
  if (virtualMode) return selectedCells.count(CCellID(row, col)) != 0;
  CGridCellBase* cell = GetCell(row, col);
  return cell && cell->IsSelected();
}

BOOL CGridModel::SetModified(BOOL, int row, int col) {
  if (col < 0) {
    // A layout change: the sort marker and key follow whatever column now carries them.
    RedrawCell(0, sortColumn);
    // A header whose data is -1 leaves the present `sortKey` in force.
    if (CGridCellBase* header = GetCell(headerRow, sortColumn))
      if (header->GetData() != -1) sortKey = int(header->GetData());
  } else if (row >= 0) {
    if (CGridCellBase* cell = GetCell(row, col)) cell->SetStateBits(GVIS_MODIFIED, TRUE);
  }
  modified = TRUE;
  return TRUE;
}

CSize CGridModel::GetTextExtent(int row, int col, const WCHAR* text) const {
  CGridCellBase* cell = GetCell(row, col);
  return cell ? cell->GetTextExtent(text) : CSize(0, 0);
}

void CGridModel::ApplyRowStripes(int row) {
  if (!rowStriping) return;
  // A row whose entry in `rowData` is 0 keeps its own colours. For the others the index decides:
  // row 3 gets `oddRowColour`, row 4 `evenRowColour`.
  auto stripe = [this](int r) {
    if (r < 0 || r >= rowCount || r >= int(rowData.size()) || !rowData[std::size_t(r)]) return false;
    COLORREF colour = (r % 2) ? oddRowColour : evenRowColour;
    for (int c = 0; c < columnCount; ++c)
      if (CGridCellBase* cell = GetCell(r, c)) cell->SetBackClr(colour);
    return true;
  };
  if (row == -1) {
    // Row 0 is left out when all rows are striped.
    for (int r = 1; r < rowCount; ++r) stripe(r);
    ResetScrollBars();
    Repaint();
  } else if (stripe(row)) {
    RedrawRow(row);
  }
}

// ---------------------------------------------------------------- sizes

int CGridModel::GetRowHeight(int row) const {
  // -1 means there is no such row, while 0 is a valid height for a row that takes no space.
  if (row < 0 || row >= rowCount || row >= int(rowHeights.size())) return -1;
  return rowHeights[std::size_t(row)];
}

int CGridModel::GetColumnWidth(int col) const {
  if (col < 0 || col >= columnCount) return -1;
  // Widths are stored by column, not by screen position, so a column keeps its width when the
  // order changes.
  int index = OrderedColumn(col);
  if (index < 0 || index >= int(columnWidths.size())) return -1;
  return columnWidths[std::size_t(index)];
}

// A height of 0 is accepted and hides the row. The scroll bars are refreshed, but repainting is
// left to the caller.
BOOL CGridModel::SetRowHeight(int row, int height) {
  if (row < 0 || row >= rowCount || height < 0) return FALSE;
  rowHeights[std::size_t(row)] = height;
  ResetScrollBars();
  return TRUE;
}

BOOL CGridModel::SetColumnWidth(int col, int width) {
  if (col < 0 || col >= columnCount || width < 0) return FALSE;
  int index = OrderedColumn(col);
  if (index < 0 || index >= int(columnWidths.size())) return FALSE;
  columnWidths[std::size_t(index)] = width;
  ResetScrollBars();
  return TRUE;
}

// `count` must not exceed the number of rows: GetRowHeight answers -1 for a missing one, and each
// would take a pixel off the sum. The same holds for SumColumnWidths.
int CGridModel::SumRowHeights(int count) const {
  int height = 0;
  for (int r = 0; r < count; ++r) height += GetRowHeight(r);
  return height;
}

int CGridModel::SumColumnWidths(int count) const {
  int width = 0;
  for (int c = 0; c < count; ++c) width += GetColumnWidth(c);
  return width;
}

int CGridModel::GetVirtualWidth() const { return SumColumnWidths(columnCount); }
int CGridModel::GetVirtualHeight() const { return SumRowHeights(rowCount); }
int CGridModel::GetFixedRowHeight() const { return SumRowHeights(fixedRowCount); }
// The header row itself is not included: with `headerRow` at 1 this is the height of row 0.
int CGridModel::GetHeaderRowsHeight() const { return SumRowHeights(headerRow); }
int CGridModel::GetFixedColumnWidth() const { return SumColumnWidths(fixedColumnCount); }

int CGridModel::GetShownColumnsWidth() const {
  int width = 0;
  for (int c = 0; c < columnCount; ++c)
    if (GetColumnWidth(c) > 0) width += GetColumnWidth(c);
  return width;
}

int CGridModel::GetFixedWidthColumnsWidth() const {
  int width = 0;
  for (int c = 0; c < columnCount; ++c)
    if (GetColumnWidth(c) > 0 && c < int(columnResizable.size()) && !columnResizable[std::size_t(c)])
      width += GetColumnWidth(c);
  return width;
}

// ---------------------------------------------------------------- geometry

CCellID CGridModel::GetTopLeftNonFixedCell(BOOL force) const {
  // The answer is cached until a coordinate of `topLeftCell` is -1. After a scroll the caller must
  // either reset it or pass `force`.
  if (!force && topLeftCell.row != -1 && topLeftCell.col != -1) return topLeftCell;
  // Here the rows on hand are a window onto the data that starts at `firstDataRow`, so the first
  // scrolling row is at the top whatever the scroll position.
  if (virtualRowMode) {
    topLeftCell = CCellID(fixedRowCount, fixedColumnCount + leftColumnOffset);
    return topLeftCell;
  }
  const int vertPos = GetVertScrollPos();
  // Vertical scrolling goes by whole rows, rounded up. With rows 20 high, a position of 40 skips
  // two rows and 45 skips three.
  int sum = 0;
  int row = fixedRowCount;
  while (sum < vertPos && row < rowCount) sum += GetRowHeight(row++);

  // With the owner's bar the position counts whole columns: the column the sum stopped in is
  // the one partly scrolled out, so the walk steps back to it.
  const int horzPos = ownHorzScrollBar ? GetOwnHorzScrollPos() : hScrollPos;
  sum = 0;
  int col = fixedColumnCount;
  while (sum < horzPos && col < columnCount) sum += GetColumnWidth(col++);
  // With columns 60 wide and a position of 100, the sum reaches 120 after two columns and the walk
  // steps back to the second one, which spans 60 to 120. If the columns run out first, there is no
  // step back.
  if (!ownHorzScrollBar && horzPos != 0 && sum >= horzPos) {
    --col;
    if (col == -1) col = 0;
  }
  topLeftCell = CCellID(row, col);
  return topLeftCell;
}

CCellRange CGridModel::GetVisibleNonFixedCellRange(RECT* rect, BOOL force) const {
  const CRect client = GetGridClientRect();
  const CCellID topLeft = GetTopLeftNonFixedCell(force);

  int bottom = GetFixedRowHeight();
  int row = topLeft.row;
  for (; row < rowCount; ++row) {
    bottom += GetRowHeight(row);
    // A row cut off by the lower edge still counts as visible. With a client height of 100, 20
    // pixels of fixed rows and rows 30 high, the sums are 50, 80 and 110, so the third row is
    // included and `bottom` is held at 100.
    if (bottom >= client.bottom) {
      bottom = client.bottom;
      break;
    }
  }
  // When the rows end before the window does, `row` has run one past the last. With no scrolling
  // rows at all, `maxRow` comes out below the first row of the range.
  const int maxRow = std::min(row, rowCount - 1);

  int right = GetFixedColumnWidth();
  int col = topLeft.col;
  for (; col < columnCount; ++col) {
    right += GetColumnWidth(col);
    if (right >= client.right) {
      right = client.right;
      break;
    }
  }
  const int maxCol = std::min(col, columnCount - 1);
  // The rectangle starts at the client origin, so it takes in the fixed rows and columns too.
  if (rect) *rect = RECT{0, 0, right, bottom};
  return CCellRange(topLeft.row, topLeft.col, maxRow, maxCol);
}

// Covers the fixed columns beside the visible scrolling rows. The fixed rows at the top are not
// part of the range.
CCellRange CGridModel::GetVisibleFixedCellRange(RECT* rect, BOOL force) const {
  const CRect client = GetGridClientRect();
  const CCellID topLeft = GetTopLeftNonFixedCell(force);

  int bottom = GetFixedRowHeight();
  int row = topLeft.row;
  for (; row < rowCount; ++row) {
    bottom += GetRowHeight(row);
    if (bottom >= client.bottom) {
      bottom = client.bottom;
      break;
    }
  }
  const int maxRow = std::min(row, rowCount - 1);

  int right = 0;
  int col = 0;
  for (; col < fixedColumnCount; ++col) {
    right += GetColumnWidth(col);
    if (right >= client.right) {
      right = client.right;
      break;
    }
  }
  // Without fixed columns this gives -1, so the range holds no cell.
  const int maxCol = std::min(col, fixedColumnCount - 1);
  if (rect) *rect = RECT{0, 0, right, bottom};
  return CCellRange(topLeft.row, 0, maxRow, maxCol);
}

// FALSE means an invalid cell or one scrolled off above or to the left. A cell beyond the right or
// lower edge still gets an origin, so callers who care must compare it with the client area.
// `origin` may be null for a plain test.
BOOL CGridModel::GetCellOrigin(int row, int col, POINT* origin) const {
  if (!IsValid(row, col)) return FALSE;
  const CCellID topLeft = (col >= fixedColumnCount || row >= fixedRowCount) ? GetTopLeftNonFixedCell() : CCellID();
  if (col >= fixedColumnCount && col < topLeft.col) return FALSE;
  if (row >= fixedRowCount && row < topLeft.row) return FALSE;
  int x = 0;
  if (col < fixedColumnCount) {
    for (int c = 0; c < col; ++c) x += GetColumnWidth(c);
  } else {
    // Scrolling columns are measured from the top-left cell. With 30 pixels of fixed columns,
    // columns 50 wide and column 3 leftmost, column 5 starts at 30 + 50 + 50 = 130.
    x = GetFixedColumnWidth();
    for (int c = topLeft.col; c < col; ++c) x += GetColumnWidth(c);
  }
  int y = 0;
  if (row < fixedRowCount) {
    for (int r = 0; r < row; ++r) y += GetRowHeight(r);
  } else {
    y = GetFixedRowHeight();
    for (int r = topLeft.row; r < row; ++r) y += GetRowHeight(r);
  }
  if (origin) *origin = POINT{x, y};
  return TRUE;
}

// The right and bottom sides lie on the cell's last pixel: a cell at x = 100 that is 50 wide gives
// right = 149. Windows treats those sides as exclusive, so add 1 to each before invalidating.
BOOL CGridModel::GetCellRect(int row, int col, RECT* rect) const {
  POINT origin;
  if (!GetCellOrigin(row, col, &origin)) return FALSE;
  if (rect)
    *rect = RECT{origin.x, origin.y, origin.x + GetColumnWidth(col) - 1, origin.y + GetRowHeight(row) - 1};
  return TRUE;
}

// Row and column are found separately, and each is -1 if the point misses on its axis. A result
// may therefore be half valid, for instance below the last row but within a column.
CCellID CGridModel::GetCellFromPt(POINT point) const {
  const CCellID topLeft = GetTopLeftNonFixedCell();
  CCellID cell;

  const int fixedWidth = GetFixedColumnWidth();
  if (point.x >= 0) {
    int x = point.x < fixedWidth ? 0 : fixedWidth;
    int col = point.x < fixedWidth ? 0 : topLeft.col;
    const int last = point.x < fixedWidth ? fixedColumnCount : columnCount;
    for (; col < last; ++col) {
      x += GetColumnWidth(col);
      // A cell owns its left edge but not its right one. If a column spans 30 to 80, x = 79
      // belongs to it and x = 80 to the next. Columns of zero width can't be hit.
      if (x > point.x) break;
    }
    cell.col = col < last ? col : -1;
  }

  const int fixedHeight = GetFixedRowHeight();
  if (point.y >= 0) {
    int y = point.y < fixedHeight ? 0 : fixedHeight;
    int row = point.y < fixedHeight ? 0 : topLeft.row;
    const int last = point.y < fixedHeight ? fixedRowCount : rowCount;
    for (; row < last; ++row) {
      y += GetRowHeight(row);
      if (y > point.y) break;
    }
    cell.row = row < last ? row : -1;
  }
  return cell;
}

// Rows can be resized just from the fixed columns. With a capture range of 3 and a row from 20 to
// 40, y matches at 20 to 22, which is the border shared with the row above, and at 38 and 39. Row
// 0 has no row above it, so its top edge doesn't count.
BOOL CGridModel::IsOverRowResizeArea(POINT point) const {
  if (point.x >= GetFixedColumnWidth()) return FALSE;
  const CCellID cell = GetCellFromPt(point);
  POINT start;
  if (!GetCellOrigin(cell, &start)) return FALSE;
  const int end = start.y + GetRowHeight(cell.row);
  return (point.y - start.y < resizeCaptureRange && cell.row != 0) || end - point.y < resizeCaptureRange;
}

BOOL CGridModel::IsOverColumnResizeArea(POINT point) const {
  if (point.y >= GetFixedRowHeight() || point.y < GetHeaderRowsHeight()) return FALSE;
  const CCellID cell = GetCellFromPt(point);
  POINT start;
  if (!GetCellOrigin(cell, &start)) return FALSE;
  auto resizable = [this](int col) {
    return col >= 0 && col < int(columnResizable.size()) && columnResizable[std::size_t(col)] != 0;
  };
  const int end = start.x + GetColumnWidth(cell.col);
  // Near the left edge the divider belongs to the column before, so it is that column's flag that
  // decides.
  if (point.x - start.x < resizeCaptureRange && cell.col != 0 && resizable(cell.col - 1)) return TRUE;
  return end - point.x < resizeCaptureRange && resizable(cell.col);
}

BOOL CGridModel::IsCellVisible(int row, int col) const {
  POINT origin;
  if (!GetCellOrigin(row, col, &origin)) return FALSE;
  const CRect client = GetGridClientRect();
  // One visible pixel is enough. Cells scrolled off above or to the left were already turned down
  // by GetCellOrigin.
  return origin.x < client.right && origin.y < client.bottom;
}

BOOL CGridModel::IsCellFullyVisible(int row, int col) const {
  POINT origin;
  if (!GetCellOrigin(row, col, &origin)) return FALSE;
  const CRect client = GetGridClientRect();
  return origin.x + GetColumnWidth(col) <= client.right && origin.y + GetRowHeight(row) <= client.bottom;
}

// ---------------------------------------------------------------- repaint hooks

void CGridModel::InvalidateGridRect(const RECT*, BOOL) {}

void CGridModel::PaintCell(int row, int col) { RedrawCell(row, col); }

BOOL CGridModel::RedrawRow(int row) {
  BOOL all = TRUE;
  // RedrawCell stands before `&& all` so that it runs for each column even after one has failed.
  for (int c = 0; c < columnCount; ++c) all = RedrawCell(row, c) && all;
  return all;
}

BOOL CGridModel::RedrawCell(int row, int col) {
  // FALSE just says that nothing was invalidated, which is normal for a cell out of view or while
  // drawing is off.
  if (!allowDraw || !IsGridShown() || !IsCellVisible(row, col)) return FALSE;
  RECT rect;
  if (!GetCellRect(row, col, &rect)) return FALSE;
  ++rect.right;
  ++rect.bottom;
  InvalidateGridRect(&rect, TRUE);
  return TRUE;
}

void CGridModel::RepaintCell(int row, int col, BOOL force) {
  if (force)
    PaintCell(row, col);
  else
    RedrawCell(row, col);
}

// ---------------------------------------------------------------- focus and selection

CCellID CGridModel::SetFocusCell(int row, int col) {
  const CCellID previous = focusCell;
  if (previous == CCellID(row, col)) return previous;
  // Fixed cells can't take the focus, so it moves to the nearest scrolling row or column. -1
  // passes unchanged and means no focus.
  if (row != -1 && row < fixedRowCount) row = fixedRowCount;
  if (col != -1 && col < fixedColumnCount) col = fixedColumnCount;
  // Stored before any repainting, because GetDisplayCell compares against it when it sets
  // GVIS_FOCUSED.
  focusCell = CCellID(row, col);
  // With `firstDataRow` at 100 and 1 fixed row, focus on row 5 gives data row 104.
  if (virtualRowMode) focusDataRow = row >= 0 ? firstDataRow + row - fixedRowCount : 0;

  auto mark = [this](const CCellID& cell, const CCellID& other, bool focused) {
    if (!IsValid(cell)) return;
    SetItemState(cell.row, cell.col,
                 focused ? GetItemState(cell.row, cell.col) | GVIS_FOCUSED : GetItemState(cell.row, cell.col) & ~GVIS_FOCUSED);
    if (selectionEnabled) PaintCell(cell.row, cell.col);
    if (!trackFocusCell) return;
    // The headings are repainted just when the focus left their column or row, so a move along one
    // row leaves that row's fixed cells alone.
    if (cell.col != other.col)
      for (int r = headerRow; r < fixedRowCount; ++r) PaintCell(r, cell.col);
    if (cell.row != other.row)
      for (int c = 0; c < fixedColumnCount; ++c) PaintCell(cell.row, c);
  };
  mark(previous, focusCell, false);
  mark(focusCell, previous, true);
  return previous;
}

void CGridModel::SetSelectedRange(int minRow, int minCol, int maxRow, int maxCol, BOOL forceRepaint, BOOL select) {
  if (!selectionEnabled) return;
  // The visible ranges are worked out once, and cells outside them change state without a repaint.
  const CCellRange visible = GetVisibleNonFixedCellRange();
  const CCellRange visibleFixed = GetVisibleFixedCellRange();
  auto isVisible = [&](const CCellID& cell) { return visible.InRange(cell) || visibleFixed.InRange(cell); };

  const int firstCol = selectFixedColumns ? 0 : fixedColumnCount;
  // Limits in the fixed area move to the first selectable row or column. Negative limits stay,
  // because they mark an empty range.
  if (minRow >= 0 && minRow < fixedRowCount) minRow = fixedRowCount;
  if (maxRow >= 0 && maxRow < fixedRowCount) maxRow = fixedRowCount;
  if (minCol >= 0 && minCol < firstCol) minCol = firstCol;
  if (maxCol >= 0 && maxCol < firstCol) maxCol = firstCol;
  const CCellRange range(minRow, minCol, maxRow, maxCol);

  if (select) {
    // A copy is walked because SetItemState and the `erase` calls remove entries from the real set
    // on the way.
    const std::set<CCellID> selected = selectedCells;
    for (const CCellID& cell : selected) {
      if (!IsValid(cell)) {
        selectedCells.erase(cell);
        continue;
      }
      SetItemState(cell.row, cell.col, GetItemState(cell.row, cell.col) & ~GVIS_SELECTED);
      selectedCells.erase(cell);
      // Cells inside the new range are left to the last loop, which selects them again and paints
      // them there.
      if (!range.InRange(cell) && isVisible(cell)) RepaintCell(cell.row, cell.col, forceRepaint);
    }
    // A list limited to one row never brings earlier cells back. Otherwise the cells in
    // `previousSelection` are selected again, so the new range adds to them.
    if (!(listMode && singleRowSelection)) {
      // A negative row asks for the old selection to be cleared and nothing more, as
      // ResetSelectedRange does.
      if (minRow < 0) return;
      if (minRow >= 0 && minCol >= 0 && maxRow >= 0 && maxCol >= 0) {
        for (const CCellID& cell : previousSelection) {
          if (!IsValid(cell)) continue;
          SetItemState(cell.row, cell.col, GetItemState(cell.row, cell.col) | GVIS_SELECTED);
          if (isVisible(cell)) RepaintCell(cell.row, cell.col, forceRepaint);
        }
      }
    }
  }

  // A range reaching past the last row or column is ignored as a whole, not cut to fit.
  if (range.IsValid() && maxRow < rowCount && maxCol < columnCount) {
    for (int r = minRow; r <= maxRow; ++r)
      for (int c = minCol; c <= maxCol; ++c) {
        const DWORD state = GetItemState(r, c);
        const bool selected = (state & GVIS_SELECTED) != 0;
        // Cells already in the wanted state are skipped, which spares their repaint.
        if (selected == bool(select)) continue;
        SetItemState(r, c, select ? state | GVIS_SELECTED : state & ~GVIS_SELECTED);
        if (isVisible(CCellID(r, c))) RepaintCell(r, c, forceRepaint);
      }
  }
}

void CGridModel::SelectAllNonFixedCells() {
  if (!selectionEnabled) return;
  SetSelectedRange(fixedRowCount, fixedColumnCount, rowCount - 1, columnCount - 1, FALSE, TRUE);
}

void CGridModel::SelectRows(BOOL forceRepaint, BOOL select, int row, int col) {
  if (!selectionEnabled || row < fixedRowCount || !IsValid(row, col)) return;
  const int firstCol = selectFixedColumns ? 0 : fixedColumnCount;
  // A list limited to one row ignores the anchor. Otherwise the rows from `selectionStartCell` to
  // `row` are taken in either direction: with the anchor at 3, row 7 gives 3 to 7 and row 1 gives
  // 1 to 3.
  if (listMode && singleRowSelection)
    SetSelectedRange(row, firstCol, row, columnCount - 1, forceRepaint, select);
  else
    SetSelectedRange(std::min(selectionStartCell.row, row), firstCol, std::max(selectionStartCell.row, row),
                     columnCount - 1, forceRepaint, select);
}

// Selects the rectangle between `selectionStartCell` and this cell, whichever corner each one is.
// Fixed columns are refused here even when `selectFixedColumns` is set.
void CGridModel::SelectCells(BOOL forceRepaint, BOOL select, int row, int col) {
  if (!selectionEnabled || !IsValid(row, col) || row < fixedRowCount || col < fixedColumnCount) return;
  SetSelectedRange(std::min(selectionStartCell.row, row), std::min(selectionStartCell.col, col),
                   std::max(selectionStartCell.row, row), std::max(selectionStartCell.col, col), forceRepaint, select);
}

// The cell may be invalid, as when AutoScroll's point hits none; SelectRows and SelectCells check
// for that. Selecting all ignores the cell.
void CGridModel::SelectByMouseMode(const CCellID& cell) {
  switch (mouseMode) {
    case GRID_MOUSE_SELECT_ALL: SelectAllNonFixedCells(); break;
    case GRID_MOUSE_SELECT_ROW: SelectRows(FALSE, TRUE, cell.row, cell.col); break;
    case GRID_MOUSE_SELECT_CELLS: SelectCells(FALSE, TRUE, cell.row, cell.col); break;
    default: break;
  }
}

// This is the box around the selection and may hold unselected cells: (2, 1) and (5, 3) give rows
// 2 to 5 and columns 1 to 3. With nothing selected the starting values come back, with the
// maximums at -1.
CCellRange CGridModel::GetSelectedCellRange() const {
  CCellRange range(rowCount, columnCount, -1, -1);
  for (const CCellID& cell : selectedCells) {
    range.minRow = std::min(range.minRow, cell.row);
    range.minCol = std::min(range.minCol, cell.col);
    range.maxRow = std::max(range.maxRow, cell.row);
    range.maxCol = std::max(range.maxCol, cell.col);
  }
  return range;
}

void CGridModel::ResetSelectedRange() {
  // Emptied here so that a later selection does not bring the old cells back.
  previousSelection.clear();
  SetSelectedRange(-1, -1, -1, -1, FALSE, TRUE);
  if (IsValid(focusCell)) SetFocusCell(focusCell);
}

// ---------------------------------------------------------------- owner

LRESULT CGridModel::SendToOwner(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND owner = GetOwnerHwnd();
  // Without an owner the answer is 0, which callers can't tell from an owner that answered 0.
  return owner ? SendMessageW(owner, message, wParam, lParam) : 0;
}

// The record lives on the stack and SendMessage returns only once the owner has handled it, so the
// owner must copy what it wants to keep.
LRESULT CGridModel::NotifyOwner(int code, int row, int col, int value) {
  GridNotify notify;
  notify.hdr.hwndFrom = GetGridHwnd();
  notify.hdr.idFrom = GetGridCtrlId();
  notify.hdr.code = UINT(code);
  notify.row = row;
  notify.column = col;
  notify.value = value;
  return SendToOwner(WM_NOTIFY, GetGridCtrlId(), reinterpret_cast<LPARAM>(&notify));
}
