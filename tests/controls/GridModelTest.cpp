// The grid's row and column model: counts and arrays in the three modes, default sizes,
// insertion, fixed rows and columns, the virtual row order and running out of memory.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <numeric>
#include <string>
#include <vector>

#include "controls/ShowMessageBox.h"
#include "fakes/TestGrid.h"
#include "platform/win/qt/TextMetrics.h"
#include "support/GuiApp.h"

namespace {

// Drives a TestGrid through its count, insertion and cell calls and reads the public arrays, cells
// and focus back. The central check is that the arrays, the cells and the two counts agree after a
// change, whether it succeeded, was refused or ran out of memory part way. The mode is set before
// the first count, because it decides whether cells are made and whether a row order is kept.
// Fixed counts, defaults and the cell factory act on cells as they are made, so tests set them
// before the calls they should affect.
enum class Mode { Normal, Virtual, VirtualRow };

std::string Name(Mode m) {
  return m == Mode::Normal ? "normal" : m == Mode::Virtual ? "virtual" : "virtual-row";
}

// Zero gives an empty vector and 3 gives {0, 1, 2}. A negative count must not reach the cast to
// size_t, which would turn it into a huge size.
std::vector<int> Identity(int n) {
  std::vector<int> v(static_cast<std::size_t>(n));
  std::iota(v.begin(), v.end(), 0);
  return v;
}

// Every per-row and per-column array agrees with the counts.
void ExpectArraysMatch(TestGrid& g, Mode mode, const std::string& where) {
  SCOPED_TRACE(Name(mode) + ": " + where);
  const auto rows = std::size_t(g.GetRowCount());
  const auto cols = std::size_t(g.GetColumnCount());
  EXPECT_EQ(g.rowHeights.size(), rows);
  EXPECT_EQ(g.rowData.size(), rows);
  EXPECT_EQ(g.columnWidths.size(), cols);
  EXPECT_EQ(g.columnResizable.size(), cols);
  EXPECT_EQ(g.columnData.size(), cols);
  // Holds here because no test moves a column; added or removed columns must leave the order as
  // plain counting.
  EXPECT_EQ(g.columnOrder, Identity(g.GetColumnCount()));
  EXPECT_LE(g.GetFixedRowCount(), g.GetRowCount());
  EXPECT_LE(g.GetFixedColumnCount(), g.GetColumnCount());
  // Virtual mode has a row order in place of cells. Virtual-row mode takes the other branch, so it
  // must hold a real cell for each position, as normal mode does.
  if (mode == Mode::Virtual) {
    EXPECT_TRUE(g.cells.empty());
    EXPECT_EQ(g.rowOrder, Identity(g.GetRowCount()));
  } else {
    // An assertion, because the loop below indexes cells by the row count. Its failure leaves just
    // this helper, and the calling test goes on.
    ASSERT_EQ(g.cells.size(), rows);
    for (std::size_t r = 0; r < rows; ++r) {
      ASSERT_EQ(g.cells[r].size(), cols) << "row " << r;
      for (std::size_t c = 0; c < cols; ++c) EXPECT_NE(g.cells[r][c], nullptr) << r << "," << c;
    }
  }
}

class GridModelTest : public GridTestBase {
 protected:
  // Declared before the scoped object, which is given its address: members are built in this order
  // and destroyed in reverse. The 16 is the text height that the row height test counts on.
  FixedTextMetrics metrics{8, 16};
  ScopedTextMetrics scoped{&metrics};
};

TEST_F(GridModelTest, CountsKeepEveryArrayInStepInAllThreeModes) {
  struct Step {
    const char* what;
    std::function<bool(TestGrid&)> run;
    int rows, cols, fixedRows, fixedCols;
  };
  // Steps build on each other, so the four numbers are the whole state after a step and a new step
  // must fit the one before it. Fixed counts and totals push each other: 6 fixed rows on a grid of
  // 4 raise the total to 6, and cutting the total to 3 then pulls the fixed rows down to 3.
  const std::vector<Step> steps = {
      {"5 columns", [](TestGrid& g) { return g.SetColumnCount(5) == TRUE; }, 0, 5, 0, 0},
      {"10 rows", [](TestGrid& g) { return g.SetRowCount(10) == TRUE; }, 10, 5, 0, 0},
      {"2 fixed rows", [](TestGrid& g) { return g.SetFixedRowCount(2) == TRUE; }, 10, 5, 2, 0},
      {"1 fixed column", [](TestGrid& g) { return g.SetFixedColumnCount(1) == TRUE; }, 10, 5, 2, 1},
      {"append a row", [](TestGrid& g) { return g.InsertRow(u"a") == 10; }, 11, 5, 2, 1},
      {"insert before 3", [](TestGrid& g) { return g.InsertRow(u"b", 3) == 3; }, 12, 5, 2, 1},
      {"the same row count", [](TestGrid& g) { return g.SetRowCount(12) == TRUE; }, 12, 5, 2, 1},
      {"shrink to 4 rows", [](TestGrid& g) { return g.SetRowCount(4) == TRUE; }, 4, 5, 2, 1},
      {"shrink to 2 columns", [](TestGrid& g) { return g.SetColumnCount(2) == TRUE; }, 4, 2, 2, 1},
      {"the same column count", [](TestGrid& g) { return g.SetColumnCount(2) == TRUE; }, 4, 2, 2, 1},
      {"more fixed rows than rows", [](TestGrid& g) { return g.SetFixedRowCount(6) == TRUE; }, 6, 2, 6, 1},
      {"rows below the fixed ones", [](TestGrid& g) { return g.SetRowCount(3) == TRUE; }, 3, 2, 3, 1},
      {"no columns", [](TestGrid& g) { return g.SetColumnCount(0) == TRUE; }, 3, 0, 3, 0},
  };
  for (Mode mode : {Mode::Normal, Mode::Virtual, Mode::VirtualRow}) {
    // A new grid for each mode, as the steps start from zero rows and columns.
    TestGrid g;
    g.virtualMode = mode == Mode::Virtual;
    g.virtualRowMode = mode == Mode::VirtualRow;
    for (const Step& s : steps) {
      SCOPED_TRACE(Name(mode) + ": " + s.what);
      EXPECT_TRUE(s.run(g));
      EXPECT_EQ(g.GetRowCount(), s.rows);
      EXPECT_EQ(g.GetColumnCount(), s.cols);
      EXPECT_EQ(g.GetFixedRowCount(), s.fixedRows);
      EXPECT_EQ(g.GetFixedColumnCount(), s.fixedCols);
      ExpectArraysMatch(g, mode, s.what);
    }
  }
}

TEST_F(GridModelTest, TheSameCountChangesNothingAndShrinkingBelowTheFocusClearsIt) {
  TestGrid g;
  g.SetColumnCount(3);
  g.SetRowCount(6);
  g.SetFocusCell(4, 1);
  // The set-up calls may have left both of these marked, so they are cleared to show the effect of
  // the two same-count calls alone.
  g.modified = FALSE;
  g.invalidated.clear();
  EXPECT_TRUE(g.SetRowCount(6));
  EXPECT_TRUE(g.SetColumnCount(3));
  EXPECT_FALSE(g.modified);
  EXPECT_TRUE(g.invalidated.empty());
  EXPECT_EQ(g.GetFocusCell(), CCellID(4, 1));

  EXPECT_TRUE(g.SetRowCount(5));
  EXPECT_EQ(g.GetFocusCell(), CCellID(4, 1)) << "the focus row is still there";
  EXPECT_TRUE(g.SetRowCount(4));
  EXPECT_EQ(g.GetFocusCell(), CCellID(-1, -1));
  // Column 2 is the last of three, so cutting to 2 columns removes the focus cell although its row
  // remains.
  g.SetFocusCell(2, 2);
  EXPECT_TRUE(g.SetColumnCount(2));
  EXPECT_EQ(g.GetFocusCell(), CCellID(-1, -1));
}

TEST_F(GridModelTest, RowsAndColumnsTakeTheirOwnDefaultSize) {
  TestGrid g;
  // Four different sizes, so each result shows which default it came from. Columns get 70 and not
  // 50 even though no column is fixed, and the margin of 5 is not added to the default row height
  // of 20.
  g.defaultCell.SetDefaultWidth(50);
  g.defaultCell.SetDefaultHeight(20);
  g.fixedColumnDefault.SetDefaultWidth(70);
  g.fixedRowDefault.SetDefaultHeight(30);
  g.defaultCell.SetMargin(5);
  g.SetColumnCount(2);
  g.SetRowCount(2);
  EXPECT_EQ(g.columnWidths, (std::vector<int>{70, 70})) << "added columns: the fixed-column default";
  EXPECT_EQ(g.rowHeights, (std::vector<int>{20, 20})) << "added rows: the plain default";
  EXPECT_EQ(g.InsertRow(u""), 2);
  EXPECT_EQ(g.GetRowHeight(2), 30) << "an empty heading: the fixed-row default";
  EXPECT_EQ(g.InsertRow(u"abc"), 3);
  EXPECT_EQ(g.GetRowHeight(3), 16 + 5) << "a heading: its text height plus the margin";
  EXPECT_EQ(g.rowData, (std::vector<BYTE>{1, 1, 1, 1}));
  EXPECT_EQ(g.columnData, (std::vector<int>{GRID_SORT_TEXT, GRID_SORT_TEXT}));
  EXPECT_EQ(g.columnResizable, (std::vector<BYTE>{1, 1}));
}

TEST_F(GridModelTest, InsertRowPlacesTheRowAndFollowsTheFocus) {
  struct Case {
    const char* what;
    int before;
    int expected;
    int focusRowAfter;  // focus starts at row 4
  };
  // With 2 fixed rows and 6 rows, 2 to 6 are valid places and -1 means the end; 1 and 7 are
  // refused with -1. The focus moves only when the new row goes in above it: inserting at 4 leaves
  // the focus at index 4, which is now the new row.
  const Case cases[] = {
      {"inside the fixed rows", 1, -1, 4},
      {"beyond the last row", 7, -1, 4},
      {"at the row count appends", 6, 6, 4},
      {"-1 appends", -1, 6, 4},
      {"above the focus", 3, 3, 5},
      {"at the focus row", 4, 4, 4},
      {"below the focus", 5, 5, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestGrid g;
    g.SetColumnCount(3);
    g.SetRowCount(6);
    g.SetFixedRowCount(2);
    // Column 0 reads A to F from the top, so a row can be recognised after it has moved.
    for (int r = 0; r < 6; ++r) g.SetItemText(r, 0, CString(std::u16string(1, char16_t(u'A' + r))));
    g.SetFocusCell(4, 1);
    EXPECT_EQ(g.InsertRow(u"new", c.before), c.expected);
    EXPECT_EQ(g.GetFocusCell().row, c.focusRowAfter);
    if (c.expected >= 0) {
      EXPECT_EQ(g.GetRowCount(), 7);
      EXPECT_EQ(g.GetItemText(c.expected, 0), u"new");
      // The row after the new one must hold the letter that stood at the insertion index:
      // inserting at 3 puts D in row 4. An append has no row after it, so the last old row, F in
      // row 5, is checked instead.
      EXPECT_EQ(g.GetItemText(c.expected == 6 ? 5 : c.expected + 1, 0), c.expected == 6 ? u"F" : CString(std::u16string(1, char16_t(u'A' + c.expected))));
    } else {
      EXPECT_EQ(g.GetRowCount(), 6);
    }
  }
}

TEST_F(GridModelTest, InsertRowDecoratesTheNewRow) {
  TestGrid g;
  g.SetColumnCount(4);
  g.SetRowCount(2);
  g.SetFixedRowCount(1);
  // Both columns are set before the insertion, since the new row's cells are decorated as it is
  // made. Column 1 is neither of them and serves as the plain cell for comparison.
  g.checkBoxColumn = 2;
  g.numericColumn = 3;
  const int row = g.InsertRow(u"ZK1 and ZK2");
  ASSERT_EQ(row, 2);
  // Both codes in the heading are rewritten, not just the first, and their digits and the text
  // between them stay.
  EXPECT_EQ(g.GetItemText(row, 0), u"QIRN1 and QIRN2");
  CGridCellBase* box = g.GetCell(row, 2);
  EXPECT_TRUE(box->HasCheckBox());
  EXPECT_FALSE(box->GetState() & GVIS_CHECKED);
  EXPECT_TRUE(box->IsModified());
  EXPECT_TRUE(g.GetCell(row, 3)->IsEditable());
  EXPECT_FALSE(g.GetCell(row, 1)->IsEditable());
  EXPECT_FALSE(g.GetCell(row, 1)->HasCheckBox());
  EXPECT_TRUE(g.modified);

  g.editable = FALSE;
  EXPECT_FALSE(g.GetCell(g.InsertRow(u"x"), 3)->IsEditable()) << "a read-only grid makes no cell editable";
}

TEST_F(GridModelTest, AFreshGridIsEmptyWithItsDefaults) {
  TestGrid g;
  RECT rc;
  EXPECT_EQ(g.GetRowCount(), 0);
  EXPECT_EQ(g.GetColumnCount(), 0);
  EXPECT_FALSE(g.GetCellRect(0, 0, &rc));
  EXPECT_EQ(g.GetFocusCell(), CCellID(-1, -1));
  // Colours are compared with the grid's own system colour fields, so the test does not depend on
  // the desktop's theme.
  EXPECT_EQ(g.gridBkColour, g.sysShadow);
  EXPECT_EQ(g.defaultCell.GetBackClr(), g.sysWindow);
  EXPECT_EQ(g.fixedRowDefault.GetBackClr(), g.sys3DFace);
  EXPECT_EQ(g.fixedCornerDefault.GetTextClr(), g.sysWindowText);
  EXPECT_EQ(g.titleTipBkColour, CLR_DEFAULT);
  EXPECT_EQ(g.flashColour, 0x00FF6100u);
  EXPECT_EQ(g.gridLines, 15);
  EXPECT_EQ(g.autoSizeStyle, 3);
  EXPECT_EQ(g.sortColumn, -1);
  EXPECT_EQ(g.numericColumn, -1);
  EXPECT_EQ(g.defaultCell.GetGrid(), &g);
}

TEST_F(GridModelTest, FixedCountsSetAndClearTheFixedBitsAndResetColours) {
  TestGrid g;
  g.SetColumnCount(3);
  g.SetRowCount(4);
  // Gives the cells colours other than the default, so that finding CLR_DEFAULT later proves a
  // reset. It is run again before each change because the previous one has already reset some
  // cells.
  auto paint = [&] {
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 3; ++c) {
        g.GetCell(r, c)->SetBackClr(0x123456);
        g.GetCell(r, c)->SetTextClr(0x654321);
      }
  };
  auto state = [&](int r, int c) { return g.GetItemState(r, c) & (GVIS_FIXED | GVIS_FIXEDROW | GVIS_FIXEDCOL); };
  auto reset = [&](int r, int c) { return g.GetCell(r, c)->GetBackClr() == CLR_DEFAULT && g.GetCell(r, c)->GetTextClr() == CLR_DEFAULT; };

  paint();
  ASSERT_TRUE(g.SetFixedRowCount(2));
  ASSERT_TRUE(g.SetFixedColumnCount(1));
  struct Expect {
    int row, col;
    DWORD bits;
  };
  // GVIS_FIXED is 0x10, the row bit 0x20 and the column bit 0x40. The corner therefore has 0x70, a
  // fixed row's cell 0x30 and a fixed column's cell 0x50. Just the cells that became fixed lose
  // their colours.
  for (const Expect& e : {Expect{0, 0, 0x70}, Expect{1, 2, 0x30}, Expect{3, 0, 0x50}, Expect{3, 2, 0}}) {
    SCOPED_TRACE(testing::Message() << "(" << e.row << ", " << e.col << ")");
    EXPECT_EQ(state(e.row, e.col), e.bits);
    EXPECT_EQ(reset(e.row, e.col), e.bits != 0);
  }

  paint();
  // Colours are reset when a cell stops being fixed altogether. Cell (1, 0) goes from 0x70 to 0x50
  // and keeps its colours, while (1, 1) goes from 0x30 to 0 and loses them.
  ASSERT_TRUE(g.SetFixedRowCount(1));  // row 1 stops being fixed
  EXPECT_EQ(state(1, 0), 0x50u) << "still in the fixed column: only the fixed-row bit goes";
  EXPECT_FALSE(reset(1, 0));
  EXPECT_EQ(state(1, 1), 0u);
  EXPECT_TRUE(reset(1, 1));
  EXPECT_EQ(state(0, 1), 0x30u);
  EXPECT_FALSE(reset(0, 1)) << "rows that stay fixed keep their colours";

  paint();
  ASSERT_TRUE(g.SetFixedColumnCount(0));
  EXPECT_EQ(state(0, 0), 0x30u) << "still in the fixed row: only the fixed-column bit goes";
  EXPECT_FALSE(reset(0, 0));
  EXPECT_EQ(state(2, 0), 0u);
  EXPECT_TRUE(reset(2, 0));
}

TEST_F(GridModelTest, NewCellsComeFromTheFactoryWithFixedBitsAndTheDefaultFormat) {
  TestGrid g;
  // Adds nothing to CGridCell; its type alone lets the dynamic_cast below tell that the cell came
  // from this factory.
  struct Marked : CGridCell {};
  g.cellClass = [] { return static_cast<CGridCellBase*>(new Marked); };
  g.fixedCornerDefault.SetFormat(DT_CENTER);
  g.fixedRowDefault.SetFormat(DT_RIGHT);
  g.SetColumnCount(2);
  g.SetRowCount(2);
  g.SetFixedRowCount(1);
  g.SetFixedColumnCount(1);
  g.InsertRow(u"x");
  // The third column is added after the row was fixed, so cell (0, 2) has to get its fixed bits
  // and format on creation, not from SetFixedRowCount.
  g.SetColumnCount(3);
  // CreateCell only makes the cell and does not store it in the grid, so the test deletes it.
  // Position (0, 0) is in both a fixed row and a fixed column, and the corner's format wins over
  // the row's DT_RIGHT.
  CGridCellBase* made = g.CreateCell(0, 0);
  EXPECT_NE(dynamic_cast<Marked*>(made), nullptr);
  EXPECT_EQ(made->GetState(), GVIS_FIXED | GVIS_FIXEDROW | GVIS_FIXEDCOL);
  EXPECT_EQ(made->GetFormat(), DWORD(DT_CENTER));
  EXPECT_EQ(made->GetGrid(), &g);
  EXPECT_EQ(made->GetRow(), 0);
  delete made;
  CGridCellBase* header = g.GetCell(0, 2);
  EXPECT_EQ(header->GetState(), GVIS_FIXED | GVIS_FIXEDROW) << "a column added below a fixed row";
  EXPECT_EQ(header->GetFormat(), DWORD(DT_RIGHT));
  EXPECT_EQ(g.GetCell(2, 2)->GetCol(), 2);

  // Without a factory the result is null rather than an exception.
  g.cellClass = nullptr;
  EXPECT_EQ(g.CreateCell(1, 1), nullptr);
}

TEST_F(GridModelTest, SetCellStoresWithoutDeletingAndRefusesOutside) {
  TestGrid g;
  g.SetColumnCount(2);
  g.SetRowCount(2);
  // Kept because SetCell drops the grid's pointer to the replaced cell without freeing it.
  CGridCellBase* old = g.GetCell(1, 1);
  auto* cell = new CGridCell;
  EXPECT_TRUE(g.SetCell(1, 1, cell));
  EXPECT_EQ(g.GetCell(1, 1), cell);
  EXPECT_EQ(cell->GetRow(), 1);
  EXPECT_EQ(cell->GetCol(), 1);
  delete old;  // the caller's again
  EXPECT_FALSE(g.SetCell(2, 0, cell));
  EXPECT_FALSE(g.SetCell(0, -1, cell));
  // Position (0, 0) is valid, so the refusal here comes from virtual mode alone. The flag is put
  // back so that the grid is destroyed in the mode its cells were made in.
  g.virtualMode = TRUE;
  EXPECT_FALSE(g.SetCell(0, 0, cell));
  g.virtualMode = FALSE;
}

TEST_F(GridModelTest, AdjustVirtualRowIndexShiftsThenInsertsOrRemoves) {
  struct Case {
    int position, delta;
    std::vector<int> expected;
  };
  // The order starts as 0 to 5. Removing at 3 drops that entry and lowers 4 and 5 to 3 and 4;
  // inserting at 3 raises 3, 4 and 5 by one and adds a new 3. Position 6 with +1 appends, and 9
  // with -1 matches no row, so the order stays as it was.
  const Case cases[] = {
      {3, -1, {0, 1, 2, 3, 4}},
      {3, 1, {0, 1, 2, 3, 4, 5, 6}},  // data row 3 moves down with the rest, no duplicate
      {0, -1, {0, 1, 2, 3, 4}},
      {5, -1, {0, 1, 2, 3, 4}},
      {6, 1, {0, 1, 2, 3, 4, 5, 6}},
      {9, -1, {0, 1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.position << ", " << c.delta);
    TestGrid g;
    g.virtualMode = TRUE;
    g.SetColumnCount(1);
    g.SetRowCount(6);
    g.AdjustVirtualRowIndex(c.position, c.delta);
    EXPECT_EQ(g.rowOrder, c.expected);
  }
  TestGrid normal;
  normal.SetColumnCount(1);
  normal.SetRowCount(3);
  normal.AdjustVirtualRowIndex(1, -1);
  EXPECT_TRUE(normal.rowOrder.empty()) << "only virtual mode keeps a row order";
}

// A cell factory that runs out of memory after a number of cells.
struct FailingFactory {
  // Cells still to be handed out. The test comes before the decrement takes effect, so a start of
  // 7 gives seven cells and the eighth call throws.
  int left;
  CGridCellBase* operator()() {
    if (left-- <= 0) throw std::bad_alloc();
    return new CGridCell;
  }
};

TEST_F(GridModelTest, RunningOutOfMemoryIsReportedOnceAndKeepsCountsWithinTheArrays) {
  std::vector<CString> boxes;
  // Collects the texts and answers 1 in place of a real box. The hook refers to the local vector,
  // so it is removed before the test ends.
  SetMessageBoxHook([&](const CString& text, UINT, HWND) {
    boxes.push_back(text);
    return 1;
  });
  TestGrid g;
  g.SetColumnCount(3);
  g.SetRowCount(2);

  // Going from 2 to 6 rows of 3 columns needs 12 cells. Seven complete rows 2 and 3, and the row
  // begun with the last cell is dropped, which leaves 4 rows.
  g.cellClass = FailingFactory{7};  // two whole rows and one cell
  EXPECT_FALSE(g.SetRowCount(6));
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(g.GetRowCount(), 4) << "the completed rows stay";
  ExpectArraysMatch(g, Mode::Normal, "rows");

  // Two more columns on 4 rows need 8 cells. Unlike rows, a partial success is not kept: five
  // cells would be enough for one whole column, yet the count stays at 3.
  g.cellClass = FailingFactory{5};
  EXPECT_FALSE(g.SetColumnCount(5));
  EXPECT_EQ(boxes.size(), 2u);
  EXPECT_EQ(g.GetColumnCount(), 3) << "the columns there were";
  ExpectArraysMatch(g, Mode::Normal, "columns");

  // The new row needs 3 cells and gets 2, so it has to be taken out again entirely.
  g.cellClass = FailingFactory{2};
  EXPECT_EQ(g.InsertRow(u"x", 1), -1);
  EXPECT_EQ(boxes.size(), 3u);
  EXPECT_EQ(g.GetRowCount(), 4);
  ExpectArraysMatch(g, Mode::Normal, "insert");

  // More than the 3 cells needed, to show that the grid can still grow after three failures.
  g.cellClass = FailingFactory{100};
  EXPECT_TRUE(g.SetRowCount(5));
  ExpectArraysMatch(g, Mode::Normal, "after");
  SetMessageBoxHook(nullptr);
}

}  // namespace
