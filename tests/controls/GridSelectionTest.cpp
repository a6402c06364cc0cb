// The grid's focus and selection bookkeeping, item text, and the virtual-mode display path.
#include <gtest/gtest.h>

#include <vector>

#include "fakes/RecordingWindow.h"
#include "fakes/TestGrid.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/qt/TextMetrics.h"
#include "support/GuiApp.h"

namespace {

// Gives each test a grid of 8 rows and 5 columns with 2 fixed rows and 1 fixed column, so the
// cells that can be selected run from (2, 1) to (7, 4). Tests call the grid directly, then compare
// its selected set, its per-cell state bits and its recorded repaints. The message queue is open
// for the length of each test.
class GridSelectionTest : public GridTestBase {
 protected:
  void SetUp() override {
    CMessageQueue::Instance().Open();
    g.SetColumnCount(5);
    g.SetRowCount(8);
    g.SetFixedRowCount(2);
    g.SetFixedColumnCount(1);
    // Large enough to keep all the cells in view, since repaints are only recorded for visible
    // ones.
    g.client = CRect(0, 0, 2000, 2000);
  }
  void TearDown() override { CMessageQueue::Instance().Shutdown(); }

  // The cells whose selected bit is set, row by row.
  std::set<CCellID> SelectedBits() {
    // Reads the state of each cell, fixed ones included, so a stray bit on a header shows up.
    // Tests compare this with `selectedCells`, which the grid keeps separately.
    std::set<CCellID> out;
    for (int r = 0; r < g.GetRowCount(); ++r)
      for (int c = 0; c < g.GetColumnCount(); ++c)
        if (g.GetItemState(r, c) & GVIS_SELECTED) out.insert(CCellID(r, c));
    return out;
  }
  // Both corners are included: Box(3, 2, 4, 3) holds four cells.
  std::set<CCellID> Box(int r1, int c1, int r2, int c2) {
    std::set<CCellID> out;
    for (int r = r1; r <= r2; ++r)
      for (int c = c1; c <= c2; ++c) out.insert(CCellID(r, c));
    return out;
  }

  // The order of these members matters: the scope takes the address of `metrics`, and the grid
  // comes last so that it is built and destroyed while the metrics are in place.
  FixedTextMetrics metrics{8, 16};
  ScopedTextMetrics scoped{&metrics};
  TestGrid g;
};

TEST_F(GridSelectionTest, FocusIsRaisedToTheNonFixedCellsAndCarriesTheFocusBit) {
  struct Case {
    int row, col;
    CCellID focus;
  };
  // Rows below 2 and columns below 1 are raised to those limits, each on its own: (1, 3) becomes
  // (2, 3). A negative index means no focus and is kept as it is.
  const Case cases[] = {
      {4, 3, {4, 3}}, {0, 0, {2, 1}}, {1, 3, {2, 3}}, {5, 0, {5, 1}}, {-1, 2, {-1, 2}}, {-1, -1, {-1, -1}},
  };
  CCellID before;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.row << ", " << c.col << ")");
    // SetFocusCell returns the focus it replaces. For the first case that is a default CCellID,
    // the state of a grid that has had no focus yet.
    EXPECT_EQ(g.SetFocusCell(c.row, c.col), before);
    EXPECT_EQ(g.GetFocusCell(), c.focus);
    for (int r = 0; r < g.GetRowCount(); ++r)
      for (int col = 0; col < g.GetColumnCount(); ++col)
        EXPECT_EQ((g.GetItemState(r, col) & GVIS_FOCUSED) != 0, CCellID(r, col) == c.focus) << r << "," << col;
    before = c.focus;
  }
}

TEST_F(GridSelectionTest, FocusKeepsTheDataRowInStepInVirtualRowMode) {
  g.virtualRowMode = TRUE;
  g.firstDataRow = 10;
  g.SetFocusCell(4, 2);
  // Row 4 is the third row below the two fixed ones: 10 + 4 - 2 = 12.
  EXPECT_EQ(g.focusDataRow, 12);
  g.SetFocusCell(0, 2);
  EXPECT_EQ(g.focusDataRow, 10) << "raised to the first non-fixed row";
  g.SetFocusCell(-1, -1);
  EXPECT_EQ(g.focusDataRow, 0) << "no focus, no data row";
}

TEST_F(GridSelectionTest, MovingTheFocusRepaintsTheCellsAndTheTrackedHeaders) {
  g.SetFocusCell(3, 2);
  g.invalidated.clear();
  g.SetFocusCell(4, 3);
  // Each of the two cells: itself, its column's header cells (rows 0 and 1 from headerRow 0)
  // and its fixed-column cell.
  EXPECT_EQ(g.invalidated.size(), 2u * (1u + 2u + 1u));
  g.headerRow = 1;
  g.invalidated.clear();
  g.SetFocusCell(4, 2);
  EXPECT_EQ(g.invalidated.size(), 1u + 1u + 1u + 1u) << "column headers from headerRow; the row did not change";
  g.trackFocusCell = FALSE;
  g.invalidated.clear();
  g.SetFocusCell(5, 2);
  // With tracking off no header follows the focus, so only the old and the new cell are repainted.
  EXPECT_EQ(g.invalidated.size(), 2u);
}

TEST_F(GridSelectionTest, SelectedRangeKeepsBitsAndSetInStep) {
  struct Step {
    const char* what;
    int r1, c1, r2, c2;
    BOOL select;
    std::set<CCellID> expected;
  };
  // Each step works on the selection left by the one before. Selecting replaces that selection,
  // while unselecting takes cells out of it: removing row 5 leaves row 6. Row 8 is one past the
  // last row, and such a bad range still clears what was there.
  const std::vector<Step> steps = {
      {"a block", 3, 2, 4, 3, TRUE, Box(3, 2, 4, 3)},
      {"fixed rows and columns are raised", 0, 0, 2, 1, TRUE, Box(2, 1, 2, 1)},
      {"a new block replaces the old", 5, 1, 6, 4, TRUE, Box(5, 1, 6, 4)},
      {"unselect part of it", 5, 1, 5, 4, FALSE, Box(6, 1, 6, 4)},
      {"maximum beyond the last row: cleared, nothing new", 3, 1, 8, 2, TRUE, {}},
      {"reversed: invalid", 4, 2, 3, 2, TRUE, {}},
      {"one cell", 7, 4, 7, 4, TRUE, Box(7, 4, 7, 4)},
      {"negative first row: only clears", -1, -1, -1, -1, TRUE, {}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    g.SetSelectedRange(s.r1, s.c1, s.r2, s.c2, FALSE, s.select);
    EXPECT_EQ(SelectedBits(), s.expected);
    EXPECT_EQ(g.selectedCells, s.expected);
  }
  EXPECT_EQ(g.GetSelectedCellRange(), CCellRange(8, 5, -1, -1)) << "empty: (rowCount, columnCount, -1, -1)";
  g.SetSelectedRange(3, 2, 4, 3);
  EXPECT_EQ(g.GetSelectedCellRange(), CCellRange(3, 2, 4, 3));
}

TEST_F(GridSelectionTest, PreviousSelectionComesBackWithAFullRange) {
  // The cells kept here are added to a new range on top of the selected ones; (9, 9) lies outside
  // the 8 by 5 grid.
  g.previousSelection = {CCellID(7, 4), CCellID(9, 9)};
  g.SetSelectedRange(3, 2, 3, 2);
  EXPECT_EQ(g.selectedCells, (std::set<CCellID>{CCellID(3, 2), CCellID(7, 4)})) << "cells outside the grid are skipped";
  g.SetSelectedRange(3, 2, -1, -1);
  EXPECT_EQ(g.selectedCells, std::set<CCellID>{}) << "without all four bounds the previous selection stays away";
}

TEST_F(GridSelectionTest, ListModeWithSingleRowSelectionSelectsOneRow) {
  g.listMode = TRUE;
  // The anchor supplies the first row and the call the last, so rows 3 to 5 are selected over all
  // the non-fixed columns. In single-row mode the anchor is ignored.
  g.selectionStartCell = CCellID(3, 1);
  g.SelectRows(FALSE, TRUE, 5, 2);
  EXPECT_EQ(g.selectedCells, Box(3, 1, 5, 4)) << "from the anchor row";
  g.singleRowSelection = TRUE;
  g.previousSelection = {CCellID(7, 4)};
  g.SelectRows(FALSE, TRUE, 6, 2);
  EXPECT_EQ(g.selectedCells, Box(6, 1, 6, 4)) << "just the row; no previous selection";
  g.SetSelectedRange(-1, -1, -1, -1);
  EXPECT_TRUE(g.selectedCells.empty());
  g.SelectRows(FALSE, TRUE, 1, 2);
  EXPECT_TRUE(g.selectedCells.empty()) << "a fixed row selects nothing";
}

TEST_F(GridSelectionTest, MouseModesPickTheSelection) {
  struct Case {
    int mode;
    std::set<CCellID> expected;
  };
  // The anchor is (3, 2) and the mouse cell (5, 3). Row mode widens the span to all non-fixed
  // columns, cell mode keeps the rectangle between them, and the last two modes select nothing.
  const Case cases[] = {
      {GRID_MOUSE_SELECT_ALL, Box(2, 1, 7, 4)},
      {GRID_MOUSE_SELECT_ROW, Box(3, 1, 5, 4)},
      {GRID_MOUSE_SELECT_CELLS, Box(3, 2, 5, 3)},
      {GRID_MOUSE_SELECT_COL, {}},
      {GRID_MOUSE_NOTHING, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode);
    // Without this the selection of the previous mode would still stand in the modes that select
    // nothing.
    g.ResetSelectedRange();
    g.selectionStartCell = CCellID(3, 2);
    g.mouseMode = c.mode;
    g.SelectByMouseMode(CCellID(5, 3));
    EXPECT_EQ(g.selectedCells, c.expected);
  }
  // Turning selection off overrides the mode, even the one that selects everything.
  g.selectionEnabled = FALSE;
  g.mouseMode = GRID_MOUSE_SELECT_ALL;
  g.ResetSelectedRange();
  g.SelectByMouseMode(CCellID(5, 3));
  EXPECT_TRUE(g.selectedCells.empty());
}

TEST_F(GridSelectionTest, ResetKeepsTheFocusAndForcedRepaintsPaintVisibleCells) {
  g.SetFocusCell(4, 2);
  g.SetSelectedRange(3, 1, 4, 2, TRUE, TRUE);
  g.invalidated.clear();
  g.ResetSelectedRange();
  EXPECT_TRUE(g.selectedCells.empty());
  EXPECT_EQ(g.GetFocusCell(), CCellID(4, 2));
  EXPECT_EQ(g.invalidated.size(), 4u) << "each formerly selected visible cell";
  // Shrinking the client area puts the cells selected next out of view, so resetting them must
  // record no repaint.
  g.client = CRect(0, 0, 10, 10);
  g.SetSelectedRange(5, 3, 6, 4, TRUE, TRUE);
  g.invalidated.clear();
  g.ResetSelectedRange();
  EXPECT_TRUE(g.invalidated.empty()) << "cells out of view are not repainted";
}

TEST_F(GridSelectionTest, RowsAFullRowNumberApartAreTwoSelections) {
  TestGrid v;
  v.virtualMode = TRUE;
  v.SetColumnCount(2);
  v.SetRowCount(80000);
  EXPECT_FALSE(v.SetItemState(70000, 1, GVIS_SELECTED)) << "virtual mode stores no state";
  // 70000 - 65536 = 4464, so a row number cut to 16 bits would make both cells the same entry. The
  // count of two shows that they stay apart.
  v.SetItemState(4464, 1, GVIS_SELECTED);
  EXPECT_EQ(v.GetSelectedCount(), 2);
  EXPECT_TRUE(v.IsCellSelected(70000, 1));
  EXPECT_TRUE(v.IsCellSelected(4464, 1));
  // A state without the selected bit takes the cell out of the set, and only that one.
  v.SetItemState(70000, 1, 0);
  EXPECT_FALSE(v.IsCellSelected(70000, 1));
  EXPECT_TRUE(v.IsCellSelected(4464, 1));
  EXPECT_FALSE(v.SetItemState(80000, 1, GVIS_SELECTED));
  EXPECT_EQ(v.GetSelectedCount(), 1) << "a cell outside the grid never joins the set";
}

TEST_F(GridSelectionTest, ItemTextIsShownWithTheProgramNameAndEmptyOutside) {
  // Upper-case ZK is replaced wherever it stands, inside a word too; the lower and mixed case
  // forms in the next text stay as they are.
  EXPECT_TRUE(g.SetItemText(3, 2, u"ZKVRM ZK"));
  EXPECT_EQ(g.GetItemText(3, 2), u"QIRNVRM QIRN");
  EXPECT_TRUE(g.SetItemText(3, 3, u"zk Zk"));
  EXPECT_EQ(g.GetItemText(3, 3), u"zk Zk");
  EXPECT_TRUE(g.GetCell(3, 2)->IsModified());
  EXPECT_FALSE(g.SetItemText(8, 0, u"x"));
  EXPECT_EQ(g.GetItemText(8, 0), u"");
  EXPECT_EQ(g.GetItemText(-1, 0), u"");
  EXPECT_EQ(g.GetCell(0, 5), nullptr);
  g.virtualMode = TRUE;
  EXPECT_FALSE(g.SetItemText(3, 2, u"x"));
  g.virtualMode = FALSE;
}

// Adds a virtual grid `v` that stores no cells. GetCell sends a request to the owner as WM_NOTIFY,
// and the handler in SetUp records it and fills in a text made from the row and column it was
// asked for. That text shows which indexes reached the owner.
class GridDisplayTest : public GridSelectionTest {
 protected:
  void SetUp() override {
    GridSelectionTest::SetUp();
    v.virtualMode = TRUE;
    v.owner = owner.hwnd;
    v.self = reinterpret_cast<HWND>(0x1234);
    v.SetColumnCount(4);
    v.SetRowCount(6);
    v.SetFixedRowCount(1);
    v.SetFixedColumnCount(1);
    // Position is the grid row and value the row the owner is asked for, so grid row 2 asks for 4.
    // Index 0, the fixed row or column, maps to itself.
    v.rowOrder = {0, 5, 4, 3, 2, 1};
    v.columnOrder = {0, 3, 2, 1};
    owner.onMessage = [this](UINT m, WPARAM, LPARAM lParam) -> LRESULT {
      if (m != WM_NOTIFY) return 0;
      auto* request = reinterpret_cast<GridDisplayRequest*>(lParam);
      // A copy, since the grid puts its own indexes back into the request afterwards. `last`
      // points at the request itself to show that, and relies on it outliving the call.
      seen.push_back(*request);
      last = request;
      // One digit for each index, which is enough for 6 rows and 4 columns.
      request->item.text = CString(u"r") + CString(std::u16string(1, char16_t(u'0' + request->item.row))) + u"c" +
                           CString(std::u16string(1, char16_t(u'0' + request->item.column)));
      request->item.data = 99;
      return 0;
    };
  }
  RecordingWindow owner;
  TestGrid v;
  std::vector<GridDisplayRequest> seen;
  GridDisplayRequest* last = nullptr;
};

TEST_F(GridDisplayTest, GetCellAsksTheOwnerWithTranslatedIndexesAndStateBits) {
  // State and focus are set by grid position, before translation: (2, 1) carries both bits
  // although the owner is asked for (4, 3).
  v.SetItemState(2, 1, GVIS_SELECTED);
  v.SetFocusCell(2, 1);
  struct Case {
    int row, col;
    int askedRow, askedCol;
    DWORD state;
  };
  const Case cases[] = {
      {2, 1, 4, 3, GVIS_SELECTED | GVIS_FOCUSED},
      {0, 0, 0, 0, GVIS_FIXED | GVIS_FIXEDROW | GVIS_FIXEDCOL},
      {0, 2, 0, 2, GVIS_FIXED | GVIS_FIXEDROW},
      {5, 0, 1, 0, GVIS_FIXED | GVIS_FIXEDCOL},
      {3, 3, 3, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.row << ", " << c.col << ")");
    seen.clear();
    CGridCellBase* cell = v.GetCell(c.row, c.col);
    ASSERT_EQ(seen.size(), 1u);
    const GridDisplayRequest& r = seen[0];
    EXPECT_EQ(r.hdr.code, UINT(GVN_GETDISPINFO));
    EXPECT_EQ(r.hdr.hwndFrom, reinterpret_cast<HWND>(0x1234));
    EXPECT_EQ(r.hdr.idFrom, 77u);
    EXPECT_EQ(r.item.row, c.askedRow);
    EXPECT_EQ(r.item.column, c.askedCol);
    EXPECT_EQ(r.item.state, c.state);
    EXPECT_EQ(r.item.mask, GVIF_ALL);
    // The format comes from the default cell for the kind of cell, chosen by whether the row and
    // the column are fixed.
    EXPECT_EQ(r.item.format, v.GetDefaultCell(c.row < 1, c.col < 1)->GetFormat());
    EXPECT_EQ(last->item.row, c.row) << "the untranslated row is put back";
    EXPECT_EQ(last->item.column, c.col);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetState(), c.state);
    EXPECT_EQ(cell->GetData(), 99);
    EXPECT_EQ(cell->GetGrid(), &v);
  }
  EXPECT_EQ(v.GetItemText(2, 1), u"r4c3");
}

TEST_F(GridDisplayTest, TheSharedCellServesEveryCallAndNothingIsAskedWhileDestroying) {
  // The pointer's contents last only until the next GetCell, which refills the same cell. A caller
  // that needs two cells at once has to copy the first one's values.
  CGridCellBase* first = v.GetCell(1, 1);
  CGridCellBase* second = v.GetCell(2, 2);
  EXPECT_EQ(first, second);
  EXPECT_EQ(CString(first->GetText()), u"r4c2") << "filled for the latest call";
  EXPECT_EQ(v.GetCell(6, 0), nullptr);
  // Only the two valid cells were asked for; the index past the last row gives null without
  // reaching the owner.
  EXPECT_EQ(seen.size(), 2u);

  // While this is set GetCell still returns a cell, but one with empty text and no request sent.
  v.destroying = 1;
  seen.clear();
  CGridCellBase* quiet = v.GetCell(1, 1);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(CString(quiet->GetText()), u"");
  v.destroying = 0;
}

TEST_F(GridDisplayTest, ACallbackAnswersInsteadOfTheOwner) {
  // Static because the lambda captures nothing, which lets it serve as a plain function pointer;
  // data of the test's own comes through `callbackParam`.
  static int calls = 0;
  v.callbackParam = 5;
  v.displayCallback = [](GridDisplayRequest* request, LPARAM param) -> BOOL {
    ++calls;
    request->item.text = param == 5 ? u"from the callback" : u"?";
    return TRUE;
  };
  EXPECT_EQ(v.GetItemText(1, 1), u"from the callback");
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(seen.empty());
}

}  // namespace
