// The grid's keyboard: the dialog code, the standard key table (hidden rows and columns,
// wrapping tabs, pages, home and end, the commands), the selection notices around each move,
// the virtual-row table, the characters that open the editor, a grid in its window's Tab walk
// (as every grid is made) and the menu keys.
#include "GridInputKit.h"
#include "controls/grid/InPlaceEditor.h"

namespace {

// Records the editors the cells open instead of opening them.
struct EditorRequests {
  EditorRequests() {
    SetInPlaceEditorFactory([this](const InPlaceEditorParams& p) -> IInPlaceEditor* {
      opened.push_back({p.row, p.column, p.firstChar});
      return nullptr;
    });
  }
  ~EditorRequests() { SetInPlaceEditorFactory(nullptr); }
  struct Request {
    int row, col;
    UINT ch;
  };
  std::vector<Request> opened;
};

using GridKeysTest = GridInputTest;

TEST_F(GridKeysTest, DialogCode) {
  EXPECT_EQ(grid.SendMessage(WM_GETDLGCODE), 0x83) << "handleTabKey is on by default";
  grid.handleTabKey = FALSE;
  EXPECT_EQ(grid.SendMessage(WM_GETDLGCODE), 0x81);
  grid.handleTabKey = TRUE;
  CKeyboardState::Instance().SetDown(VK_CONTROL, true);
  EXPECT_EQ(grid.SendMessage(WM_GETDLGCODE), 0x81);
  CKeyboardState::Instance().SetDown(VK_CONTROL, false);
  EXPECT_EQ(grid.SendMessage(WM_GETDLGCODE), 0x83);
}

TEST_F(GridKeysTest, StandardKeyTable) {
  struct Row {
    const char* what;
    CCellID from;
    UINT key;
    std::vector<int> held;
    CCellID to;
  };
  const Row rows[] = {
      {"Down skips the hidden row", {4, 1}, VK_DOWN, {}, {6, 1}},
      {"Down on the last row stays", {30, 1}, VK_DOWN, {}, {30, 1}},
      {"Up skips the hidden row", {6, 2}, VK_UP, {}, {4, 2}},
      {"Up stops at the first data row", {1, 2}, VK_UP, {}, {1, 2}},
      {"Right skips the hidden column", {2, 2}, VK_RIGHT, {}, {2, 4}},
      {"Left skips the hidden column", {2, 4}, VK_LEFT, {}, {2, 2}},
      {"Left stops at the fixed column", {2, 1}, VK_LEFT, {}, {2, 1}},
      {"Tab wraps to the next shown row", {4, 5}, VK_TAB, {}, {6, 1}},
      {"Shift+Tab wraps back", {6, 1}, VK_TAB, {VK_SHIFT}, {4, 5}},
      {"Tab on the last cell stays", {30, 5}, VK_TAB, {}, {30, 5}},
      {"Home", {10, 4}, VK_HOME, {}, {10, 1}},
      {"Ctrl+Home", {10, 4}, VK_HOME, {VK_CONTROL}, {1, 1}},
      {"End", {10, 1}, VK_END, {}, {10, 5}},
      {"Ctrl+End", {10, 1}, VK_END, {VK_CONTROL}, {30, 5}},
      {"Page Up at the top goes to the first row", {4, 1}, VK_PRIOR, {}, {1, 1}},
      {"Delete does not move", {4, 1}, VK_DELETE, {}, {4, 1}},
  };
  grid.tabLeavesGrid = FALSE;  // Tab walks the cells (a grid in a window without a Tab walk)
  for (const Row& r : rows) {
    grid.SendMessage(WM_VSCROLL, SB_TOP, 0);
    grid.SetFocusCell(r.from);
    grid.ResetSelectedRange();
    owner.Clear();
    Key(r.key, r.held);
    EXPECT_EQ(grid.GetFocusCell(), r.to) << r.what;
    if (r.to != r.from) {
      EXPECT_EQ(owner.Codes(), (std::vector<int>{GVN_SELCHANGING, GVN_SELCHANGED})) << r.what;
      EXPECT_EQ(owner.notices[0].row, r.to.row) << r.what;
      EXPECT_TRUE(grid.IsCellSelected(r.to.row, r.to.col)) << r.what;
      EXPECT_EQ(grid.mouseMode, GRID_MOUSE_NOTHING) << r.what;
    } else {
      EXPECT_TRUE(owner.notices.empty()) << r.what;
    }
  }
}

TEST_F(GridKeysTest, PageDownMovesByTheRowsTheViewMoved) {
  grid.SetFocusCell(2, 1);
  const int top = grid.GetTopLeftNonFixedCell(TRUE).row;
  Key(VK_NEXT);
  const int moved = grid.GetTopLeftNonFixedCell(TRUE).row - top;
  ASSERT_GT(moved, 0);
  EXPECT_EQ(grid.GetFocusCell(), CCellID(2 + moved, 1));
  EXPECT_EQ(grid.Scrolls(WM_VSCROLL), (std::vector<UINT>{SB_PAGEDOWN, SB_ENDSCROLL}));
  // At the bottom the view cannot move: the last row.
  grid.SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
  grid.SetFocusCell(25, 1);
  Key(VK_NEXT);
  EXPECT_EQ(grid.GetFocusCell(), CCellID(30, 1));
}

TEST_F(GridKeysTest, SelectionModesShiftTabLeavingAndF2) {
  // List mode selects whole rows; Shift keeps the selection's start.
  grid.listMode = TRUE;
  grid.SetFocusCell(1, 1);
  grid.selectionStartCell = CCellID(1, 1);
  Key(VK_DOWN, {VK_SHIFT});
  Key(VK_DOWN, {VK_SHIFT});
  EXPECT_EQ(grid.GetFocusCell(), CCellID(3, 1));
  CCellRange selected = grid.GetSelectedCellRange();
  EXPECT_EQ(selected.minRow, 1);
  EXPECT_EQ(selected.maxRow, 3);
  EXPECT_EQ(selected.maxCol, kColumns - 1);
  Key(VK_DOWN);
  selected = grid.GetSelectedCellRange();
  EXPECT_EQ(selected.minRow, 4);
  EXPECT_EQ(selected.maxRow, 4);

  // Tab with tabLeavesGrid hands the focus on in the dialog.
  owner.Clear();
  grid.tabLeavesGrid = TRUE;
  Key(VK_TAB);
  ASSERT_EQ(owner.Of(WM_NEXTDLGCTL).size(), 1u);
  EXPECT_EQ(owner.Of(WM_NEXTDLGCTL)[0].wParam, 0u);
  EXPECT_EQ(owner.Of(WM_NEXTDLGCTL)[0].lParam, 0);
  EXPECT_EQ(grid.GetFocusCell(), CCellID(4, 1));

  // F2 opens the editor with character 1; the focus stays.
  EditorRequests requests;
  grid.editable = TRUE;
  grid.GetCell(4, 1)->SetEditOptions(TRUE, nullptr, FALSE, nullptr);
  Key(VK_F2);
  ASSERT_EQ(requests.opened.size(), 1u);
  EXPECT_EQ(requests.opened[0].row, 4);
  EXPECT_EQ(requests.opened[0].ch, 1u);
}

TEST_F(GridKeysTest, CommandsRunBeforeTheMove) {
  grid.SetFocusCell(2, 2);
  Key('A', {VK_CONTROL});
  CCellRange all = grid.GetSelectedCellRange();
  EXPECT_EQ(all.minRow, 1);
  EXPECT_EQ(all.maxRow, kRows - 1);
  EXPECT_EQ(all.maxCol, kColumns - 1);

  grid.SetColumnWidth(2, 5);
  Key(VK_ADD, {VK_CONTROL});
  EXPECT_GT(grid.GetColumnWidth(2), 5) << "Ctrl+numeric plus auto-sizes the columns";

  // Ctrl+Down copies, then moves.
  grid.ResetSelectedRange();
  grid.SetFocusCell(2, 2);
  grid.SetSelectedRange(2, 2, 2, 2);
  Key(VK_DOWN, {VK_CONTROL});
  EXPECT_EQ(grid.GetFocusCell(), CCellID(3, 2));
}

class VirtualKeysTest : public GridInputTest {
 protected:
  // 100 data rows behind a header and 10 grid rows, of which 8 fit the window.
  void SetUp() override {
    GridInputTest::SetUp();
    grid.DestroyWindow();
    grid.SetRowCount(0);
    grid.SetColumnCount(3);
    grid.SetRowCount(11);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(0);
    grid.virtualRowMode = TRUE;
    grid.virtualRowTotal = 100;
    ASSERT_TRUE(grid.Create(CRect(0, 0, 300, 9 * kHeight + 5), &owner, 9));
    for (int c = 0; c < 3; ++c) grid.SetColumnWidth(c, kWidth);
    for (int r = 0; r < 11; ++r) grid.SetRowHeight(r, kHeight);
    grid.firstDataRow = 1;
    PumpMessages();
    grid.scrolls.clear();
    owner.Clear();
  }
};

TEST_F(VirtualKeysTest, KeysScrollTheDataRowsAtTheEdges) {
  ASSERT_EQ(grid.GetLastFittingRow(), 8);
  struct Row {
    const char* what;
    int first;  // firstDataRow
    int from;
    UINT key;
    int to;
    std::vector<UINT> vscroll;
  };
  const Row rows[] = {
      {"Down inside the view", 1, 3, VK_DOWN, 4, {}},
      {"Down on the last fitting row scrolls a line", 1, 8, VK_DOWN, 8, {SB_LINEDOWN, SB_ENDSCROLL}},
      {"Down with no data below stays", 93, 8, VK_DOWN, 8, {}},
      {"Up on the first data row at the top stays", 1, 1, VK_UP, 1, {}},
      {"Up on the first data row scrolls up", 5, 1, VK_UP, 1, {SB_LINEUP, SB_ENDSCROLL}},
      {"Page Down goes to the last grid row", 1, 2, VK_NEXT, 8, {SB_PAGEDOWN, SB_ENDSCROLL}},
      {"Page Up goes to the first data row", 1, 6, VK_PRIOR, 1, {SB_PAGEUP, SB_ENDSCROLL}},
  };
  for (const Row& r : rows) {
    grid.firstDataRow = r.first;
    grid.SetFocusCell(r.from, 1);
    grid.scrolls.clear();
    Key(r.key);
    // The scroll's end selects the data row again (column 0): the row is what counts here.
    EXPECT_EQ(grid.GetFocusCell().row, r.to) << r.what;
    std::vector<UINT> vscroll;
    for (UINT code : grid.Scrolls(WM_VSCROLL))
      if (code == SB_LINEDOWN || code == SB_LINEUP || code == SB_PAGEDOWN || code == SB_PAGEUP || code == SB_ENDSCROLL)
        vscroll.push_back(code);
    EXPECT_EQ(vscroll, r.vscroll) << r.what;
  }

  // Without a focus cell Up or Down select the first data row.
  grid.SetFocusCell(-1, -1);
  grid.firstDataRow = 1;
  Key(VK_DOWN);
  EXPECT_EQ(grid.GetFocusCell().row, 1);
  EXPECT_TRUE(grid.IsCellSelected(1, 2));
}

TEST_F(GridKeysTest, CharactersOpenTheEditor) {
  EditorRequests requests;
  grid.editable = TRUE;
  grid.SetFocusCell(2, 2);
  grid.GetCell(2, 2)->SetEditOptions(TRUE, nullptr, FALSE, nullptr);
  struct Row {
    const char* what;
    UINT msg;
    UINT ch;
    bool ctrl;
    int mouseMode;
    BOOL handleTab;
    bool opens;
  };
  const Row rows[] = {
      {"a digit", WM_CHAR, u'5', false, 0, TRUE, true},
      {"with Ctrl", WM_CHAR, u'5', true, 0, TRUE, false},
      {"during a mouse action", WM_CHAR, u'5', false, GRID_MOUSE_SELECT_CELLS, TRUE, false},
      {"Escape", WM_CHAR, VK_ESCAPE, false, 0, TRUE, false},
      {"Tab handled by the grid", WM_CHAR, VK_TAB, false, 0, TRUE, false},
      {"Tab not handled by the grid", WM_CHAR, VK_TAB, false, 0, FALSE, true},
      {"an IME character", WM_IME_CHAR, 0x4E2D, false, 0, TRUE, true},
  };
  for (const Row& r : rows) {
    requests.opened.clear();
    grid.mouseMode = r.mouseMode;
    grid.handleTabKey = r.handleTab;
    CKeyboardState::Instance().SetDown(VK_CONTROL, r.ctrl);
    LRESULT answer = grid.SendMessage(r.msg, r.ch, 0);
    CKeyboardState::Instance().SetDown(VK_CONTROL, false);
    grid.mouseMode = 0;
    grid.GetCell(2, 2)->OnEndEdit();  // the fake opens no editor: the cell stops editing here
    ASSERT_EQ(requests.opened.size(), r.opens ? 1u : 0u) << r.what;
    if (r.opens) { EXPECT_EQ(requests.opened[0].ch, r.ch) << r.what; }
    if (r.msg == WM_IME_CHAR) { EXPECT_EQ(answer, 0); }
  }
}

// A grid in a dialog's Tab walk (tabLeavesGrid, keyEntryColumn 3 hidden here so the next shown
// column stands in, spaceTellsOwner): Tab and Shift+Tab leave it whether or not a cell is
// focused, the keyboard arriving focuses the first row's entry cell unless a press picks one or a
// cell is focused already, the first move with no cell focused goes there, and Space tells the
// owner the focused row instead of typing into the cell.
TEST_F(GridKeysTest, AGridInTheDialogsTabWalkTakesAndLeavesTheKeys) {
  grid.tabLeavesGrid = TRUE;
  grid.spaceTellsOwner = TRUE;
  grid.editable = TRUE;
  grid.GetCell(4, 2)->SetEditOptions(TRUE, nullptr, FALSE, nullptr);
  EditorRequests requests;
  struct Row {
    const char* what;
    int entryColumn;
    CCellID before;    // the focus cell before
    bool pressing;     // a press on cell (7, 4) brings the focus
    std::vector<UINT> keys;
    std::vector<int> held;
    CCellID after;
    std::vector<int> codes;          // the notices, in order
    std::vector<WPARAM> nextControl;  // WM_NEXTDLGCTL's wParams
  };
  const Row rows[] = {
      {"Tab with no cell leaves forward", -1, {-1, -1}, false, {VK_TAB}, {}, {-1, -1}, {}, {0}},
      {"Shift+Tab with no cell leaves back", -1, {-1, -1}, false, {VK_TAB}, {VK_SHIFT}, {-1, -1}, {}, {1}},
      {"Shift+Tab from a cell leaves back", 2, {4, 2}, false, {VK_TAB}, {VK_SHIFT}, {4, 2}, {}, {1}},
      {"the keys arrive: the entry cell", 2, {-1, -1}, false, {}, {}, {1, 2}, {GVN_SELCHANGING, GVN_SELCHANGED}, {}},
      {"a hidden entry column: the first shown", 3, {-1, -1}, false, {}, {}, {1, 1}, {GVN_SELCHANGING, GVN_SELCHANGED}, {}},
      {"a focused cell stays", 2, {7, 4}, false, {}, {}, {7, 4}, {}, {}},
      {"a press picks its own cell", 2, {-1, -1}, true, {}, {}, {7, 4}, {GVN_SELCHANGING, GVN_SELCHANGED, GVN_CLICK}, {}},
      {"no entry column: no cell", -1, {-1, -1}, false, {}, {}, {-1, -1}, {}, {}},
      {"Down from the entry cell", 2, {-1, -1}, false, {VK_DOWN}, {}, {2, 2},
       {GVN_SELCHANGING, GVN_SELCHANGED, GVN_SELCHANGING, GVN_SELCHANGED}, {}},
      {"Space tells the owner the row", 2, {4, 2}, false, {VK_SPACE}, {}, {4, 2}, {GVN_ROWSPACE}, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    grid.keyEntryColumn = -1;
    ::SetFocus(owner.m_hWnd);
    grid.SetFocusCell(r.before);
    grid.ResetSelectedRange();
    grid.keyEntryColumn = r.entryColumn;
    owner.Clear();
    if (r.pressing) {
      Mouse(WM_LBUTTONDOWN, Centre(7, 4), MK_LBUTTON);
      Mouse(WM_LBUTTONUP, Centre(7, 4));
    } else {
      ::SetFocus(grid.m_hWnd);
    }
    for (UINT key : r.keys) {
      Key(key, r.held);
      if (key == VK_SPACE) grid.SendMessage(WM_CHAR, u' ', 0);
    }
    EXPECT_EQ(grid.GetFocusCell(), r.after);
    if (grid.IsValid(r.after) && r.before != r.after) { EXPECT_TRUE(grid.IsCellSelected(r.after.row, r.after.col)); }
    EXPECT_EQ(owner.Codes(), r.codes);
    if (!r.codes.empty() && r.codes.back() == GVN_ROWSPACE) {
      EXPECT_EQ(owner.notices.back().row, r.before.row);
      EXPECT_EQ(owner.notices.back().col, r.before.col);
    }
    std::vector<WPARAM> next;
    for (const LoggedMessage& m : owner.Of(WM_NEXTDLGCTL)) next.push_back(m.wParam);
    EXPECT_EQ(next, r.nextControl);
    EXPECT_TRUE(requests.opened.empty()) << "no key typed into a cell";
  }
}

// The cell that takes the keys carries the dotted mark while the grid holds them, in a grid of a
// dialog's Tab walk only (every grid unless its window has none): rendered with and without the keys, the pictures differ on that cell's
// inner edge and nowhere else.
TEST_F(GridKeysTest, TheFocusedCellIsMarkedWhileTheGridHoldsTheKeys) {
  // The window shows the keyboard's cues, as once keys moved the keyboard.
  owner.SendMessage(WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS));
  grid.SetFocusCell(2, 2);
  grid.SetSelectedRange(2, 2, 2, 2);
  grid.tabLeavesGrid = FALSE;
  ::SetFocus(owner.m_hWnd);
  const Picture away = Render(grid, "grid-keys-away");
  ::SetFocus(grid.m_hWnd);
  const Picture plain = Render(grid, "grid-keys-plain");
  grid.tabLeavesGrid = TRUE;
  const Picture marked = Render(grid, "grid-keys-marked");
  CRect cell;
  ASSERT_TRUE(grid.GetCellRect(2, 2, &cell));
  // The cell rectangle is inclusive; the mark lies one pixel inside it.
  const CRect mark(cell.left + 1, cell.top + 1, cell.right, cell.bottom);
  int changed = 0, outside = 0;
  for (int y = 0; y < away.Height(); ++y)
    for (int x = 0; x < away.Width(); ++x) {
      EXPECT_EQ(plain.At(x, y), away.At(x, y)) << "a grid outside a Tab walk shows no mark";
      if (marked.At(x, y) == away.At(x, y)) continue;
      ++changed;
      const bool edge = (x == mark.left || x == mark.right - 1 || y == mark.top || y == mark.bottom - 1) &&
                        x >= mark.left && x < mark.right && y >= mark.top && y < mark.bottom;
      outside += !edge;
    }
  EXPECT_EQ(outside, 0);
  EXPECT_GE(changed * 3, 2 * (mark.Width() + mark.Height()) - 4);
}

// A grid as made is part of its window's Tab walk, as the batch's grid is: the keyboard arriving
// lands on the first data row's first shown cell (the fixed column passed), the arrows, End and
// Home move it from there, and Tab and Shift+Tab go on to the window's next and previous control.
TEST_F(GridKeysTest, AGridAsMadeTakesTheKeysAndIsLeftByTab) {
  struct Row {
    const char* what;
    std::vector<UINT> keys;
    std::vector<int> held;
    CCellID after;
    std::vector<WPARAM> nextControl;  // WM_NEXTDLGCTL's wParams
  };
  const Row rows[] = {
      {"the keys arrive", {}, {}, {1, 1}, {}},
      {"Down", {VK_DOWN}, {}, {2, 1}, {}},
      {"Down past the hidden row", {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN}, {}, {6, 1}, {}},
      {"End", {VK_END}, {}, {1, 5}, {}},
      {"End, then Home", {VK_END, VK_HOME}, {}, {1, 1}, {}},
      {"Ctrl+End", {VK_END}, {VK_CONTROL}, {30, 5}, {}},
      {"Tab leaves forward", {VK_TAB}, {}, {1, 1}, {0}},
      {"Shift+Tab leaves back", {VK_TAB}, {VK_SHIFT}, {1, 1}, {1}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ::SetFocus(owner.m_hWnd);
    grid.SetFocusCell(-1, -1);
    grid.ResetSelectedRange();
    grid.SendMessage(WM_VSCROLL, SB_TOP, 0);
    owner.Clear();
    ::SetFocus(grid.m_hWnd);
    for (UINT key : r.keys) Key(key, r.held);
    EXPECT_EQ(grid.GetFocusCell(), r.after);
    EXPECT_TRUE(grid.IsCellSelected(r.after.row, r.after.col));
    std::vector<WPARAM> next;
    for (const LoggedMessage& m : owner.Of(WM_NEXTDLGCTL)) next.push_back(m.wParam);
    EXPECT_EQ(next, r.nextControl);
  }
}

// The Menu key and Shift+F10 ask the owner for the focused row's menu: GVN_RCLICK on the focused
// cell, as a right click on it gives, with the menu's place at the cell's lower left on the screen
// (a cell out of view comes into view first); with no cell focused the owner hears it for no cell,
// the menu at the grid's top left. F10 alone or with Ctrl asks for nothing. After a right click
// the menu's place is the pointer's.
TEST_F(GridKeysTest, TheMenuKeysAskForTheFocusedRowsMenuAtThatRow) {
  std::vector<CPoint> places;
  owner.onNotice = [&](int code) {
    if (code == GVN_RCLICK) places.push_back(grid.GetRowMenuPoint());
  };
  struct Row {
    const char* what;
    CCellID focus;
    UINT message;
    UINT key;
    std::vector<int> held;
    bool asks;
  };
  const Row rows[] = {
      {"the Menu key", {4, 2}, WM_KEYDOWN, VK_APPS, {}, true},
      {"Shift+F10", {7, 4}, WM_SYSKEYDOWN, VK_F10, {VK_SHIFT}, true},
      {"the Menu key on a row out of view", {30, 1}, WM_KEYDOWN, VK_APPS, {}, true},
      {"no cell focused", {-1, -1}, WM_KEYDOWN, VK_APPS, {}, true},
      {"F10", {4, 2}, WM_SYSKEYDOWN, VK_F10, {}, false},
      {"Ctrl+Shift+F10", {4, 2}, WM_SYSKEYDOWN, VK_F10, {VK_CONTROL, VK_SHIFT}, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    grid.SendMessage(WM_VSCROLL, SB_TOP, 0);
    grid.SetFocusCell(r.focus);
    owner.Clear();
    places.clear();
    for (int vk : r.held) CKeyboardState::Instance().SetDown(vk, true);
    grid.SendMessage(r.message, r.key, 0);
    for (int vk : r.held) CKeyboardState::Instance().SetDown(vk, false);
    if (!r.asks) {
      EXPECT_TRUE(owner.notices.empty());
      continue;
    }
    ASSERT_EQ(owner.notices.size(), 1u);
    EXPECT_EQ(owner.notices[0].code, GVN_RCLICK);
    EXPECT_EQ(owner.notices[0].row, r.focus.row);
    EXPECT_EQ(owner.notices[0].col, r.focus.col);
    CPoint place(0, 0);
    if (grid.IsValid(r.focus)) {
      CRect cell;
      ASSERT_TRUE(grid.GetCellRect(r.focus, &cell)) << "the row is not in view";
      place = CPoint(cell.left, cell.bottom + 1);
    }
    grid.ClientToScreen(&place);
    EXPECT_EQ(places, std::vector<CPoint>{place});
  }
  owner.Clear();
  places.clear();
  Mouse(WM_RBUTTONDOWN, Centre(2, 2), MK_RBUTTON);
  Mouse(WM_RBUTTONUP, Centre(2, 2));
  CPoint pointer = Centre(2, 2);
  grid.ClientToScreen(&pointer);
  EXPECT_EQ(places, std::vector<CPoint>{pointer});
}

}  // namespace
