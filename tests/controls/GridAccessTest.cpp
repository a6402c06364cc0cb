// Cell access through the grid: item attributes, the selected-cell set, change marks, check
// boxes, the numeric column, cell tips and row striping.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "AccessGrid.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/qt/TextMetrics.h"

namespace {

class GridAccessTest : public GridTestBase {
 protected:
  void SetUp() override {
    CMessageQueue::Instance().Open();
    g.SetColumnCount(4);
    g.SetRowCount(7);  // two fixed rows, five data rows
    g.SetFixedRowCount(2);
    g.client = CRect(0, 0, 2000, 2000);
  }
  void TearDown() override { CMessageQueue::Instance().Shutdown(); }

  // Declaration order matters: scoped points at metrics, and g is destroyed before both, so the
  // fixed metrics stay in place for the grid's whole life.
  FixedTextMetrics metrics{8, 16};
  ScopedTextMetrics scoped{&metrics};
  AccessGrid g;
};

TEST_F(GridAccessTest, SetItemAppliesTheMaskedFieldsAndKeepsTheTextAsGiven) {
  GridItem item;
  item.row = 3;
  item.column = 1;
  item.mask = GVIF_TEXT | GVIF_PARAM | GVIF_IMAGE | GVIF_FORMAT | GVIF_BKCLR | GVIF_FGCLR | GVIF_FONT | GVIF_MARGIN;
  item.text = u"ZK 1 ZK";
  item.data = 42;
  item.image = 3;
  item.format = DT_LEFT;
  item.backColour = 0x112233;
  item.textColour = 0x445566;
  item.font.lfHeight = -21;
  item.margin = 6;
  ASSERT_TRUE(g.SetItem(&item));
  // The pointer stays in use after the second SetItem below, so the grid must change the cell in
  // place and not replace it.
  const CGridCellBase* cell = g.GetCell(3, 1);
  EXPECT_EQ(CString(cell->GetText()), u"ZK 1 ZK") << "only SetItemText shows ZK as QIRN";
  EXPECT_EQ(cell->GetData(), 42);
  EXPECT_EQ(cell->GetImage(), 3);
  EXPECT_EQ(cell->GetFormat(), DWORD(DT_LEFT));
  EXPECT_EQ(cell->GetBackClr(), 0x112233u);
  EXPECT_EQ(cell->GetTextClr(), 0x445566u);
  EXPECT_EQ(cell->GetFont()->lfHeight, -21);
  EXPECT_EQ(cell->GetMargin(), 6);
  EXPECT_TRUE(cell->GetState() & GVIS_MODIFIED);
  EXPECT_TRUE(g.modified);

  // The state comes after the modified mark, so a state without the bit drops it; the
  // selected-cell set follows the state.
  item.mask = GVIF_STATE;
  item.state = GVIS_READONLY | GVIS_SELECTED;
  ASSERT_TRUE(g.SetItem(&item));
  EXPECT_EQ(cell->GetState(), GVIS_READONLY | GVIS_SELECTED);
  EXPECT_EQ(g.selectedCells, (std::set<CCellID>{{3, 1}}));
  EXPECT_EQ(CString(cell->GetText()), u"ZK 1 ZK") << "fields outside the mask stay";
}

TEST_F(GridAccessTest, SettersRefuseVirtualModeAndMissingCells) {
  GridItem item;
  item.row = 3;
  item.column = 1;
  item.mask = GVIF_TEXT;
  item.text = u"x";
  LOGFONTW font{};
  // Each setter is wrapped in a function from grid to result, so the same three situations can be
  // put to all of them. SetItem's wrapper holds item by reference, which lets the loop change its
  // row.
  struct Case {
    const char* name;
    std::function<BOOL(AccessGrid&)> call;
  };
  const Case cases[] = {
      {"SetItem", [&](AccessGrid& grid) { return grid.SetItem(&item); }},
      {"SetItemData", [](AccessGrid& grid) { return grid.SetItemData(3, 1, 5); }},
      {"SetItemBkColour", [](AccessGrid& grid) { return grid.SetItemBkColour(3, 1, 0xFF); }},
      {"SetItemFgColour", [](AccessGrid& grid) { return grid.SetItemFgColour(3, -1, 0xFF); }},
      {"SetItemSelectedBkColour", [](AccessGrid& grid) { return grid.SetItemSelectedBkColour(3, 1, 0xFF); }},
      {"SetItemFont", [&](AccessGrid& grid) { return grid.SetItemFont(3, -1, &font); }},
      {"HideItemSelection", [](AccessGrid& grid) { return grid.HideItemSelection(3, 1); }},
      {"SetItemCheck", [](AccessGrid& grid) { return grid.SetItemCheck(3, 1, TRUE); }},
      {"SetItemToolTip", [](AccessGrid& grid) { return grid.SetItemToolTip(3, 1, TRUE, u"tip", 9); }},
  };
  // SetItemCheck succeeds only on a cell with a box, so its last check in the loop needs one here.
  g.GetCell(3, 1)->SetCheckBox(TRUE);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g.virtualMode = TRUE;
    EXPECT_FALSE(c.call(g)) << "virtual mode";
    g.virtualMode = FALSE;
    // SetItem is pointed at row 30, past the seven rows, while the others meet the hole made at
    // (3,1), so a row out of range and an empty slot are both covered.
    item.row = 30;
    CGridCellBase* cell = g.GetCell(3, 1);
    // Storing null must not free the old cell, since the same pointer goes back into the grid
    // below.
    g.SetCell(3, 1, nullptr);
    EXPECT_FALSE(c.call(g)) << "no cell";
    g.SetCell(3, 1, cell);
    item.row = 3;
    EXPECT_TRUE(c.call(g)) << "the cell is back";
  }
  // The tool tip case comes last, and its one successful call sets the delay to 9.
  EXPECT_EQ(g.toolTipDelay, 9);
  EXPECT_EQ(g.GetItemState(30, 1), 0u) << "no cell, no state";
}

TEST_F(GridAccessTest, RowWideColoursStopAtTheFirstMissingCell) {
  CGridCellBase* hole = g.GetCell(4, 2);
  g.SetCell(4, 2, nullptr);
  // Column -1 means the whole row. The walk goes left to right and undoes nothing, so columns 0
  // and 1 keep the new colour although the call returns FALSE.
  EXPECT_FALSE(g.SetItemBkColour(4, -1, 0x0000FF));
  EXPECT_EQ(g.GetItemBkColour(4, 0), 0x0000FFu);
  EXPECT_EQ(g.GetItemBkColour(4, 1), 0x0000FFu);
  EXPECT_EQ(g.GetItemBkColour(4, 3), CLR_DEFAULT) << "the walk stopped at column 2";
  EXPECT_EQ(g.GetItemBkColour(4, 2), CLR_DEFAULT) << "no cell";
  g.SetCell(4, 2, hole);

  EXPECT_TRUE(g.SetItemFgColour(5, -1, 0x00FF00));
  EXPECT_TRUE(g.SetItemSelectedBkColour(5, -1, 0x123456));
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(g.GetCell(5, c)->GetTextClr(), 0x00FF00u) << c;
    EXPECT_EQ(g.GetCell(5, c)->GetSelBackClr(), 0x123456u) << c;
  }
  EXPECT_EQ(g.GetCell(6, 0)->GetTextClr(), CLR_DEFAULT) << "other rows stay";
}

TEST_F(GridAccessTest, HideItemSelectionMarksOneCellOrQuietlyAWholeRow) {
  struct Case {
    int row, col;
    BOOL result;
    std::vector<int> hiddenCols;
    // Applies to the hidden columns: naming a single cell marks it GVIS_MODIFIED, whereas the
    // row-wide -1 hides the selection and leaves that bit alone.
    bool modified;
  };
  const Case cases[] = {
      {3, 2, TRUE, {2}, true},
      {4, -1, TRUE, {0, 1, 2, 3}, false},
      {7, 0, FALSE, {}, false},
      {-1, 0, FALSE, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.row << ", " << c.col << ")");
    AccessGrid grid;
    grid.SetColumnCount(4);
    grid.SetRowCount(7);
    EXPECT_EQ(grid.HideItemSelection(c.row, c.col), c.result);
    for (int col = 0; col < 4; ++col) {
      // Rows -1 and 7 have no cells to probe, so those cases check the return value alone.
      if (c.row < 0 || c.row >= 7) break;
      const bool hidden = std::find(c.hiddenCols.begin(), c.hiddenCols.end(), col) != c.hiddenCols.end();
      EXPECT_EQ(grid.Probe(c.row, col)->m_bShowSelection, !hidden) << col;
      EXPECT_EQ((grid.GetItemState(c.row, col) & GVIS_MODIFIED) != 0, c.modified && hidden) << col;
    }
  }
}

TEST_F(GridAccessTest, IsCellEditableNeedsTheCellTheGridAndNoReadOnlyBit) {
  struct Case {
    bool cellEditable, gridEditable, readOnly, cellThere;
    BOOL expected;
  };
  const Case cases[] = {
      {true, true, false, true, TRUE},
      {false, true, false, true, FALSE},
      {true, false, false, true, FALSE},
      {true, true, true, true, FALSE},
      {true, true, false, false, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cellEditable << c.gridEditable << c.readOnly << c.cellThere);
    CGridCellBase* cell = g.GetCell(3, 1);
    cell->SetEditOptions(c.cellEditable, nullptr, FALSE, nullptr);
    // Sets or clears the bit, so the read-only case doesn't leak into the one after it.
    cell->SetStateBits(GVIS_READONLY, c.readOnly);
    g.editable = c.gridEditable;
    // The cell is taken out after its options are set, so it is the hole and not the options that
    // makes the answer FALSE. It goes back afterwards for the next case.
    if (!c.cellThere) g.SetCell(3, 1, nullptr);
    EXPECT_EQ(g.IsCellEditable(CCellID(3, 1)), c.expected);
    g.SetCell(3, 1, cell);
  }
}

TEST_F(GridAccessTest, SetItemStateKeepsTheSelectedSetInStepInBothModes) {
  for (bool isVirtual : {false, true}) {
    SCOPED_TRACE(isVirtual ? "virtual" : "normal");
    AccessGrid grid;
    grid.virtualMode = isVirtual;
    grid.SetColumnCount(3);
    grid.SetRowCount(isVirtual ? 70001 : 6);  // the virtual grid keeps no cells: its rows cost nothing
    // Virtual mode has no cell to store a state in, so SetItemState returns FALSE there, yet the
    // selected set must still follow. The result therefore doesn't tell whether the selection
    // changed.
    const BOOL stored = !isVirtual;
    struct Step {
      int row;
      DWORD state;
      std::set<CCellID> selected;
    };
    // The steps build on each other: selected is the whole set expected after the step, not the
    // change it makes.
    std::vector<Step> steps = {
        {4, GVIS_SELECTED, {{4, 1}}},  // not selected, gains the bit: added
        {4, GVIS_SELECTED | GVIS_READONLY, {{4, 1}}},  // selected, keeps it: unchanged
        {5, GVIS_SELECTED, {{4, 1}, {5, 1}}},
        {4, GVIS_READONLY, {{5, 1}}},  // selected, loses it: removed
        {4, 0, {{5, 1}}},
    };
    if (isVirtual) steps.push_back({70000, GVIS_SELECTED, {{5, 1}, {70000, 1}}});
    // 4464 and 70000 agree in their low 16 bits, so an id that kept the row in 16 bits would merge
    // the two and the set would hold one entry fewer.
    if (isVirtual) steps.push_back({4464, GVIS_SELECTED, {{5, 1}, {4464, 1}, {70000, 1}}});  // 70000 - 65536
    for (const Step& s : steps) {
      SCOPED_TRACE(testing::Message() << "row " << s.row << " state " << s.state);
      EXPECT_EQ(grid.SetItemState(s.row, 1, s.state), stored);
      EXPECT_EQ(grid.selectedCells, s.selected);
      EXPECT_EQ(grid.IsCellSelected(s.row, 1), (s.state & GVIS_SELECTED) != 0);
    }
  }
}

TEST_F(GridAccessTest, IsCellSelectedInVirtualModeReadsOnlyTheSet) {
  AccessGrid v;
  v.virtualMode = TRUE;
  v.SetColumnCount(3);
  v.SetRowCount(5);
  // Filled by hand, without SetItemState, so the set is the one place the answer can come from.
  v.selectedCells.insert(CCellID(2, 1));
  EXPECT_TRUE(v.IsCellSelected(2, 1));
  EXPECT_FALSE(v.IsCellSelected(2, 2));
  v.selectionEnabled = FALSE;
  EXPECT_FALSE(v.IsCellSelected(2, 1)) << "selection disabled";
}

TEST_F(GridAccessTest, SetModifiedWithoutAColumnReMarksTheSortColumn) {
  struct Case {
    LONG headerData;
    int sortKeyAfter;
  };
  // The header cell's data replaces the sort key unless it is -1: data 42 turns key 7 into 42,
  // data -1 leaves 7.
  const Case cases[] = {{42, 42}, {-1, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.headerData);
    g.headerRow = 1;
    g.sortColumn = 2;
    g.sortKey = 7;
    g.GetCell(1, 2)->SetData(c.headerData);
    g.redrawn.clear();
    g.modified = FALSE;
    EXPECT_TRUE(g.SetModified());
    EXPECT_EQ(g.sortKey, c.sortKeyAfter);
    // The header data was put in row 1, the headerRow, but the redraw goes to row 0 of the sort
    // column.
    EXPECT_EQ(g.redrawn, (std::vector<std::pair<int, int>>{{0, 2}})) << "the sort marker's cell";
    EXPECT_TRUE(g.modified);
  }
  g.SetModified(TRUE, 4, 3);
  EXPECT_TRUE(g.GetItemState(4, 3) & GVIS_MODIFIED);
}

TEST_F(GridAccessTest, ChangeMarksNeedChangeMarkingAndStoredCells) {
  EXPECT_FALSE(g.SetItemChanged(3, 1)) << "marking off";
  EXPECT_FALSE(g.GetCell(3, 1)->HasBitmapBackground());
  g.changeMarking = TRUE;
  EXPECT_TRUE(g.SetItemChanged(3, 1));
  EXPECT_TRUE(g.GetCell(3, 1)->HasBitmapBackground());
  EXPECT_TRUE(g.GetItemState(3, 1) & GVIS_MODIFIED);
  EXPECT_FALSE(g.SetItemChanged(30, 1));
  g.virtualMode = TRUE;
  // Column 2 is tried here because (3,1) already has its mark, which would hide a wrong result.
  // The mode is switched back before the cell is inspected.
  EXPECT_FALSE(g.SetItemChanged(3, 2));
  g.virtualMode = FALSE;
  EXPECT_FALSE(g.GetCell(3, 2)->HasBitmapBackground());

  g.SetItemFlash(4, 0);
  EXPECT_TRUE(g.GetCell(4, 0)->IsFlashing());
  g.SetItemFlash(40, 0);  // nothing there: nothing happens
}

TEST_F(GridAccessTest, CheckBoxColumnGivesEveryDataRowAnUncheckedBox) {
  // A box ticked beforehand shows that SetCheckBoxColumn clears the state as well as adding the
  // box.
  g.GetCell(3, 2)->SetStateBits(GVIS_CHECKED, TRUE);
  g.SetCheckBoxColumn(2);
  EXPECT_TRUE(g.exclusiveCheck);
  EXPECT_EQ(g.checkBoxColumn, 2);
  for (int r = 0; r < 7; ++r) {
    SCOPED_TRACE(r);
    // Rows 0 and 1 are the fixed rows: they get neither a box nor the modified mark.
    const bool data = r >= 2;
    EXPECT_EQ(bool(g.GetCell(r, 2)->HasCheckBox()), data);
    EXPECT_FALSE(g.GetItemState(r, 2) & GVIS_CHECKED);
    EXPECT_EQ((g.GetItemState(r, 2) & GVIS_MODIFIED) != 0, data);
  }
  EXPECT_FALSE(g.AreAllChecked()) << "none checked";

  for (int r = 2; r < 7; ++r) EXPECT_TRUE(g.SetItemCheck(r, 2, TRUE));
  EXPECT_FALSE(g.SetItemCheck(3, 1, TRUE)) << "no box there";
  EXPECT_FALSE(g.GetItemState(3, 1) & GVIS_CHECKED);
  EXPECT_TRUE(g.AreAllChecked());

  // A disabled box is never "checked" and is left out of the count.
  g.GetCell(4, 2)->SetCheckBoxDisabled(TRUE);
  EXPECT_FALSE(g.IsItemChecked(4, 2));
  EXPECT_TRUE(g.IsItemChecked(5, 2));
  // Unchecking the disabled box in row 4 changes nothing for AreAllChecked, while unchecking the
  // enabled one in row 5 turns it FALSE.
  g.SetItemCheck(4, 2, FALSE);
  EXPECT_TRUE(g.AreAllChecked());
  g.SetItemCheck(5, 2, FALSE);
  EXPECT_FALSE(g.AreAllChecked());
  EXPECT_FALSE(g.IsItemChecked(5, 2));

  // An empty count gives FALSE rather than a vacuous TRUE.
  for (int r = 2; r < 7; ++r) g.GetCell(r, 2)->SetCheckBoxDisabled(TRUE);
  EXPECT_FALSE(g.AreAllChecked()) << "every box disabled: none counted";
  for (int r = 2; r < 7; ++r) {
    g.GetCell(r, 2)->SetCheckBoxDisabled(FALSE);
    g.SetItemCheck(r, 2, TRUE);
  }
  EXPECT_TRUE(g.AreAllChecked());
  g.virtualMode = TRUE;
  EXPECT_FALSE(g.AreAllChecked()) << "virtual mode";
  EXPECT_FALSE(g.IsItemChecked(3, 2));
}

TEST_F(GridAccessTest, NumericColumnMustNameAColumnOfCells) {
  struct Case {
    int col;
    BOOL editable, result;
    // Each refusal leaves -1: column 4 is one past the last, -1 is before the first, and with the
    // grid not editable even column 1 is turned down.
    int numericAfter;
  };
  const Case cases[] = {
      {2, TRUE, TRUE, 2}, {3, TRUE, TRUE, 3}, {4, TRUE, FALSE, -1}, {-1, TRUE, FALSE, -1}, {1, FALSE, FALSE, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.col);
    AccessGrid grid;
    grid.SetColumnCount(4);
    grid.SetRowCount(5);
    grid.SetFixedRowCount(1);
    grid.editable = c.editable;
    EXPECT_EQ(grid.SetNumericColumn(c.col), c.result);
    EXPECT_EQ(grid.numericColumn, c.numericAfter);
    // Looks at the whole grid, so a refused call must have left every cell uneditable, and an
    // accepted one must have opened the data rows of its own column alone, not fixed row 0.
    for (int r = 0; r < 5; ++r)
      for (int col = 0; col < 4; ++col)
        EXPECT_EQ(bool(grid.GetCell(r, col)->IsEditable()), c.result && col == c.col && r >= 1) << r << "," << col;
  }
}

TEST_F(GridAccessTest, ToolTipsOnAColumnEnableEveryDataRow) {
  // Row -1 means every data row of the column. The delay belongs to the grid, not the cell, so the
  // later call for a single cell changes it from 100 to 300.
  EXPECT_TRUE(g.SetItemToolTip(-1, 1, TRUE, u"bid", 100));
  EXPECT_EQ(g.toolTipDelay, 100);
  for (int r = 0; r < 7; ++r) {
    SCOPED_TRACE(r);
    const CGridCellBase* cell = g.GetCell(r, 1);
    EXPECT_EQ(bool(cell->IsTipEnabled()), r >= 2);
    EXPECT_EQ(cell->GetTipText(), r >= 2 ? u"bid" : u"");
  }
  EXPECT_TRUE(g.SetItemToolTip(4, 1, FALSE, u"", 300));
  EXPECT_FALSE(g.GetCell(4, 1)->IsTipEnabled());
  EXPECT_EQ(g.toolTipDelay, 300);

  CGridCellBase* cell = g.GetCell(5, 3);
  g.SetCell(5, 3, nullptr);
  // Unlike the row-wide colours, this walk goes on past the hole in row 5: row 6 gets its tip, but
  // the result is FALSE and the new delay of 700 is not taken over.
  EXPECT_FALSE(g.SetItemToolTip(-1, 3, TRUE, u"ask", 700));
  EXPECT_EQ(g.toolTipDelay, 300) << "a missing cell keeps the delay";
  EXPECT_TRUE(g.GetCell(6, 3)->IsTipEnabled()) << "the other rows still get the tip";
  g.SetCell(5, 3, cell);
}

TEST_F(GridAccessTest, StripesSkipRowZeroAndRowsLeftOut) {
  g.rowStriping = 1;
  g.oddRowColour = 0x111111;
  g.evenRowColour = 0x222222;
  // A zero in rowData leaves the row out. Colours go by the row number's parity, so skipping row 4
  // doesn't shift the rows after it: 5 is still odd and 6 even.
  g.rowData[4] = 0;
  g.ApplyRowStripes(-1);
  // Row 1 is a fixed row and is striped all the same.
  const COLORREF expected[] = {CLR_DEFAULT, 0x111111, 0x222222, 0x111111, CLR_DEFAULT, 0x111111, 0x222222};
  for (int r = 0; r < 7; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(g.GetItemBkColour(r, c), expected[r]) << r << "," << c;
}

}  // namespace
