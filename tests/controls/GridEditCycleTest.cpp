// The grid's edit life cycle with the real editors: opening, the owner's vetoes, the numeric
// limits in single precision, an edit ended with Down reopening below, numeric change notices
// and the checks of ValidateAndModifyCellContents.
#include "GridInputKit.h"
#include "controls/grid/InPlaceEdit.h"

namespace {

// The base fixture brings the grid, the owner and the message queue. This one adds the real
// editors and makes only column 2 of the data rows editable, so the other columns can show a
// refused start.
class GridEditCycleTest : public GridInputTest {
 protected:
  void SetUp() override {
    GridInputTest::SetUp();
    // The base TearDown clears the editor factory, so the editors are installed again for each
    // test.
    InstallInPlaceEditors();
    grid.editable = TRUE;
    for (int r = 1; r < kRows; ++r) grid.GetCell(r, 2)->SetEditOptions(TRUE, nullptr, FALSE, nullptr);
  }
  // Null when the cell has no edit window, and also when that window is of another class.
  CInPlaceEdit* Editor(int row, int col) { return dynamic_cast<CInPlaceEdit*>(grid.GetCell(row, col)->GetEditWnd()); }
  // Types the text into the open editor and ends it with `key`.
  void TypeAndEnd(int row, int col, const char16_t* text, UINT key) {
    CInPlaceEdit* e = Editor(row, col);
    // A fatal assertion leaves only this helper; the calling test goes on to its own checks.
    ASSERT_NE(e, nullptr);
    e->SetWindowText(text);
    // Down yields no character, so it has to arrive as a key message.
    if (key == VK_DOWN) e->SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    else e->SendChar(key);
    PumpMessages();
  }
};

TEST_F(GridEditCycleTest, StartingAnEdit) {
  // Not editable: nothing opens.
  grid.StartCellEdit(3, 1, CPoint(-1, -1), 1);
  EXPECT_EQ(grid.GetCell(3, 1)->GetEditWnd(), nullptr);
  EXPECT_EQ(grid.editing, 0);
  // The owner vetoes -175.
  owner.answers[GVN_BEGINLABELEDIT] = -1;
  grid.StartCellEdit(3, 2, CPoint(-1, -1), 1);
  EXPECT_EQ(Editor(3, 2), nullptr);
  EXPECT_EQ(owner.Codes(), std::vector<int>{GVN_BEGINLABELEDIT});
  owner.answers.clear();
  // The title tip goes first, then the editor opens over the cell.
  grid.SetFocusCell(3, 2);
  grid.titleTip.Create(&grid);
  // Shown by hand, so the visibility check below holds only if StartCellEdit hides the tip.
  grid.titleTip.ShowWindow(SW_SHOWNA);
  grid.StartCellEdit(3, 2, CPoint(-1, -1), 1);
  EXPECT_FALSE(grid.titleTip.IsWindowVisible());
  ASSERT_NE(Editor(3, 2), nullptr);
  EXPECT_EQ(grid.editCell, CCellID(3, 2));
  EXPECT_EQ(grid.editing, 1);
  CRect cell, editor;
  grid.GetCellRect(3, 2, &cell);
  Editor(3, 2)->GetWindowRect(&editor);
  // GetWindowRect answers in screen coordinates and GetCellRect in client ones, so one must be
  // converted before the corners compare.
  grid.ScreenToClient(&editor);
  EXPECT_EQ(editor.TopLeft(), cell.TopLeft());
  grid.StopEditing();
  PumpMessages();
  EXPECT_EQ(grid.editing, 0);
  EXPECT_EQ(grid.editCell, CCellID());
}

TEST_F(GridEditCycleTest, TheNumericLimitsCompareInSinglePrecision) {
  grid.numericMin = 0;
  grid.numericMax = 1;
  struct Row {
    const char16_t* typed;
    const char16_t* stored;
  };
  // The limits leave a small margin: with a maximum of 1, 1.00005 is taken and 1.0002 refused, and
  // the minimum of 0 does the same below. A value taken keeps its typed text and is not pulled
  // back to the limit.
  for (Row r : {Row{u"1.00005", u"1.00005"}, Row{u"1.0002", u"r3c2"}, Row{u"-0.00005", u"-0.00005"},
                Row{u"-0.0002", u"r3c2"}, Row{u"0.5", u"0.5"}}) {
    // Without this reset a refused value would find the text of the row before, not r3c2.
    grid.SetItemText(3, 2, u"r3c2");
    grid.SetFocusCell(3, 2);
    grid.StartCellEdit(3, 2, CPoint(-1, -1), 1);
    TypeAndEnd(3, 2, r.typed, VK_RETURN);
    EXPECT_EQ(grid.GetItemText(3, 2), CString(r.stored)) << CString(r.typed);
    // A refused value closes the editor too; the user is not held in the cell.
    EXPECT_EQ(grid.editing, 0);
  }
}

TEST_F(GridEditCycleTest, TheOwnersVetoAndTheModifiedMark) {
  grid.numericMax = 100;
  grid.SetFocusCell(3, 2);
  // The marks are cleared first, so IsModified at the end can only come from the edits below.
  grid.SetModified(FALSE);
  grid.GetCell(3, 2)->SetStateBits(GVIS_MODIFIED, FALSE);
  owner.answers[GVN_ENDLABELEDIT] = -1;
  grid.StartCellEdit(3, 2, CPoint(-1, -1), 1);
  TypeAndEnd(3, 2, u"42", VK_RETURN);
  EXPECT_EQ(grid.GetItemText(3, 2), CString(u"r3c2"));
  owner.answers.clear();
  grid.StartCellEdit(3, 2, CPoint(-1, -1), 1);
  TypeAndEnd(3, 2, u"42", VK_RETURN);
  EXPECT_EQ(grid.GetItemText(3, 2), CString(u"42"));
  EXPECT_TRUE(grid.GetCell(3, 2)->IsModified());
}

TEST_F(GridEditCycleTest, AnEditEndedWithDownReopensBelow) {
  grid.numericMax = 100;
  grid.SetFocusCell(2, 2);
  grid.StartCellEdit(2, 2, CPoint(-1, -1), u'7');
  PumpMessages();
  // The helper replaces the whole editor text, so the 7 that opened the edit is not doubled to 77.
  TypeAndEnd(2, 2, u"7", VK_DOWN);
  EXPECT_EQ(grid.GetItemText(2, 2), CString(u"7"));
  EXPECT_EQ(grid.GetFocusCell(), CCellID(3, 2));
  ASSERT_NE(Editor(3, 2), nullptr) << "an editor opens at the new focus cell";
  EXPECT_EQ(grid.editCell, CCellID(3, 2));
  grid.StopEditing();
  PumpMessages();
}

TEST_F(GridEditCycleTest, NumericChangeNotices) {
  grid.numericMin = 0;
  grid.numericMax = 100;
  struct Row {
    const char16_t* text;
    LRESULT ownerAnswer;
    LRESULT result;
    const char16_t* stored;
  };
  // An accepted change answers 1 and the owner's veto -1. 500 is above the maximum: it also
  // answers 1, but the cell keeps its text. The text the cell already holds answers 0.
  for (Row r : {Row{u"50", 0, 1, u"50"}, Row{u"60", -1, -1, u"r3c2"}, Row{u"500", 0, 1, u"r3c2"},
                Row{u"r3c2", 0, 0, u"r3c2"}}) {
    grid.SetItemText(3, 2, u"r3c2");
    owner.answers[GVN_NUMERICEDIT] = r.ownerAnswer;
    GridDisplayRequest note;
    note.hdr.idFrom = GRID_EDITOR_NOTIFY_ID;
    // The notice codes are negative while the header field is unsigned; the owner casts the code
    // back to int.
    note.hdr.code = UINT(GVN_NUMERICEDIT);
    note.item.row = 3;
    note.item.column = 2;
    note.item.text = r.text;
    owner.Clear();
    EXPECT_EQ(grid.SendMessage(WM_NOTIFY, GRID_EDITOR_NOTIFY_ID, LPARAM(&note)), r.result) << CString(r.text);
    EXPECT_EQ(grid.GetItemText(3, 2), CString(r.stored)) << CString(r.text);
  }
}

TEST_F(GridEditCycleTest, ValidateAndModifyCellContents) {
  struct Row {
    const char* what;
    std::function<void()> setup;
    const char16_t* stored;
  };
  const Row rows[] = {
      {"an editable cell", [] {}, u"new"},
      {"read-only state 0x8", [this] { grid.GetCell(3, 2)->SetStateBits(GVIS_READONLY, TRUE); }, u"r3c2"},
      {"not editable", [this] { grid.GetCell(3, 2)->SetEditOptions(FALSE, nullptr, FALSE, nullptr); }, u"r3c2"},
      {"a grid not editable", [this] { grid.editable = FALSE; }, u"r3c2"},
      {"-175 vetoed", [this] { owner.answers[GVN_BEGINLABELEDIT] = -1; }, u"r3c2"},
      {"-176 vetoed", [this] { owner.answers[GVN_ENDLABELEDIT] = -1; }, u"r3c2"},
  };
  for (const Row& r : rows) {
    // What a case may have changed is put back before its setup runs. Otherwise the read-only
    // state of the second case would still block the later ones, and as they expect no change
    // either, they would pass for the wrong reason.
    grid.SetItemText(3, 2, u"r3c2");
    grid.GetCell(3, 2)->SetStateBits(GVIS_READONLY, FALSE);
    grid.GetCell(3, 2)->SetEditOptions(TRUE, nullptr, FALSE, nullptr);
    grid.editable = TRUE;
    owner.answers.clear();
    r.setup();
    grid.ValidateAndModifyCellContents(3, 2, u"new");
    EXPECT_EQ(grid.GetItemText(3, 2), CString(r.stored)) << r.what;
  }
}

}  // namespace
