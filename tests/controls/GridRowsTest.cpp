// Row deletion, column swaps and moves, row selection and the fitting-row arithmetic of the grid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AccessGrid.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/qt/TextMetrics.h"

namespace {

// Gives "3:1" for row 3, column 1. The text travels with its cell, so after a deletion or a move
// it still tells where the cell came from.
CString GridRowsName(int row, int col) { return CString((std::to_string(row) + ":" + std::to_string(col)).c_str()); }

// These grids get no window: the tests set the client rectangle as a plain member. Only the
// message queue has to be open.
class GridRowsTest : public GridTestBase {
 protected:
  void SetUp() override { CMessageQueue::Instance().Open(); }
  void TearDown() override { CMessageQueue::Instance().Shutdown(); }

  // `rows` rows of `cols` columns, `fixed` of them fixed; every cell named after its place.
  static void Fill(AccessGrid& grid, int rows, int cols, int fixed) {
    grid.client = CRect(0, 0, 2000, 2000);
    // Columns, rows and then the fixed count, so the rows to be fixed already exist when they are
    // counted as fixed.
    grid.SetColumnCount(cols);
    grid.SetRowCount(rows);
    grid.SetFixedRowCount(fixed);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) grid.SetItemText(r, c, GridRowsName(r, c));
  }
  static std::vector<CString> ColumnZero(const AccessGrid& grid) {
    std::vector<CString> out;
    for (int r = 0; r < grid.GetRowCount(); ++r) out.push_back(grid.GetItemText(r, 0));
    return out;
  }

  FixedTextMetrics metrics{8, 16};
  ScopedTextMetrics scoped{&metrics};
};

TEST_F(GridRowsTest, DeleteRowMovesTheFocusAndTheFixedCount) {
  struct Case {
    // Each case starts with 6 rows, 2 of them fixed, and the focus on (3, 1). Focus and fixed
    // count are given as they must be after the call; the last two rows do not exist, so nothing
    // may change.
    int row;
    BOOL result;
    CCellID focusAfter;
    int fixedAfter;
  };
  const Case cases[] = {
      {3, TRUE, {-1, -1}, 2},  // the focus row: no focus
      {2, TRUE, {2, 1}, 2},  // above it: the focus row moves up
      {5, TRUE, {3, 1}, 2},  // below it: nothing moves
      {0, TRUE, {2, 1}, 1},  // a fixed row
      {6, FALSE, {3, 1}, 2},
      {-1, FALSE, {3, 1}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    AccessGrid grid;
    Fill(grid, 6, 3, 2);
    // A marker to follow through the deletion, on a row that no case deletes.
    grid.rowData[4] = 7;
    grid.SetFocusCell(3, 1);
    grid.SetSelectedRange(3, 0, 4, 2);
    EXPECT_EQ(grid.DeleteRow(c.row), c.result);
    EXPECT_EQ(grid.GetFocusCell(), c.focusAfter);
    EXPECT_EQ(grid.GetFixedRowCount(), c.fixedAfter);
    const int rows = c.result ? 5 : 6;
    EXPECT_EQ(grid.GetRowCount(), rows);
    // Cells, heights and row data are parallel arrays indexed by row, so a deletion has to shorten
    // all three or later lookups would mix up rows.
    ASSERT_EQ(grid.cells.size(), std::size_t(rows));
    EXPECT_EQ(grid.rowHeights.size(), std::size_t(rows));
    ASSERT_EQ(grid.rowData.size(), std::size_t(rows));
    if (c.result) {
      EXPECT_EQ(grid.GetSelectedCount(), 0) << "the selection is reset first";
      std::vector<CString> expected;
      for (int r = 0; r < 6; ++r)
        if (r != c.row) expected.push_back(GridRowsName(r, 0));
      EXPECT_EQ(ColumnZero(grid), expected);
      // The marker from row 4 moves to index 3 when row 0, 2 or 3 goes, and stays at 4 when row 5
      // goes.
      EXPECT_EQ(grid.rowData[std::size_t(c.row < 4 ? 3 : 4)], 7) << "row data goes with its row";
      EXPECT_TRUE(grid.modified);
    }
  }
}

TEST_F(GridRowsTest, DeleteRowInVirtualModeAdjustsTheRowOrder) {
  AccessGrid v;
  // Set before the counts, since in this mode the grid keeps a row order and no cell objects.
  v.virtualMode = TRUE;
  v.SetColumnCount(2);
  v.SetRowCount(6);
  v.SetFocusCell(4, 1);
  EXPECT_TRUE(v.DeleteRow(2));
  // Taking 2 out of 0 to 5 leaves 0, 1, 3, 4, 5. The higher entries then drop by one, so the order
  // again names only rows that exist.
  EXPECT_EQ(v.rowOrder, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(v.GetRowCount(), 5);
  EXPECT_EQ(v.rowHeights.size(), 5u);
  EXPECT_EQ(v.GetFocusCell(), CCellID(3, 1));
}

TEST_F(GridRowsTest, DeleteRowReDerivesTheHeaderBoxAndReMarksTheSortColumn) {
  AccessGrid grid;
  Fill(grid, 6, 3, 1);
  grid.SetCheckBoxColumn(1);
  grid.GetCell(0, 1)->SetCheckBox(TRUE);
  for (int r = 1; r < 6; ++r) grid.SetItemCheck(r, 1, r != 4);
  // The header cell's data is the source of the sort key. The 5 set below is a stale key that the
  // deletion must replace with 33.
  grid.GetCell(0, 2)->SetData(33);
  grid.sortColumn = 2;
  grid.sortKey = 5;
  grid.rowStriping = 1;
  grid.oddRowColour = 0x111111;
  grid.evenRowColour = 0x222222;

  EXPECT_TRUE(grid.DeleteRow(4));  // the one unchecked row
  EXPECT_TRUE(grid.GetItemState(0, 1) & GVIS_CHECKED) << "every box left is checked";
  EXPECT_EQ(grid.sortKey, 33);
  // The old row 5 has moved up to row 4 and must now have the even colour, so the stripes are laid
  // again by position and do not travel with the rows.
  for (int r = 1; r < 5; ++r) EXPECT_EQ(grid.GetItemBkColour(r, 0), r % 2 ? 0x111111u : 0x222222u) << r;

  // The unchecked row 2 becomes row 1 once the row above it is deleted. One open box among the
  // rest is enough to clear the header box.
  grid.SetItemCheck(2, 1, FALSE);
  EXPECT_TRUE(grid.DeleteRow(1));
  EXPECT_FALSE(grid.GetItemState(0, 1) & GVIS_CHECKED);

  // After this deletion only checked rows are left, which would tick the header as in the first
  // step if the boxes were active.
  grid.checkBoxesActive = FALSE;
  EXPECT_TRUE(grid.DeleteRow(1));  // the unchecked one; the header is left alone now
  EXPECT_FALSE(grid.GetItemState(0, 1) & GVIS_CHECKED);
}

TEST_F(GridRowsTest, DeleteNonFixedRowsLeavesTheFixedRowsInBothModes) {
  for (bool isVirtual : {false, true}) {
    SCOPED_TRACE(isVirtual ? "virtual" : "normal");
    AccessGrid grid;
    grid.virtualMode = isVirtual;
    grid.SetColumnCount(3);
    grid.SetRowCount(8);
    grid.SetFixedRowCount(2);
    grid.rowStriping = 1;
    grid.SetFocusCell(5, 1);
    grid.SetSelectedRange(4, 0, 6, 2);
    grid.DeleteNonFixedRows();
    EXPECT_EQ(grid.GetRowCount(), 2);
    EXPECT_EQ(grid.GetFixedRowCount(), 2);
    EXPECT_EQ(grid.rowHeights.size(), 2u);
    EXPECT_EQ(grid.rowData.size(), 2u);
    // A normal grid keeps its two fixed rows as cells and has no row order; a virtual one has no
    // cells and two entries in the order.
    EXPECT_EQ(grid.cells.size(), isVirtual ? 0u : 2u);
    EXPECT_EQ(grid.rowOrder.size(), isVirtual ? 2u : 0u);
    EXPECT_EQ(grid.GetFocusCell(), CCellID());
    EXPECT_EQ(grid.GetSelectedCount(), 0);
    EXPECT_EQ(grid.rowStriping, 1) << "striping is back on afterwards";
    grid.DeleteNonFixedRows();  // nothing left to delete
    EXPECT_EQ(grid.GetRowCount(), 2);
  }
}

TEST_F(GridRowsTest, DeleteAllItemsEmptiesEveryCountAndArray) {
  for (bool isVirtual : {false, true}) {
    SCOPED_TRACE(isVirtual ? "virtual" : "normal");
    AccessGrid grid;
    grid.virtualMode = isVirtual;
    grid.SetColumnCount(4);
    grid.SetRowCount(6);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(1);
    grid.SetFocusCell(3, 2);
    grid.SetSelectedRange(2, 1, 4, 3);
    // Also drops the fixed counts, the focus and the selection, as each of them would otherwise
    // refer to rows or columns that are gone.
    grid.DeleteAllItems();
    EXPECT_EQ(grid.GetRowCount(), 0);
    EXPECT_EQ(grid.GetColumnCount(), 0);
    EXPECT_EQ(grid.GetFixedRowCount(), 0);
    EXPECT_EQ(grid.GetFixedColumnCount(), 0);
    EXPECT_TRUE(grid.rowHeights.empty());
    EXPECT_TRUE(grid.rowData.empty());
    EXPECT_TRUE(grid.columnWidths.empty());
    EXPECT_TRUE(grid.columnOrder.empty());
    EXPECT_TRUE(grid.columnData.empty());
    EXPECT_TRUE(grid.columnResizable.empty());
    EXPECT_TRUE(grid.cells.empty());
    EXPECT_TRUE(grid.rowOrder.empty());
    EXPECT_EQ(grid.GetSelectedCount(), 0);
    EXPECT_EQ(grid.GetFocusCell(), CCellID());
    EXPECT_TRUE(grid.modified);
    EXPECT_EQ(grid.GetCell(0, 0), nullptr);
  }
}

// Notes the state a cell had when it was deleted.
std::vector<DWORD> g_statesAtDeletion;
class NotingCell : public CGridCell {
 public:
  // The base part of the cell still exists while this destructor runs, so its state can be read
  // here for the last time.
  ~NotingCell() override { g_statesAtDeletion.push_back(GetState()); }
};

TEST_F(GridRowsTest, TheGridDeletesItsItemsWhenDestroyed) {
  // The list is global and outlives a test, so it is emptied before the grid is built.
  g_statesAtDeletion.clear();
  {
    CGridCtrl grid;
    grid.cellClass = [] { return static_cast<CGridCellBase*>(new NotingCell); };
    grid.SetColumnCount(2);
    grid.SetRowCount(3);
    grid.SetItemState(1, 1, GVIS_SELECTED | GVIS_FOCUSED);
  }
  // Two columns by three rows make six cells, each deleted exactly once.
  ASSERT_EQ(g_statesAtDeletion.size(), 6u);
  for (DWORD state : g_statesAtDeletion) EXPECT_EQ(state, 0u) << "each cell leaves the selection before it goes";
}

// Swap and move fixture: 8 columns, one group-header row above the header row, 5 data rows.
class GridColumnsTest : public GridRowsTest {
 protected:
  void SetUp() override {
    GridRowsTest::SetUp();
    Prepare(g);
  }
  // Static, so a test can prepare further grids alike. Width, column data and the cell data of row
  // 3 are 50, 10 and 100 plus the column number, so each value names the column it came from.
  static void Prepare(AccessGrid& grid) {
    Fill(grid, 7, 8, 2);
    // Rows above this one stay in place when columns are swapped.
    grid.headerRow = 1;
    grid.columnMoveEnabled = TRUE;
    for (int c = 0; c < 8; ++c) {
      grid.SetColumnWidth(c, 50 + c);
      grid.columnData[std::size_t(c)] = 10 + c;
      grid.GetCell(3, c)->SetData(100 + c);
    }
  }
  // Everything a column move carries, column by column.
  static std::vector<std::string> Snapshot(const AccessGrid& grid) {
    // One string per column: width and column data first, then text and data of each cell, with a
    // star for a bitmap background. Column 2 starts as "52/12" and has "3:2=102" for row 3.
    std::vector<std::string> out;
    for (int c = 0; c < grid.GetColumnCount(); ++c) {
      std::string s = std::to_string(grid.GetColumnWidth(c)) + "/" + std::to_string(grid.columnData[std::size_t(c)]);
      for (int r = 0; r < grid.GetRowCount(); ++r) {
        const CGridCellBase* cell = grid.GetCell(r, c);
        s += " " + Ascii(CString(cell->GetText())) + (cell->HasBitmapBackground() ? "*" : "") + "=" +
             std::to_string(cell->GetData());
      }
      out.push_back(s);
    }
    return out;
  }
  static std::string Ascii(const CString& s) {
    std::string out;
    // Narrows each character to one byte, which is enough for the digits and colons of the cell
    // names.
    for (int i = 0; i < s.GetLength(); ++i) out += char(s[i]);
    return out;
  }
  AccessGrid g;
};

TEST_F(GridColumnsTest, SwapColumnsRefusesWhatCannotMove) {
  // Makes column 0 fixed, which the case with a fixed target needs. The whole snapshot is compared
  // each time, so a refused swap may not leave even a width changed.
  g.SetFixedColumnCount(1);
  struct Case {
    const char* name;
    int a, b;
    BOOL moving;
  };
  const Case cases[] = {
      {"the same column", 3, 3, TRUE}, {"a missing column", 3, 8, TRUE}, {"a negative column", -1, 3, TRUE},
      {"a fixed target", 3, 0, TRUE},  {"moving disabled", 3, 4, FALSE},
  };
  const std::vector<std::string> before = Snapshot(g);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g.columnMoveEnabled = c.moving;
    EXPECT_FALSE(g.SwapColumns(c.a, c.b));
    EXPECT_EQ(Snapshot(g), before);
  }
}

TEST_F(GridColumnsTest, SwapColumnsMovesCellsFromTheHeaderRowDownWithWidthsAndColumnData) {
  g.GetCell(4, 5)->SetBitmapBackground(TRUE);
  // The two column references point at the two columns being swapped and have to change places as
  // well: numericColumn goes from 2 to 5 and the sort column from 5 to 2.
  g.numericColumn = 2;
  g.sortColumn = 5;
  g.SetFocusCell(4, 5);
  g.SetSelectedRange(5, 5, 5, 5);
  ASSERT_TRUE(g.SwapColumns(2, 5));

  EXPECT_EQ(g.GetItemText(0, 2), GridRowsName(0, 2)) << "the group-header row stays";
  EXPECT_EQ(g.GetItemText(0, 5), GridRowsName(0, 5));
  for (int r = 1; r < 7; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(g.GetItemText(r, 2), GridRowsName(r, 5));
    EXPECT_EQ(g.GetItemText(r, 5), GridRowsName(r, 2));
  }
  EXPECT_EQ(g.GetCell(3, 2)->GetData(), 105);
  EXPECT_TRUE(g.GetCell(4, 2)->HasBitmapBackground());
  EXPECT_FALSE(g.GetCell(4, 5)->HasBitmapBackground());
  EXPECT_EQ(g.GetColumnWidth(2), 55);
  EXPECT_EQ(g.GetColumnWidth(5), 52);
  EXPECT_EQ(g.columnData[2], 15);
  EXPECT_EQ(g.columnData[5], 12);
  EXPECT_EQ(g.numericColumn, 5);
  EXPECT_EQ(g.GetSortColumn(), 2);
  EXPECT_FALSE(g.GetItemState(4, 2) & GVIS_FOCUSED) << "the focused cell landed in column a";
  // The contents are exchanged between the columns, while the order array keeps its plain
  // sequence.
  EXPECT_EQ(g.columnOrder, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(g.selectedCells, (std::set<CCellID>{{5, 2}})) << "the selected cell's entry follows it";
  EXPECT_TRUE(g.IsCellSelected(5, 2));
}

TEST_F(GridColumnsTest, MoveColumnIsASeriesOfNeighbourSwaps) {
  struct Case {
    int from, to;
    // Neighbour swaps shift the columns in between by one. Moving 5 to 2 sends 2 to 3, 3 to 4 and
    // 4 to 5; a direct swap of 5 and 2 would leave 3 and 4 where they are.
    std::vector<std::pair<int, int>> swaps;
  };
  const Case cases[] = {
      {5, 2, {{5, 4}, {4, 3}, {3, 2}}},
      {1, 4, {{1, 2}, {2, 3}, {3, 4}}},
      {3, 3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    AccessGrid moved, swapped;
    Prepare(moved);
    Prepare(swapped);
    for (AccessGrid* grid : {&moved, &swapped}) {
      grid->sortColumn = c.from;
      // Starts on the target column, which is pushed aside by the move, so this reference has to
      // follow a column other than the moved one.
      grid->numericColumn = c.to;
    }
    EXPECT_TRUE(moved.MoveColumn(c.from, c.to));
    for (const auto& [a, b] : c.swaps) swapped.SwapColumns(a, b);
    EXPECT_EQ(Snapshot(moved), Snapshot(swapped));
    EXPECT_EQ(moved.GetSortColumn(), c.to) << "the sort column goes with the moved column";
    EXPECT_EQ(moved.numericColumn, swapped.numericColumn);
    EXPECT_EQ(moved.GetItemText(3, c.to), GridRowsName(3, c.from));
  }
}

TEST_F(GridRowsTest, SelectRowSelectsOneRowAndFocusesItsFirstCell) {
  struct Case {
    int rows, row;
    BOOL result;
    int selectedRow;
  };
  // Rows 0 and 1 are fixed. Rows 6 and 9 do not exist and fall back to the first data row, 2. A
  // fixed row is refused, and so is a call on a grid that has only fixed rows.
  const Case cases[] = {
      {6, 3, TRUE, 3}, {6, 9, TRUE, 2}, {6, 6, TRUE, 2}, {6, 1, FALSE, -1}, {2, 2, FALSE, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " rows, row " << c.row);
    AccessGrid grid;
    Fill(grid, c.rows, 3, 2);
    // An earlier selection on another row, which must be gone afterwards: the selected cells have
    // to be exactly the three of the new row.
    if (c.rows > 4) grid.SetSelectedRange(4, 0, 4, 2);
    EXPECT_EQ(grid.SelectRow(c.row), c.result);
    if (!c.result) continue;
    std::set<CCellID> row;
    for (int col = 0; col < 3; ++col) row.insert(CCellID(c.selectedRow, col));
    EXPECT_EQ(grid.selectedCells, row);
    EXPECT_EQ(grid.GetFocusCell(), CCellID(c.selectedRow, 0));
  }
}

TEST_F(GridRowsTest, LastFittingRowAndRowsPastTheData) {
  struct Case {
    int rows, fixed, clientHeight;
    int lastFitting;
  };
  // The result is a grid row number, not a count. With two fixed rows, 125 - 40 = 85 px hold four
  // whole rows, which are rows 2 to 5, so 5 is expected.
  const Case cases[] = {
      {11, 1, 500, 10},  // all ten rows fit
      {11, 1, 220, 10},  // exactly
      {11, 1, 219, 9},  // nine whole rows below the header
      {11, 1, 125, 5},
      {11, 1, 10, 0},  // not even the header fits: no row
      {1, 1, 500, 0},  // no data rows
      {11, 2, 125, 5},  // two fixed rows of 20: four data rows fit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " rows, " << c.clientHeight << " px");
    AccessGrid grid;
    grid.SetColumnCount(2);
    grid.SetRowCount(c.rows);
    grid.SetFixedRowCount(c.fixed);
    for (int r = 0; r < c.rows; ++r) grid.SetRowHeight(r, 20);
    grid.client = CRect(0, 0, 300, c.clientHeight);
    EXPECT_EQ(grid.GetLastFittingRow(), c.lastFitting);
  }

  struct Past {
    BOOL virtualRow;
    int firstDataRow, total;
    BOOL past;
  };
  // The last row shown is firstDataRow + 7 - 1. From 5 that is 11, past a total of 10; from 4 it
  // is exactly 10 and still inside. Without virtual rows the answer is FALSE whatever the numbers.
  const Past pasts[] = {{TRUE, 5, 10, TRUE}, {TRUE, 4, 10, FALSE}, {TRUE, 1, 7, FALSE}, {FALSE, 5, 10, FALSE}};
  for (const Past& p : pasts) {
    SCOPED_TRACE(testing::Message() << p.firstDataRow << " of " << p.total);
    AccessGrid grid;
    grid.SetColumnCount(2);
    grid.SetRowCount(8);  // 7 data rows
    grid.SetFixedRowCount(1);
    grid.virtualRowMode = p.virtualRow;
    grid.firstDataRow = p.firstDataRow;
    grid.virtualRowTotal = p.total;
    EXPECT_EQ(grid.IsPastLastDataRow(), p.past);
  }
}

TEST_F(GridRowsTest, GridLinesRepaintAShownGrid) {
  AccessGrid grid;
  // A hidden grid takes the new line setting but asks for no repaint. Once it is shown, one change
  // invalidates the whole window exactly once.
  grid.shown = FALSE;
  grid.SetGridLines(GRID_LINES_HORZ);
  EXPECT_EQ(grid.gridLines, GRID_LINES_HORZ);
  EXPECT_TRUE(grid.invalidated.empty());
  grid.shown = TRUE;
  grid.SetGridLines(0);
  EXPECT_EQ(grid.gridLines, 0);
  ASSERT_EQ(grid.invalidated.size(), 1u);
  EXPECT_TRUE(grid.invalidated[0].whole);
}

}  // namespace
