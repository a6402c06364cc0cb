// The grid's clipboard and edit commands: copying a selection as GBK tab-separated text,
// pasting text over shown cells, the numeric-column rule, pasting into an open editor, the
// commands' enable states and select-all.
#include "GridInputKit.h"
#include "controls/grid/InPlaceEdit.h"
#include "platform/win/qt/Clipboard.h"

namespace {

class GridClipboardTest : public GridInputTest {
 protected:
  // The clipboard's CF_TEXT bytes, the terminating zero included.
  static std::string ClipboardBytes() {
    // Stays empty when the clipboard cannot be opened or holds no CF_TEXT, so a failed read shows
    // up as a mismatch in the caller's comparison.
    std::string out;
    if (!OpenClipboard(nullptr)) return out;
    if (HGLOBAL block = GetClipboardData(CF_TEXT)) {
      const char* p = static_cast<const char*>(GlobalLock(block));
      // The length is the block's size rather than strlen, so the terminating zero is compared too
      // and stray bytes behind it would fail the test.
      out.assign(p, GlobalSize(block));
      GlobalUnlock(block);
    }
    CloseClipboard();
    return out;
  }
  // Returns void because ASSERT_TRUE needs it; a failed open leaves only this helper, and the
  // calling test runs on.
  static void PutOnClipboard(const std::string& gbk) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // SetClipboardData needs a movable block; the extra byte takes the terminating zero that
    // c_str() supplies.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, gbk.size() + 1);
    std::memcpy(GlobalLock(block), gbk.c_str(), gbk.size() + 1);
    GlobalUnlock(block);
    // From here the system owns the block, so it must not be freed here.
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
  }
  void MakeNumericColumn(int col) {
    grid.editable = TRUE;
    grid.SetNumericColumn(col);
  }
};

TEST_F(GridClipboardTest, CopiesTheSelectionAsTabbedGbkText) {
  grid.SetItemText(1, 1, u"a");
  grid.SetItemText(1, 2, u"b");
  grid.SetItemText(1, 4, u"c");
  grid.SetItemText(2, 1, u"d");
  grid.SetItemText(2, 2, u"中");
  grid.SetItemText(2, 4, u"f");
  // Two rows by three shown columns (the hidden column 3 lies between), the middle of row 2 not selected.
  grid.SetSelectedRange(1, 1, 2, 4);
  // Clears the flag of one cell inside the range. Its field must stay empty but present, "d\t\tf",
  // or "f" would slip into the second column.
  grid.SetItemState(2, 2, grid.GetItemState(2, 2) & ~GVIS_SELECTED);
  grid.CopyToClipboard();
  // The '\0' is appended separately because ClipboardBytes returns the terminator as well. No line
  // break follows the last row.
  EXPECT_EQ(ClipboardBytes(), std::string("a\tb\tc\r\nd\t\tf") + '\0');

  grid.SetItemState(2, 2, grid.GetItemState(2, 2) | GVIS_SELECTED);
  grid.CopyToClipboard();
  EXPECT_EQ(ClipboardBytes(), std::string("a\tb\tc\r\nd\t\xD6\xD0\tf") + '\0') << "GBK bytes";

  // No selection: the clipboard keeps what it had.
  PutOnClipboard("kept");
  // With nothing selected a copy must not empty the clipboard first, or "kept" would be gone.
  grid.ResetSelectedRange();
  grid.CopyToClipboard();
  EXPECT_EQ(ClipboardBytes(), std::string("kept") + '\0');
}

TEST_F(GridClipboardTest, PastesOverShownCellsFromTheTarget) {
  // Row 0 and column 0 are left out; every other cell is made editable, hidden ones included, so
  // an untouched hidden cell was skipped for being hidden.
  for (int c = 1; c < kColumns; ++c)
    for (int r = 1; r < kRows; ++r) grid.GetCell(r, c)->SetEditOptions(TRUE, nullptr, FALSE, nullptr);
  MakeNumericColumn(1);
  grid.SetFocusCell(4, 1);
  grid.SetSelectedRange(4, 1, 4, 1);
  // A comma separates fields just as a tab does, so the first line gives 1, 2 and 3. The blanks
  // around 4 are trimmed, and the final line break opens a third, empty line.
  PutOnClipboard("1,2\t3\r\n 4 \r\n");
  grid.PasteFromClipboard();
  // Row 4, columns 1, 2 and 4 (column 3 is hidden); row 6 (row 5 is hidden), column 1.
  EXPECT_EQ(grid.GetItemText(4, 1), CString(u"1"));
  EXPECT_EQ(grid.GetItemText(4, 2), CString(u"2"));
  EXPECT_EQ(grid.GetItemText(4, 3), CString(u"r4c3"));
  EXPECT_EQ(grid.GetItemText(4, 4), CString(u"3"));
  EXPECT_EQ(grid.GetItemText(6, 1), CString(u"4"));
  EXPECT_EQ(grid.GetItemText(5, 1), CString(u"r5c1"));
  CCellRange pasted = grid.GetSelectedCellRange();
  EXPECT_EQ(pasted.minRow, 4);
  // The three lines map to rows 4, 6 and 7, since hidden row 5 is passed over; the empty line
  // still counts towards the selected range.
  EXPECT_EQ(pasted.maxRow, 7) << "the rows the lines reached (the last line is empty)";

  // Fields past the grid are dropped.
  PutOnClipboard("x\ty\tz\r\nw");
  COleDataObject clipboard;
  clipboard.AttachClipboard();
  // The target is passed in, so the focus left in row 4 plays no part, and column 4 takes the text
  // although the numeric column is 1. Of x, y and z the first two fit in columns 4 and 5; dropping
  // the rest still counts as success.
  EXPECT_TRUE(grid.PasteTextToGrid(CCellID(30, 4), &clipboard, FALSE));
  EXPECT_EQ(grid.GetItemText(30, 4), CString(u"x"));
  EXPECT_EQ(grid.GetItemText(30, 5), CString(u"y"));
}

TEST_F(GridClipboardTest, CutPasteAndDeleteOnlyInTheNumericColumn) {
  // The cells in column 2 and the grid are both editable, which leaves the numeric column as the
  // one condition that varies between the table rows.
  for (int r = 1; r < kRows; ++r) grid.GetCell(r, 2)->SetEditOptions(TRUE, nullptr, FALSE, nullptr);
  grid.editable = TRUE;
  grid.SetFocusCell(2, 2);
  grid.SetSelectedRange(2, 2, 2, 2);
  PutOnClipboard("9");
  struct Row {
    const char* what;
    int numericColumn;
    const char16_t* afterDelete;
  };
  // The focus stays on (2, 2) throughout. Delete, paste and cut must leave "r2c2" alone for
  // numeric columns -1 (none) and 1, and work for 2.
  for (Row r : {Row{"no numeric column", -1, u"r2c2"}, Row{"another column", 1, u"r2c2"}, Row{"the focus column", 2, u""}}) {
    grid.SetItemText(2, 2, u"r2c2");
    grid.numericColumn = r.numericColumn;
    Key(VK_DELETE);
    EXPECT_EQ(grid.GetItemText(2, 2), CString(r.afterDelete)) << r.what;
    // The text is put back before each command, so one command's effect cannot pass for the next
    // one's.
    grid.SetItemText(2, 2, u"r2c2");
    grid.PasteFromClipboard();
    EXPECT_EQ(grid.GetItemText(2, 2), CString(r.numericColumn == 2 ? u"9" : u"r2c2")) << r.what;
    grid.SetItemText(2, 2, u"r2c2");
    // A known clipboard text tells the two outcomes of the cut apart: "9" remains after a refused
    // cut, "r2c2" replaces it after a completed one.
    PutOnClipboard("9");
    grid.CutToClipboard();
    EXPECT_EQ(ClipboardBytes(), std::string(r.numericColumn == 2 ? "r2c2" : "9") + '\0') << r.what;
    EXPECT_EQ(grid.GetItemText(2, 2), CString(r.numericColumn == 2 ? u"" : u"r2c2")) << r.what;
    // The completed cut left "r2c2" on the clipboard; the next round and the editor paste below
    // both rely on "9".
    PutOnClipboard("9");
  }

  // A paste while the cell's editor has the focus goes to the editor.
  InstallInPlaceEditors();
  grid.SetItemText(2, 2, u"12");
  grid.StartCellEdit(2, 2, CPoint(-1, -1), 1);
  auto* editor = dynamic_cast<CInPlaceEdit*>(grid.GetCell(2, 2)->GetEditWnd());
  ASSERT_NE(editor, nullptr);
  // The paste is redirected only while the editor has the focus, so without this check a failure
  // below could be misread.
  ASSERT_EQ(::GetFocus(), editor->m_hWnd);
  grid.PasteFromClipboard();
  CString text;
  editor->GetWindowText(text);
  // The "9" lands behind the existing "12" in the editor, while the cell keeps "12" because the
  // edit has not ended yet.
  EXPECT_EQ(text, CString(u"129"));
  EXPECT_EQ(grid.GetItemText(2, 2), CString(u"12"));
  grid.StopEditing();
}

TEST_F(GridClipboardTest, CommandEnableStatesAndSelectAll) {
  grid.SetFocusCell(2, 2);
  // Text is available in every case, so a disabled paste comes from the grid's state and not from
  // an empty clipboard.
  PutOnClipboard("1");
  struct Row {
    const char* what;
    // Run after the loop has reset the grid, so a setup states just what differs from an
    // unselected, read-only grid without a numeric column.
    std::function<void()> setup;
    BOOL copy, cut, paste, selectAll;
  };
  const Row rows[] = {
      {"nothing selected", [] {}, FALSE, FALSE, FALSE, TRUE},
      {"a selection", [this] { grid.SetSelectedRange(2, 2, 2, 2); }, TRUE, FALSE, FALSE, TRUE},
      {"editable numeric focus column",
       [this] {
         grid.SetSelectedRange(2, 2, 2, 2);
         grid.editable = TRUE;
         grid.numericColumn = 2;
         grid.GetCell(2, 2)->SetEditOptions(TRUE, nullptr, FALSE, nullptr);
       },
       TRUE, TRUE, TRUE, TRUE},
      {"selection disabled", [this] { grid.selectionEnabled = FALSE; }, FALSE, FALSE, FALSE, FALSE},
  };
  for (const Row& r : rows) {
    // The cases share one grid; without this reset the third case's editable numeric column or the
    // last case's disabled selection would leak into others.
    grid.selectionEnabled = TRUE;
    grid.ResetSelectedRange();
    grid.editable = FALSE;
    grid.numericColumn = -1;
    r.setup();
    EXPECT_EQ(grid.IsCommandEnabled(GRID_CMD_COPY), r.copy) << r.what;
    EXPECT_EQ(grid.IsCommandEnabled(GRID_CMD_CUT), r.cut) << r.what;
    EXPECT_EQ(grid.IsCommandEnabled(GRID_CMD_PASTE), r.paste) << r.what;
    EXPECT_EQ(grid.IsCommandEnabled(GRID_CMD_SELECTALL), r.selectAll) << r.what;
  }

  // The last case left selection disabled, which would block the select-all command.
  grid.selectionEnabled = TRUE;
  grid.ResetSelectedRange();
  // Drops the notifications of the selections above, so the list below holds those of the command
  // alone.
  owner.Clear();
  grid.SendMessage(WM_COMMAND, GRID_CMD_SELECTALL, 0);
  EXPECT_EQ(owner.Codes(), (std::vector<int>{GVN_SELCHANGING, GVN_SELCHANGED}));
  // Every cell outside row 0 and column 0 counts, including those in hidden rows and columns.
  EXPECT_EQ(grid.GetSelectedCount(), (kRows - 1) * (kColumns - 1));
}

}  // namespace
