// CGridModel: the grid control without its window: settings, row and column model, cells,
// geometry and selection. Only CGridCtrl derives from it; owners use both through CGridCtrl.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "controls/DragMoveCellHander.h"
#include "controls/grid/CellID.h"
#include "controls/grid/CellRange.h"
#include "controls/grid/GridDefaultCell.h"
#include "controls/grid/GridNotify.h"
#include "controls/grid/GridRowRequest.h"
#include "platform/win/String.h"
#include "platform/win/WinMessages.h"

class CBitmap;
class CGridCtrl;
class CImageList;

// What the mouse is doing (mouseMode).
constexpr int GRID_MOUSE_NOTHING = 0;
constexpr int GRID_MOUSE_SELECT_ALL = 1;
constexpr int GRID_MOUSE_SELECT_COL = 2;
constexpr int GRID_MOUSE_SELECT_ROW = 3;
constexpr int GRID_MOUSE_SELECT_CELLS = 4;
constexpr int GRID_MOUSE_OVER_ROW_DIVIDE = 6;
constexpr int GRID_MOUSE_SIZING_ROW = 7;
constexpr int GRID_MOUSE_OVER_COL_DIVIDE = 8;
constexpr int GRID_MOUSE_SIZING_COL = 9;
constexpr int GRID_MOUSE_PREPARE_EDIT = 10;

// Per-column sort kinds (columnData); other values are not sorted by the grid.
constexpr int GRID_SORT_TEXT = 1;
constexpr int GRID_SORT_INTEGER = 2;
constexpr int GRID_SORT_DECIMAL = 3;
constexpr int GRID_SORT_DATA = 4;

// autoSizeStyle bits.
constexpr int GRID_AUTOSIZE_HEADER = 1;
constexpr int GRID_AUTOSIZE_DATA = 2;

// gridLines bits.
constexpr int GRID_LINES_FIXED_HORZ = 1;
constexpr int GRID_LINES_FIXED_VERT = 2;
constexpr int GRID_LINES_HORZ = 4;
constexpr int GRID_LINES_VERT = 8;

using GridCellFactory = std::function<CGridCellBase*()>;
using GridCompareFunction = int (*)(const CGridCellBase* cell1, const CGridCellBase* cell2, LPARAM user);
using GridRowLessPredicate = bool (*)(int dataRow1, int dataRow2);

class CGridModel {
 public:
  virtual ~CGridModel();
  CGridModel(const CGridModel&) = delete;
  CGridModel& operator=(const CGridModel&) = delete;

  // ---- Counts, rows and columns. Each keeps every per-row and per-column array at its count.
  int GetRowCount() const { return rowCount; }
  int GetColumnCount() const { return columnCount; }
  int GetFixedRowCount() const { return fixedRowCount; }
  int GetFixedColumnCount() const { return fixedColumnCount; }
  // Added rows get the default cell's height; FALSE (nothing half-made kept) when memory runs out.
  BOOL SetRowCount(int n);
  // Added columns get the fixed-column default width; FALSE when memory runs out.
  BOOL SetColumnCount(int n);
  BOOL SetFixedRowCount(int n);
  BOOL SetFixedColumnCount(int n);
  // Inserts a row before `before` (-1 appends) with `heading` in column 0; the new row's index,
  // -1 inside the fixed rows, beyond the last row or when memory runs out.
  int InsertRow(const WCHAR* heading, int before = -1);
  // A new cell of the factory's class for (row, col), with its fixed bits and default format.
  virtual CGridCellBase* CreateCell(int row, int col);
  virtual void DestroyCell(int row, int col);
  // Virtual mode: shifts the row order entries above `position` by `delta`, then inserts
  // (`delta` > 0) or removes the entry at `position`.
  virtual void AdjustVirtualRowIndex(int position, int delta);
  // Stores `cell` at (row, col) without deleting the one there; FALSE in virtual mode or outside.
  BOOL SetCell(int row, int col, CGridCellBase* cell);
  BOOL IsValid(int row, int col) const { return row >= 0 && row < rowCount && col >= 0 && col < columnCount; }
  BOOL IsValid(const CCellID& cell) const { return IsValid(cell.row, cell.col); }

  // ---- Cells and items.
  // The stored cell, or in virtual mode the shared cell the owner just filled; null outside.
  CGridCellBase* GetCell(int row, int col) const;
  // Stores the text with every "ZK" shown as "QIRN" and marks the cell modified; FALSE in virtual mode.
  BOOL SetItemText(int row, int col, const WCHAR* text);
  // "" outside the grid or without a cell.
  CString GetItemText(int row, int col) const;
  // Keeps the selected-cell set in step, then stores the state; FALSE in virtual mode.
  BOOL SetItemState(int row, int col, DWORD state);
  DWORD GetItemState(int row, int col) const;
  BOOL IsCellSelected(int row, int col) const;
  // Marks the cell (row and column 0 or more) and the grid modified; a column below 0 re-marks
  // the sort column and takes the sort key from its header cell (unless that is -1).
  BOOL SetModified(BOOL modifiedFlag = TRUE, int row = -1, int col = -1);
  // The cell's text extent in its font and format; (0, 0) without a cell.
  CSize GetTextExtent(int row, int col, const WCHAR* text) const;
  // Stripes one row (or all from row 1 for -1) with the odd and even colours when rowStriping is on.
  void ApplyRowStripes(int row);
  CGridDefaultCell* GetDefaultCell(BOOL fixedRow, BOOL fixedCol);
  CImageList* GetImageList() const { return imageList; }
  void SetImageList(CImageList* list) { imageList = list; }

  // ---- Item attributes (GridAccess.cpp). Setters answer FALSE in virtual mode and for a missing
  // cell; a column of -1 means every cell of the row, stopping with FALSE at the first missing one.
  // Applies the masked fields (text unchanged, data, image, state, format, colours, font, margin).
  BOOL SetItem(const GridItem* item);
  BOOL SetItemData(int row, int col, LONG data);
  BOOL SetItemBkColour(int row, int col, COLORREF colour);
  BOOL SetItemFgColour(int row, int col, COLORREF colour);
  BOOL SetItemSelectedBkColour(int row, int col, COLORREF colour);
  // The cell's stored background; CLR_DEFAULT without a cell.
  COLORREF GetItemBkColour(int row, int col) const;
  BOOL SetItemFont(int row, int col, const LOGFONTW* font);
  // Marks the cell changed (bitmap background) when changeMarking is on.
  BOOL SetItemChanged(int row, int col);
  // The flash mark lasts until the grid's flash timer clears it.
  void SetItemFlash(int row, int col);
  // The cell (or every cell of the row for -1) stops showing its selection.
  BOOL HideItemSelection(int row, int col);
  BOOL IsCellEditable(int row, int col) const;
  BOOL IsCellEditable(const CCellID& cell) const { return IsCellEditable(cell.row, cell.col); }
  // Check boxes: only cells that have one take the checked bit.
  BOOL SetItemCheck(int row, int col, BOOL checked);
  BOOL IsItemChecked(int row, int col) const;
  // Every non-fixed row of `col` gets an unchecked box; checking one row then unchecks the others.
  void SetCheckBoxColumn(int col);
  // Every enabled box of the check-box column is checked, and there is at least one.
  BOOL AreAllChecked() const;
  // Makes the stored non-fixed cells of the column editable; FALSE outside the columns.
  BOOL SetNumericColumn(int col);
  // Tip on one cell or (row -1) on every non-fixed row's cell; the delay is kept unless a cell was missing.
  BOOL SetItemToolTip(int row, int col, BOOL enable, const WCHAR* text, int delay);

  // ---- Sorting (GridSort.cpp). Rows move whole: cells, heights and row data.
  // Sorts by the column locally or asks the owner for the rows in the new order (ownerSort).
  BOOL SortItems(int col, BOOL ascending, LPARAM user = 0, BOOL requestRows = FALSE);
  BOOL SortItemsWith(GridCompareFunction compare, int col, BOOL ascending, LPARAM user = 0,
                     BOOL requestRows = FALSE);
  BOOL SortRows(GridCompareFunction compare, int col, BOOL ascending, LPARAM user, int low, int high);
  // The column's sort kind (GRID_SORT_TEXT ..); it moves with the column. 0 outside the columns.
  void SetColumnSortKind(int col, int kind);
  int GetColumnSortKind(int col) const;
  void SetSortColumn(int col, BOOL requestRows = FALSE);
  int GetSortColumn() const { return sortColumn; }
  BOOL GetSortAscending() const { return sortAscending; }
  // Makes the column whose header carries `key` the sort column (-1 when none does).
  void SetSortKey(int key);
  // Sorts again by the header marker (column 0, or the key-26 column with specialSortKey).
  void ResortByHeader();
  void SetListMode(BOOL on);
  // The rows the grid shows, as the owner should fill them.
  GridRowRequest GetVisibleRowsRequest();
  void ResetRowRequest();
  // The sort key as a row request carries it: keys the owner does not sort become 0.
  int RequestSortKey() const;

  // ---- Row and column maintenance (GridRows.cpp).
  BOOL DeleteRow(int row);
  void DeleteNonFixedRows();
  // Every count 0, every array empty.
  void DeleteAllItems();
  // Exchanges two columns' cells (from headerRow down), widths and column data; the order stays.
  BOOL SwapColumns(int a, int b);
  BOOL MoveColumn(int from, int to);
  void ResetRowOrder();
  // Selects the row (beyond the last: the first non-fixed one) and focuses its first cell.
  BOOL SelectRow(int row);
  // The last grid row whose whole height fits below the fixed rows.
  int GetLastFittingRow() const;
  // Virtual-row mode: the last grid row lies beyond the owner's data rows.
  BOOL IsPastLastDataRow() const;
  void SetGridLines(int mode);

  // ---- Sizes (widths go through the column order); -1 out of range.
  int GetRowHeight(int row) const;
  int GetColumnWidth(int col) const;
  BOOL SetRowHeight(int row, int height);
  BOOL SetColumnWidth(int col, int width);
  int GetVirtualWidth() const;
  int GetVirtualHeight() const;
  int GetFixedRowHeight() const;
  int GetHeaderRowsHeight() const;
  int GetFixedColumnWidth() const;
  int GetShownColumnsWidth() const;
  int GetFixedWidthColumnsWidth() const;

  // ---- Auto-sizing (GridSizes.cpp): columns and rows take the size of their largest cell.
  // Flags 0 take autoSizeStyle: GRID_AUTOSIZE_HEADER measures the fixed rows, _DATA the others.
  BOOL AutoSizeColumn(int col, int flags = 0, BOOL resetScrollBars = TRUE);
  BOOL AutoSizeRow(int row, BOOL resetScrollBars = TRUE);
  // Sizes the resizable columns and shares the spare client width out among them.
  void AutoSizeColumns();
  void AutoSizeRows();

  // ---- Geometry, in client pixels. Outside the grid: FALSE, -1 or (-1, -1).
  BOOL GetCellOrigin(int row, int col, POINT* origin) const;
  BOOL GetCellOrigin(const CCellID& cell, POINT* origin) const { return GetCellOrigin(cell.row, cell.col, origin); }
  // Right and bottom inclusive.
  BOOL GetCellRect(int row, int col, RECT* rect) const;
  BOOL GetCellRect(const CCellID& cell, RECT* rect) const { return GetCellRect(cell.row, cell.col, rect); }
  CCellID GetCellFromPt(POINT point) const;
  CCellID GetTopLeftNonFixedCell(BOOL force = FALSE) const;
  CCellRange GetVisibleNonFixedCellRange(RECT* rect = nullptr, BOOL force = FALSE) const;
  CCellRange GetVisibleFixedCellRange(RECT* rect = nullptr, BOOL force = FALSE) const;
  BOOL IsOverRowResizeArea(POINT point) const;
  BOOL IsOverColumnResizeArea(POINT point) const;
  BOOL IsCellVisible(int row, int col) const;
  BOOL IsCellFullyVisible(int row, int col) const;

  // ---- Focus and selection.
  CCellID GetFocusCell() const { return focusCell; }
  // Raises the cell to the first non-fixed row and column and moves the focus bit; the old focus.
  CCellID SetFocusCell(int row, int col);
  CCellID SetFocusCell(const CCellID& cell) { return SetFocusCell(cell.row, cell.col); }
  void SetSelectedRange(int minRow, int minCol, int maxRow, int maxCol, BOOL forceRepaint = FALSE,
                        BOOL select = TRUE);
  void SetSelectedRange(const CCellRange& range, BOOL forceRepaint = FALSE, BOOL select = TRUE) {
    SetSelectedRange(range.minRow, range.minCol, range.maxRow, range.maxCol, forceRepaint, select);
  }
  void SelectAllNonFixedCells();
  void SelectRows(BOOL forceRepaint, BOOL select, int row, int col);
  void SelectCells(BOOL forceRepaint, BOOL select, int row, int col);
  void SelectByMouseMode(const CCellID& cell);
  // The bounding range of the selected cells; (rowCount, columnCount, -1, -1) when none.
  CCellRange GetSelectedCellRange() const;
  void ResetSelectedRange();
  int GetSelectedCount() const { return int(selectedCells.size()); }

  // ---- The owner's data rows (virtual-row mode).
  // Asks the owner (message 2023) to fill the grid rows for data rows `first` .. `first` +
  // `count` - 1 in the current sort order; the key is sent as RequestSortKey reports it. Nothing
  // without a window or an owner, or while the sort key is -1.
  void RequestVisibleRows(int first, int count);
  // Clears the selection of the focus row, then focuses and selects the grid row that shows
  // `dataRow`; when no grid row shows it, the focus row becomes -1 (the focus data row is kept)
  // and the result is FALSE.
  BOOL SelectDataRow(int dataRow);

  // ---- Owner notifications (WM_NOTIFY to the owner, else the parent); 0 without one.
  LRESULT NotifyOwner(int code, int row, int col, int value = 0);
  LRESULT SendToOwner(UINT message, WPARAM wParam, LPARAM lParam);

  // ---- Repaint hooks; without a window they do nothing.
  virtual void InvalidateGridRect(const RECT* rect, BOOL erase);
  // Paints one cell at once; the model invalidates it, the grid window draws it straight in.
  virtual void PaintCell(int row, int col);
  // Invalidates a visible cell (grown by one pixel right and bottom) of a shown window; the
  // grid window draws it straight in instead.
  virtual BOOL RedrawCell(int row, int col);
  // Redraws every cell of the row; TRUE only when each was redrawn.
  virtual BOOL RedrawRow(int row);
  virtual void ResetScrollBars() {}
  // Closes the focus cell's in-place editor.
  virtual void StopEditing() {}
  virtual void HideTitleTip() {}

  // ---- Settings and state that owners read and write.
  int virtualRowTotal = 0;
  int firstDataRow = 0;
  int focusDataRow = 0;
  int leftColumnOffset = 0;
  BOOL centreHorizontalScroll = FALSE;
  CCellID editCell;
  BYTE editing = 0;
  int toolTipDelay = 500;
  float numericMin = 0;
  float numericMax = 0;
  BOOL rowDragEnabled = FALSE;
  int rowDragFrom = -1;
  int rowDragTo = -1;
  int rowDragState = 0;
  std::set<int> unsortableKeys;
  std::set<int> ownerUnsortedKeys;
  COLORREF fixedLineColour = 0xC0C0C0;
  COLORREF gridBkColour = 0;
  COLORREF gridLineColour = 0xC0C0C0;
  COLORREF sysWindowText = 0;
  COLORREF sysWindow = 0;
  COLORREF sys3DFace = 0;
  COLORREF sysShadow = 0;
  COLORREF titleTipBkColour = CLR_DEFAULT;
  COLORREF titleTipTextColour = CLR_DEFAULT;
  COLORREF flashColour = 0x00FF6100;
  BOOL virtualMode = FALSE;
  LPARAM callbackParam = 0;
  GridDisplayCallback displayCallback = nullptr;
  BOOL editable = TRUE;
  BOOL editOnDoubleClick = TRUE;
  BOOL modified = FALSE;
  BOOL listMode = FALSE;
  BOOL singleRowSelection = FALSE;
  BOOL allowDraw = TRUE;
  BOOL selectionEnabled = TRUE;
  BOOL fixedColumnSelection = TRUE;
  BOOL fixedRowSelection = TRUE;
  BOOL sortOnClick = FALSE;
  BOOL handleTabKey = TRUE;
  BOOL doubleBuffer = TRUE;
  BOOL titleTips = TRUE;
  int scrollBarState = 0;
  BOOL wysiwygPrinting = FALSE;
  BOOL unhideColumns = TRUE;
  BOOL unhideRows = TRUE;
  BOOL allowColumnHide = TRUE;
  BOOL allowRowHide = TRUE;
  BOOL trackFocusCell = TRUE;
  int autoSizeStyle = GRID_AUTOSIZE_HEADER | GRID_AUTOSIZE_DATA;
  BOOL checkBoxesActive = TRUE;
  BOOL mouseTracking = FALSE;
  int gridLines = GRID_LINES_FIXED_HORZ | GRID_LINES_FIXED_VERT | GRID_LINES_HORZ | GRID_LINES_VERT;
  BOOL columnMoveEnabled = FALSE;
  CCellID columnMoveStart;
  // Horizontal position in pixels while the owner keeps the horizontal bar; the owner writes it.
  int hScrollPos = 0;
  std::unique_ptr<GridRowRequest> rowRequest;
  CBitmap* cellBkBitmap = nullptr;
  BOOL specialSortKey = FALSE;
  BOOL scrollBarBelowHeader = FALSE;
  BOOL ownHorzScrollBar = FALSE;
  BOOL virtualRowMode = FALSE;
  BOOL ownerSort = FALSE;
  CBitmap* checkBoxBitmap = nullptr;
  BYTE cellBkBitmapFlag = 0;
  int numericColumn = -1;
  int headerRow = 0;
  // Pixels at the right end of the client area where a window of the owner stands over the fixed
  // rows: their texts end before it (0: none).
  int fixedRowRightReserve = 0;
  int sortKey = 0;
  IDragMoveCellHander* dragHandler = nullptr;
  int checkBoxColumn = -1;
  BOOL exclusiveCheck = FALSE;
  BYTE rowStriping = 0;
  COLORREF oddRowColour = 0xFFFFFF;
  COLORREF evenRowColour = 0xFFFFFF;
  int vScrollMax = 0;
  int hScrollMax = 0;
  // Makes the cells CreateCell stores; CGridCell unless an owner sets another class.
  GridCellFactory cellClass;
  CGridDefaultCell defaultCell;
  CGridDefaultCell fixedColumnDefault;
  CGridDefaultCell fixedRowDefault;
  CGridDefaultCell fixedCornerDefault;
  CImageList* imageList = nullptr;
  int mouseMode = GRID_MOUSE_NOTHING;
  BOOL leftButtonDown = FALSE;
  BOOL rightButtonDown = FALSE;
  CPoint leftClickDownPoint{-1, -1};
  CPoint lastMousePoint{-1, -1};
  CCellID leftClickDownCell;
  CCellID selectionStartCell;
  CCellID hoverCell;
  CRect lastTipRect;
  int autoScrollTimer = 0;
  int autoScrollInterval = 25;
  int resizeCaptureRange = 3;
  BOOL allowRowResize = TRUE;
  BOOL allowColumnResize = TRUE;
  int wheelScrollLines = 3;
  BOOL sortAscending = TRUE;
  int sortColumn = -1;
  GridCompareFunction compareFunction = nullptr;
  BOOL changeMarking = FALSE;
  BOOL printColour = TRUE;
  int printHeaderLines = 2;
  int printFooterLines = 2;
  int printLeftMargin = 4;
  int printRightMargin = 4;
  int printGap = 1;
  int clickedHeaderColumn = -1;
  int lastClickedRow = -1;
  GridRowLessPredicate rowLessPredicate = nullptr;
  BYTE destroying = 0;
  BYTE headerColumnClick = 0;
  // Tab and Shift+Tab go on to the dialog's next and previous box instead of round the cells; such a
  // grid, part of its dialog's Tab walk, marks the cell that takes the keys while it holds them.
  // Every grid is, unless its window has no Tab walk (0: Tab walks the cells).
  BYTE tabLeavesGrid = 1;
  // The column of the cell the grid focuses (in its first data row) when it takes the keyboard
  // with no cell focused (a hidden or fixed one: the first shown column); -1: none.
  int keyEntryColumn = 0;
  // Space on a data row tells the owner (GVN_ROWSPACE) instead of typing into the cell.
  BYTE spaceTellsOwner = 0;
  BYTE selectFixedColumns = 0;

 protected:
  // What the model needs of its window; a model without a window has an empty client area,
  // no scroll positions and no owner.
  virtual CRect GetGridClientRect() const { return CRect(); }
  virtual int GetVertScrollPos() const { return 0; }
  virtual int GetOwnHorzScrollPos() const { return 0; }
  virtual HWND GetGridHwnd() const { return nullptr; }
  virtual HWND GetOwnerHwnd() const { return nullptr; }
  virtual UINT GetGridCtrlId() const { return 0; }
  virtual BOOL IsGridShown() const { return FALSE; }

  // Invalidates the whole window when drawing is allowed.
  void Repaint();
  // Virtual mode: tells the owner which cells are about to be read ((-1, -1, -1, -1): done).
  void SendCacheHint(int minRow, int minCol, int maxRow, int maxCol);
  // Shown once per failed growth of the arrays.
  void ReportOutOfMemory();
  // Deletes every cell and forgets the selection, without notifying anyone.
  void FreeAllCells();
  CGridCtrl* Self();
  const CGridCtrl* Self() const;

  int rowCount = 0;
  int columnCount = 0;
  int fixedRowCount = 0;
  int fixedColumnCount = 0;
  std::vector<int> rowHeights;
  std::vector<int> columnWidths;
  // Display position -> column index; the identity after every change of the column count.
  std::vector<int> columnOrder;
  std::vector<BYTE> columnResizable;
  std::vector<int> columnData;  // sort kind per column
  std::vector<BYTE> rowData;  // 0 keeps the row out of striping
  // Virtual mode: display row -> data row.
  std::vector<int> rowOrder;
  std::vector<std::vector<CGridCellBase*>> cells;  // normal mode only
  CCellID focusCell;
  mutable CCellID topLeftCell;
  std::set<CCellID> selectedCells;
  std::set<CCellID> previousSelection;

 private:
  // Heights of rows 0..count-1 and widths of columns 0..count-1.
  int SumRowHeights(int count) const;
  int SumColumnWidths(int count) const;
  friend class CGridCtrl;
  CGridModel();

  void SetFixedBits(int row, int col, DWORD add, DWORD remove, BOOL resetColours);
  CGridCellBase* GetDisplayCell(int row, int col) const;
  // Paints at once when forced, else invalidates.
  void RepaintCell(int row, int col, BOOL force);
  // The column index shown at display position `col`.
  int OrderedColumn(int col) const {
    return col >= 0 && col < int(columnOrder.size()) ? columnOrder[std::size_t(col)] : col;
  }
};
